#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "support/kelvo/KelvoEnv.h"
#include "wizard/frame/Controller.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/KelvoSearchDevice.h"
#include "wizard/search/SerialPorts.h"
#include "wizard/search/TCPDeviceSearch.h"
#include "wizard/search/fmuTCPParams.h"

// Readable failures of texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The search pieces on the emulated bench: a pinned locale, a port list of
// the test's own, no shared instance yet, announcements on a port of the
// system's choice.
class SearchTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        FreeDriver();
        SetDriverFactory({});
        SetSearchDeviceFactory({});
        TfmTCPParams::SetAnnouncementPort(0);
        Controller() = TController();
        SetPorts({});
    }
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory({});
        SetSearchDeviceFactory({});
        SetPortSource({});
        TfmTCPParams::SetAnnouncementPort(TTCPDeviceSearch::DefaultPort);
        QLocale::setDefault(QLocale::c());
        KelvoEnvTest::TearDown();
    }

    // The computer's port list: display name and hardware identifier.
    static void SetPorts(const QList<TPortDevice> &ports)
    {
        SetPortSource([ports] { return ports; });
    }
    // A USB serial port of the given COM number.
    static TPortDevice UsbPort(int com, const char *id = "USB\\VID_1FC9&PID_0083")
    {
        return {QStringLiteral("USB Serial Device (COM%1)").arg(com), QString::fromLatin1(id)};
    }
    // A new register listening at COM com at rate (baud).
    static std::shared_ptr<EmulatedRegister> PlaceAt(int com, int baud)
    {
        return Bench::Instance().Place(BenchConnection::Serial(com, TKelvoBaudrate::BaudrateToCode(baud)));
    }

    Dialogs::ScopedAnswerer Answers;
};

// Waits (events processed) until cond holds, at most ms.
template <typename F>
bool WaitFor(F cond, int ms = 10000)
{
    return QTest::qWaitFor(cond, ms);
}
