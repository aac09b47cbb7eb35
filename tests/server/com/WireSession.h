#pragma once

// Helpers of the transport tests: waiting on conditions, and the client
// session every transport must carry.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

#include "server/com/DataBlock.h"
#include "support/client/DataBlockClient.h"
#include "support/server/PtyDeviceEmulator.h"

namespace WireSession {

using DataBlock::TWireVariant;

// Runs the window thread's events until pred holds or timeoutMs passed.
inline bool WaitUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

inline TWireVariant I4(int v) { return TWireVariant::I4(v); }
inline TWireVariant Str(const QString &s) { return TWireVariant::Text(s); }
inline TWireVariant OutInt(int v = 0)
{
    TWireVariant r = TWireVariant::I4(v);
    r.Tag |= DataBlock::VT_BYREF;
    return r;
}

// Connect, open, lock, send hex, then a second client is refused the lock,
// unlock, close, free. The device echoes command 0x10 with error 0.
inline void OpenLockSendUnlockClose(TDataBlockClient &a, TDataBlockClient &b, int com, TPtyDeviceEmulator &device)
{
    const int oa = a.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(oa, 0);
    EXPECT_EQ(a.CallInt(oa, QStringLiteral("Connect"), {I4(4312), Str(QStringLiteral("shop.exe")), Str(QStringLiteral("CASH1"))}), 0);
    EXPECT_EQ(a.CallInt(oa, QStringLiteral("OpenPort"), {I4(com), I4(6), I4(1000)}), 0);
    EXPECT_EQ(a.CallInt(oa, QStringLiteral("LockPort"), {I4(com)}), 0);
    const auto sent = a.Call(oa, QStringLiteral("SendData"), {I4(2000), Str(QStringLiteral("10aaBB")), OutInt(5)});
    EXPECT_EQ(sent.HResult, 0);
    EXPECT_EQ(sent.Result.Str, QStringLiteral("1000aabb"));
    ASSERT_EQ(sent.ByRef.size(), 1);
    EXPECT_EQ(sent.ByRef[0].Tag, uint32_t(DataBlock::VT_BYREF | DataBlock::VT_I4));
    EXPECT_EQ(sent.ByRef[0].Int, 0);
    EXPECT_TRUE(device.Commands().contains(QByteArray("\x10\xAA\xBB", 3)));
    EXPECT_EQ(a.CallStr(oa, QStringLiteral("RawTxData")).isEmpty(), false);

    const int ob = b.CreateObject(QString::fromLatin1(ZelmoLib::CLSID_Zelmo));
    EXPECT_EQ(ob, 0); // object indexes are per connection
    EXPECT_EQ(b.CallInt(ob, QStringLiteral("LockPort"), {I4(com)}), -18);
    EXPECT_EQ(b.CallStr(ob, QStringLiteral("ResultDescription")),
              QStringLiteral("Порт заблокирован CASH1.4312.'shop.exe'"));
    EXPECT_EQ(b.CallInt(ob, QStringLiteral("ResultCode")), -18);

    EXPECT_EQ(a.CallInt(oa, QStringLiteral("UnlockPort")), 0);
    EXPECT_EQ(b.CallInt(ob, QStringLiteral("LockPort"), {I4(com)}), 0);
    EXPECT_EQ(b.CallInt(ob, QStringLiteral("UnlockPort")), 0);
    EXPECT_EQ(a.CallInt(oa, QStringLiteral("ClosePort")), 0);
    a.FreeObject(oa);
    b.FreeObject(ob);
}

} // namespace WireSession
