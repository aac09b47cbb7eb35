/*
 * Holds the process-wide settings and moves them between the registry, the command line and the
 * atomic fields that other threads read. Load and ParseCommandLine both start from the defaults,
 * so each replaces the record and does not merge into it. Load marks unusable stored values in
 * Refused, and Save can use those marks to leave such values untouched.
 */
#include "server/ports/ServerSettings.h"

#include <QCoreApplication>

#include <optional>

#include "platform/Registry.h"

TServerSettings ServerSettings;

namespace {

bool ValidCloseTimeoutMs(long long ms)
{
    // Milliseconds, so the upper limit is 32767000. Zero is accepted and keeps a port's lock timer
    // from running.
    return ms >= 0 && ms <= 1000LL * TServerSettings::MaxCloseTimeoutSec;
}

bool ValidTCPPort(long long port)
{
    return port >= 0 && port <= TServerSettings::MaxTCPPort;
}

// A decimal integer from the third character on; nothing else counts.
bool SwitchNumber(const QString &param, long long &value)
{
    // For "-t211" this is "211"; a bare "-t" leaves nothing and fails.
    const QString rest = param.mid(2);
    if (rest.isEmpty())
        return false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        // A sign counts only in first place with something after it. The check is needed because
        // toLongLong alone would also accept surrounding spaces.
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
    // Atomics cannot be copied as a whole, so each field is loaded by itself. A new field needs a
    // line here, or copies silently miss it; the copy constructor comes through here too.
    TCPPort = other.TCPPort.load();
    TCPEnabled = other.TCPEnabled.load();
    AutoPortClose = other.AutoPortClose.load();
    AutoRecCancel = other.AutoRecCancel.load();
    CloseTimeout = other.CloseTimeout.load();
    Refused = other.Refused.load();
    return *this;
}

void TServerSettings::SetDefaults()
{
    TCPPort = DefTCPPort;
    TCPEnabled = false;
    AutoPortClose = false;
    AutoRecCancel = false;
    CloseTimeout = DefCloseTimeout;
    Refused = 0;
}

namespace {

// A stored integer of the name, or nothing: missing quietly, of another kind
// or out of range reported (once) and marked refused.
std::optional<int> StoredInt(const TRegistry &reg, const char *name, bool (*valid)(long long), const char *range,
                             unsigned bit, unsigned &refused)
{
    const QString n = QLatin1String(name);
    if (!reg.ValueExists(n))
        return std::nullopt;
    if (reg.GetDataType(n) != rdInteger) {
        reg.ReportRefused(n, QStringLiteral("an integer expected"));
        refused |= bit;
        return std::nullopt;
    }
    const int v = reg.ReadInteger(n, 0);
    // Without a valid function any integer passes, as for the switches, where Load takes nonzero
    // as true.
    if (valid && !valid(v)) {
        reg.ReportRefused(n, QStringLiteral("out of range %1").arg(QLatin1String(range)));
        refused |= bit;
        return std::nullopt;
    }
    return v;
}

} // namespace

void TServerSettings::Load()
{
    SetDefaults();
    unsigned refused = 0;
    try {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(ServerSettingsKey)))
            return;
        // Each value on its own: a refused one takes its default alone.
        if (auto v = StoredInt(reg, "AutoRecCancel", nullptr, "", RefusedAutoRecCancel, refused))
            AutoRecCancel = *v != 0;
        if (auto v = StoredInt(reg, "AutoPortClose", nullptr, "", RefusedAutoPortClose, refused))
            AutoPortClose = *v != 0;
        if (auto v = StoredInt(reg, "CloseTimeout", ValidCloseTimeoutMs, "0-32767000", RefusedCloseTimeout, refused))
            CloseTimeout = *v;
        if (auto v = StoredInt(reg, "TCPEnabled", nullptr, "", RefusedTCPEnabled, refused))
            TCPEnabled = *v != 0;
        if (auto v = StoredInt(reg, "TCPPort", ValidTCPPort, "0-65535", RefusedTCPPort, refused))
            TCPPort = *v;
    } catch (const std::exception &) {
        // The key cannot be read: what was read so far stays.
    }
    // Also reached after an exception, with the marks gathered so far. A refused AutoPortClose and
    // CloseTimeout give 2 | 4 = 6, and Save(true) then skips just those two.
    Refused = refused;
}

void TServerSettings::Save(bool keepRefused)
{
    const unsigned skip = keepRefused ? Refused.load() : 0u;
    try {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        if (!reg.OpenKey(QString::fromLatin1(ServerSettingsKey), true))
            return;
        TRegistryBatch batch;
        auto put = [&](const char *name, int value, unsigned bit) {
            if (!(skip & bit))
                batch.Try([&] { reg.WriteInteger(QLatin1String(name), value); });
        };
        put("AutoRecCancel", AutoRecCancel ? 1 : 0, RefusedAutoRecCancel);
        put("AutoPortClose", AutoPortClose ? 1 : 0, RefusedAutoPortClose);
        put("CloseTimeout", CloseTimeout, RefusedCloseTimeout);
        put("TCPPort", TCPPort, RefusedTCPPort);
        put("TCPEnabled", TCPEnabled ? 1 : 0, RefusedTCPEnabled);
        batch.Commit();
        // Done only after Commit has returned; an exception or a key that does not open leaves the
        // marks as they were.
        if (!keepRefused)
            Refused = 0;
    } catch (const std::exception &e) {
        qWarning("Server settings not saved: %s", e.what());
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
            // Given in seconds, stored in milliseconds: "-p15" gives 15000. A missing, malformed
            // or out-of-range number, such as 40000, gives the default 10000. The range check
            // comes before the multiplication, so the product fits an int.
            CloseTimeout = SwitchNumber(param, n) && n >= 0 && n <= MaxCloseTimeoutSec
                               ? int(n * 1000) : DefCloseTimeout;
            break;
        case u'r':
            AutoRecCancel = true;
            break;
        case u't':
            // "-t0" stores port 0 and so switches TCP off, while a bare "-t" or a bad number takes
            // port 211 and switches it on.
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
    // Needs the application object: without one, arguments() is empty and only the defaults are
    // set.
    ParseCommandLine(QCoreApplication::arguments().mid(1));
}
