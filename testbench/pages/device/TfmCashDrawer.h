/*
 * A one-button page whose number field supplies the drawer for the click handler.
 */
#pragma once

#include "testbench/frame/untPages.h"

class QSpinBox;

// Opens a cash drawer.
class TfmCashDrawer : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget *owner = nullptr);

    QSpinBox *seDrawer;

    void btnOpenDrawerClick();
};
