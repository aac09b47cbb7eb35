#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "support/kelvo/KelvoEnv.h"
#include "support/kelvo/ScriptedDevice.h"
#include "testbench/frame/untDriver.h"

// A fresh bench, no saved test-bench settings, the default driver, and every
// message box answered by the recorder.
class FrameTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        ClearSettings();
        SetDriverFactory({});
        FreeDriver();
    }

    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory({});
        ClearSettings();
        KelvoEnvTest::TearDown();
    }

    static void ClearSettings()
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests"));
    }

    // The driver runs on a scripted device from now on.
    std::shared_ptr<ScriptedDevice> UseScriptedDevice()
    {
        auto device = std::make_shared<ScriptedDevice>();
        SetDriverFactory([device] { return std::make_shared<TDriver>(device); });
        FreeDriver();
        return device;
    }

    Dialogs::ScopedAnswerer answers;
};

// Runs action once the modal dialog that the next call opens is up.
inline void WhenModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}
