/*
 * Adds typed helpers to the driver class and manages the one instance the program shares. A helper
 * typically takes a session, fills properties, runs a command, passes its code to Check and reads
 * the result from other properties, so the session must span all these steps. Driver() creates the
 * instance on first use and FreeDriver lets it go, while each thread keeps what it last obtained
 * alive. ActionSession and WorkerSession put page actions ahead of background workers when both
 * want the device.
 */
#include "testbench/frame/untDriver.h"

#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/Exceptions.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/DriverError.h"
#include "shared/LangUtils.h"

namespace {

// Milliseconds PrintText sleeps between attempts; atomic because it may be set while another
// thread prints.
std::atomic<int> gBusyPause{50};

// Text to a 32-bit integer as the platform's StrToInt reads it: leading
// blanks (trailing ones are an error), a sign, decimal digits or hex after
// "$", "x" or "0x".
int TextToInt(const QString &text)
{
    QString s = text;
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        s.remove(0, 1);
        base = 16;
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        s.remove(0, 2);
        base = 16;
    } else if (s.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        s.remove(0, 1);
        base = 16;
    }
    // Digits only: the conversion below would also take blanks around them.
    bool ok = !s.isEmpty() && std::all_of(s.begin(), s.end(), [base](QChar c) {
        return c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c));
    });
    // A number too long for 64 bits also clears ok here, so it ends in the same error.
    const qlonglong v = ok ? s.toLongLong(&ok, base) : 0;
    const qlonglong value = negative ? -v : v;
    // Hexadecimal may use all 32 bits: "$FFFFFFFF" passes and returns as -1, while the decimal
    // text 4294967295 is refused.
    if (!ok || value < INT32_MIN || value > (base == 16 ? qlonglong(UINT32_MAX) : qlonglong(INT32_MAX)))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(uint32_t(value));
}

// A variant to a 32-bit integer as the platform's variant conversion does it:
// numbers rounded half to even, true as -1, texts as StrToInt or else as a
// rounded number in the user's format, an empty variant as 0.
int VariantToInt(const QVariant &value)
{
    const auto fail = [&]() -> int {
        throw Exception(QStringLiteral("Could not convert variant of type (%1) into type (Integer)")
                            .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "Empty")));
    };
    if (!value.isValid())
        return 0;
    double d = 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // The integer reading goes first because it knows hexadecimal: "$10" gives 16. Its failure
        // is not final, as the text may still be a fraction or have trailing blanks, such as "12
        // ".
        try {
            return TextToInt(text);
        } catch (const Exception &) {
        }
        bool ok = false;
        d = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            return fail();
        break;
    }
    default: {
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            return fail();
        break;
    }
    }
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    d = std::nearbyint(d);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(d >= INT32_MIN && d <= INT32_MAX))
        return fail();
    return int(d);
}

// The result codes on which PrintText tries the same piece of text again.
bool IsBusy(int code)
{
    return code == 80 || code == 75;
}

// Guards gDriver and gFactory; tHeld belongs to one thread and needs no lock.
std::mutex gDriverLock;
std::shared_ptr<TDriver> gDriver;
std::function<std::shared_ptr<TDriver>()> gFactory;
// What this thread last got from Driver(): keeps the instance alive while the
// thread may still be using it after another thread called FreeDriver.
thread_local std::shared_ptr<TDriver> tHeld;

} // namespace

TDriver::TDriver(std::shared_ptr<Device> device) : TKelvo(std::move(device)) {}

TDriver::~TDriver() = default;

// Inside TDriver methods this Check hides the free function of the same name: a failure goes to
// Abort() instead of raising an EDriverError with a description.
void TDriver::Check(int resultCode)
{
    if (resultCode != 0)
        Abort();
}

// Tables 18 and 19 stand for tables whose real number the device reports, in model parameters 72
// and 73; other numbers pass unchanged. Callers already hold a session, so session() has to be
// re-enterable on the same thread.
int TDriver::CorrectTableNumber(int number)
{
    auto s = session();
    if (number != 18 && number != 19)
        return number;
    ModelParamNumber = number == 18 ? 72 : 73;
    Check(ReadModelParamValue());
    return VariantToInt(ModelParamValue);
}

int TDriver::ReadTableInt(int table, int row, int field)
{
    auto s = session();
    RowNumber = row;
    TableNumber = CorrectTableNumber(table);
    FieldNumber = field;
    Check(ReadTable());
    return ValueOfFieldInteger;
}

