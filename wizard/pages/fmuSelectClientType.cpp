/*
 * Asks whether the user is an organisation or an entrepreneur and keeps the answer in the
 * controller's Yur, which later sets the permitted length of the taxpayer number. The list order
 * matters, as Next reads the row number alone.
 */
#include "wizard/pages/fmuSelectClientType.h"

#include <QListWidget>
#include <QResizeEvent>

#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFFD.h"
#include "wizard/pages/fmuSelectWorkType.h"

TfmSelectClientType::TfmSelectClientType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
    SetDesignSize(516, 215);
    listBox = MakeChoiceList(this, {QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
    listBox->move(40, 40);
    connect(listBox, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectClientType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    CentreList(listBox, this);
}

void TfmSelectClientType::PageShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectClientType::Next()
{
    // Row 0 is the organisation; any other row counts as an entrepreneur.
    Controller().Yur = listBox->currentRow() == 0;
    Controller().NextPageClass = &TfmFFD::staticMetaObject;
}
