/*
 * Emulates a cash register in memory: execute takes an operation and a KelvoState, which carries
 * both the inputs and the results. Under one lock it checks the link, then a queued failure or the
 * password, and passes the operation to Run, which tries groups of handlers until one returns a
 * code. The constructor seeds tables, model parameters and fonts; passwords are checked against
 * table 2, so changing that table changes who is admitted. Tags are encoded to bytes, optionally
 * nested in structures, and end in DeliverTag. Accessors that take FLock must not be called from a
 * handler, because execute already holds it.
 */
#include "kelvo/emulator/EmulatedRegister.h"

#include <QThread>

#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/TlvBytes.h"
#include "platform/Registry.h"
#include "shared/CodePages.h"

namespace {

// Result codes of the register.
enum : int {
    E_PARAM = 51,       // bad parameter
    E_COMMAND = 55,     // raw command the register does not know
    E_PASSWORD = 79,    // wrong password
    E_NOTABLE = 93,     // no such table or field
};

// Opened under the current user's root, so each account has its own settings.
const char *const SettingsKey = "\\SOFTWARE\\Kelvo\\Emulator";

// The constructor is where these settings are read, so a changed value takes effect on the next
// EmulatedRegister and not on a living one.
int SettingInt(const char *name, int defValue)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(SettingsKey)))
        return defValue;
    const QString n = QString::fromLatin1(name);
    return reg.ReadInteger(n, defValue);
}

// Two capital digits per byte with single blanks between, a form ParseHex reads back.
QString Hex(const QByteArray &bytes)
{
    QString text;
    for (int i = 0; i < bytes.size(); ++i) {
        if (i)
            text += QLatin1Char(' ');
        // Without the cast a negative char would be widened with its sign, and byte 80 would print
        // as FFFFFF80.
        text += QString::asprintf("%02X", uint8_t(bytes[i]));
    }
    return text;
}

// Hex pairs, blanks between them optional; false on anything else.
bool ParseHex(const QString &text, QByteArray &bytes)
{
    // Blanks go before the pairs are formed, so "10 FC" and "10FC" give the same two bytes.
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() % 2)
        return false;
    // An empty text passes and gives no bytes; Exchange refuses that case itself. After a false
    // result the array may hold the pairs read so far.
    bytes.clear();
    for (int i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const int b = digits.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            return false;
        bytes.append(char(b));
    }
    return true;
}

// Model parameters of the emulated model: number, value, name.
struct ParamDef
{
    // The numbers have gaps (31, 33 and 43 are absent), so the count of parameters is not the
    // highest number.
    int number;
    // A bool for a capability, an int for a measure or number; QVariant lets both share one list.
    QVariant value;
    const char *name;
};

// Serves twice: the constructor takes the values from it, and ModelParamValue looks up the names
// in it on each call.
QList<ParamDef> DefaultParams()
{
    return {
        {1, false, "CapJrnSensor"}, {2, false, "CapJrnOpticalSensor"}, {3, false, "CapJrnLeverSensor"},
        {4, true, "CapRecSensor"}, {5, true, "CapRecOpticalSensor"}, {6, false, "CapRecLeverSensor"},
        {7, false, "CapSlpDocumentHiSensor"}, {8, false, "CapSlpDocumentLoSensor"},
        {9, true, "CapCoverSensor"}, {10, false, "CapEKLZOverflowSensor"}, {11, true, "CapTaxCalc"},
        {12, 1, "TaxCalcField"}, {13, false, "CapCashDrawerAsPresenter"}, {14, true, "CapCashDrawerSensor"},
        {15, false, "CapPrsPaperInSensor"}, {16, false, "CapPrsPaperOutSensor"}, {17, false, "CapPresenter"},
        {18, false, "CapPresenterCommands"}, {19, false, "CapBillAcceptor"}, {20, false, "CapSlip"},
        {21, true, "CapNonfiscalDocument"}, {22, false, "CapJournal"}, {23, false, "CapTaxKeyboard"},
        {24, 48, "Font1Width"}, {25, 57, "Font2Width"}, {26, false, "SwapLineBytes"},
        {27, 1, "FirstDrawLine"}, {28, false, "CapCashCore"}, {29, 12, "InnDigitCount"},
        {30, 16, "RnmDigitCount"}, {32, 19, "ModelID"}, {34, false, "CapEJournal"},
        {35, true, "CapCutterPresent"}, {36, 0, "DefaultTaxPassword"}, {37, 30, "DefaultSysPassword"},
        {38, 16, "LongRnmDigitCount"}, {39, 16, "LongSerialDigitCount"}, {40, false, "CapTaxPasswordLock"},
        {41, true, "CapInnLeadingZeros"}, {42, true, "CapRnmLeadingZeros"}, {44, false, "CapAltProtocol"},
        {45, true, "CapWrapNonFiscalString"}, {46, true, "CapWrapWithFontNonFiscapString"},
        {47, true, "CapWrapFiscalString"}, {48, true, "CapWrapWithFontFiscalString"},
        {49, false, "CapChiefCashier"}, {50, true, "CapLastPrintResult"}, {51, true, "CapLoadBlockGraphics"},
        {52, true, "CapErrorDescription"}, {53, 256, "MaxCmdLength"}, {54, true, "CapPrintFlagsGraphics"},
        {55, 576, "MaxLineWidth"}, {57, false, "CapSKNO"}, {71, true, "CapFN"},
        {72, 14, "FSTableNumber"}, {73, 15, "OFDTableNumber"}, {75, 16, "EmbeddedTableNumber"},
    };
}

} // namespace

