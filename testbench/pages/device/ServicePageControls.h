#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "testbench/frame/ControlHelpers.h"

// Controls that the connection, command, print-server and logical-device
// pages build alike.
namespace ServicePageControls {

// A spin edit without bounds.
QSpinBox *Unbounded(QWidget *parent, const char *name, int value);
// "COM1".."COM256", each item carrying its port number.
void FillComNumbers(QComboBox *box);
// The ten rates; the item index is the driver's baud-rate code.
void FillBaudRates(QComboBox *box);
// Item index = value - 1; outside the list no item is selected.
void SelectComNumber(QComboBox *box, int comNumber);

} // namespace ServicePageControls
