/*
 * Runs the tax mapping page against a scripted device, so that the table reads and writes it
 * issues can be compared call by call. The fixture answers ReadTable from FValues by row number,
 * and the tests look at the outcome through Selection for the combo boxes and Writes for the
 * logged WriteTable calls. The driver's two passwords are set apart, so the log shows which of
 * them a write used. A counter on the page notifier checks that reading and writing the table
 * announce no change.
 */
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "testbench/frame/untPages.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuTaxMapping.h"

namespace {

class TaxMappingTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        device = UseScriptedDevice();
        // A row missing from FValues reads as 0, and the returned 0 reports success to the page.
        device->OnCall(KelvoOp::ReadTable, [this](KelvoState &s) {
            s.ValueOfFieldInteger = FValues.value(s.RowNumber, 0);
            return 0;
        });
        // The two passwords differ so that a write logged with 4321 proves the page switched to
        // the administrator's before calling.
        Driver().SysAdminPassword = 4321;
        Driver().Password = 1;
        starts = 0;
        PageNotifier().OnChange = [this](QObject *, TChangeType) { ++starts; };
    }
    void TearDown() override
    {
        // The handler captures this, so it has to be gone before the fixture is destroyed.
        PageNotifier().OnChange = {};
        PageTest::TearDown();
    }

    QList<int> Selection() const
    {
        // Row 1 lands at position 0 of the list, and a combo box with nothing selected contributes
        // -1.
        QList<int> r;
        for (int row = 1; row <= 10; ++row)
            r.append(page.GetComboByIndex(row)->currentIndex());
        return r;
    }

    // The rows and values WriteTable was called with, under which password.
    QStringList Writes() const
    {
        QStringList r;
        for (const ScriptedCall &c : device->Calls())
            if (c.op == KelvoOp::WriteTable)
                r.append(QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(c.state.TableNumber)
                             .arg(c.state.RowNumber)
                             .arg(c.state.FieldNumber)
                             .arg(c.state.ValueOfFieldInteger)
                             .arg(c.state.Password));
        return r;
    }

    std::shared_ptr<ScriptedDevice> device;
    // Row 2 has a high byte on purpose: 0x102 has the low byte 2 and so selects index 1. Row 3
    // holds the 0 that selects nothing.
    QMap<int, int> FValues{{1, 3}, {2, 0x102}, {3, 0}, {4, 12}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
    int starts = 0;
    TfmTaxMapping page;
};

TEST_F(TaxMappingTest, ShowingReadsTheTenRowsInOrder)
{
    page.show();
    QStringList reads;
    for (const ScriptedCall &c : device->Calls())
        if (c.op == KelvoOp::ReadTable)
            reads.append(QStringLiteral("%1.%2.%3").arg(c.state.TableNumber).arg(c.state.RowNumber).arg(c.state.FieldNumber));
    EXPECT_EQ(reads, QStringList({"6.1.3", "6.2.3", "6.3.3", "6.4.3", "6.5.3", "6.6.3", "6.7.3", "6.8.3", "6.9.3",
                                  "6.10.3"}));
    // Low byte minus one; 0 selects nothing.
    EXPECT_EQ(Selection(), QList<int>({2, 1, -1, 11, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(starts, 0);
}

TEST_F(TaxMappingTest, FailedReadLeavesTheRemainingRows)
{
    // Index 0 is a value none of the first three rows reads as, so rows that were filled can be
    // told from rows left alone.
    for (int row = 1; row <= 10; ++row)
        page.GetComboByIndex(row)->setCurrentIndex(0);
    // The fourth read fails with 51, so rows 1 to 3 are already shown and row 4 onwards keeps its
    // 0. No message is expected.
    device->SetResults(KelvoOp::ReadTable, {0, 0, 0, 51});
    page.show();
    EXPECT_EQ(Selection(), QList<int>({2, 1, -1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(device->CallCount(KelvoOp::ReadTable), 4);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(TaxMappingTest, DefaultsWriteOneToTenUnderTheAdministratorPassword)
{
    Click(page.Button2);
    QStringList expected;
    // Both %1 places take the row number, so row 4 must be written as 6:4:3:4:4321 whatever the
    // combo boxes show.
    for (int row = 1; row <= 10; ++row)
        expected.append(QStringLiteral("6:%1:3:%1:4321").arg(row));
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(answers.Count(), 0);
    // The page leaves the administrator password in the driver instead of putting the earlier 1
    // back.
    EXPECT_EQ(int(Driver().Password), 4321);
    EXPECT_TRUE(page.Button1->isEnabled());
    EXPECT_EQ(starts, 0);
}

TEST_F(TaxMappingTest, WriteStopsAtTheFirstFailure)
{
    page.show();
    device->ClearLog();
    device->SetResults(KelvoOp::WriteTable, {0, 0, 79});
    Click(page.Button1);
    // What is written is the index plus one: index 2 gives 3, and no selection gives 0. Row 2 was
    // read as 0x102 and goes back as 2, without its high byte. The failing third call is logged
    // too.
    EXPECT_EQ(Writes(), QStringList({"6:1:3:3:4321", "6:2:3:2:4321", "6:3:3:0:4321"}));
    EXPECT_EQ(answers.Texts(), QStringList({"Ошибка записи."}));
    EXPECT_EQ(answers.Last().flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_EQ(int(Driver().Password), 4321);

    answers.Clear();
    device->ClearLog();
    // The three scripted results are used up by now, so this run gets through all ten rows.
    Click(page.Button1);
    EXPECT_EQ(Writes().size(), 10);
    EXPECT_EQ(answers.Texts(), QStringList({"Успешно."}));
    EXPECT_EQ(starts, 0);
}

TEST_F(TaxMappingTest, HiddenControlsExistAndStayHidden)
{
    page.show();
    for (const char *name : {"Label11", "Label12", "ComboBox11", "ComboBox12", "Label13", "Shape1", "Shape12"}) {
        QWidget *w = page.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
    }
    EXPECT_EQ(page.Label13->text(), "* Не допускается установка одинаковой ставки для разных налогов");
    EXPECT_EQ(GetTag(page.findChild<QWidget *>("Shape12")), 112);
    EXPECT_EQ(page.GetComboByIndex(11)->objectName(), "ComboBox11");
    // An index without a combo box yields null, so callers can test for it.
    EXPECT_EQ(page.GetComboByIndex(101), nullptr);
    EXPECT_EQ(page.GetComboByIndex(1)->count(), 12);
    EXPECT_EQ(page.findChild<QLabel *>("Label4")->text(), "БЕЗ НДС");
}

} // namespace