// Fields are numbered from 1 by their place in the list, and a cell's key is its row and field. A
// cell given no value here reads as 0 or as an empty text.
QMap<int, DeviceTable> DefaultTables(int operatorPassword, int adminPassword)
{
    QMap<int, DeviceTable> tables;

    DeviceTable t1{QStringLiteral("Тип и режим кассы"), 1, {}, {}};
    t1.fields = {IntField("Автоматическое обнуление наличности", 1, 0, 1),
                 IntField("Печать рекламного текста", 1, 0, 1),
                 IntField("Отрезка чека", 1, 0, 2),
                 IntField("Яркость печати", 1, 1, 15)};
    t1.values[{1, 3}] = 1;
    t1.values[{1, 4}] = 8;
    tables[1] = t1;

    DeviceTable t2{QStringLiteral("Пароли кассиров и администраторов"), 30, {}, {}};
    t2.fields = {IntField("Пароль", 4, 0, 99999999), StrField("Имя", 21)};
    // Rows 2 to 29 get their own number as the password. With the default arguments 1 and 30 the
    // same holds for the first and last rows.
    for (int row = 1; row <= 30; ++row) {
        t2.values[{row, 1}] = row == 1 ? operatorPassword : row == 30 ? adminPassword : row;
        t2.values[{row, 2}] = row == 30 ? QStringLiteral("СИС. АДМИНИСТРАТОР")
                                        : QStringLiteral("Кассир %1").arg(row);
    }
    tables[2] = t2;

    // The fiscal-storage table (logical table 18): the register's serial
    // number, the registered numbers, the user's data, agent flags, extended
    // work modes and reason codes.
    DeviceTable t14{QStringLiteral("Параметры ФН"), 1, {}, {}};
    // Field numbers come from the order here, so the reserved entries must stay: they hold fields
    // 17 to 20 and keep the extended signs at 21 and the reason codes at 22. The negative minimum
    // of field 22 makes ReadTable show it as a signed number.
    t14.fields = {StrField("Заводской номер ККТ", 20), StrField("ИНН", 12), StrField("РНМ", 20),
                  StrField("Заводской номер ФН", 16), IntField("Системы налогообложения", 1, 0, 255),
                  IntField("Режим работы", 1, 0, 255), StrField("Пользователь", 256),
                  StrField("Кассир", 64), StrField("Адрес расчетов", 256), StrField("Наименование ОФД", 256),
                  StrField("Сайт ОФД", 64), StrField("ИНН ОФД", 12), StrField("Сайт ФНС", 64),
                  StrField("Место расчетов", 256), StrField("Адрес эл. почты отправителя чека", 64),
                  IntField("Признак агента", 1, 0, 255), IntField("Резерв", 1, 0, 255),
                  IntField("Резерв", 1, 0, 255), IntField("Резерв", 1, 0, 255), IntField("Резерв", 1, 0, 255),
                  IntField("Расширенные признаки работы ККТ", 1, 0, 255),
                  IntField("Коды причин изменения сведений о ККТ", 4, INT32_MIN, INT32_MAX)};
    // Kept as text so the leading zeros survive. The constructor copies it into FSerial.
    t14.values[{1, 1}] = QStringLiteral("0012345678");
    t14.values[{1, 4}] = QStringLiteral("9999078900012345");
    t14.values[{1, 7}] = QStringLiteral("ООО \"Эмулятор\"");
    t14.values[{1, 8}] = QStringLiteral("СИС. АДМИНИСТРАТОР");
    t14.values[{1, 9}] = QStringLiteral("г. Москва, ул. Тестовая, д. 1");
    tables[14] = t14;

    DeviceTable t15{QStringLiteral("Параметры ОФД"), 1, {}, {}};
    t15.fields = {StrField("Адрес сервера", 64), IntField("Порт", 2, 0, 65535),
                  IntField("Таймаут чтения ответа", 2, 0, 60000), IntField("Резерв", 1, 0, 255),
                  StrField("Адрес сервера КМ", 64), IntField("Порт сервера КМ", 2, 0, 65535)};
    t15.values[{1, 1}] = QStringLiteral("ofd.example");
    t15.values[{1, 2}] = 7777;
    t15.values[{1, 3}] = 1000;
    tables[15] = t15;

    DeviceTable t16{QStringLiteral("Встраиваемая и интернет техника"), 1, {}, {}};
    t16.fields = {StrField("Номер автомата", 20)};
    tables[16] = t16;

    // Tax rows: field 3 maps a row to its VAT rate (1 to 12), one to one by default.
    DeviceTable t6{QStringLiteral("Налоговые ставки"), 10, {}, {}};
    t6.fields = {IntField("Ставка", 2, 0, 9999), StrField("Наименование налога", 60),
                 IntField("Ставка НДС", 1, 0, 12)};
    for (int row = 1; row <= 10; ++row) {
        t6.values[{row, 2}] = QStringLiteral("Налог %1").arg(row);
        // With ten rows the default mapping reaches rates 1 to 10; rates 11 and 12 need a row to
        // be set to them.
        t6.values[{row, 3}] = row;
    }
    tables[6] = t6;

    DeviceTable t17{QStringLiteral("Региональные настройки"), 1, {}, {}};
    // Fills all 28 places first, then replaces or renames a few by index. The index counts from 0
    // and field numbers from 1, so fields[16] is field 17, the one given a value below.
    for (int f = 1; f <= 28; ++f)
        t17.fields.append(IntField("Настройка", 1, 0, 255));
    t17.fields[2].name = QStringLiteral("Формат печати");
    // The upper bound exceeds a signed 32-bit integer, and that is what makes WriteTable treat the
    // field as unsigned.
    t17.fields[11] = IntField("Печать реквизитов", 4, 0, 0xFFFFFFFFLL);
    t17.fields[16].name = QStringLiteral("Версия ФФД");
    t17.fields[27] = IntField("Минимизация ЭФ", 4, 0, 0xFFFFFFFFLL);
    t17.values[{1, 17}] = 4;
    tables[17] = t17;

    // The FFD version sits in field 4 on this model, in field 29 on other models of its type.
    DeviceTable t10{QStringLiteral("Параметры ФФД"), 1, {}, {}};
    for (int f = 1; f <= 29; ++f)
        t10.fields.append(IntField("Резерв", 1, 0, 255));
    t10.fields[3].name = QStringLiteral("Версия ФФД");
    t10.fields[28].name = QStringLiteral("Версия ФФД");
    t10.values[{1, 4}] = 4;
    // Both places get the same version, so a caller that looks in either field reads 4.
    t10.values[{1, 29}] = 4;
    tables[10] = t10;

    return tables;
}