QByteArray TDriver::ReadTableStr(int table, int row, int field)
{
    auto s = session();
    RowNumber = row;
    TableNumber = CorrectTableNumber(table);
    FieldNumber = field;
    Check(ReadTable());
    return TextToAnsi(ValueOfFieldString);
}

// Any failure yields defValue instead of aborting, and the table number goes out as given, without
// CorrectTableNumber.
int TDriver::ReadTableDef(int table, int row, int field, int defValue)
{
    auto s = session();
    RowNumber = row;
    TableNumber = table;
    FieldNumber = field;
    if (ReadTable() != 0)
        return defValue;
    return ValueOfFieldInteger;
}

void TDriver::WriteTableInt(uint32_t table, uint32_t row, uint32_t field, uint32_t value)
{
    auto s = session();
    TableNumber = int(table);
    RowNumber = int(row);
    FieldNumber = int(field);
    ValueOfFieldInteger = int(value);
    Check(WriteTable());
}

// The value is read through its text form, so an empty or non-integer value raises an exception,
// where VariantToInt would turn an empty one into 0.
int TDriver::ReadIntParam(int paramID)
{
    auto s = session();
    ModelParamNumber = paramID;
    Check(ReadModelParamValue());
    return TextToInt(ModelParamValue.value().toString());
}

// Accepts a parameter as boolean, text or number. Of the texts only "true", in any letter case,
// counts as true, so "1" as a text is false; a number is true unless it is 0, and a value that
// cannot be converted is false.
bool TDriver::ReadBoolParam(int paramID)
{
    auto s = session();
    ModelParamNumber = paramID;
    Check(ReadModelParamValue());
    const QVariant v = ModelParamValue;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}

// Each generated method asks the driver anew on every call and keeps no copy. A failed read
// aborts, so false means the parameter was read and is not set.
#define BOOL_PARAM(Name, Id) \
    bool TDriver::Name() { return ReadBoolParam(Id); }
#define INT_PARAM(Name, Id) \
    int TDriver::Name() { return ReadIntParam(Id); }

// The second argument is the model parameter number passed to the driver. CapEJournal and
// GetCapEJournal both read number 34.
BOOL_PARAM(CapJrnSensor, 1)
BOOL_PARAM(CapJrnOpticalSensor, 2)
BOOL_PARAM(CapJrnLeverSensor, 3)
BOOL_PARAM(CapRecSensor, 4)
BOOL_PARAM(CapRecOpticalSensor, 5)
BOOL_PARAM(CapRecLeverSensor, 6)
BOOL_PARAM(CapSlpDocumentHiSensor, 7)
BOOL_PARAM(CapSlpDocumentLoSensor, 8)
BOOL_PARAM(CapCoverSensor, 9)
BOOL_PARAM(CapEKLZOverflowSensor, 10)
BOOL_PARAM(CapTaxCalc, 11)
BOOL_PARAM(CapCashDrawerAsPresenter, 13)
BOOL_PARAM(CapCashDrawerSensor, 14)
BOOL_PARAM(CapPrsPaperInSensor, 15)
BOOL_PARAM(CapPrsPaperOutSensor, 16)
BOOL_PARAM(CapPresenter, 17)
BOOL_PARAM(CapPresenterCommands, 18)
BOOL_PARAM(CapBillAcceptor, 19)
BOOL_PARAM(CapSlip, 20)
BOOL_PARAM(CapNonfiscalDocument, 21)
BOOL_PARAM(CapJournal, 22)
BOOL_PARAM(CapTaxKeyboard, 23)
BOOL_PARAM(SwapLineBytes, 26)
BOOL_PARAM(CapCashCore, 28)
BOOL_PARAM(CapEJournal, 34)
BOOL_PARAM(GetCapEJournal, 34)
BOOL_PARAM(CapCutterPresent, 35)
BOOL_PARAM(CapTaxPasswordLock, 40)
BOOL_PARAM(CapInnLeadingZeros, 41)
BOOL_PARAM(CapRnmLeadingZeros, 42)
BOOL_PARAM(CapAltProtocol, 44)
BOOL_PARAM(CapWrapNonFiscalString, 45)
BOOL_PARAM(CapWrapWithFontNonFiscapString, 46)
BOOL_PARAM(CapWrapFiscalString, 47)
BOOL_PARAM(CapWrapWithFontFiscalString, 48)
BOOL_PARAM(CapChiefCashier, 49)
BOOL_PARAM(CapLastPrintResult, 50)
BOOL_PARAM(CapLoadBlockGraphics, 51)
BOOL_PARAM(CapErrorDescription, 52)
BOOL_PARAM(CapPrintFlagsGraphics, 54)
BOOL_PARAM(CapSKNO, 57)
BOOL_PARAM(CapFN, 71)

