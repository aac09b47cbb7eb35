// The register's serial number, clock, shift, exchange status and the
// registration reports of its fiscal storage.

#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

// Runs the commands for an emulated register's serial number, clock, shift mode and fiscal-storage
// registration, and gives callers direct access to the same fields. RunService picks the handler,
// which returns 0 or an error code. Some work takes two commands: SetDate then ConfirmDate, or a
// begun report that is then built or cancelled. The handlers take no lock; the accessors at the
// end take FLock, a non-recursive std::mutex, so a handler must not call them while it is held.
enum : int {
    E_FN_STATE = 2,      // the fiscal storage is in another state
    E_PARAM = 51,
    E_PASSWORD = 79,
    E_MODE = 115,        // not in this mode
    E_SERIAL_SET = 125,  // the serial number is written already
};

enum : int {
    MODE_SHIFT_OPEN = 2,
    MODE_SHIFT_OPEN_24H = 3,
    MODE_SHIFT_CLOSED = 4,
    MODE_DOCUMENT_OPEN = 8,
};

// An empty serial counts as missing too, because the loop then finds nothing to object to: "" and
// "0000" give true, "0001" gives false.
bool IsMissingSerial(const QString &serial)
{
    for (const QChar c : serial)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// A device counts whole seconds.
QDateTime WholeSeconds(const QDateTime &value)
{
    QDateTime v = value;
    v.setTime(QTime(v.time().hour(), v.time().minute(), v.time().second()));
    return v;
}

// Cuts the time of day off first, so ConfirmDate compares calendar days: 45000.75 is read as
// 45000.
QDate DateOf(TDateTime value)
{
    return TDateTimeToDateTime(std::floor(value)).date();
}

// Keeps only the fraction of the day and moves it to day 1: 45000.75 becomes 1.75, which reads as
// 18:00:00. Milliseconds are cut off, not rounded.
QTime TimeOf(TDateTime value)
{
    const double fraction = value - std::floor(value);
    const QTime t = TDateTimeToDateTime(TDateTime(1) + fraction).time();
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

int EmulatedRegister::RunService(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::WaitForPrinting:
        return 0; // the emulated printer is done at once
    case KelvoOp::FNGetInfoExchangeStatus:
        state.MessageCount = FMessageCount;
        return 0;
    case KelvoOp::PrintReportWithCleaning:
        // A second closing in a row fails here, since the first one has left FMode at
        // MODE_SHIFT_CLOSED.
        if (FMode != MODE_SHIFT_OPEN && FMode != MODE_SHIFT_OPEN_24H)
            return E_MODE;
        FMode = MODE_SHIFT_CLOSED;
        return 0;
    case KelvoOp::SysAdminCancelCheck:
        if (!IsAdminPassword(state.SysAdminPassword))
            return E_PASSWORD;
        if (FMode != MODE_DOCUMENT_OPEN)
            return E_MODE;
        FMode = MODE_SHIFT_OPEN;
        return 0;
    case KelvoOp::SetDate:
        // The clock does not move until ConfirmDate. An invalid date also drops an earlier pending
        // one, as both fields are overwritten before the result is known.
        FPendingDate = DateOf(state.Date);
        FDatePending = FPendingDate.isValid();
        return FDatePending ? 0 : E_PARAM;
    case KelvoOp::ConfirmDate: return ConfirmDate(state);
    case KelvoOp::SetTime: return SetTime(state);
    case KelvoOp::ReadSerialNumber:
        state.SerialNumber = FSerial;
        return 0;
    case KelvoOp::SetSerialNumber: return WriteSerial(state);
    case KelvoOp::FNBeginRegistrationReport: return BeginReport(state);
    case KelvoOp::FNBuildRegistrationReport: return BuildReport(state, false);
    case KelvoOp::FNBuildReregistrationReport: return BuildReport(state, true);
    case KelvoOp::FNCancelDocument: return CancelDocument();
    // RunStatus, RunStore and RunMaintenance return nullopt for an operation they don't handle;
    // this method returns an error instead, so in a chain of them it has to come last.
    default:
        return KELVO_E_NOTSUPPORTED;
    }
}

void EmulatedRegister::ServiceStatus(KelvoState &state)
{
    // The clock is read once for both fields, so the date and the time can't come from different
    // sides of midnight.
    const TDateTime now = DateTimeToTDateTime(ClockNow());
    state.Date = std::floor(now);
    state.Time = now - std::floor(now);
    state.ECRSoftVersion = FSoftVersion;
    state.ECRSoftDate = DateTimeToTDateTime(QDateTime(FSoftDate, QTime(0, 0)));
}

// A frozen clock returns the stored moment; a running one is the system time plus FClockOffsetMs.
// Clock() calls this with FLock held, so it must not lock by itself.
QDateTime EmulatedRegister::ClockNow() const
{
    if (FClockFrozen)
        return WholeSeconds(FFrozenClock);
    return WholeSeconds(QDateTime::currentDateTime().addMSecs(FClockOffsetMs));
}

// Keeps the clock in its present state, frozen or running. A running clock stores only the
// distance from system time: at 10:00:00, setting 10:05:00 gives an offset of 300000 ms, which
// ClockNow adds back.
void EmulatedRegister::SetClockNow(const QDateTime &value)
{
    if (FClockFrozen)
        FFrozenClock = value;
    else
        FClockOffsetMs = QDateTime::currentDateTime().msecsTo(value);
}

int EmulatedRegister::ConfirmDate(KelvoState &state)
{
    // The date typed twice must agree.
    if (!FDatePending || DateOf(state.Date) != FPendingDate)
        return E_PARAM;
    // One SetDate allows one confirmation. A mismatch returns earlier and leaves the date pending,
    // so the right date can still be sent.
    FDatePending = false;
    SetClockNow(QDateTime(FPendingDate, ClockNow().time()));
    return 0;
}

int EmulatedRegister::SetTime(KelvoState &state)
{
    // The date comes from the register's own clock, not the system's, so a date set before
    // survives a change of time.
    SetClockNow(QDateTime(ClockNow().date(), TimeOf(state.Time)));
    return 0;
}

bool EmulatedRegister::IsAdminPassword(int password) const
{
    // In a const method the Qt container's operator[] returns a value and inserts nothing; the
    // reference keeps that temporary alive until the method returns.
    const DeviceTable &t = FTables[2];
    for (int row = 29; row <= t.rows; ++row)
        if (t.values.value({row, 1}).toInt() == password)
            return true;
    return false;
}

// The table number depends on the model, and a missing parameter gives 0. Writers therefore test
// FTables.contains first, as a non-const operator[] would otherwise create an empty table.
int EmulatedRegister::FSTable() const
{
    return FModelParams.value(72).toInt();
}

int EmulatedRegister::WriteSerial(KelvoState &state)
{
    if (!IsMissingSerial(FSerial))
        return E_SERIAL_SET;
    const QString serial = state.SerialNumber;
    // An all-zero serial is refused because it would still count as missing afterwards. "0000123"
    // passes.
    if (serial.isEmpty() || serial.size() > 20 || IsMissingSerial(serial))
        return E_PARAM;
    // QChar::isDigit also accepts digits of other scripts, so the second test narrows it to ASCII.
    for (const QChar c : serial)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return E_PARAM;
    FSerial = serial;
    if (FTables.contains(FSTable()))
        FTables[FSTable()].values[{1, 1}] = serial;
    return 0;
}

int EmulatedRegister::BeginReport(KelvoState &state)
{
    if (FMode != MODE_SHIFT_CLOSED)
        return E_MODE;
    if (FFNOpenDocument)
        return E_FN_STATE;
    const int type = state.ReportTypeInt;
    if (type < 0 || type > 2)
        return E_PARAM;
    // A registration and a change with a new storage need a fresh storage;
    // a change without one needs a registered storage.
    if ((type == 2) != FFNRegistered)
        return E_FN_STATE;
    // Stored one higher than the report type, so that 0 can mean that no report is open: type 2 is
    // kept as 3.
    FFNOpenDocument = type + 1;
    return 0;
}

int EmulatedRegister::BuildReport(KelvoState &state, bool reregistration)
{
    if (FMode != MODE_SHIFT_CLOSED)
        return E_MODE;
    // Without a begun report the build begins one itself.
    const int open = FFNOpenDocument;
    // A change can't finish a report begun as type 0 (open is 1). An unregistered storage accepts
    // it only after a begun type 1 (open is 2); with nothing begun it must be registered already.
    if (reregistration) {
        if (open == 1 || (!FFNRegistered && open != 2))
            return E_FN_STATE;
    } else {
        if (open == 3 || FFNRegistered)
            return E_FN_STATE;
    }
    FNRegistration data;
    data.inn = state.INN;
    data.rnm = state.KKTRegistrationNumber;
    data.taxType = state.TaxType;
    data.workMode = state.WorkMode;
    data.reasonCode = reregistration ? state.RegistrationReasonCode : 0;
    // Counted up only after the state checks, so a refused report uses no number. After ReplaceFN
    // the first report gets 1.
    data.documentNumber = ++FFNDocumentNumber;
    data.dateTime = ClockNow();
    FFNLast = data;
    FFNRegistered = true;
    ++FFNRegistrations;
    FFNOpenDocument = 0;
    if (FTables.contains(FSTable())) {
        auto &values = FTables[FSTable()].values;
        values[{1, 2}] = data.inn;
        values[{1, 3}] = data.rnm;
    }
    return 0;
}

// Beginning a report changes nothing but FFNOpenDocument, so clearing it undoes the whole step.
int EmulatedRegister::CancelDocument()
{
    if (!FFNOpenDocument)
        return E_FN_STATE;
    FFNOpenDocument = 0;
    return 0;
}

QString EmulatedRegister::Serial() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSerial;
}

