/*
 * Checks a registry kept as one INI file per root in a storage folder. Instances share an
 * in-process cache, so each sees the others' writes at once, and a batch holds the file back until
 * its commit. Many tests therefore write, call reload to drop the cache, and read again to prove
 * that the file carries the value. Typed reads throw on a value of another kind, while the
 * overloads with a default return that default and report the refusal. The storage folder and the
 * refusal sink are process-wide, so the fixture and RefusalLog reset them after each use.
 */
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The leading backslash makes the path absolute, so it names the same key whichever key is open.
const QString kParam = QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param");

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TRegistry::SetStorageFolder(dir.path());
    }
    // The empty path closes the files before the temporary folder is removed and brings back the
    // default folder.
    void TearDown() override { TRegistry::SetStorageFolder(QString()); }

    // Drops the in-process cache, so the next access reads the INI file again.
    void reload() { TRegistry::SetStorageFolder(dir.path()); }

    QTemporaryDir dir;
};

TEST_F(RegistryTest, EveryKindRoundTripsThroughTheFile)
{
    // Texts that an INI file can easily mangle: separators, outer spaces, quotes, line ends,
    // comment signs, escapes, control characters and the @ forms in which QSettings stores typed
    // values.
    const QStringList strings = {
        "", "plain", "a,b,c", " leading", "trailing ", "\"quoted\"", "@ByteArray(x)", "@@", "line1\r\nline2\n",
        ";comment", "#hash", "key=value", "back\\slash\\", "Кириллица ёЁ", "\t tab", "%25 %U0041", "[section]",
        "i:x:y", QString(QChar(0x98)) + QChar(0x7f) + QChar(1)};
    const QList<int> ints = {0, 1, -1, INT_MAX, INT_MIN, 4096};
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    const QList<QByteArray> blobs = {QByteArray(), QByteArray(1, '\0'), allBytes};
    // Values that a rounded decimal text would lose: the sign of zero, the smallest subnormal, a
    // number near the top of the range and infinity.
    const QList<double> doubles = {0.0, -0.0, 0.1, 1e308, -4.9e-324, 45292.5123456789, INFINITY};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kParam, true));
        for (int i = 0; i < strings.size(); ++i)
            reg.WriteString(QString("s%1").arg(i), strings[i]);
        for (int i = 0; i < ints.size(); ++i)
            reg.WriteInteger(QString("i%1").arg(i), ints[i]);
        for (int i = 0; i < blobs.size(); ++i)
            reg.WriteBinaryData(QString("b%1").arg(i), blobs[i]);
        for (int i = 0; i < doubles.size(); ++i) {
            // The same number goes in as a float and as a date-time, under f and d names, so both
            // pairs of methods meet every edge value.
            reg.WriteFloat(QString("f%1").arg(i), doubles[i]);
            reg.WriteDateTime(QString("d%1").arg(i), doubles[i]);
        }
        reg.WriteBool("yes", true);
        reg.WriteBool("no", false);
    }
    reload();
    TRegistry reg;
    // Opening without create shows that the key itself came back from the file.
    ASSERT_TRUE(reg.OpenKey(kParam, false));
    for (int i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(reg.ReadString(QString("s%1").arg(i)), strings[i]) << i;
        EXPECT_EQ(reg.GetDataType(QString("s%1").arg(i)), rdString);
    }
    for (int i = 0; i < ints.size(); ++i)
        EXPECT_EQ(reg.ReadInteger(QString("i%1").arg(i)), ints[i]) << i;
    for (int i = 0; i < blobs.size(); ++i)
        EXPECT_EQ(reg.ReadBinaryData(QString("b%1").arg(i)), blobs[i]) << i;
    for (int i = 0; i < doubles.size(); ++i) {
        const double f = reg.ReadFloat(QString("f%1").arg(i));
        EXPECT_EQ(f, doubles[i]) << i;
        // -0.0 compares equal to 0.0, so the check above would pass with the sign lost; signbit
        // catches that.
        EXPECT_EQ(std::signbit(f), std::signbit(doubles[i])) << i;
        EXPECT_EQ(reg.ReadDateTime(QString("d%1").arg(i)), doubles[i]) << i;
    }
    // Floats and date-times are 8-byte binary values, as the Delphi class writes them.
    EXPECT_EQ(reg.GetDataType("d1"), rdBinary);
    EXPECT_EQ(reg.GetDataSize("d1"), 8);
    EXPECT_EQ(reg.ReadBinaryData("f2").size(), 8);
    EXPECT_TRUE(reg.ReadBool("yes"));
    EXPECT_FALSE(reg.ReadBool("no"));
    // A bool has no kind of its own: true is stored as the integer 1.
    EXPECT_EQ(reg.GetDataType("yes"), rdInteger);
    EXPECT_EQ(reg.ReadInteger("yes"), 1);
}

