#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

#include <QApplication>
#include <QFontDatabase>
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
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/ServiceManager.h"

const char *const ExchangeServiceName = "Quessel";

namespace {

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
    switch (Value) {
    case 0: return QStringLiteral("нет активного обмена");
    case 1: return QStringLiteral("начато чтение уведомления");
    case 2: return QStringLiteral("ожидание квитанции на уведомление");
    default: return QStringLiteral("неизвестное значение");
    }
}

TfmFNOFD::TfmFNOFD(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNOFD"));
    setWindowTitle(QStringLiteral("ОФД"));
    resize(743, 438);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumSize(729, 330);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    Memo->setFont(font);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo->setPalette(palette);
    SetReportMemo(Memo);

    auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    btnFNGetInfoExchangeStatus =
        button("btnFNGetInfoExchangeStatus", "Получить статус инф. обмена", "FNGetInfoExchangeStatus");
    btnFNGetUnconfirmedDocCount =
        button("btnFNGetUnconfirmedDocCount", "Запрос кол-ва неподтвержденных ФД", "FNGetUnconfirmedDocCount");
    btnFNGetKMServerExchangeStatus = button("btnFNGetKMServerExchangeStatus", "Получить сост. передачи уведомлений",
                                            "FNGetKMServerExchangeStatus");
    btnFNGetOFDTicketByDocNumber = button("btnFNGetOFDTicketByDocNumber", "Получить квитанцию ОФД по номеру ФД",
                                          "FNGetOFDTicketByDocNumber");
    btnFNPrintOperatorConfirm = button("btnFNPrintOperatorConfirm", "Распечатать подтв. оператора по номеру ФД",
                                       "FNPrintOperatorConfirm");
    btnSaveAs = button("btnSaveAs", "Сохранить...", nullptr);
    btnFNGetInfoExchangeStatusEx = button("btnFNGetInfoExchangeStatusEx", "Получить статус инф. обмена (расш.)", nullptr);
    btnPrint = button("btnPrint", "Печать", nullptr);

    lbl1 = new QLabel(QStringLiteral("№ФД:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setToolTip(QStringLiteral("DocumentNumber"));
    lbl1->setBuddy(edtDocumentNumber);
    auto *number = new QHBoxLayout;
    number->addWidget(lbl1);
    number->addWidget(edtDocumentNumber, 1);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(btnFNGetInfoExchangeStatus, 0, 0);
    buttons->addWidget(btnFNGetInfoExchangeStatusEx, 1, 0);
    buttons->addWidget(btnFNGetUnconfirmedDocCount, 2, 0);
    buttons->addWidget(btnFNGetKMServerExchangeStatus, 0, 1);
    buttons->addWidget(btnFNGetOFDTicketByDocNumber, 1, 1);
    buttons->addWidget(btnFNPrintOperatorConfirm, 2, 1);
    buttons->addLayout(number, 0, 2);
    buttons->addWidget(btnSaveAs, 1, 2);
    buttons->addWidget(btnPrint, 2, 2);
    buttons->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);

    BindAction(btnFNGetInfoExchangeStatus, &QPushButton::clicked, &TfmFNOFD::btnFNGetInfoExchangeStatusClick);
    BindAction(btnFNGetUnconfirmedDocCount, &QPushButton::clicked, &TfmFNOFD::btnFNGetUnconfirmedDocCountClick);
    BindAction(btnFNGetKMServerExchangeStatus, &QPushButton::clicked, &TfmFNOFD::btnFNGetKMServerExchangeStatusClick);
    BindAction(btnFNGetOFDTicketByDocNumber, &QPushButton::clicked, &TfmFNOFD::btnFNGetOFDTicketByDocNumberClick);
    BindAction(btnFNPrintOperatorConfirm, &QPushButton::clicked, &TfmFNOFD::btnFNPrintOperatorConfirmClick);
    BindAction(btnFNGetInfoExchangeStatusEx, &QPushButton::clicked, &TfmFNOFD::btnFNGetInfoExchangeStatusExClick);
    BindAction(btnPrint, &QPushButton::clicked, &TfmFNOFD::btnPrintClick);
    Bind(btnSaveAs, &QPushButton::clicked, &TfmFNOFD::btnSaveAsClick);
}

QString TfmFNOFD::OFDErrorToStr(int Flag, int Code)
{
    if (Flag == 0)
        return QStringLiteral("0, Нет ошибок");
    QString text;
    switch (Code) {
    case 1: text = QStringLiteral("Неверный фискальный признак"); break;
    case 2: text = QStringLiteral("Неверный формат квитанции"); break;
    case 3: text = QStringLiteral("Неверный номер ФД"); break;
    case 4: text = QStringLiteral("Неверный номер ФН"); break;
    case 5: text = QStringLiteral("Неверный CRC"); break;
    case 6: text = QStringLiteral("Неверный ИНН ОФД"); break;
    default: text = QStringLiteral("Неизвестный код ошибки"); break;
    }
    return QString::number(Code) + QStringLiteral(", ") + text;
}

void TfmFNOFD::AddInfoExchangeStatus()
{
    TDriver &d = Driver();
    const int status = d.InfoExchangeStatus;
    AddSeparator();
    AddLine(GetRes("Статус инф. обмена"), QString::number(uint32_t(status), 16).toUpper() + QLatin1Char('h'));
    AddSeparator();
    const char *bits[] = {"Транспортное соединение установлено", "Есть сообщение для передачи в ОФД",
                          "Ожидание ответного сообщения от ОФД", "Есть команда от ОФД",
                          "Изменились настройки соединения с ОФД", "Ожидание ответа на команду от ОФД"};
    for (int bit = 0; bit < 6; ++bit)
        AddBool(GetRes(bits[bit]), TestBit(status, bit));
    AddSeparator();
    AddBool(GetRes("Состояние чтения сообщения"), d.MessageState == 1);
    AddLine(GetRes("Количество сообщений для ОФД"), QString::number(d.MessageCount));
    AddLine(GetRes("Номер документа для ОФД первого в очереди"), QString::number(d.DocumentNumber));
    AddLine(GetRes("Дата и время документа для ОФД первого в очереди"), DateTimeToStr(d.Date + d.Time));
}

void TfmFNOFD::btnFNGetInfoExchangeStatusClick()
{
    Memo->clear();
    Check(Driver().FNGetInfoExchangeStatus());
    AddInfoExchangeStatus();
}

void TfmFNOFD::btnFNGetUnconfirmedDocCountClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNGetUnconfirmedDocCount());
    AddLine(GetRes("Кол-во неподтвержденных документов"), QString::number(d.DocumentCount));
}

