#include "testbench/pages/device/fmuExpayments2.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "shared/untUtil.h"

TfmExPayments2 *fmExPayments2 = nullptr;

namespace {

QString FieldName(int n)
{
    return QStringLiteral("Summ%1").arg(n);
}

} // namespace

TfmExPayments2::TfmExPayments2(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmExPayments2"));
    setWindowTitle(QStringLiteral("Доп. типы оплаты"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *fields = new QFormLayout;
    for (int n = First; n <= Last; ++n) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(n == Last ? 17 : n));
        edit->setMaxLength(16);
        edit->setMinimumWidth(160);
        edit->setToolTip(n == First ? QStringLiteral("Summ5 ") : FieldName(n));
        fields->addRow(QStringLiteral("Сумма %1:").arg(n), edit);
        FEdits[n] = edit;
    }
    btnOk = AddContentAndOk(fields);

    Bind(btnOk, &QPushButton::clicked, &TfmExPayments2::btnOkClick);

    Guard([this] { LoadParams(); });
    ReadSavedSums();
}

TfmExPayments2::~TfmExPayments2()
{
    RunGuarded([this] { SaveParams(); }, [](const QString &message) { qWarning("%s", qPrintable(message)); });
    if (fmExPayments2 == this)
        fmExPayments2 = nullptr;
}

void TfmExPayments2::LoadParams()
{
    LoadFormParams(this);
}

void TfmExPayments2::SaveParams()
{
    SaveFormParams(this);
}

void TfmExPayments2::ReadSavedSums()
{
    for (int n = First; n <= Last; ++n) {
        try {
            Summ[n] = GetSumm(FEdits[n]->text(), FieldName(n));
        } catch (const std::exception &) {
            Summ[n] = 0;
        }
    }
}

void TfmExPayments2::UpdateObject()
{
    std::array<int64_t, Last + 1> sums = Summ;
    for (int n = First; n <= Last; ++n)
        sums[n] = GetSumm(FEdits[n]->text(), FieldName(n));
    Summ = sums;
}

void TfmExPayments2::btnOkClick()
{
    UpdateObject();
    accept();
}
