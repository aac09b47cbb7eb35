#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <mutex>
#include <optional>

#include "kelvo/KelvoState.h"
#include "kelvo/emulator/EmulatedFiscalStorage.h"

// One field of a device table.
struct TableFieldDef
{
    QString name;
    bool isString = false;
    int size = 1;       // bytes of an integer, characters of a string
    int minValue = 0;
    int maxValue = 255;
};

// A device table: rows of the same fields; values by (row, field).
struct DeviceTable
{
    QString name;
    int rows = 1;
    QList<TableFieldDef> fields; // field n is fields[n - 1]
    QMap<QPair<int, int>, QVariant> values;
};

// What produced a line of the journal.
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

// One line the printer printed.
struct PrintedLine
{
    int font = 1;
    QString text;
    PrintKind kind = PrintKind::Text;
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
class EmulatedRegister
{
public:
    // Passwords come from the emulator's settings ("OperatorPassword",
    // default 1, row 1 of table 2; "AdminPassword", default 30, row 30).
    EmulatedRegister();

    // Runs one driver operation against this register.
    int execute(KelvoOp op, KelvoState &state);

    // Test and set-up access.
    QList<PrintedLine> PrintedLines() const;
    // The texts of the printed lines, fed lines and cuts left out.
    QStringList PrintedTexts() const;
    void ClearPrintedLines();
    QList<SentTag> SentTags() const;
    void ClearSentTags();

    QVariant ModelParam(int number) const;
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

    // Raw commands the register received through ExchangeBytes.
    QList<QByteArray> Commands() const;

    // Serial number, clock, shift and registration (EmulatedRegisterService.cpp).
    // The factory serial number, also row 1 field 1 of the fiscal-storage
    // table; empty or zeros: none, and SetSerialNumber may write it once.
    QString Serial() const;
    void SetSerial(const QString &serial);
    // The register's clock runs from the value set; a frozen clock stands still.
    QDateTime Clock() const;
    void SetClock(const QDateTime &value, bool frozen = false);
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
    // The highest code ReadErrorDescription knows.
    static constexpr int LastErrorCode = 125;

    // The fiscal storage's documents, exchange and service state
    // (EmulatedFiscalStorage.cpp); runs f under the register's lock.
    void WithFiscalStorage(const std::function<void(EmulatedFiscalStorage &)> &f);

private:
    struct Font
    {
        int charWidth;
        int charHeight;
    };
    struct Structure
    {
        int tag;
        int parent; // 0: top level
        QByteArray body;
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

    // EmulatedFiscalStorage.cpp: the storage's operations, nullopt for others.
    void InitFiscalStorage();
    std::optional<int> RunFiscalStorage(KelvoOp op, KelvoState &state);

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
    QList<int> FDBCursor; // indexes of the queried documents still to come

    RegisterStatus FStatus;
    QList<NamedRegister<Currency>> FCashRegisters;
    QList<NamedRegister<int>> FOperationRegisters;
    int FBeeps = 0;
};
