#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "kelvo/KelvoState.h"
#include "kelvo/emulator/EmulatedFiscalStorage.h"
#include "kelvo/emulator/EmulatedNotifications.h"
#include "kelvo/emulator/EmulatedReceipt.h"

// One field of a device table.
struct TableFieldDef
{
    QString name;
    bool isString = false;
    int size = 1;       // bytes of an integer, characters of a string
    qint64 minValue = 0; // a 4-byte unsigned field reaches 0xFFFFFFFF
    qint64 maxValue = 255;
};

inline TableFieldDef IntField(const char *name, int size, qint64 minValue, qint64 maxValue)
{
    return TableFieldDef{QString::fromUtf8(name), false, size, minValue, maxValue};
}

inline TableFieldDef StrField(const char *name, int size)
{
    return TableFieldDef{QString::fromUtf8(name), true, size, 0, 0};
}

// A device table: rows of the same fields; values by (row, field).
struct DeviceTable
{
    QString name;
    int rows = 1;
    QList<TableFieldDef> fields; // field n is fields[n - 1]
    QMap<QPair<int, int>, QVariant> values;
};

// What one journal entry is. A raster row carries its dots in bytes (bit j
// of byte k is column 8k + j); a barcode its data in bytes and its
// parameters in text ("type=3 width=2 ..."); a feed its line count in text.
enum class PrintKind {
    Text,      // a string, with or without a chosen font or wrapping
    Bold,      // a double-width string
    Title,     // a document title
    Cliche,
    Trailer,   // the advertising text after a document
    Attribute,
    Document,  // a document of the receipt database
    Test,      // the technological test run
    Journal,   // the control tape printed out
    Raster,    // a row of dots
    Barcode,
    Barcode2D,
    Feed,      // a paper feed; its text is the line count
    Cut,       // "full" or "partial"
};

// Bits of PrintedLine::flags: the print flags the line was sent with.
enum PrintFlag : unsigned {
    pfReceipt = 1,
    pfJournal = 2,
    pfSlip = 4,
    pfCarry = 8,
    pfDelayed = 16,
    pfSlipCheck = 32,
};

// One entry of the printer's journal.
struct PrintedLine
{
    PrintedLine(int font = 1, QString text = {}, PrintKind kind = PrintKind::Text, QByteArray bytes = {})
        : font(font), text(std::move(text)), kind(kind), bytes(std::move(bytes))
    {
    }

    int font = 1;
    QString text;
    PrintKind kind = PrintKind::Text;
    QByteArray bytes;
    unsigned flags = pfReceipt;
    int number = 0; // an attribute's number
};

// A document of the receipt database.
struct ReceiptDocument
{
    int session = 1;
    int type = 1; // 1 income, 2 expense, 3 return of income, 4 return of expense, others
    int number = 0;
    QDateTime dateTime;
    Currency total;
};

// A tag or structure sent to the fiscal storage, as TLV bytes.
struct SentTag
{
    bool operation = false; // into the current receipt item
    QByteArray tlv;
};

// The registration data the fiscal storage took with its last registration
// or re-registration report.
struct FNRegistration
{
    QString inn;
    QString rnm;
    int taxType = 0;
    int workMode = 0;
    int reasonCode = 0; // 0 for a registration
    int documentNumber = 0;
    QDateTime dateTime;
};

