#include "wizard/registration/Slip.h"

#include <QLocale>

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

void TSlip::AddStr(const QString &AStr, bool ACentered)
{
    if (ACentered) {
        const int blanks = (FWidth - int(AStr.length())) / 2;
        FLines.append(QString(qMax(0, blanks), QLatin1Char(' ')) + AStr);
        return;
    }
    for (qsizetype i = 0; i < AStr.length(); i += FWidth)
        FLines.append(AStr.mid(i, FWidth));
}

void TSlip::AddPair(const QString &AStr1, const QString &AStr2)
{
    if (!FRightAligned) {
        AddPair2(AStr1, AStr2);
        return;
    }
    const int blanks = qMax(1, FWidth - int(AStr1.length() + AStr2.length()));
    AddStr(AStr1 + QString(blanks, QLatin1Char(' ')) + AStr2, false);
}

void TSlip::AddPair2(const QString &AStr1, const QString &AStr2)
{
    const int blanks = qMax(0, FWidth2 - int(AStr1.length()));
    FLines.append(AStr1 + QString(blanks, QLatin1Char(' ')) + QStringLiteral(": ") + AStr2);
}

int ReceiptWidth(int PrintWidth, int CharWidth)
{
    if (CharWidth == 0)
        return TSlip::DefaultWidth;
    const int width = PrintWidth / CharWidth;
    return width < 1 ? TSlip::DefaultWidth : width;
}

QString FFDToStr(int Code)
{
    switch (Code) {
    case 0: return QStringLiteral("ФФД 1.0 beta");
    case 1: return QStringLiteral("ФФД 1.0 new");
    case 2: return QStringLiteral("ФФД 1.05");
    case 3: return QStringLiteral("ФФД 1.1");
    case 4: return QStringLiteral("ФФД 1.2");
    default: return {};
    }
}

QString ReasonCodeToStr(int Code)
{
    switch (Code) {
    case 1: return QStringLiteral("Замена ФН");
    case 2: return QStringLiteral("Замена ОФД");
    case 3: return QStringLiteral("Изменение реквизитов");
    case 4: return QStringLiteral("Изменение настроек ККТ");
    default: return {};
    }
}

namespace {

bool HasBit(unsigned value, int bit)
{
    return (value >> bit) & 1u;
}

} // namespace

QString DateTimeText(const QDateTime &value)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ')
         + locale.toString(value.time(), timeFormat.trimmed());
}

QString ReasonCodeExText(int Bit)
{
    for (const TReasonCode &r : ReasonCodes)
        if (r.Bit == Bit)
            return QString::fromUtf8(r.Text);
    return {};
}

void BuildRegistrationSlip(TSlip &ASlip, bool WithResult, const TRegParams &P)
{
    auto pair = [&](const char *label, const QString &value) { ASlip.AddPair(QString::fromUtf8(label), value); };
    auto line = [&](const char *text) { ASlip.AddStr(QString::fromUtf8(text), false); };
    auto bitLines = [&](unsigned value, std::initializer_list<const char *> texts) {
        int bit = 0;
        for (const char *text : texts) {
            if (HasBit(value, bit))
                line(text);
            ++bit;
        }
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

    if (!P.FirstTime && !P.NewFN)
        pair("Причина перерегистр.:", ReasonCodeToStr(P.ReasonCode));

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
    bitLines(P.TaxSystem, {" [ОСН]", " [УСН доход]", " [УСН доход минус расход]", " [ЕНВД]", " [ЕСХН]", " [ПСН]"});

    line("Режим работы");
    const char *modes[] = {" [Шифрование]", " [Автономный режим]", " [Автоматический режим]",
                           " [Примен. в сф. услуг]", " [Режим БСО]", " [Примен. в Интернет]",
                           " [ККТ в общественном питании]", " [Оптовая торговля с организациями и ИП]"};
    for (int bit = 0; bit < 8; ++bit) {
        if (!HasBit(P.WorkMode, bit))
            continue;
        line(modes[bit]);
        if (bit == 2)
            pair(" Номер автомата", P.AutomatNumber);
    }
    bitLines(P.WorkModeEx, {" [Продажа подакцизного товара]", " [Проведение азартных игр]", " [Проведение лотереи]",
                            " [Установка принтера в автомате]", " [Торговля маркированными товарами]",
                            " [Ломбардная деятельность]", " [Страховая деятельность]", " [ККТ с торговым автоматом]"});

    line("Признак агента");
    if (P.Agent == 0)
        line(" Нет");
    else
        bitLines(P.Agent, {" [Банк. плат. агент]", " [Банк. плат. субагент]", " [Плат. агент]", " [Плат. субагент]",
                           " [Поверенный]", " [Комиссионер]", " [Агент]"});
}
