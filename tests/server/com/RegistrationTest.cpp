// The registration switches: the class entries, the AppID key with its
// permissions, and the access list the local socket takes from it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <unistd.h>

#include "platform/Registry.h"
#include "server/com/TCPServer.h"
#include "server/com/untDcom.h"
#include "shared/VersionInfo.h"
#include "support/client/DataBlockClient.h"

namespace {

// The same id names both the class key and the AppID key.
const QString Cls = QString::fromLatin1(ZelmoLib::CLSID_Zelmo);
const QString ClsKey = QStringLiteral("\\SOFTWARE\\Classes\\CLSID\\") + Cls;
const QString AppKey = QStringLiteral("\\SOFTWARE\\Classes\\AppID\\") + Cls;
const QString ProgKey = QStringLiteral("\\SOFTWARE\\Classes\\ZelmoLib.Zelmo");
// The form a user takes in a permission string, for example "u:1000" for effective user id 1000.
QString Own() { return QStringLiteral("u:%1").arg(::geteuid()); }

// An empty name reads the key's default value. The marker text keeps a missing key apart from a
// key whose value is empty.
QString Read(TRegistry::TRootKey root, const QString &key, const QString &name = {})
{
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(key))
        return QStringLiteral("<no key>");
    return reg.ReadString(name);
}

class RegistrationTest : public ::testing::Test
{
protected:
    // Registration goes to either root depending on the switch, so both are emptied. The transport
    // settings go too, because a leftover "Principals" value would change what the next
    // registration writes.
    void TearDown() override
    {
        for (auto root : {TRegistry::HKEY_LOCAL_MACHINE, TRegistry::HKEY_CURRENT_USER}) {
            TRegistry reg(root);
            reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Classes"));
            reg.DeleteKey(QString::fromLatin1(TransportSettingsKey));
        }
    }
};

} // namespace