// What the register's status queries report beside its mode, clock, serial
// number and software version. The sixteen sensor properties are the bits of
// ecrFlags (sensor k of the status report's list is bit 16 - k), the seven
// fiscal-memory ones bits of fmFlags (FM1 0, FM2 1, overflow 3, battery low 4,
// last record corrupted 5, session open 6, 24 hours over 7). The defaults are
// those of a register with a fiscal storage.
struct RegisterStatus
{
    // Long status.
    int ecrBuild = 3124;
    QDate ecrSoftDate = QDate(2023, 2, 13);
    QString fmSoftVersion;
    int fmBuild = 0;
    QDate fmSoftDate;
    int modeStatus = 0;
    int logicalNumber = 1;
    int openDocumentNumber = 0;
    int portNumber = 0;
    int registrationNumber = 0;
    int freeRegistration = 0;
    int sessionNumber = 0;
    int freeRecordInFM = 0;
    QString inn; // empty: the one in the fiscal-storage table
    int ecrFlags = 0x0092; // receipt roll, two decimals in prices, receipt optical sensor
    int fmFlags = 0;
    int fmFlagsEx = 0;
    bool aspdMode = false;
    bool blockedByWrongTaxPassword = false;
    bool corruptedFMRecords = false;
    bool corruptedFiscalizationInfo = false;
    int lastFMRecordType = 0;
    int sknoStatus = 0;
    // Short status.
    int quantityOfOperations = 0;
    double batteryVoltage = 3.05;
    double powerSourceVoltage = 24.5;
    int previousMode = 0;
    int printerHeadTemperature = 27;
    int lastPrintResult = 0;
    int fmResultCode = 0;
    int eklzResultCode = 0;
};

// A ware of the register's wares database, with its eight money registers
// (sales, buys, sale returns, buy returns: in the receipt, then in the shift).
struct WareRecord
{
    int department = 0;
    Currency price;
    QString text;
    int tax[4] = {0, 0, 0, 0};
    Currency registers[8];
};

// A named register: a cash register holds money, an operation register a count.
template <typename T>
struct NamedRegister
{
    QString name;
    T value{};
};

// The emulated cash register: passwords (table 2), device tables, model
// parameters, fonts, modes, the printer's journal, the raw exchange. Several
// driver instances may reach one register from several threads: every member
// locks.
// What the printer emulation reports: status bytes, flags, counters and the
// open shift's start (day, month, year of two digits; hour, minute, second).
struct IBMPrinterStatus
{
    std::array<int, 8> bytes{};
    int flags = 0;
    int shortFlags = 0;
    int documentNumber = 0;
    std::array<int, 4> lastReceipts{}; // sale, buy, return sale, return buy
    std::array<int, 6> sessionStart{};
    int sessionNumber = 0;
};

// What the fiscal storage answers to a marking-code check (and to a send,
// which checks the code too); tests set it. TLVDataHex carries answerHex.
struct MarkingCheckResult
{
    int localResult = 3; // CheckItemLocalResult, -1: no result
    int localError = 0;
    int markingType2 = 2;
    int serverError = 0; // KMServerErrorCode: 0, 32 or -1 (no online check)
    int checkingStatus = 15;
    QString answerHex;
};

// The marking-code work status beside the counts the storage keeps.
struct MarkingWorkStatus
{
    int commandFlags = 15;
    int storageSize = 0; // 0 to 3
};

// A marking-code scanner of the Sorvel line attached to the computer.
struct EmulatedScanner
{
    int comNumber = 0; // the COM number it answers on; 0: none attached
    bool linkUp = true;
    QString name = QStringLiteral("SC-1");
    int type = 10;
    int firmware = 0x0102;
    int hardware = 0x1000;
    QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QString lastStatusHex = QStringLiteral("0f00");
    QStringList sent; // the statuses sent to it, as hex
};

// Of two properties that carry one value, which the driver wrote last.
struct LastWritten
{
    bool textValue = false;      // ValueOfFieldString after ValueOfFieldInteger
    bool vlnFromBin = false;     // TagValueBin after TagValueVLN
    bool barcodeFromHex = false; // BarcodeHex after BarCode
};

class EmulatedRegister
{
public:
    // Passwords come from the emulator's settings ("OperatorPassword",
    // default 1, row 1 of table 2; "AdminPassword", default 30, row 30).
    EmulatedRegister();

    // Runs one driver operation against this register. With written.textValue
    // a numeric field's WriteTable takes the text; with vlnFromBin a VLN tag
    // takes TagValueBin; with barcodeFromHex a marking code is BarcodeHex.
    int execute(KelvoOp op, KelvoState &state, const LastWritten &written = {});

    // Test and set-up access.
    QList<PrintedLine> PrintedLines() const; // every kind
    // The texts of the printed lines: no rows of dots, barcodes, feeds or cuts.
    QStringList PrintedTexts() const;
    void ClearPrintedLines();
    QList<SentTag> SentTags() const;
    void ClearSentTags();

