// The shared port list: one port object per number, links, locks.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "server/ports/PrinterPorts.h"
#include "server/ports/ServerSettings.h"

namespace {

struct Event
{
    // The number is kept instead of the port pointer, so an event can still be compared after its
    // port is gone.
    int portNumber;
    TChangeType type;
    bool operator==(const Event &o) const { return portNumber == o.portNumber && type == o.type; }
};

class PortListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = ServerSettings;
        ServerSettings.SetDefaults();
        GetPrinterPorts()->SetOnChange([this](TPrinterPort *port, TChangeType type) {
            // Client threads in LinksFromManyThreads cause events too, so the vector is changed
            // only under the mutex.
            std::lock_guard lock(eventsCS);
            events.push_back({port->PortNumber(), type});
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, and events and eventsCS are destroyed before
        // portsLink. It has to be taken off here, while they still exist.
        portsLink.Ports()->SetOnChange(nullptr);
        ServerSettings = saved;
    }

    // Returns a copy made under the mutex, so callers can walk it without holding the lock.
    std::vector<Event> Events()
    {
        std::lock_guard lock(eventsCS);
        return events;
    }

    static TLockerRec Locker(int id, uint32_t pid, const QString &app, const QString &comp)
    {
        return {id, pid, app, comp};
    }

    TServerSettings saved;
    TPrinterPortsLink portsLink; // keeps the list (and its handler) for the test
    std::mutex eventsCS;
    std::vector<Event> events;
};

} // namespace

TEST_F(PortListTest, SameNumberIsOnePortWithTheFirstProtocol)
{
    TPrinterPortLink a(3, 0);
    // Asks for protocol 2 on a number that already has a port: the link joins that port, and its
    // protocol stays 0.
    TPrinterPortLink b(3, 2);
    TPrinterPortLink c(4, 2);
    EXPECT_EQ(a.Port(), b.Port());
    EXPECT_EQ(a.Port()->ProtocolType(), 0);
    EXPECT_NE(a.Port(), c.Port());
    EXPECT_NE(a.Port()->ID(), c.Port()->ID());
    EXPECT_EQ(c.Port()->ProtocolType(), 2);
    EXPECT_FALSE(a.Port()->Opened());

    TPrinterPorts *ports = portsLink.Ports();
    ports->Lock();
    EXPECT_EQ(ports->ItemByPortNumber(3), a.Port());
    EXPECT_EQ(ports->ItemByID(c.Port()->ID()), c.Port());
    EXPECT_EQ(ports->ItemByPortNumber(5), nullptr);
    ports->Unlock();
    // Link b joined an existing port, so three links give only two inserts.
    EXPECT_EQ(Events(), (std::vector<Event>{{3, ctInsert}, {4, ctInsert}}));
}

TEST_F(PortListTest, PortLivesWhileItHasLinks)
{
    // Held by pointer so that each link can be ended at a chosen point of the test.
    auto a = std::make_unique<TPrinterPortLink>(7, 0);
    auto b = std::make_unique<TPrinterPortLink>(7, 0);
    // Taken while a link is alive; after the last one goes, the port pointer may no longer be
    // used, but the number can still be looked up.
    const int id = a->Port()->ID();
    a.reset();
    EXPECT_NE(portsLink.Ports()->ItemByID(id), nullptr);
    b.reset();
    EXPECT_EQ(portsLink.Ports()->ItemByID(id), nullptr);
    // Only the first link and the end of the last one are reported; the second link and the first
    // reset add no event.
    EXPECT_EQ(Events(), (std::vector<Event>{{7, ctInsert}, {7, ctRemove}}));

    // A port made again is a new port.
    TPrinterPortLink c(7, 0);
    EXPECT_NE(c.Port()->ID(), id);
}

