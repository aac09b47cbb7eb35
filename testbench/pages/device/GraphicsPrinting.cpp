#include "testbench/pages/device/GraphicsPrinting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>

#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

QCheckBox *FlagBox(QWidget *parent, QLayout *layout, const char *name, const char *caption, bool on)
{
    auto *box = new QCheckBox(GetRes(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    layout->addWidget(box);
    return box;
}

} // namespace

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
    if (pauseBefore > 0)
        PageWait(uint32_t(pauseBefore));
    driver.UseJournalRibbon = false;
    driver.UseReceiptRibbon = true;
    driver.UseSlipDocument = false;
    driver.StringQuantity = 10;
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
