#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>

#include "server/protocols/PrinterProtocol.h"
#include "support/server/FakeSerialPort.h"
#include "tests/server/protocols/ProtocolTestUtils.h"

// A protocol on a fake serial port whose device answers the n-th write with
// the n-th reply of a script (each after its delay); the command is FC.
template <class Protocol>
class ProtocolFixture : public ::testing::Test
{
protected:
    using Reply = std::pair<QByteArray, uint32_t>; // bytes, delay in ms

    void SetUp() override
    {
        FParams.Timeout = 50;
        FPort->Open();
        FPort->OnWrite = [this](const QByteArray &) {
            if (!FReplies.empty()) {
                FPort->Feed(FReplies.front().first, FReplies.front().second);
                FReplies.pop_front();
            }
            AfterWrite();
        };
        FCmd.Command = Hex("FC");
        FCmd.Timeout = 1000;
    }

    // Runs after the device answered a write.
    virtual void AfterWrite() {}

    void Script(std::initializer_list<QByteArray> replies)
    {
        FReplies.clear();
        for (const QByteArray &r : replies)
            FReplies.emplace_back(r, 0);
    }
    // Replies with their delays.
    void ScriptTimed(std::initializer_list<Reply> replies) { FReplies.assign(replies); }
    int Run(QString *text = nullptr) { return ResultOf([this] { FProtocol.Send(FCmd); }, text); }

    TConnectionParams FParams;
    std::shared_ptr<TFakeSerialPort> FPort = std::make_shared<TFakeSerialPort>();
    Protocol FProtocol{FPort, &FParams};
    TCommandRec FCmd;
    std::deque<Reply> FReplies;
};
