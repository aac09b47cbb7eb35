/*
 * Tests the document-data page in two settings. On the emulator the storage is filled with real
 * documents, a range is read through the modal dialog, and rows and text are compared with what
 * the storage holds. On a scripted device each button is checked by the properties it writes, the
 * operations it calls and what it leaves in the memo. Reading a list finishes only after the click
 * has returned, so ReadList waits for the page to leave its reading state before the rows are
 * examined.
 */
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "FNDataFixture.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "support/TestEnv.h"
#include "support/kelvo/FilledStorage.h"

namespace {

TEST(FNDocumentTypeToStrTest, TypesKindsAndSessions)
{
    // The kind matters only for receipts, strict forms and their corrections, where an unknown
    // kind such as 5 just drops the suffix. The session number appears only when a shift is opened
    // or closed. An unlisted type gives the fallback text whatever the other fields hold.
    const struct
    {
        int type;
        int kind;
        int session;
        const char *text;
    } cases[] = {
        {1, 1, 7, "регистрация ФН"},
        {2, 0, 7, "откр. смены №7"},
        {3, 1, 0, "чек прихода"},
        {3, 2, 0, "чек возвр. прихода"},
        {3, 3, 0, "чек расхода"},
        {3, 4, 0, "чек возвр. расхода"},
        {3, 5, 0, "чек"},
        {4, 3, 0, "БСО расхода"},
        {5, 1, 12, "закр. смены №12"},
        {6, 1, 3, "закр. фн"},
        {7, 1, 3, "подтв. оператора"},
        {11, 2, 3, "изм. парам. регистрации"},
        {21, 0, 3, "отч. о тек. сост. расч."},
        {31, 1, 0, "чек корр. прихода"},
        {41, 4, 0, "БСО корр. возвр. расхода"},
        {99, 1, 7, "неизв."},
        {0, 0, 0, "неизв."},
    };
    for (const auto &c : cases) {
        TDocumentRec rec;
        rec.DocType = c.type;
        rec.CheckType = c.kind;
        rec.SessionNumber = c.session;
        EXPECT_EQ(FNDocumentTypeToStr(rec), QString::fromUtf8(c.text)) << c.type << "/" << c.kind;
    }
}

// The page is a member, so it is constructed before SetUp runs.
class FNDataPageTest : public FNDataTest
{
protected:
    TfmFNData page;
};

TEST_F(FNDataPageTest, ListOfMixedDocumentsShowsTheirRowsAndTheFirstAsText)
{
    FillStorage(*Register(), Driver(), 12);
    // Tag numbers are switched off, so the lines compared below carry names and values only.
    page.chbShowTag->setChecked(false);
    ReadList(page, 1, 12);
    // The dialog offers the whole storage at first: 1 to 12, with 12 as the upper bound.
    EXPECT_EQ(Offered.info, QStringLiteral("В ФН доступно 12 документов"));
    EXPECT_EQ(Offered.first, 1);
    EXPECT_EQ(Offered.last, 12);
    EXPECT_EQ(Offered.maximum, 12);

    QList<QStringList> expected;
    const char *types[] = {"регистрация ФН", "откр. смены №1", "чек прихода", "чек возвр. прихода",
                           "чек расхода", "чек возвр. расхода", "чек корр. прихода", "закр. смены №1",
                           "изм. парам. регистрации", "откр. смены №2", "чек прихода", "чек возвр. прихода"};
    const char *sums[] = {"-", "-", "156,23", "157,48", "158,73", "159,98", "50,60", "-", "-", "-", "157,48",
                          "158,73"};
    // Fiscal signs are taken from the storage, so the expected rows need no fixed values for them.
    QStringList signs;
    Storage([&](EmulatedFiscalStorage &fs) {
        for (const FiscalDocument &d : fs.Documents())
            signs << QString::number(d.fiscalSign);
    });
    // Documents are a minute apart: number 1 is at 09:00 and number 12 at 09:11, the minute being
    // padded to two digits.
    for (int n = 1; n <= 12; ++n)
        expected << QStringList{QString::number(n), QStringLiteral("01.03.2024 09:%1:00").arg(n - 1, 2, 10, QLatin1Char('0')),
                                QString::fromUtf8(types[n - 1]), QString::fromUtf8(sums[n - 1]), signs[n - 1]};
    EXPECT_EQ(Rows(page), expected);
    EXPECT_EQ(page.lblDocs->text(), QStringLiteral("Документы ФН:"));
    EXPECT_EQ(page.btnUpdateDocuments->text(), QStringLiteral("Обновить список"));
    EXPECT_TRUE(AllButtonsEnabled(page));

    // The end of the reading selects the first row by itself, and that selection fills the number
    // and the memo.
    ASSERT_NE(page.lvDocuments->currentItem(), nullptr);
    EXPECT_EQ(page.lvDocuments->indexOfTopLevelItem(page.lvDocuments->currentItem()), 0);
    EXPECT_EQ(page.edtDocumentNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(Lines(page.Memo), QStringList({
                                    "ОТЧЕТ О РЕГИСТРАЦИИ",
                                    "ДАТА, ВРЕМЯ: 01.03.2024 09:00",
                                    "ФД: 1",
                                    "ФП: " + signs[0],
                                    "ФН: 9999078900012345",
                                    "ИНН: 7700000000",
                                    "РН ККТ: 0000000001000001",
                                    "ИНН ОФД: ",
                                    "СНО: 1",
                                    "ШФД: 0",
                                    "АВТОНОМН. РЕЖИМ: 0",
                                    "АВТОМАТ. РЕЖИМ: 0",
                                    "ККТ ДЛЯ УСЛУГ: 0",
                                    "АС БСО: 0",
                                    "ККТ ДЛЯ ИНТЕРНЕТ: 0",
                                    "ПОДАКЦИЗНЫЕ ТОВАРЫ: 0",
                                    "ПРОВЕДЕНИЕ АЗАРТНОЙ ИГРЫ: 0",
                                    "ПРОВЕДЕНИЕ ЛОТЕРЕИ: 0",
                                    "ПРИНТЕР В АВТОМАТЕ: 0",
                                    "ПРИЗН. УСЛОВИЙ ПРИМЕН. ККТ: 0",
                                }));
}

TEST_F(FNDataPageTest, SelectingARowShowsThatDocument)
{
    FillStorage(*Register(), Driver(), 4);
    ReadList(page, 1, 4);
    // Rows count from 0 and documents from 1, so row 2 is document 3.
    page.lvDocuments->setCurrentItem(page.lvDocuments->topLevelItem(2));
    EXPECT_EQ(page.edtDocumentNumber->text(), QStringLiteral("3"));
    QString text;
    Storage([&](EmulatedFiscalStorage &fs) { text = EmulatedFiscalStorage::DocumentText(*fs.Document(3), true); });
    // The memo returns its text with bare line feeds, so the storage's CR LF pairs are reduced
    // before comparing.
    EXPECT_EQ(page.Memo->toPlainText(), text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(page.Memo->toPlainText().startsWith(QStringLiteral("КАССОВЫЙ ЧЕК\n")));
}

TEST_F(FNDataPageTest, FirstAboveLastReadsNothingAndEnablesTheButtons)
{
    FillStorage(*Register(), Driver(), 5);
    // The dialog keeps the first at most the last: typed apart, it takes the other along.
    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfmSelectFNDocumentRange *>(w);
        ASSERT_NE(dialog, nullptr);
        // With the last at 2, a first of 4 pulls the last up to 4. Then, with the first at 3, a
        // last of 1 pulls the first down to 1.
        dialog->edtLastDocumentNumber->setValue(2);
        dialog->edtFirstDocumentNumber->setValue(4);
        EXPECT_EQ(dialog->edtLastDocumentNumber->value(), 4);
        dialog->edtFirstDocumentNumber->setValue(3);
        dialog->edtLastDocumentNumber->setValue(1);
        EXPECT_EQ(dialog->edtFirstDocumentNumber->value(), 1);
        dialog->btnCancel->click();
    });
    // The handler has to be set up before this click, which does not return until the modal dialog
    // is closed.
    Click(page.btnUpdateDocuments);
    EXPECT_FALSE(page.InReadingState());
    EXPECT_TRUE(Rows(page).isEmpty());

    // The page's range itself: a first above the last reads nothing.
    int first = 4, last = 5;
    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfmSelectFNDocumentRange *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->btnOK->click();
    });
    // Accepting the dialog untouched overwrites both arguments: first comes back as 1, not as the
    // 4 passed in.
    EXPECT_TRUE(QuerySelectFNDocumentRange(&page, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
}

TEST_F(FNDataPageTest, CancelledRangeDialogReadsNothing)
{
    FillStorage(*Register(), Driver(), 3);
    page.Memo->setPlainText(QStringLiteral("kept"));
    StartReading(page, std::nullopt);
    EXPECT_FALSE(page.InReadingState());
    // Cancelling must leave the old text alone, so the memo cannot be cleared before the dialog is
    // answered.
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(AllButtonsEnabled(page));
}

TEST_F(FNDataPageTest, StorageWhoseFirstDocumentIsMissingGivesAnEmptyList)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::FNGetStatus, [](KelvoState &s) {
        s.DocumentNumber = 3;
        return 0;
    });
    // Every search fails with 8. The reading must give up after document 1 rather than try 2 and
    // 3, and it never asks for a text.
    device->SetDefaultResult(KelvoOp::FNFindDocument, 8);
    page.Memo->setPlainText(QStringLiteral("old"));
    ReadList(page, 1, 3);
    EXPECT_TRUE(Rows(page).isEmpty());
    EXPECT_EQ(device->CallCount(KelvoOp::FNFindDocument), 1);
    EXPECT_EQ(device->CallCount(KelvoOp::FNGetDocumentAsString), 0);
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("old"));
    EXPECT_TRUE(AllButtonsEnabled(page));
}

