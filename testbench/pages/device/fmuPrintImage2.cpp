/*
 * Lays out a page that gives the driver a bitmap path and prints lines of the loaded picture.
 * Opening a file shows a preview and puts its path in the edit; loading passes that path on, and
 * the driver reads the file itself. The two line-number boxes link the steps: a load fills them
 * from the driver, and either print button sends them back. A file is therefore loaded before
 * printing, unless the device already holds a picture.
 */
#include "testbench/pages/device/fmuPrintImage2.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

// The open row has no driver method name because its handler only works with the page; Guarded
// wraps that handler, which throws on an unreadable picture.
const TButtonRow<TfmPrintImage2> Buttons[] = {
    {"btnOpen", "Открыть", nullptr, Guarded(&TfmPrintImage2::btnOpenClick)},
    {"btnLoadImage", "Загрузить из файла", "LoadImage", &TfmPrintImage2::btnLoadImageClick},
    {"btnDraw", "Печать", "Draw", &TfmPrintImage2::btnDrawClick},
    {"btnDrawEx", "Расширенная печать", "DrawEx", &TfmPrintImage2::btnDrawExClick},
};


} // namespace

TfmPrintImage2::TfmPrintImage2(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintImage2"));
    setWindowTitle(QStringLiteral("Изображение из файла"));

    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(4096);

    QWidget *panel = nullptr;
    // ImagePanel returns the label that shows the picture and sets panel to the widget that goes
    // into the layout, so this call must come before panel is added to body.
    Image = ImagePanel(this, 5, Qt::AlignCenter, panel);

    chbCenterImage = CheckBox(this, "chbCenterImage", "Центрировать", true);
    chbShowProgress = CheckBox(this, "chbShowProgress", "Прогресс", false);
    // The defaults 1 and 200 hold only until a load replaces them with the driver's own range.
    seFirstLineNumber = SpinEdit(this, "seFirstLineNumber", 0, 65535, 1);
    seLastLineNumber = SpinEdit(this, "seLastLineNumber", 0, 65535, 200);

    auto *form = new QFormLayout;
    form->addRow(FormLabel(this, "Номер первой строки:"), seFirstLineNumber);
    form->addRow(FormLabel(this, "Номер последней строки:"), seLastLineNumber);
    auto *flags = new QVBoxLayout;
    flags->addWidget(chbCenterImage);
    flags->addWidget(chbShowProgress);
    Flags.Create(this, flags);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 4);

    auto *side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(flags);
    side->addLayout(buttons);
    side->addStretch(1);

    auto *file = new QHBoxLayout;
    file->addWidget(FormLabel(this, "Файл:"));
    file->addWidget(edtFileName, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(panel, 1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(body, 1);
}

// The path edit and the preview change together, after the picture has been decoded. Cancelling
// the dialog or choosing an unreadable file leaves both as they were.
void TfmPrintImage2::btnOpenClick()
{
    QString fileName = edtFileName->text();
    // A start folder is given only while the edit is empty; otherwise the dialog gets the current
    // file name and an empty folder.
    const QString folder = fileName.isEmpty() ? GetModFilePath() : QString();
    if (!OpenFileDialog(this, fileName, QStringLiteral("Bitmaps (*.bmp)|*.bmp"), {}, {}, folder))
        return;
    const QImage picture(fileName);
    if (picture.isNull())
        throw Exception(Format(GetRes("Файл \"%s\" не является изображением BMP"), {fileName}));
    Image->setPixmap(QPixmap::fromImage(picture));
    edtFileName->setText(fileName);
}

// The path comes from the edit, so a typed path works without a preview.
void TfmPrintImage2::btnLoadImageClick()
{
    TDriver &d = Driver();
    d.LineNumber = 1;
    d.ShowProgress = chbShowProgress->isChecked();
    d.CenterImage = chbCenterImage->isChecked();
    d.FileName = edtFileName->text();
    d.LoadImage();
    // Read after LoadImage, so that the print buttons start from the range the driver holds now:
    // if it reports 1 and 300, Draw sends 1 and 300.
    seFirstLineNumber->setValue(d.FirstLineNumber);
    seLastLineNumber->setValue(d.LastLineNumber);
}

// Sends the range alone; the print flags are not written, unlike in btnDrawExClick.
void TfmPrintImage2::btnDrawClick()
{
    TDriver &d = Driver();
    d.FirstLineNumber = seFirstLineNumber->value();
    d.LastLineNumber = seLastLineNumber->value();
    d.Draw();
}

void TfmPrintImage2::btnDrawExClick()
{
    TDriver &d = Driver();
    Flags.Write(d);
    d.FirstLineNumber = seFirstLineNumber->value();
    d.LastLineNumber = seLastLineNumber->value();
    d.DrawEx();
}