INT_PARAM(TaxCalcField, 12)
INT_PARAM(Font1Width, 24)
INT_PARAM(Font2Width, 25)
INT_PARAM(FirstDrawLine, 27)
INT_PARAM(InnDigitCount, 29)
INT_PARAM(RnmDigitCount, 30)
INT_PARAM(GetModelID, 32)
INT_PARAM(DefaultTaxPassword, 36)
INT_PARAM(DefaultSysPassword, 37)
INT_PARAM(LongRnmDigitCount, 38)
INT_PARAM(LongSerialDigitCount, 39)
INT_PARAM(MaxCmdLength, 53)
INT_PARAM(MaxLineWidth, 55)
INT_PARAM(FSTableNumber, 72)

#undef BOOL_PARAM
#undef INT_PARAM

bool TDriver::IsModelType2()
{
    // The model number is read through parameter 32 on each call; a model not listed, such as 17,
    // gives false.
    switch (GetModelID()) {
    case 16: case 19: case 20: case 21: case 27: case 28: case 29: case 30: case 32: case 33:
    case 34: case 35: case 36: case 38: case 39: case 40: case 41: case 42: case 45: case 46:
        return true;
    default:
        return false;
    }
}

// Only fills the properties and takes no session, so the caller must hold one from here until the
// tag is sent. TagType has to match the value property used: 7 with TagValueStr, 6 with
// TagValueDateTime, 0 with TagValueInt.
void TDriver::SetTagStr(int tag, const QString &value)
{
    TagNumber = tag;
    TagType = 7;
    TagValueStr = value;
}

void TDriver::SetTagUnixTime(int tag, TDateTime value)
{
    TagNumber = tag;
    TagType = 6;
    TagValueDateTime = value;
}

void TDriver::AddTagByte(int tag, uint8_t value)
{
    auto s = session();
    TagNumber = tag;
    TagType = 0;
    TagValueInt = value;
    Check(FNAddTag());
}

void TDriver::AddTagStr(int tag, const QString &value)
{
    auto s = session();
    SetTagStr(tag, value);
    Check(FNAddTag());
}

void TDriver::AddTagUnixTime(int tag, TDateTime value)
{
    auto s = session();
    SetTagUnixTime(tag, value);
    Check(FNAddTag());
}

void TDriver::SendTagStr(int tag, const QString &value)
{
    auto s = session();
    SetTagStr(tag, value);
    Check(FNSendTag());
}

// Differs from SendTagStr only in the final command, FNSendTagOperation.
void TDriver::SendTagStrOperation(int tag, const QString &value)
{
    auto s = session();
    SetTagStr(tag, value);
    Check(FNSendTagOperation());
}

void TDriver::SendTagUnixTime(int tag, TDateTime value)
{
    auto s = session();
    SetTagUnixTime(tag, value);
    Check(FNSendTag());
}

void TDriver::SendTagUnixTimeOperation(int tag, TDateTime value)
{
    auto s = session();
    SetTagUnixTime(tag, value);
    Check(FNSendTagOperation());
}

// The helper's own session ends on return. A caller that builds a structure over several calls
// should hold a session around them all, or another thread could change the tag properties in
// between.
void TDriver::BeginSTLVTag(int tag)
{
    auto s = session();
    // Always an outermost structure: a handle left by a failed action must not nest it.
    TagID = 0;
    TagNumber = tag;
    Check(FNBeginSTLVTag());
}

void TDriver::SendSTLVTag(int tag)
{
    auto s = session();
    TagNumber = tag;
    Check(FNSendSTLVTag());
}

void TDriver::SendSTLVTagOperation(int tag)
{
    auto s = session();
    TagNumber = tag;
    Check(FNSendSTLVTagOperation());
}

