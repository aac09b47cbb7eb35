#include "testbench/pages/fiscal-storage/TfmExPayments.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "shared/untUtil.h"

TfmExPayments *fmExPayments = nullptr;

TfmExPayments::TfmExPayments(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmExPayments"));
    setWindowTitle(QStringLiteral("Доп. типы оплаты"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *fields = new QFormLayout;
    for (int n = First; n <= Last; ++n) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(n));
        edit->setMaxLength(16);
        edit->setMinimumWidth(160);
        fields->addRow(QStringLiteral("Сумма %1:").arg(n), edit);
        FEdits[n] = edit;
    }
    btnOk = AddContentAndOk(fields);

    Bind(btnOk, &QPushButton::clicked, &TfmExPayments::btnOkClick);

    Guard([this] { LoadParams(); });
    Guard([this] { UpdateObject(); });
}

TfmExPayments::~TfmExPayments()
{
    RunGuarded([this] { SaveParams(); }, [](const QString &message) { qWarning("%s", qPrintable(message)); });
    if (fmExPayments == this)
        fmExPayments = nullptr;
}

void TfmExPayments::LoadParams()
{
    LoadFormParams(this);
}

void TfmExPayments::SaveParams()
{
    SaveFormParams(this);
}

void TfmExPayments::UpdateObject()
{
    std::array<int64_t, Last + 1> sums = Summ;
    for (int n = First; n <= Last; ++n)
        sums[n] = GetSumm(FEdits[n]->text(), QStringLiteral("Summ%1").arg(n));
    Summ = sums;
}

void TfmExPayments::btnOkClick()
{
    UpdateObject();
    accept();
}
