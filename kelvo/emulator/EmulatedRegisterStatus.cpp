// The register's status queries, error texts, named registers, beeps and the
// printed reports that need nothing but a line in the journal.

#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

// Answers the status queries of an emulated register and handles its simple commands, such as
// beeps and reports that print one title line. RunStatus picks the handler and returns its code,
// or nullopt for an operation that belongs elsewhere. LongStatus, ShortStatus and ServiceStatus
// copy FStatus into the caller's state and spread its flag words over single fields. The setters
// and getters at the end reach the same data under FLock, which the command handlers don't take
// themselves.
enum : int {
    E_PARAM = 51,
};

// Counts days from 30 December 1899, the zero day of TDateTime: 1 January 1900 gives 2. An invalid
// date gives 0.0.
TDateTime DateValue(const QDate &date)
{
    return date.isValid() ? TDateTime(QDate(1899, 12, 30).daysTo(date)) : 0.0;
}

// Bits count from 0 at the low end: value 16 has bit 4 set and bit 3 clear.
bool Bit(int value, int bit)
{
    return (value >> bit) & 1;
}

} // namespace

// Appends without clearing, so a second call would double both lists. A register's number is its
// index here, which the lookups by RegisterNumber rely on.
void EmulatedRegister::InitStatus()
{
    for (int i = 0; i < RegisterCount; ++i) {
        FCashRegisters.append({QStringLiteral("Денежный регистр %1").arg(i), Currency()});
        FOperationRegisters.append({QStringLiteral("Операционный регистр %1").arg(i), 0});
    }
}