    QVariant ModelParam(int number) const;
    void SetIBMStatus(const IBMPrinterStatus &status);
    void SetModelParam(int number, const QVariant &value); // invalid removes it

    QVariant TableValue(int table, int row, int field) const;
    void SetTableValue(int table, int row, int field, const QVariant &value);
    bool HasTable(int table) const;
    void AddTable(int number, const DeviceTable &table);
    void RemoveTable(int number);

    void SetFont(int font, int charWidth, int charHeight);
    void SetPrintWidth(int dots);

    void SetMode(int mode, int advancedMode);
    int Mode() const;
    int AdvancedMode() const;
    static QString ModeText(int mode);
    static QString AdvancedModeText(int advancedMode);

    int AdminPassword() const;
    int OperatorPassword() const;

    // The next `times` calls of op answer code (busy answers, failures).
    void FailNext(KelvoOp op, int code, int times = 1);

    // Search and connection: the firmware date GetECRStatus reports, the code
    // GetDeviceMetrics answers while it still fills the metrics (0 by
    // default), and the time every command takes (0 by default).
    QDate SoftDate() const;
    void SetSoftDate(const QDate &date);
    void SetDeviceMetricsCode(int code);
    void SetCommandTime(int ms);

    // Raw commands the register received through ExchangeBytes.
    QList<QByteArray> Commands() const;

    // Extended service and firmware update (EmulatedExtendedService.cpp).
    // Table 10, the service table, takes writes only under the service
    // password: the emulator's setting "ServicePassword" (default
    // DefaultServicePassword, the test bench's default too).
    static constexpr int DefaultServicePassword = 0;
    int ServicePassword() const;
    // The answer data of the board firmware query FE EB (1251 text; empty:
    // the register has no such board and refuses it) and of the support
    // query FE 0F 02 (its bytes after the command and the error byte).
    void SetBoardFirmwareVersion(const QString &version);
    void SetOSUSupportAnswer(const QByteArray &data);
    bool DFUMode() const;
    bool Fast100Mbit() const;
    // The four bytes of the last FE E2 (set last document date); empty: none.
    QByteArray LastDocumentDateBytes() const;
    QStringList EncryptedData() const; // EncryptData of every Encrypt
    // A started update answers status 1 for runningReads reads of
    // UpdateFirmwareStatus, then finalStatus with message (3 reads, then 2).
    void SetFirmwareUpdateSteps(int runningReads, int finalStatus, const QString &message);
    QString FirmwareFile() const; // the file of the last started update
    int FirmwareMethod() const;
    // Brings a live property up to date (IsLiveProperty).
    void propertyRead(KelvoProp prop, KelvoState &state);

    // Serial number, clock, shift and registration (EmulatedRegisterService.cpp).
    // The factory serial number, also row 1 field 1 of the fiscal-storage
    // table; empty or zeros: none, and SetSerialNumber may write it once.
    QString Serial() const;
    void SetSerial(const QString &serial);
    // The register's clock runs from the value set; a frozen clock stands still.
    QDateTime Clock() const;
    void SetClock(const QDateTime &value, bool frozen = false);
    EmulatedScanner Scanner() const;
    void SetScanner(const EmulatedScanner &scanner);
    QString SoftVersion() const;
    void SetSoftVersion(const QString &version);
    // Documents the fiscal data operator has not received yet.
    int MessageCount() const;
    void SetMessageCount(int count);
    // The fiscal storage: registered or not, the reports made with it, the
    // document it has open (0 none, else the report type + 1).
    bool FNRegistered() const;
    int FNRegistrationCount() const;
    int FNOpenDocument() const;
    FNRegistration FNLastRegistration() const;
    // A registered storage with `count` reports made (tests of re-registration).
    void SetFNRegistered(const FNRegistration &data, int count = 1);
    // A fresh, unregistered storage in place of the present one.
    void ReplaceFN();

