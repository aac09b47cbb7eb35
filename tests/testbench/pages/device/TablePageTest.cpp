/*
 * Drives the table page and the tables editor: reading and writing single fields, showing
 * structures, resetting, and exporting and importing a file. A test picks the cell with At,
 * presses a button through Run and compares the memo lines, then checks the driver's result code
 * or the register's stored value. TablePageTest works against the emulated register, so values
 * really change there. TableCallsTest swaps in a scripted device to see the exact order of
 * property assignments and calls.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kelvo/fmuKelvoTables.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmTable.h"
#include "testbench/pages/device/fmuDeviceStatus.h"

namespace {

class TablePageTest : public PageTest
{
protected:
    // The arguments go table, row, field, the same order as in the register's TableValue and
    // SetTableValue.
    void At(int table, int row, int field)
    {
        page.seTableNumber->setValue(table);
        page.seRowNumber->setValue(row);
        page.seFieldNumber->setValue(field);
    }

    // The memo is filled with "old" first, so an empty result proves that the page cleared it and
    // did not merely add nothing.
    QStringList Run(const char *button)
    {
        page.Memo->setPlainText(QStringLiteral("old"));
        Click(Button(page, button));
        return Lines(page.Memo);
    }

    QString FilePath(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Removes the folder and the exported files when the fixture is destroyed.
    QTemporaryDir dir;
    TfmTable page;
};

TEST_F(TablePageTest, TableStructureShowsTheCounts)
{
    At(17, 1, 1);
    EXPECT_EQ(Run("btnGetTableStruct"),
              QStringList({"Название таблицы: Региональные настройки", "Количество рядов: 1", "Количество полей: 28"}));
    // There is no table 99: the driver reports 93 and the memo ends up empty.
    At(99, 1, 1);
    EXPECT_EQ(Run("btnGetTableStruct"), QStringList());
    EXPECT_EQ(int(Driver().ResultCode), 93);
}

TEST_F(TablePageTest, ReadOfAnUnsignedFieldShowsItsLimitsAndValueUnsigned)
{
    // The cast stores the bit pattern of -1; the page must show it as the unsigned 4294967295, the
    // largest value of a 4-byte field.
    Register()->SetTableValue(17, 1, 12, int(0xFFFFFFFFu));
    At(17, 1, 12);
    EXPECT_EQ(Run("btnReadTable"),
              QStringList({"Название поля: Печать реквизитов", "Тип поля: число", "Размер поля: 4",
                           "Мин. значение: 0", "Макс. значение: 4294967295"}));
    EXPECT_EQ(page.edtValue->text(), "4294967295");

    // The structure button gives the same five lines as the read, so the limits do not depend on
    // reading a value.
    EXPECT_EQ(Run("btnGetFieldStruct"),
              QStringList({"Название поля: Печать реквизитов", "Тип поля: число", "Размер поля: 4",
                           "Мин. значение: 0", "Макс. значение: 4294967295"}));
}

TEST_F(TablePageTest, ReadOfATextFieldFillsTheValueWithoutLimitLines)
{
    At(2, 30, 2);
    // A text field has no minimum or maximum, so the memo stops after the size line.
    EXPECT_EQ(Run("btnReadTable"), QStringList({"Название поля: Имя", "Тип поля: строка", "Размер поля: 21"}));
    EXPECT_EQ(page.edtValue->text(), "СИС. АДМИНИСТРАТОР");
}

TEST_F(TablePageTest, WriteSendsTheTextAndReportsTheFieldIndented)
{
    At(1, 1, 4);
    page.edtValue->setText(QStringLiteral("12"));
    // The lines are compared with their leading spaces: the title comes first, and the name and
    // size lines carry an indent of four.
    EXPECT_EQ(Run("btnWriteTable"),
              QStringList({"Структура поля:", "    Название поля: Яркость печати", "Тип поля: число",
                           "    Размер поля: 1", "Мин. значение: 1", "Макс. значение: 15"}));
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 12);
    EXPECT_EQ(page.edtValue->text(), "12");
}

TEST_F(TablePageTest, RefusedWritesShowNothingAndKeepTheValue)
{
    // Field 4 of table 1 takes 1..15 and the name field holds 21 characters, so 16, 0 and the
    // 22-character text each miss the limit by one.
    const struct
    {
        int table, row, field;
        const char *value;
    } cases[] = {
        {1, 1, 4, "16"},     // above the maximum
        {1, 1, 4, "0"},      // below the minimum
        {1, 1, 4, "abc"},    // not a number
        {2, 30, 2, "1234567890123456789012"}, // longer than the field
    };
    for (const auto &c : cases) {
        // Read anew for each case, so the check does not depend on what the register holds at the
        // start.
        const QVariant before = Register()->TableValue(c.table, c.row, c.field);
        At(c.table, c.row, c.field);
        page.edtValue->setText(QString::fromUtf8(c.value));
        EXPECT_EQ(Run("btnWriteTable"), QStringList()) << c.value;
        EXPECT_EQ(int(Driver().ResultCode), 51) << c.value;
        // The refused text stays in the edit for the user to correct.
        EXPECT_EQ(page.edtValue->text(), QString::fromUtf8(c.value));
        EXPECT_EQ(Register()->TableValue(c.table, c.row, c.field), before) << c.value;
    }
}

TEST_F(TablePageTest, ResetAsksFirstAndNoCallsNothing)
{
    // 3 differs from the initial 8, so both outcomes show: 3 stays after No, and 8 comes back
    // after Yes.
    Register()->SetTableValue(1, 1, 4, 3);
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    answers.PushButton(IDNO);
    Click(Button(page, "btnInitTable"));
    const Dialogs::DialogRequest asked = answers.Last();
    EXPECT_EQ(asked.text, "Вы уверены?");
    EXPECT_EQ(asked.caption, "Инициализировать таблицы");
    EXPECT_EQ(asked.flags, unsigned(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 3);
    EXPECT_TRUE(Button(page, "btnInitTable")->isEnabled());

    answers.PushButton(IDYES);
    Click(Button(page, "btnInitTable"));
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 8);
}

TEST_F(TablePageTest, ExportThenImportRestoresAChangedField)
{
    // The button opens a save dialog, and the one name it fills in serves both export and import.
    answers.PushFile(FilePath("tables.csv"));
    Click(Button(page, "btnOpenFile"));
    const Dialogs::DialogRequest asked = answers.Last();
    EXPECT_EQ(asked.kind, Dialogs::DialogKind::SaveFile);
    EXPECT_EQ(asked.defaultExt, "csv");
    EXPECT_EQ(asked.filter, "CSV (*.csv)|*.csv|ALL (*.*)|*.*");
    EXPECT_EQ(page.edtFileName->text(), FilePath("tables.csv"));

    // The text holds a comma, a backslash and a line break, the characters that would split or
    // corrupt a comma-separated line unless they are escaped on export and restored on import.
    Register()->SetTableValue(2, 3, 2, QStringLiteral("Ив, \\ к\r\nстрока"));
    Click(Button(page, "btnExportTables"));
    ASSERT_EQ(int(Driver().ResultCode), 0);
    // Changed after the export, so only the import can bring back 8 and the earlier text.
    Register()->SetTableValue(1, 1, 4, 2);
    Register()->SetTableValue(2, 3, 2, QStringLiteral("другой"));
    Click(Button(page, "btnImportTables"));
    ASSERT_EQ(int(Driver().ResultCode), 0) << QString(Driver().ResultCodeDescription).toStdString();
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 8);
    EXPECT_EQ(Register()->TableValue(2, 3, 2).toString(), "Ив, \\ к\r\nстрока");
}

TEST_F(TablePageTest, BadImportFileChangesNoTableAndNamesTheLine)
{
    page.edtFileName->setText(FilePath("tables.csv"));
    Click(Button(page, "btnExportTables"));
    QFile file(FilePath("tables.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Real exported lines follow the bad one in each case, so the bad line is the only reason for
    // a refusal.
    const QByteArray good = file.readAll();
    file.close();

    // Each line breaks a different check: too few parts, a number that is none, an absent table,
    // row or field, a value out of range. The last literal is \q in the file; it counts as a bad
    // value, not as a bad format.
    const struct
    {
        const char *line;
        const char *why;
    } cases[] = {
        {"1,1,4", "неверный формат"},
        {"x,1,4,3", "неверный формат"},
        {"99,1,1,0", "нет таблицы 99"},
        {"1,2,1,0", "нет ряда 2"},
        {"1,1,9,0", "нет поля 9"},
        {"1,1,4,16", "значение не подходит полю"},
        {"2,1,2,\\q", "значение не подходит полю"},
    };
    for (const auto &c : cases) {
        // A change on the first line that must not land, the bad line third.
        QByteArray data = "1,1,4,2\n1,1,3,0\n" + QByteArray(c.line) + "\n" + good;
        // Truncating drops the previous case's data, and closing the file afterwards flushes it
        // before the page opens it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        Click(Button(page, "btnImportTables"));
        EXPECT_EQ(int(Driver().ResultCode), KELVO_E_FILEFORMAT) << c.line;
        EXPECT_EQ(QString(Driver().ResultCodeDescription),
                  QStringLiteral("Ошибка в файле таблиц, строка 3: ") + QString::fromUtf8(c.why))
            << c.line;
        // 8 and 1 are the values from before the import. The first two lines would have made them
        // 2 and 0, so a file with one bad line is refused as a whole.
        EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 8) << c.line;
        EXPECT_EQ(Register()->TableValue(1, 1, 3).toInt(), 1) << c.line;
    }
}

TEST_F(TablePageTest, MissingOrUnwritableFileGetsAnError)
{
    // An empty name is an access error in both directions, and an export does not create missing
    // folders.
    const struct
    {
        const char *button;
        QString name;
    } cases[] = {
        {"btnImportTables", FilePath("missing.csv")},
        {"btnImportTables", QString()},
        {"btnExportTables", FilePath("no/such/folder/t.csv")},
        {"btnExportTables", QString()},
    };
    for (const auto &c : cases) {
        page.edtFileName->setText(c.name);
        Click(Button(page, c.button));
        EXPECT_EQ(int(Driver().ResultCode), KELVO_E_FILEACCESS) << c.button << " " << c.name.toStdString();
    }
}

TEST_F(TablePageTest, EditorRefusesAValueOutOfRange)
{
    TfmDeviceStatus status;
    QStringList refused;
    // The hook receives the editor while the click is handled and acts as the user; the strings
    // are collected for comparison afterwards.
    TKelvo::SetShowTablesHook([&](TfmKelvoTables &dialog) {
        EXPECT_EQ(dialog.lstTables->item(0)->text(), "1. Тип и режим кассы");
        dialog.lstTables->setCurrentRow(0);
        // Grid indexes start at 0, so item(0, 3) is row 1, field 4, the same cell that
        // TableValue(1, 1, 4) reads below.
        EXPECT_EQ(dialog.grdValues->item(0, 3)->text(), "8");
        dialog.grdValues->item(0, 3)->setText(QStringLiteral("99"));
        // By now the cell is back at 8: the editor undoes the refused 99 at once and explains it
        // in the status label.
        refused.append(dialog.grdValues->item(0, 3)->text());
        refused.append(dialog.lblStatus->text());
        dialog.grdValues->item(0, 3)->setText(QStringLiteral("9"));
        return 0;
    });
    Click(status.btnTables);
    // The hook is static and holds references to locals of this test, so it must be cleared before
    // they go out of scope.
    TKelvo::SetShowTablesHook({});
    EXPECT_EQ(refused, QStringList({"8", "Значение вне диапазона 1..15"}));
    // One message for 99 and none for the accepted 9.
    EXPECT_EQ(answers.Texts(), QStringList({"Значение вне диапазона 1..15"}));
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 9);
}

TEST_F(TablePageTest, EditorGoesFromThisPageToo)
{
    // Expectations inside a hook that is not called would pass unnoticed; the counter proves that
    // it ran once.
    int shown = 0;
    TKelvo::SetShowTablesHook([&](TfmKelvoTables &dialog) {
        ++shown;
        EXPECT_EQ(dialog.parentWidget(), page.window());
        return 0;
    });
    Click(Button(page, "btnShowTablesDlg"));
    TKelvo::SetShowTablesHook({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(int(Driver().ResultCode), 0);
}

class TableCallsTest : public TablePageTest
{
protected:
    // The page is a fixture member and therefore exists before SetUp, so it is an already built
    // page that meets the scripted device.
    void SetUp() override
    {
        TablePageTest::SetUp();
        device = UseScriptedDevice();
    }
    std::shared_ptr<ScriptedDevice> device;
};

TEST_F(TableCallsTest, NumbersGoAsTypedInTheirOrder)
{
    device->SetModelParam(72, 14);
    At(18, 2, 3);
    Run("btnReadTable");
    // The page assigns the field before the row, although At takes the row first. Sequence records
    // assignments along with calls, so a reordering fails here.
    EXPECT_EQ(device->Sequence(), QStringList({"TableNumber=18", "FieldNumber=3", "RowNumber=2", "ReadTable"}));

    device->ClearLog();
    page.edtValue->setText(QStringLiteral("7"));
    Run("btnWriteTable");
    // The value travels as text, and it is assigned after the cell has been chosen and before the
    // call.
    EXPECT_EQ(device->Sequence(),
              QStringList({"TableNumber=18", "FieldNumber=3", "RowNumber=2", "ValueOfFieldString=7", "WriteTable"}));
}

TEST_F(TableCallsTest, FailedReadLeavesMemoEmptyAndValueAsItWas)
{
    // With the read failing, Run's "old" must vanish while the value edit keeps its text.
    device->SetResults(KelvoOp::ReadTable, {93});
    page.edtValue->setText(QStringLiteral("keep"));
    EXPECT_EQ(Run("btnReadTable"), QStringList());
    EXPECT_EQ(page.edtValue->text(), "keep");
}

} // namespace