TEST_F(RegistryTest, OddValueNamesRoundTripAndListBack)
{
    // Separators, INI syntax, non-ASCII letters and the empty name must all be told apart. No two
    // names differ in case only, since those would be one value.
    const QStringList names = {"fmMain.pnlMain.pnlSite.fmTabbedPage_4.PageControl..fmPrintText.edtString",
                               "a/b/c", "with space", "Пароль", "", "_5F", "v", "path", "back\\slash",
                               "=;#[]%\"'", "~tilde", "a.b", "A.B2"};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kParam, true));
        for (const QString &name : names)
            reg.WriteString(name, "value of " + name);
    }
    reload();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, false));
    QStringList listed = reg.GetValueNames();
    // Both lists are sorted because the order of GetValueNames is not part of what is tested.
    listed.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const QString &name : names) {
        EXPECT_TRUE(reg.ValueExists(name)) << name.toStdString();
        EXPECT_EQ(reg.ReadString(name), "value of " + name) << name.toStdString();
    }
    // "path" is a value like any other, not the key's own marker.
    EXPECT_TRUE(reg.DeleteValue("path"));
    EXPECT_TRUE(reg.KeyExists(kParam));
}

TEST_F(RegistryTest, OpenKeyWithAndWithoutCreate)
{
    TRegistry reg;
    // A failed open creates nothing and leaves no key open, as the next checks show.
    EXPECT_FALSE(reg.OpenKey(kParam, false));
    EXPECT_FALSE(reg.IsKeyOpen());
    EXPECT_FALSE(reg.OpenKeyReadOnly(kParam));
    EXPECT_FALSE(reg.KeyExists(kParam));

    ASSERT_TRUE(reg.OpenKey(kParam, true));
    // The current path is reported without the leading backslash.
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param");
    // Parents exist, with the case they were created with; an empty key survives a reload.
    reload();
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Ostrevan\\Tests"));
    EXPECT_TRUE(reg.KeyExists(kParam));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE", false));
    // Only direct children are listed, so Tests, Kelvo and the deeper keys do not appear.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Ostrevan"});
    EXPECT_TRUE(reg.HasSubKeys());
    // A lone backslash opens the root, whose path is the empty string.
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"SOFTWARE"});
}

TEST_F(RegistryTest, PathsAreRelativeOrAbsoluteAndCaseInsensitive)
{
    TRegistry reg;
    // Relative with no key open: from the root.
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Ostrevan", true));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Ostrevan");
    // With a key open, a relative path continues from it: SOFTWARE\Ostrevan plus Kelvo\A4\Params.
    ASSERT_TRUE(reg.OpenKey("Kelvo\\A4\\Params", true));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Ostrevan\\Kelvo\\A4\\Params");
    reg.WriteInteger("TCPPort", 211);
    // The leading backslash starts again from the root although a key is open, and the trailing
    // one is dropped.
    ASSERT_TRUE(reg.OpenKey("\\Other\\", true));
    EXPECT_EQ(reg.CurrentPath(), "Other");

    ASSERT_TRUE(reg.OpenKey("\\software\\OSTREVAN\\kelvo\\a4\\PARAMS", false));
    // The lookup ignores case, but the path is given as the keys were first spelt, not as they
    // were asked for.
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Ostrevan\\Kelvo\\A4\\Params");
    EXPECT_EQ(reg.ReadInteger("tcpport"), 211);
    reg.WriteInteger("TCPPORT", 212); // the same value, now spelt as last written
    EXPECT_EQ(reg.GetValueNames(), QStringList{"TCPPORT"});
    EXPECT_EQ(reg.ReadInteger("TcpPort"), 212);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE", false));
    // Still a single child: opening the path in another case did not add a second OSTREVAN key.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Ostrevan"});
}

