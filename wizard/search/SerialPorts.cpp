/*
 * Turns the computer's ports into records the wizard can probe. EnumPorts takes devices from the
 * source given to SetPortSource, or from SystemPortDevices when that is empty, and reads each COM
 * number back out of the display name. SystemPortDevices therefore writes its names in the same
 * "(COM5)" form that the parser expects. USB numbers are likewise parsed out of the hardware
 * identifier text whenever they are asked for.
 */
#include "wizard/search/SerialPorts.h"

#include <QSerialPortInfo>
#include <QSet>

#include "kelvo/emulator/Bench.h"
#include "shared/ComDevicePaths.h"
#include "shared/LogFile.h"

namespace {

// The position in this table is the baud-rate code, so reordering it or inserting a rate changes
// the codes in both directions.
const int Baudrates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

TPortSource &Source()
{
    static TPortSource source;
    return source;
}

QString Hex4(int value)
{
    // The padding matters: HardwareIdNumber reads exactly four characters, so 0x403 has to be
    // written as "0403".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

int ComNumberOfFriendlyName(const QString &FriendlyName)
{
    if (FriendlyName.contains(QStringLiteral("(LPT")))
        return -1;
    const qsizetype start = FriendlyName.indexOf(QStringLiteral("(COM"));
    if (start < 0)
        return -1;
    // Skips the four characters of "(COM". In "USB Serial (COM12)" the match is at 11, the digits
    // start at 15 and the ")" is at 17, which gives 12.
    const qsizetype from = start + 4;
    const qsizetype end = FriendlyName.indexOf(QLatin1Char(')'), from);
    if (end < 0)
        return -1;
    bool ok = false;
    const int number = FriendlyName.mid(from, end - from).toInt(&ok);
    return ok ? number : -1;
}

int HardwareIdNumber(const QString &HWStr, const QString &Key)
{
    const qsizetype pos = HWStr.indexOf(Key, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return 0;
    bool ok = false;
    // "USB\VID_0E8D&PID_2012" with the key "vid_" yields "0E8D", that is 3725. Fewer than four
    // digits before the next field make the conversion fail and give 0.
    const int value = HWStr.mid(pos + Key.size(), 4).toInt(&ok, 16);
    return ok ? value : 0;
}

int TSerialPortRec::vid() const
{
    return HardwareIdNumber(HWStr, QStringLiteral("vid_"));
}

int TSerialPortRec::pid() const
{
    // Without "vid_" there is no product number either.
    if (!HWStr.contains(QStringLiteral("vid_"), Qt::CaseInsensitive))
        return 0;
    return HardwareIdNumber(HWStr, QStringLiteral("pid_"));
}

void SetPortSource(TPortSource source)
{
    Source() = std::move(source);
}

QList<TPortDevice> SystemPortDevices()
{
    QList<TPortDevice> result;
    QSet<int> numbers;
    const auto add = [&](int com, const QString &description, const QString &hardwareId) {
        // The first device with a COM number wins, so a bench placement hides a system port of the
        // same number.
        if (com < 0 || numbers.contains(com))
            return;
        numbers.insert(com);
        result.append({description + QStringLiteral(" (COM%1)").arg(com), hardwareId});
    };
    // The driver stand-in reaches the bench's registers, so they come first.
    for (const BenchConnection &c : Bench::Instance().SerialPlacements())
        add(c.comNumber, QStringLiteral("Эмулятор ККТ"), QStringLiteral("KELVO\\EMULATOR"));
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString description = info.description().isEmpty() ? info.portName() : info.description();
        // A port without both USB numbers carries its system location instead.
        const QString id = info.hasVendorIdentifier() && info.hasProductIdentifier()
                               ? QStringLiteral("USB\\VID_") + Hex4(info.vendorIdentifier())
                                     + QStringLiteral("&PID_") + Hex4(info.productIdentifier())
                               : info.systemLocation();
        add(ComNumberOfDevicePath(info.systemLocation()), description, id);
    }
    return result;
}

int TSerialPorts::IndexOfComNumber(int AComNumber) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i).ComNumber == AComNumber)
            return int(i);
    return -1;
}

void TSerialPorts::EnumPorts()
{
    TLogFile *log = GetLogFile();
    log->Debug(QStringLiteral("EnumPorts"));
    clear();
    // The source is called anew on each run, so ports plugged in since then appear.
    const QList<TPortDevice> devices = Source() ? Source()() : SystemPortDevices();
    for (const TPortDevice &device : devices) {
        TSerialPortRec rec;
        rec.FriendlyName = device.FriendlyName;
        while (rec.FriendlyName.endsWith(QLatin1Char(' ')))
            rec.FriendlyName.chop(1);
        rec.ComNumber = ComNumberOfFriendlyName(rec.FriendlyName);
        rec.Name = QStringLiteral("COM") + QString::number(rec.ComNumber);
        rec.HWStr = device.HardwareId;
        while (rec.HWStr.endsWith(QLatin1Char(' ')))
            rec.HWStr.chop(1);
        if (rec.ComNumber < 0)
            continue;
        append(rec);
        log->Debug(QStringLiteral("  ") + rec.Name);
        log->Debug(QStringLiteral("  ") + rec.FriendlyName);
        log->Debug(QStringLiteral("  ") + rec.HWStr);
        log->Debug(QStringLiteral("  vid=") + Hex4(rec.vid()) + QStringLiteral(" pid=") + Hex4(rec.pid()));
        log->Debug(QStringLiteral("----------------"));
    }
}

int TKelvoBaudrate::BaudrateToCode(int ABaudrate)
{
    for (int code = 0; code < int(std::size(Baudrates)); ++code)
        if (Baudrates[code] == ABaudrate)
            return code;
    // Code 6 is 115200 in the table, the same rate CodeToBaudrate falls back to.
    return 6;
}

int TKelvoBaudrate::CodeToBaudrate(int ACode)
{
    if (ACode < 0 || ACode >= int(std::size(Baudrates)))
        return 115200;
    return Baudrates[ACode];
}