TEST_F(RegistrationTest, RegServerWritesTheEntriesAndUnregServerRemovesThem)
{
    TComServer server;
    // False here means the start is over once the entries are written, not that it failed.
    EXPECT_FALSE(server.Initialize({QStringLiteral("/regserver")}));
    EXPECT_EQ(server.Local(), nullptr); // ends without serving
    const auto M = TRegistry::HKEY_LOCAL_MACHINE;
    EXPECT_EQ(Read(M, ClsKey), QStringLiteral("Zelmo Object"));
    EXPECT_EQ(Read(M, ClsKey, QStringLiteral("AppID")), Cls);
    EXPECT_EQ(Read(M, ClsKey + QStringLiteral("\\LocalServer32")), GetModuleFileName());
    EXPECT_EQ(Read(M, ClsKey + QStringLiteral("\\ProgID")), QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(Read(M, ClsKey + QStringLiteral("\\Version")), QStringLiteral("1.3"));
    EXPECT_EQ(Read(M, ClsKey + QStringLiteral("\\TypeLib")), QString::fromLatin1(ZelmoLib::LIBID_ZelmoLib));
    EXPECT_EQ(Read(M, ProgKey), QStringLiteral("Zelmo Object"));
    EXPECT_EQ(Read(M, ProgKey + QStringLiteral("\\Clsid")), Cls);
    EXPECT_EQ(Read(M, AppKey), QStringLiteral("Zelmo Object"));
    // A new descriptor holds the registering user, then the setting's (by default the same user).
    EXPECT_EQ(Read(M, AppKey, QStringLiteral("LaunchPermission")), Own() + QLatin1Char(';') + Own());
    EXPECT_EQ(Read(M, AppKey, QStringLiteral("AccessPermission")), Own() + QLatin1Char(';') + Own());
    // The plain switch registers for the machine only and leaves the current user's root alone.
    EXPECT_EQ(Read(TRegistry::HKEY_CURRENT_USER, ClsKey), QStringLiteral("<no key>"));

    TComServer again;
    EXPECT_FALSE(again.Initialize({QStringLiteral("-REGSERVER")}));
    // Registering again keeps the existing permission and appends the setting's principal only:
    // the two entries from the first run plus one make 3.
    EXPECT_EQ(Read(M, AppKey, QStringLiteral("AccessPermission")).count(QStringLiteral("u:")), 3);

    TComServer un;
    EXPECT_FALSE(un.Initialize({QStringLiteral("/unregserver")}));
    // All three top keys must be gone, whatever subkeys the registration made below them.
    for (const QString &key : {ClsKey, AppKey, ProgKey})
        EXPECT_EQ(Read(M, key), QStringLiteral("<no key>")) << key.toStdString();
}

TEST_F(RegistrationTest, PrincipalsSettingDecidesWhoTheLocalSocketAdmits)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(TransportSettingsKey), true));
        // '@' marks a group and a bare number is a user. For group 1000 the text is "@1000, 0",
        // which becomes "g:1000;u:0"; the space after the comma is dropped.
        reg.WriteString(QStringLiteral("Principals"), QStringLiteral("@%1, 0").arg(::getegid()));
    }
    TComServer server;
    EXPECT_FALSE(server.Initialize({QStringLiteral("/RegServerPerUser")}));
    const QString access = Read(TRegistry::HKEY_CURRENT_USER, AppKey, QStringLiteral("AccessPermission"));
    // The registering user comes first, then the setting's principals in their written order.
    EXPECT_EQ(access, Own() + QStringLiteral(";g:%1;u:0").arg(::getegid()));
    // The list for the local socket must contain both the registering user and the group that came
    // from the setting.
    const TAccessList list = InitializeSecurity();
    EXPECT_TRUE(list.Users.contains(uint32_t(::geteuid())));
    EXPECT_TRUE(list.Groups.contains(uint32_t(::getegid())));

    // An unknown principal: the permission stays as it was, the rest is written.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(TransportSettingsKey), true));
        reg.WriteString(QStringLiteral("Principals"), QStringLiteral("no-such-user-here"));
    }
    // The second run must leave the permission exactly equal to the first one, with nothing
    // appended, and still finish like a normal registration.
    TComServer again;
    EXPECT_FALSE(again.Initialize({QStringLiteral("/regserverperuser")}));
    EXPECT_EQ(Read(TRegistry::HKEY_CURRENT_USER, AppKey, QStringLiteral("AccessPermission")), access);
}

TEST_F(RegistrationTest, AccessPermissionWithoutTheUserRefusesItsOwnClient)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AppKey, true));
        // Stored before the server starts. It names one foreign user and no group, so our own
        // client matches nothing.
        reg.WriteString(QStringLiteral("AccessPermission"), QStringLiteral("u:%1").arg(::geteuid() + 1));
    }
    QTemporaryDir dir;
    TComServer server;
    ASSERT_TRUE(server.Initialize({}, dir.filePath(QStringLiteral("z.sock"))));
    TDataBlockClient c;
    c.ConnectLocal(dir.filePath(QStringLiteral("z.sock")));
    // The refusal can come before or after the write, so an exception here is as good as none; the
    // closed connection and the object count decide.
    try {
        c.SendRaw(TDataBlockClient::CreateObjectBlock(QStringLiteral("ZelmoLib.Zelmo")));
    } catch (const EClientError &) {
        // already closed: as good
    }
    EXPECT_TRUE(c.WaitClosed(3000));
    EXPECT_EQ(server.Local()->Objects().Count(), 0);

    // Entries as written; anything else is skipped.
    const TAccessList parsed = ParseAccessList(QStringLiteral("u:5;g:7;x:1;u:;u:abc; u:9"));
    // "x:1" is of an unknown kind, "u:" has no number and "abc" isn't one. The blank before the
    // last "u:9" doesn't matter, and the order of the text is kept.
    EXPECT_EQ(parsed.Users, (QList<uint32_t>{5, 9}));
    EXPECT_EQ(parsed.Groups, (QList<uint32_t>{7}));
}
