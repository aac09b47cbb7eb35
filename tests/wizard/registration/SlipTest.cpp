/*
 * Checks how a slip lays out text and which lines the registration report puts on it. TSlip has
 * two layouts for label and value pairs: right-aligned ones fill the line and wrap, column ones
 * pad the label to a set width and let the value run on. The layout and width are chosen before
 * lines are added, since BuildRegistrationSlip only fills the slip it is given. Report tests start
 * from the parameters of Sample and alter what they need, then compare the lines.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "wizard/registration/RegParams.h"
#include "wizard/registration/Slip.h"

TEST(Slip, RightAlignedPairsFillTheLine)
{
    TSlip slip(32);
    slip.SetRightAligned(true);
    // 6 characters of label and 16 of value leave 10 blanks on a line of 32.
    slip.AddPair(QStringLiteral("ЗН ФН:"), QStringLiteral("9999078900001234"));
    ASSERT_EQ(slip.Lines().size(), 1);
    EXPECT_EQ(slip.Lines()[0].size(), 32);
    EXPECT_TRUE(slip.Lines()[0].endsWith(QStringLiteral(" 9999078900001234")));

    slip.Clear();
    // 6 and 30 characters exceed 32, so a single blank joins them and the text is cut at the
    // width: 7 + 25 on the first line, 5 on the next. Clear has kept the right alignment.
    const QString value(30, QLatin1Char('x'));
    slip.AddPair(QStringLiteral("Адрес:"), value);
    ASSERT_EQ(slip.Lines().size(), 2);
    EXPECT_EQ(slip.Lines()[0], QStringLiteral("Адрес: ") + value.left(25));
    EXPECT_EQ(slip.Lines()[1], value.mid(25));
}

TEST(Slip, ColumnPairsAndCentredLines)
{
    TSlip slip(80);
    slip.SetWidth2(24);
    const QString value(100, QLatin1Char('v'));
    slip.AddPair(QStringLiteral("Кассир:"), value);
    ASSERT_EQ(slip.Lines().size(), 1);
    // The label of 7 is padded to 24. The value is not wrapped although the line is longer than
    // 80.
    EXPECT_EQ(slip.Lines()[0], QStringLiteral("Кассир:") + QString(17, QLatin1Char(' ')) + QStringLiteral(": ") + value);

    TSlip narrow(10);
    // A centred text longer than the line stays whole, without indent. "abc" gets (10 - 3) / 2 = 3
    // blanks in front and none behind, and an empty text adds no line.
    narrow.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
    narrow.AddStr(QStringLiteral("abc"), true);
    narrow.AddStr(QString(), false);
    EXPECT_EQ(narrow.Lines(), QStringList({QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), QStringLiteral("   abc")}));
}

TEST(Slip, WidthBelowOneFallsBackTo40)
{
    // 576 / 12 = 48. A zero character width must not be divided by, and 5 / 12 gives 0, so both
    // end at 40.
    EXPECT_EQ(ReceiptWidth(576, 12), 48);
    EXPECT_EQ(ReceiptWidth(576, 0), 40);
    EXPECT_EQ(ReceiptWidth(5, 12), 40);

    TSlip slip(0);
    EXPECT_EQ(slip.Width(), 40);
    slip.SetWidth(-3);
    slip.AddStr(QString(50, QLatin1Char('a')), false);
    // At the fallback width of 40, 50 characters make lines of 40 and 10.
    EXPECT_EQ(slip.Lines().size(), 2);
}

TEST(Slip, FormatAndReasonTexts)
{
    // Both functions take an int and return text, so one table serves them; codes outside their
    // range must give an empty text.
    struct Case
    {
        QString (*toStr)(int);
        int code;
        const char *text;
    };
    const Case cases[] = {
        {FFDToStr, 0, "ФФД 1.0 beta"},        {FFDToStr, 1, "ФФД 1.0 new"},   {FFDToStr, 2, "ФФД 1.05"},
        {FFDToStr, 3, "ФФД 1.1"},             {FFDToStr, 4, "ФФД 1.2"},       {FFDToStr, 5, ""},
        {FFDToStr, -1, ""},                   {ReasonCodeToStr, 1, "Замена ФН"},
        {ReasonCodeToStr, 2, "Замена ОФД"},   {ReasonCodeToStr, 3, "Изменение реквизитов"},
        {ReasonCodeToStr, 4, "Изменение настроек ККТ"}, {ReasonCodeToStr, 0, ""},
        {ReasonCodeToStr, 5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.toStr(c.code), QString::fromUtf8(c.text)) << c.code;
}

namespace {

// A first registration in format 1.05 with no KM server, cashier INN or extended reasons, so the
// lines for these are expected to be absent unless a test sets them.
TRegParams Sample()
{
    TRegParams p;
    p.FirstTime = true;
    p.RNM = QStringLiteral("0000000001010091");
    p.KKTSerial = QStringLiteral("0012345678");
    p.FNSerial = QStringLiteral("9999078900001234");
    p.User = QStringLiteral("ООО Ромашка");
    p.INN = QStringLiteral("7707083893");
    p.Cashier = QStringLiteral("Иванов");
    p.Address = QStringLiteral("Москва");
    p.PayPlace = QStringLiteral("Магазин");
    p.SenderEmail = QStringLiteral("a@b.ru");
    p.TaxOfficeURL = QStringLiteral("www.nalog.ru");
    p.FFD = 2;
    p.OFDName = QStringLiteral("ОФД");
    p.OFDINN = QStringLiteral("7830002293");
    p.OFDServer = QStringLiteral("ofd.example");
    p.OFDPort = 7777;
    p.TaxSystem = 0b000011;
    p.WorkMode = 0b00000100;
    p.WorkModeEx = 0;
    p.AutomatNumber = QStringLiteral("42");
    p.Agent = 0;
    return p;
}

} // namespace

TEST(Slip, RegistrationReportBeforeRegistration)
{
    TSlip slip(80);
    slip.SetWidth2(24);
    // False asks for the form before registration: no title, date or document number.
    BuildRegistrationSlip(slip, false, Sample());
    auto label = [](const char *l, const QString &v) {
        const QString s = QString::fromUtf8(l);
        // qMax keeps the count from going negative for a label longer than the column.
        return s + QString(qMax(0, 24 - int(s.size())), QLatin1Char(' ')) + QStringLiteral(": ") + v;
    };
    // The whole slip, so an extra, missing or moved line fails. Tax bits 0 and 1 give the two
    // systems, and agent flags of 0 give " Нет".
    const QStringList expected = {
        label("РНМ ККТ:", QStringLiteral("0000000001010091")),
        label("ЗН ККТ:", QStringLiteral("0012345678")),
        label("ЗН ФН:", QStringLiteral("9999078900001234")),
        label("Пользователь:", QStringLiteral("ООО Ромашка")),
        label("ИНН пользователя:", QStringLiteral("7707083893")),
        label("Кассир:", QStringLiteral("Иванов")),
        label("Адрес расчета:", QStringLiteral("Москва")),
        label("Место расчета:", QStringLiteral("Магазин")),
        label("E-mail отправит.:", QStringLiteral("a@b.ru")),
        label("Сайт налог. органа:", QStringLiteral("www.nalog.ru")),
        label("Версия ФФД:", QStringLiteral("ФФД 1.05")),
        label("Имя ОФД:", QStringLiteral("ОФД")),
        label("ИНН ОФД:", QStringLiteral("7830002293")),
        label("Сервер ОФД:", QStringLiteral("ofd.example")),
        label("Порт ОФД:", QStringLiteral("7777")),
        QStringLiteral("Системы налогообложения"),
        QStringLiteral(" [ОСН]"),
        QStringLiteral(" [УСН доход]"),
        QStringLiteral("Режим работы"),
        QStringLiteral(" [Автоматический режим]"),
        label(" Номер автомата", QStringLiteral("42")),
        QStringLiteral("Признак агента"),
        QStringLiteral(" Нет"),
    };
    EXPECT_EQ(slip.Lines(), expected);
}

TEST(Slip, RegistrationReportAfterReRegistration)
{
    // The default locale is process-wide: set here so that the date does not depend on the
    // machine, and set to C at the end for later tests.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TRegParams p = Sample();
    p.FirstTime = false;
    p.NewFN = false;
    p.ReasonCode = 4;
    p.FFD = 4;
    p.ServerKM = QStringLiteral("km.example");
    p.PortKM = 8080;
    p.CashierINN = QStringLiteral("500100732259");
    // Bits 1 and 31 come out as lines numbered by bit, "  1" and "  31".
    p.ReasonCodesEx = (1u << 1) | (1u << 31);
    p.TaxSystem = 0;
    // Bits 0 and 6, which give the two agent lines at the end.
    p.Agent = 0b1000001;
    p.DocNumber = 7;
    p.FiscalSign = QStringLiteral("123456");
    p.DateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

    TSlip slip(40);
    slip.SetRightAligned(true);
    BuildRegistrationSlip(slip, true, p);
    const QStringList &l = slip.Lines();
    ASSERT_GE(l.size(), 5);
    // (40 - 19) / 2 = 10 blanks before the title.
    EXPECT_EQ(l[0], QString(10, QLatin1Char(' ')) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("Дата, Время:")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("05.03.2024 14:07:09"))) << l[1].toStdString();
    EXPECT_TRUE(l[2].endsWith(QStringLiteral(" 7")));
    EXPECT_TRUE(l.contains(QStringLiteral("ИНН кассира:") + QString(16, QLatin1Char(' ')) + QStringLiteral("500100732259")));

    // A pair longer than the line goes on in the next one.
    const QString reason = QStringLiteral("Причина перерегистр.: Изменение настроек ККТ");
    // 44 characters in all: 40 on the first line, and the last 4, leading blank included, on the
    // next.
    const qsizetype r = l.indexOf(reason.left(40));
    ASSERT_GE(r, 0);
    EXPECT_EQ(l[r + 1], reason.mid(40));
    // The heading is longer than the line: it goes on in the next one.
    const QString heading = QStringLiteral("Расширенные коды причин изменения сведений о ККТ:");
    const qsizetype ex = l.indexOf(heading.left(40));
    ASSERT_GE(ex, 0);
    EXPECT_EQ(l[ex + 1], heading.mid(40));
    // Exactly 40 characters, so this line fits without wrapping.
    const qsizetype bit1 = l.indexOf(QStringLiteral("  1 [Замена оператора фискальных данных]").left(40));
    ASSERT_GE(bit1, 0);
    EXPECT_TRUE(l.contains(QStringLiteral("  31 [Иные причины]")));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString &s) { return s.startsWith(QStringLiteral("Сервер КМ:")); }));
    const qsizetype tax = l.indexOf(QStringLiteral("Системы налогообложения"));
    ASSERT_GE(tax, 0);
    // With no tax bits the heading is still printed, directly followed by the next section.
    EXPECT_EQ(l[tax + 1], QStringLiteral("Режим работы"));
    const qsizetype agent = l.indexOf(QStringLiteral("Признак агента"));
    ASSERT_GE(agent, 0);
    EXPECT_EQ(l.mid(agent + 1), QStringList({QStringLiteral(" [Банк. плат. агент]"), QStringLiteral(" [Агент]")}));
    QLocale::setDefault(QLocale::c());
}

TEST(Slip, ExtendedReasonsOnlyForReRegistrationFrom11)
{
    TRegParams p = Sample();
    // Set in all four combinations, so a missing heading comes from the format or the kind of
    // registration, not from an empty mask.
    p.ReasonCodesEx = 1;
    for (int ffd : {2, 3}) {
        for (bool first : {true, false}) {
            p.FFD = ffd;
            p.FirstTime = first;
            // Wide enough to keep the 49-character heading on one line, as the search needs it
            // whole.
            TSlip slip(200);
            slip.SetWidth2(24);
            BuildRegistrationSlip(slip, false, p);
            EXPECT_EQ(slip.Lines().contains(QStringLiteral("Расширенные коды причин изменения сведений о ККТ:")),
                      !first && ffd == 3)
                << ffd << first;
        }
    }
}