// The scripted device replaces the fixture's register only after the page member exists, so these
// tests rely on the page reaching the device at the time of a click.
class FNDataScriptedTest : public FNDataTest
{
protected:
    void SetUp() override
    {
        FNDataTest::SetUp();
        device = UseScriptedDevice();
    }

    QStringList ClickAndLog(QPushButton *button)
    {
        device->ClearLog();
        Click(button);
        return device->Sequence();
    }

    std::shared_ptr<ScriptedDevice> device;
    TfmFNData page;
};

TEST_F(FNDataScriptedTest, TlvRequestWritesTypeAndLength)
{
    device->OnCall(KelvoOp::FNRequestFiscalDocumentTLV, [](KelvoState &s) {
        s.DocumentType = 3;
        s.DataLength = 187;
        return 0;
    });
    page.edtDocumentNumber->setText(QStringLiteral("12"));
    page.Memo->setPlainText(QStringLiteral("old"));
    EXPECT_EQ(ClickAndLog(page.btnFNRequestFiscalDocumentTLV),
              QStringList({"DocumentNumber=12", "FNRequestFiscalDocumentTLV"}));
    EXPECT_EQ(Lines(page.Memo), QStringList({"Тип документа: 3", "Длина док-та: 187"}));

    // A failed request leaves the memo empty: neither the old text nor a stale type and length may
    // remain.
    device->SetResults(KelvoOp::FNRequestFiscalDocumentTLV, {2});
    Click(page.btnFNRequestFiscalDocumentTLV);
    EXPECT_TRUE(page.Memo->toPlainText().isEmpty());
}

