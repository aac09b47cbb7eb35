// The automation object with several clients on emulated devices.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "server/com/Zelmo.h"
#include "server/ports/ComPort.h"
#include "server/ports/ServerSettings.h"
#include "shared/LogFile.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

// One emulated device on COM number Com.
struct Device
{
    // The emulator must be started before its slave path is asked for. A constructor can't use
    // ASSERT, so the outcome is kept in Started and each test checks it.
    Device(int com, TPtyDeviceEmulator::TProtocol protocol = TPtyDeviceEmulator::Protocol1)
        : Com(com), Emu(protocol)
    {
        Started = Emu.Start();
        TComPort::SetDevicePath(Com, Emu.SlavePath());
    }
    // The path table outlives this object, so the entry is reset here, before the emulator member
    // is destroyed.
    ~Device() { TComPort::SetDevicePath(Com, QString()); }

    int Com;
    TPtyDeviceEmulator Emu;
    bool Started = false;
};

// The port stores this code unchanged: BaudRate() gives back the same 6.
constexpr int BaudCode = 6;
constexpr int LineTimeout = 50;

class ZelmoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ServerSettings is shared by the whole process. The copy lets TearDown undo what a test
        // changes, even when an assertion ended it early.
        saved = ServerSettings;
        ServerSettings.SetDefaults();
        ASSERT_TRUE(dev.Started);
    }
    void TearDown() override { ServerSettings = saved; }

    // Connect puts the client in the list and gives it the names that a refused lock shows. The
    // pointer lets a test destroy a client at a chosen moment; the others go at the end of the
    // test body, before the fixture's device.
    static std::unique_ptr<TZelmo> Client(int pid, const QString &app, const QString &comp)
    {
        auto z = std::make_unique<TZelmo>();
        z->Connect(pid, app, comp);
        return z;
    }

    TServerSettings saved;
    Device dev{301};
};

} // namespace

