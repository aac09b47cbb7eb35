/*
 * Creates a spin box widened to every int value, since a QSpinBox left alone accepts only 0 to 99.
 */
#include "testbench/pages/device/SimplePageParts.h"

#include <QSpinBox>
#include <limits>

QSpinBox *UnboundedSpinEdit(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(0);
    return spin;
}
