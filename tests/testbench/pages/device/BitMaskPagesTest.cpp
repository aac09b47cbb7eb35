/*
 * Tests two pages that show one number from a device table as a column of check boxes, one per
 * bit. Reading fills the edit and ticks the boxes, ticking a box recomputes the edit, and only the
 * write button changes the table. Box() and Ticked() find the boxes by object name, and GetTag()
 * gives the bit a box stands for.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmMinimizeEF.h"
#include "testbench/pages/device/TfmPrintCheckAttributeParams.h"

namespace {

// Throws instead of returning null, so a wrong name fails the test with a message rather than
// crashing it.
QCheckBox *Box(const QWidget &page, const QString &name)
{
    auto *box = page.findChild<QCheckBox *>(name, Qt::FindDirectChildrenOnly);
    if (!box)
        throw std::runtime_error("no box " + name.toStdString());
    return box;
}

// Names come in the order of the page's children, so the expected lists must follow that order
// too.
QStringList Ticked(const QWidget &page)
{
    QStringList names;
    for (const QCheckBox *box : page.findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        if (box->isChecked())
            names.append(box->objectName());
    return names;
}

TEST_F(PageTest, PrintAttributesReadTicksTheBitsWithoutRecomputing)
{
    TfmPrintCheckAttributeParams page;
    // 1029 = 1024 + 4 + 1, which is bits 10, 2 and 0.
    Register()->SetTableValue(17, 1, 12, 1029);
    int changes = 0;
    QObject::connect(page.edtValue, &QLineEdit::textChanged, [&changes] { ++changes; });
    Click(Button(page, "btnReadValue"));
    EXPECT_EQ(page.edtValue->text(), "1029");
    // One change means that ticking the boxes during a read did not recompute the edit for each
    // box.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Ticked(page), QStringList({"chkAttribute0", "chkAttribute2", "chkAttribute10"}));

    // Ticking changes the value at once; the device sees it on "Записать" only.
    QTest::mouseClick(Box(page, "chkAttribute18"), Qt::LeftButton);
    EXPECT_EQ(page.edtValue->text(), QString::number(1029 + (1 << 18)));
    EXPECT_EQ(Register()->TableValue(17, 1, 12).toInt(), 1029);
    Click(Button(page, "btnWriteValue"));
    EXPECT_EQ(Register()->TableValue(17, 1, 12).toInt(), 1029 + (1 << 18));
}

TEST_F(PageTest, MinimizeWritesOnlyTheBitsOfItsBoxes)
{
    TfmMinimizeEF page;
    Register()->SetTableValue(17, 1, 28, 65); // bit 6 has no box
    Click(Button(page, "btnReadValue"));
    EXPECT_EQ(page.edtValue->text(), "65");
    EXPECT_EQ(Ticked(page), QStringList({"chkBit0"}));
    Click(Button(page, "btnWriteValue"));
    // The 64 is lost: the written number is built from the ticked boxes, not from the 65 in the
    // edit.
    EXPECT_EQ(Register()->TableValue(17, 1, 28).toInt(), 1);
}

TEST_F(PageTest, BitMaskCaptionsAndTags)
{
    TfmMinimizeEF minimize;
    TfmPrintCheckAttributeParams attributes;
    const struct
    {
        // A reference, because widgets cannot be copied; both pages outlive the table.
        const QWidget &page;
        const char *box;
        int tag;
        const char *caption;
    } cases[] = {
        {minimize, "chkBit0", 0, "Не формировать тег 1048  \"Наименование пользователя\""},
        {minimize, "chkBit10", 10, "Не формировать тег 1199 \"Ставка НДС\""},
        {minimize, "chkBit12", 12, "Формировать тег 1200 \"Сумма НДС за предмет расчета\""},
        {attributes, "chkAttribute7", 7,
         " (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком"},
        {attributes, "chkAttribute18", 18, "(1228) (ФФД 1.2) Печатать ИНН покупателя"},
    };
    for (const auto &c : cases) {
        QCheckBox *box = Box(c.page, QString::fromLatin1(c.box));
        EXPECT_EQ(GetTag(box), c.tag) << c.box;
        EXPECT_EQ(box->text(), QString::fromUtf8(c.caption)) << c.box;
    }
    // Nine boxes although the tags reach at least 12, so the bits have gaps and a box's position
    // does not give its bit.
    EXPECT_EQ(minimize.findChildren<QCheckBox *>().size(), 9);
    EXPECT_EQ(attributes.findChildren<QCheckBox *>().size(), 19);
}

TEST_F(PageTest, BitMaskFailedReadKeepsTheBoxes)
{
    auto device = UseScriptedDevice();
    device->SetResults(KelvoOp::ReadTable, {93});
    TfmMinimizeEF page;
    // Bit 3 is worth 8. The failed read must leave both this tick and the number in place.
    QTest::mouseClick(Box(page, "chkBit3"), Qt::LeftButton);
    Click(Button(page, "btnReadValue"));
    EXPECT_EQ(page.edtValue->text(), "8");
    EXPECT_EQ(Ticked(page), QStringList({"chkBit3"}));
    EXPECT_EQ(device->Sequence(), QStringList({"RowNumber=1", "TableNumber=17", "FieldNumber=28", "ReadTable"}));
}

} // namespace