TEST_F(ZelmoTest, SecondClientsLockIsRefusedWithTheHoldersText)
{
    auto a = Client(4312, "shop.exe", "CASH1");
    auto b = Client(99, "back.exe", "POS2");
    ASSERT_EQ(a->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    // Both clients get the same port object, so the second open succeeds on a line that is already
    // open.
    ASSERT_EQ(b->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    EXPECT_EQ(a->LockPort(dev.Com), 0);
    EXPECT_EQ(a->LockPort(dev.Com), 0); // the holder may lock again

    // The text is built from the holder's Connect data: computer name, pid, then the application
    // in quotes.
    const QString held = QStringLiteral("Порт заблокирован CASH1.4312.'shop.exe'");
    EXPECT_EQ(b->LockPort(dev.Com), -18);
    EXPECT_EQ(b->ResultCode(), -18);
    EXPECT_EQ(b->ResultDescription(), held);
    // Only the holder may unlock. Another client gets the same code and text as for a refused
    // lock.
    EXPECT_EQ(b->UnlockPort(), -18);
    EXPECT_EQ(b->ResultDescription(), held);

    // The lock does not keep the second client off the line.
    int code = -1;
    EXPECT_EQ(b->SendData(1000, "fc", code), "fc00");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dev.Emu.Commands().last(), QByteArray::fromHex("fc"));

    EXPECT_EQ(a->UnlockPort(), 0);
    EXPECT_EQ(a->UnlockPort(), 0); // not locked: nothing to do
    // On a free port UnlockPort succeeds for anyone, including a client that never held the lock.
    EXPECT_EQ(b->UnlockPort(), 0);
    EXPECT_EQ(b->LockPort(dev.Com), 0);
    EXPECT_EQ(a->LockPort(dev.Com), -18);
    EXPECT_EQ(a->ResultDescription(), QStringLiteral("Порт заблокирован POS2.99.'back.exe'"));

    // Names are shown as given, place markers and all.
    auto c = Client(5, "50%1.exe", "PC%1");
    EXPECT_EQ(b->UnlockPort(), 0);
    EXPECT_EQ(c->LockPort(dev.Com), 0);
    EXPECT_EQ(a->LockPort(dev.Com), -18);
    EXPECT_EQ(a->ResultDescription(), QStringLiteral("Порт заблокирован PC%1.5.'50%1.exe'"));
}

TEST_F(ZelmoTest, AdminUnlocks)
{
    Device second(302);
    ASSERT_TRUE(second.Started);
    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    // LockPort alone attaches the client to the port; no OpenPort is needed before it.
    ASSERT_EQ(a->LockPort(dev.Com), 0);
    ASSERT_EQ(b->LockPort(second.Com), 0);

    // The administrator's unlock ignores who holds the lock: b frees a's port and keeps its own.
    EXPECT_EQ(b->AdminUnlockPort(dev.Com), 0);
    EXPECT_EQ(b->ResultDescription(), "Ошибок нет");
    EXPECT_FALSE(a->Port()->Locked());
    EXPECT_TRUE(b->Port()->Locked());
    EXPECT_EQ(a->AdminUnlockPort(399), 0); // no such port

    EXPECT_EQ(a->LockPort(dev.Com), 0);
    EXPECT_EQ(a->AdminUnlockPorts(), 0);
    EXPECT_FALSE(a->Port()->Locked());
    EXPECT_FALSE(b->Port()->Locked());
}

TEST_F(ZelmoTest, HexInEitherCaseAnswerInLowerCase)
{
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    dev.Emu.SetAnswer(0xFC, QByteArray::fromHex("FC00ABCDEF"));
    // The last case has an odd number of digits. The single digit at the end is dropped, so "FC0"
    // sends the one byte fc.
    for (const char *tx : {"fc", "FC", "fC", "FC0"}) {
        SCOPED_TRACE(tx);
        // Counting from here shows that each call sends exactly one command, without repeats.
        const int before = int(dev.Emu.Commands().size());
        int code = -1;
        EXPECT_EQ(z->SendData(1000, tx, code), "fc00abcdef");
        EXPECT_EQ(code, 0);
        const QList<QByteArray> cmds = dev.Emu.Commands();
        ASSERT_EQ(cmds.size(), before + 1);
        EXPECT_EQ(cmds.last(), QByteArray::fromHex("fc"));
        // The raw data includes the framing around the command: 0201 before fc and fd after it.
        EXPECT_EQ(z->RawTxData(), "0201fcfd");
        EXPECT_TRUE(z->RawAnswer().contains("fc00abcdef"));
        EXPECT_EQ(z->RawAnswer(), z->RawAnswer().toLower());
    }
    // Each byte gives two digits, so the leading zero byte stays as "00".
    EXPECT_EQ(TZelmo::DataToHex(QByteArray::fromHex("00ff7fa0")), "00ff7fa0");
}

TEST_F(ZelmoTest, BadHexSendsNothing)
{
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    int code = 0;
    // One good exchange first, so that there is a raw answer which the refused calls could wrongly
    // clear.
    ASSERT_EQ(z->SendData(1000, "fc", code), "fc00");
    const QString raw = z->RawAnswer();
    // The bad character comes at the start, after a valid byte, as a blank inside, and as a
    // prefix. In "fcg0" the first byte is valid, so the whole text must be checked before anything
    // is sent.
    for (const char *tx : {"ZZ", "fcg0", "f c0", "0x"}) {
        SCOPED_TRACE(tx);
        EXPECT_EQ(z->SendData(1000, tx, code), "");
        EXPECT_EQ(code, -8);
        EXPECT_EQ(z->ResultCode(), -8);
        EXPECT_EQ(z->ResultDescription(), "Неверный формат данных");
    }
    EXPECT_EQ(dev.Emu.Commands().size(), 1);
    EXPECT_EQ(z->RawAnswer(), raw);
}

TEST_F(ZelmoTest, DeviceErrorIsTheResult)
{
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    // The second byte of an answer is the device's error code. Here 4f becomes both the out value
    // and ResultCode, while the answer itself is still returned whole.
    dev.Emu.SetAnswer(0x12, QByteArray::fromHex("124f05"));
    int code = 0;
    EXPECT_EQ(z->SendData(1000, "12", code), "124f05");
    EXPECT_EQ(code, 0x4F);
    EXPECT_EQ(z->ResultCode(), 0x4F);
    // Device codes get no text here; descriptions are checked elsewhere for the server's own
    // negative codes.
    EXPECT_EQ(z->ResultDescription(), "");
}

TEST_F(ZelmoTest, NegativeCommandTimeoutIsALongWait)
{
    // The line's trace shows the answer timeout the protocol was given.
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/t.log");
    GetLogFile()->SetFileName(log);
    GetLogFile()->SetEnabled(true);
    // Ends logging when an assertion leaves the test early. It is declared after dir, so the log
    // is closed before the temporary folder is removed.
    struct Off { ~Off() { FreeLogFile(); } } off;
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    int code = -1;
    EXPECT_EQ(z->SendData(-1, "fc", code), "fc00");
    EXPECT_EQ(code, 0);
    FreeLogFile(); // closes the file
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A timeout of -1 is turned into the largest 32-bit int before it reaches the protocol.
    EXPECT_TRUE(f.readAll().contains("SetCmdTimeout: 2147483647"));
}

TEST_F(ZelmoTest, SilentDeviceGivesNoConnection)
{
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    dev.Emu.Silent = true;
    int code = 0;
    // The 200 ms limit keeps the test short. Code starts at 0, so the -1 must come from this call.
    EXPECT_EQ(z->SendData(200, "fc", code), "");
    EXPECT_EQ(code, -1);
    EXPECT_EQ(z->ResultDescription(), "Нет связи");
}

TEST_F(ZelmoTest, OpenFailuresAndTheNextResult)
{
    auto z = Client(1, "a", "A");
    TComPort::SetDevicePath(398, "/nonexistent/tty398");
    EXPECT_EQ(z->OpenPort(398, BaudCode, LineTimeout), -2);
    EXPECT_EQ(z->ResultDescription(), QStringLiteral("СOM порт недоступен"));
    // A failed open still leaves the client attached to a port object, which is why it can be
    // asked for its state and locked below.
    EXPECT_FALSE(z->Port()->Opened());
    EXPECT_EQ(z->LockPort(398), 0);
    // The result belongs to the latest call: the successful lock replaces the open error.
    EXPECT_EQ(z->ResultCode(), 0);
    EXPECT_EQ(z->ResultDescription(), "Ошибок нет");
    TComPort::SetDevicePath(398, QString());

    // Another program holds the line.
    const int fd = ::open(dev.Emu.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // flock belongs to the open descriptor, not to the process, so this second descriptor blocks
    // the port as another program would. LOCK_NB makes a conflict fail at once instead of hanging
    // the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), -3);
    EXPECT_EQ(z->ResultDescription(), QStringLiteral("СOM порт занят другим приложением"));
    ::close(fd);
    // Closing the descriptor dropped its lock, and the same client can retry without any reset.
    EXPECT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
}

TEST_F(ZelmoTest, WithoutPort)
{
    auto z = std::make_unique<TZelmo>();
    int code = -1;
    // With a port this text would give -8. Without one the call returns before looking at it and
    // sets code to 0.
    EXPECT_EQ(z->SendData(1000, "ZZ", code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(z->ResultDescription(), "Ошибок нет");
    EXPECT_EQ(z->ClosePort(), 0);
    EXPECT_EQ(z->UnlockPort(), 0);
    EXPECT_EQ(z->RawAnswer(), "");
    // None of the calls above creates a port; only calls that name a COM number do.
    EXPECT_EQ(z->Port(), nullptr);
}

TEST_F(ZelmoTest, OpenPortOfAnotherNumberLeavesTheOldPortToItsLinks)
{
    Device second(302);
    ASSERT_TRUE(second.Started);
    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    ASSERT_EQ(a->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    ASSERT_EQ(a->LockPort(dev.Com), 0);
    ASSERT_EQ(b->OpenPort(dev.Com, 2, 999), 0);
    // This bare pointer stays valid after a moves to another port, because b is still attached.
    TPrinterPort *first = b->Port();
    EXPECT_EQ(first, a->Port());
    EXPECT_EQ(first->BaudRate(), BaudCode); // an open port keeps its settings
    EXPECT_EQ(first->Timeout(), LineTimeout);

    // Opening another number moves a to a new port but neither closes nor unlocks the old one,
    // which goes on naming a as its holder.
    ASSERT_EQ(a->OpenPort(second.Com, BaudCode, LineTimeout), 0);
    EXPECT_EQ(a->Port()->PortNumber(), second.Com);
    EXPECT_TRUE(first->Opened());
    EXPECT_TRUE(first->Locked());
    EXPECT_EQ(first->LockerID(), a->ID());
}

TEST_F(ZelmoTest, ProtocolTypeAppliesToPortsMadeLater)
{
    Device p2(303, TPtyDeviceEmulator::Protocol2);
    ASSERT_TRUE(p2.Started);
    auto z = Client(1, "a", "A");
    ASSERT_EQ(z->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    // The type is read when a port is created. The existing port keeps type 0 and can still talk
    // to its Protocol1 device.
    z->SetProtocolType(1);
    EXPECT_EQ(z->ProtocolType(), 1);
    EXPECT_EQ(z->Port()->ProtocolType(), 0);
    int code = -1;
    EXPECT_EQ(z->SendData(1000, "fc", code), "fc00");

    ASSERT_EQ(z->OpenPort(p2.Com, BaudCode, LineTimeout), 0);
    EXPECT_EQ(z->Port()->ProtocolType(), 1);
    EXPECT_EQ(z->SendData(1000, "fc01", code), "fc0001");
    EXPECT_EQ(code, 0);

    // A second client of the same port keeps the first one's protocol.
    auto other = std::make_unique<TZelmo>();
    // The port for p2 already exists with type 1, so this client's 2 has no effect on it.
    other->SetProtocolType(2);
    ASSERT_EQ(other->OpenPort(p2.Com, BaudCode, LineTimeout), 0);
    EXPECT_EQ(other->Port()->ProtocolType(), 1);
}

TEST_F(ZelmoTest, DestructionUnlocksAndLeavesTheList)
{
    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    ASSERT_EQ(a->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    ASSERT_EQ(a->LockPort(dev.Com), 0);
    ASSERT_EQ(b->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    TPrinterPort *port = b->Port();
    EXPECT_EQ(b->Clients()->ItemByID(a->ID()), a.get());
    // Destroying the holder unlocks the port and closes the line, though b is still attached. The
    // port object itself survives through b, so the pointer may be used below.
    a.reset();
    EXPECT_FALSE(port->Locked());
    EXPECT_FALSE(port->Opened());
    // The list is shared between clients, so its lock is held while counting.
    b->Clients()->Lock();
    EXPECT_EQ(b->Clients()->Count(), 1);
    b->Clients()->Unlock();
    // With a gone, b moves up to the first place, so an index must not be kept across removals.
    EXPECT_EQ(b->Index(), 0);
    // The next exchange opens the line again.
    int code = -1;
    EXPECT_EQ(b->SendData(1000, "fc", code), "fc00");
}

TEST_F(ZelmoTest, LockTimeoutCancelsTheReceiptAClientLeftOpen)
{
    ServerSettings.AutoPortClose = true;
    ServerSettings.AutoRecCancel = true;
    ServerSettings.CloseTimeout = 200;
    // Two leading bytes, the command code and a zero error code, come before 48 bytes of data.
    // DeviceModeOffset counts from the data, hence the added 2.
    QByteArray status(2 + 48, '\0');
    status[0] = char(0x11);
    status[2 + TPrinterPort::DeviceModeOffset] = char(0x08);
    dev.Emu.SetAnswer(0x11, status);

    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    ASSERT_EQ(a->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    ASSERT_EQ(a->LockPort(dev.Com), 0);
    // The password 30 is kept with the port and used when the timeout acts: 30 is 1e hex, sent as
    // the four bytes 1e 00 00 00, lowest first, in both commands below.
    ASSERT_EQ(a->OpenCheck(dev.Com, 30), 0);
    ASSERT_EQ(b->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    TPrinterPort *port = a->Port();

    // qWaitFor runs the event loop while it waits. The limit is far above the 200 ms timeout, so a
    // slow machine doesn't fail the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port->Locked(); }, 5000));
    const QList<QByteArray> cmds = dev.Emu.Commands();
    // The status is asked for first and the cancel follows it. Nothing else was sent, since
    // opening and locking exchange no data with the device.
    ASSERT_EQ(cmds.size(), 2);
    EXPECT_EQ(cmds[0], QByteArray::fromHex("111e000000"));
    EXPECT_EQ(cmds[1], QByteArray::fromHex("881e000000"));
    EXPECT_FALSE(port->CheckOpened());
    EXPECT_EQ(b->LockPort(dev.Com), 0);
}

TEST_F(ZelmoTest, DestroyedClientDoesNotDisarmAnotherHoldersTimeout)
{
    ServerSettings.AutoPortClose = true;
    ServerSettings.CloseTimeout = 150;
    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    ASSERT_EQ(a->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    ASSERT_EQ(a->LockPort(dev.Com), 0);
    ASSERT_EQ(b->OpenPort(dev.Com, BaudCode, LineTimeout), 0);
    TPrinterPort *port = a->Port();
    // b is attached to the port but doesn't hold it. Its destruction must leave the running
    // timeout alone, or a's lock would never expire.
    b.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port->Locked(); }, 5000));
}

TEST_F(ZelmoTest, CheckMarkBelongsToThePort)
{
    auto a = Client(1, "a", "A");
    auto b = Client(2, "b", "B");
    EXPECT_EQ(a->OpenCheck(dev.Com, 7), 0);
    // OpenCheck and CloseCheck need no lock and no open line. The mark is kept in the shared port,
    // so b can clear what a set.
    EXPECT_EQ(b->CloseCheck(dev.Com), 0);
    EXPECT_FALSE(a->Port()->CheckOpened());
    EXPECT_EQ(a->OpenCheck(dev.Com, 7), 0);
    EXPECT_TRUE(b->Port()->CheckOpened());
    EXPECT_EQ(b->Port()->Password(), 7);
}

TEST(ZelmoIdentity, NumbersAreUniqueAcrossThreads)
{
    // One slot per object: thread 2 at step 3 writes slot 103. The ranges don't overlap, so the
    // vector needs no lock.
    std::vector<int> ids(8 * 50);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each object is destroyed before the next one is made, so the test also shows
                // that a number isn't reused after its owner has gone.
                TZelmo z;
                ids[size_t(t * 50 + i)] = z.ID();
            }
        });
    for (auto &t : threads)
        t.join();
    // Sorting brings equal numbers together, which adjacent_find needs, and puts the smallest
    // first for the check above zero.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_GT(ids.front(), 0);
}

TEST(ZelmoIdentity, ConnectListsTheClientOnce)
{
    TClientsLink link;
    std::vector<std::pair<int, TChangeType>> events;
    link.Clients()->SetOnChange([&](TZelmo *z, TChangeType t) { events.push_back({z->ID(), t}); });
    int id = 0;
    {
        TZelmo z;
        id = z.ID();
        EXPECT_EQ(z.Index(), -1);
        EXPECT_EQ(z.AppPID(), 0u);
        EXPECT_EQ(z.Connect(10, "one", "C1"), 0);
        // A second Connect replaces the names but adds no entry, so no second insert event is
        // expected.
        EXPECT_EQ(z.Connect(11, "two", "C2"), 0);
        EXPECT_EQ(z.Index(), 0);
        EXPECT_EQ(z.AppPID(), 11u);
        EXPECT_EQ(z.AppName(), "two");
        EXPECT_EQ(z.CompName(), "C2");
        // An object that never connects isn't listed, so neither its creation nor its end causes
        // an event.
        TZelmo unnamed;
        EXPECT_EQ(unnamed.Index(), -1);
    }
    // The callback refers to the local events vector and must be taken off the list before that
    // vector goes away.
    link.Clients()->SetOnChange(nullptr);
    EXPECT_EQ(events, (std::vector<std::pair<int, TChangeType>>{{id, ctInsert}, {id, ctRemove}}));
}

TEST(ZelmoIdentity, ServerNameAndVersion)
{
    TZelmo z;
    const QString name = z.GetComputerName();
    // Fifteen characters is the limit of a Windows NetBIOS computer name, and such a name has no
    // domain part after a dot.
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(u'.'));
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(z.FileVersion()).hasMatch());
}