TEST_F(FNDataScriptedTest, TlvReadAppendsEachBlockUntilEight)
{
    // Two blocks of raw bytes, carried as text through AnsiToText. Bytes such as FF and 98 must
    // survive the way back to hex.
    const QList<QByteArray> blocks = {QByteArray::fromHex("0c0404000102ff98"), QByteArray::fromHex("1004")};
    const struct
    {
        QList<int> results; // after the blocks
        const char *memo;
    } cases[] = {
        {{8}, "0C 04 04 00 01 02 FF 98 10 04 "},
        {{2}, "0C 04 04 00 01 02 FF 98 10 04 "}, // another code ends it silently
    };
    for (const auto &c : cases) {
        // Calls 0 and 1 deliver the blocks and call 2 returns the ending code, which explains the
        // three reads in the log.
        int call = 0;
        // The handler refers to call and c, which live for one round only, so it is replaced in
        // the next round and again after the loop.
        device->OnCall(KelvoOp::FNReadFiscalDocumentTLV, [&](KelvoState &s) {
            const int n = call++;
            s.TLVData = n < blocks.size() ? AnsiToText(blocks[n]) : QString();
            return n < blocks.size() ? 0 : c.results.first();
        });
        page.edtDocumentNumber->setText(QStringLiteral("5"));
        EXPECT_EQ(ClickAndLog(page.btnReadFiscalDocumentTLV),
                  QStringList({"DocumentNumber=5", "FNReadFiscalDocumentTLV", "FNReadFiscalDocumentTLV",
                               "FNReadFiscalDocumentTLV"}));
        // Blocks are joined without a break between them, and each byte is followed by a space,
        // the last one included.
        EXPECT_EQ(page.Memo->toPlainText(), QString::fromUtf8(c.memo));
    }

    // An empty block ends the reading too.
    device->OnCall(KelvoOp::FNReadFiscalDocumentTLV, [](KelvoState &s) {
        s.TLVData = QString();
        return 0;
    });
    // Success with no data must also end the loop, otherwise it would read forever.
    EXPECT_EQ(ClickAndLog(page.btnReadFiscalDocumentTLV), QStringList({"DocumentNumber=5", "FNReadFiscalDocumentTLV"}));
    EXPECT_TRUE(page.Memo->toPlainText().isEmpty());
}