namespace {

// A command code per operation for the exchange bytes shown in ECRInput.
uint8_t OpCommand(KelvoOp op)
{
    // The sum is cut to one byte, so it is good for display only. The failure queue is keyed by
    // the full operation number instead.
    return uint8_t(0x80 + int(op));
}

// Operations without a password are listed by name and the rest fall to the default, so a newly
// added operation requires one until it is put here.
bool NeedsPassword(KelvoOp op)
{
    switch (op) {
    case KelvoOp::Connect:
    case KelvoOp::Disconnect:
    case KelvoOp::GetDeviceMetrics:
    case KelvoOp::ReadModelParamValue:
    case KelvoOp::ReadModelParam:
    case KelvoOp::ReadErrorDescription:
    case KelvoOp::ShowTablesDlg:
    case KelvoOp::ExchangeBytes:
    case KelvoOp::DBQueryDocumentsInSession: // the database is the driver's, not the device's
    case KelvoOp::DBGetNextDocument:
    case KelvoOp::DBPrintNextDocument:
        return false;
    default:
        return true;
    }
}

// Consulted by execute only for operations that need a password at all. CheckPassword then accepts
// rows 29 and 30.
bool NeedsAdmin(KelvoOp op)
{
    return op == KelvoOp::WriteTable || op == KelvoOp::InitTable || op == KelvoOp::ImportTables ||
           op == KelvoOp::GetFontMetrics;
}

} // namespace

// The tables are built first because the serial number is read out of table 14.
EmulatedRegister::EmulatedRegister()
{
    FTables = DefaultTables(SettingInt("OperatorPassword", 1), SettingInt("AdminPassword", 30));
    for (const ParamDef &p : DefaultParams())
        FModelParams[p.number] = p.value;
    // A snapshot: SetTableValue and WriteTable change the cell but do not refresh this copy.
    FSerial = FTables.value(14).values.value({1, 1}).toString();
    FSCPassword = SettingInt("SCPassword", 0);
    FServicePassword = SettingInt("ServicePassword", DefaultServicePassword);
    // Maps a font number to its character width and height. SetFont can replace an entry or add
    // one, and the font count follows the map's size.
    FFonts = {{1, {12, 24}}, {2, {10, 24}}, {3, {24, 48}}, {4, {12, 24}},
              {5, {8, 16}}, {6, {12, 48}}, {7, {8, 24}}};
    InitFiscalStorage();
    InitStatus();
    InitNetwork();
}

// Returns the operation's code, 0 for success, and fills the state on the way. A handler runs only
// if the link, a queued result and the password check all let it through.
int EmulatedRegister::execute(KelvoOp op, KelvoState &state, const LastWritten &written)
{
    // Outside the lock: a slow line does not hold up the test's own reads.
    if (const int ms = FCommandTimeMs.load(); ms > 0)
        QThread::msleep(ms);
    // Held until the return, so the handlers may use the register's members without locking and
    // one operation is finished before another starts.
    std::lock_guard<std::mutex> lock(FLock);
    // EncodeTag and WriteTable need to know which of two alternative input fields the caller wrote
    // last.
    FWritten = written;
    // A rebooted register is off the line until the driver connects again.
    if (FLinkDown) {
        // Returns before the failure queue is touched, so a queued code is not used up while the
        // link is down.
        if (op != KelvoOp::Connect) {
            state.Connected = false;
            state.ECRInput.clear();
            state.ECROutput.clear();
            return KELVO_E_NOLINK;
        }
        FLinkDown = false;
    }
    QByteArray input;
    input.append(char(OpCommand(op)));
    // The service password stays out of the bytes shown.
    const bool serviceWrite = IsServiceWrite(op, state);
    // The password follows the command byte, lowest byte first: 30 appears as 1E 00 00 00. A
    // service write shows four zero bytes.
    input.append(Le(serviceWrite ? 0u : uint32_t(state.Password), 4));
    // The driver learns the model when it connects.
    if (!state.Connected)
        Metrics(state);
    // Set after the test above, so the model data is filled once and not on each call. It holds
    // even if the operation itself then fails.
    state.Connected = true;

    int code = 0;
    // A queued result takes the place of the password check. A nonzero code also keeps the
    // operation from running, while a queued 0 lets it run.
    auto failure = FFailures.find(int(op));
    if (failure != FFailures.end() && !failure->isEmpty()) {
        code = failure->takeFirst();
        // Drops the emptied list; the iterator is not used after the erase.
        if (failure->isEmpty())
            FFailures.erase(failure);
    } else if (serviceWrite) {
        // A service write is checked against the service password instead of table 2, so this
        // branch has to come before the ordinary check.
        code = CheckServicePassword(state);
    } else if (NeedsPassword(op)) {
        code = CheckPassword(state, NeedsAdmin(op));
    }
    if (code == 0)
        code = Run(op, state);
    // Exchange puts the real command and answer into these two fields, and they must not be
    // overwritten here.
    if (op != KelvoOp::ExchangeBytes) {
        state.ECRInput = Hex(input);
        // The answer shows the command and the low byte of the code: code 115 appears as 73. The
        // full code is still returned.
        state.ECROutput = Hex(QByteArray(1, char(OpCommand(op))) + char(code & 0xFF));
    }
    return code;
}

// Finds the operator by password alone and reports the row as the operator number; a refused
// password leaves that number unchanged.
int EmulatedRegister::CheckPassword(KelvoState &state, bool admin)
{
    const DeviceTable &t = FTables[2];
    // The search runs from the last row down, so if two rows share a password the higher one is
    // taken. A cashier's password equal to the administrator's thus acts as row 30.
    for (int row = t.rows; row >= 1; --row) {
        if (t.values.value({row, 1}).toInt() == state.Password) {
            // The rows still to come are lower than this one, so none of them could pass either
            // and the search can stop.
            if (admin && row < 29)
                return E_PASSWORD;
            state.OperatorNumber = row;
            return 0;
        }
    }
    return E_PASSWORD;
}

