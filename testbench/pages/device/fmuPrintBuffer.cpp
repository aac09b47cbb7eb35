/*
 * Reads the device's print buffer into the memo: its counts, one line or all lines in turn. The
 * full read asks for the count, then fetches line by line and lets Qt handle events after each
 * one, so that a click on the stop button can set FStopFlag before the next check. Outside that
 * read the stop button is kept off, which is why EnableButtons is overridden.
 */
#include "testbench/pages/device/fmuPrintBuffer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmPrintBuffer> Buttons[] = {
    {"btnReadPrintBufferLineNumber", "Получить количество строк", "ReadPrintBufferLineNumber",
     &TfmPrintBuffer::btnReadPrintBufferLineNumberClick},
    {"btnReadPrintBufferLine", "Получить строку по номеру", "ReadPrintBufferLine",
     &TfmPrintBuffer::btnReadPrintBufferLineClick},
    {"btnReadPrintBuffer", "Получить весь буфер", "ReadPrintBufferLine", &TfmPrintBuffer::btnReadPrintBufferClick},
    {"btnClearPrintBuffer", "Очистить буфер печати", "ClearPrintBuffer", &TfmPrintBuffer::btnClearPrintBufferClick},
    {"btnClear", "Очистить", nullptr, Guarded(&TfmPrintBuffer::btnClearClick)},
    // Pressed while the buffer is read, outside any action.
    {"btnStop", "Прервать", nullptr, Guarded(&TfmPrintBuffer::btnStopClick)},
};

} // namespace

TfmPrintBuffer::TfmPrintBuffer(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBuffer"));
    setWindowTitle(QStringLiteral("Буфер"));

    // Memo belongs to TReportPage and is used just below, so this call has to come first.
    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setMinimumSize(240, 160);
    seLineNumber = new QSpinBox(this);
    seLineNumber->setObjectName(QStringLiteral("seLineNumber"));
    seLineNumber->setRange(0, 65535);
    cbPrintBufferFormat = new QComboBox(this);
    cbPrintBufferFormat->setObjectName(QStringLiteral("cbPrintBufferFormat"));
    cbPrintBufferFormat->addItems(
        {QStringLiteral("Без изменений"), QStringLiteral("Только текст"), QStringLiteral("Все символы")});
    // The index is sent as PrintBufferFormat: 0 unchanged, 1 text only, 2 all characters, which is
    // the starting choice.
    cbPrintBufferFormat->setCurrentIndex(2);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Номер строки:"), seLineNumber);
    form->addRow(QStringLiteral("Формат строки:"), cbPrintBufferFormat);
    auto *right = new QGridLayout;
    right->setSpacing(4);
    right->addLayout(form, 0, 0);
    const QList<QPushButton *> created = AddButtonTable(this, right, Buttons, 7);
    // The stop button is found by its place, so its row must stay last in Buttons.
    btnStop = created.last();
    btnStop->setEnabled(false);
    right->setRowStretch(7, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(right);
}

// The base class runs first, because it may switch btnStop along with the other buttons; the line
// after it then turns it off whichever value was passed.
void TfmPrintBuffer::EnableButtons(bool value)
{
    TReportPage::EnableButtons(value);
    // "Прервать" only while the whole buffer is read; that read enables it.
    btnStop->setEnabled(false);
}

void TfmPrintBuffer::btnReadPrintBufferLineNumberClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.ReadPrintBufferLineNumber());
    AddText(Format(QStringLiteral("%s : %d"), {GetRes("Количество строк в буфере печати"), int(d.PrintBufferLineNumber)}));
    // LineNumber is a result here, the count of printed lines. In the two methods that read lines
    // it is the input that selects the line.
    AddText(Format(QStringLiteral("%s : %d"), {GetRes("Количество напечатаных строк"), int(d.LineNumber)}));
}

void TfmPrintBuffer::btnReadPrintBufferLineClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.LineNumber = seLineNumber->value();
    d.PrintBufferFormat = cbPrintBufferFormat->currentIndex();
    Check(d.ReadPrintBufferLine());
    Memo->appendPlainText(d.StringForPrinting);
}

void TfmPrintBuffer::btnReadPrintBufferClick()
{
    Memo->clear();
    // A stopped read leaves the flag true, so without this the next read would start with a stop
    // already asked for.
    FStopFlag = false;
    btnStop->setEnabled(true);
    TDriver &d = Driver();
    // Declared outside the try block, so the loop object is still alive while an abort is caught
    // and reported.
    TPageLoop loop(this, FStopFlag);
    try {
        d.PrintBufferFormat = cbPrintBufferFormat->currentIndex();
        Check(d.ReadPrintBufferLineNumber());
        // Copied once, so the bound stays fixed while later driver calls run. With a count of 0
        // the memo just stays empty.
        const int count = d.PrintBufferLineNumber;
        for (int i = 0; i < count; ++i) {
            // Checked before the driver is asked, so a stop costs at most the line already under
            // way.
            loop.CheckStop();
            // Buffer lines are numbered from 0, so the last one is count - 1.
            d.LineNumber = i;
            Check(d.ReadPrintBufferLine());
            Memo->appendPlainText(Format(QStringLiteral("%.3d: %s"), {i, QString(d.StringForPrinting)}));
            // btnStopClick can run inside this call. It also lets the memo repaint, so lines
            // appear as they are read.
            QCoreApplication::processEvents();
        }
    } catch (const ELoopAbort &e) {
        // Lines read so far stay in the memo with the message below them. Other exceptions are not
        // caught here.
        AddText(e.Message());
    }
}

void TfmPrintBuffer::btnClearPrintBufferClick()
{
    Check(Driver().ClearPrintBuffer());
}

void TfmPrintBuffer::btnClearClick()
{
    Memo->clear();
}

void TfmPrintBuffer::btnStopClick()
{
    // This only raises the flag; the read itself ends at its next check.
    FStopFlag = true;
}
