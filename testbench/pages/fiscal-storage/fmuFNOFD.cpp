/*
 * Reports the state of the exchange with the fiscal data operator and the marking server as lines
 * in an editable memo. The query handlers run a driver command and then copy the properties it
 * leaves in the shared driver object into the report, so the command has to come before the lines
 * that read it. A document number typed on the page goes the other way, into the driver before the
 * call. The extended status adds the operator's response log, connection settings from the
 * device's tables and the state of the local exchange service.
 */
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/ServiceManager.h"

const char *const ExchangeServiceName = "Quessel";

namespace {

constexpr TValueText MessageStateTexts[] = {
    {0, "нет активного обмена"}, {1, "начато чтение уведомления"}, {2, "ожидание квитанции на уведомление"}};
// Code 0 has no entry here, because OFDErrorToStr decides "no error" on the flag before it looks
// up the code.
constexpr TValueText OFDErrorTexts[] = {{1, "Неверный фискальный признак"}, {2, "Неверный формат квитанции"},
                                        {3, "Неверный номер ФД"},          {4, "Неверный номер ФН"},
                                        {5, "Неверный CRC"},               {6, "Неверный ИНН ОФД"}};
// The first value is a bit number, not a mask: status 5 has bits 0 and 2 set, so the connection is
// up and a reply from the operator is awaited.
constexpr TBitText InfoExchangeBits[] = {
    {0, "Транспортное соединение установлено"}, {1, "Есть сообщение для передачи в ОФД"},
    {2, "Ожидание ответного сообщения от ОФД"}, {3, "Есть команда от ОФД"},
    {4, "Изменились настройки соединения с ОФД"}, {5, "Ожидание ответа на команду от ОФД"}};

QString TableText(int table, int row, int field)
{
    return AnsiToText(Driver().ReadTableStr(table, row, field));
}

// Fields first..first+3 of table 16, row 1, as "a.b.c.d".
QString Address(int first)
{
    QStringList parts;
    for (int field = first; field < first + 4; ++field)
        parts.append(QString::number(Driver().ReadTableInt(16, 1, field)));
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString MessageStateToStr(int Value)
{
    return ValueToText(MessageStateTexts, Value, "неизвестное значение");
}

// This only appends lines; a caller that wants a fresh report clears it first, as
// btnFNGetKMServerExchangeStatusClick does.
void AddKMServerExchangeStatus(TReportLines &report)
{
    TDriver &d = Driver();
    d.Check(d.FNGetKMServerExchangeStatus());
    const int state = d.MessageState;
    report.AddText(QStringLiteral("Состояние передачи уведомлений   : ") + QString::number(state) + QStringLiteral(", ")
                   + MessageStateToStr(state));
    report.AddText(QStringLiteral("Количество уведомлений в очереди : ") + QString::number(d.MessageCount));
    report.AddText(QStringLiteral("Номер текущего уведомления       : ") + QString::number(d.MessageNumber));
    // A TDateTime counts whole days with the time as a fraction, so adding the two properties
    // gives one moment: 45000 and 0.5 make noon of day 45000. A sum of zero means there is no
    // current notification to date, and the report says that all have their receipts.
    const TDateTime when = d.Date + d.Time;
    if (when != 0)
        report.AddText(QStringLiteral("Дата и время текущего уведомления: ") + DateTimeToStr(when));
    else
        report.AddText(QStringLiteral("Дата и время текущего уведомления: на все уведомления получена квитанция"));
    report.AddText(QStringLiteral("Заполн. обл. хранения уведомлений  : ") + QString::number(d.FreeMemorySize)
                   + QLatin1Char('%'));
}

// Column by column, three to a column.
const TButtonRow<TfmFNOFD> Buttons[] = {
    {"btnFNGetInfoExchangeStatus", "Получить статус инф. обмена", "FNGetInfoExchangeStatus",
     &TfmFNOFD::btnFNGetInfoExchangeStatusClick},
    {"btnFNGetInfoExchangeStatusEx", "Получить статус инф. обмена (расш.)", nullptr,
     &TfmFNOFD::btnFNGetInfoExchangeStatusExClick},
    {"btnFNGetUnconfirmedDocCount", "Запрос кол-ва неподтвержденных ФД", "FNGetUnconfirmedDocCount",
     &TfmFNOFD::btnFNGetUnconfirmedDocCountClick},
    {"btnFNGetKMServerExchangeStatus", "Получить сост. передачи уведомлений", "FNGetKMServerExchangeStatus",
     &TfmFNOFD::btnFNGetKMServerExchangeStatusClick},
    {"btnFNGetOFDTicketByDocNumber", "Получить квитанцию ОФД по номеру ФД", "FNGetOFDTicketByDocNumber",
     &TfmFNOFD::btnFNGetOFDTicketByDocNumberClick},
    {"btnFNPrintOperatorConfirm", "Распечатать подтв. оператора по номеру ФД", "FNPrintOperatorConfirm",
     &TfmFNOFD::btnFNPrintOperatorConfirmClick},
    {"btnSaveAs", "Сохранить...", nullptr, Guarded(&TfmFNOFD::btnSaveAsClick)},
    {"btnPrint", "Печать", nullptr, &TfmFNOFD::btnPrintClick},
};

TfmFNOFD::TfmFNOFD(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFNOFD"));
    setWindowTitle(QStringLiteral("ОФД"));
    resize(743, 438);

    // Editable: the user may change a report before printing or saving it.
    CreateReportMemo(MemoMode::Editable);
    Memo->setMinimumSize(729, 330);

    // The document number takes the top of the third column; the buttons come
    // first in the focus order, as the table lists them.
    auto *number = new QHBoxLayout;
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    // Eight buttons at three to a column leave one place free in the third column, and the number
    // row takes it at the top.
    buttons->addLayout(number, 0, 2);
    AddButtonTable(this, buttons, Buttons, 3);
    btnSaveAs = ButtonByName(this, "btnSaveAs");

    lbl1 = new QLabel(QStringLiteral("№ФД:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setToolTip(QStringLiteral("DocumentNumber"));
    lbl1->setBuddy(edtDocumentNumber);
    number->addWidget(lbl1);
    number->addWidget(edtDocumentNumber, 1);
    // Column 3 lies past the three button columns and is empty, so it absorbs the spare width when
    // the page grows.
    buttons->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

// The flag decides whether there was an error at all, and the code matters only when it is
// nonzero: flag 0 hides any code, while flag 1 with code 5 gives "5, Неверный CRC".
QString TfmFNOFD::OFDErrorToStr(int Flag, int Code)
{
    if (Flag == 0)
        return QStringLiteral("0, Нет ошибок");
    return QString::number(Code) + QStringLiteral(", ") + ValueToText(OFDErrorTexts, Code, "Неизвестный код ошибки");
}

// Runs no command itself: both callers must have completed FNGetInfoExchangeStatus just before, or
// the lines would show values left by some earlier call.
void TfmFNOFD::AddInfoExchangeStatus()
{
    TDriver &d = Driver();
    const int status = d.InfoExchangeStatus;
    AddSeparator();
    // The cast to unsigned keeps a value with the top bit set from printing with a minus sign.
    // Status 26 prints as "1Ah", which is bits 1, 3 and 4.
    AddLine(GetRes("Статус инф. обмена"), QString::number(uint32_t(status), 16).toUpper() + QLatin1Char('h'));
    AddSeparator();
    AddBits(status, InfoExchangeBits);
    AddSeparator();
    AddBool(GetRes("Состояние чтения сообщения"), d.MessageState == 1);
    AddLine(GetRes("Количество сообщений для ОФД"), QString::number(d.MessageCount));
    AddLine(GetRes("Номер документа для ОФД первого в очереди"), QString::number(d.DocumentNumber));
    AddLine(GetRes("Дата и время документа для ОФД первого в очереди"), DateTimeToStr(d.Date + d.Time));
}

void TfmFNOFD::btnFNGetInfoExchangeStatusClick()
{
    RunChecked(&TKelvo::FNGetInfoExchangeStatus);
    AddInfoExchangeStatus();
}

void TfmFNOFD::btnFNGetUnconfirmedDocCountClick()
{
    RunChecked(&TKelvo::FNGetUnconfirmedDocCount);
    TDriver &d = Driver();
    AddLine(GetRes("Кол-во неподтвержденных документов"), QString::number(d.DocumentCount));
}

void TfmFNOFD::btnFNGetOFDTicketByDocNumberClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // DocumentNumber serves as both input and output: it selects the document here and is read
    // back from the driver for the last line of the ticket.
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNGetOFDTicketByDocNumber());
    AddSeparator();
    AddText(GetRes("Квитанция"));
    AddSeparator();
    AddLine(GetRes("Дата и время"), DateTimeToStr(d.Date + d.Time));
    // The driver holds the sign's raw bytes as text, so they are turned back into bytes before
    // being written in hex.
    AddLine(GetRes("Фискальный признак ОФД"), QString::fromLatin1(StrToHex(TextToAnsi(d.FiscalSignOFD))));
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
}

void TfmFNOFD::btnFNGetKMServerExchangeStatusClick()
{
    Memo->clear();
    AddKMServerExchangeStatus(*this);
}

void TfmFNOFD::btnFNPrintOperatorConfirmClick()
{
    // The device prints the confirmation; the result panel tells how it went.
    TDriver &d = Driver();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    d.FNPrintOperatorConfirm();
}

void TfmFNOFD::btnPrintClick()
{
    TDriver &d = Driver();
    d.PrintText(Memo->toPlainText(), 5);
    Check(d.FinishDocument());
}

void TfmFNOFD::btnFNGetInfoExchangeStatusExClick()
{
    Memo->clear();
    // Lets the cleared memo repaint before the device queries begin. It has to precede the
    // suspender, which holds back the memo's updates while the report is built, so that the lines
    // appear together and not one by one.
    QCoreApplication::processEvents();
    TUpdateSuspender suspended(Memo);
    Check(Driver().FNGetInfoExchangeStatus());
    AddInfoExchangeStatus();
    // For these devices the report ends with the status, and the tables below are not read.
    if (Driver().CapCashCore())
        return;
    AddExchangeLog();
    AddExchangeParams();
}

void TfmFNOFD::AddExchangeLog()
{
    TDriver &d = Driver();
    AddSeparator();
    AddText(GetRes(" Лог обмена с ОФД"));
    AddSeparator();
    const int flag = d.ReadTableInt(20, 1, 6);
    const int code = d.ReadTableInt(20, 1, 7);
    AddText(QStringLiteral(" Код ответа ОФД: ") + OFDErrorToStr(flag, code));
    // Fields 8 to 17 are ten lines of log text; empty ones are skipped so that a short log leaves
    // no gaps.
    for (int field = 8; field <= 17; ++field) {
        const QString line = TableText(20, 1, field);
        if (!line.isEmpty())
            AddMemoLine(line);
    }
}

void TfmFNOFD::AddExchangeParams()
{
    TDriver &d = Driver();
    AddSeparator();
    AddText(GetRes(" Параметры обмена с ОФД"));
    AddSeparator();
    AddText(QStringLiteral(" ИНН ОФД    : ") + TableText(18, 1, 12));
    AddText(QStringLiteral(" Сервер ОФД : ") + TableText(19, 1, 1));
    AddText(QStringLiteral(" Порт ОФД   : ") + QString::number(d.ReadTableInt(19, 1, 2)));
    AddText(QString());

    // "KKT" in Latin letters in the first label, as the device's own screens write it.
    AddText(d.ReadTableInt(16, 1, 1) != 0 ? QStringLiteral(" IP KKT     : Статический")
                                          : QStringLiteral(" IP KKT     : Динамический"));
    AddText(QStringLiteral(" IP ККТ     : ") + Address(3));
    AddText(QString());

    AddText(d.ReadTableInt(16, 1, 19) != 0 ? QStringLiteral(" Socks5 клиент: Включен")
                                           : QStringLiteral(" Socks5 клиент: Выключен"));
    // The proxy's address takes fields 20 to 23, and its port follows directly in field 24.
    AddText(QStringLiteral(" IP Socks5  : ") + Address(20));
    AddText(QStringLiteral(" Порт Socks5: ") + QString::number(d.ReadTableInt(16, 1, 24)));
    AddText(QString());

    const QString name = QString::fromLatin1(ExchangeServiceName);
    QString state;
    // Unlike the settings above, this comes from the computer and not the device. Installation is
    // tested first, so that a missing service is told apart from one that is installed but
    // stopped.
    if (!ServiceInstalled(name))
        state = GetRes("Служба не установлена");
    else if (ServiceRunning(name))
        state = GetRes("Служба запущена");
    else
        state = GetRes("Служба остановлена");
    AddText(QStringLiteral(" Quessel    : ") + state);
}