// Dispatches in two steps: operations named in the switch are handled directly, the rest are
// offered to the groups one by one. A group answers with an empty result when the operation is not
// its own.
int EmulatedRegister::Run(KelvoOp op, KelvoState &state)
{
    // The network group comes before the switch and can therefore answer any operation, even
    // Connect, in place of the code below.
    if (const auto code = RunNetwork(op, state))
        return *code;
    switch (op) {
    case KelvoOp::Connect:
    case KelvoOp::Disconnect:
        return 0;
    case KelvoOp::GetECRStatus:
        // Both status operations share this part and then add their long or short fields.
        Status(state);
        LongStatus(state);
        return 0;
    case KelvoOp::GetShortECRStatus:
        Status(state);
        ShortStatus(state);
        return 0;
    case KelvoOp::GetDeviceMetrics:
        Metrics(state);
        // The state is filled even when SetDeviceMetricsCode has set an error to return.
        return FMetricsCode;
    case KelvoOp::ReadTable: return ReadTable(state);
    case KelvoOp::WriteTable: return WriteTable(state);
    case KelvoOp::GetTableStruct: return TableStruct(state);
    case KelvoOp::GetFieldStruct: return FieldStruct(state);
    case KelvoOp::ReadModelParamValue: return ModelParamValue(state);
    case KelvoOp::FNAddTag: return AddTag(state);
    case KelvoOp::FNSendTag: return SendTag(state, false);
    case KelvoOp::FNGetTagDescription: return TagDescription(state);
    case KelvoOp::FNSendCustomerEmail:
        // Goes straight to DeliverTag with a fixed tag number, without using TagNumber or TagType
        // from the state. The false binds it to the document and not to an item.
        return DeliverTag(Tlv(1008, TextToCp866(state.CustomerEmail)), false);
    case KelvoOp::FNSendSenderEmail:
        return DeliverTag(Tlv(1117, TextToCp866(state.EmailAddress)), false);
    case KelvoOp::FNSendUserAttribute:
        // The name and value are encoded first and joined, because together they are the body of
        // the enclosing tag 1084.
        return DeliverTag(Tlv(1084, Tlv(1085, TextToCp866(state.UserAttributeName))
                                        + Tlv(1086, TextToCp866(state.UserAttributeValue))),
                          false);
    case KelvoOp::FNSendTagOperation: return SendTag(state, true);
    case KelvoOp::FNBeginSTLVTag: return BeginStructure(state);
    case KelvoOp::FNSendSTLVTag: return SendStructure(state, false);
    case KelvoOp::FNSendSTLVTagOperation: return SendStructure(state, true);
    case KelvoOp::GetFontMetrics: return FontMetrics(state);
    case KelvoOp::ExchangeBytes: return Exchange(state);
    default:
        // The first group to return a code wins, so the order matters if two groups know the same
        // operation.
        if (const auto code = RunPaper(op, state))
            return *code;
        if (const auto code = RunDump(op, state))
            return *code;
        if (const auto code = RunPrinting(op, state))
            return *code;
        if (const auto code = RunTables(op, state))
            return *code;
        if (const auto code = RunStatus(op, state))
            return *code;
        if (const auto code = RunReceipt(op, state))
            return *code;
        if (const auto code = RunGraphics(op, state))
            return *code;
        if (const auto code = RunMarking(op, state))
            return *code;
        if (const auto code = RunArchive(op, state))
            return *code;
        if (const auto code = RunNotifications(op, state))
            return *code;
        if (const auto code = RunFiscalStorage(op, state))
            return *code;
        if (const auto code = RunMaintenance(op, state))
            return *code;
        if (const auto code = RunStore(op, state))
            return *code;
        if (const auto code = RunConnection(op, state))
            return *code;
        if (const auto code = RunExtendedService(op, state))
            return *code;
        if (const auto code = RunDocumentData(op, state))
            return *code;
        if (const auto code = RunScanner(op, state))
            return *code;
        // The last resort has no empty result to give, so its code is the answer for operations
        // nobody above has claimed.
        return RunService(op, state);
    }
}

void EmulatedRegister::Status(KelvoState &state)
{
    state.ECRMode = FMode;
    state.ECRAdvancedMode = FAdvancedMode;
    state.ECRModeDescription = ModeText(FMode);
    state.ECRAdvancedModeDescription = AdvancedModeText(FAdvancedMode);
    ServiceStatus(state);
    FFiscalStorage.KeyUpdateState(state);
}

// Called for GetDeviceMetrics and also by execute on the first operation of a state not yet
// connected. The model number comes from parameter 32, so SetModelParam changes it.
void EmulatedRegister::Metrics(KelvoState &state)
{
    state.UModel = FModelParams.value(32).toInt();
    state.UDescription = QStringLiteral("ККТ-Эмулятор");
    state.UMajorProtocolVersion = 1;
    state.UMinorProtocolVersion = 2;
    state.UMajorType = 0;
    state.UMinorType = 4;
    state.UCodePage = 0;
    state.UCodePageText = QStringLiteral("Русский");
    // Counts the parameters present now, which SetModelParam can raise or lower.
    state.ModelParamCount = int(FModelParams.size());
}

// Checks the table, field and row numbers of the state for both reading and writing. A wrong table
// or field gives E_NOTABLE, a wrong row E_PARAM. The pointer leads into FTables and must not be
// kept once the table is replaced or removed.
const TableFieldDef *EmulatedRegister::Field(const KelvoState &state, int &code) const
{
    auto t = FTables.find(state.TableNumber);
    if (t == FTables.end()) {
        code = E_NOTABLE;
        return nullptr;
    }
    if (state.FieldNumber < 1 || state.FieldNumber > t->fields.size()) {
        code = E_NOTABLE;
        return nullptr;
    }
    if (state.RowNumber < 1 || state.RowNumber > t->rows) {
        code = E_PARAM;
        return nullptr;
    }
    code = 0;
    return &t->fields[state.FieldNumber - 1];
}

