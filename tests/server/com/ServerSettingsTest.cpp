// The server's settings from the registry and from the command line.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "server/ports/ServerSettings.h"

namespace {

// Plain values to compare with. The braces in the tests fill them in this order: port, TCP on,
// port close, record cancel, timeout.
struct Expected
{
    int TCPPort;
    bool TCPEnabled;
    bool AutoPortClose;
    bool AutoRecCancel;
    int CloseTimeout;
};

void ExpectSettings(const TServerSettings &s, const Expected &e)
{
    EXPECT_EQ(s.TCPPort.load(), e.TCPPort);
    EXPECT_EQ(s.TCPEnabled.load(), e.TCPEnabled);
    EXPECT_EQ(s.AutoPortClose.load(), e.AutoPortClose);
    EXPECT_EQ(s.AutoRecCancel.load(), e.AutoRecCancel);
    EXPECT_EQ(s.CloseTimeout.load(), e.CloseTimeout);
}

// The timeout is in milliseconds, while the /p switch gives seconds.
constexpr Expected Defaults{211, false, false, false, 10000};

class ServerSettingsTest : public ::testing::Test
{
protected:
    // Puts the registry's storage in this test's own folder, so no stored settings leak in or out.
    // TearDown resets it while the folder still exists, since members are destroyed later.
    void SetUp() override { TRegistry::SetStorageFolder(dir.path()); }
    void TearDown() override { TRegistry::SetStorageFolder(QString()); }

    // A record that differs from the defaults everywhere, so a path that
    // forgets to start from the defaults shows.
    static TServerSettings Dirty()
    {
        TServerSettings s;
        s.TCPPort = 1;
        s.TCPEnabled = true;
        s.AutoPortClose = true;
        s.AutoRecCancel = true;
        s.CloseTimeout = 1;
        return s;
    }

    // Creates the key if needed and keeps the values already in it, so later calls in a test add
    // to earlier ones. A failed ASSERT leaves only this function, not the calling test.
    void WriteKey(const std::function<void(TRegistry &)> &write)
    {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(ServerSettingsKey, true));
        write(reg);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ServerSettingsTest, LoadWithoutKeyGivesDefaults)
{
    TServerSettings s = Dirty();
    s.Load();
    ExpectSettings(s, Defaults);
}

TEST_F(ServerSettingsTest, LoadReadsEachValueAndDefaultsTheMissingOnes)
{
    // One value alone: the other four must fall back to their defaults and not keep what Dirty()
    // put there.
    WriteKey([](TRegistry &r) { r.WriteInteger("AutoPortClose", 1); });
    TServerSettings s = Dirty();
    s.Load();
    ExpectSettings(s, {211, false, true, false, 10000});

    WriteKey([](TRegistry &r) {
        r.WriteInteger("AutoRecCancel", 7); // any non-zero value is true
        r.WriteInteger("CloseTimeout", 30000);
        r.WriteInteger("TCPEnabled", 1);
        r.WriteInteger("TCPPort", 2002);
    });
    // AutoPortClose is still stored from the first write, so all five values now come from the
    // registry.
    s.Load();
    ExpectSettings(s, {2002, true, true, true, 30000});
}

TEST_F(ServerSettingsTest, LoadRangeChecksNumbers)
{
    // Both ends of each range are allowed: 0 to 32767000 ms (32767 s) and 0 to 65535. A number
    // outside is replaced by the default, not pulled to the nearest limit: 32767001 gives 10000,
    // not 32767000.
    struct Case { int closeTimeout; int tcpPort; int expTimeout; int expPort; };
    const Case cases[] = {
        {0, 0, 0, 0},
        {32767000, 65535, 32767000, 65535},
        {32767001, 65536, 10000, 211},
        {-1, -1, 10000, 211},
        {INT_MIN, INT_MAX, 10000, 211},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.closeTimeout << " " << c.tcpPort);
        WriteKey([&](TRegistry &r) {
            r.WriteInteger("CloseTimeout", c.closeTimeout);
            r.WriteInteger("TCPPort", c.tcpPort);
        });
        TServerSettings s;
        s.Load();
        EXPECT_EQ(s.CloseTimeout.load(), c.expTimeout);
        EXPECT_EQ(s.TCPPort.load(), c.expPort);
    }
}

TEST_F(ServerSettingsTest, AMistypedValueTakesItsDefaultAloneAndStaysStored)
{
    // Two values have the wrong type and one port is out of range. The text "30" is not converted
    // to a number, and the two good values are kept.
    WriteKey([](TRegistry &r) {
        r.WriteString("AutoRecCancel", "yes");
        r.WriteInteger("AutoPortClose", 1);
        r.WriteString("CloseTimeout", "30");
        r.WriteInteger("TCPEnabled", 1);
        r.WriteInteger("TCPPort", 70000);
    });
    TServerSettings s = Dirty();
    s.Load();
    ExpectSettings(s, {211, true, true, false, 10000});

    // The start-up apply writes back what it read, never a default over a
    // refused value; a save by the user writes every value.
    s.Save(true);
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(ServerSettingsKey));
    // The refused values are still there as stored, though s holds defaults for them.
    EXPECT_EQ(reg.ReadString("AutoRecCancel"), "yes");
    EXPECT_EQ(reg.ReadString("CloseTimeout"), "30");
    EXPECT_EQ(reg.ReadInteger("TCPPort"), 70000);
    EXPECT_EQ(reg.ReadInteger("AutoPortClose"), 1);
    // The full save replaces the refused values with what s holds: "yes" becomes 0, "30" becomes
    // 10000 and 70000 becomes 211. reg was opened before this save and must see the new values.
    s.Save(false);
    EXPECT_EQ(reg.ReadInteger("AutoRecCancel"), 0);
    EXPECT_EQ(reg.ReadInteger("CloseTimeout"), 10000);
    EXPECT_EQ(reg.ReadInteger("TCPPort"), 211);
}

