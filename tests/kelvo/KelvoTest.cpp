/*
 * Checks the driver object as its callers see it: which types its properties accept, how writes
 * and results pass to and from the device, what the settings dialog stores, and how the class gets
 * its ProgID. Some tests use the emulated register of the environment, others a ScriptedDevice
 * that records what reaches it and returns prepared codes. The dialog is answered by a static
 * hook, which stays in force until it is cleared with nullptr. Settings and the ProgID outlive an
 * instance, so a new TKelvo is created to see what was kept. Currency and date conversions are
 * tested on their own at the end.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QComboBox>
#include <type_traits>

#include "kelvo/Kelvo.h"
#include "kelvo/KelvoRegistration.h"
#include "kelvo/fmuKelvoProperties.h"
#include "kelvo/emulator/StartingState.h"
#include "support/LayoutCheck.h"
#include "platform/Registry.h"
#include "support/kelvo/KelvoEnv.h"
#include "support/kelvo/ScriptedDevice.h"

// Property proxies take only values that fit without narrowing.
using TableNumberProxy = decltype(TKelvo::TableNumber);
using StringProxy = decltype(TKelvo::StringForPrinting);
using FlagProxy = decltype(TKelvo::PointPosition);
using DateProxy = decltype(TKelvo::TagValueDateTime);
using ResultProxy = decltype(TKelvo::ResultCode);
// These are checked by the compiler, so a proxy that accepts too much breaks the build and not a
// test run.
static_assert(std::is_assignable_v<TableNumberProxy &, int>);
static_assert(std::is_assignable_v<TableNumberProxy &, int16_t>);
static_assert(!std::is_assignable_v<TableNumberProxy &, double>);
static_assert(!std::is_assignable_v<TableNumberProxy &, int64_t>);
// Same width as int, but values above 2147483647 would not fit.
static_assert(!std::is_assignable_v<TableNumberProxy &, uint32_t>);
static_assert(!std::is_assignable_v<TableNumberProxy &, QString>);
static_assert(std::is_assignable_v<StringProxy &, QString>);
static_assert(!std::is_assignable_v<StringProxy &, QByteArray>);
static_assert(!std::is_assignable_v<StringProxy &, int>);
static_assert(std::is_assignable_v<FlagProxy &, bool>);
// Plain C++ would turn an int into a bool silently; the proxy refuses, so a number cannot end up
// in a flag by mistake.
static_assert(!std::is_assignable_v<FlagProxy &, int>);
static_assert(std::is_assignable_v<DateProxy &, double>);
static_assert(!std::is_assignable_v<DateProxy &, QDateTime>);
// Even its own type is refused, because callers may only read the result code.
static_assert(!std::is_assignable_v<ResultProxy &, int>);

class KelvoTest : public KelvoEnvTest
{
};

TEST_F(KelvoTest, PropertiesReadAndWriteLikeFields)
{
    TKelvo drv;
    drv.TableNumber = 5;
    drv.ValueOfFieldString = QStringLiteral("Текст");
    drv.PointPosition = false;
    drv.TagValueDateTime = 45000.5;
    const int table = drv.TableNumber;
    const QString text = drv.ValueOfFieldString;
    EXPECT_EQ(table, 5);
    EXPECT_EQ(text, QStringLiteral("Текст"));
    EXPECT_FALSE(drv.PointPosition);
    EXPECT_DOUBLE_EQ(drv.TagValueDateTime, 45000.5);
    // Assigning one property to another has to copy the value of TableNumber, not tie RowNumber to
    // a different property.
    drv.RowNumber = drv.TableNumber;
    EXPECT_EQ(drv.RowNumber, 5);
    EXPECT_EQ(drv.Snapshot().get(KelvoProp::TableNumber).toInt(), 5);
}

TEST_F(KelvoTest, DeviceSeesEveryWriteInOrder)
{
    // The test shares ownership, so it can question the device while the driver is using it.
    auto dev = std::make_shared<ScriptedDevice>();
    TKelvo drv(dev);
    drv.RowNumber = 2;
    drv.TableNumber = 14;
    drv.ReadTable();
    // RowNumber is written first and must stay first: the list follows the order of the writes,
    // not that of the names.
    EXPECT_EQ(dev->Sequence(), QStringList({"RowNumber=2", "TableNumber=14", "ReadTable"}));
    ASSERT_EQ(dev->Calls().size(), 1);
    // Each recorded call carries the property values that belonged to it.
    EXPECT_EQ(dev->Calls()[0].state.TableNumber, 14);
}

TEST_F(KelvoTest, ResultCodeAndTextFollowEveryOperation)
{
    auto dev = std::make_shared<ScriptedDevice>();
    // The codes are handed out one per call, 93 for the first ReadTable() and 0 for the second.
    dev->SetResults(KelvoOp::ReadTable, {93, 0});
    TKelvo drv(dev);
    EXPECT_EQ(drv.ReadTable(), 93);
    EXPECT_EQ(drv.ResultCode, 93);
    EXPECT_EQ(drv.ResultCodeDescription.value(), QStringLiteral("Таблица не определена"));
    EXPECT_EQ(drv.ReadTable(), 0);
    // A success has to overwrite both the old code and its text, or the earlier error would seem
    // to persist.
    EXPECT_EQ(drv.ResultCode, 0);
    EXPECT_EQ(drv.ResultCodeDescription.value(), QStringLiteral("Ошибок нет"));
}

TEST_F(KelvoTest, EmulatorAnswersNoLinkAndNotSupported)
{
    TKelvo drv;
    // An operation the emulator does not model.
    EXPECT_EQ(drv.Execute(KelvoOp::Count), KELVO_E_NOTSUPPORTED);
    EXPECT_EQ(drv.ResultCodeDescription.value(), QStringLiteral("Операция не поддерживается"));

    // No register is placed on port 7, so the operation fails and leaves the driver unconnected.
    drv.ComNumber = 7;
    EXPECT_EQ(drv.GetECRStatus(), KELVO_E_NOLINK);
    EXPECT_EQ(drv.ResultCodeDescription.value(), QStringLiteral("Нет связи"));
    EXPECT_FALSE(drv.Connected);

    // Port 1 works in other tests. With the bench emptied it gives the same answer as an unknown
    // port.
    Bench::Instance().Clear();
    drv.ComNumber = 1;
    EXPECT_EQ(drv.Connect(), KELVO_E_NOLINK);
}

TEST_F(KelvoTest, ShowPropertiesKeepsSettingsForTheNextInstance)
{
    // The hook runs in place of the modal dialog. It gets the form already filled with the current
    // settings, and its return value acts as the button pressed.
    TKelvo::SetShowPropertiesHook([](TfmKelvoProperties &dlg) {
        EXPECT_EQ(dlg.seComNumber->value(), 1);
        EXPECT_EQ(dlg.edtPassword->text(), QStringLiteral("30"));
        // Entries are chosen by the code stored with them, not by their position, so reordering
        // the list does not break the test.
        dlg.cbConnectionType->setCurrentIndex(dlg.cbConnectionType->findData(6));
        dlg.edtIPAddress->setText(QStringLiteral("10.0.0.5"));
        dlg.seTCPPort->setValue(7000);
        dlg.cbBaudRate->setCurrentIndex(dlg.cbBaudRate->findData(2));
        dlg.edtPassword->setText(QStringLiteral("271828"));
        return int(QDialog::Accepted);
    });
    {
        TKelvo drv;
        EXPECT_EQ(drv.ShowProperties(), 0);
        EXPECT_EQ(drv.ConnectionType, 6);
        EXPECT_EQ(drv.Password, 271828);
    }
    TKelvo::SetShowPropertiesHook(nullptr);

    // Nothing is set on this instance, so each value below comes from what the first one stored.
    TKelvo next;
    EXPECT_EQ(next.ConnectionType, 6);
    EXPECT_EQ(next.IPAddress.value(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(next.TCPPort, 7000);
    EXPECT_EQ(next.BaudRate, 2);
    EXPECT_EQ(next.Password, 271828);

    // The password is kept protected, never as its digits.
    QDirIterator it(TRegistry::StorageFolder(), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Searches the raw bytes of each stored file, since a password written as plain digits
        // would show up in any format that keeps text readable.
        EXPECT_FALSE(f.readAll().contains("271828")) << f.fileName().toStdString();
    }
}

TEST_F(KelvoTest, PropertiesKeepTheAdminPasswordProtectedAndRestartTheRegisterInItsStartingState)
{
    const auto before = Register();
    TKelvo::SetShowPropertiesHook([](TfmKelvoProperties &dlg) {
        EXPECT_EQ(dlg.edtSysAdminPassword->text(), QStringLiteral("30"));
        EXPECT_EQ(dlg.cbEmulatorStart->currentData().toInt(), int(EmulatorStart::New));
        dlg.edtSysAdminPassword->setText(QStringLiteral("314159"));
        dlg.cbEmulatorStart->setCurrentIndex(dlg.cbEmulatorStart->findData(int(EmulatorStart::RegisteredWithDocuments)));
        return int(QDialog::Accepted);
    });
    {
        TKelvo drv;
        EXPECT_EQ(drv.ShowProperties(), 0);
        EXPECT_EQ(drv.SysAdminPassword, 314159);
    }
    TKelvo::SetShowPropertiesHook(nullptr);
    EXPECT_EQ(TKelvo().SysAdminPassword, 314159);
    EXPECT_EQ(StoredEmulatorStart(), EmulatorStart::RegisteredWithDocuments);
    // Accepting the dialog with a new starting state replaces the register object itself, so a
    // reference taken earlier is no longer the current one.
    EXPECT_NE(Register(), before);
    EXPECT_TRUE(Register()->FNRegistered());

    QDirIterator it(TRegistry::StorageFolder(), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("314159")) << f.fileName().toStdString();
    }
    // The starting state is a stored setting, so it is put back and does not outlast this test.
    StoreEmulatorStart(EmulatorStart::New);
}

TEST_F(KelvoTest, ShowPropertiesCancelChangesNothing)
{
    TKelvo::SetShowPropertiesHook([](TfmKelvoProperties &dlg) {
        dlg.seComNumber->setValue(9);
        return int(QDialog::Rejected);
    });
    TKelvo drv;
    // A cancelled dialog returns 0 as well, so the result code does not tell whether anything was
    // changed.
    EXPECT_EQ(drv.ShowProperties(), 0);
    TKelvo::SetShowPropertiesHook(nullptr);
    EXPECT_EQ(drv.ComNumber, 1);
    // The edit must reach neither the live instance nor the stored settings, hence the second, new
    // instance.
    EXPECT_EQ(TKelvo().ComNumber, 1);
}

TEST_F(KelvoTest, ProgIDIsRegisteredWhenMissingAndKeptOtherwise)
{
    TRegistry reg(TRegistry::HKEY_LOCAL_MACHINE);
    const QString key = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + KelvoClassID() + QStringLiteral("\\ProgID");
    // Removes the key first, so that the name read after the next construction can only come from
    // that constructor.
    reg.DeleteKey(key);
    EXPECT_EQ(ReadClassProgID(KelvoClassID()), QString());
    { TKelvo drv; }
    EXPECT_EQ(ReadClassProgID(KelvoClassID()), KelvoProgID());

    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(QString(), QStringLiteral("Other.Name"));
    reg.CloseKey();
    { TKelvo drv; }
    // A name that is already there wins, even one that differs from KelvoProgID().
    EXPECT_EQ(ReadClassProgID(KelvoClassID()), QStringLiteral("Other.Name"));
    reg.DeleteKey(key);
}

TEST(CurrencyTest, ConversionsAndText)
{
    struct Case
    {
        double value;
        int64_t raw;
        const char *text;
        int64_t units;
    };
    // The raw value counts ten-thousandths, so 12.3456 is 123456. 0.00005 is half of one such step
    // and rounds up to 1, shown as 0.0001. Units() cuts towards zero: -12.9 gives -12 and -0.5
    // gives 0. The last row needs more than 32 bits in both raw value and units.
    const Case cases[] = {
        {12.3456, 123456, "12.3456", 12},
        {-12.9, -129000, "-12.9", -12},
        {0.00005, 1, "0.0001", 0},
        {-0.5, -5000, "-0.5", 0},
        {10995116277.0, 109951162770000, "10995116277", 10995116277},
    };
    for (const Case &c : cases) {
        const Currency v(c.value);
        EXPECT_EQ(v.Raw(), c.raw) << c.text;
        EXPECT_EQ(v.ToString(), QString::fromLatin1(c.text));
        EXPECT_EQ(v.Units(), c.units) << c.text;
    }
    // 30000 and 2500 add up as integers, so the sum is exact.
    EXPECT_EQ(Currency(3) + Currency(0.25), Currency::FromRaw(32500));
}

TEST(TDateTimeTest, RoundTrip)
{
    const QDateTime dt(QDate(2024, 2, 29), QTime(13, 45, 30, 250));
    const TDateTime t = DateTimeToTDateTime(dt);
    // Whole days since 30 December 1899, with the time of day as the fraction: 13:45:30.250 is
    // 49530.25 of 86400 seconds, about 0.573267.
    EXPECT_NEAR(t, 45351.573266, 1e-6);
    // The 250 milliseconds must survive as well, so converting back has to round and not cut.
    EXPECT_EQ(TDateTimeToDateTime(t), dt);
    EXPECT_EQ(TDateTimeToDateTime(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST_F(KelvoTest, PropertiesDialogPassesTheLayoutCheck)
{
    TfmKelvoProperties dlg;
    EXPECT_EQ(LayoutCheck::PageFindings(&dlg, dlg.size()), QStringList());
}
