#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "kelvo/Kelvo.h"

class TNotifyThread;

// A searcher's private driver instance.
class TKelvoDevice : public TKelvo
{
public:
    using TKelvo::TKelvo;
    // 0 does nothing; any other code raises "<code>, <this instance's text>".
    void Check(int ResultCode);
};

// Where a searcher's instance gets its device: tests put scripted devices
// behind it; empty restores the emulated bench. Called on the window thread.
using TSearchDeviceFactory = std::function<std::shared_ptr<Device>()>;
void SetSearchDeviceFactory(TSearchDeviceFactory factory);
// A device for a private instance (the network check's too): the factory's,
// or null for the emulated bench.
std::shared_ptr<Device> NewPrivateDevice();

struct TSearchParamsRec
{
    int PortNumber = 0; // the computer's COM port
    int Baudrate = 0;   // where the device answered, after a success
    int Timeout = 0;    // ms
};

struct TSearchState
{
    bool Finished = false;
    bool Succeded = false;
    QString Text;
    int DeviceID = 0;
    bool Added = false;
};

class ISearchDevice
{
public:
    virtual ~ISearchDevice() = default;
    virtual void Search() = 0;
    virtual void Stop() = 0;
    virtual void Added() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSerial() const = 0;
    virtual TSearchState GetState() const = 0;
    virtual TSearchParamsRec GetParams() const = 0;
    virtual void SetParams(const TSearchParamsRec &Value) = 0;
    virtual QList<int> GetBaudrates() const = 0;
};
using ISearchDevicePtr = std::shared_ptr<ISearchDevice>;

// Probes one COM port at each baud rate on a thread of its own. The window
// thread reads copies of the state; the thread writes it under FLock.
// Releasing a searcher cancels its probe and waits for its thread, at most
// one probe step.
class TKelvoSearchDevice : public ISearchDevice
{
public:
    TKelvoSearchDevice();
    ~TKelvoSearchDevice() override;
    TKelvoSearchDevice(const TKelvoSearchDevice &) = delete;
    TKelvoSearchDevice &operator=(const TKelvoSearchDevice &) = delete;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() const override;
    QString GetSerial() const override;
    TSearchState GetState() const override;
    TSearchParamsRec GetParams() const override;
    void SetParams(const TSearchParamsRec &Value) override;
    QList<int> GetBaudrates() const override { return FBaudrates; }

    TKelvoDevice &DeviceInstance() { return *FDevice; }

private:
    void Probe();
    void SetText(const QString &text);

    QList<int> FBaudrates;
    std::unique_ptr<TKelvoDevice> FDevice;
    std::unique_ptr<TNotifyThread> FThread;
    std::atomic<bool> FCancel{false};
    mutable std::mutex FLock; // FParams, FState, FName, FSerial
    TSearchParamsRec FParams;
    TSearchState FState;
    QString FName;
    QString FSerial;
};