    // Printing, print buffer, non-fiscal document and the receipt database
    // (EmulatedPrinting.cpp).
    // The lines of the print buffer: every line sent to print, delayed ones
    // not yet printed.
    QStringList PrintBuffer() const;
    bool NonfiscalDocumentOpen() const;
    bool TestRunning() const;
    // The receipt database: documents in the order added.
    void AddReceiptDocument(const ReceiptDocument &document);
    // The fiscal storage's serial number the database belongs to.
    QString ReceiptDBSerial() const;

    // Status, registers, beeps (EmulatedRegisterStatus.cpp).
    RegisterStatus Status() const;
    void SetStatus(const RegisterStatus &status);
    static constexpr int RegisterCount = 256;
    void SetCashRegister(int number, const QString &name, Currency value);
    void SetOperationRegister(int number, const QString &name, int value);
    int BeepCount() const;

    // Graphics memory (EmulatedRegisterGraphics.cpp): lines 1..GraphicsLines
    // of the extended buffer (buffer 0), 1..Graphics512Lines of the 512-dot
    // one (buffer 1); empty for a line never loaded. 2D barcode blocks 0..255.
    static constexpr int GraphicsLines = 1200;
    static constexpr int Graphics512Lines = 600;
    QByteArray GraphicsLine(int buffer, int line) const;
    QByteArray BarcodeBlock(int number) const;

    // Tables, extended registers, non-clearable sums (EmulatedRegisterTables.cpp).
    static constexpr int FirstExRegister = 4096;
    static constexpr int LastExRegister = 4522;
    void SetCashRegisterEx(int number, const QString &name, Currency value);
    // Operation registers from count on answer 51 (RegisterCount by default).
    void SetOperationRegisterCount(int count);
    // The sixteen totals of a receipt kind (1 to 5) FNGetNonClearableSummEx
    // reports; FNGetNonClearableSumm reports the first of kinds 1 to 4.
    void SetNonClearableSums(int kind, const QList<Currency> &sums);
    // The highest code ReadErrorDescription knows.
    static constexpr int LastErrorCode = 125;

    // Fonts, SD card, wares, loader and authorization key
    // (EmulatedRegisterStore.cpp).
    // The user font's bytes (LoadFont), empty when none is loaded.
    QByteArray UserFont() const;
    // The file of a kind as the card holds it: its blocks in number order.
    QByteArray SDCardFile(int fileType) const;
    int SDCardBlockCount(int fileType) const;
    // Whether the closing empty block of that kind arrived.
    bool SDCardClosed(int fileType) const;
    int SDCardFormatCount() const;
    void SetWare(int code, const WareRecord &ware);
    std::optional<WareRecord> Ware(int code) const;
    QString LoaderVersion() const;
    void SetLoaderVersion(const QString &version);
    // The key's 16 bytes, empty when none is written.
    QByteArray AuthKey() const;

    // The fiscal storage's documents, exchange and service state
    // (EmulatedFiscalStorage.cpp); runs f under the register's lock.
    void WithFiscalStorage(const std::function<void(EmulatedFiscalStorage &)> &f);
    // The storage's marking notifications (EmulatedNotifications.cpp); runs f
    // under the register's lock.
    void WithNotifications(const std::function<void(EmulatedNotificationStore &)> &f);

    // Marking codes (EmulatedMarking.cpp): the check's answer, the work
    // status and the product codes sent (tag 1162 of the item or alone).
    void SetMarkingCheckResult(const MarkingCheckResult &result);
    void SetMarkingWorkStatus(const MarkingWorkStatus &status);
    int AcceptedMarkingCodes() const;
    // The item's extra tags (TLVDataHex) the last check came with.
    QByteArray LastCheckTlv() const;

    // Receipts (EmulatedReceipt.cpp): the open one, if any, and the cash in
    // the drawer in kopecks.
    std::optional<EmulatedReceipt> OpenReceipt() const;
    int64_t CashInDrawer() const;

    // The network interface (EmulatedNetwork.cpp): tables 16 (wired), 21
    // (channel and TCP port) and 22 (Wi-Fi). While 16/1 is 0 the address
    // state 16/2 answers `waitingState` until it has been read `reads` times
    // (negative: never), then 10, and fields 3-6 hold `address`. Writing 0
    // into 16/1 starts the wait again.
    void SetDhcpLease(int reads, const std::array<int, 4> &address, int waitingState = 3);
    // A register without a cable answers at no network address.
    void SetNetworkCable(bool connected);
    // The address ("a.b.c.d") and TCP port the tables hold, while the
    // register has an address; the bench reaches it there.
    std::optional<std::pair<QString, int>> NetworkPlacement() const;

