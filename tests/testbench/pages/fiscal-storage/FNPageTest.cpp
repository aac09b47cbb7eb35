/*
 * Drives the fiscal storage page through its buttons and compares the memo text, dialogs and
 * device traffic with exact expectations. Some tests work against an emulated storage that really
 * builds documents, so their steps run in a fixed order: fiscalize, open a shift, add receipts,
 * close, report. Others swap in a scripted device whose handlers supply result codes and property
 * values that the emulator would not readily give. One test skips the page and checks the text
 * functions directly. The expected strings include their padding, so a change in label alignment
 * fails the tests.
 */
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "platform/Registry.h"
#include "support/TestEnv.h"
#include "shared/CodePages.h"
#include "shared/ControlParams.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

// The page is a member of the derived fixture, so it is built after the base fixture and destroyed
// before it. GoogleTest creates a new fixture object for each test, which gives every test its own
// page and memo.
class FNPageTest : public FiscalPageTest
{
protected:
    // Returns the memo as it stands after the click, so the result can also contain older text
    // when a handler does not clear it. Tests that depend on clearing put known text in the memo
    // first.
    QStringList Run(QPushButton *button)
    {
        Click(button);
        return Lines(page.Memo);
    }

    TfmFN page;
};

// Beginning the shift opening without finishing it leaves an open document: the current document
// is 02h while the shift is still closed and the last document number is still 1, the one made by
// fiscalization. Life phase 3 is binary 0011, so the first two of the four phase flags read as yes
// and the other two as no.
TEST_F(FNPageTest, StatusReportDecodesTheLifePhaseAndTheOpenDocument)
{
    Fiscalize();
    Click(Button(page, "btnFNBeginOpenSessioin"));
    EXPECT_EQ(Run(Button(page, "btnFNGetStatus")),
              QStringList({
                  " ----------------------------------------",
                  " Состояние фазы жизни    : 03h, 3",
                  " ----------------------------------------",
                  "   Проведена настройка ФН: [да]",
                  "   Открыт фискальный режим: [да]",
                  "   Закрыт фискальный режим: [нет]",
                  "   Закончена передача фискальных данных в ОФД: [нет]",
                  " ----------------------------------------",
                  " Текущий документ        : 02h, Отчет об открытии смены",
                  " Данные документа        : 00h, Нет данных документа",
                  " Состояние смены         : 00h, Смена закрыта",
                  " Флаги предупреждения    : 00h, 0",
                  " Дата и время ФН         : 01.03.2024 10:00:00",
                  " Номер ФН                : 9999078900012345",
                  " Номер последнего ФД     : 1",
              }));
}