TEST_F(RegistryTest, DeleteValueAndValueExists)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, true));
    reg.WriteInteger("PageIndex", 3);
    EXPECT_TRUE(reg.ValueExists("PageIndex"));
    // Deletion ignores case too. The second attempt below gives false, because the value is
    // already gone.
    EXPECT_TRUE(reg.DeleteValue("pageindex"));
    EXPECT_FALSE(reg.ValueExists("PageIndex"));
    EXPECT_FALSE(reg.DeleteValue("PageIndex"));
    // A missing value has size -1, not 0, so it can be told from an empty one.
    EXPECT_EQ(reg.GetDataSize("PageIndex"), -1);
    EXPECT_EQ(reg.GetDataType("PageIndex"), rdUnknown);
    reload();
    EXPECT_FALSE(reg.ValueExists("PageIndex"));
}

TEST_F(RegistryTest, WrongKindOrMissingValueThrows)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, true));
    reg.WriteString("Str", "12");
    reg.WriteInteger("Int", 12);
    // The right kind for a date-time but the wrong size, 4 bytes instead of 8.
    reg.WriteBinaryData("Bin4", QByteArray(4, 'x'));

    struct Case { const char *what; std::function<void()> read; QString message; };
    // A missing integer or float gives the same message as a wrong kind, while missing binary data
    // has a message of its own.
    const std::vector<Case> cases = {
        {"integer of string", [&] { reg.ReadInteger("Str"); }, "Invalid data type for 'Str'"},
        {"bool of string", [&] { reg.ReadBool("Str"); }, "Invalid data type for 'Str'"},
        {"string of integer", [&] { reg.ReadString("Int"); }, "Invalid data type for 'Int'"},
        {"binary of integer", [&] { reg.ReadBinaryData("Int"); }, "Invalid data type for 'Int'"},
        {"float of string", [&] { reg.ReadFloat("Str"); }, "Invalid data type for 'Str'"},
        {"date of 4 bytes", [&] { reg.ReadDateTime("Bin4"); }, "Invalid data type for 'Bin4'"},
        {"missing integer", [&] { reg.ReadInteger("None"); }, "Invalid data type for 'None'"},
        {"missing float", [&] { reg.ReadFloat("None"); }, "Invalid data type for 'None'"},
        {"missing binary", [&] { reg.ReadBinaryData("None"); }, "Failed to get data for 'None'"},
    };
    for (const Case &c : cases) {
        try {
            c.read();
            // Reached only when the read returned normally; ADD_FAILURE records the failure and
            // lets the other cases run.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    // As the Delphi class: a missing string reads as empty.
    EXPECT_EQ(reg.ReadString("None"), "");
}

TEST_F(RegistryTest, WritesNeedAWritableOpenKey)
{
    TRegistry reg;
    // No key is open yet, so there is nowhere to write and the call throws.
    EXPECT_THROW(reg.WriteInteger("X", 1), ERegistryException);
    ASSERT_TRUE(reg.OpenKey(kParam, true));
    reg.WriteInteger("X", 1);
    // Opening again replaces the writable key of this instance by a read-only one, though the path
    // is the same.
    ASSERT_TRUE(reg.OpenKeyReadOnly(kParam));
    EXPECT_EQ(reg.ReadInteger("X"), 1);
    try {
        reg.WriteString("X", "2");
        ADD_FAILURE() << "write on a read-only key";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message(), "Failed to set data for 'X'");
    }
    // A refused delete is reported by the result, unlike a refused write, which throws. The value
    // stays as it was.
    EXPECT_FALSE(reg.DeleteValue("X"));
    EXPECT_EQ(reg.ReadInteger("X"), 1);
    reg.CloseKey();
    // X is still stored, but with no key open the lookup finds nothing, and it does not throw.
    EXPECT_FALSE(reg.ValueExists("X"));
}

