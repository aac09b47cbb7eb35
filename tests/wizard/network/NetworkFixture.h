#pragma once

#include <QTest>

#include "support/wizard/WizardPageFixture.h"
#include "wizard/network/WorkTask.h"
#include "wizard/search/KelvoSearchDevice.h"

// The network pages and the check on the emulated register: a page test's
// fresh controller and recorder, the default searcher, the DHCP wait
// shortened, the shared instance created.
class NetworkTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        SetSearchDeviceFactory({});
        TCheckLANWorkTask::SetDhcpWaitTiming(2000, 1);
        CreateDriver();
    }
    void TearDown() override
    {
        SetSearchDeviceFactory({});
        TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, TCheckLANWorkTask::DhcpWaitPeriodMs);
        WizardPageTest::TearDown();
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
};
