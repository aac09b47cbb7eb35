/*
 * Asks for the cashier's name and position and writes them to the device before the page that
 * closes the archive. Next() refuses an empty field, stores the text and only then names the
 * following page, so a failure on the way leaves the wizard's route unchanged.
 */
#include "wizard/pages/fmuBeforeCloseFN.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuCloseFN.h"
#include "wizard/registration/untDriver.h"

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmBeforeCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
    SetDesignSize(503, 133);

    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    edtCashier->setMaxLength(64);
    edtCashier->setFont(BoldFont(13));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(MakeLabel(QStringLiteral("Имя и должность кассира:"), this, 13), 0, 0);
    layout->addWidget(edtCashier, 0, 1);
    layout->addWidget(MakeLabel(QStringLiteral("Введите имя и должность кассира и нажмите \"Далее\", "), this), 1, 0, 1, 2);
    layout->addWidget(MakeLabel(QStringLiteral("чтобы закрыть архив ФН"), this), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
}

void TfmBeforeCloseFN::Next()
{
    if (edtCashier->text().isEmpty())
        throw Exception(QStringLiteral("Введите имя и должность кассира"));
    {
        // The inner block drops the connection before the next page is named, and also when the
        // write throws.
        TDisconnectOnExit disconnect(Driver());
        // Operator 30 is the system administrator, who signs the closing.
        WriteTableStr(2, 30, 2, edtCashier->text());
    }
    Controller().NextPageClass = &TfmCloseFN::staticMetaObject;
}