int EmulatedRegister::ReadTable(KelvoState &state)
{
    int code = 0;
    const TableFieldDef *f = Field(state, code);
    if (!f)
        return code;
    // A cell with no value gives an invalid QVariant, which turns into an empty text or 0 below.
    const QVariant v = FTables[state.TableNumber].values.value({state.RowNumber, state.FieldNumber});
    DescribeField(*f, state);
    if (f->isString) {
        state.ValueOfFieldString = v.toString();
    } else {
        state.ValueOfFieldInteger = v.toInt();
        // Values are stored as signed 32-bit integers. If the field's minimum is not negative the
        // text shows them unsigned, so a stored -1 reads "4294967295" while the integer field
        // stays -1.
        state.ValueOfFieldString = f->minValue >= 0 ? QString::number(uint32_t(v.toInt())) : QString::number(v.toInt());
    }
    return 0;
}

// The value is checked against the field's size or bounds before anything is stored, so a refused
// write leaves the cell as it was.
int EmulatedRegister::WriteTable(KelvoState &state)
{
    int code = 0;
    const TableFieldDef *f = Field(state, code);
    if (!f)
        return code;
    QVariant value;
    if (f->isString) {
        if (state.ValueOfFieldString.size() > f->size)
            return E_PARAM;
        value = state.ValueOfFieldString;
    } else {
        qint64 number = state.ValueOfFieldInteger;
        // Text written last wins over the integer. It is parsed in 64 bits, so the full unsigned
        // range can be given this way.
        if (FWritten.textValue) {
            bool ok = false;
            number = state.ValueOfFieldString.trimmed().toLongLong(&ok);
            if (!ok)
                return E_PARAM;
        } else if (f->maxValue > INT32_MAX) {
            // The integer property is signed, so 4294967295 can arrive as -1. Without this step it
            // would fail the minimum check.
            number = uint32_t(state.ValueOfFieldInteger); // an unsigned field
        }
        if (number < f->minValue || number > f->maxValue)
            return E_PARAM;
        // Keeps the low 32 bits: 4294967295 is stored as -1, and a negative number in a signed
        // field comes back unchanged.
        value = int(uint32_t(number));
    }
    FTables[state.TableNumber].values[{state.RowNumber, state.FieldNumber}] = value;
    DescribeField(*f, state);
    if (!f->isString) {
        // The value is written back in both forms, so the integer and the text agree whichever was
        // given.
        state.ValueOfFieldInteger = value.toInt();
        state.ValueOfFieldString = f->minValue >= 0 ? QString::number(uint32_t(value.toInt())) : QString::number(value.toInt());
    }
    return 0;
}

// Overwrites RowNumber and FieldNumber with the counts, 30 and 2 for the password table by
// default, so a caller must set them again before reading a cell.
int EmulatedRegister::TableStruct(KelvoState &state)
{
    auto t = FTables.find(state.TableNumber);
    if (t == FTables.end())
        return E_NOTABLE;
    state.TableName = t->name;
    state.RowsNumber = t->rows;
    state.FieldsNumber = int(t->fields.size());
    // The counts also land in the row and field numbers, as the driver does.
    state.RowNumber = t->rows;
    state.FieldNumber = int(t->fields.size());
    return 0;
}

// No row is involved, so RowNumber is not checked, unlike in Field.
int EmulatedRegister::FieldStruct(KelvoState &state)
{
    auto t = FTables.find(state.TableNumber);
    if (t == FTables.end() || state.FieldNumber < 1 || state.FieldNumber > t->fields.size())
        return E_NOTABLE;
    DescribeField(t->fields[state.FieldNumber - 1], state);
    return 0;
}

int EmulatedRegister::ModelParamValue(KelvoState &state)
{
    auto p = FModelParams.find(state.ModelParamNumber);
    if (p == FModelParams.end()) {
        // The outputs are emptied on an unknown number so that the previous parameter's value is
        // not taken for this one.
        state.ModelParamValue = QVariant();
        state.ModelParamDescription.clear();
        return E_PARAM;
    }
    state.ModelParamValue = *p;
    state.ModelParamDescription.clear();
    // Names exist only for the built-in parameters. One added under another number by
    // SetModelParam is read with an empty description.
    for (const ParamDef &d : DefaultParams())
        if (d.number == state.ModelParamNumber)
            state.ModelParamDescription = QString::fromLatin1(d.name);
    return 0;
}

// An index counts the parameters present, from 0, while a number identifies one. The number found
// is left in the state, and the rest is done as for a read by number.
int EmulatedRegister::ModelParamByIndex(KelvoState &state)
{
    const QList<int> numbers = FModelParams.keys();
    if (state.ModelParamIndex < 0 || state.ModelParamIndex >= numbers.size())
        return E_PARAM;
    state.ModelParamNumber = numbers[state.ModelParamIndex];
    return ModelParamValue(state);
}

