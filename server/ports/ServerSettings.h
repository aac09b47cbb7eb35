#pragma once

#include <QStringList>

#include <atomic>

// The server's settings, one global record. Filled once at start-up from the
// registry or from the command line; changed by the main window. Client
// threads read it while the window thread may apply new values, so the fields
// are atomic; whole-record copies (the main window's undo copy) are not.
struct TServerSettings
{
    static constexpr int DefTCPPort = 211;
    static constexpr int DefCloseTimeout = 10000; // ms
    static constexpr int MaxCloseTimeoutSec = 32767;
    static constexpr int MaxTCPPort = 65535;

    std::atomic<int> TCPPort{DefTCPPort};
    std::atomic<bool> TCPEnabled{false};
    std::atomic<bool> AutoPortClose{false};
    std::atomic<bool> AutoRecCancel{false};
    std::atomic<int> CloseTimeout{DefCloseTimeout};

    TServerSettings() = default;
    TServerSettings(const TServerSettings &other) { *this = other; }
    TServerSettings &operator=(const TServerSettings &other);

    void SetDefaults();
    // From "\SOFTWARE\Ostrevan\Kelvo\A4\Params" of the current user.
    void Load();
    void Save();
    // The program's parameters (without the program's own name).
    void ParseCommandLine(const QStringList &params);
    void ParseCommandLine();
};

extern TServerSettings ServerSettings;

inline constexpr const char *ServerSettingsKey = "\\SOFTWARE\\Ostrevan\\Kelvo\\A4\\Params";