    // Decimal point, service-centre password, resets, drawer, reboot,
    // presenter and account token (EmulatedRegisterMaintenance.cpp).
    // The service-centre password starts as the emulator's setting
    // "SCPassword" (default 0).
    int SCPassword() const;
    // After RebootKKT every operation but Connect finds no link.
    bool LinkDown() const;
    bool ScreenOpen() const;
    QString LastToken() const;

    // Paper and receipt cancel (EmulatedPaper.cpp): out of paper, every text
    // print, feed and cut fails with E_NOPAPER until the paper is back.
    static constexpr int E_NOPAPER = 107;
    void SetPaperOut(bool out);
    bool PaperOut() const;

    // The dump exchange (EmulatedDump.cpp): the blocks of a device code's
    // dump; a code without one is refused. The codes DampRequest was asked for.
    void SetDump(int deviceCode, const QList<QByteArray> &blocks);
    QList<int> DumpRequests() const;

private:
    struct Font
    {
        int charWidth;
        int charHeight;
    };
    // A structure being built: its tags as TLV and, in their place among
    // them, the structures nested in it (a part with a handle).
    struct StructurePart
    {
        QByteArray tlv;
        int child = 0;
    };
    struct Structure
    {
        int tag;
        int parent; // 0: the outermost
        QList<StructurePart> parts;
    };

    int Run(KelvoOp op, KelvoState &state);
    int CheckPassword(KelvoState &state, bool admin);
    int ReadTable(KelvoState &state);
    int WriteTable(KelvoState &state);
    int TableStruct(KelvoState &state);
    int FieldStruct(KelvoState &state);
    const TableFieldDef *Field(const KelvoState &state, int &code) const;
    int ModelParamValue(KelvoState &state);
    int AddTag(KelvoState &state);
    int SendTag(KelvoState &state, bool operation);
    int BeginStructure(KelvoState &state);
    int SendStructure(KelvoState &state, bool operation);
    int EncodeTag(const KelvoState &state, QByteArray &tlv);
    int TagDescription(KelvoState &state);
    QByteArray StructureTlv(int id) const;
    int FontMetrics(KelvoState &state);
    int Exchange(KelvoState &state);
    QByteArray Answer(const QByteArray &command, int &code);
    void Status(KelvoState &state);
    void Metrics(KelvoState &state);

    // EmulatedRegisterService.cpp: KELVO_E_NOTSUPPORTED for any other op.
    int RunService(KelvoOp op, KelvoState &state);
    void ServiceStatus(KelvoState &state);
    QDateTime ClockNow() const;
    void SetClockNow(const QDateTime &value);
    bool IsAdminPassword(int password) const;
    int FSTable() const;
    int BeginReport(KelvoState &state);
    int BuildReport(KelvoState &state, bool reregistration);
    int CancelDocument();
    int WriteSerial(KelvoState &state);
    int ConfirmDate(KelvoState &state);
    int SetTime(KelvoState &state);

    // EmulatedRegisterStatus.cpp: status, metrics, model parameters, error
    // texts, registers and the printed reports; nullopt for other ops.
    void InitStatus();
    std::optional<int> RunStatus(KelvoOp op, KelvoState &state);
    void LongStatus(KelvoState &state);
    void ShortStatus(KelvoState &state);
    int ModelParamByIndex(KelvoState &state);
    int ErrorDescription(KelvoState &state);
    int CashReg(KelvoState &state);
    int OperationReg(KelvoState &state);
    int PrintReport(const QString &title);