namespace {

// A number in count little-endian bytes, when it fits in them; count 0 (no
// TagValueLength written) takes as few bytes as hold it.
bool FixedLe(uint64_t value, int count, QByteArray &bytes)
{
    if (count == 0) {
        bytes = ShortLe(value);
        return true;
    }
    // Shifting a 64-bit value by 64 is undefined, so the fit is tested for fewer than 8 bytes
    // only. 300 does not fit in one byte, as 300 >> 8 is 1; in two it becomes 2C 01.
    if (count < 1 || count > 8 || (count < 8 && value >> (8 * count)) != 0)
        return false;
    bytes = Le(value, count);
    return true;
}

// FVLN: the count of decimals in the first byte, the digits after it.
bool Fvln(double value, int length, QByteArray &bytes)
{
    // A given length includes the byte for the decimals, so 2 is the least that leaves room for a
    // digit byte. Length 0 means as short as possible.
    if (!std::isfinite(value) || value < 0 || (length != 0 && (length < 2 || length > 8)))
        return false;
    // Looks for the fewest decimals that make the value whole: 1.5 fails at 0, becomes 15 at 1,
    // and is encoded as 01 0F.
    for (int decimals = 0; decimals <= 8; ++decimals) {
        const double scaled = value * std::pow(10.0, decimals);
        // Just under 2 to the power 64, so the conversion to uint64_t below stays defined.
        if (scaled > 1.8e19)
            return false;
        const double rounded = std::round(scaled);
        // Most decimal fractions are not exact in binary, so a small relative difference is
        // accepted. At eight decimals the rounded value is taken regardless: one third gives
        // 33333333.
        if (std::fabs(scaled - rounded) <= 1e-9 * std::max(1.0, rounded) || decimals == 8) {
            QByteArray digits;
            // One byte of the length is already spent on the count of decimals.
            if (!FixedLe(uint64_t(rounded), length == 0 ? 0 : length - 1, digits))
                return false;
            bytes = QByteArray(1, char(decimals)) + digits;
            return true;
        }
    }
    return false;
}

struct TagInfo
{
    int tag;
    // The same type codes that EncodeTag switches on, such as 3 for VLN, 7 for text and 8 for a
    // structure.
    int type;
    int length; // the longest value, in bytes
    const char *description;
};

// The tags this register stores, for FNGetTagDescription.
constexpr TagInfo KnownTags[] = {
    {1008, 7, 64, "Телефон или электронный адрес покупателя"},
    {1020, 3, 6, "Сумма расчета, указанного в чеке (БСО)"},
    {1023, 11, 8, "Количество предмета расчета"},
    {1055, 0, 1, "Применяемая система налогообложения"},
    {1082, 3, 6, "Сумма оплаты безналичными"},
    {1117, 7, 64, "Адрес электронной почты отправителя чека"},
    {1125, 0, 1, "Признак расчета в Интернет"},
    {1173, 0, 1, "Тип коррекции"},
    {1178, 6, 4, "Дата совершения корректируемого расчета"},
    {1179, 7, 32, "Номер предписания налогового органа"},
    {1234, 8, 1000, "Сведения обо всех оплатах по чеку безналичными"},
    {1256, 8, 1000, "Сведения о покупателе (клиенте)"},
    {1260, 8, 1000, "Отраслевой реквизит предмета расчета"},
    {1261, 8, 1000, "Отраслевой реквизит чека"},
    {1270, 8, 1000, "Операционный реквизит чека"},
};

} // namespace

// The type and length go into the fields EncodeTag reads, so a following send uses them. After a
// query for tag 1020 the number 1000 is sent in six bytes, E8 03 00 00 00 00. An unknown tag
// changes nothing.
int EmulatedRegister::TagDescription(KelvoState &state)
{
    for (const TagInfo &info : KnownTags) {
        if (info.tag == state.TagNumber) {
            state.TagType = info.type;
            state.TagValueLength = info.length;
            state.TagDescription = QString::fromUtf8(info.description);
            return 0;
        }
    }
    return E_PARAM;
}

// Which value field is read depends on TagType alone. The output is assigned at the end, so it is
// left alone on an error.
int EmulatedRegister::EncodeTag(const KelvoState &state, QByteArray &tlv)
{
    // The number must fit in 16 bits, the same range BeginStructure accepts.
    if (state.TagNumber < 1 || state.TagNumber > 0xFFFF)
        return E_PARAM;
    QByteArray value;
    switch (state.TagType) {
    case 0:
        // Types 0, 1 and 2 keep the low 1, 2 or 4 bytes without a range check, so 257 sent as type
        // 0 becomes 1.
        value = Le(uint8_t(state.TagValueInt), 1);
        break;
    case 1:
        value = Le(uint16_t(state.TagValueInt), 2);
        break;
    case 2:
        value = Le(uint32_t(state.TagValueInt), 4);
        break;
    case 3: {
        // From the bytes or the decimal text, whichever was written last.
        uint64_t number = 0;
        if (FWritten.vlnFromBin) {
            const QByteArray bytes = TextToAnsi(state.TagValueBin);
            // More than eight bytes would push the first ones out of the 64-bit number.
            if (bytes.size() > 8)
                return E_PARAM;
            // The lowest byte comes first in the text, so the loop starts from the end: 2C 01
            // gives 1, then 256 + 44 = 300.
            for (int i = int(bytes.size()) - 1; i >= 0; --i)
                number = (number << 8) | uint8_t(bytes[i]);
        } else {
            bool ok = false;
            number = state.TagValueVLN.toULongLong(&ok);
            if (!ok)
                return E_PARAM;
        }
        if (!FixedLe(number, state.TagValueLength, value))
            return E_PARAM;
        break;
    }
    case 5:
    case 9:
        // Both types carry the bytes as given; type 5 is limited to eight of them.
        value = TextToAnsi(state.TagValueBin);
        if (state.TagType == 5 && value.size() > 8)
            return E_PARAM;
        break;
    case 6: {
        // TDateTime -> seconds since 1970-01-01.
        const double seconds = std::round((state.TagValueDateTime - 25569.0) * 86400.0);
        // A TDateTime counts days, and 25569 is 1970-01-01, so 25570.5 is 1.5 days or 129600
        // seconds. The value must fit an unsigned 32-bit field, and earlier dates are refused.
        if (seconds < 0 || seconds > 4294967295.0)
            return E_PARAM;
        value = Le(uint32_t(seconds), 4);
        break;
    }
    case 7:
        value = TextToCp866(state.TagValueStr);
        break;
    case 8:
        break; // an empty structure
    case 11:
        if (!Fvln(state.TagValueFVLND, state.TagValueLength, value))
            return E_PARAM;
        break;
    default:
        return KELVO_E_NOTSUPPORTED;
    }
    tlv = Tlv(state.TagNumber, value);
    return 0;
}