// Skips the checks of WriteSerial and replaces a serial already set. The table cell is kept equal
// to FSerial.
void EmulatedRegister::SetSerial(const QString &serial)
{
    std::lock_guard<std::mutex> lock(FLock);
    FSerial = serial;
    if (FTables.contains(FSTable()))
        FTables[FSTable()].values[{1, 1}] = serial;
}

QDateTime EmulatedRegister::Clock() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return ClockNow();
}

void EmulatedRegister::SetClock(const QDateTime &value, bool frozen)
{
    std::lock_guard<std::mutex> lock(FLock);
    FClockFrozen = frozen;
    FFrozenClock = value;
    // A running clock starts at value and moves on with the system time; a frozen one needs no
    // offset.
    FClockOffsetMs = frozen ? 0 : QDateTime::currentDateTime().msecsTo(value);
}

QString EmulatedRegister::SoftVersion() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSoftVersion;
}

void EmulatedRegister::SetSoftVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(FLock);
    FSoftVersion = version;
}

int EmulatedRegister::MessageCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FMessageCount;
}

void EmulatedRegister::SetMessageCount(int count)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMessageCount = count;
}

bool EmulatedRegister::FNRegistered() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFNRegistered;
}

int EmulatedRegister::FNRegistrationCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFNRegistrations;
}

