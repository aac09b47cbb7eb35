/*
 * Checks how the page turns its text fields into tag calls, first the splitting of a text into
 * items and then the traffic of each button. The page tests run on a scripted device and compare
 * the log of a single click, in which assignments to the driver appear next to the operations. The
 * mode decides the form: tags bound to the position are gathered in a structure that is begun,
 * filled and sent, while tags of the document go out one by one.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"

namespace {

TEST(FNAgentSplitTest, ItemsByCase)
{
    // Commas and blanks both separate. A comma directly followed by another or by the end leaves
    // an empty item, yet "a, " gives just one, as the blank after the comma takes that item away.
    // Quotes keep separators inside an item, a doubled quote stands for one, and an unclosed quote
    // runs to the end. A blank text has no items at all.
    const QList<QPair<QString, QStringList>> cases = {
        {"+79001112233, +79004445566", {"+79001112233", "+79004445566"}},
        {"+7 900 1112233", {"+7", "900", "1112233"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {",a", {"", "a"}},
        {"\"ООО \"\"Ромашка\"\", склад\", b", {"ООО \"Ромашка\", склад", "b"}},
        {"\"open quote, to the end", {"open quote, to the end"}},
        {"\t a \r\n", {"a"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &[text, items] : cases)
        EXPECT_EQ(FNAgent::SplitItems(text), items) << text.toStdString();
}

class FNAgentPageTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        device = UseScriptedDevice();
        page = std::make_unique<TfmFNAgent>();
    }

    void TearDown() override
    {
        // The page is destroyed first, while what the base fixture set up is still there.
        page.reset();
        FiscalPageTest::TearDown();
    }

    QList<QCheckBox *> UseBoxes() const
    {
        return {page->chkUse1075, page->chkUse1044, page->chkUse1073, page->chkUse1074, page->chkUse1026,
                page->chkUse1005, page->chkUse1016, page->chkUse1171, page->chkUse1225, page->chkUse1226};
    }

    QStringList ClickAndLog(QPushButton *button)
    {
        // Without clearing, the log would still hold the calls of earlier clicks.
        device->ClearLog();
        Click(button);
        return device->Sequence();
    }

    // The four log entries of one string tag: three assignments and then the operation that uses
    // them, for instance TagNumber=1075, TagType=7, TagValueStr=1, FNSendTag.
    static QStringList Str(int tag, const QString &value, const char *op)
    {
        return {QStringLiteral("TagNumber=%1").arg(tag), "TagType=7", "TagValueStr=" + value, op};
    }

    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<TfmFNAgent> page;
};

TEST_F(FNAgentPageTest, PositionModeBindsEveryTagToThePosition)
{
    // Each box is one bit of the value, so boxes 0 and 6 give 1 + 64 = 65.
    page->chkAgent[0]->setChecked(true);
    page->chkAgent[6]->setChecked(true);
    EXPECT_EQ(ClickAndLog(page->btnFNSendAgentSign),
              QStringList({"TagNumber=1222", "TagType=0", "TagValueInt=65", "FNSendTagOperation"}));

    page->edt1075->setText("+79001112233, +79004445566");
    page->edt1044->setText("Оплата");
    page->edt1073->setText("   ");  // a blank phone sends nothing
    // The blank splits this number, so it goes out as two tags, "+7" and "900". A number meant as
    // one item must not contain blanks.
    page->edt1074->setText("+7 900");
    page->edt1026->clear();         // an empty single value is sent empty
    // A field whose box is off is left out altogether, unlike the empty 1026, which still sends
    // its tag.
    page->chkUse1005->setChecked(false);
    page->edt1016->setText("7700000000");
    // TagID is set to 0 before the structure begins, so that it starts at the top level and not
    // inside another one.
    QStringList agent = {"TagID=0", "TagNumber=1223", "FNBeginSTLVTag"};
    agent << Str(1075, "+79001112233", "FNAddTag") << Str(1075, "+79004445566", "FNAddTag")
          << Str(1044, "Оплата", "FNAddTag") << Str(1074, "+7", "FNAddTag") << Str(1074, "900", "FNAddTag")
          << Str(1026, "", "FNAddTag") << Str(1016, "7700000000", "FNAddTag") << "FNSendSTLVTagOperation";
    EXPECT_EQ(ClickAndLog(page->btnSendAgentData), agent);

    page->edtSupplierINN->setText("123456789012");
    // The supplier's INN has its own button and is sent as a tag of its own, so the supplier
    // structure below does not contain 1226.
    EXPECT_EQ(ClickAndLog(page->btnSendSupplierINN), Str(1226, "123456789012", "FNSendTagOperation"));

    page->edt1171->setText("+71112223344");
    page->edt1225->setText("ООО Поставщик");
    QStringList supplier = {"TagID=0", "TagNumber=1224", "FNBeginSTLVTag"};
    supplier << Str(1171, "+71112223344", "FNAddTag") << Str(1225, "ООО Поставщик", "FNAddTag")
             << "FNSendSTLVTagOperation";
    EXPECT_EQ(ClickAndLog(page->btnSendSupplierData), supplier);
}

TEST_F(FNAgentPageTest, DocumentModeSendsSeparateDocumentTags)
{
    page->show();
    page->rbTagsDocument->setChecked(true);
    // The INN and the supplier's name go with a position only, so document mode disables their
    // controls.
    EXPECT_FALSE(page->edtSupplierINN->isEnabled());
    EXPECT_FALSE(page->btnSendSupplierINN->isEnabled());
    EXPECT_FALSE(page->edt1225->isEnabled());
    EXPECT_FALSE(page->chkUse1225->isEnabled());

    // No agent box is checked here, and the sign is sent all the same with the value 0. Document
    // mode also changes the tag number from 1222 to 1057.
    EXPECT_EQ(ClickAndLog(page->btnFNSendAgentSign),
              QStringList({"TagNumber=1057", "TagType=0", "TagValueInt=0", "FNSendTag"}));
    page->edt1075->setText("1,2");
    // These would put tags of their own into the log; 1026, for one, is sent even when it is
    // empty.
    for (QCheckBox *use : {page->chkUse1044, page->chkUse1073, page->chkUse1074, page->chkUse1026, page->chkUse1005})
        use->setChecked(false);
    page->edt1016->setText("7700000000");
    QStringList agent;
    agent << Str(1075, "1", "FNSendTag") << Str(1075, "2", "FNSendTag") << Str(1016, "7700000000", "FNSendTag");
    EXPECT_EQ(ClickAndLog(page->btnSendAgentData), agent);
    // The supplier's name stays out of the document.
    page->edt1171->setText("+71112223344");
    page->edt1225->setText("ООО Поставщик");
    EXPECT_EQ(ClickAndLog(page->btnSendSupplierData), Str(1171, "+71112223344", "FNSendTag"));
    // After an action every button is back, the INN's too.
    EXPECT_TRUE(page->btnSendSupplierINN->isEnabled());
    page->rbTagsPosition->setChecked(true);
    EXPECT_TRUE(page->edtSupplierINN->isEnabled() && page->edt1225->isEnabled() && page->chkUse1225->isEnabled());
}

// With every box off, position mode must not even begin a structure, since an empty one would
// remain open or be sent. The agent sign's button is left out because no use box governs it.
TEST_F(FNAgentPageTest, UnusedFieldsCallNothing)
{
    for (QCheckBox *use : UseBoxes())
        use->setChecked(false);
    for (bool document : {false, true}) {
        SCOPED_TRACE(document);
        page->rbTagsDocument->setChecked(document);
        page->rbTagsPosition->setChecked(!document);
        for (QPushButton *b : {page->btnSendAgentData, page->btnSendSupplierINN, page->btnSendSupplierData})
            EXPECT_EQ(ClickAndLog(b), QStringList()) << b->objectName().toStdString();
    }
}

// The first failed call ends the action; the next structure never nests in
// the one it left open.
TEST_F(FNAgentPageTest, AFailedAddEndsTheActionAndTheNextStructureBeginsAfresh)
{
    page->edt1075->setText("1, 2");
    // The first phone is added and the second one fails with 51.
    device->SetResults(KelvoOp::FNAddTag, {0, 51});
    // Gives the begun structure an identifier, so the driver still points at it after the failure.
    device->OnCall(KelvoOp::FNBeginSTLVTag, [](KelvoState &s) {
        s.TagID = 7;
        return 0;
    });
    const QStringList log = ClickAndLog(page->btnSendAgentData);
    // The last four entries are the failed call itself, so neither a further tag nor the sending
    // came after it.
    EXPECT_EQ(log.mid(log.size() - 4), Str(1075, "2", "FNAddTag"));
    EXPECT_EQ(device->CallCount(KelvoOp::FNSendSTLVTagOperation), 0);
    EXPECT_EQ(int(Driver().TagID), 7);
    // The driver still held 7 here, so the leading TagID=0 is what keeps the supplier structure
    // out of the abandoned one.
    EXPECT_EQ(ClickAndLog(page->btnSendSupplierData).mid(0, 3),
              QStringList({"TagID=0", "TagNumber=1224", "FNBeginSTLVTag"}));
    // When the beginning itself fails, no tag is added, as there is no structure to hold it.
    device->SetResults(KelvoOp::FNBeginSTLVTag, {2});
    EXPECT_EQ(ClickAndLog(page->btnSendAgentData), QStringList({"TagID=0", "TagNumber=1223", "FNBeginSTLVTag"}));
}

} // namespace