std::optional<int> EmulatedRegister::RunStatus(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::ReadModelParam: return ModelParamByIndex(state);
    case KelvoOp::ReadErrorDescription: return ErrorDescription(state);
    case KelvoOp::GetCashReg: return CashReg(state);
    case KelvoOp::GetOperationReg: return OperationReg(state);
    case KelvoOp::ResetECR:
        // Ends a print that waits for paper or for the go-on command.
        if (FAdvancedMode == 2 || FAdvancedMode == 3)
            FAdvancedMode = 0;
        // Succeeds in the other modes as well, where it changes nothing.
        return 0;
    case KelvoOp::Beep:
        ++FBeeps;
        return 0;
    case KelvoOp::PrintReportWithoutCleaning: return PrintReport(QStringLiteral("СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ"));
    case KelvoOp::PrintDepartmentReport: return PrintReport(QStringLiteral("ОТЧЕТ ПО ОТДЕЛАМ"));
    case KelvoOp::PrintTaxReport: return PrintReport(QStringLiteral("ОТЧЕТ ПО НАЛОГАМ"));
    case KelvoOp::PrintZReportInBuffer: return PrintReport(QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ В БУФЕР"));
    case KelvoOp::PrintZReportFromBuffer: return PrintReport(QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ ИЗ БУФЕРА"));
    case KelvoOp::PrintCashierReport: return PrintReport(QStringLiteral("ОТЧЕТ ПО КАССИРАМ"));
    case KelvoOp::PrintHourlyReport: return PrintReport(QStringLiteral("ПОЧАСОВОЙ ОТЧЕТ"));
    case KelvoOp::PrintWareReport: return PrintReport(QStringLiteral("ОТЧЕТ ПО ТОВАРАМ"));
    case KelvoOp::PrintOperationReg: return PrintReport(QStringLiteral("ОПЕРАЦИОННЫЕ РЕГИСТРЫ"));
    // Tells the caller that the operation was not handled, which differs from a handled one that
    // returned an error code.
    default: return std::nullopt;
    }
}

void EmulatedRegister::LongStatus(KelvoState &state)
{
    const RegisterStatus &s = FStatus;
    state.ECRBuild = s.ecrBuild;
    state.ECRSoftDate = DateValue(s.ecrSoftDate);
    state.FMSoftVersion = s.fmSoftVersion;
    state.FMBuild = s.fmBuild;
    state.FMSoftDate = DateValue(s.fmSoftDate);
    state.LogicalNumber = s.logicalNumber;
    state.OpenDocumentNumber = s.openDocumentNumber;
    state.PortNumber = s.portNumber;
    state.RegistrationNumber = s.registrationNumber;
    state.FreeRegistration = s.freeRegistration;
    state.SessionNumber = s.sessionNumber;
    state.FreeRecordInFM = s.freeRecordInFM;
    state.SerialNumber = FSerial;
    // An INN set in FStatus wins; otherwise the cell that BuildReport and SetFNRegistered fill is
    // used. Reading through value() creates no table when there is none and yields an empty
    // string.
    state.INN = s.inn.isEmpty() ? FTables.value(FSTable()).values.value({1, 2}).toString() : s.inn;
    state.FMFlags = s.fmFlags;
    state.FMFlagsEx = s.fmFlagsEx;
    // Each field repeats one bit of fmFlags: 65 is bits 0 and 6, so FM1IsPresent and
    // IsFMSessionOpen are true. Bit 2 has no field here and shows only in FMFlags.
    state.FM1IsPresent = Bit(s.fmFlags, 0);
    state.FM2IsPresent = Bit(s.fmFlags, 1);
    state.FMOverflow = Bit(s.fmFlags, 3);
    state.IsBatteryLow = Bit(s.fmFlags, 4);
    state.IsLastFMRecordCorrupted = Bit(s.fmFlags, 5);
    state.IsFMSessionOpen = Bit(s.fmFlags, 6);
    state.IsFM24HoursOver = Bit(s.fmFlags, 7);
    state.IsASPDMode = s.aspdMode;
    state.IsBlockedByWrongTaxPassword = s.blockedByWrongTaxPassword;
    state.IsCorruptedFMRecords = s.corruptedFMRecords;
    state.IsCorruptedFiscalizationInfo = s.corruptedFiscalizationInfo;
    state.LastFMRecordType = s.lastFMRecordType;
    state.SKNOStatus = s.sknoStatus;
}

void EmulatedRegister::ShortStatus(KelvoState &state)
{
    const RegisterStatus &s = FStatus;
    state.QuantityOfOperations = s.quantityOfOperations;
    state.BatteryVoltage = s.batteryVoltage;
    state.PowerSourceVoltage = s.powerSourceVoltage;
    state.PreviousECRMode = s.previousMode;
    state.PrinterHeadTemperature = s.printerHeadTemperature;
    state.LastPrintResult = s.lastPrintResult;
    state.FMResultCode = s.fmResultCode;
    state.EKLZResultCode = s.eklzResultCode;
}

// Both queries: the mode's status and the sensors.
void EmulatedRegister::ServiceStatus(KelvoState &state)
{
    // Both parts come from one reading of the clock; two readings around midnight could pair the
    // old date with the new time.
    const TDateTime now = DateTimeToTDateTime(ClockNow());
    state.Date = std::floor(now);
    state.Time = now - std::floor(now);
    state.ECRSoftVersion = FSoftVersion;
    // The maintenance commands change this same word, so their effect shows in the next query:
    // OpenDrawer sets bit 11 (2048), and OutputReceipt with type 2 sets bits 13 and 14. The bit
    // numbers here must stay equal to the FLAG_ constants there.
    const int flags = FStatus.ecrFlags;
    state.ECRModeStatus = FStatus.modeStatus;
    state.ECRFlags = flags;
    state.QuantityPointPosition = Bit(flags, 15);
    state.PresenterOut = Bit(flags, 14);
    state.PresenterIn = Bit(flags, 13);
    state.IsEKLZOverflow = Bit(flags, 12);
    state.IsDrawerOpen = Bit(flags, 11);
    state.LidPositionSensor = Bit(flags, 10);
    state.ReceiptRibbonLever = Bit(flags, 9);
    state.JournalRibbonLever = Bit(flags, 8);
    state.ReceiptRibbonOpticalSensor = Bit(flags, 7);
    state.JournalRibbonOpticalSensor = Bit(flags, 6);
    state.EKLZIsPresent = Bit(flags, 5);
    state.PointPosition = Bit(flags, 4);
    state.SlipDocumentIsPresent = Bit(flags, 3);
    state.SlipDocumentIsMoving = Bit(flags, 2);
    state.ReceiptRibbonIsPresent = Bit(flags, 1);
    state.JournalRibbonIsPresent = Bit(flags, 0);
}

int EmulatedRegister::ErrorDescription(KelvoState &state)
{
    const int code = state.ErrorCode;
    // The range test is for the code being asked about; E_PARAM is the result of the query itself.
    if (code < 0 || code > LastErrorCode)
        return E_PARAM;
    const QString text = KelvoResultText(code);
    // A code within the range but without a text still succeeds, with a general wording in place
    // of an empty answer.
    state.ErrorDescription = text.isEmpty() ? QStringLiteral("Неизвестная ошибка") : text;
    return 0;
}

int EmulatedRegister::CashReg(KelvoState &state)
{
    const int i = state.RegisterNumber;
    // Both ends are tested before indexing, since the number comes straight from the caller. On an
    // error the name and contents in state stay as they were.
    if (i < 0 || i >= FCashRegisters.size())
        return E_PARAM;
    state.NameCashReg = FCashRegisters[i].name;
    state.ContentsOfCashRegister = FCashRegisters[i].value;
    return 0;
}

int EmulatedRegister::OperationReg(KelvoState &state)
{
    const int i = state.RegisterNumber;
    // Two limits apply: the list's size guards the indexing, and FOperationRegisterCount sets how
    // many registers this device admits to. With a count of 200, number 199 is the last one that
    // can be read.
    if (i < 0 || i >= FOperationRegisters.size() || i >= FOperationRegisterCount)
        return E_PARAM;
    state.NameOperationReg = FOperationRegisters[i].name;
    state.ContentsOfOperationRegister = FOperationRegisters[i].value;
    return 0;
}

// Adds the title to the journal and leaves the shift mode and the registers alone, for the reports
// with clearing too.
int EmulatedRegister::PrintReport(const QString &title)
{
    FPrinted.append(PrintedLine{1, title});
    return 0;
}

RegisterStatus EmulatedRegister::Status() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FStatus;
}

void EmulatedRegister::SetStatus(const RegisterStatus &status)
{
    std::lock_guard<std::mutex> lock(FLock);
    // Replaces the whole structure, including flag bits set by earlier commands such as
    // OpenDrawer. To change one field, start from a copy taken with Status().
    FStatus = status;
}

void EmulatedRegister::SetCashRegister(int number, const QString &name, Currency value)
{
    std::lock_guard<std::mutex> lock(FLock);
    // A number out of range is ignored without notice. The name is replaced along with the value,
    // while ResetSummary later zeroes only the value.
    if (number >= 0 && number < FCashRegisters.size())
        FCashRegisters[number] = {name, value};
}

void EmulatedRegister::SetOperationRegister(int number, const QString &name, int value)
{
    std::lock_guard<std::mutex> lock(FLock);
    // Checks only the list's size, so a register at or above FOperationRegisterCount can be filled
    // although OperationReg refuses to read it.
    if (number >= 0 && number < FOperationRegisters.size())
        FOperationRegisters[number] = {name, value};
}

int EmulatedRegister::BeepCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FBeeps;
}
