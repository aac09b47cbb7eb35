/*
 * Lets the user choose between a serial and a TCP connection and enter the administrator password.
 * PageShow loads the password from the shared driver. Next writes it back and leaves the
 * connection kind and the following page's class in the controller.
 */
#include "wizard/search/fmuSelectPortType.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QResizeEvent>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuTCPParams.h"

TfmSelectPortType::TfmSelectPortType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ККТ"));
    SetDesignSize(520, 260);

    listBox = MakeChoiceList(this, {QStringLiteral("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")});
    listBox->move(60, 30);

    lbl1 = MakeLabel(QStringLiteral("Пароль системного администратора:"), this, 10, false);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->adjustSize();
    edtSysAdminPassword = new QLineEdit(DefaultSysAdminPassword(), this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setEchoMode(QLineEdit::Password);
    edtSysAdminPassword->setFixedWidth(120);
    DigitsOnly(edtSysAdminPassword);

    connect(listBox, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

// No layout is used, so the children are placed here. The list is centred, with the margin clamped
// at 0: a 300-wide list on a 520-wide page starts at x = 110.
void TfmSelectPortType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    const int left = qMax(0, (width() - listBox->width()) / 2);
    listBox->move(left, listBox->y());
    const int y = listBox->geometry().bottom() + 30;
    lbl1->move(left, y + (edtSysAdminPassword->sizeHint().height() - lbl1->height()) / 2);
    // QRect::right() is left + width - 1, so the 1 restores the true edge and the 10 is the gap.
    edtSysAdminPassword->move(lbl1->geometry().right() + 1 + 10, y);
}

void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *event)
{
    TParamPage::mouseDoubleClickEvent(event);
    Controller().Next();
}

void TfmSelectPortType::PageShow()
{
    // Each showing starts from the serial port again, whatever was picked before.
    listBox->setCurrentRow(0);
    listBox->setFocus();
    edtSysAdminPassword->setText(QString::number(int(Driver().SysAdminPassword)));
}

void TfmSelectPortType::Next()
{
    TKelvo &d = Driver();
    d.SysAdminPassword = StrToInt(edtSysAdminPassword->text());
    d.Password = int(d.SysAdminPassword);
    TController &c = Controller();
    // Row numbers follow the order of the strings given to MakeChoiceList. With no current row
    // (-1), the controller keeps its earlier values.
    if (listBox->currentRow() == 0) {
        c.IsComConnection = true;
        c.NextPageClass = &TfmSearchDevice::staticMetaObject;
    } else if (listBox->currentRow() == 1) {
        c.IsComConnection = false;
        c.NextPageClass = &TfmTCPParams::staticMetaObject;
    }
}
