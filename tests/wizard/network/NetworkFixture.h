#pragma once

#include <QTest>

#include "platform/Dialogs.h"
#include "support/kelvo/KelvoEnv.h"
#include "wizard/frame/Controller.h"
#include "wizard/network/WorkTask.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/KelvoSearchDevice.h"

// The network pages and the check on the emulated register: a fresh
// controller, the DHCP wait shortened, every box answered by the recorder.
class NetworkTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        FreeDriver();
        SetDriverFactory({});
        SetSearchDeviceFactory({});
        Controller() = TController();
        TCheckLANWorkTask::SetDhcpWaitTiming(2000, 1);
        CreateDriver();
    }
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory({});
        SetSearchDeviceFactory({});
        Controller() = TController();
        TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, TCheckLANWorkTask::DhcpWaitPeriodMs);
        KelvoEnvTest::TearDown();
    }

    // Runs the task to its completion step.
    static void RunToEnd(TWorkThread &task)
    {
        bool completed = false;
        task.SetOnCompleted([&](TWorkThread *) { completed = true; });
        task.Execute();
        ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 10000));
        task.SetOnCompleted({});
    }
    // Puts the default register on DHCP: the lease after `reads` polls.
    void UseDhcp(int reads, const std::array<int, 4> &address, int waitingState = 3)
    {
        Register()->SetTableValue(16, 1, 1, 0);
        Register()->SetDhcpLease(reads, address, waitingState);
    }

    Dialogs::ScopedAnswerer Answers;
};