TEST_F(RegistryTest, InstancesSeeEachOthersWritesAtOnce)
{
    TRegistry a, b;
    ASSERT_TRUE(a.OpenKey(kParam, true));
    // Opens without create, so it succeeds only because b sees the key a has just made.
    ASSERT_TRUE(b.OpenKey(kParam, false));
    a.WriteString("Shared", "one");
    EXPECT_EQ(b.ReadString("Shared"), "one");
    b.WriteString("Shared", "two");
    EXPECT_EQ(a.ReadString("Shared"), "two");
    EXPECT_TRUE(b.DeleteValue("Shared"));
    EXPECT_FALSE(a.ValueExists("Shared"));

    // A key deleted under an open instance takes no more values.
    TRegistry c;
    // c has no key open and needs none for an absolute path. The key that a and b hold open goes
    // with its parent.
    EXPECT_TRUE(c.DeleteKey("\\SOFTWARE\\Ostrevan"));
    EXPECT_FALSE(a.KeyExists(kParam));
    // The write must throw instead of quietly making the deleted key again; the next check
    // confirms that it did not come back.
    EXPECT_THROW(a.WriteInteger("Late", 1), ERegistryException);
    EXPECT_FALSE(a.KeyExists(kParam));
}

TEST_F(RegistryTest, DeleteKeyTakesSubKeysButNotSiblings)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\A\\B\\C", true));
    reg.WriteInteger("v", 1);
    // BC begins with the same letters as its sibling B, so a delete that compared plain text
    // without the separator would take it as well.
    ASSERT_TRUE(reg.OpenKey("\\A\\BC", true));
    reg.WriteInteger("v", 2);
    EXPECT_FALSE(reg.DeleteKey("\\A\\Missing"));
    // The root itself cannot be deleted.
    EXPECT_FALSE(reg.DeleteKey("\\"));
    EXPECT_TRUE(reg.DeleteKey("\\a\\b"));
    EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
    EXPECT_FALSE(reg.KeyExists("\\A\\B"));
    EXPECT_TRUE(reg.KeyExists("\\A\\BC"));
    // reg still has \A\BC open, so this is the 2 written there and not the 1 of the deleted C.
    EXPECT_EQ(reg.ReadInteger("v"), 2);
    ASSERT_TRUE(reg.OpenKey("\\A", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"BC"});
}

TEST_F(RegistryTest, RootsAreSeparateFiles)
{
    TRegistry user;
    // user takes the default root, which is HKEY_CURRENT_USER, as the file names checked below
    // show.
    TRegistry machine(TRegistry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(user.OpenKey("\\SOFTWARE\\X", true));
    user.WriteInteger("Root", 1);
    EXPECT_FALSE(machine.KeyExists("\\SOFTWARE\\X"));
    ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\X", true));
    machine.WriteInteger("Root", 2);
    EXPECT_EQ(user.ReadInteger("Root"), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("HKEY_CURRENT_USER.ini")));
    EXPECT_TRUE(QFile::exists(dir.filePath("HKEY_LOCAL_MACHINE.ini")));
    // Changing the root closes the open key, as its path belonged to the old root. The same path
    // then has to be opened again and leads to the other file.
    user.SetRootKey(TRegistry::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(user.IsKeyOpen());
    ASSERT_TRUE(user.OpenKey("\\SOFTWARE\\X", false));
    EXPECT_EQ(user.ReadInteger("Root"), 2);
}

TEST_F(RegistryTest, StorageIsRelocatable)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kParam, true));
        reg.WriteInteger("Here", 1);
    }
    QTemporaryDir other;
    TRegistry::SetStorageFolder(other.path());
    EXPECT_EQ(TRegistry::StorageFolder(), other.path());
    TRegistry reg;
    // The new folder is empty, so the key is missing here; going back to the first folder finds it
    // untouched.
    EXPECT_FALSE(reg.KeyExists(kParam));
    reload();
    EXPECT_TRUE(reg.OpenKey(kParam, false));
    EXPECT_EQ(reg.ReadInteger("Here"), 1);

    TRegistry::SetStorageFolder(QString());
    EXPECT_EQ(TRegistry::StorageFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ostrevan/registry");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 4, kWrites = 25;
    // The file object is made on this thread, which handles its events meanwhile.
    TRegistry first;
    ASSERT_TRUE(first.OpenKey(kParam, true));
    first.WriteInteger("main", 1);
    // Each worker lowers this as its last step, even when its OpenKey failed, so the loop below
    // does not wait for a thread that has nothing to write.
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &running] {
            TRegistry reg;
            if (reg.OpenKey(kParam, true)) {
                // Names and numbers are unique to thread and round: thread 2 in round 7 writes
                // t2_7 = 2007, so a lost or swapped write can be traced.
                for (int i = 0; i < kWrites; ++i)
                    reg.WriteInteger(QString("t%1_%2").arg(t).arg(i), t * 1000 + i);
            }
            --running;
        });
    }
    // The 30 seconds bound this loop only; the joins after it still wait for every thread.
    QDeadlineTimer deadline(30000);
    while (running > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Keeps this thread competing for the same key. It rewrites one existing value, so it adds
        // nothing to the count.
        first.WriteInteger("main", 2);
    }
    // All writers must be done before reload sets the folder again, or some values could be
    // written after the cache is dropped.
    for (auto &th : threads)
        th.join();
    reload();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, false));
    // 4 * 25 values from the threads plus "main" make 101.
    EXPECT_EQ(reg.GetValueNames().size(), kThreads * kWrites + 1);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reg.ReadInteger(QString("t%1_%2").arg(t).arg(i)), t * 1000 + i);
}

} // namespace

