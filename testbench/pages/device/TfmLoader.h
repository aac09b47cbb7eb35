#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;

// The version of the device's loader.
class TfmLoader : public TPage
{
    Q_OBJECT
public:
    explicit TfmLoader(QWidget *owner = nullptr);

    QLineEdit *edtLoaderVersion;

    void btnReadLoaderVersionClick();
};