TEST_F(ServerSettingsTest, SaveWritesTheFiveValuesThatLoadReads)
{
    TServerSettings s;
    s.TCPPort = 3000;
    s.TCPEnabled = true;
    s.AutoPortClose = true;
    s.AutoRecCancel = false;
    s.CloseTimeout = 5000;
    // There is no key yet, so the save has to create it along with its values.
    s.Save();

    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(ServerSettingsKey));
    QStringList names = reg.GetValueNames();
    // Sorted so the test doesn't depend on the order in which names are listed.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, QStringList({"AutoPortClose", "AutoRecCancel", "CloseTimeout", "TCPEnabled", "TCPPort"}));
    // Switches are stored as the integers 1 and 0, not as text; Load would refuse a string.
    EXPECT_EQ(reg.GetDataType("AutoPortClose"), rdInteger);
    EXPECT_EQ(reg.ReadInteger("AutoPortClose"), 1);
    EXPECT_EQ(reg.ReadInteger("AutoRecCancel"), 0);

    // Dirty() has AutoRecCancel on, so the stored 0 has to be read to turn it off.
    TServerSettings loaded = Dirty();
    loaded.Load();
    ExpectSettings(loaded, {3000, true, true, false, 5000});
}

TEST_F(ServerSettingsTest, CopyKeepsEveryField)
{
    // Every field differs from its default, so one that the assignment left out would show. A new
    // setting needs a value in Dirty() and a place in Expected to be covered here.
    const TServerSettings a = Dirty();
    TServerSettings b;
    b = a;
    ExpectSettings(b, {1, true, true, true, 1});
}

TEST(ServerSettingsCommandLine, Switches)
{
    struct Case { QStringList params; Expected exp; };
    // /p takes seconds, so "/p30" gives 30000, and "/p0" is a valid 0, unlike "/p" alone, which
    // gives the default. /t turns TCP on even when its number is missing or bad, then with port
    // 211; only "/t0" sets port 0 and leaves TCP off.
    const Case cases[] = {
        {{}, Defaults},
        {{"/a", "/r", "/p30", "/t2002"}, {2002, true, true, true, 30000}},
        {{"-a"}, {211, false, true, false, 10000}},
        {{"/t0"}, {0, false, false, false, 10000}},
        {{"/tx"}, {211, true, false, false, 10000}},
        {{"/t"}, {211, true, false, false, 10000}},
        {{"/p"}, Defaults},
        {{"/px"}, Defaults},
        {{"/p0"}, {211, false, false, false, 0}},
        {{"/p32767"}, {211, false, false, false, 32767000}},
        // Out of range or not a plain number: the default.
        {{"/p32768"}, Defaults},
        {{"/p-5"}, Defaults},
        {{"/p99999999999999999999"}, Defaults},
        {{"/p1.5"}, Defaults},
        {{"/t65535"}, {65535, true, false, false, 10000}},
        {{"/t65536"}, {211, true, false, false, 10000}},
        {{"/t-1"}, {211, true, false, false, 10000}},
        // Upper case, lone letters and COM's own switch are ignored.
        {{"/A", "/T2002", "/R", "/P30"}, Defaults},
        {{"a", "r"}, Defaults},
        {{"-Embedding"}, Defaults},
        // Later parameters override earlier ones.
        {{"/t2002", "/t0", "/p5", "/p7"}, {0, false, false, false, 7000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.params.join(' ').toStdString());
        TServerSettings s;
        // Values other than the defaults, so the parser has to reset the record before it applies
        // the switches. Without that, "/p" would leave 1 and not 10000.
        s.TCPPort = 1;
        s.AutoPortClose = true;
        s.CloseTimeout = 1;
        s.ParseCommandLine(c.params);
        ExpectSettings(s, c.exp);
    }
}

TEST(ServerSettingsCommandLine, RegistryIsNotRead)
{
    QTemporaryDir dir;
    TRegistry::SetStorageFolder(dir.path());
    {
        // The stored values differ from the defaults, so any read of the registry would show in
        // the result.
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(ServerSettingsKey, true));
        reg.WriteInteger("AutoPortClose", 1);
        reg.WriteInteger("TCPPort", 2002);
    }
    TServerSettings s;
    // A switch the parser doesn't know changes nothing.
    s.ParseCommandLine({"/Q"});
    ExpectSettings(s, Defaults);
    // This test has no fixture, so it resets the folder itself, before the temporary one is
    // deleted.
    TRegistry::SetStorageFolder(QString());
}