void TfmFNOFD::btnFNGetOFDTicketByDocNumberClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNGetOFDTicketByDocNumber());
    AddSeparator();
    AddText(GetRes("Квитанция"));
    AddSeparator();
    AddLine(GetRes("Дата и время"), DateTimeToStr(d.Date + d.Time));
    AddLine(GetRes("Фискальный признак ОФД"), QString::fromLatin1(StrToHex(TextToAnsi(d.FiscalSignOFD))));
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
}

void TfmFNOFD::btnFNGetKMServerExchangeStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNGetKMServerExchangeStatus());
    const int state = d.MessageState;
    AddText(QStringLiteral("Состояние передачи уведомлений   : ") + QString::number(state) + QStringLiteral(", ")
            + MessageStateToStr(state));
    AddText(QStringLiteral("Количество уведомлений в очереди : ") + QString::number(d.MessageCount));
    AddText(QStringLiteral("Номер текущего уведомления       : ") + QString::number(d.MessageNumber));
    const TDateTime when = d.Date + d.Time;
    if (when != 0)
        AddText(QStringLiteral("Дата и время текущего уведомления: ") + DateTimeToStr(when));
    else
        AddText(QStringLiteral("Дата и время текущего уведомления: на все уведомления получена квитанция"));
    AddText(QStringLiteral("Заполн. обл. хранения уведомлений  : ") + QString::number(d.FreeMemorySize)
            + QLatin1Char('%'));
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

void TfmFNOFD::btnSaveAsClick()
{
    SaveReportAs(this);
}

void TfmFNOFD::btnFNGetInfoExchangeStatusExClick()
{
    Memo->clear();
    QCoreApplication::processEvents();
    TUpdateSuspender suspended(Memo);
    Check(Driver().FNGetInfoExchangeStatus());
    AddInfoExchangeStatus();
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
    AddText(QStringLiteral(" IP Socks5  : ") + Address(20));
    AddText(QStringLiteral(" Порт Socks5: ") + QString::number(d.ReadTableInt(16, 1, 24)));
    AddText(QString());

    const QString name = QString::fromLatin1(ExchangeServiceName);
    QString state;
    if (!ServiceInstalled(name))
        state = GetRes("Служба не установлена");
    else if (ServiceRunning(name))
        state = GetRes("Служба запущена");
    else
        state = GetRes("Служба остановлена");
    AddText(QStringLiteral(" Quessel    : ") + state);
}
