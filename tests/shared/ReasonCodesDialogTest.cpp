/*
 * Checks the dialog that shows a 32-bit reason code as a list of tick boxes. Each box carries its
 * bit number as a tag: SetCode ticks boxes from the bits and GetCode builds the number from the
 * ticks, so bits without a box are lost on the way. The tests also cover ticks kept between two
 * dialogs, the ways of closing, and wheel scrolling. The fixture clears the tests' registry key
 * around each test.
 */
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "shared/fmuReasonCodes.h"

namespace {

class ReasonCodesDialogTest : public ::testing::Test
{
protected:
    // Cleared before as well as after, so that values left by a run that broke off cannot reach
    // this test.
    void SetUp() override { ClearKey(); }
    void TearDown() override { ClearKey(); }
    static void ClearKey()
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests"));
    }
};

TEST_F(ReasonCodesDialogTest, BoxesFollowTheTable)
{
    TfmReasonCodes dlg(nullptr, false);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("fmReasonCodes"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Коды причин изменения сведений о ККТ"));
    for (int i = 0; i < ReasonCodeCount; ++i) {
        auto *box = dlg.findChild<QCheckBox *>(QStringLiteral("chk%1").arg(i));
        ASSERT_NE(box, nullptr) << i;
        // Boxes 0 to 21 stand for the bits of the same number and box 22 for bit 31. The number in
        // a caption is the bit plus one, so chk22 reads 32.
        EXPECT_EQ(GetTag(box), i < 22 ? i : 31);
        EXPECT_EQ(dlg.FindCheckBox(GetTag(box)), box);
    }
    EXPECT_EQ(dlg.findChild<QCheckBox *>("chk0")->text(), QStringLiteral("1. Замена фискального накопителя"));
    EXPECT_EQ(dlg.findChild<QCheckBox *>("chk21")->text(), QStringLiteral("22. Изменение версии ФФД"));
    EXPECT_EQ(dlg.findChild<QCheckBox *>("chk22")->text(), QStringLiteral("32. Иные причины"));
    EXPECT_EQ(dlg.FindCheckBox(22), nullptr);
    EXPECT_EQ(dlg.FindCheckBox(30), nullptr);
}

TEST_F(ReasonCodesDialogTest, CodeRoundTripsThroughTheBoxes)
{
    struct Case
    {
        uint32_t set;
        uint32_t get;
        QStringList ticked;
    };
    // Bits 0 to 21 and bit 31 have boxes, which gives the mask 0x803FFFFF for the all-ones case.
    // 0x24 is 32 + 4, so bits 5 and 2.
    const Case cases[] = {
        {0, 0, {}},
        {0xFFFFFFFFu, 0x803FFFFFu, {}},
        {0x80000001u, 0x80000001u, {"chk0", "chk22"}},
        {0x00C00000u, 0, {}}, // bits 22 and 23 have no box
        {0x00000024u, 0x24, {"chk2", "chk5"}},
    };
    TfmReasonCodes dlg(nullptr, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        // The same dialog serves all cases, so SetCode must also clear boxes: a tick left from the
        // all-ones case would show in the next one.
        dlg.SetCode(c.set);
        EXPECT_EQ(dlg.GetCode(), c.get);
        // The all-ones case ticks each box; its result is checked by the number alone.
        if (c.set != 0xFFFFFFFFu) {
            QStringList ticked;
            for (QCheckBox *box : dlg.findChildren<QCheckBox *>())
                if (box->isChecked())
                    ticked << box->objectName();
            // Sorted by name so that the order in which the boxes were created does not matter.
            ticked.sort();
            EXPECT_EQ(ticked, c.ticked);
        }
    }
}

TEST_F(ReasonCodesDialogTest, BitHelpersWrapAt32)
{
    uint32_t v = 0;
    // 33 and 65 both leave 1 when divided by 32, so they mean bit 1, whose value is 2.
    fmuReasonCodes::SetBit(v, 33);
    EXPECT_EQ(v, 2u);
    EXPECT_TRUE(fmuReasonCodes::TestBit(v, 1));
    EXPECT_TRUE(fmuReasonCodes::TestBit(v, 65));
    EXPECT_FALSE(fmuReasonCodes::TestBit(v, 0));
}

TEST_F(ReasonCodesDialogTest, TicksSurviveAnotherRun)
{
    {
        TfmReasonCodes dlg;
        // Bits 1, 8 and 31. The dialog is destroyed at the end of this scope, before the next one
        // is created.
        dlg.SetCode(0x80000102u);
    }
    TfmReasonCodes dlg;
    EXPECT_EQ(dlg.GetCode(), 0x80000102u);

    TfmReasonCodes wizard(nullptr, false); // keeps nothing
    EXPECT_EQ(wizard.GetCode(), 0u);
}

TEST_F(ReasonCodesDialogTest, OkAcceptsAndTheCloseBoxDoesNot)
{
    TfmReasonCodes dlg(nullptr, false);
    dlg.SetCode(1);
    // Queued before exec, which blocks; the lambda runs in the dialog's own event loop and ends
    // it.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.findChild<QCheckBox *>("chk3")->setChecked(true);
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    // Bit 0 from SetCode and bit 3 from the tick: 1 + 8 = 9.
    EXPECT_EQ(dlg.GetCode(), 9u);

    // The same dialog runs again, so an Accepted left over from the first run would be noticed.
    QTimer::singleShot(0, &dlg, [&] { dlg.close(); });
    EXPECT_NE(dlg.exec(), QDialog::Accepted);
}

TEST_F(ReasonCodesDialogTest, ShiftWheelScrollsSideways)
{
    TfmReasonCodes dlg(nullptr, false);
    dlg.resize(736, 200);
    dlg.scrlbx->widget()->setMinimumWidth(1500); // give the box something to scroll sideways
    dlg.show();
    QScrollBar *v = dlg.scrlbx->verticalScrollBar();
    QScrollBar *h = dlg.scrlbx->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0);
    // Both bars start away from their ends, so a turn either way has room to move them.
    v->setValue(200);
    h->setValue(200);

    // The turn is taken off the bar's value one for one: 200 - 120 = 80. With Shift, -120 moves
    // the other bar to 320.
    dlg.FormMouseWheel(Qt::NoModifier, 120);
    EXPECT_EQ(v->value(), 80);
    EXPECT_EQ(h->value(), 200);
    dlg.FormMouseWheel(Qt::ShiftModifier, -120);
    EXPECT_EQ(v->value(), 80);
    EXPECT_EQ(h->value(), 320);

    // A turn over the bottom panel reaches the form (a real one climbs up
    // from the button; a synthesized one does not): the list scrolls as well.
    QPointF at(dlg.pnlBotton->geometry().center());
    QWheelEvent wheel(at, dlg.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dlg, &wheel);
    EXPECT_EQ(v->value(), 200);
    EXPECT_EQ(h->value(), 320);
}

} // namespace
