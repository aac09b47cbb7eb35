/*
 * Asks the driver for a long or short status and shows it as text, with the status bits spelled
 * out. Both request buttons lead to Show, which copies the driver's properties into a
 * TIBMStatusValues and hands it to IBMStatusReport. That function touches neither driver nor
 * widgets, so the layout of the report depends only on the values passed in. A failed request
 * leaves the memo empty.
 */
#include "testbench/pages/device/fmuIBMPrinter.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untDriver.h"

namespace {

const QString Separator = QStringLiteral("-------------------------------------");

// Bit texts of bytes 1, 2, 3, 5, 7 and 8; bytes 4 and 6 have none.
const char *const BitTexts[8][8] = {
    {"Command complete", "Cash receipt right home position", "Left home position", "Document right home position",
     "Reserved. Always 0", "Ribbon cover open", "Cash receipt print error", "Command reject"},
    {"Document ready", "Document present under the front sensor", "Document present under the top sensor",
     "Reserved. Always equals 1", "Print buffer held", "Open throat position", "Buffer empty", "Buffer Full"},
    {"Memory sector is full", "Home error", "Document error", "Flash EPROM load error or MCT load error",
     "Reserved. Always equals 0", "User flash storage sector is full", "Firmware error", "Command complete"},
    {},
    {"Printer ID Request Address command", "EC Level", "MICR Read", "MCT Read", "User flash read",
     "Reserved. Defaults to 1", "Reserved", "Reserved"},
    {},
    {"Station selection low order bit", "Reserved", "Reserved", "Cash drawer status", "Print key pressed",
     "Reserved. Defaults to 1", "Station Selection high order bit", "Document feed error"},
    {"Fiscal offline mode", "Fiscal offline mode", "Fiscal offline mode", "Reserved", "Reserved", "Reserved",
     "Reserved", "Reserved"},
};

// Bits count from 0 at the low end: for value 5, bits 0 and 2 give "x" and the others a space, so
// the brackets keep their width.
QString Mark(int value, int bit)
{
    return (value >> bit) & 1 ? QStringLiteral("x") : QStringLiteral(" ");
}

// Values are padded to ten characters so that the names start in one column. A longer value is not
// cut; it shifts its name to the right.
QString ValueLine(const QString &value, const char *name)
{
    return value.leftJustified(10) + QLatin1Char(' ') + GetRes(name);
}

// Keeps the low byte and pads it to two decimal digits: 7 becomes "07" and 24 stays "24". A byte
// above 99 still takes three digits.
QString Two(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 10, QLatin1Char('0'));
}

// The hexadecimal part is not padded: byte 1 with value 10 ends in "1: 10 = 0xAh".
QString ByteLine(int number, int value)
{
    return QStringLiteral("%1 %2: %3 = 0x%4h")
        .arg(GetRes("Байт состояния"))
        .arg(number)
        .arg(value)
        .arg(QString::number(value, 16).toUpper());
}

// Lists the eight bytes together without their bits; BitBlock later repeats each one as the
// heading of its details.
void StatusBytes(QStringList &lines, const TIBMStatusValues &v)
{
    lines.append(Separator);
    for (int i = 0; i < 8; ++i)
        lines.append(ByteLine(i + 1, v.bytes[size_t(i)]));
    lines.append(Separator);
}

// Array indexes run from 0 but the printed byte numbers from 1. With byte 3 equal to 128, the last
// of its lines reads "3.7 [x] Command complete" and the seven before it have empty brackets.
void BitBlock(QStringList &lines, const TIBMStatusValues &v)
{
    for (int i = 0; i < 8; ++i) {
        const int value = v.bytes[size_t(i)];
        lines.append(Separator);
        lines.append(ByteLine(i + 1, value));
        // Byte 6 is a count, not a set of bits, so a fixed note replaces the bit lines and the
        // value is read from the heading above.
        if (i == 5) {
            lines.append(QStringLiteral("    Contains the current line count"));
            continue;
        }
        // Byte 4 gets its heading only. Its row in BitTexts is empty, as is that of byte 6, so
        // going on would print eight lines without text.
        if (i == 3)
            continue;
        for (int bit = 0; bit < 8; ++bit)
            lines.append(QStringLiteral("%1.%2 [%3] %4")
                             .arg(i + 1)
                             .arg(bit)
                             .arg(Mark(value, bit), QLatin1String(BitTexts[i][bit])));
    }
    lines.append(Separator);
}

// The position of a text in the list is the bit it names, so texts must be given from bit 0 up
// without gaps. Bits beyond the list show only in the decimal value on the first line.
void Flags(QStringList &lines, int flags, std::initializer_list<const char *> texts)
{
    lines.append(QStringLiteral("%1: %2").arg(GetRes("Флаги")).arg(flags));
    int bit = 0;
    for (const char *text : texts)
        lines.append(QStringLiteral("[%1] %2").arg(Mark(flags, bit++), GetRes(text)));
}

} // namespace