int EmulatedRegister::FNOpenDocument() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFNOpenDocument;
}

FNRegistration EmulatedRegister::FNLastRegistration() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFNLast;
}

void EmulatedRegister::SetFNRegistered(const FNRegistration &data, int count)
{
    std::lock_guard<std::mutex> lock(FLock);
    FFNRegistered = count > 0;
    FFNRegistrations = count;
    FFNLast = data;
    FFNOpenDocument = 0;
    // The storage's own documents agree: one registration, then the changes.
    if (FFiscalStorage.Documents().isEmpty()) {
        FiscalRegistration doc;
        doc.inn = data.inn;
        doc.rnm = data.rnm;
        doc.taxType = data.taxType;
        doc.workMode = data.workMode;
        // With count 3 the storage gets one registration with reason 0 and then two changes with
        // data.reasonCode. The counter ends at the number of the last document added.
        for (int i = 0; i < count; ++i) {
            doc.reasonCode = i ? data.reasonCode : 0;
            FFNDocumentNumber = int(FFiscalStorage.AddRegistration(doc, i > 0).number);
        }
        FFNLast.documentNumber = FFNDocumentNumber;
    }
    // The counter never falls below the number given: at 3 with data.documentNumber 10 it becomes
    // 10, and the next built report gets 11.
    FFNDocumentNumber = qMax(FFNDocumentNumber, data.documentNumber);
    if (FTables.contains(FSTable())) {
        auto &values = FTables[FSTable()].values;
        values[{1, 2}] = data.inn;
        values[{1, 3}] = data.rnm;
    }
}

void EmulatedRegister::ReplaceFN()
{
    std::lock_guard<std::mutex> lock(FLock);
    FFNRegistered = false;
    FFNRegistrations = 0;
    FFNOpenDocument = 0;
    FFNDocumentNumber = 0;
    FFNLast = FNRegistration();
    EmulatedFiscalStorage fresh;
    // The callbacks belong to the register's wiring, not to the storage's contents. They have to
    // be copied before the move, or the new storage would lose them.
    fresh.Print = FFiscalStorage.Print;
    fresh.ShiftChanged = FFiscalStorage.ShiftChanged;
    fresh.Clock = FFiscalStorage.Clock;
    FFiscalStorage = std::move(fresh);
}