// The storage holds one registration and no shift, so the counters show 1 registration report done
// and 29 left, and the shift and receipt numbers are both 0.
TEST_F(FNPageTest, QueriesOfNumberTermVersionAndResources)
{
    Fiscalize();
    EXPECT_EQ(Run(Button(page, "btnFNGetSerial")), QStringList({" Номер ФН                : 9999078900012345"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetExpirationTime")),
              QStringList({" Срок действия ФН        : 01.06.2025",
                           " Кол-во оставшихся отчетов о перерегистрации: 29",
                           " Выполнено отчетов о перерегистрации: 1"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetVersion")),
              QStringList({" Версия ПО ФН            : fn emu v 1.5.0", " Тип ПО ФН               : 00h, Отладочная версия"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetImplementation")), QStringList({" Исполнение ФН:          : ФН-1.2 исп. Э"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetDocumentSize")),
              QStringList({" Размер текущего документа для ОФД, байт: 0",
                           " Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт: 0"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetOSUSupportStatus")),
              QStringList({" Статус поддержки ОСУ:   : 0, ФН поддерживает ОСУ, функция не активна"}));
    EXPECT_EQ(Run(Button(page, "btnFNGetFreeMemoryResource")),
              QStringList({" Ресурс данных 5 летнего хранения: 249999 документов",
                           " Ресурс данных 30 дневного хранения: 512 Кб",
                           " Процент заполнения оласти хранения увед. о реализации маркир. товара: 0 %"}));
    // A negative percentage means there is no fill value to show: the report drops its third line
    // and keeps the two resource lines.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetMarkingFillPercentage(-1); });
    EXPECT_EQ(Run(Button(page, "btnFNGetFreeMemoryResource")).size(), 2);
    EXPECT_EQ(Run(Button(page, "btnFNGetCurrentSessionParams")),
              QStringList({" Номер смены             : 0", " Состояние смены         : 0", " Номер чека              : 0"}));
}

// Each code is printed as a number and then decoded bit by bit. Tax code 5 is 1 + 4, so the first
// and third systems are set; work mode 33 is 1 + 32, the first and sixth flags; extended flags 8
// set only the fourth. These three blocks list clear flags too, while the change reasons list only
// the set ones: 2147483649 is 0x80000001, bits 0 and 31, hence two lines.
TEST_F(FNPageTest, FoundRegistrationReportListsItsBlocks)
{
    // The second registration report takes document number 2, which is the number looked up next.
    // The first argument comes back as the change reason code.
    Fiscalize(0x80000001u, true);
    page.edtDocumentNumber->setText("2");
    EXPECT_EQ(Run(Button(page, "btnFNFindDocument")),
              QStringList({
                  " Тип фиск. документа     : 11, Отчет об изменении параметров регистрации",
                  " Получена ли квитанция из ОФД: [да]",
                  " Дата                    : 01.03.2024 10:00:00",
                  " Номер ФД                : 2",
                  " Фискальный признак      : 1502565442",
                  " ИНН                     : 7700000000",
                  " ИНН ОФД                 : 7700000001",
                  " Рег. номер ККТ          : 0000000001000001",
                  " Код сист. налогообложения: 5",
                  "   ОСН                                   : [да]",
                  "   УСН доход                             : [нет]",
                  "   УСН доход минус расход                : [да]",
                  "   ЕНВД                                  : [нет]",
                  "   ЕСХН                                  : [нет]",
                  "   Патент                                : [нет]",
                  " Режим работы            : 33",
                  "   Шифрование                            : [да]",
                  "   Автономный режим                      : [нет]",
                  "   Автоматический режим                  : [нет]",
                  "   Применение в сфере услуг              : [нет]",
                  "   Режим БСО                             : [нет]",
                  "   Применение в Интернет                 : [да]",
                  " Расширенные признаки работы ККТ: 8",
                  "   Продажа подакцизного товара           : [нет]",
                  "   Признак проведения азартных игр       : [нет]",
                  "   Признак проведения лотереи            : [нет]",
                  "   Признак установки принтера в автомате : [да]",
                  " Код причины перерегистрации: 4",
                  " Код причины изменения сведений о ККТ: 2147483649",
                  "   Замена фискального накопителя         : [да]",
                  "   Иные причины                          : [да]",
              }));
}

// Walks one shift so that document numbers are predictable: 1 registration, 2 shift opening, 3
// receipt, 4 shift closing, 5 calculation report. Adding or removing a step shifts the later
// numbers and the barcode with them.
TEST_F(FNPageTest, ShiftReceiptAndCalculationReportsAsFound)
{
    Fiscalize();
    // With the operator link off, documents made from here on stay unconfirmed, which is why every
    // lookup below reports no receipt from the operator and the report has something to count.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetOperatorLink(false); });
    // The clock has to be set before the opening, because the opening document and the receipt
    // both carry 10:05 as their time. It is moved to 12:00 later so that the report's own date
    // differs from the first unconfirmed one.
    SetClock(QTime(10, 5));
    Click(Button(page, "btnFNBeginOpenSessioin"));
    Click(Button(page, "btnFNOpenSession"));
    EXPECT_EQ(Lines(page.Memo), QStringList({"Состояние обновления ключей:", "Обновление не требуется"}));
    // The amount is in hundredths: 12345 appears as 123,45 in the memo and as 123.45 in the
    // barcode string, so the two outputs use different decimal separators.
    Storage([](EmulatedFiscalStorage &fs) { fs.AddReceipt(1, 12345); });
    SetClock(QTime(12, 0));
    Click(Button(page, "btnFNBeginCloseSession"));
    Click(Button(page, "btnFNCloseSession"));
    // Closing the shift prints nothing, yet it does clear the key update text that the opening
    // left in the memo.
    EXPECT_TRUE(Lines(page.Memo).isEmpty());
    Click(Button(page, "btnBeginCalculationStateReport"));
    // The three unconfirmed documents are 2, 3 and 4. The report itself, number 5, is not in its
    // own count, and the first date is that of the shift opening.
    EXPECT_EQ(Run(Button(page, "btnBuildCalculationStateReport")),
              QStringList({" Номер ФД                : 5", " Фискальный признак      : 1928635189",
                           " Кол-во неподтвержденных документов: 3",
                           " Дата первого неподтвержденного документа: 01.03.2024 10:05:00"}));

    const QList<QPair<QString, QStringList>> cases = {
        {"2", {" Тип фиск. документа     : 2, Отчет об открытии смены", " Получена ли квитанция из ОФД: [нет]",
               " Дата                    : 01.03.2024 10:05:00", " Номер ФД                : 2",
               " Фискальный признак      : 1502567214", " Номер смены             : 1"}},
        {"3", {" Тип фиск. документа     : 3, Кассовый чек", " Получена ли квитанция из ОФД: [нет]",
               " Дата                    : 01.03.2024 10:05:00", " Номер ФД                : 3",
               " Фискальный признак      : 3209151839", " Тип операции            : 1",
               " Сумма операции          : 123,45"}},
        {"5", {" Тип фиск. документа     : 21, Отчет о текущем состоянии расчетов",
               " Получена ли квитанция из ОФД: [нет]", " Дата                    : 01.03.2024 12:00:00",
               " Номер ФД                : 5", " Фискальный признак      : 1928635189",
               " Кол-во неподтвержд. документов: 3", " Дата 1-го неподтвержд. документа: 01.03.2024 10:05:00"}},
    };
    // The document number is streamed into the failure message because all cases share one
    // expectation line.
    for (const auto &[number, expected] : cases) {
        page.edtDocumentNumber->setText(number);
        EXPECT_EQ(Run(Button(page, "btnFNFindDocument")), expected) << number.toStdString();
    }
    page.edtDocumentNumber->setText("3");
    EXPECT_EQ(Run(Button(page, "btnFNReadFiscalBarcode")),
              QStringList({"t=20240301T1005&s=123.45&fn=9999078900012345&i=3&fp=3209151839&n=1"}));
}

// The question comes before anything else happens. After a cancel the serial number is still in
// the memo and the life state is still 3, so neither the clearing nor the device call may move
// ahead of the dialog.
TEST_F(FNPageTest, ClosingTheFiscalModeAsksFirst)
{
    Fiscalize();
    Click(Button(page, "btnFNGetSerial"));
    // Answers are queued, so each one must be pushed before the click that opens the dialog.
    answers.PushButton(IDCANCEL);
    Click(Button(page, "btnFNCloseFiscalMode"));
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().caption, "Закрытие фискального режима?");
    EXPECT_EQ(answers.Last().text,
              "Вы уверены, что хотите произвести закрытие фискального режима?\r\nДанное действие необратимо.");
    EXPECT_EQ(Lines(page.Memo), QStringList({" Номер ФН                : 9999078900012345"}));
    Storage([](EmulatedFiscalStorage &fs) { EXPECT_EQ(fs.LifeState(), 3); });

    answers.PushButton(IDOK);
    Click(Button(page, "btnFNCloseFiscalMode"));
    const QStringList lines = Lines(page.Memo);
    // A fatal assertion, since the next line indexes the list. The second line's content is left
    // unchecked.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], " Номер ФД                : 2");
    Storage([](EmulatedFiscalStorage &fs) { EXPECT_EQ(fs.LifeState(), 0x0D); });
    page.edtDocumentNumber->setText("2");
    EXPECT_EQ(Run(Button(page, "btnFNFindDocument")).first(), " Тип фиск. документа     : 6, Отчет о закрытии фискального накопителя");
}

// The command is the two bytes FE E1 followed by a four-byte setting read from the registry. With
// no stored value the setting is four zero bytes.
TEST_F(FNPageTest, KeyUpdateSendsTheSettingAndTellsTheAnswer)
{
    Fiscalize();
    // The first update reports two keys and a repeat reports none, so the order of these two
    // clicks matters.
    EXPECT_EQ(Run(Button(page, "btnFNUpdateOKPKeys")), QStringList({"Результат обновления ключей ОКП: ", "Успешно. 2 ключа обновлено"}));
    EXPECT_EQ(Register()->Commands().last(), QByteArray::fromHex("FEE100000000"));
    EXPECT_EQ(Run(Button(page, "btnFNUpdateOKPKeys")), QStringList({"Результат обновления ключей ОКП: ", "Успешно. 0 ключей обновлено"}));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
    reg.WriteBinaryData(QString::fromLatin1(OKPKeysArgumentName), QByteArray::fromHex("01020304"));
    Click(Button(page, "btnFNUpdateOKPKeys"));
    EXPECT_EQ(Register()->Commands().last(), QByteArray::fromHex("FEE101020304"));
    // A stored value of the wrong length is ignored as a whole: two bytes give the zero setting,
    // not a padded 01 02.
    reg.WriteBinaryData(QString::fromLatin1(OKPKeysArgumentName), QByteArray::fromHex("0102"));
    EXPECT_EQ(OKPKeysCommand(), QByteArray::fromHex("FEE100000000"));

    // The shift opening shows the state the update left.
    Click(Button(page, "btnFNOpenSession"));
    // The count is 0, not the 2 of the first update, because later updates have replaced that
    // result.
    EXPECT_EQ(Lines(page.Memo), QStringList({"Состояние обновления ключей:", "ОБНОВЛЕНО КЛЮЧЕЙ: 0, ОШИБОК НЕТ"}));
}

// Needs no page or device, so it uses no fixture. Every table includes a value outside its known
// range, which must give a fallback text rather than an empty string.
TEST(FNPageTexts, ValueTables)
{
    using ToStr = QString (*)(int);
    // The answer function takes a byte while the table stores int, so this captureless lambda
    // narrows the value and converts to the common function pointer type.
    const ToStr okpKeys = [](int v) { return OKPKeysAnswerToStr(uint8_t(v)); };
    struct Case
    {
        const char *table;
        ToStr toStr;
        int value;
        const char *text;
    };
    const Case cases[] = {
        {"document data", FNDocumentDataToStr, 0, "Нет данных документа"},
        {"document data", FNDocumentDataToStr, 1, "Получены данные документа"},
        {"document data", FNDocumentDataToStr, 2, "Неизвестное значение"},
        {"session state", FNSessionStateToStr, 0, "Смена закрыта"},
        {"session state", FNSessionStateToStr, 1, "Смена открыта"},
        {"session state", FNSessionStateToStr, -1, "Неизвестное значение"},
        {"version type", FNVersionTypeToStr, 0, "Отладочная версия"},
        {"version type", FNVersionTypeToStr, 1, "Серийная версия"},
        {"version type", FNVersionTypeToStr, 2, "Неизвестное значение"},
        {"OSU support", OSUSupportStatusToStr, 0, "0, ФН поддерживает ОСУ, функция не активна"},
        {"OSU support", OSUSupportStatusToStr, 1, "1, ФН поддерживает ОСУ, функция активна"},
        {"OSU support", OSUSupportStatusToStr, 255, "255, ФН не поддерживает ОСУ"},
        {"OSU support", OSUSupportStatusToStr, 7, "7, Неизвестный код ответа"},
        {"key update", okpKeys, 0, "Успешно. 0 ключей обновлено"},
        {"key update", okpKeys, 1, "Успешно. 1 ключ обновлен"},
        {"key update", okpKeys, 2, "Успешно. 2 ключа обновлено"},
        {"key update", okpKeys, 0xFE,
         "Ошибка. См. напечатанное.\r\n Либо не поддерживается данной прошивкой,\r\n либо ключи уже обновлены"},
        {"key update", okpKeys, 0xFF, "Нет связи с сервером ОКП"},
        {"key update", okpKeys, 3, "Неизвестный ответ"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.toStr(c.value), QString::fromUtf8(c.text)) << c.table << " " << c.value;
    // The key count is the status without its two low bits, taken as unsigned: 0xFFFFFFFF shifted
    // right by two gives 0x3FFFFFFF. A signed shift would give a negative count here.
    EXPECT_EQ(GetKeysCount(0xFFFFFFFFu), 0x3FFFFFFFu);
}

// The key-update state after the shift opening, from the scripted device.
TEST_F(FNPageTest, KeyUpdateStateTexts)
{
    auto device = UseScriptedDevice();
    struct Case
    {
        int code;
        int status;
        QStringList lines;
    };
    const QList<Case> cases = {
        {0, 8, {"ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ"}},
        {254, 1, {"Обновление не требуется", "Обновление ключей проверки не выполнено."}},
        {255, 3, {"НЕТ СВЯЗИ", "Обновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"}},
        {2, 0, {"Другое состояние ФН"}},
        {15, 0, {"Неизвестный код ошибки"}},
    };
    for (const Case &c : cases) {
        // Each pass installs a new handler for the same operation. The case is captured by value
        // so that the stored handler does not depend on the loop variable.
        device->OnCall(KelvoOp::GetShortECRStatus, [c](KelvoState &s) {
            s.UpdateKeysResultCode = c.code;
            s.UpdateKeysStatus = c.status;
            return 0;
        });
        EXPECT_EQ(Run(Button(page, "btnFNOpenSession")), QStringList({"Состояние обновления ключей:"}) + c.lines) << c.code;
    }
}

// A nonzero result suppresses the whole report, and the buttons must be usable again afterwards.
// No dialog appears for any of these failures.
TEST_F(FNPageTest, FailedCallsLeaveTheMemoEmptyAndTheButtonsEnabled)
{
    auto device = UseScriptedDevice();
    // The old text makes the first check meaningful: an empty memo then proves that it was cleared
    // even though the call failed.
    page.Memo->setPlainText("old");
    device->SetResults(KelvoOp::FNGetStatus, {2});
    EXPECT_TRUE(Run(Button(page, "btnFNGetStatus")).isEmpty());
    device->SetResults(KelvoOp::FNGetDocumentSize, {2});
    EXPECT_TRUE(Run(Button(page, "btnFNGetDocumentSize")).isEmpty());
    device->SetResults(KelvoOp::GetShortECRStatus, {1});
    EXPECT_TRUE(Run(Button(page, "btnFNOpenSession")).isEmpty());
    // The shift opening itself succeeds and only the status query after it fails. The memo must
    // still be empty, so the key update heading may not be written before the status has been
    // read.
    EXPECT_EQ(device->Operations().mid(device->Operations().size() - 2),
              QStringList({"OpenSession", "GetShortECRStatus"}));
    device->SetResults(KelvoOp::ExchangeBytes, {55});
    EXPECT_TRUE(Run(Button(page, "btnFNUpdateOKPKeys")).isEmpty());
    EXPECT_TRUE(answers.Texts().isEmpty());
    for (QPushButton *b : page.findChildren<QPushButton *>())
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// The sequence log holds property writes and calls together, which shows that each number reaches
// the device before the operation that uses it.
TEST_F(FNPageTest, NumbersAreWrittenBeforeTheCallAndBadNumbersStopIt)
{
    auto device = UseScriptedDevice();
    page.edtRequestType->setText("22");
    Click(Button(page, "btnFNResetState"));
    page.edtDocumentNumber->setText("7");
    Click(Button(page, "btnFNFindDocument"));
    EXPECT_EQ(device->Sequence(), QStringList({"RequestType=22", "FNResetState", "DocumentNumber=7", "FNFindDocument"}));

    device->ClearLog();
    // The text is set directly and fails the integer conversion. That must stop the handler before
    // any device call, show one message and still enable the button again.
    page.edtDocumentNumber->setText("1.5");
    Click(Button(page, "btnFNReadFiscalBarcode"));
    EXPECT_TRUE(device->Operations().isEmpty());
    EXPECT_EQ(answers.Texts(), QStringList({"'1.5' is not a valid integer value"}));
    EXPECT_TRUE(Button(page, "btnFNReadFiscalBarcode")->isEnabled());
}

// The device properties are signed 32-bit values but are printed as unsigned: -2 becomes
// 4294967294, and 0x80000000 becomes 2147483648 instead of a negative number.
TEST_F(FNPageTest, UnsignedNumbersAndDocumentsWithoutData)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::FNFindDocument, [](KelvoState &s) {
        s.DocumentType = 7;
        s.OFDTicketReceived = true;
        s.DocumentNumber = -2;
        s.FiscalSign = -1;
        return 0;
    });
    // Type 7 carries no data block, so only the type and the receipt flag are listed, although the
    // handler also filled in a number and a fiscal sign.
    EXPECT_EQ(Run(Button(page, "btnFNFindDocument")),
              QStringList({" Тип фиск. документа     : 7, Подтверждение оператора", " Получена ли квитанция из ОФД: [да]"}));
    device->OnCall(KelvoOp::FNBuildCalculationStateReport, [](KelvoState &s) {
        s.DocumentNumber = -2;
        s.FiscalSign = int(0x80000000u);
        return 0;
    });
    const QStringList lines = Run(Button(page, "btnBuildCalculationStateReport"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], " Номер ФД                : 4294967294");
    EXPECT_EQ(lines[1], " Фискальный признак      : 2147483648");
    // The handler sets no date, so the zero date-time value is shown. It falls on 30.12.1899 at
    // midnight, and the time part is left out.
    EXPECT_EQ(lines[3], " Дата первого неподтвержденного документа: 30.12.1899");
}

// Unlike the query buttons, this one leaves the memo alone, even when the call fails. It makes a
// single device call with no status query after it.
TEST_F(FNPageTest, CountersSyncKeepsTheReport)
{
    auto device = UseScriptedDevice();
    page.Memo->setPlainText(" kept");
    device->SetResults(KelvoOp::FNCountersSync, {2});
    Click(Button(page, "btnFNCountersSync"));
    EXPECT_EQ(Lines(page.Memo), QStringList({" kept"}));
    EXPECT_EQ(device->Operations(), QStringList({"FNCountersSync"}));
}

// The filter drops the letter and the minus but lets the dot through, so "1a2.-3" becomes "12.3".
// Typed text can therefore still fail the integer conversion, and the check in the handler is
// needed as well. Backspace must pass the filter too.
TEST_F(FNPageTest, NumberEditsTakeDigitsOnly)
{
    page.show();
    page.edtDocumentNumber->clear();
    page.edtDocumentNumber->setFocus();
    QTest::keyClicks(page.edtDocumentNumber, "1a2.-3");
    EXPECT_EQ(page.edtDocumentNumber->text(), "12.3");
    QTest::keyClick(page.edtDocumentNumber, Qt::Key_Backspace);
    EXPECT_EQ(page.edtDocumentNumber->text(), "12.");
    // Click focus keeps this edit out of the Tab order; it gets the focus only by mouse or from
    // code.
    EXPECT_EQ(page.edtRequestType->focusPolicy(), Qt::ClickFocus);
}

// Compares raw bytes: the file is opened without text mode, so the line must end in CR LF on disk
// and the Cyrillic letters must be in the ANSI code page, not UTF-8.
TEST_F(FNPageTest, SavesTheReportInTheAnsiCodePage)
{
    Fiscalize();
    Click(Button(page, "btnFNGetSerial"));
    const QString path = TestEnv::root() + "/report.txt";
    answers.PushFile(path);
    Click(page.btnSaveAs);
    EXPECT_EQ(answers.Last().defaultExt, "txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), TextToAnsi(" Номер ФН                : 9999078900012345\r\n"));
}

} // namespace