// The short form uses only the operator number, the status bytes and the flags; the other fields
// may stay at their defaults when full is false.
QStringList IBMStatusReport(const TIBMStatusValues &v, bool full)
{
    QStringList lines;
    if (!full) {
        lines.append(QStringLiteral("%1: %2").arg(GetRes("Номер оператора")).arg(v.operatorNumber));
        StatusBytes(lines, v);
        // The flags have a different meaning in each form: bit 0 stands for an empty print buffer
        // here, but for "Сериализована" in the long report.
        Flags(lines, v.flags, {"Буфер печати пуст"});
        BitBlock(lines, v);
        return lines;
    }
    lines.append(ValueLine(QString::number(v.operatorNumber), "Номер оператора"));
    lines.append(ValueLine(v.date, "Текущая дата"));
    lines.append(ValueLine(v.time, "Текущее время"));
    lines.append(ValueLine(QString::number(v.sessionNumber), "Последняя закрытая смена"));
    lines.append(ValueLine(QString::number(v.documentNumber), "Номер документа"));
    lines.append(ValueLine(QString::number(v.lastReceipts[0]), "Количество чеков продаж"));
    lines.append(ValueLine(QString::number(v.lastReceipts[1]), "Количество чеков покупок"));
    lines.append(ValueLine(QString::number(v.lastReceipts[2]), "Количество чеков возврата продаж"));
    lines.append(ValueLine(QString::number(v.lastReceipts[3]), "Количество чеков возврата покупок"));
    // The six numbers are split into a date and a time: {5, 3, 24, 9, 7, 0} gives "05.03.24" and
    // "09:07:00". Zeros are printed as they are, without a special text for a missing date.
    const auto &s = v.sessionStart;
    lines.append(ValueLine(Two(s[0]) + QLatin1Char('.') + Two(s[1]) + QLatin1Char('.') + Two(s[2]),
                           "Дата начала открытой смены"));
    lines.append(ValueLine(Two(s[3]) + QLatin1Char(':') + Two(s[4]) + QLatin1Char(':') + Two(s[5]),
                           "Время начала открытой смены"));
    lines.append(ValueLine(v.cash, "Наличные в кассе"));
    StatusBytes(lines, v);
    // Flags of 9 have bits 0 and 3 set, which marks "Сериализована" and "Смена открыта".
    Flags(lines, v.flags, {"Сериализована", "Фискализирована", "Активизирована", "Смена открыта", "24 часа кончились"});
    BitBlock(lines, v);
    return lines;
}

TfmIBMPrinter::TfmIBMPrinter(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmIBMPrinter"));
    setWindowTitle(QStringLiteral("Принтер IBM"));

    btnGetIBMStatus = new QPushButton(GetRes("Длинный запрос"), this);
    btnGetIBMStatus->setObjectName(QStringLiteral("btnGetIBMStatus"));
    btnGetShortIBMStatus = new QPushButton(GetRes("Краткий запрос"), this);
    btnGetShortIBMStatus->setObjectName(QStringLiteral("btnGetShortIBMStatus"));
    btnClear = new QPushButton(GetRes("Очистить"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Not read-only: its text is saved with the other controls.
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The padded columns and the bracketed marks line up only in a fixed-width font; wrapping is
    // switched off for the same reason.
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGetIBMStatus);
    buttons->addWidget(btnGetShortIBMStatus);
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);

    BindAction(btnGetIBMStatus, &QPushButton::clicked, &TfmIBMPrinter::btnGetIBMStatusClick);
    BindAction(btnGetShortIBMStatus, &QPushButton::clicked, &TfmIBMPrinter::btnGetShortIBMStatusClick);
    // Connected straight to the memo, not through BindAction, because clearing needs no driver
    // call.
    connect(btnClear, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);
}

void TfmIBMPrinter::btnGetIBMStatusClick()
{
    Show(true);
}

void TfmIBMPrinter::btnGetShortIBMStatusClick()
{
    Show(false);
}

void TfmIBMPrinter::Show(bool full)
{
    // Cleared before the request, so after a failure the old status cannot be taken for the new
    // one.
    Memo->clear();
    TDriver &d = Driver();
    if ((full ? d.GetIBMStatus() : d.GetShortIBMStatus()) != 0)
        return;
    TIBMStatusValues v;
    v.operatorNumber = d.OperatorNumber;
    v.bytes = {d.IBMStatusByte1, d.IBMStatusByte2, d.IBMStatusByte3, d.IBMStatusByte4,
               d.IBMStatusByte5, d.IBMStatusByte6, d.IBMStatusByte7, d.IBMStatusByte8};
    v.flags = d.IBMFlags;
    // Filled for the long request only. After a short one these driver properties may still hold
    // values from an earlier call, so they are left at their defaults and not reported.
    if (full) {
        v.date = DateToStr(d.Date);
        v.time = TimeToStr(d.Time);
        v.sessionNumber = d.SessionNumber;
        v.documentNumber = d.IBMDocumentNumber;
        v.lastReceipts = {d.IBMLastSaleReceiptNumber, d.IBMLastBuyReceiptNumber, d.IBMLastReturnSaleReceiptNumber,
                          d.IBMLastReturnBuyReceiptNumber};
        v.sessionStart = {d.IBMSessionDay, d.IBMSessionMonth, d.IBMSessionYear,
                          d.IBMSessionHour, d.IBMSessionMin, d.IBMSessionSec};
        v.cash = d.AmountToStr(d.Summ1);
    }
    // Painting is held back while the text is replaced, so the memo is redrawn once.
    Memo->setUpdatesEnabled(false);
    Memo->setPlainText(IBMStatusReport(v, full).join(QLatin1Char('\n')));
    Memo->setUpdatesEnabled(true);
}
