/*
 * Owns the shared driver instance and wraps its property-style calls in functions that raise on
 * error. A call selects its target through properties, runs one operation, checks the code and
 * then reads the result from properties. Because all callers share those properties, no other
 * driver call may come between setting them and using them. Operations that can meet a busy device
 * go through BusyStep.
 */
#include "wizard/registration/untDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "kelvo/Device.h"
#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "platform/Ticks.h"

namespace {

std::unique_ptr<TKelvo> FDriver;
TDriverFactory FFactory;
int FBusyLimitMs = BusyStepLimitMs;
int FBusyPauseMs = BusyStepPauseMs;

std::unique_ptr<TKelvo> MakeDriver()
{
    if (FFactory)
        return FFactory();
    return std::make_unique<TKelvo>();
}

void SelectField(int Table, int Row, int Field)
{
    // Resolved before the selection is set, because for some tables it makes a driver call of its
    // own that can fail.
    const int table = CorrectTableNumber(Table);
    TKelvo &d = Driver();
    d.TableNumber = table;
    d.RowNumber = Row;
    d.FieldNumber = Field;
}

} // namespace

void SetDriverFactory(TDriverFactory factory)
{
    // Affects the next creation; an existing instance stays in use until FreeDriver.
    FFactory = std::move(factory);
}

void CreateDriver()
{
    if (FDriver)
        return;
    std::unique_ptr<TKelvo> driver = MakeDriver();
    if (!driver)
        throw Exception(QStringLiteral("Драйвер не создан"));
    // Set before the instance is shared. If anything up to here throws, FDriver stays empty and
    // the next call tries again.
    driver->OFDExchangeSuspended = true;
    FDriver = std::move(driver);
}

void FreeDriver()
{
    // References obtained from Driver() are invalid after this. The next Driver() call makes a new
    // instance, without the properties set on the old one.
    FDriver.reset();
}

bool DriverExists()
{
    return FDriver != nullptr;
}

TKelvo &Driver()
{
    if (!FDriver)
        CreateDriver();
    return *FDriver;
}

void CheckDriverResult(int Code)
{
    if (Code == 0)
        return;
    // The text belongs to the code only when the driver's last operation gave it.
    TKelvo &d = Driver();
    const QString text = int(d.ResultCode) == Code ? QString(d.ResultCodeDescription) : KelvoResultText(Code);
    throw Exception(QStringLiteral("Ошибка %1, %2").arg(Code).arg(text));
}

// Tables 18, 19 and 24 are logical numbers whose real number the device reports as a model
// parameter. Other numbers pass through without any device call.
int CorrectTableNumber(int Table)
{
    int param;
    switch (Table) {
    case 18: param = 72; break;
    case 19: param = 73; break;
    case 24: param = 75; break;
    default: return Table;
    }
    TKelvo &d = Driver();
    d.ModelParamNumber = param;
    CheckDriverResult(d.ReadModelParamValue());
    const QVariant value = d.ModelParamValue;
    return value.toInt();
}

QString ReadTableStr(int Table, int Row, int Field)
{
    SelectField(Table, Row, Field);
    CheckDriverResult(Driver().ReadTable());
    return Driver().ValueOfFieldString;
}

int ReadTableInt(int Table, int Row, int Field)
{
    SelectField(Table, Row, Field);
    CheckDriverResult(Driver().ReadTable());
    return Driver().ValueOfFieldInteger;
}

QString ReadTableStrDef(int Table, int Row, int Field)
{
    SelectField(Table, Row, Field);
    const int code = Driver().ReadTable();
    // Only the missing-field code is turned into a default. Other failures still raise, including
    // one while resolving the table number.
    if (code == E_NO_FIELD)
        return {};
    CheckDriverResult(code);
    return Driver().ValueOfFieldString;
}

int ReadTableIntDef(int Table, int Row, int Field)
{
    SelectField(Table, Row, Field);
    const int code = Driver().ReadTable();
    if (code == E_NO_FIELD)
        return 0;
    CheckDriverResult(code);
    return Driver().ValueOfFieldInteger;
}

void WriteTableStr(int Table, int Row, int Field, const QString &Value)
{
    SelectField(Table, Row, Field);
    Driver().ValueOfFieldString = Value;
    CheckDriverResult(Driver().WriteTable());
}