    // EmulatedReceipt.cpp: the receipt's operations, nullopt for others.
    std::optional<int> RunReceipt(KelvoOp op, KelvoState &state);
    int BeginReceipt(KelvoState &state, bool correction);
    int AddItem(KelvoState &state);
    int CloseReceipt(KelvoState &state, int vatCount);
    // Version 1 (Summ1 and CheckType) or the versions of 12, 16 and 18 sums.
    int BuildCorrection(KelvoState &state, int sumCount);
    int CashOperation(KelvoState &state, bool income);
    int RepeatDocument();
    void PrintDocument(const QStringList &lines);
    // A sent tag or structure into the open receipt (the document, or its
    // last item), and into the list of sent tags.
    int DeliverTag(const QByteArray &tlv, bool operation);

    // EmulatedRegisterGraphics.cpp: graphics memory, raster lines, barcodes,
    // feed and cut; nullopt for other ops.
    std::optional<int> RunGraphics(KelvoOp op, KelvoState &state);
    int LoadLines(KelvoState &state, int lineWidth, int overhead, int maxLines);
    int LoadGraphics512(KelvoState &state);
    int DrawLines(const QMap<int, QByteArray> &buffer, int lines, const KelvoState &state, bool scaled);
    int LoadImageFile(KelvoState &state);
    int PrintRasterLine(KelvoState &state);
    int PrintBarcode(KelvoState &state, const QString &how);
    int LoadBlock(KelvoState &state);
    int Print2D(KelvoState &state, const QByteArray &data);

    // EmulatedRegisterStore.cpp: nullopt for other ops.
    std::optional<int> RunStore(KelvoOp op, KelvoState &state);
    std::optional<QByteArray> SDCardAnswer(const QByteArray &command, int &code);
    int LoadFontFile(KelvoState &state);
    int FontHash(KelvoState &state);
    int LoadSDBlock(KelvoState &state);
    int ReadWareRecord(KelvoState &state);
    int UpdateWareRecord(KelvoState &state);
    int WareRegisters(KelvoState &state);
    int WriteKey(KelvoState &state, bool rewrite);

    // EmulatedRegisterTables.cpp: nullopt for other ops.
    std::optional<int> RunTables(KelvoOp op, KelvoState &state);
    void DescribeField(const TableFieldDef &f, KelvoState &state) const;
    int InitTables();
    int ExportTables(KelvoState &state);
    int ImportTables(KelvoState &state);
    int CashRegEx(KelvoState &state);
    int NonClearableSums(KelvoState &state, bool extended);

    // EmulatedPrinting.cpp: nullopt for other ops.
    std::optional<int> RunPrinting(KelvoOp op, KelvoState &state);
    int PrintText(KelvoState &state, int font, PrintKind kind, unsigned flags, bool wrap);
    void AddPrinted(const PrintedLine &line);
    void FlushDelayed();
    int PrintAttribute(KelvoState &state);
    int FeedDocument(KelvoState &state);
    int ReadBufferLine(KelvoState &state);
    int JournalOperation(KelvoState &state);
    int QueryDocuments(KelvoState &state);
    int NextDocument(KelvoState &state, bool print);

    // EmulatedConnection.cpp: exchange parameters per interface, the waits
    // and the ping; nullopt for other ops.
    std::optional<int> RunConnection(KelvoOp op, KelvoState &state);
    void IBMStatus(KelvoState &state, bool full);

    // EmulatedFiscalStorage.cpp: the storage's operations, nullopt for others.
    void InitFiscalStorage();
    std::optional<int> RunFiscalStorage(KelvoOp op, KelvoState &state);
    // EmulatedMarking.cpp: nullopt for other ops.
    std::optional<int> RunMarking(KelvoOp op, KelvoState &state);
    QByteArray MarkingCode(const KelvoState &state) const;
    int SendItemCodeData(KelvoState &state);
    int SendItemBarcode(KelvoState &state);
    int CheckItemBarcode(KelvoState &state);
    void ReportCheck(KelvoState &state) const;
    int TagAsTlv(KelvoState &state);

    // EmulatedNotifications.cpp: reading and confirming notifications, the
    // exchange status in step with them; nullopt for other ops.
    std::optional<int> RunNotifications(KelvoOp op, KelvoState &state);

    // EmulatedNetwork.cpp: the address state on reads of table 16;
    // nullopt lets the table operations run as usual.
    void InitNetwork();
    std::optional<int> RunNetwork(KelvoOp op, KelvoState &state);
    // EmulatedArchive.cpp: the archive read for the marking operator and the
    // whole registration prepared for block reading; nullopt for other ops.
    std::optional<int> RunArchive(KelvoOp op, KelvoState &state);
    int SaveArchive(KelvoState &state);