TEST_F(FNDataPageTest, TlvReadWithoutRequestOnTheEmulatorGivesAnEmptyMemo)
{
    FillStorage(*Register(), Driver(), 3);
    page.edtDocumentNumber->setText(QStringLiteral("3"));
    page.Memo->setPlainText(QStringLiteral("old"));
    Click(page.btnReadFiscalDocumentTLV);
    // The old text is gone although no block was read, because the memo is cleared before the
    // reading.
    EXPECT_TRUE(page.Memo->toPlainText().isEmpty());

    // Requested first, the blocks are the document's whole TLVs.
    Click(page.btnFNRequestFiscalDocumentTLV);
    QByteArray stored;
    Storage([&](EmulatedFiscalStorage &fs) { stored = fs.Document(3)->tlv; });
    // The reported length leaves out the four bytes that precede the tags in the stored document.
    EXPECT_EQ(Lines(page.Memo), QStringList({"Тип документа: 3", QStringLiteral("Длина док-та: %1").arg(stored.size() - 4)}));
    Click(page.btnReadFiscalDocumentTLV);
    const QString hex = page.Memo->toPlainText();
    EXPECT_TRUE(hex.endsWith(QLatin1Char(' ')));
    // Turning the hex back into bytes must give exactly the stored tags, whatever the block
    // boundaries were.
    EXPECT_EQ(HexToStr(hex.toLatin1()), stored.mid(4));
}

TEST_F(FNDataScriptedTest, TlvSendTakesTheMemoHex)
{
    // Letter case, spaces and line breaks in the hex make no difference. An empty memo is not
    // refused: the operation is called with no bytes.
    const struct
    {
        QPushButton *button;
        const char *op;
        const char *memo;
        QByteArray bytes;
    } cases[] = {
        {page.btnFNSendTLV, "FNSendTLV", "FD 04 02 00 31 98", QByteArray::fromHex("fd0402003198")},
        {page.btnFNSendTLVOperation, "FNSendTLVOperation", "fd04\n0200", QByteArray::fromHex("fd040200")},
        {page.btnFNSendTLV, "FNSendTLV", "", QByteArray()},
    };
    for (const auto &c : cases) {
        page.Memo->setPlainText(QString::fromUtf8(c.memo));
        const QStringList log = ClickAndLog(c.button);
        // One entry is the write of TLVData and the other the operation itself.
        ASSERT_EQ(log.size(), 2) << c.memo;
        EXPECT_EQ(log.last(), QString::fromLatin1(c.op));
        EXPECT_EQ(TextToAnsi(device->Calls().last().state.TLVData), c.bytes);
    }
}