void WriteTableInt(int Table, int Row, int Field, int Value)
{
    SelectField(Table, Row, Field);
    TKelvo &d = Driver();
    // The field's type decides which value property WriteTable needs, so it is queried after the
    // field is selected: a true FieldType takes the number as text.
    CheckDriverResult(d.GetFieldStruct());
    if (bool(d.FieldType))
        d.ValueOfFieldString = QString::number(Value);
    else
        d.ValueOfFieldInteger = Value;
    CheckDriverResult(d.WriteTable());
}

// Writes row 1 as an integer without asking for the field's type, so it suits only fields known to
// be numeric.
void WriteTableFieldInt(int Table, int Field, int Value)
{
    SelectField(Table, 1, Field);
    Driver().ValueOfFieldInteger = Value;
    CheckDriverResult(Driver().WriteTable());
}

bool CapCashCore()
{
    TKelvo &d = Driver();
    d.ModelParamNumber = 28;
    d.ReadModelParamValue();
    const QVariant value = d.ModelParamValue;
    return value.toBool();
}

bool IsCashCoreDevice()
{
    // Checking the metrics first makes a failed connection raise here instead of passing for a
    // device without CashCore.
    CheckDriverResult(Driver().GetDeviceMetrics());
    return CapCashCore();
}

bool IsModel19()
{
    CheckDriverResult(Driver().GetDeviceMetrics());
    return int(Driver().UModel) == 19;
}

int ReadFFDVersion()
{
    if (IsCashCoreDevice())
        return ReadTableInt(10, 1, 4);
    return ReadTableInt(17, 1, 17);
}

void WriteFFDVersion(int FFD)
{
    if (IsCashCoreDevice()) {
        // CashCore is written through field 29, though ReadFFDVersion reads field 4. Versions 0
        // and 1 are both written as 0.
        WriteTableInt(10, 1, 29, FFD == 1 ? 0 : FFD);
        return;
    }
    WriteTableInt(17, 1, 17, FFD);
    if (FFD > 0)
        WriteTableInt(17, 1, 3, 2);
}

void SendTagStr(int Tag, const QString &Value)
{
    TKelvo &d = Driver();
    d.TagNumber = Tag;
    d.TagValueStr = Value;
    // TagType has to match the value property in use: 7 goes with TagValueStr here, 0 with
    // TagValueInt in SendTagByte.
    d.TagType = 7;
    BusyStep([&d] { return d.FNSendTag(); });
}

void SendTagByte(int Tag, uint8_t Value)
{
    TKelvo &d = Driver();
    d.TagNumber = Tag;
    d.TagValueInt = int(Value);
    d.TagType = 0;
    BusyStep([&d] { return d.FNSendTag(); });
}

void SetBusyStepTiming(int LimitMs, int PauseMs)
{
    FBusyLimitMs = LimitMs;
    FBusyPauseMs = PauseMs;
}

namespace {

// The window keeps painting and its timers keep firing while the device is
// busy; the user's input waits until the step is over.
void BusyPause(int ms)
{
    // Without an application, or on a worker thread, there is no window to keep alive, so a plain
    // sleep is enough.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(ms);
        return;
    }
    // Timer handlers can run inside this loop. They must leave the shared driver's properties
    // alone, because BusyStep repeats its operation with the values set before the pause.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Operation runs at least once and may run many times, so it must be repeatable while the device
// is busy.
void BusyStep(const std::function<int()> &Operation)
{
    const uint32_t start = GetTickCount();
    int code = Operation();
    // Unsigned subtraction stays correct when the tick counter wraps. The coming pause counts
    // toward the limit: with 30000 and 100, another try needs at most 29900 ms elapsed.
    while ((code == E_PRINTING || code == E_PRINTING_WAIT)
           && GetTickCount() - start + uint32_t(FBusyPauseMs) <= uint32_t(FBusyLimitMs)) {
        BusyPause(FBusyPauseMs);
        code = Operation();
    }
    CheckDriverResult(code);
}

int CompareVersions(int A1, int A2, int A3, int A4, int B1, int B2, int B3, int B4)
{
    const int a[] = {A1, A2, A3, A4};
    const int b[] = {B1, B2, B3, B4};
    for (int i = 0; i < 4; ++i) {
        if (a[i] > b[i])
            return 1;
        if (a[i] < b[i])
            return -1;
    }
    return 0;
}

TDisconnectOnExit::~TDisconnectOnExit()
{
    // FDriver here is the member reference, which hides the shared pointer of the same name.
    FDriver.Disconnect();
}
