/*
 * Edits the driver's logical devices through a form whose fields mirror the driver's LD
 * properties. Nearly all the work goes through Run, which copies fields to the driver, calls one
 * operation and copies the properties back; three flags given by each button choose which copies
 * are made. The driver object carries the values between calls, so what a button sends depends on
 * its flags as well as on the form. The port list is filled in Initialize, not in the constructor.
 */
#include "testbench/pages/device/fmuLogicDevice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <climits>

#include "shared/LangUtils.h"
#include "testbench/frame/CompName.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/ServicePageControls.h"

using namespace ServicePageControls;

TfmLogicDevice::TfmLogicDevice(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmLogicDevice"));
    setWindowTitle(QStringLiteral("ЛУ"));

    seLDIndex = Unbounded(this, "seLDIndex", 0);
    edtLDCount = NewEdit(this, "edtLDCount", true);
    seLDNumber = Unbounded(this, "seLDNumber", 1);
    edtLDName = NewEdit(this, "edtLDName");
    edtLDName->setMaxLength(4096);
    cbComNumber = new QComboBox(this);
    cbComNumber->setObjectName(QStringLiteral("cbComNumber"));
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    // The position in this list is itself the value exchanged with the driver as LDBaudrate, so
    // the order of the items matters.
    FillBaudRates(cbBaudRate);
    seTimeout = Unbounded(this, "seTimeout", 1);
    edtComputerName = NewEdit(this, "edtComputerName");
    edtComputerName->setMaxLength(4096);
    btnComputerName = NewButton(this, "btnComputerName", "...");
    btnComputerName->setFixedWidth(btnComputerName->sizeHint().height() + 8);

    btnAddLD = NewButton(this, "btnAddLD", "Добавить ЛУ");
    btnDeleteLD = NewButton(this, "btnDeleteLD", "Удалить ЛУ");
    btnSetParamLD = NewButton(this, "btnSetParamLD", "Установить параметры ЛУ");
    btnGetParamLD = NewButton(this, "btnGetParamLD", "Получить параметры ЛУ");
    btnSetActiveLD = NewButton(this, "btnSetActiveLD", "Установить активное ЛУ");
    btnGetActiveLD = NewButton(this, "btnGetActiveLD", "Получить активное ЛУ");
    btnGetCountLD = NewButton(this, "btnGetCountLD", "Количество ЛУ");
    btnEnumLD = NewButton(this, "btnEnumLD", "Перечислить ЛУ");

    auto *grid = new QGridLayout(this);
    // Pairs the fields with the buttons only to lay them out side by side; a button does not act
    // on the field in its row. The pointers are copied here, so the widgets must exist already.
    const struct
    {
        const char *caption;
        QWidget *control;
        QPushButton *button;
    } rows[] = {
        {"Индекс:", seLDIndex, btnAddLD},
        {"Количество:", edtLDCount, btnDeleteLD},
        {"Номер:", seLDNumber, btnSetParamLD},
        {"Название:", edtLDName, btnGetParamLD},
        {"СOM порт:", cbComNumber, btnSetActiveLD},
        {"Скорость:", cbBaudRate, btnGetActiveLD},
        {"Таймаут:", seTimeout, btnGetCountLD},
        {"Компьютер:", edtComputerName, btnEnumLD},
    };
    int row = 0;
    for (const auto &r : rows) {
        auto *label = new QLabel(GetRes(r.caption), this);
        label->setBuddy(r.control);
        grid->addWidget(label, row, 0);
        // Fields span columns 1 and 2, except the computer name, which leaves column 2 free for
        // its browse button.
        grid->addWidget(r.control, row, 1, 1, r.control == edtComputerName ? 1 : 2);
        grid->addWidget(r.button, row, 3);
        ++row;
    }
    // After the loop row is 8, so row - 1 is the last row, 7. The computer name must therefore
    // stay last in the table.
    grid->addWidget(btnComputerName, row - 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // The flags are writeNumber, writeParams and readBack. Adding sends the parameters without a
    // number; the number field is then refreshed from the driver.
    BindAction(btnAddLD, &QPushButton::clicked, [this] { Run(&TKelvo::AddLD, false, true, true); });
    BindAction(btnDeleteLD, &QPushButton::clicked, [this] { Run(&TKelvo::DeleteLD, true, false, true); });
    // The one call without a copy back, so the fields keep what the user typed.
    BindAction(btnSetParamLD, &QPushButton::clicked, [this] { Run(&TKelvo::SetParamLD, true, true, false); });
    BindAction(btnGetParamLD, &QPushButton::clicked, [this] { Run(&TKelvo::GetParamLD, true, false, true); });
    BindAction(btnSetActiveLD, &QPushButton::clicked, [this] { Run(&TKelvo::SetActiveLD, true, false, true); });
    BindAction(btnGetActiveLD, &QPushButton::clicked, [this] { Run(&TKelvo::GetActiveLD, false, false, true); });
    BindAction(btnGetCountLD, &QPushButton::clicked, [this] { Run(&TKelvo::GetCountLD, false, false, true); });
    BindAction(btnEnumLD, &QPushButton::clicked, [this] {
        // The index is an input of this call alone, so it is set here and not in Run; the copy
        // back then shows the index the driver holds afterwards.
        Driver().LDIndex = seLDIndex->value();
        Run(&TKelvo::EnumLD, false, false, true);
    });
    connect(btnComputerName, &QPushButton::clicked, this, [this] {
        Guard([this] {
            QString name;
            // The field changes only when the dialog returns true; otherwise the old name stays.
            if (BrowseComputer(this, name, GetRes("Укажите имя компьютера"), -1))
                edtComputerName->setText(name);
        });
    });
}

void TfmLogicDevice::Initialize()
{
    FillComNumbers(cbComNumber);
}

// Leaves out LDNumber, which Run writes under its own flag, since adding needs the parameters
// without it.
void TfmLogicDevice::SetLDParams()
{
    TDriver &d = Driver();
    d.LDName = edtLDName->text();
    d.LDBaudrate = cbBaudRate->currentIndex();
    // Ports count from 1 and list positions from 0: the first item is sent as 1, the fifth as 5,
    // and an empty selection (-1) as 0.
    d.LDComNumber = cbComNumber->currentIndex() + 1;
    d.LDComputerName = edtComputerName->text();
    d.LDTimeout = seTimeout->value();
}

// Overwrites every field, including edits not yet sent to the driver.
void TfmLogicDevice::GetLDParams()
{
    TDriver &d = Driver();
    edtLDName->setText(d.LDName);
    seLDNumber->setValue(d.LDNumber);
    SelectComNumber(cbComNumber, d.LDComNumber);
    const int baud = d.LDBaudrate;
    // A rate outside the list clears the selection, so the box does not go on showing the previous
    // rate. If SetLDParams runs in that state, it sends -1.
    cbBaudRate->setCurrentIndex(baud >= 0 && baud < cbBaudRate->count() ? baud : -1);
    edtLDCount->setText(QString::number(int(d.LDCount)));
    seLDIndex->setValue(d.LDIndex);
    edtComputerName->setText(d.LDComputerName);
    seTimeout->setValue(d.LDTimeout);
}

// The writes must precede the call, which takes its input from the driver's properties. Its return
// code is not looked at here, so a failed call is followed by the copy back as well.
void TfmLogicDevice::Run(int (TKelvo::*operation)(), bool writeNumber, bool writeParams, bool readBack)
{
    TDriver &d = Driver();
    if (writeNumber)
        d.LDNumber = seLDNumber->value();
    if (writeParams)
        SetLDParams();
    (d.*operation)();
    if (readBack)
        GetLDParams();
}
