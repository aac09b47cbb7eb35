/*
 * Clicks the buttons of the extended service page and checks what reaches the register and what
 * the page shows afterwards. Most tests put a scripted device behind the driver; it logs the calls
 * with the driver state each one saw, so a test clears the log, clicks, and reads that click's
 * calls back. The last test works against the emulated register instead and checks the resulting
 * table values and modes. The service write password is a stored setting that the tests change and
 * the page reads at the click.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuExtendedService.h"

namespace {

// The page is a member, so it already exists when a test body installs its scripted device. That
// works because the page reaches whichever device is behind the driver at the moment of the click.
class ExtendedServicePageTest : public PageTest
{
protected:
    // The calls of op in the device's log.
    static QList<ScriptedCall> CallsOf(const ScriptedDevice &device, KelvoOp op)
    {
        // Log order is kept, so index 0 is the earliest call of op.
        QList<ScriptedCall> calls;
        for (const ScriptedCall &call : device.Calls())
            if (call.op == op)
                calls.append(call);
        return calls;
    }

    // The device answers the raw command with these hex bytes.
    static void Answer(ScriptedDevice &device, const QString &hex, int code = 0)
    {
        // hex and code are captured by value because the handler runs at a later click, when the
        // arguments of Answer are gone. The returned code ends up in the driver's ResultCode.
        device.OnCall(KelvoOp::ExchangeBytes, [hex, code](KelvoState &s) {
            s.TransferBytes = hex;
            return code;
        });
    }

    TfmExtendedService page;
};

struct SwitchCase
{
    // Object name by which the button is looked up on the page, so it must match letter for
    // letter; one of them has no btn prefix.
    const char *button;
    // Field number within table 10, row 1.
    int field;
    int value;
};

// btnSetLogging has no fixed value of its own: it writes the index from cbLogSettings, which is 0
// on an untouched page.
const SwitchCase Switches[] = {
    {"btnSetNarrowTape", 7, 1},
    {"btnSetWideTape", 7, 0},
    {"btnSetFNTimeout2sec", 10, 2},
    {"btnSetFNTimeout30sec", 10, 30},
    {"btnDecreaseReceiptSensorSensitive", 11, 50},
    {"btnResetReceiptSensorSensitive", 11, 130},
    {"btnEnableWorkaroundBugFN", 14, 1},
    {"DisableWorkaroundBugFN", 14, 0},
    {"btnSetLogging", 15, 0},
};

TEST_F(ExtendedServicePageTest, SwitchesWriteUnderTheServicePasswordAndRestoreThePassword)
{
    SetServiceWritePassword(4321);
    auto device = UseScriptedDevice();
    // Result codes for the two driver calls of a switch. 93 stops it before the write, 79 fails
    // the write itself, and 0 lets a call succeed.
    const struct
    {
        const char *name;
        int fieldStruct;
        int write;
    } outcomes[] = {{"both succeed", 0, 0}, {"GetFieldStruct fails", 93, 0}, {"WriteTable fails", 0, 79}};
    // Nine switches with three outcomes each make 27 clicks on the same page and device, so
    // everything a click can change is set again inside the loop.
    for (const SwitchCase &c : Switches) {
        for (const auto &o : outcomes) {
            SCOPED_TRACE(std::string(c.button) + ", " + o.name);
            // 7 differs from the service password 4321, so a password left unrestored after the
            // write would show in the last checks.
            Driver().Password = 7;
            device->ClearLog();
            device->SetResults(KelvoOp::GetFieldStruct, {o.fieldStruct});
            device->SetResults(KelvoOp::WriteTable, {o.write});
            Click(Button(page, c.button));

            const QList<ScriptedCall> structs = CallsOf(*device, KelvoOp::GetFieldStruct);
            // ASSERT rather than EXPECT, because the next lines index into the list and would read
            // past its end if it were empty.
            ASSERT_EQ(structs.size(), 1);
            EXPECT_EQ(int(structs[0].state.TableNumber), 10);
            EXPECT_EQ(int(structs[0].state.RowNumber), 1);
            EXPECT_EQ(int(structs[0].state.FieldNumber), c.field);
            EXPECT_EQ(int(structs[0].state.ValueOfFieldInteger), c.value);
            // The field structure is still read under the caller's password; only the write goes
            // out under 4321.
            EXPECT_EQ(int(structs[0].state.Password), 7);
            const QList<ScriptedCall> writes = CallsOf(*device, KelvoOp::WriteTable);
            if (o.fieldStruct) {
                EXPECT_TRUE(writes.isEmpty());
            } else {
                ASSERT_EQ(writes.size(), 1);
                EXPECT_EQ(int(writes[0].state.Password), 4321);
                EXPECT_EQ(int(writes[0].state.FieldNumber), c.field);
                EXPECT_EQ(int(writes[0].state.ValueOfFieldInteger), c.value);
            }
            EXPECT_EQ(int(Driver().Password), 7);
            // Restoring the password must not disturb the result: the caller sees 93, 79 or 0,
            // whichever call ended the switch.
            EXPECT_EQ(int(Driver().ResultCode), o.fieldStruct ? o.fieldStruct : o.write);
        }
    }
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ExtendedServicePageTest, LoggingTargetIsTheIndexOfTheTypedText)
{
    auto device = UseScriptedDevice();
    const struct
    {
        int index;
        // Null means the item is chosen by index; otherwise this text is typed and index is not
        // used.
        const char *typed;
        int value;
    } cases[] = {
        {3, nullptr, 3},                // "3 - На SD"
        {0, nullptr, 0},
        {-1, "2 - По сети ", 2},        // typed as the item reads, its blank included
        {-1, "2 - По сети", -1},        // without it
        {-1, "SD", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : std::to_string(c.index));
        // setEditText leaves the current index alone. It is still 0 from the case before, so
        // writing 2 for the typed item shows that the page looks the text up instead of taking
        // currentIndex.
        if (c.typed)
            page.cbLogSettings->setEditText(QString::fromUtf8(c.typed));
        else
            page.cbLogSettings->setCurrentIndex(c.index);
        device->ClearLog();
        Click(Button(page, "btnSetLogging"));
        const QList<ScriptedCall> writes = CallsOf(*device, KelvoOp::WriteTable);
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(int(writes[0].state.FieldNumber), 15);
        // Text that matches no item is not refused: the -1 of the failed lookup is written as the
        // field value.
        EXPECT_EQ(int(writes[0].state.ValueOfFieldInteger), c.value);
    }
    EXPECT_EQ(page.cbLogSettings->count(), 4); // typed text adds no item
    EXPECT_EQ(page.cbLogSettings->itemText(0), "0 - Выключено ");
    EXPECT_EQ(page.cbLogSettings->itemText(3), "3 - На SD");
}

TEST_F(ExtendedServicePageTest, RawCommandsSendExactlyTheirSixBytes)
{
    auto device = UseScriptedDevice();
    const struct
    {
        const char *button;
        const char *bytes;
    } cases[] = {
        {"btnSetDFU", "FE ED 00 00 00 00"},
        {"btnFormatSD", "FE 04 00 00 00 00"},
        {"SetLastFDDate", "FE E2 12 34 56 78"},
        {"btnEnable100Mbit", "FE 0E 01 01 00 00"},
        {"btnDisable100Mbit", "FE 0E 01 00 00 00"},
        {"btnGetFwVersion", "FE EB 00 00 00 00"},
        {"btnFNOSUSupport", "FE 0F 02 00 00 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        device->ClearLog();
        Click(Button(page, c.button));
        // One click makes exactly one driver call, with no status query or table access around it.
        EXPECT_EQ(device->Operations(), QStringList{"ExchangeBytes"});
        const QList<ScriptedCall> calls = CallsOf(*device, KelvoOp::ExchangeBytes);
        ASSERT_EQ(calls.size(), 1);
        // Compared as text, so upper-case digits and single blanks between the bytes matter too.
        EXPECT_EQ(calls[0].state.TransferBytes, QString::fromLatin1(c.bytes));
        EXPECT_EQ(int(calls[0].state.BinaryConversion), 1);
    }
    // These four bytes fill the places after FE E2 in the SetLastFDDate command; another length
    // would break the six-byte form.
    EXPECT_EQ(TfmExtendedService::LastFDDateKey.size(), 4);
}

TEST_F(ExtendedServicePageTest, SupportAnswersAndTheirTexts)
{
    auto device = UseScriptedDevice();
    // The two queries share the raw command but not the box; this text must survive every OSU
    // query below.
    page.edtFwVersion->setText("kept");
    const struct
    {
        // The first two bytes are skipped and the rest is read as a number, lowest byte first: 01
        // 01 gives 1 + 1 * 256 = 257. Only 0, 1 and 255 have texts of their own; the others are
        // shown in decimal as unknown.
        const char *answer;
        const char *text;
    } cases[] = {
        {"00 0F 01", "0x01, ФН поддерживает ОСУ и ОСУ активна"},
        {"00 0F 00", "0x00, ФН поддерживает ОСУ, режим ОСУ не активен"},
        {"00 0F FF", "0xFF, ФН не поддерживает ОСУ"},
        {"00 0F 05", "5, Неизвестное значение"},
        {"00 0F 01 01", "257, Неизвестное значение"}, // every byte left, little-endian
        {"00 0F", "0x00, ФН поддерживает ОСУ, режим ОСУ не активен"}, // nothing left: 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        Answer(*device, QString::fromLatin1(c.answer));
        Click(Button(page, "btnFNOSUSupport"));
        EXPECT_EQ(page.edtOSUSupport->text(), QString::fromUtf8(c.text));
    }
    // A failed query leaves the box empty, not stale.
    Answer(*device, "FE 37", 55);
    // The box still holds the text of the last case, so finding it empty proves that the failed
    // click cleared it.
    Click(Button(page, "btnFNOSUSupport"));
    EXPECT_EQ(page.edtOSUSupport->text(), "");
    EXPECT_EQ(int(Driver().ResultCode), 55);
    EXPECT_EQ(page.edtFwVersion->text(), "kept");
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ExtendedServicePageTest, BoardFirmwareVersionDropsTwoBytesAndTrims)
{
    auto device = UseScriptedDevice();
    page.edtOSUSupport->setText("kept");
    const struct
    {
        // After FE 00 is dropped, the first answer is a blank, 1.2.3, CR, LF and a zero byte;
        // trimming takes off both ends. The blank inside the second answer stays.
        const char *answer;
        const char *text;
    } cases[] = {
        {"FE 00 20 31 2E 32 2E 33 0D 0A 00", "1.2.3"},
        {"FE 00 C2 E5 F0 F1 E8 FF 20 32", "Версия 2"}, // 1251 text
        {"FE 00", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // Set before each click, since the answer with no text must replace the old content with
        // an empty string.
        page.edtFwVersion->setText("stale");
        Answer(*device, QString::fromLatin1(c.answer));
        Click(Button(page, "btnGetFwVersion"));
        EXPECT_EQ(page.edtFwVersion->text(), QString::fromUtf8(c.text));
    }
    Answer(*device, "FE 37", 55);
    page.edtFwVersion->setText("stale");
    Click(Button(page, "btnGetFwVersion"));
    EXPECT_EQ(page.edtFwVersion->text(), "");
    EXPECT_EQ(page.edtOSUSupport->text(), "kept");
}

TEST_F(ExtendedServicePageTest, ServicePasswordSettingIsKeptProtected)
{
    // Has to come before the first SetServiceWritePassword: the default is returned only while no
    // value is stored.
    EXPECT_EQ(ServiceWritePassword(), EmulatedRegister::DefaultServicePassword);
    SetServiceWritePassword(918273);
    EXPECT_EQ(ServiceWritePassword(), 918273);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TestBenchParamKey()));
    // Reads the raw stored bytes past ServiceWritePassword, to see that the digits do not appear
    // in them as plain text.
    const QByteArray stored = reg.ReadBinaryData("ServicePassword");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("918273"));
    // A value that does not open gives the default.
    ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), false));
    // Plain digits are not in the stored form, so they are not taken as 918273.
    reg.WriteBinaryData("ServicePassword", "918273");
    EXPECT_EQ(ServiceWritePassword(), EmulatedRegister::DefaultServicePassword);
}

// Against the emulated register: the service table takes a switch only under
// the service password, and the FE commands reach the register.
TEST_F(ExtendedServicePageTest, EmulatedRegisterTakesSwitchesUnderTheServicePasswordOnly)
{
    // Without this agreement the first switch below would end with 79 instead of 0.
    EXPECT_EQ(ServiceWritePassword(), Register()->ServicePassword()); // defaults agree
    Click(Button(page, "btnSetNarrowTape"));
    EXPECT_EQ(int(Driver().ResultCode), 0);
    EXPECT_EQ(Register()->TableValue(10, 1, 7).toInt(), 1);
    // The driver's own password is still 30 although the write went out under the service
    // password.
    EXPECT_EQ(int(Driver().Password), 30);
    page.cbLogSettings->setCurrentIndex(3);
    Click(Button(page, "btnSetLogging"));
    EXPECT_EQ(Register()->TableValue(10, 1, 15).toInt(), 3);

    // One above the register's password is enough to be refused. Field 7 then keeps the 1 written
    // by btnSetNarrowTape, where an accepted btnSetWideTape would have made it 0.
    SetServiceWritePassword(Register()->ServicePassword() + 1);
    Click(Button(page, "btnSetWideTape"));
    EXPECT_EQ(int(Driver().ResultCode), 79);
    EXPECT_EQ(Register()->TableValue(10, 1, 7).toInt(), 1);
    EXPECT_EQ(int(Driver().Password), 30);

    // Raw commands and queries.
    Click(Button(page, "btnSetDFU"));
    EXPECT_TRUE(Register()->DFUMode());
    Click(Button(page, "btnEnable100Mbit"));
    EXPECT_TRUE(Register()->Fast100Mbit());
    Click(Button(page, "btnDisable100Mbit"));
    EXPECT_FALSE(Register()->Fast100Mbit());
    Click(Button(page, "SetLastFDDate"));
    EXPECT_EQ(Register()->LastDocumentDateBytes(), TfmExtendedService::LastFDDateKey);
    Click(Button(page, "btnGetFwVersion"));
    EXPECT_EQ(int(Driver().ResultCode), 55); // no modernisation board
    // The blanks around the version are there to be trimmed by the page.
    Register()->SetBoardFirmwareVersion(" УМ 3.1 ");
    Click(Button(page, "btnGetFwVersion"));
    EXPECT_EQ(page.edtFwVersion->text(), "УМ 3.1");
    // Only the bytes after the two-byte head of the answer are given here; the page reads FF as
    // 255.
    Register()->SetOSUSupportAnswer(QByteArray::fromHex("FF"));
    Click(Button(page, "btnFNOSUSupport"));
    EXPECT_EQ(page.edtOSUSupport->text(), "0xFF, ФН не поддерживает ОСУ");
    EXPECT_EQ(answers.Count(), 0);
}

} // namespace