// Needs a handle from BeginStructure in TagID. The tag is only stored there; it is delivered when
// SendStructure sends the whole.
int EmulatedRegister::AddTag(KelvoState &state)
{
    auto s = FStructures.find(state.TagID);
    if (s == FStructures.end())
        return E_PARAM;
    QByteArray tlv;
    if (const int code = EncodeTag(state, tlv))
        return code;
    // Child 0 marks a finished tag, as opposed to a nested structure.
    s->parts.append(StructurePart{tlv, 0});
    return 0;
}

int EmulatedRegister::SendTag(KelvoState &state, bool operation)
{
    // The internet-settlement sign is the administrator's.
    if (state.TagNumber == 1125 && !IsAdminPassword(state.Password))
        return E_PASSWORD;
    QByteArray tlv;
    if (const int code = EncodeTag(state, tlv))
        return code;
    // The same encoding serves both sends; the flag alone decides whether the tag goes to the last
    // item or to the document.
    return DeliverTag(tlv, operation);
}

// A begin with an open structure's handle nests in it; any other begins a new
// outermost structure, and what was left unsent is dropped.
int EmulatedRegister::BeginStructure(KelvoState &state)
{
    if (state.TagNumber < 1 || state.TagNumber > 0xFFFF)
        return E_PARAM;
    int parent = 0;
    if (FStructures.contains(state.TagID))
        parent = state.TagID;
    else
        FStructures.clear();
    // Zero stands for "no parent" and "no child", so a handle must never be 0.
    const int id = FNextStructure++;
    FStructures[id] = Structure{state.TagNumber, parent, {}};
    // The nested structure takes its place among the parent's parts now, so tags added to the
    // parent later come after it.
    if (parent)
        FStructures[parent].parts.append(StructurePart{{}, id});
    // The new handle replaces the parent's in the state. To add more to the parent, the caller has
    // to put the parent's handle back.
    state.TagID = id;
    return 0;
}

// Recursive, because a tag's header needs the complete body: each nested structure is encoded in
// full before the one around it. Parts keep the order in which they were added.
QByteArray EmulatedRegister::StructureTlv(int id) const
{
    const Structure &s = FStructures[id];
    QByteArray body;
    for (const StructurePart &part : s.parts)
        body += part.child ? StructureTlv(part.child) : part.tlv;
    return Tlv(s.tag, body);
}

// Sends the outermost structure that holds the one in TagID, with all it holds.
int EmulatedRegister::SendStructure(KelvoState &state, bool operation)
{
    auto s = FStructures.find(state.TagID);
    if (s == FStructures.end())
        return E_PARAM;
    int root = state.TagID;
    // Climbs until a structure without a parent, so any open handle in the nest may be given.
    while (FStructures[root].parent)
        root = FStructures[root].parent;
    // If delivery is refused, for example an item tag with no item yet, the structures stay and
    // can be sent again.
    if (const int code = DeliverTag(StructureTlv(root), operation))
        return code;
    // Only one outermost structure is open at a time.
    FStructures.clear();
    // Leaves no old handle in the state, so the next begin starts an outermost structure.
    state.TagID = 0;
    return 0;
}

// The size belongs to the font asked for, while the print width and font count are the same
// whichever font is given.
int EmulatedRegister::FontMetrics(KelvoState &state)
{
    auto f = FFonts.find(state.FontType);
    if (f == FFonts.end())
        return E_PARAM;
    state.CharWidth = f->charWidth;
    state.CharHeight = f->charHeight;
    state.PrintWidth = FPrintWidth;
    state.FontCount = int(FFonts.size());
    return 0;
}

// Sends raw bytes past the ordinary dispatch. BinaryConversion chooses hex pairs (1) or plain
// characters (0), and the answer comes back in the same form.
int EmulatedRegister::Exchange(KelvoState &state)
{
    QByteArray command;
    if (state.BinaryConversion == 1) {
        if (!ParseHex(state.TransferBytes, command))
            return E_PARAM;
    } else if (state.BinaryConversion == 0) {
        command = TextToAnsi(state.TransferBytes);
    } else {
        return E_PARAM;
    }
    // Answer reads the first byte, so an empty command must stop here.
    if (command.isEmpty())
        return E_PARAM;
    // Recorded before it is answered, so Commands() also lists commands the register refuses.
    FCommands.append(command);
    int code = 0;
    const QByteArray answer = Answer(command, code);
    state.ECRInput = Hex(command);
    state.ECROutput = Hex(answer);
    state.TransferBytes = state.BinaryConversion == 1 ? Hex(answer) : AnsiToText(answer);
    return code;
}

// The raw protocol: the first byte is the command; an answer repeats it, then
// the error byte, then data.
QByteArray EmulatedRegister::Answer(const QByteArray &command, int &code)
{
    // The three specialised handlers are asked in turn, and the first to return an answer also
    // sets the code.
    if (auto keys = FFiscalStorage.RawAnswer(command, code))
        return *keys;
    if (auto card = SDCardAnswer(command, code))
        return *card;
    if (auto service = ExtendedServiceAnswer(command, code))
        return *service;
    // Made unsigned so that 0xFC matches its case even where char is signed.
    const uint8_t cmd = uint8_t(command[0]);
    QByteArray answer(1, char(cmd));
    switch (cmd) {
    case 0x10: // short status: operator, mode, advanced mode
        // With an open shift and paper present the whole answer is 10 00 01 02 00. The operator is
        // given as 1 whoever is working.
        answer.append(char(0)).append(char(1)).append(char(FMode)).append(char(FAdvancedMode));
        code = 0;
        break;
    case 0xFC: // device type: model id, then its name
        // With the default model parameter 19 the answer starts FC 00 13, followed by the name.
        answer.append(char(0)).append(char(FModelParams.value(32).toInt())).append(TextToAnsi(QStringLiteral("ККТ-Эмулятор")));
        code = 0;
        break;
    default:
        code = E_COMMAND;
        // The error byte follows the repeated command: an unknown AA is answered AA 37.
        answer.append(char(E_COMMAND));
        break;
    }
    return answer;
}

