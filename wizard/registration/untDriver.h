#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TKelvo;

// The wizard's one shared driver instance and the thin layer every page
// uses on it. Serial searchers make private instances of their own.

// How the instance is made: by default a plain TKelvo on the driver's own
// connection; tests put a scripted device behind it, or a factory that
// throws to stand for a driver that is not installed.
using TDriverFactory = std::function<std::unique_ptr<TKelvo>()>;
void SetDriverFactory(TDriverFactory factory); // empty restores the default

// Creates the instance once (with the driver's exchange with the fiscal
// data operator suspended); a creation failure propagates.
void CreateDriver();
void FreeDriver();
bool DriverExists();
// The shared instance; created on first use when no page has done so.
TKelvo &Driver();

// Code 0 does nothing; any other raises "Ошибка <code>, <driver's text>".
void CheckDriverResult(int Code);

int CorrectTableNumber(int Table);
QString ReadTableStr(int Table, int Row, int Field);
int ReadTableInt(int Table, int Row, int Field);
// As above, but a missing table or field (93) reads as empty or 0.
QString ReadTableStrDef(int Table, int Row, int Field);
int ReadTableIntDef(int Table, int Row, int Field);
void WriteTableStr(int Table, int Row, int Field, const QString &Value);
void WriteTableInt(int Table, int Row, int Field, int Value);
void WriteTableFieldInt(int Table, int Field, int Value);

bool CapCashCore();
bool IsCashCoreDevice();
bool IsModel19();

int ReadFFDVersion();
void WriteFFDVersion(int FFD);

void SendTagStr(int Tag, const QString &Value);
void SendTagByte(int Tag, uint8_t Value);

// Runs a driver operation again while the device answers busy (80 or 75),
// for at most BusyStepLimitMs in all, BusyStepPauseMs apart; then the last
// result goes to CheckDriverResult like any other.
void BusyStep(const std::function<int()> &Operation);
void SetBusyStepTiming(int LimitMs, int PauseMs); // tests shorten the wait
inline constexpr int BusyStepLimitMs = 30000;
inline constexpr int BusyStepPauseMs = 100;

// The final step of a page action: Disconnect however the scope is left.
class TDisconnectOnExit
{
public:
    explicit TDisconnectOnExit(TKelvo &driver) : FDriver(driver) {}
    ~TDisconnectOnExit();
    TDisconnectOnExit(const TDisconnectOnExit &) = delete;
    TDisconnectOnExit &operator=(const TDisconnectOnExit &) = delete;

private:
    TKelvo &FDriver;
};

int CompareVersions(int A1, int A2, int A3, int A4, int B1, int B2, int B3, int B4);

// Result codes the layer acts on.
inline constexpr int E_PRINTING = 80;
inline constexpr int E_PRINTING_WAIT = 75;
inline constexpr int E_NO_FIELD = 93;
