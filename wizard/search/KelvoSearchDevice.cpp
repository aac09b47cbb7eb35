/*
 * Looks for a cash register on one serial port by trying a list of baud rates on a worker thread.
 * Search starts Probe, which talks to a private device and publishes progress and results under
 * FLock, while the getters return copies for polling. The device's session covers each sequence of
 * property settings and calls. Stop just raises a flag that Probe reads between rates, so a step
 * in progress runs to its end.
 */
#include "wizard/search/KelvoSearchDevice.h"

#include "platform/Exceptions.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/NotifyThread.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/SerialPorts.h"

namespace {

TSearchDeviceFactory &Factory()
{
    // A function-local static is built on first use, so a factory can be set during static
    // initialization too.
    static TSearchDeviceFactory factory;
    return factory;
}

} // namespace

// The text comes from the device's last operation, so a code must be checked before another call
// replaces it.
void TKelvoDevice::Check(int ResultCode)
{
    if (ResultCode == 0)
        return;
    throw Exception(Format(QStringLiteral("%d, %s"), {ResultCode, QString(ResultCodeDescription)}));
}

void SetSearchDeviceFactory(TSearchDeviceFactory factory)
{
    Factory() = std::move(factory);
}

std::shared_ptr<Device> NewPrivateDevice()
{
    return Factory() ? Factory()() : nullptr;
}

// The rates are tried in this order, and the first one that gets an answer ends the search.
TKelvoSearchDevice::TKelvoSearchDevice()
    : FBaudrates{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400}
{
    FDevice = std::make_unique<TKelvoDevice>(NewPrivateDevice());
    FDevice->OFDExchangeSuspended = true;
    FParams.Timeout = 600;
}

TKelvoSearchDevice::~TKelvoSearchDevice()
{
    // Nobody reads the result any more: the probe ends after its step.
    FCancel.store(true);
    // Released before the device is disconnected, because Probe works on FDevice.
    FThread.reset();
    FDevice->Disconnect();
}

void TKelvoSearchDevice::SetParams(const TSearchParamsRec &Value)
{
    {
        // FLock is released before the session is taken. Probe takes FLock while holding the
        // session, so nesting them the other way round here could deadlock.
        std::lock_guard<std::mutex> lock(FLock);
        FParams = Value;
    }
    auto s = FDevice->session();
    FDevice->Disconnect();
    // The computer's port: the driver's ComNumber (PortNumber is the
    // device's interface number).
    FDevice->ComNumber = Value.PortNumber;
    FDevice->Timeout = Value.Timeout;
    FDevice->ConnectionType = 0;
    FDevice->ProtocolType = 0;
}

TSearchParamsRec TKelvoSearchDevice::GetParams() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FParams;
}

TSearchState TKelvoSearchDevice::GetState() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FState;
}

QString TKelvoSearchDevice::GetName() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FName;
}

QString TKelvoSearchDevice::GetSerial() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSerial;
}

void TKelvoSearchDevice::Added()
{
    std::lock_guard<std::mutex> lock(FLock);
    FState.Added = true;
}

void TKelvoSearchDevice::Stop()
{
    FCancel.store(true);
}

void TKelvoSearchDevice::Search()
{
    // The previous thread goes before the cancel flag is cleared; otherwise an old probe could
    // miss its cancellation.
    FThread.reset();
    // Reset before the thread starts, so a Stop right after Search counts.
    FCancel.store(false);
    {
        std::lock_guard<std::mutex> lock(FLock);
        // This also clears Added and DeviceID. FName and FSerial keep their old values until a
        // probe succeeds.
        FState = TSearchState();
    }
    FThread = std::make_unique<TNotifyThread>([this](TNotifyThread *) { Probe(); });
    FThread->Resume();
}

void TKelvoSearchDevice::SetText(const QString &text)
{
    std::lock_guard<std::mutex> lock(FLock);
    FState.Text = text;
}

// Tries one rate per pass. An exception moves on to the next rate, and the last rate's exception
// ends the search as failed.
void TKelvoSearchDevice::Probe()
{
    TKelvoDevice &d = *FDevice;
    const int port = GetParams().PortNumber;
    for (int i = 0; i < FBaudrates.size(); ++i) {
        const int rate = FBaudrates.at(i);
        try {
            // After a Stop, each remaining rate throws here without touching the port, so the last
            // pass reports the cancellation text.
            if (FCancel.load())
                throw EAbort(QStringLiteral("Поиск отменен"));
            SetText(GetRes("Поиск: ") + QString::number(rate));

            QString description, text, serial;
            {
                // One step's set-call-read sequence; published after it.
                auto s = d.session();
                // Declared after the session, so it disconnects while the session is still held.
                // On any exit the order is unlock, disconnect, session release.
                const TDisconnectOnExit disconnect(d);
                d.Disconnect();
                d.ConnectionType = 0;
                d.ProtocolType = 0;
                d.ComNumber = port;
                // The probe uses its own timeouts and single attempts, not FParams.Timeout, so
                // that a wrong rate fails quickly.
                d.Timeout = 1000;
                d.SearchTimeout = 600;
                d.MaxCommandSendCount = 1;
                d.MaxAnswerReadCount = 1;
                d.BaudRate = TKelvoBaudrate::BaudrateToCode(rate);
                d.Check(d.LockPort());

                int metrics;
                QString metricsText;
                {
                    // Created after LockPort has succeeded, so a port that could not be locked is
                    // not unlocked.
                    struct Unlocker
                    {
                        TKelvoDevice &d;
                        ~Unlocker() { d.UnlockPort(); }
                    } unlock{d};
                    metrics = d.GetDeviceMetrics();
                    // A negative code moves on to the next rate. A positive one means the device
                    // answered with an error, which still proves the port and rate, so the search
                    // succeeds.
                    if (metrics < 0)
                        d.Check(metrics);
                    // Copied now because ReadSerialNumber replaces the description.
                    metricsText = d.ResultCodeDescription;
                    const int model = d.UModel;
                    {
                        std::lock_guard<std::mutex> lock(FLock);
                        FState.DeviceID = model;
                    }
                    // A failed serial read doesn't end the probe; its error text takes the
                    // serial's place.
                    serial = d.ReadSerialNumber() != 0 ? QString(d.ResultCodeDescription) : QString(d.SerialNumber);
                }
                description = QString(d.UDescription).trimmed();
                text = Format(QStringLiteral("%s, COM%d, %s, ЗН: %s"),
                              {description, int(d.ComNumber), QString::number(rate), serial});
                // For a metrics code of 80 the text ends with ": 80, " and the device's
                // description.
                if (metrics > 0)
                    text += QStringLiteral(": ") + QString::number(metrics) + QStringLiteral(", ") + metricsText;
            }
            // Everything is published under one lock, so a reader that sees Finished with success
            // also finds the name, serial and rate in place.
            std::lock_guard<std::mutex> lock(FLock);
            FName = description;
            FSerial = serial.trimmed();
            FState.Text = text;
            FParams.Baudrate = rate;
            FState.Finished = true;
            FState.Succeded = true;
            return;
        } catch (const Exception &e) {
            // Errors at earlier rates are dropped, since a wrong rate is expected to fail.
            if (i < FBaudrates.size() - 1)
                continue;
            const bool aborted = dynamic_cast<const EAbort *>(&e) != nullptr;
            std::lock_guard<std::mutex> lock(FLock);
            FState.Finished = true;
            FState.Succeded = false;
            FState.Text = aborted ? e.Message() : GetRes("Не найдено");
        }
    }
}
