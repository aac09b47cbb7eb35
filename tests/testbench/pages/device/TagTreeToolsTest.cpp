/*
 * Builds tag trees through the modal tag dialog, sends them and checks captions, refusals and the
 * resulting device calls or TLV bytes. Add is the common path: it selects a parent, arms a handler
 * that fills in the dialog and clicks the add button. Scripted devices show the order of calls and
 * how handles pass from parent to child, while the emulated register shows the finished structure.
 * The long data exchange, the encryption and the hidden state of the tools are covered as well.
 * SetUp and TearDown set and clear two program-wide hooks around each test.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuExtendedService.h"
#include "testbench/pages/device/tagsetting.h"

namespace {

// The hidden tools of the extended service page, with the program's one tag
// dialog and a count of the page's start and stop events.
class TagTreeToolsTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The program keeps its tag dialog in a global pointer, so the fixture's own dialog stands
        // in for it here.
        TagSettingForm = &dialog;
        PageNotifier().OnChange = [this](QObject *, TChangeType) { ++notified; };
    }

    void TearDown() override
    {
        // The handler captures this fixture, which is destroyed after the test, so it must not
        // stay installed.
        PageNotifier().OnChange = nullptr;
        TagSettingForm = nullptr;
        PageTest::TearDown();
    }

    // Adds a tag through the dialog under the node given (none: as it stands).
    void Add(const QString &number, int kind, const QString &value = {}, QTreeWidgetItem *under = nullptr)
    {
        if (under) {
            // The tree allows extended selection, so older selected nodes are dropped before the
            // new parent is made current.
            page.TagsTree->clearSelection();
            page.TagsTree->setCurrentItem(under);
        }
        // Armed before the click, since the click returns only after the modal dialog has closed.
        WhenModal([=](QWidget *w) {
            auto *d = static_cast<TTagSettingForm *>(w);
            d->TagNuberEdit->setText(number);
            d->TagTypeCombo->setCurrentIndex(kind);
            // Called by hand: setCurrentIndex emits no activated signal, and no
            // currentIndexChanged either when the index stays the same.
            d->TagTypeComboChange();
            d->TagValueEdit->setText(value);
            d->OkButton->click();
            // A refused entry leaves the dialog open: give up on it.
            if (d->isVisible())
                d->reject();
        });
        page.AddTagBtn->click();
    }

    // Null while the tree is empty, in which case Add leaves the selection as it stands.
    QTreeWidgetItem *Top() const { return page.TagsTree->topLevelItem(0); }

    // Declared before the page, so it is destroyed after it.
    TTagSettingForm dialog;
    TfmExtendedService page;
    int notified = 0;
};

TEST_F(TagTreeToolsTest, RefusalsAndCaptions)
{
    Add("1", TTagSettingForm::tkVLN, "5");
    EXPECT_EQ(answers.Texts(), QStringList{"Only STLV tag is root."});
    EXPECT_EQ(page.TagsTree->topLevelItemCount(), 0);

    answers.Clear();
    Add("1", TTagSettingForm::tkSTLV);
    ASSERT_EQ(page.TagsTree->topLevelItemCount(), 1);
    EXPECT_EQ(Top()->text(0), "1 [STLV]");
    EXPECT_EQ(page.Root(), Top());
    // 255 is the largest value a Byte tag takes; 256 is refused further down and adds no node.
    Add("2", TTagSettingForm::tkByte, "255", Top());
    ASSERT_EQ(Top()->childCount(), 1);
    QTreeWidgetItem *byteNode = Top()->child(0);
    EXPECT_EQ(byteNode->text(0), "2 [Byte]: 255");
    EXPECT_EQ(TfmExtendedService::RecordOf(byteNode)->IntValue, 255);
    EXPECT_TRUE(Top()->isExpanded());
    EXPECT_EQ(answers.Texts(), QStringList());

    Add("3", TTagSettingForm::tkByte, "1", byteNode);
    EXPECT_EQ(answers.Texts(), QStringList{"Only STVL tag may be is parent."});
    answers.Clear();
    // With nothing selected and a root already present, the page asks for a selection and does not
    // add a second top node.
    page.TagsTree->clearSelection();
    Add("3", TTagSettingForm::tkByte, "1");
    EXPECT_EQ(answers.Texts(), QStringList{"Need select item."});

    answers.Clear();
    Add("4", TTagSettingForm::tkByte, "256", Top());
    EXPECT_EQ(answers.Texts(), QStringList{"Invalib value"});
    EXPECT_EQ(Top()->childCount(), 1);

    answers.Clear();
    // The limit counts characters, not bytes: 256 two-byte letters pass and 257 letters do not.
    // For the 256 the record holds 255 characters while the caption shows the whole text.
    const QString text256(256, QChar(u'ж'));
    Add("5", TTagSettingForm::tkText, text256, Top());
    ASSERT_EQ(Top()->childCount(), 2);
    EXPECT_EQ(TfmExtendedService::RecordOf(Top()->child(1))->TextValue.size(), 255);
    EXPECT_EQ(Top()->child(1)->text(0), "5 [Text]: " + text256);
    Add("6", TTagSettingForm::tkText, QString(257, QLatin1Char('t')), Top());
    EXPECT_EQ(answers.Texts(), QStringList{"Invalib value"});
    EXPECT_EQ(Top()->childCount(), 2);

    // A number or value that is no whole number: the conversion error, no node.
    answers.Clear();
    // One empty number and one empty value, each giving its own message.
    Add("", TTagSettingForm::tkSTLV, {}, Top());
    Add("7", TTagSettingForm::tkVLN, "", Top());
    EXPECT_EQ(answers.Texts(), QStringList({"'' is not a valid integer value", "'' is not a valid integer value"}));
    EXPECT_EQ(Top()->childCount(), 2);
    // Neither adding nor refusing a tag raises the page's start and stop events.
    EXPECT_EQ(notified, 0);
}

TEST_F(TagTreeToolsTest, SendOpensEachStructureInItsParent)
{
    auto device = UseScriptedDevice();
    int handle = 100;
    // Hands out handles 101, 102 and so on through TagID, the field in which the page also passes
    // the parent's handle.
    device->OnCall(KelvoOp::FNBeginSTLVTag, [&](KelvoState &s) {
        s.TagID = ++handle;
        return 0;
    });
    Add("1", TTagSettingForm::tkSTLV);
    Add("2", TTagSettingForm::tkSTLV, {}, Top());
    Add("3", TTagSettingForm::tkByte, "7", Top()->child(0));
    EXPECT_EQ(Top()->child(0)->child(0)->text(0), "3 [Byte]: 7");
    page.SerndBtn->click();

    EXPECT_EQ(device->Operations(), QStringList({"FNBeginSTLVTag", "FNBeginSTLVTag", "FNAddTag", "FNSendSTLVTag"}));
    const QList<ScriptedCall> calls = device->Calls();
    ASSERT_EQ(calls.size(), 4);
    // The log keeps the state from before the handler ran: the root goes out with 0 although the
    // handler then sets 101. The second structure carries 101 as its parent, and the byte tag
    // carries 102.
    EXPECT_EQ(int(calls[0].state.TagID), 0);
    EXPECT_EQ(int(calls[0].state.TagNumber), 1);
    EXPECT_EQ(int(calls[1].state.TagID), 101);
    EXPECT_EQ(int(calls[1].state.TagNumber), 2);
    EXPECT_EQ(int(calls[2].state.TagID), 102);
    EXPECT_EQ(int(calls[2].state.TagNumber), 3);
    EXPECT_EQ(int(calls[2].state.TagType), 0);
    EXPECT_EQ(int(calls[2].state.TagValueInt), 7);
    // Each structure's record keeps the handle the device returned, which is what its children are
    // sent with.
    EXPECT_EQ(TfmExtendedService::RecordOf(Top())->Handle, 101);
    EXPECT_EQ(TfmExtendedService::RecordOf(Top()->child(0))->Handle, 102);
    EXPECT_EQ(answers.Count(), 0);

    // Emptied, the tree still sends, after its message.
    device->ClearLog();
    page.ClearTagsBtn->click();
    EXPECT_EQ(page.TagsTree->topLevelItemCount(), 0);
    EXPECT_EQ(page.Root(), nullptr);
    // An empty tree gives the message but no early return: the send call still goes out, with no
    // begin or add before it.
    page.SerndBtn->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Tags tree is empty."});
    EXPECT_EQ(device->Operations(), QStringList{"FNSendSTLVTag"});
    EXPECT_EQ(notified, 0);
}

TEST_F(TagTreeToolsTest, DeletingAnyNodeForgetsTheRoot)
{
    auto device = UseScriptedDevice();
    Add("1", TTagSettingForm::tkSTLV);
    Add("2", TTagSettingForm::tkByte, "1", Top());
    // Deleting the item takes it out of the tree, and its parent stays. The page forgets its root
    // all the same, so the send reports an empty tree and skips the remaining structure.
    delete Top()->child(0);
    EXPECT_EQ(page.Root(), nullptr);
    page.SerndBtn->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Tags tree is empty."});
    EXPECT_EQ(device->Operations(), QStringList{"FNSendSTLVTag"});
}

TEST_F(TagTreeToolsTest, EmulatedRegisterGetsOneStructureWithTheThreeTags)
{
    Add("3", TTagSettingForm::tkSTLV);
    Add("1020", TTagSettingForm::tkVLN, "12345", Top());
    Add("1054", TTagSettingForm::tkByte, "1", Top());
    Add("1021", TTagSettingForm::tkText, "Иванов", Top());
    page.SerndBtn->click();
    EXPECT_EQ(int(Driver().ResultCode), 0);

    const QList<SentTag> sent = Register()->SentTags();
    // The three tags arrive inside one structure, not as separate sends.
    ASSERT_EQ(sent.size(), 1);
    TTLVParser parser;
    parser.Parse(sent[0].tlv);
    // The parser shows the VLN 12345 as 123.45, that is, in hundredths, and indents the children
    // by two spaces under their structure.
    EXPECT_EQ(parser.Items().GetText2(true, QString()),
              "3,Кассовый чек:\r\n  1020,ИТОГ:123.45\r\n  1054,ПРИЗН. РАСЧЕТА:1 (Приход)\r\n  1021,КАССИР:Иванов\r\n");
    ASSERT_EQ(parser.Items().Count(), 1);
    EXPECT_EQ(parser.Items().Items(0)->Items().Items(0)->DataLen(), 6); // the VLN's six bytes
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(notified, 0);
}

TEST_F(TagTreeToolsTest, LongDataEchoAndEncrypt)
{
    const QStringList lines = Lines(page.DataToSendMemo);
    // The first line has 34 characters and the last has 8; with 13 lines of 34 that makes 442 + 8
    // = 450.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), "ABCDEFGHIJKLMNOPQRSTUVWXYABCDEFGHI");
    EXPECT_EQ(lines.last().size(), 8);
    EXPECT_EQ(lines.join("").size(), 450);

    page.Button1->click();
    EXPECT_EQ(page.ReceiveDataMemo->toPlainText(), page.DataToSendMemo->toPlainText());
    // 14 lines need 13 separators, so the data goes out with CR LF between lines and none at the
    // end.
    EXPECT_EQ(Driver().LongData.value().count("\r\n"), 13);

    page.Button2->click();
    const QStringList encrypted = Register()->EncryptedData();
    ASSERT_EQ(encrypted.size(), 1);
    // 1708 is 427 groups of four Base64 characters, so at most 1281 bytes.
    EXPECT_EQ(encrypted[0].size(), 1708);
    // Without this option Qt skips invalid characters and the decoding could not fail.
    const auto decoded = QByteArray::fromBase64Encoding(encrypted[0].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(notified, 0);

    // A failed exchange: "Error", the received memo as it was.
    auto device = UseScriptedDevice();
    device->SetResults(KelvoOp::SendLongData, {1});
    page.ReceiveDataMemo->setPlainText("before");
    page.Button1->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Error"});
    EXPECT_EQ(page.ReceiveDataMemo->toPlainText(), "before");
}

TEST_F(TagTreeToolsTest, ToolsAreHidden)
{
    page.resize(700, 480);
    // The page has to be shown first: children of a hidden parent are never visible, and the loop
    // would prove nothing.
    page.show();
    for (QWidget *w : std::initializer_list<QWidget *>{page.TagsTree, page.AddTagBtn, page.ClearTagsBtn, page.SerndBtn,
                                                       page.DataToSendMemo, page.ReceiveDataMemo, page.Button1,
                                                       page.Button2, page.Label1, page.Label2})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(page.findChild<QTreeWidget *>("TagsTree"), page.TagsTree);
    EXPECT_EQ(page.TagsTree->selectionMode(), QAbstractItemView::ExtendedSelection);
}

} // namespace
