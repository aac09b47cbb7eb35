/*
 * Checks the reports on non-clearable sums: a short one with four totals, an extended one with
 * sixteen sums for a chosen kind, and one that lists several kinds in turn. Expected blocks are
 * built by a helper in the fixture, and the emulated register is loaded with sums per kind. A
 * scripted device is used where a request has to fail or return a changed kind.
 */
#include <QComboBox>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmNonClearableSumm.h"

namespace {

class NonClearableSummTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The expected texts use a decimal point, which depends on the default locale.
        QLocale::setDefault(QLocale::c());
    }

    QStringList Run(const char *button)
    {
        // Old text is put in first, so the exact comparisons also prove that a run replaces the
        // memo.
        page.Memo->setPlainText(QStringLiteral("old"));
        Click(Button(page, button));
        return Lines(page.Memo);
    }

    // Builds 19 lines: heading, sixteen sums, dashes and total. Sums not given count as 0.00. The
    // number is left-aligned to two places, giving "Summ1 : " and "Summ10: ".
    static QStringList Block(const QString &heading, const QList<QString> &sums, const QString &total)
    {
        QStringList lines{heading};
        for (int i = 0; i < 16; ++i)
            lines.append(QStringLiteral("Summ%1: %2").arg(i + 1, -2).arg(sums.value(i, QStringLiteral("0.00"))));
        lines.append(QString(25, QLatin1Char('-')));
        lines.append(QStringLiteral("Total : ") + total);
        return lines;
    }

    TfmNonClearableSumm page;
};

TEST_F(NonClearableSummTest, FourTotals)
{
    for (int kind = 1; kind <= 4; ++kind)
        Register()->SetNonClearableSums(kind, {Currency(kind * 10.5)});
    EXPECT_EQ(Run("btnFNGetNonClearableSumm"),
              QStringList({"Приход: 10.50", "Возврат прихода: 21.00", "Расход: 31.50", "Возврат расхода: 42.00"}));
}

TEST_F(NonClearableSummTest, ExtendedReportWhateverThePointPosition)
{
    Register()->SetNonClearableSums(1, {Currency(1234.5)});
    for (bool point : {true, false}) {
        Driver().PointPosition = point;
        EXPECT_EQ(Run("btnFNGetNonClearableSummEx"),
                  Block(QStringLiteral("Необн. суммы прихода:"), {QStringLiteral("1234.50")}, QStringLiteral("1234.50")));
    }
}

TEST_F(NonClearableSummTest, TotalIsTheExactSum)
{
    QList<Currency> sums;
    QList<QString> texts;
    for (int i = 0; i < 16; ++i) {
        sums.append(Currency::FromRaw(1000 + i)); // 0.1000 + i/10000: each prints 0.10
        texts.append(QStringLiteral("0.10"));
    }
    Register()->SetNonClearableSums(3, sums);
    // The list position is the kind minus one: position 2 selects kind 3.
    page.cbCheckType->setCurrentIndex(2);
    // 16 * 0.1 plus 120 ten-thousandths = 1.6120
    EXPECT_EQ(Run("btnFNGetNonClearableSummEx"), Block(QStringLiteral("Необн. суммы расхода:"), texts, "1.61"));
}

TEST_F(NonClearableSummTest, CorrectionPrintsFourLinesOnly)
{
    // Five sums are supplied, but the correction report has four named lines and neither the fifth
    // sum nor a total.
    Register()->SetNonClearableSums(5, {Currency(1.0), Currency(2.0), Currency(3.0), Currency(4.0), Currency(5.0)});
    page.cbCheckType->setCurrentIndex(4);
    EXPECT_EQ(Run("btnFNGetNonClearableSummEx"),
              QStringList({"Необн. суммы коррекции:", "Коррекция прихода         : 1.00",
                           "Коррекция возврата прихода: 2.00", "Коррекция расхода         : 3.00",
                           "Коррекция возврата расхода: 4.00"}));
}

TEST_F(NonClearableSummTest, AllKindsGiveFourBlocks)
{
    const QString dashes(25, QLatin1Char('-'));
    QStringList expected;
    const char *kinds[] = {"прихода", "возврата прихода", "расхода", "возврата расхода"};
    for (const char *kind : kinds)
        expected += Block(QStringLiteral("Необн. суммы %1:").arg(QString::fromUtf8(kind)), {}, "0.00") << dashes;
    EXPECT_EQ(Run("btnReadAllNonClearableSumm"), expected);
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
    EXPECT_TRUE(page.Memo->updatesEnabled());
}

TEST_F(NonClearableSummTest, FailureAtKindThreeKeepsTheFirstBlocks)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::FNGetNonClearableSummEx, [](KelvoState &s) { return s.CheckType == 3 ? 2 : 0; });
    const QStringList lines = Run("btnReadAllNonClearableSumm");
    EXPECT_EQ(lines.size(), 2 * 20);
    EXPECT_EQ(lines[20], "Необн. суммы возврата прихода:");
    EXPECT_TRUE(page.Memo->updatesEnabled());
}

TEST_F(NonClearableSummTest, HeadingComesFromTheKindReadBack)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::FNGetNonClearableSummEx, [](KelvoState &s) {
        // The device replaces the requested kind with one that has no name. The heading then lacks
        // a name, so it is built from the value after the call, not from the selection.
        s.CheckType = 9;
        return 0;
    });
    EXPECT_EQ(Run("btnFNGetNonClearableSummEx").first(), "Необн. суммы :");
}

} // namespace
