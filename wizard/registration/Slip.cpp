/*
 * Lays out the registration report as lines of text and supplies the wording for its codes.
 * BuildRegistrationSlip walks through TRegParams in print order and sends headings to AddStr and
 * label-value pairs to AddPair, which choose the layout from the slip's width and alignment
 * settings. Those settings must therefore be made before building, because finished lines are not
 * laid out again. Lines are appended, so a reused slip needs Clear first.
 */
#include "wizard/registration/Slip.h"

#include <QLocale>
#include <span>

#include "shared/ValueTexts.h"
#include "shared/fmuReasonCodes.h"
#include "wizard/registration/RegParams.h"

TSlip::TSlip(int AWidth)
{
    SetWidth(AWidth);
}

void TSlip::SetWidth(int AWidth)
{
    FWidth = AWidth < 1 ? DefaultWidth : AWidth;
}

// Centered text stays on one line even when it is wider than the slip. Other text is cut into
// pieces of FWidth characters without regard to words, and an empty text adds no line.
void TSlip::AddStr(const QString &AStr, bool ACentered)
{
    if (ACentered) {
        // The 19-character report title on a 40-character slip gets (40 - 19) / 2 = 10 blanks.
        // Text wider than the slip gives a negative count, which becomes 0 below.
        const int blanks = (FWidth - int(AStr.length())) / 2;
        FLines.append(QString(qMax(0, blanks), QLatin1Char(' ')) + AStr);
        return;
    }
    // SetWidth keeps FWidth at 1 or more, so the loop advances and ends. At width 40, 85
    // characters give pieces of 40, 40 and 5.
    for (qsizetype i = 0; i < AStr.length(); i += FWidth)
        FLines.append(AStr.mid(i, FWidth));
}

void TSlip::AddPair(const QString &AStr1, const QString &AStr2)
{
    if (!FRightAligned) {
        AddPair2(AStr1, AStr2);
        return;
    }
    // At width 40, a label of 8 and a value of 12 get 20 blanks between them. When they don't fit,
    // one blank still separates them and AddStr wraps the result: 30 and 20 characters make 51,
    // giving lines of 40 and 11.
    const int blanks = qMax(1, FWidth - int(AStr1.length() + AStr2.length()));
    AddStr(AStr1 + QString(blanks, QLatin1Char(' ')) + AStr2, false);
}

// Pads the label to the FWidth2 column, then adds the separator and value. A longer label pushes
// the separator right, and the line is not cut to FWidth.
void TSlip::AddPair2(const QString &AStr1, const QString &AStr2)
{
    const int blanks = qMax(0, FWidth2 - int(AStr1.length()));
    FLines.append(AStr1 + QString(blanks, QLatin1Char(' ')) + QStringLiteral(": ") + AStr2);
}

int ReceiptWidth(int PrintWidth, int CharWidth)
{
    // Guards the division below, which drops any remainder: 576 / 12 gives 48, while 5 / 12 gives
    // 0 and so the default width.
    if (CharWidth == 0)
        return TSlip::DefaultWidth;
    const int width = PrintWidth / CharWidth;
    return width < 1 ? TSlip::DefaultWidth : width;
}

namespace {

bool HasBit(unsigned value, int bit)
{
    return (value >> bit) & 1u;
}

// These are the values of TRegParams::FFD, so a test for FFD == 2 means format 1.05, FFD >= 3
// means 1.1 or later, and FFD == 4 means 1.2.
constexpr TValueText FFDTexts[] = {
    {0, "ФФД 1.0 beta"}, {1, "ФФД 1.0 new"}, {2, "ФФД 1.05"}, {3, "ФФД 1.1"}, {4, "ФФД 1.2"}};
constexpr TValueText ReasonCodeTexts[] = {
    {1, "Замена ФН"}, {2, "Замена ОФД"}, {3, "Изменение реквизитов"}, {4, "Изменение настроек ККТ"}};

// The slip's bit blocks list only the bits that are set.
constexpr TBitText TaxSystemBits[] = {{0, " [ОСН]"},  {1, " [УСН доход]"}, {2, " [УСН доход минус расход]"},
                                      {3, " [ЕНВД]"}, {4, " [ЕСХН]"},      {5, " [ПСН]"}};
constexpr TBitText WorkModeBits[] = {{0, " [Шифрование]"},
                                     {1, " [Автономный режим]"},
                                     {2, " [Автоматический режим]"},
                                     {3, " [Примен. в сф. услуг]"},
                                     {4, " [Режим БСО]"},
                                     {5, " [Примен. в Интернет]"},
                                     {6, " [ККТ в общественном питании]"},
                                     {7, " [Оптовая торговля с организациями и ИП]"}};
constexpr TBitText WorkModeExBits[] = {{0, " [Продажа подакцизного товара]"},
                                       {1, " [Проведение азартных игр]"},
                                       {2, " [Проведение лотереи]"},
                                       {3, " [Установка принтера в автомате]"},
                                       {4, " [Торговля маркированными товарами]"},
                                       {5, " [Ломбардная деятельность]"},
                                       {6, " [Страховая деятельность]"},
                                       {7, " [ККТ с торговым автоматом]"}};
// Bit 7 has no text here, so an Agent still at 255 lists seven lines.
constexpr TBitText AgentBits[] = {{0, " [Банк. плат. агент]"}, {1, " [Банк. плат. субагент]"},
                                  {2, " [Плат. агент]"},       {3, " [Плат. субагент]"},
                                  {4, " [Поверенный]"},        {5, " [Комиссионер]"},
                                  {6, " [Агент]"}};

} // namespace

