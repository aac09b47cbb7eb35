/*
 * Checks the page that reports the exchange with the fiscal data operator: the status block, the
 * extended report, tickets, notifications and printing. Run clicks a button and hands back the
 * memo, which is where the page puts its reports. Normal content comes from the emulated storage
 * and register, failures and the order of calls from the scripted device. The state of the
 * exchange service is supplied through a replaceable query hook, so the results do not depend on
 * the services of the machine running the tests.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "platform/ServiceQuery.h"
#include "testbench/pages/fiscal-storage/ServiceManager.h"
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

namespace {

// The exchange service's state as the test sets it.
class ServiceState
{
public:
    // The hook answers with the given state for the name "Quessel" and with NotInstalled for other
    // names, so a query under a wrong name cannot pass for a running service. What
    // SetServiceQueryHook returned is kept in FOld and put back by the destructor; nested objects
    // must therefore end in reverse order, as scopes do by themselves.
    explicit ServiceState(TServiceState state)
    {
        FOld = SetServiceQueryHook([state](const QString &name) -> std::optional<TServiceState> {
            return name == "Quessel" ? state : TServiceState::NotInstalled;
        });
    }
    ~ServiceState() { SetServiceQueryHook(FOld); }

private:
    ServiceQueryHook FOld;
};

class FNOFDPageTest : public FiscalPageTest
{
protected:
    // The memo is not cleared here. Text from an earlier click is gone only if the page itself
    // removed it, and the checks for an empty result rely on that.
    QStringList Run(QPushButton *button)
    {
        Click(button);
        return Lines(page.Memo);
    }

    // Being a direct member, the page is constructed together with the fixture, before SetUp runs
    // and before a test can install a scripted device.
    TfmFNOFD page;
};

// The block for status 2, where only the second flag is set, hence the single "да" among the
// flags. It has 14 lines, and the flags start at index 3; the tests below count on both numbers
// when they index into a report.
const QStringList StatusBlockHead = {
    " ----------------------------------------",
    " Статус инф. обмена      : 2h",
    " ----------------------------------------",
    " Транспортное соединение установлено     : [нет]",
    " Есть сообщение для передачи в ОФД       : [да]",
    " Ожидание ответного сообщения от ОФД     : [нет]",
    " Есть команда от ОФД                     : [нет]",
    " Изменились настройки соединения с ОФД   : [нет]",
    " Ожидание ответа на команду от ОФД       : [нет]",
    " ----------------------------------------",
    " Состояние чтения сообщения              : [нет]",
    " Количество сообщений для ОФД: 1",
    " Номер документа для ОФД первого в очереди: 2",
    " Дата и время документа для ОФД первого в очереди: 01.03.2024 10:00:00",
};

TEST_F(FNOFDPageTest, ExchangeStatusCountAndTicket)
{
    Fiscalize();
    Storage([](EmulatedFiscalStorage &fs) {
        // The link goes down before the receipt is added, so document 2 stays in the queue while
        // document 1 already carries the operator's sign. That gives a count of 1, a first waiting
        // number of 2, and one document with a ticket beside one without.
        fs.SetOperatorLink(false);
        fs.AddReceipt(1, 100);
    });
    EXPECT_EQ(Run(Button(page, "btnFNGetInfoExchangeStatus")), StatusBlockHead);
    EXPECT_EQ(Run(Button(page, "btnFNGetUnconfirmedDocCount")), QStringList({" Кол-во неподтвержденных документов: 1"}));
    // Every byte of the operator's sign comes through the ANSI text.
    QByteArray sign;
    Storage([&](EmulatedFiscalStorage &fs) { sign = fs.Document(1)->ofdSign; });
    // The stored bytes are pinned first, so that the ticket text below is compared with a known
    // sign. It contains values above 7F, such as 91 and FF, which a conversion between code pages
    // could alter.
    EXPECT_EQ(sign.toHex(' ').toUpper(), "91 EF F8 2E D5 33 3C 72 19 77 80 B6 5D BB C4 FA A1 FF");
    page.edtDocumentNumber->setText("1");
    EXPECT_EQ(Run(Button(page, "btnFNGetOFDTicketByDocNumber")),
              QStringList({" ----------------------------------------", "Квитанция",
                           " ----------------------------------------", " Дата и время            : 01.03.2024 10:01:00",
                           " Фискальный признак ОФД  : 91 EF F8 2E D5 33 3C 72 19 77 80 B6 5D BB C4 FA A1 FF",
                           " Номер ФД                : 1"}));
    // A document still waiting has no ticket: the memo stays empty.
    page.edtDocumentNumber->setText("2");
    EXPECT_TRUE(Run(Button(page, "btnFNGetOFDTicketByDocNumber")).isEmpty());
}

TEST_F(FNOFDPageTest, ExtendedReportAddsLogSettingsAndService)
{
    Fiscalize();
    Storage([](EmulatedFiscalStorage &fs) {
        fs.SetOperatorLink(false);
        fs.AddReceipt(1, 100);
    });
    // Field 6 of this table row is the flag that makes the reply code count, and field 7 is the
    // code. With 1 and 9 the report has to say "9, Неизвестный код ошибки"; with a zero flag it
    // would say there is no error.
    Register()->SetTableValue(20, 1, 6, 1);
    Register()->SetTableValue(20, 1, 7, 9);
    const QStringList tail = {
        " ----------------------------------------",
        " Лог обмена с ОФД",
        " ----------------------------------------",
        " Код ответа ОФД: 9, Неизвестный код ошибки",
        " Соединение с ОФД: нет",
        " Документов в очереди: 1",
        " ----------------------------------------",
        " Параметры обмена с ОФД",
        " ----------------------------------------",
        " ИНН ОФД    : ",
        " Сервер ОФД : ofd.example",
        " Порт ОФД   : 7777",
        "",
        " IP KKT     : Статический",
        " IP ККТ     : 192.168.137.111",
        "",
        " Socks5 клиент: Выключен",
        " IP Socks5  : 0.0.0.0",
        " Порт Socks5: 1080",
        "",
    };
    // A paused service is installed but not running, and the page reports it with the same wording
    // as a stopped one.
    const QList<QPair<TServiceState, QString>> services = {
        {TServiceState::NotInstalled, " Quessel    : Служба не установлена"},
        {TServiceState::Running, " Quessel    : Служба запущена"},
        {TServiceState::Paused, " Quessel    : Служба остановлена"},
    };
    for (const auto &[state, line] : services) {
        // The object lives for one pass of the loop, so the previous hook is back before the next
        // state is set.
        ServiceState service(state);
        EXPECT_EQ(Run(Button(page, "btnFNGetInfoExchangeStatusEx")), StatusBlockHead + tail + QStringList({line}));
    }
    // A widget whose updates stay switched off no longer repaints, so the memo must have them on
    // again once the report is done.
    EXPECT_TRUE(page.Memo->updatesEnabled());
}

TEST(ServiceManager, StatesInTheServiceManagersNumbers)
{
    // NotInstalled and Stopped share the number 1. The status number alone cannot tell them apart,
    // which is why ServiceInstalled is checked against the state and not against the number.
    const QList<QPair<TServiceState, int>> cases = {
        {TServiceState::NotInstalled, 1}, {TServiceState::Stopped, 1}, {TServiceState::StartPending, 2},
        {TServiceState::Running, 4}, {TServiceState::Paused, 7},
    };
    for (const auto &[state, number] : cases) {
        ServiceState service(state);
        EXPECT_EQ(ServiceGetStatus("Quessel"), number);
        EXPECT_EQ(ServiceInstalled("Quessel"), state != TServiceState::NotInstalled);
        EXPECT_EQ(ServiceRunning("Quessel"), number == 4);
    }
}

TEST_F(FNOFDPageTest, CashCoreDeviceGetsOnlyTheStatusBlock)
{
    auto device = UseScriptedDevice();
    // With model parameter 28 set, the report ends after the status block. The operations at the
    // end of the test prove it: the status, the parameter, and no table read.
    device->SetModelParam(28, true);
    device->OnCall(KelvoOp::FNGetInfoExchangeStatus, [](KelvoState &s) {
        s.InfoExchangeStatus = 33;
        return 0;
    });
    const QStringList lines = Run(Button(page, "btnFNGetInfoExchangeStatusEx"));
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[1], " Статус инф. обмена      : 21h");
    EXPECT_EQ(lines[3], " Транспортное соединение установлено     : [да]");
    EXPECT_EQ(lines[8], " Ожидание ответа на команду от ОФД       : [да]");
    EXPECT_EQ(device->Operations(), QStringList({"FNGetInfoExchangeStatus", "ReadModelParamValue"}));
}

TEST_F(FNOFDPageTest, FailedTableReadKeepsTheLinesSoFar)
{
    auto device = UseScriptedDevice();
    device->SetModelParam(28, false);
    device->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        s.ValueOfFieldInteger = s.FieldNumber == 6 ? 1 : 3;
        return 0;
    });
    // Three table reads succeed and the fourth returns 93. The report then holds the 14 lines of
    // the block, the three heading lines of the log and the reply code, 18 in all, and breaks off
    // before the connection line.
    device->SetResults(KelvoOp::ReadTable, {0, 0, 0, 93});
    const QStringList lines = Run(Button(page, "btnFNGetInfoExchangeStatusEx"));
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[17], " Код ответа ОФД: 3, Неверный номер ФД");
    EXPECT_TRUE(page.Memo->updatesEnabled());
    EXPECT_TRUE(Button(page, "btnFNGetInfoExchangeStatusEx")->isEnabled());
    // The failed read leaves a shortened report and raises no message box.
    EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(FNOFDPageTest, NotificationStatus)
{
    // The date is a day number counted from 30 December 1899 with the time as a fraction: 45352 is
    // 1 March 2024 and .5 is noon.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetNotifications(2, 3, 17, 45352.5, 12); });
    EXPECT_EQ(Run(Button(page, "btnFNGetKMServerExchangeStatus")),
              QStringList({"Состояние передачи уведомлений   : 2, ожидание квитанции на уведомление",
                           "Количество уведомлений в очереди : 3", "Номер текущего уведомления       : 17",
                           "Дата и время текущего уведомления: 01.03.2024 12:00:00",
                           "Заполн. обл. хранения уведомлений  : 12%"}));
    // An empty queue with a zero date must give the text that everything is confirmed, not the
    // date that day zero would format to. State 7 also covers the fallback wording.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetNotifications(7, 0, 0, 0, 0); });
    const QStringList lines = Run(Button(page, "btnFNGetKMServerExchangeStatus"));
    EXPECT_EQ(lines[0], "Состояние передачи уведомлений   : 7, неизвестное значение");
    EXPECT_EQ(lines[3], "Дата и время текущего уведомления: на все уведомления получена квитанция");
}

TEST_F(FNOFDPageTest, ReplyCodeAndNotificationStateTexts)
{
    struct ErrorCase
    {
        int flag, code;
        const char *text;
    };
    // A zero flag means no error whatever the code says, so {0, 5} still reads "0, Нет ошибок".
    // With a nonzero flag the codes 1 to 6 have their own texts; 0 and 9 fall back to the unknown
    // one, keeping their number.
    const ErrorCase errors[] = {
        {0, 5, "0, Нет ошибок"},
        {0, 0, "0, Нет ошибок"},
        {1, 1, "1, Неверный фискальный признак"},
        {1, 2, "2, Неверный формат квитанции"},
        {1, 3, "3, Неверный номер ФД"},
        {1, 4, "4, Неверный номер ФН"},
        {1, 5, "5, Неверный CRC"},
        {2, 6, "6, Неверный ИНН ОФД"},
        {1, 9, "9, Неизвестный код ошибки"},
        {1, 0, "0, Неизвестный код ошибки"},
    };
    for (const ErrorCase &c : errors)
        EXPECT_EQ(page.OFDErrorToStr(c.flag, c.code), QString::fromUtf8(c.text)) << c.flag << "/" << c.code;

    const std::pair<int, const char *> states[] = {{0, "нет активного обмена"},
                                                   {1, "начато чтение уведомления"},
                                                   {2, "ожидание квитанции на уведомление"},
                                                   {7, "неизвестное значение"},
                                                   {-1, "неизвестное значение"}};
    for (const auto &[state, text] : states)
        EXPECT_EQ(MessageStateToStr(state), QString::fromUtf8(text)) << state;
}

TEST_F(FNOFDPageTest, PrintsTheMemoAndTheOperatorConfirmation)
{
    Fiscalize();
    page.Memo->setPlainText("line one\nline two");
    // Earlier output is dropped, so the printed lines compared below come from the button alone.
    // The same is done before the confirmation.
    Register()->ClearPrintedLines();
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({"line one", "line two"}));
    EXPECT_EQ(Register()->PrintedLines().first().font, 5);
    EXPECT_EQ(Lines(page.Memo), QStringList({"line one", "line two"}));

    Register()->ClearPrintedLines();
    page.edtDocumentNumber->setText("1");
    Click(Button(page, "btnFNPrintOperatorConfirm"));
    EXPECT_EQ(Register()->PrintedTexts().first(), "ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА");
    EXPECT_EQ(Lines(page.Memo), QStringList({"line one", "line two"}));
}

TEST_F(FNOFDPageTest, OrderOfWritesAndFailures)
{
    auto device = UseScriptedDevice();
    page.edtDocumentNumber->setText("12");
    // Printing a confirmation leaves the memo as it was, even when the device returns 8. The
    // ticket button further down differs: it empties the memo although its request fails, so
    // "kept" is gone.
    device->SetResults(KelvoOp::FNPrintOperatorConfirm, {8});
    page.Memo->setPlainText("kept");
    Click(Button(page, "btnFNPrintOperatorConfirm"));
    EXPECT_EQ(device->Sequence(), QStringList({"DocumentNumber=12", "FNPrintOperatorConfirm"}));
    EXPECT_EQ(Lines(page.Memo), QStringList({"kept"}));

    device->SetResults(KelvoOp::FNGetOFDTicketByDocNumber, {8});
    EXPECT_TRUE(Run(Button(page, "btnFNGetOFDTicketByDocNumber")).isEmpty());

    device->ClearLog();
    // The number is converted before the device is used, so a text that is no integer gives a
    // message and no operation at all.
    page.edtDocumentNumber->setText("x");
    Click(Button(page, "btnFNGetOFDTicketByDocNumber"));
    EXPECT_TRUE(device->Operations().isEmpty());
    EXPECT_EQ(answers.Texts(), QStringList({"'x' is not a valid integer value"}));

    // A failed print never finishes the document.
    device->ClearLog();
    device->SetModelParam(28, false);
    page.Memo->setPlainText("a");
    // Printing fails at the font metrics with 79. The document must not be finished after that,
    // and the button has to be usable again.
    device->SetResults(KelvoOp::GetFontMetrics, {79});
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(device->CallCount(KelvoOp::FinishDocument), 0);
    EXPECT_TRUE(Button(page, "btnPrint")->isEnabled());
}

} // namespace
