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
    // Stored values Load() refused (of another kind, out of range): a save
    // at start-up leaves them as they are in the file.
    enum : unsigned {
        RefusedAutoRecCancel = 1,
        RefusedAutoPortClose = 2,
        RefusedCloseTimeout = 4,
        RefusedTCPEnabled = 8,
        RefusedTCPPort = 16,
    };
    std::atomic<unsigned> Refused{0};

    TServerSettings() = default;
    TServerSettings(const TServerSettings &other) { *this = other; }
    TServerSettings &operator=(const TServerSettings &other);

    void SetDefaults();
    // From "\SOFTWARE\Ostrevan\Kelvo\A4\Params" of the current user.
    void Load();
    // keepRefused: the start-up apply, which writes no default over a value
    // it refused; any other save writes every value and clears the marks.
    void Save(bool keepRefused = false);
    // The program's parameters (without the program's own name).
    void ParseCommandLine(const QStringList &params);
    void ParseCommandLine();
};

extern TServerSettings ServerSettings;

inline constexpr const char *ServerSettingsKey = "\\SOFTWARE\\Ostrevan\\Kelvo\\A4\\Params";