QString FFDToStr(int Code)
{
    return ValueToText(FFDTexts, Code, "");
}

QString ReasonCodeToStr(int Code)
{
    return ValueToText(ReasonCodeTexts, Code, "");
}

QString DateTimeText(const QDateTime &value)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In Qt time formats "t" stands for the time zone, which a bare QTime doesn't have. "HH:mm:ss
    // t" loses the letter here and its trailing blank in trimmed().
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ')
         + locale.toString(value.time(), timeFormat.trimmed());
}

// Searches by the Bit member because the bit numbers have a gap and can't serve as array indexes.
QString ReasonCodeExText(int Bit)
{
    for (const TReasonCode &r : ReasonCodes)
        if (r.Bit == Bit)
            return QString::fromUtf8(r.Text);
    return {};
}

// P is only read. DateTime, DocNumber and FiscalSign matter only with WithResult, so a preview can
// be built before the device has produced them.
void BuildRegistrationSlip(TSlip &ASlip, bool WithResult, const TRegParams &P)
{
    auto pair = [&](const char *label, const QString &value) { ASlip.AddPair(QString::fromUtf8(label), value); };
    auto line = [&](const char *text) { ASlip.AddStr(QString::fromUtf8(text), false); };
    auto bitLines = [&](unsigned value, std::span<const TBitText> bits) {
        for (const QString &text : SetBitTexts(bits, value))
            ASlip.AddStr(text, false);
    };

    if (WithResult) {
        ASlip.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
        pair("Дата, Время:", DateTimeText(P.DateTime));
        pair("Номер ФД:", QString::number(P.DocNumber));
        pair("ФПД:", P.FiscalSign);
    }
    pair("РНМ ККТ:", P.RNM);
    pair("ЗН ККТ:", P.KKTSerial);
    pair("ЗН ФН:", P.FNSerial);
    pair("Пользователь:", P.User);
    pair("ИНН пользователя:", P.INN);
    pair("Кассир:", P.Cashier);
    if (!P.CashierINN.isEmpty())
        pair("ИНН кассира:", P.CashierINN);
    pair("Адрес расчета:", P.Address);
    pair("Место расчета:", P.PayPlace);
    pair("E-mail отправит.:", P.SenderEmail);
    pair("Сайт налог. органа:", P.TaxOfficeURL);
    pair("Версия ФФД:", FFDToStr(P.FFD));

    // The simple reason is shown only for a re-registration that keeps the fiscal storage;
    // RegisterDevice sends reason 1 itself when NewFN is set.
    if (!P.FirstTime && !P.NewFN)
        pair("Причина перерегистр.:", ReasonCodeToStr(P.ReasonCode));

    // Extended reasons depend on the format, not on NewFN, so a storage change under format 1.1 or
    // later lists them too.
    if (!P.FirstTime && P.FFD >= 3) {
        line("Расширенные коды причин изменения сведений о ККТ:");
        for (const TReasonCode &r : ReasonCodes)
            if (HasBit(P.ReasonCodesEx, r.Bit))
                ASlip.AddStr(QStringLiteral("  %1 [%2]").arg(r.Bit).arg(QString::fromUtf8(r.Text)), false);
    }

    pair("Имя ОФД:", P.OFDName);
    pair("ИНН ОФД:", P.OFDINN);
    if (!P.OFDUrl.isEmpty())
        pair("Сайт ОФД:", P.OFDUrl);
    pair("Сервер ОФД:", P.OFDServer);
    pair("Порт ОФД:", QString::number(P.OFDPort));

    if (P.FFD == 4) {
        pair("Сервер КМ:", P.ServerKM);
        pair("Порт КМ:", QString::number(P.PortKM));
    }

    line("Системы налогообложения");
    // One line for each set bit: TaxSystem 5 has bits 0 and 2, so it prints two lines.
    bitLines(P.TaxSystem, TaxSystemBits);

    line("Режим работы");
    // Written out instead of using bitLines because the automat number must directly follow its
    // mode. WorkMode 36 prints bit 2, the automat number, then bit 5.
    for (const TBitText &mode : WorkModeBits) {
        if (!HasBit(P.WorkMode, mode.Bit))
            continue;
        line(mode.Text);
        if (mode.Bit == 2)
            pair(" Номер автомата", P.AutomatNumber);
    }
    // The extended modes continue under the same heading.
    bitLines(P.WorkModeEx, WorkModeExBits);

    line("Признак агента");
    // With no bits set, bitLines would leave the heading without any entry.
    if (P.Agent == 0)
        line(" Нет");
    else
        bitLines(P.Agent, AgentBits);
}