QList<PrintedLine> EmulatedRegister::PrintedLines() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FPrinted;
}

// Leaves out the kinds that carry no readable line, such as feeds, cuts and barcodes, while
// PrintedLines keeps them.
QStringList EmulatedRegister::PrintedTexts() const
{
    std::lock_guard<std::mutex> lock(FLock);
    QStringList texts;
    for (const PrintedLine &l : FPrinted)
        if (l.kind != PrintKind::Feed && l.kind != PrintKind::Cut && l.kind != PrintKind::Raster
            && l.kind != PrintKind::Barcode && l.kind != PrintKind::Barcode2D)
            texts.append(l.text);
    return texts;
}

// The last document is kept apart, so RepeatDocument can still copy it after this.
void EmulatedRegister::ClearPrintedLines()
{
    std::lock_guard<std::mutex> lock(FLock);
    FPrinted.clear();
}

// Lists the tags in the order they were delivered, including those sent while no receipt was open.
QList<SentTag> EmulatedRegister::SentTags() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSent;
}

// Empties the log alone; tags already attached to an open receipt stay with it.
void EmulatedRegister::ClearSentTags()
{
    std::lock_guard<std::mutex> lock(FLock);
    FSent.clear();
}

// An absent parameter gives an invalid QVariant, the same value that removes one in SetModelParam.
QVariant EmulatedRegister::ModelParam(int number) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FModelParams.value(number);
}

// After a removal a read of that number fails with E_PARAM, as on a model that lacks the
// parameter.
void EmulatedRegister::SetModelParam(int number, const QVariant &value)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (value.isValid())
        FModelParams[number] = value;
    else
        FModelParams.remove(number);
}

// Looks up without creating anything: a missing table or cell gives an invalid QVariant.
QVariant EmulatedRegister::TableValue(int table, int row, int field) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTables.value(table).values.value({row, field});
}

// Stores the value without the field checks of WriteTable. Unlike TableValue it creates an entry
// for a table number not yet present.
void EmulatedRegister::SetTableValue(int table, int row, int field, const QVariant &value)
{
    std::lock_guard<std::mutex> lock(FLock);
    FTables[table].values[{row, field}] = value;
}

bool EmulatedRegister::HasTable(int table) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTables.contains(table);
}

// Replaces a table already under this number as a whole, with its fields and values.
void EmulatedRegister::AddTable(int number, const DeviceTable &table)
{
    std::lock_guard<std::mutex> lock(FLock);
    FTables[number] = table;
}

// From then on reads, writes and structure queries for this number return E_NOTABLE.
void EmulatedRegister::RemoveTable(int number)
{
    std::lock_guard<std::mutex> lock(FLock);
    FTables.remove(number);
}

void EmulatedRegister::SetFont(int font, int charWidth, int charHeight)
{
    std::lock_guard<std::mutex> lock(FLock);
    FFonts[font] = Font{charWidth, charHeight};
}

void EmulatedRegister::SetPrintWidth(int dots)
{
    std::lock_guard<std::mutex> lock(FLock);
    FPrintWidth = dots;
}

// Sets the two modes and nothing else, so a receipt held in FReceipt is neither opened nor closed
// by it.
void EmulatedRegister::SetMode(int mode, int advancedMode)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMode = mode;
    FAdvancedMode = advancedMode;
}

// Reports 8 while a receipt is open; the shift's own mode comes back at its closing.
int EmulatedRegister::Mode() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FMode;
}

int EmulatedRegister::AdvancedMode() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAdvancedMode;
}

// Numbers without a text of their own, such as 7, share the default.
QString EmulatedRegister::ModeText(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("Рабочий режим");
    case 1: return QStringLiteral("Выдача данных");
    case 2: return QStringLiteral("Смена открыта");
    case 3: return QStringLiteral("Смена открыта более 24 часов");
    case 4: return QStringLiteral("Смена закрыта");
    case 5: return QStringLiteral("Блокировка по паролю");
    case 6: return QStringLiteral("Ожидание ввода даты");
    case 8: return QStringLiteral("Документ открыт");
    default: return QStringLiteral("Неизвестный режим");
    }
}

QString EmulatedRegister::AdvancedModeText(int advancedMode)
{
    switch (advancedMode) {
    case 0: return QStringLiteral("Бумага есть");
    case 1: return QStringLiteral("Нет бумаги");
    case 2: return QStringLiteral("Нет бумаги при печати");
    case 3: return QStringLiteral("Ожидание продолжения печати");
    case 5: return QStringLiteral("Идет печать");
    default: return QStringLiteral("Неизвестный подрежим");
    }
}

// Read from row 30 of the password table at each call, so it follows a password changed by
// WriteTable.
int EmulatedRegister::AdminPassword() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTables.value(2).values.value({30, 1}).toInt();
}

int EmulatedRegister::OperatorPassword() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTables.value(2).values.value({1, 1}).toInt();
}

// Codes queue up per operation and are used in order: 51 twice and then 70 once makes the next
// three calls return 51, 51 and 70, and the fourth runs normally. With times at 0 nothing is
// queued.
void EmulatedRegister::FailNext(KelvoOp op, int code, int times)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < times; ++i)
        FFailures[int(op)].append(code);
}

QList<QByteArray> EmulatedRegister::Commands() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FCommands;
}

QDate EmulatedRegister::SoftDate() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FStatus.ecrSoftDate;
}

void EmulatedRegister::SetSoftDate(const QDate &date)
{
    std::lock_guard<std::mutex> lock(FLock);
    FStatus.ecrSoftDate = date;
}

// Affects the GetDeviceMetrics operation only; the model data filled on the first connection
// ignores it.
void EmulatedRegister::SetDeviceMetricsCode(int code)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMetricsCode = code;
}

// Atomic and outside the lock, because execute reads it before locking. It can be set while a
// command runs and applies from the next one; zero or less means no delay.
void EmulatedRegister::SetCommandTime(int ms)
{
    FCommandTimeMs.store(ms);
}
