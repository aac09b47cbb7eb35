#include "server/ports/ServerSettings.h"

#include <QCoreApplication>

#include "platform/Registry.h"

TServerSettings ServerSettings;

namespace {

bool ValidCloseTimeoutMs(long long ms)
{
    return ms >= 0 && ms <= 1000LL * TServerSettings::MaxCloseTimeoutSec;
}

bool ValidTCPPort(long long port)
{
    return port >= 0 && port <= TServerSettings::MaxTCPPort;
}

// A decimal integer from the third character on; nothing else counts.
bool SwitchNumber(const QString &param, long long &value)
{
    const QString rest = param.mid(2);
    if (rest.isEmpty())
        return false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+') && rest.size() > 1))
            return false;
    }
    bool ok = false;
    value = rest.toLongLong(&ok, 10);
    return ok;
}

} // namespace

TServerSettings &TServerSettings::operator=(const TServerSettings &other)
{
    TCPPort = other.TCPPort.load();
    TCPEnabled = other.TCPEnabled.load();
    AutoPortClose = other.AutoPortClose.load();
    AutoRecCancel = other.AutoRecCancel.load();
    CloseTimeout = other.CloseTimeout.load();
    return *this;
}

void TServerSettings::SetDefaults()
{
    TCPPort = DefTCPPort;
    TCPEnabled = false;
    AutoPortClose = false;
    AutoRecCancel = false;
    CloseTimeout = DefCloseTimeout;
}

void TServerSettings::Load()
{
    SetDefaults();
    try {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(ServerSettingsKey)))
            return;
        if (reg.ValueExists("AutoRecCancel"))
            AutoRecCancel = reg.ReadBool("AutoRecCancel");
        if (reg.ValueExists("AutoPortClose"))
            AutoPortClose = reg.ReadBool("AutoPortClose");
        if (reg.ValueExists("CloseTimeout")) {
            const int v = reg.ReadInteger("CloseTimeout");
            CloseTimeout = ValidCloseTimeoutMs(v) ? v : DefCloseTimeout;
        }
        if (reg.ValueExists("TCPEnabled"))
            TCPEnabled = reg.ReadBool("TCPEnabled");
        if (reg.ValueExists("TCPPort")) {
            const int v = reg.ReadInteger("TCPPort");
            TCPPort = ValidTCPPort(v) ? v : DefTCPPort;
        }
    } catch (...) {
        // What was read so far stays; the rest keeps its default.
    }
}

void TServerSettings::Save()
{
    try {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        if (!reg.OpenKey(QString::fromLatin1(ServerSettingsKey), true))
            return;
        reg.WriteBool("AutoRecCancel", AutoRecCancel);
        reg.WriteBool("AutoPortClose", AutoPortClose);
        reg.WriteInteger("CloseTimeout", CloseTimeout);
        reg.WriteInteger("TCPPort", TCPPort);
        reg.WriteBool("TCPEnabled", TCPEnabled);
    } catch (...) {
    }
}

void TServerSettings::ParseCommandLine(const QStringList &params)
{
    SetDefaults();
    for (const QString &param : params) {
        if (param.size() < 2)
            continue;
        long long n = 0;
        switch (param[1].unicode()) {
        case u'a':
            AutoPortClose = true;
            break;
        case u'p':
            CloseTimeout = SwitchNumber(param, n) && n >= 0 && n <= MaxCloseTimeoutSec
                               ? int(n * 1000) : DefCloseTimeout;
            break;
        case u'r':
            AutoRecCancel = true;
            break;
        case u't':
            TCPPort = SwitchNumber(param, n) && ValidTCPPort(n) ? int(n) : DefTCPPort;
            TCPEnabled = TCPPort != 0;
            break;
        default:
            break;
        }
    }
}

void TServerSettings::ParseCommandLine()
{
    ParseCommandLine(QCoreApplication::arguments().mid(1));
}
