#pragma once

#include "testbench/frame/untPages.h"
#include "testbench/pages/device/GraphicsPrinting.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Изображение из файла": the driver reads the bitmap into the device itself.
class TfmPrintImage2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget *owner = nullptr);

    QLineEdit *edtFileName;
    QLabel *Image;
    QCheckBox *chbCenterImage;
    QCheckBox *chbShowProgress;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    TPrintFlags Flags;

    void btnOpenClick();
    void btnLoadImageClick();
    void btnDrawClick();
    void btnDrawExClick();
};
