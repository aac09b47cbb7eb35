/*
 * Checks that the shared bus hands messages over as queued calls on the receiver's thread, in the
 * order published, and that unsubscribing or destroying the receiver cancels calls still queued.
 * The tests subscribe, publish, then run the event loop, as nothing arrives until it turns. They
 * share one bus instance, so each uses channel names of its own.
 */
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/EventBus.h"

namespace {

TEST(TEventBus, DeliversOnTheReceiversThreadByChannel)
{
    QObject receiver;
    QStringList got;
    // Starts true and is and-ed on each delivery, so a single call on a wrong thread leaves it
    // false for good.
    std::atomic<bool> onOwnThread{true};
    TEventBus &bus = TEventBus::Instance();
    const int id = bus.Subscribe(QStringLiteral("BusTestA"), &receiver, [&](const QString &m) {
        onOwnThread = onOwnThread && QThread::currentThread() == receiver.thread();
        got << m;
    });
    // The B prefix makes a message that strays between channels visible in the comparison with 1
    // to 4.
    const int other = bus.Subscribe(QStringLiteral("BusTestB"), &receiver, [&](const QString &m) { got << "B" + m; });
    std::thread publisher([&] {
        for (int i = 1; i <= 3; ++i)
            bus.Publish(QStringLiteral("BusTestA"), QString::number(i));
    });
    // Joining first fixes the order: 1 to 3 are queued before 4 is published from this thread.
    publisher.join();
    // Queued, never inside Publish.
    bus.Publish(QStringLiteral("BusTestA"), QStringLiteral("4"));
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 4; }));
    EXPECT_EQ(got, QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(onOwnThread.load());
    bus.Unsubscribe(id);
    bus.Unsubscribe(other);
}

TEST(TEventBus, NothingReachesASubscriberThatHasLeft)
{
    TEventBus &bus = TEventBus::Instance();
    QObject stays;
    int left = 0;
    int kept = 0;
    const int leaving = bus.Subscribe(QStringLiteral("BusTestC"), &stays, [&](const QString &) { ++left; });
    const int staying = bus.Subscribe(QStringLiteral("BusTestC"), &stays, [&](const QString &) { ++kept; });
    bus.Publish(QStringLiteral("BusTestC"), QStringLiteral("queued before the leave"));
    // The first message is already queued for both subscribers, so left stays 0 only if that
    // queued call is dropped too.
    bus.Unsubscribe(leaving);
    bus.Publish(QStringLiteral("BusTestC"), QStringLiteral("after"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept == 2; }));
    EXPECT_EQ(left, 0);

    // A receiver destroyed with calls still queued gets none of them.
    int gone = 0;
    auto receiver = std::make_unique<QObject>();
    const int dying = bus.Subscribe(QStringLiteral("BusTestC"), receiver.get(), [&](const QString &) { ++gone; });
    bus.Publish(QStringLiteral("BusTestC"), QStringLiteral("x"));
    receiver.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept == 3; }));
    EXPECT_EQ(gone, 0);
    bus.Unsubscribe(dying);
    bus.Unsubscribe(staying);
}

// A subscriber may leave from inside its own handler.
TEST(TEventBus, HandlerMayLeaveItself)
{
    TEventBus &bus = TEventBus::Instance();
    QObject receiver;
    int calls = 0;
    int id = 0;
    // The lambda takes id by reference because Subscribe returns it only afterwards; delivery is
    // queued, so id is set before the handler reads it.
    id = bus.Subscribe(QStringLiteral("BusTestD"), &receiver, [&](const QString &) {
        ++calls;
        bus.Unsubscribe(id);
    });
    bus.Publish(QStringLiteral("BusTestD"), QStringLiteral("1"));
    bus.Publish(QStringLiteral("BusTestD"), QStringLiteral("2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }));
    // One more turn of the loop gives a leftover second call its chance to run before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

} // namespace