// Returns how many whole characters of the font fit on a line: a PrintWidth of 432 with a
// CharWidth of 12 gives 36.
int TDriver::GetPrintStringWidth(int font)
{
    auto s = session();
    const int saved = Password;
    try {
        // The metrics are requested with the system administrator's password. The caller's
        // password is put back on both paths, since a failed Check must not leave the other one in
        // place.
        Password = SysAdminPassword.value();
        FontType = font;
        Check(GetFontMetrics());
    } catch (...) {
        Password = saved;
        throw;
    }
    Password = saved;
    const int charWidth = CharWidth;
    // A reported character width of 0 would divide by zero, so 40 characters are assumed.
    return charWidth == 0 ? 40 : PrintWidth / charWidth;
}

// Font 0 leaves the wrapping to the driver; for other fonts the text is split here by line breaks
// and then by width. The session is held throughout, pauses included, so that the pieces come out
// together.
void TDriver::PrintText(const QString &str, int font)
{
    auto s = session();
    if (font == 0) {
        StringForPrinting = str;
        Check(PrintStringWithWrap());
        return;
    }
    const int width = GetPrintStringWidth(font);

    QStringList lines;
    if (!str.isEmpty()) {
        QString text = str;
        // Pairs are replaced first; otherwise "\r\n" would turn into two line breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // One closing line break ends the last line and does not start another: "a\n" prints one
        // line, "a\n\n" prints "a" and an empty line.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        lines = text.split(QLatin1Char('\n'));
    }

    for (QString line : lines) {
        // The loop runs at least once so that an empty line is still printed. With a width of 36,
        // a line of 80 characters goes out as 36, 36 and 8.
        do {
            // A device with a width below one character prints each line whole.
            const QString chunk = width >= 1 ? line.left(width) : line;
            StringForPrinting = chunk;
            int code = 0;
            for (int attempt = 1; attempt <= 5; ++attempt) {
                FontType = font;
                code = PrintStringWithFont();
                if (!IsBusy(code))
                    break;
                QThread::msleep(gBusyPause.load());
            }
            // After five busy answers the code is still non-zero, so printing aborts here and the
            // remaining pieces are not sent.
            Check(code);
            line.remove(0, chunk.size());
        } while (!line.isEmpty());
    }
}

// Sends the bytes as hexadecimal text and returns the result code unchecked; the caller decides
// what a failure means.
int TDriver::SendCommand(const QByteArray &bytes)
{
    auto s = session();
    BinaryConversion = 1;
    TransferBytes = BytesToHex(bytes);
    return ExchangeBytes();
}

int TDriver::SendCommand(const QByteArray &bytes, QByteArray &answer)
{
    // The outer session keeps other threads from replacing TransferBytes before the answer is
    // read. The answer is filled whatever the code is, so look at the code first.
    auto s = session();
    const int code = SendCommand(bytes);
    answer = HexToBytes(TransferBytes);
    return code;
}

QString TDriver::AmountToStr(Currency value)
{
    auto s = session();
    if (PointPosition)
        return Format(QStringLiteral("%.2f"), {value.ToDouble()});
    return QString::number(value.Units());
}

// Applies to every TDriver in the process, from the next pause on.
void TDriver::SetBusyPause(int ms)
{
    gBusyPause = ms;
}

int TDriver::BusyPause()
{
    return gBusyPause;
}

std::shared_ptr<TDriver> DriverPtr()
{
    std::function<std::shared_ptr<TDriver>()> factory;
    {
        std::lock_guard<std::mutex> lock(gDriverLock);
        if (gDriver) {
            tHeld = gDriver;
            return gDriver;
        }
        // Copied under the lock so that it can be called after the lock is released, even if
        // SetDriverFactory replaces it meanwhile.
        factory = gFactory;
    }
    // Created outside the lock: a new instance takes its own lock while it
    // loads its settings, and a page action asks for the instance while it
    // holds the driver's session.
    std::shared_ptr<TDriver> created;
    try {
        created = factory ? factory() : std::make_shared<TDriver>();
    } catch (const Exception &e) {
        throw Exception(GetRes("Ошибка создания объекта драйвера: ") + e.Message());
    }
    std::lock_guard<std::mutex> lock(gDriverLock);
    // Another thread may have installed one meanwhile; then this one is dropped.
    if (!gDriver)
        gDriver = created;
    tHeld = gDriver;
    return gDriver;
}