namespace {

// Collects what the registry reports as refused, for one test.
class RefusalLog
{
public:
    RefusalLog()
    {
        // The sink holds a pointer to this object, so the destructor has to clear it; a later
        // refusal would otherwise write into a dead list.
        TRegistry::SetRefusalSink([this](const QString &text) { lines << text; });
    }
    ~RefusalLog() { TRegistry::SetRefusalSink(nullptr); }
    QStringList lines;
};

} // namespace

TEST_F(RegistryTest, ReadsWithADefaultGiveItForAnotherKindAndReportOnce)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kParam, true));
        reg.WriteString("s", "text");
        reg.WriteInteger("i", 42);
        reg.WriteBinaryData("b", QByteArray("\x01\x02", 2));
        reg.WriteBinaryData("f", QByteArray(3, '\0')); // not 8 bytes
    }
    // Made after the writes, so its lines come from the reads below only.
    RefusalLog log;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kParam));
    // Each stored kind read as every other kind.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass repeats every read, so the count after the loop also shows that nothing
        // is reported twice.
        EXPECT_EQ(reg.ReadInteger("s", 7), 7);
        EXPECT_EQ(reg.ReadInteger("b", 7), 7);
        EXPECT_EQ(reg.ReadInteger("i", 7), 42);
        EXPECT_EQ(reg.ReadBool("s", true), true);
        EXPECT_EQ(reg.ReadString("i", "def"), "def");
        EXPECT_EQ(reg.ReadString("b", "def"), "def");
        EXPECT_EQ(reg.ReadString("s", "def"), "text");
        EXPECT_EQ(reg.ReadBinaryData("s", "def"), QByteArray("def"));
        EXPECT_EQ(reg.ReadBinaryData("i", "def"), QByteArray("def"));
        // Binary is the kind a float is stored as; the size of 3 bytes alone makes this one
        // refused.
        EXPECT_EQ(reg.ReadFloat("f", 2.5), 2.5);
        EXPECT_EQ(reg.ReadFloat("i", 2.5), 2.5);
        EXPECT_EQ(reg.ReadInteger("missing", 9), 9);
        EXPECT_EQ(reg.ReadString("missing", "m"), "m");
    }
    // One line per refused value, whatever the number of reads; the missing
    // one is not refused.
    EXPECT_EQ(log.lines.size(), 4) << log.lines.join('\n').toStdString();
    // The first refused read is s as an integer, so this line names the full path, the stored kind
    // with its text, and the kind asked for.
    const QString first = log.lines.value(0);
    EXPECT_TRUE(first.contains("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param\\s")) << first.toStdString();
    EXPECT_TRUE(first.contains("text \"text\"")) << first.toStdString();
    EXPECT_TRUE(first.contains("an integer expected")) << first.toStdString();
}

