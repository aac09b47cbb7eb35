/*
 * Builds the controls that the graphics pages have in common and carries out the driver steps
 * around a print. TPrintFlags::Create has to run before Write, which dereferences the box pointers
 * that Create fills in. CutPaper sets the same ribbon properties as Write, so the flags have to be
 * written again before a further print.
 */
#include "testbench/pages/device/GraphicsPrinting.h"

#include <QCheckBox>
#include <QFrame>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QLayout>

#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

QCheckBox *FlagBox(QWidget *parent, QLayout *layout, const char *name, const char *caption, bool on)
{
    QCheckBox *box = CheckBox(parent, name, caption, on);
    layout->addWidget(box);
    return box;
}

} // namespace

// The boxes belong to parent and the struct only points at them, so Write must not be called once
// parent is gone.
void TPrintFlags::Create(QWidget *parent, QLayout *layout)
{
    chbUseReceiptRibbon = FlagBox(parent, layout, "chbUseReceiptRibbon", "Чековая лента", true);
    chbUseJournalRibbon = FlagBox(parent, layout, "chbUseJournalRibbon", "Контрольная лента", true);
    chbUseSlipDocument = FlagBox(parent, layout, "chbUseSlipDocument", "ПД", true);
    chbDelayedPrint = FlagBox(parent, layout, "chbDelayedPrint", "Отложенная печать", false);
    chkUseSlipCheck = FlagBox(parent, layout, "chkUseSlipCheck", "Слип-чек", false);
}

void TPrintFlags::Write(TDriver &driver) const
{
    driver.UseReceiptRibbon = chbUseReceiptRibbon->isChecked();
    driver.UseJournalRibbon = chbUseJournalRibbon->isChecked();
    driver.UseSlipDocument = chbUseSlipDocument->isChecked();
    driver.DelayedPrint = chbDelayedPrint->isChecked();
    driver.UseSlipCheck = chkUseSlipCheck->isChecked();
}

void CutPaper(TDriver &driver, int pauseBefore, int pauseAfter)
{
    // A pause of 0 or less is skipped. The test also keeps a negative number out of the unsigned
    // cast, where -1 would become 4294967295 ms, about 49 days.
    if (pauseBefore > 0)
        PageWait(uint32_t(pauseBefore));
    // Replaces whatever ribbon choice the print before it used.
    driver.UseJournalRibbon = false;
    driver.UseReceiptRibbon = true;
    driver.UseSlipDocument = false;
    driver.StringQuantity = 10;
    // Check leaves by exception, so after a failed feed there is no cut, and after a failed cut no
    // closing pause.
    driver.Check(driver.FeedDocument());
    driver.CutType = true;
    driver.Check(driver.CutCheck());
    if (pauseAfter > 0)
        PageWait(uint32_t(pauseAfter));
}

QString BytesToLineData(const QByteArray &bytes)
{
    return AnsiToText(bytes);
}

QWidget *FormLabel(QWidget *parent, const char *text)
{
    return new QLabel(GetRes(text), parent);
}

QSpinBox *SpinEdit(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The range comes before the value because QSpinBox clamps to its current range, 0..99 by
    // default: 200 with a maximum of 500 would otherwise end up as 99.
    e->setRange(min, max);
    e->setValue(value);
    return e;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption, bool on)
{
    auto *box = new QCheckBox(GetRes(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // Set before the caller can connect to the box, so the starting state triggers no handler of
    // the page.
    box->setChecked(on);
    return box;
}

QLabel *ImagePanel(QWidget *parent, int margin, Qt::Alignment alignment, QWidget *&panel)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below gives it to the scroll area, which then
    // owns it.
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image"));
    image->setAlignment(alignment);
    scroll->setWidget(image);
    // Lets the label grow to the visible area, so that the alignment takes effect for a picture
    // smaller than the panel.
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(scroll);
    // The caller places this outer frame in its layout and sets the picture on the returned label.
    panel = frame;
    return image;
}