// The reference stays valid because DriverPtr also stored the instance in tHeld. It may end once
// this thread calls FreeDriver or obtains a newer instance, so do not keep it across those calls.
TDriver &Driver()
{
    return *DriverPtr();
}

void FreeDriver()
{
    std::shared_ptr<TDriver> released;
    {
        std::lock_guard<std::mutex> lock(gDriverLock);
        // Moved to a variable that outlives the lock's scope, so a destructor triggered here runs
        // without gDriverLock held.
        released = std::move(gDriver);
        gDriver.reset();
    }
    // Freed here unless another thread still holds it; then by that thread.
    tHeld.reset();
}

// Only looks: unlike Driver() it creates nothing. Another thread may change the answer right after
// the return.
bool DriverExists()
{
    std::lock_guard<std::mutex> lock(gDriverLock);
    return gDriver != nullptr;
}

namespace {

// Actions waiting for a driver session; workers hold back while there are any.
std::mutex gWaitLock;
// Used together with gWaitLock, which guards gActionsWaiting.
std::condition_variable gNoActionWaiting;
int gActionsWaiting = 0;

} // namespace

// Announces the action before blocking on the driver and withdraws it once the session is
// obtained. From then on the session itself keeps workers out, so the count covers just the time
// spent waiting.
KelvoSession ActionSession(const TDriver &driver)
{
    {
        std::lock_guard<std::mutex> lock(gWaitLock);
        ++gActionsWaiting;
    }
    KelvoSession session = driver.session();
    {
        std::lock_guard<std::mutex> lock(gWaitLock);
        --gActionsWaiting;
    }
    // Waiting workers test the count again themselves, so waking them while another action still
    // waits does no harm.
    gNoActionWaiting.notify_all();
    return session;
}

// Call this only while the thread holds no session of the driver: a waiting action could not get
// its session then, the count would stay above 0 and both threads would wait forever.
KelvoSession WorkerSession(const TDriver &driver)
{
    {
        std::unique_lock<std::mutex> lock(gWaitLock);
        gNoActionWaiting.wait(lock, [] { return gActionsWaiting == 0; });
    }
    return driver.session();
}

// Takes effect at the next creation; an existing instance stays until FreeDriver. An empty
// function restores the plain TDriver.
void SetDriverFactory(std::function<std::shared_ptr<TDriver>()> factory)
{
    std::lock_guard<std::mutex> lock(gDriverLock);
    gFactory = std::move(factory);
}

// Turns a result code into an EDriverError. The general text is the driver's current
// ResultCodeDescription and is not looked up from code, so call this right after the command,
// before another one runs.
void Check(int code)
{
    if (code == 0)
        return;
    TDriver &driver = Driver();
    auto s = driver.session();
    if (code == 114 || code == 115) {
        QString message = GetRes(code == 114 ? "Команда не поддерживается в данном подрежиме"
                                             : "Команда не поддерживается в данном режиме");
        // Asking for the status is a command of its own. If it fails, the message goes without the
        // mode in brackets, and the error still carries the original code.
        if (driver.GetECRStatus() == 0)
            message += Format(QStringLiteral(" (%s)"),
                              {code == 114 ? driver.ECRAdvancedModeDescription.value()
                                           : driver.ECRModeDescription.value()});
        throw EDriverError(code, message);
    }
    throw EDriverError(code, driver.ResultCodeDescription);
}

// Lets callers pick one of the properties Summ1 to Summ18 by number; other numbers are ignored. It
// sends nothing and takes no session, so hold one until the command that uses the sums has run.
void TDriver::SetSumm(int number, Currency value)
{
    switch (number) {
    case 1: Summ1 = value; break;
    case 2: Summ2 = value; break;
    case 3: Summ3 = value; break;
    case 4: Summ4 = value; break;
    case 5: Summ5 = value; break;
    case 6: Summ6 = value; break;
    case 7: Summ7 = value; break;
    case 8: Summ8 = value; break;
    case 9: Summ9 = value; break;
    case 10: Summ10 = value; break;
    case 11: Summ11 = value; break;
    case 12: Summ12 = value; break;
    case 13: Summ13 = value; break;
    case 14: Summ14 = value; break;
    case 15: Summ15 = value; break;
    case 16: Summ16 = value; break;
    case 17: Summ17 = value; break;
    case 18: Summ18 = value; break;
    default: break;
    }
}
