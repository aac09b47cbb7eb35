/*
 * Sets up number, port and baud-rate controls whose item positions carry meaning, so the order of
 * the lists must not change.
 */
#include "testbench/pages/device/ServicePageControls.h"

#include <climits>

#include "shared/LangUtils.h"

namespace ServicePageControls {

QSpinBox *Unbounded(QWidget *parent, const char *name, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(INT_MIN, INT_MAX);
    box->setValue(value);
    return box;
}

void FillComNumbers(QComboBox *box)
{
    box->clear();
    for (int i = 1; i <= 256; ++i)
        box->addItem(QStringLiteral("COM%1").arg(i), i);
}

void FillBaudRates(QComboBox *box)
{
    // The position is the code: 9600 is item 2 and 115200 is item 6.
    for (const char *rate : {"2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"})
        box->addItem(QLatin1String(rate));
}

void SelectComNumber(QComboBox *box, int comNumber)
{
    // Port 3 selects item 2; 0 or 300 gives -1, which clears the selection.
    box->setCurrentIndex(comNumber >= 1 && comNumber <= box->count() ? comNumber - 1 : -1);
}

} // namespace ServicePageControls