TEST_F(PortListTest, LockIsRefusedToOthersAndKeepsTheHolder)
{
    TPrinterPortLink link(1, 0);
    TPrinterPort *port = link.Port();
    EXPECT_TRUE(port->LockPort(Locker(10, 4312, "shop.exe", "CASH1")));
    EXPECT_FALSE(port->LockPort(Locker(11, 99, "other.exe", "CASH2")));
    EXPECT_TRUE(port->Locked());
    EXPECT_EQ(port->LockerID(), 10);
    EXPECT_EQ(port->AppPID(), 4312u);
    EXPECT_EQ(port->AppName(), "shop.exe");
    EXPECT_EQ(port->CompName(), "CASH1");

    TLockerRec holder;
    // A refused TryLock fills holder with the record of the client that has the port, not with the
    // caller's.
    EXPECT_FALSE(port->TryLock(Locker(11, 99, "other.exe", "CASH2"), holder));
    EXPECT_EQ(holder.ID, 10);
    EXPECT_EQ(holder.CompName, "CASH1");

    // The holder may lock again: that renews its record.
    EXPECT_TRUE(port->LockPort(Locker(10, 4313, "shop2.exe", "CASH1")));
    EXPECT_EQ(port->AppPID(), 4313u);

    // The ID must match the holder's: 11 is refused and the lock of 10 stays.
    EXPECT_FALSE(port->UnlockPort(11));
    EXPECT_TRUE(port->Locked());
    EXPECT_TRUE(port->UnlockPort(10));
    EXPECT_FALSE(port->Locked());
    // The locker ID goes back to 0 when the port is free, unlike the application details checked
    // next.
    EXPECT_EQ(port->LockerID(), 0);
    // The last holder's details stay.
    EXPECT_EQ(port->AppName(), "shop2.exe");

    // Nobody holds it: an unlock by a client is refused, a forced one is not.
    EXPECT_FALSE(port->UnlockPort(10));
    // ID 0 forces the unlock. It succeeds on a free port as well and still reports a change.
    EXPECT_TRUE(port->UnlockPort(0));
    // TryUnlock of a free port changes nothing and succeeds.
    EXPECT_TRUE(port->TryUnlock(10, holder));

    // Refused locks and unlocks and the TryUnlock of a free port must not be reported, so only the
    // successful LockPort and UnlockPort calls count here.
    int changes = 0;
    for (const Event &e : Events())
        changes += e.type == ctChange;
    EXPECT_EQ(changes, 4); // two locks, the holder's unlock, the forced one
}

TEST_F(PortListTest, ForcedUnlockFreesTheLockForAnyone)
{
    TPrinterPortLink a(1, 0), b(2, 0);
    ASSERT_TRUE(a.Port()->LockPort(Locker(10, 1, "a", "A")));
    // One client may hold several ports at once, since each port has its own lock.
    ASSERT_TRUE(b.Port()->LockPort(Locker(10, 1, "a", "A")));
    // Nobody passes the holder's ID 10 here; the 0 alone overrides it, and client 11 can then take
    // the port.
    EXPECT_TRUE(a.Port()->UnlockPort(0));
    EXPECT_TRUE(a.Port()->LockPort(Locker(11, 2, "b", "B")));

    // The two ports have different holders by now, 11 and 10, and both must be freed.
    portsLink.Ports()->UnlockAll();
    EXPECT_FALSE(a.Port()->Locked());
    EXPECT_FALSE(b.Port()->Locked());
}

TEST_F(PortListTest, ReceiptMark)
{
    TPrinterPortLink link(1, 0);
    // The value given with the receipt mark is what Password() returns afterwards.
    link.Port()->OpenCheck(30);
    EXPECT_TRUE(link.Port()->CheckOpened());
    EXPECT_EQ(link.Port()->Password(), 30);
    link.Port()->CloseCheck();
    EXPECT_FALSE(link.Port()->CheckOpened());
}

TEST_F(PortListTest, LinksFromManyThreads)
{
    // Clients come and go on their own threads; the list stays consistent.
    std::vector<std::thread> threads;
    // Eight threads make 200 links each on ports 1 to 3. Thread 7 starts on port 1 + 7 % 3 = 2, as
    // does thread 1, so they keep meeting on the same ports while these are made and removed.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                TPrinterPortLink link(1 + (t + i) % 3, 0);
                // IDs start at 1 because an unlock with 0 would be a forced one and could free
                // another thread's lock.
                TLockerRec me{t + 1, 0, QString(), QString()};
                // A refusal is normal when another thread holds the port; only a thread that got
                // the lock gives it back.
                if (link.Port()->LockPort(me))
                    link.Port()->UnlockPort(t + 1);
            }
        });
    for (auto &t : threads)
        t.join();
    // All port links ended with their loops. portsLink keeps the list itself alive but no port in
    // it.
    EXPECT_EQ(portsLink.Ports()->Count(), 0);
    // How many ports were made depends on how the threads overlapped, so no fixed number can be
    // expected, only that each insert has its remove.
    int inserts = 0, removes = 0;
    for (const Event &e : Events()) {
        inserts += e.type == ctInsert;
        removes += e.type == ctRemove;
    }
    EXPECT_EQ(inserts, removes);
}

// Does not use the fixture, whose portsLink would keep the list alive past the inner block.
TEST(PortListLife, ListIsFreedWithItsLastLink)
{
    {
        TPrinterPortsLink link;
        link.Ports()->SetOnChange([](TPrinterPort *, TChangeType) {});
        // Declared after link, so the port goes first and the list link last.
        TPrinterPortLink port(9, 0);
    }
    // The next link makes a new list, without the old handler.
    TPrinterPortsLink link;
    EXPECT_FALSE(link.Ports()->OnChange());
    EXPECT_EQ(link.Ports()->Count(), 0);
}
