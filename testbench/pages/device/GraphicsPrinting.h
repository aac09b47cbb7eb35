#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

class QCheckBox;
class QLabel;
class QLayout;
class QSpinBox;
class QWidget;
class TDriver;

// The print flags the graphics pages copy into the driver before a print.
struct TPrintFlags
{
    QCheckBox *chbUseReceiptRibbon = nullptr;
    QCheckBox *chbUseJournalRibbon = nullptr;
    QCheckBox *chbUseSlipDocument = nullptr;
    QCheckBox *chbDelayedPrint = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;

    // The five boxes (receipt, journal and slip document on), added to layout.
    void Create(QWidget *parent, QLayout *layout);
    // UseReceiptRibbon, UseJournalRibbon, UseSlipDocument, DelayedPrint, UseSlipCheck.
    void Write(TDriver &driver) const;
};

// The partial cut after a print: receipt only, 10 lines fed, then the cut;
// a failed step ends the action silently. The pauses are in milliseconds.
void CutPaper(TDriver &driver, int pauseBefore, int pauseAfter);

// Bytes as text of the driver, one character a byte (windows-1251).
QString BytesToLineData(const QByteArray &bytes);

// A line of "Label:" text for a form row.
QWidget *FormLabel(QWidget *parent, const char *text);

// Controls of the graphics pages by object name.
template <class T>
T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
QSpinBox *SpinEdit(QWidget *parent, const char *name, int min, int max, int value);
QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption, bool on);

// A sunken panel holding a picture label (object name "Image") in a scroll
// area; the label is returned, the panel through panel.
QLabel *ImagePanel(QWidget *parent, int margin, Qt::Alignment alignment, QWidget *&panel);
