/*
 * Builds one amount edit per payment sum in a given range and turns the texts into the numbers in
 * Summ. Creation runs in a fixed order: the edits are made and named, their saved texts are
 * loaded, and then the sums are read, either one by one or all together. Pressing OK reads them
 * again before the dialog closes, and destruction stores the texts.
 */
#include "testbench/frame/ExtraPaymentsDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "shared/ControlParams.h"
#include "shared/untUtil.h"

namespace {

QString FieldName(int n)
{
    return QStringLiteral("Summ%1").arg(n);
}

} // namespace

TExtraPaymentsDialog::TExtraPaymentsDialog(const TRange &range, QWidget *parent) : TBaseForm(parent), FRange(range)
{
    Q_ASSERT(range.First >= 0 && range.First <= range.Last && range.Last <= MaxSumm);
    setObjectName(QString::fromLatin1(range.FormName));
    setWindowTitle(QStringLiteral("Доп. типы оплаты"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *fields = new QFormLayout;
    for (int n = range.First; n <= range.Last; ++n) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(n == range.Last ? range.LastEditNumber : n));
        edit->setMaxLength(16);
        edit->setMinimumWidth(160);
        if (range.Hints)
            edit->setToolTip(n == range.First ? FieldName(n) + QLatin1Char(' ') : FieldName(n));
        fields->addRow(QStringLiteral("Сумма %1:").arg(n), edit);
        // Indexed by the sum's number, not its position, so Field returns null for a number below
        // First or above Last.
        FEdits[n] = edit;
    }
    btnOk = AddContentAndOk(fields);

    Bind(btnOk, &QPushButton::clicked, &TExtraPaymentsDialog::btnOkClick);

    // Runs after the loop because the edits must exist and have their names before saved texts can
    // replace the initial "0".
    Guard([this] { LoadParams(); });
    if (range.ZeroRefusedAtStart)
        ReadSavedSums();
    else
        Guard([this] { UpdateObject(); });
}

TExtraPaymentsDialog::~TExtraPaymentsDialog()
{
    // An exception must not leave a destructor, so a failed save is only logged as a warning.
    RunGuarded([this] { SaveParams(); }, [](const QString &message) { qWarning("%s", qPrintable(message)); });
}

void TExtraPaymentsDialog::LoadParams()
{
    LoadFormParams(this);
}

void TExtraPaymentsDialog::SaveParams()
{
    SaveFormParams(this);
}

void TExtraPaymentsDialog::ReadSavedSums()
{
    for (int n = FRange.First; n <= FRange.Last; ++n) {
        // The try block sits inside the loop, so one unreadable text costs only its own sum.
        try {
            Summ[n] = GetSumm(FEdits[n]->text(), FieldName(n));
        } catch (const std::exception &) {
            Summ[n] = 0;
        }
    }
}

void TExtraPaymentsDialog::UpdateObject()
{
    // Works on a copy, assigned only after the last edit has been read. If the third text is
    // refused, the first two new values are dropped as well.
    auto sums = Summ;
    for (int n = FRange.First; n <= FRange.Last; ++n)
        sums[n] = GetSumm(FEdits[n]->text(), FieldName(n));
    Summ = sums;
}

void TExtraPaymentsDialog::btnOkClick()
{
    // A refused amount throws here, so accept is not reached and the dialog stays open.
    UpdateObject();
    accept();
}
