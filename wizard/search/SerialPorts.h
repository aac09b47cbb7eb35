#pragma once

#include <QList>
#include <QString>
#include <functional>

// One serial port of the computer.
struct TSerialPortRec
{
    QString Name;         // "COM" + ComNumber
    QString FriendlyName; // the display name, ending with "(COM<n>)"
    QString HWStr;        // the first hardware identifier
    int ComNumber = -1;

    // USB vendor and product numbers in HWStr; 0 when absent.
    int vid() const;
    int pid() const;
};

// The port number in a display name: the integer after the first "(COM" up
// to the next ")"; -1 for "(LPT", a missing part or no integer.
int ComNumberOfFriendlyName(const QString &FriendlyName);
// The four hexadecimal digits after Key ("vid_", "pid_") in HWStr, any case;
// 0 when Key is missing or the digits are none.
int HardwareIdNumber(const QString &HWStr, const QString &Key);

// A device of the computer's port class, as the system lists it.
struct TPortDevice
{
    QString FriendlyName;
    QString HardwareId;
};
using TPortSource = std::function<QList<TPortDevice>()>;
// The list EnumPorts reads; empty restores the computer's own ports (the
// bench's serial placements first, then the system's, one per COM number).
void SetPortSource(TPortSource source);
QList<TPortDevice> SystemPortDevices();

class TSerialPorts : public QList<TSerialPortRec>
{
public:
    int IndexOfComNumber(int AComNumber) const;
    // Fills the list with the ports that have a COM number.
    void EnumPorts();
};

// The wizard's baud-rate codes: an unlisted rate is code 6, an unknown code
// 115200 baud.
class TKelvoBaudrate
{
public:
    static int BaudrateToCode(int ABaudrate);
    static int CodeToBaudrate(int ACode);
};