TEST_F(FNDataScriptedTest, PrintFillsTheMemoOnlyOnSuccess)
{
    device->OnCall(KelvoOp::FNPrintDocument, [](KelvoState &s) {
        s.StringForPrinting = QStringLiteral("КАССОВЫЙ ЧЕК\r\nИТОГ: 1.00");
        return 0;
    });
    device->OnCall(KelvoOp::FNGetStatus, [](KelvoState &s) {
        s.DocumentNumber = 41;
        return 0;
    });
    page.edtDocumentNumber->setText(QStringLiteral("7"));
    EXPECT_EQ(ClickAndLog(page.btnPrintText),
              QStringList({"RequestDocumentType=0", "ShowTagNumber=true", "DocumentNumber=7", "FNPrintDocument"}));
    EXPECT_EQ(Lines(page.Memo), QStringList({"КАССОВЫЙ ЧЕК", "ИТОГ: 1.00"}));

    // When printing fails the memo is emptied, so the text of the previous document does not pass
    // for this one.
    device->SetResults(KelvoOp::FNPrintDocument, {69});
    Click(page.btnPrintText);
    EXPECT_TRUE(page.Memo->toPlainText().isEmpty());

    page.chbShowTag->setChecked(false);
    // The number comes from the status, 41, and is used for this call only: the edit keeps its 7.
    // Reading the last document, in contrast, puts the number into the edit.
    EXPECT_EQ(ClickAndLog(page.btnReadAndPrintLastDocument),
              QStringList({"FNGetStatus", "RequestDocumentType=0", "ShowTagNumber=false", "DocumentNumber=41",
                           "FNPrintDocument"}));
    EXPECT_EQ(page.edtDocumentNumber->text(), QStringLiteral("7"));
    EXPECT_EQ(Lines(page.Memo).size(), 2);
}

TEST_F(FNDataScriptedTest, DocumentAsTextAndTheLastDocument)
{
    device->OnCall(KelvoOp::FNGetDocumentAsString, [](KelvoState &s) {
        s.StringForPrinting = QStringLiteral("ДОК %1").arg(int(s.DocumentNumber));
        return 8; // the text shows whatever the call left
    });
    device->OnCall(KelvoOp::FNGetStatus, [](KelvoState &s) {
        s.DocumentNumber = 9;
        return 0;
    });
    page.edtDocumentNumber->setText(QStringLiteral("4"));
    // The tag switch is written before each call and follows the check box, which starts ticked.
    EXPECT_EQ(ClickAndLog(page.btnReadTLVDoc),
              QStringList({"RequestDocumentType=0", "ShowTagNumber=true", "DocumentNumber=4", "FNGetDocumentAsString"}));
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("ДОК 4"));
    EXPECT_EQ(ClickAndLog(page.btnReadLastDocument),
              QStringList({"FNGetStatus", "RequestDocumentType=0", "ShowTagNumber=true", "DocumentNumber=9",
                           "FNGetDocumentAsString"}));
    EXPECT_EQ(page.edtDocumentNumber->text(), QStringLiteral("9"));
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("ДОК 9"));
}

TEST_F(FNDataScriptedTest, NumberThatIsNotAnIntegerShowsTheConversionError)
{
    // These four buttons take the number from the edit. The conversion fails before any operation
    // is called, and the buttons must be usable again afterwards.
    for (QPushButton *b : {page.btnReadTLVDoc, page.btnPrintText, page.btnFNRequestFiscalDocumentTLV,
                           page.btnReadFiscalDocumentTLV}) {
        page.edtDocumentNumber->setText(QStringLiteral("1x"));
        device->ClearLog();
        answers.Clear();
        Click(b);
        EXPECT_TRUE(device->Operations().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(answers.Texts(), QStringList({"'1x' is not a valid integer value"}));
        EXPECT_TRUE(AllButtonsEnabled(page));
    }
}

TEST_F(FNDataScriptedTest, SaveWritesDocHexWithCrLfInWindows1251)
{
    const QString path = TestEnv::root() + QStringLiteral("/out.hex");
    // The answer is queued beforehand because the save dialog is asked for during the click.
    answers.PushFile(path);
    page.edtDocumentNumber->setText(QStringLiteral("17"));
    page.Memo->setPlainText(QStringLiteral("0C 04\nТест"));
    Click(page.btnSave);
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::SaveFile);
    // The suggested name is built from the number in the edit: 17 gives Doc17.hex.
    EXPECT_EQ(answers.Last().fileName, QStringLiteral("Doc17.hex"));
    EXPECT_EQ(answers.Last().filter, QStringLiteral("Hex files (*.hex)|*.hex|Все файлы (*.*)|*.*"));
    QFile file(path);
    // Opened without text mode, so that the line ends are compared as the bytes on disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The memo's single line feed becomes CR LF, the last line gets one too, and each Cyrillic
    // letter takes one byte: D2 E5 F1 F2.
    EXPECT_EQ(file.readAll(), QByteArray("0C 04\r\n\xD2\xE5\xF1\xF2\r\n"));
}

} // namespace