    // EmulatedDocumentData.cpp: a stored document's TLV blocks and its print,
    // TLV bytes sent into the open document, the receipt database's lookups;
    // nullopt for other ops.
    std::optional<int> RunDocumentData(KelvoOp op, KelvoState &state);
    int RequestDocumentTlv(KelvoState &state);
    int ReadDocumentTlv(KelvoState &state);
    int SendTlv(KelvoState &state, bool operation);
    int PrintStoredDocument(KelvoState &state);
    int FindDBDocument(KelvoState &state, bool print);
    // The receipt database: the storage's receipts and correction receipts,
    // then the documents tests added with AddReceiptDocument.
    QList<ReceiptDocument> ReceiptDatabase();

    // EmulatedScanner.cpp: the scanner line's operations; nullopt for others.
    std::optional<int> RunScanner(KelvoOp op, KelvoState &state);
    bool ScannerAnswers(const KelvoState &state) const;
    void ScannerInfo(KelvoState &state) const;

    // EmulatedPaper.cpp and EmulatedDump.cpp: nullopt for other ops.
    std::optional<int> RunPaper(KelvoOp op, KelvoState &state);
    std::optional<int> RunDump(KelvoOp op, KelvoState &state);

    // EmulatedRegisterMaintenance.cpp: nullopt for other ops.
    std::optional<int> RunMaintenance(KelvoOp op, KelvoState &state);
    int SetPointPosition(KelvoState &state);
    int SetSCPassword(KelvoState &state);
    int ResetSummary();
    int ResetSettings();
    int OpenDrawer(KelvoState &state);
    int OutputReceipt(KelvoState &state);
    int GenerateToken(KelvoState &state);

    mutable std::mutex FLock;
    QMap<int, DeviceTable> FTables;
    QMap<int, QVariant> FModelParams;
    QMap<int, Font> FFonts;
    int FPrintWidth = 576;
    int FMode = 4;
    int FAdvancedMode = 0;
    QList<PrintedLine> FPrinted;
    QList<SentTag> FSent;
    QMap<int, Structure> FStructures;
    int FNextStructure = 1;
    QMap<int, QList<int>> FFailures; // op -> codes to answer first
    QList<QByteArray> FCommands;
    int FMetricsCode = 0;
    std::atomic<int> FCommandTimeMs{0};

    // Serial number, clock, shift and registration.
    QString FSerial;
    qint64 FClockOffsetMs = 0; // from the computer's clock
    bool FClockFrozen = false;
    QDateTime FFrozenClock;
    bool FDatePending = false; // SetDate waits for ConfirmDate
    QDate FPendingDate;
    QString FSoftVersion = QStringLiteral("D.2");
    int FMessageCount = 0;
    bool FFNRegistered = false;
    int FFNRegistrations = 0;
    int FFNOpenDocument = 0;
    int FFNDocumentNumber = 0;
    FNRegistration FFNLast;

    EmulatedFiscalStorage FFiscalStorage;
    EmulatedNotificationStore FNotifications;

    // Marking codes.
    MarkingCheckResult FMarkingResult;
    MarkingWorkStatus FMarkingStatus;
    int FMarkingCheckState = 1;   // MCCheckStatus
    bool FMarkingChecked = false; // a checked code waits to be accepted or declined
    int FMarkingSaved = 0;        // check results kept
    int FMarkingAccepted = 0;     // codes in the sales notification
    QByteArray FMarkingCheckTlv;

    QList<QByteArray> FTlvBlocks; // of the requested document, still to be read
    EmulatedScanner FScanner;
    bool FArchiveReading = false;  // between FNBeginReadArchive and FNSaveArchive
    QList<uint32_t> FArchiveItems; // the documents read, in order

