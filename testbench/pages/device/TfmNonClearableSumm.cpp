/*
 * Reports the non-clearable sums in a read-only memo. Each handler clears the memo, asks the
 * driver and writes the Summ properties as text lines. The plain request shows four sums; the
 * extended one goes through AddSummEx, which sets CheckType, runs the request and prints either
 * four correction sums or sixteen sums with a total.
 */
#include "testbench/pages/device/TfmNonClearableSumm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmNonClearableSumm> Buttons[] = {
    {"btnFNGetNonClearableSumm", "Запрос необнуляемых сумм", "FNGetNonClearableSumm",
     &TfmNonClearableSumm::btnFNGetNonClearableSummClick},
    {"btnFNGetNonClearableSummEx", "Запрос необнуляемых сумм (расш.)", "FNGetNonClearableSummEx",
     &TfmNonClearableSumm::btnFNGetNonClearableSummExClick},
    {"btnReadAllNonClearableSumm", "Запрос всех необн. сумм (расш.)", "FNGetNonClearableSummEx",
     &TfmNonClearableSumm::btnReadAllNonClearableSummClick},
};

// The numbers are the CheckType values; the combo box lists the same kinds in the same order, one
// less in index.
constexpr TValueText KindTexts[] = {
    {1, "прихода"}, {2, "возврата прихода"}, {3, "расхода"}, {4, "возврата расхода"}, {5, "коррекции"},
};

constexpr int CorrectionKind = 5;

// Trailing blanks pad each label to 26 characters, so the colons line up in a fixed-width font.
const char *const CorrectionLabels[] = {
    "Коррекция прихода         ",
    "Коррекция возврата прихода",
    "Коррекция расхода         ",
    "Коррекция возврата расхода",
};

// Turns a number into the driver's numbered property. The callers pass 1 to 16, and a number
// outside 1 to 15 gives Summ16.
Currency Summ(TDriver &d, int n)
{
    switch (n) {
    case 1: return d.Summ1;
    case 2: return d.Summ2;
    case 3: return d.Summ3;
    case 4: return d.Summ4;
    case 5: return d.Summ5;
    case 6: return d.Summ6;
    case 7: return d.Summ7;
    case 8: return d.Summ8;
    case 9: return d.Summ9;
    case 10: return d.Summ10;
    case 11: return d.Summ11;
    case 12: return d.Summ12;
    case 13: return d.Summ13;
    case 14: return d.Summ14;
    case 15: return d.Summ15;
    default: return d.Summ16;
    }
}

QString Dashes()
{
    return QString(25, QLatin1Char('-'));
}

} // namespace

TfmNonClearableSumm::TfmNonClearableSumm(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmNonClearableSumm"));
    setWindowTitle(QStringLiteral("Необнуляемые суммы"));

    CreateReportMemo(MemoMode::ReadOnly);
    cbCheckType = new QComboBox(this);
    cbCheckType->setObjectName(QStringLiteral("cbCheckType"));
    cbCheckType->addItems({QStringLiteral("Приход"), QStringLiteral("Возврат прихода"), QStringLiteral("Расход"),
                           QStringLiteral("Возврат расхода"), QStringLiteral("Коррекция")});
    cbCheckType->setCurrentIndex(0);
    auto *label = new QLabel(QStringLiteral("Тип:"), this);
    label->setBuddy(cbCheckType);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(label, 0, 1, Qt::AlignRight);
    buttons->addWidget(cbCheckType, 0, 2);
    AddButtonTable(this, buttons, Buttons, 3);
    buttons->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
}

void TfmNonClearableSumm::AddSumm(const QString &label, Currency value)
{
    AddText(Format(QStringLiteral("%s: %.2f"), {label, value.ToDouble()}));
}

void TfmNonClearableSumm::AddSummEx(int kind)
{
    TDriver &d = Driver();
    d.CheckType = kind;
    // CheckType has to be set before the request, and the sums are read only after it.
    Check(d.FNGetNonClearableSummEx());
    AddText(Format(QStringLiteral("%s %s:"),
                   {GetRes("Необн. суммы"), ValueToText(KindTexts, d.CheckType, "", TextKind::Res)}));
    // Kind 5 fills its lines from Summ1 to Summ4 and ends here, with no dashes or total.
    if (kind == CorrectionKind) {
        for (int i = 0; i < 4; ++i)
            AddSumm(QString::fromUtf8(CorrectionLabels[i]), Summ(d, i + 1));
        return;
    }
    Currency total;
    for (int n = 1; n <= 16; ++n) {
        const Currency value = Summ(d, n);
        total += value;
        // Width -2 pads the number on the right: "Summ1 " is as long as "Summ16" and "Total ".
        AddSumm(QStringLiteral("Summ%1").arg(n, -2), value);
    }
    AddText(Dashes());
    AddSumm(QStringLiteral("Total "), total);
}

void TfmNonClearableSumm::btnFNGetNonClearableSummClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNGetNonClearableSumm());
    AddSumm(GetRes("Приход"), d.Summ1);
    AddSumm(GetRes("Возврат прихода"), d.Summ2);
    AddSumm(GetRes("Расход"), d.Summ3);
    AddSumm(GetRes("Возврат расхода"), d.Summ4);
}

void TfmNonClearableSumm::btnFNGetNonClearableSummExClick()
{
    Memo->clear();
    // Index 0 gives kind 1 and index 4 gives kind 5, so reordering the items would ask for the
    // wrong kind.
    AddSummEx(cbCheckType->currentIndex() + 1);
}

void TfmNonClearableSumm::btnReadAllNonClearableSummClick()
{
    Memo->clear();
    const TUpdateSuspender suspended(Memo);
    // Correction, kind 5, is left to the combo box. A line of dashes closes each report.
    for (int kind = 1; kind <= 4; ++kind) {
        AddSummEx(kind);
        AddText(Dashes());
    }
    // The cursor goes to the start so that the view shows the first report, not the end of the
    // text.
    QTextCursor cursor = Memo->textCursor();
    cursor.setPosition(0);
    Memo->setTextCursor(cursor);
}
