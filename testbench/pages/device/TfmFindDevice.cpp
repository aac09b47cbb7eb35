/*
 * Has the driver search for the device and reports the outcome in the memo: one line when nothing
 * was found, otherwise a second line with the port and speed the driver holds after the search.
 */
#include "testbench/pages/device/TfmFindDevice.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shared/BaudRates.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmFindDevice> Buttons[] = {
    {"btnRead", "Поиск", nullptr, &TfmFindDevice::btnReadClick},
};

} // namespace

TfmFindDevice::TfmFindDevice(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFindDevice"));
    setWindowTitle(QStringLiteral("Поиск устройства"));

    CreateReportMemo(MemoMode::Editable);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *buttons = new QGridLayout;
    AddButtonTable(this, buttons, Buttons, 1);
    buttons->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
}

void TfmFindDevice::btnReadClick()
{
    Memo->clear();
    // A local object, so the suspension also ends on the early return below.
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    if (d.FindDevice() != 0) {
        Memo->appendPlainText(GetRes("Устройство не найдено."));
        return;
    }
    Memo->appendPlainText(GetRes("Устройство найдено."));
    // BaudRate is not itself the speed, so IntToBaudRate converts it before it is printed.
    Memo->appendPlainText(
        Format(GetRes("Порт: COM%d, Скорость: %d"), {int(d.ComNumber), IntToBaudRate(d.BaudRate)}));
}