    // Graphics memory by line number from 1: the extended buffer (LoadLineData,
    // LoadLineDataEx, WideLoadLineData, LoadImage, LoadGraphics512 kind 0) and
    // the 512-dot buffer (LoadGraphics512 kind 1); the 2D barcode blocks.
    QMap<int, QByteArray> FGraphics;
    QMap<int, QByteArray> FGraphics512;
    QMap<int, QByteArray> F2DBlocks;

    // Printing.
    struct BufferLine
    {
        QString text;
        PrintedLine line; // what it prints as
        bool printed = false;
    };
    QList<BufferLine> FPrintBuffer;
    QStringList FJournalTape; // lines on the control tape since it was cleared
    bool FNonfiscalOpen = false;
    int FModeBeforeDocument = 0;
    bool FTestRunning = false;
    QList<ReceiptDocument> FReceiptDB;
    QList<ReceiptDocument> FDBCursor; // the queried documents still to come

    RegisterStatus FStatus;
    QList<NamedRegister<Currency>> FCashRegisters;
    QList<NamedRegister<int>> FOperationRegisters;
    int FBeeps = 0;

    // Receipts.
    std::optional<EmulatedReceipt> FReceipt;
    int64_t FCash = 0;                  // kopecks
    QStringList FLastDocument;          // as printed, for a copy

    int FSCPassword = 0;
    bool FLinkDown = false;
    bool FScreenOpen = false;
    QString FToken;

    // Fonts, SD card, wares, loader and authorization key.
    QByteArray FUserFont;
    struct SDCardEntry
    {
        QMap<int, QByteArray> blocks;
        bool closed = false;
    };
    QMap<int, SDCardEntry> FSDCard; // by file type
    int FSDFormats = 0;
    QMap<int, WareRecord> FWares;
    QString FLoaderVersion = QStringLiteral("1.5");
    QByteArray FAuthKey;

    QMap<int, NamedRegister<Currency>> FCashRegistersEx;
    int FOperationRegisterCount = RegisterCount;
    QMap<int, QList<Currency>> FNonClearable; // kind -> 16 sums
    LastWritten FWritten; // of the running execute

    // Exchange parameters per interface number (PortNumber).
    struct ExchangeParams
    {
        int baudRate = 6;
        int timeout = 100;
        int tcpPort = 7778;
    };
    QMap<int, ExchangeParams> FExchangeParams;
    IBMPrinterStatus FIBMStatus;

    // The network interface.
    int FDhcpReads = 2;
    int FDhcpWaitingState = 3;
    std::array<int, 4> FDhcpAddress{192, 168, 137, 111};
    int FDhcpCount = 0;
    bool FDhcpBound = false;
    bool FNetworkCable = true;

    // EmulatedExtendedService.cpp: nullopt for other ops.
    std::optional<int> RunExtendedService(KelvoOp op, KelvoState &state);
    std::optional<QByteArray> ExtendedServiceAnswer(const QByteArray &command, int &code);
    bool IsServiceWrite(KelvoOp op, const KelvoState &state) const;
    int CheckServicePassword(const KelvoState &state) const;
    int StartFirmwareUpdate(KelvoState &state);

    int FServicePassword = DefaultServicePassword;
    QString FBoardFirmware;
    QByteArray FOSUSupport = QByteArray(1, '\0');
    bool FDFUMode = false;
    bool F100Mbit = false;
    QByteArray FLastDocumentDate;
    QStringList FEncrypted;
    struct FirmwareUpdate
    {
        int method = 0;
        QString file;
        bool running = false;
        bool cancelled = false;
        int readsLeft = 0;
        int status = 0;
        QString message = QStringLiteral("Обновление не запущено");
    };
    FirmwareUpdate FFirmware;
    int FFirmwareReads = 3;
    int FFirmwareFinal = 2;
    QString FFirmwareFinalMessage = QStringLiteral("Прошивка обновлена");

    // Paper and the dump exchange.
    bool FPaperOut = false;
    QMap<int, QList<QByteArray>> FDumps; // by device code
    QList<int> FDumpRequests;
    QList<QByteArray> FDumpBlocks; // of the exchange running
    int FDumpNext = -1;            // index of the next block; -1: no exchange
};

// The register's tables as they are after InitTable.
QMap<int, DeviceTable> DefaultTables(int operatorPassword, int adminPassword);