TEST_F(RegistryTest, RefusalsHideTheValuesOfSecrets)
{
    const QString text = TRegistry::RefusalText("\\K", "SysAdminPassword", "integer 30", "text expected");
    // The stored value must not appear in the text, but the path and name must, so the entry can
    // still be found.
    EXPECT_FALSE(text.contains("30")) << text.toStdString();
    EXPECT_TRUE(text.contains("\\K\\SysAdminPassword")) << text.toStdString();
}

TEST_F(RegistryTest, UnparsedLinesAreSetAsideAndTheGoodValuesKept)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kParam, true));
        reg.WriteInteger("PageIndex", 3);
        reg.WriteString("Name", "kept");
    }
    TRegistry::SetStorageFolder(QString()); // closes the file
    const QString path = dir.path() + "/HKEY_CURRENT_USER.ini";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Written straight into the file, past the class. It holds no equals sign, so it cannot be
        // taken for a name and value.
        f.write(QByteArray("\x01\xfe\xff garbage \x7f\x02\n", 16));
    }
    reload();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, false));
    // Damage at the end of the file must not cost the values before it.
    EXPECT_EQ(reg.ReadInteger("PageIndex"), 3);
    EXPECT_EQ(reg.ReadString("Name"), "kept");

    // The line is kept aside, the file written clean, and saves work again.
    QFile aside(path + ".rejected");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().contains("garbage"));
    QFile clean(path);
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    EXPECT_FALSE(clean.readAll().contains("garbage"));
    // A file that once failed to parse must not block later writes; the reload after this proves
    // that the 4 reached the disk.
    EXPECT_NO_THROW(reg.WriteInteger("PageIndex", 4));
    reload();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(kParam, false));
    EXPECT_EQ(again.ReadInteger("PageIndex"), 4);
    EXPECT_EQ(again.ReadString("Name"), "kept");
}

TEST_F(RegistryTest, ABatchWritesTheFileOnceAtItsCommit)
{
    const QString path = dir.path() + "/HKEY_CURRENT_USER.ini";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, true));
    // Taken after OpenKey has made the key, so a later difference could only come from the batch.
    // The lambda runs at once and closes the file before the batch starts.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // While the batch is open, writes go to the shared cache only: reads in the process see
        // them, the file does not change.
        TRegistryBatch batch;
        for (int i = 0; i < 50; ++i)
            reg.WriteInteger(QString("v%1").arg(i), i);
        EXPECT_EQ(reg.ReadInteger("v49"), 49); // seen at once in the process
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before); // not yet in the file
        batch.Commit();
    }
    reload();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(kParam, false));
    // The first and the last of the 50 values come from the file after the reload, so the single
    // commit wrote the batch as a whole.
    EXPECT_EQ(again.ReadInteger("v0"), 0);
    EXPECT_EQ(again.ReadInteger("v49"), 49);
}

TEST_F(RegistryTest, AFailingWriteInTheMiddleOfABatchKeepsTheEarlierValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParam, true));
    // A second instance on the same key, read-only, provides a write that is sure to fail between
    // two good ones.
    TRegistry readOnly;
    ASSERT_TRUE(readOnly.OpenKeyReadOnly(kParam));
    TRegistryBatch batch;
    // Try runs the write and keeps the text of a registry exception in Failures instead of passing
    // it on, so the next writes still run.
    batch.Try([&] { reg.WriteInteger("First", 1); });
    batch.Try([&] { readOnly.WriteInteger("Middle", 2); }); // cannot be written
    batch.Try([&] { reg.WriteInteger("Last", 3); });
    ASSERT_EQ(batch.Failures().size(), 1);
    EXPECT_TRUE(batch.Failures().first().contains("Failed to set data for 'Middle'"));
    // Commit stores what succeeded and then throws because of the recorded failure. A caller must
    // not take the exception to mean that nothing was saved: First and Last are in the file.
    EXPECT_THROW(batch.Commit(), ERegistryException);

    reload();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(kParam, false));
    EXPECT_EQ(again.ReadInteger("First"), 1);
    EXPECT_EQ(again.ReadInteger("Last"), 3);
    EXPECT_FALSE(again.ValueExists("Middle"));
}
