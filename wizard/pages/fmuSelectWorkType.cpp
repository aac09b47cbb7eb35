/*
 * Offers the wizard's tasks and turns the chosen row into the next page and the flags that later
 * pages read. PageShow starts every task from cleared registration data and asks the device
 * whether the operator-link task applies. The row numbers in Next follow the order of BaseTasks,
 * with the optional task last as row 5, so a change to the list must be made in both places.
 */
#include "wizard/pages/fmuSelectWorkType.h"

#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/pages/fmuCalculationStateReport.h"
#include "wizard/pages/fmuCheckStatus.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuConnectDevice.h"

namespace {

QStringList BaseTasks()
{
    return {QStringLiteral("Регистрация новой ККТ"), QStringLiteral("Перерегистрация ККТ без замены ФН"),
            QStringLiteral("Перерегистрация ККТ с заменой ФН"), QStringLiteral("Отчет о текущем состоянии расчетов"),
            QStringLiteral("Закрытие архива ФН")};
}

} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
    SetDesignSize(612, 304);

    lblDevice = MakeLabel(QString(), this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->move(40, 16);
    QStringList all = BaseTasks();
    all << QStringLiteral("Настройка связи с ОФД");
    listBox = MakeChoiceList(this, all);
    listBox->move(40, 60);
    SetChoiceItems(listBox, BaseTasks());

    connect(listBox, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectWorkType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    // The list is placed first because the label takes its x from it. The label then gets the
    // width left to its right less 8, never below zero: 612 wide with the list at 40 gives 564.
    CentreList(listBox, this);
    lblDevice->setGeometry(listBox->x(), lblDevice->y(), qMax(0, width() - listBox->x() - 8),
                           lblDevice->sizeHint().height());
}

void TfmSelectWorkType::PageShow()
{
    TController &c = Controller();
    PrevPage = c.FindPageByClass(&TfmConnectDevice::staticMetaObject);
    // Must come before OFDEnabled is set below; clearing later could wipe what was just learned
    // from the device.
    c.ClearRegParams();
    SetChoiceItems(listBox, BaseTasks());
    TKelvo &d = Driver();
    try {
        // The number selects which model parameter the next call reads; the answer comes back in
        // ModelParamValue.
        d.ModelParamNumber = 73;
        CheckDriverResult(d.ReadModelParamValue());
        c.RegParams.OFDEnabled = false;
        const QVariant value = d.ModelParamValue;
        if (value.toInt() > 0) {
            listBox->addItem(QStringLiteral("Настройка связи с ОФД"));
            // This item is added directly, so its height and the list's are set here. With six
            // rows the list becomes 6 * 30 + 4 = 184 high.
            listBox->item(listBox->count() - 1)->setSizeHint(QSize(0, 30));
            listBox->resize(listBox->width(), listBox->count() * 30 + 4);
            c.RegParams.OFDEnabled = true;
        }
        listBox->setCurrentRow(0);
        listBox->setFocus();
        lblDevice->setText(c.KKTName + QStringLiteral(", зав. номер ") + c.KKTSN);
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
}

void TfmSelectWorkType::Next()
{
    TController &c = Controller();
    c.IsOFDSettingMode = false;
    TRegParams &p = c.RegParams;
    // A list can have a current row that is not selected. That case becomes -1 and falls to
    // default, which names no next page.
    const bool selected = listBox->currentItem() && listBox->currentItem()->isSelected();
    switch (selected ? listBox->currentRow() : -1) {
    case 0:
        p.FirstTime = true;
        c.NextPageClass = &TFmCheckStatusBeforeRegistration::staticMetaObject;
        break;
    case 1:
    // Both re-registrations share one path; row 2 differs only in setting NewFN. BrennMode changes
    // the page that follows, not the flags.
    case 2:
        p.FirstTime = false;
        p.NewFN = listBox->currentRow() == 2;
        c.NextPageClass = c.BrennMode ? &TfmKKTParamsBrenn::staticMetaObject
                                      : &TFmCheckStatusBeforeReRegistration::staticMetaObject;
        break;
    case 3:
        c.NextPageClass = &TfmCalculationStateReport::staticMetaObject;
        break;
    case 4:
        c.NextPageClass = &TFmCheckStatusBeforeCloseFN::staticMetaObject;
        break;
    // Reached only when PageShow added the sixth item. The flag is cleared at the top of Next, so
    // choosing another task after coming back leaves this mode.
    case 5:
        c.IsOFDSettingMode = true;
        c.NextPageClass = &TfmOFDParams::staticMetaObject;
        break;
    default:
        break;
    }
}
