/*
 * Runs the lock, font and speed tests in plain loops inside button handlers, so the lock and speed
 * loops call processEvents to repaint their figures and let a press on "Прервать" arrive. Both of
 * these loops watch FStopFlag, which each clears on starting and btnStopClick sets; the font test
 * does not read it. LockCycle does one locked print for btnStartPrintWithLockClick, which counts
 * cycles and errors. Driver properties are set before the call that uses them, since the
 * operations take no arguments.
 */
#include "testbench/pages/device/fmuPrintTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Ticks.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

// The constructor takes the buttons by index, start at 0 and stop at 1, so the row order must
// stay.
const TButtonRow<TfmPrintTest> LockButtons[] = {
    // The lock test is no page action: the other buttons stay usable and
    // the result panel is left alone.
    {"btnStartPrintWithLock", "Начать", "LockPort", Guarded(&TfmPrintTest::btnStartPrintWithLockClick)},
    {"btnStopPrintWithLock", "Прервать", nullptr, Guarded(&TfmPrintTest::btnStopClick)},
};

const TButtonRow<TfmPrintTest> SpeedButtons[] = {
    {"btnStartSpeedPrintTest", "Тест скорости печати", "PrintString", &TfmPrintTest::btnStartSpeedPrintTestClick},
    {"btnStopSpeedPrintTest", "Прервать", nullptr, Guarded(&TfmPrintTest::btnStopClick)},
};

const TButtonRow<TfmPrintTest> FontButtons[] = {
    {"btnFonts", "Тест печати шрифтов", "PrintStringWithFont", &TfmPrintTest::btnFontsClick},
};

// Passed to TPageLoop::Wait when the port is refused, so a busy port is not asked again at full
// speed.
constexpr int RefusedLockWait = 100;
// Waited after each unlock, which leaves the port free between two cycles; it counts in the
// measured times too.
constexpr int AfterUnlockWait = 500;

QLabel *ValueLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(60);
    return label;
}

} // namespace

TfmPrintTest::TfmPrintTest(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintTest"));
    setWindowTitle(QStringLiteral("Тесты"));

    auto *lock = new QGroupBox(QStringLiteral("Печать с блокировкой"), this);
    auto *lg = new QGridLayout(lock);
    auto *lb = new QGridLayout;
    lb->setSpacing(4);
    // One row per column puts the two buttons side by side in columns 0 and 1; the stretch in
    // column 2 keeps them to the left.
    const QList<QPushButton *> lockButtons = AddButtonTable(this, lb, LockButtons, 1);
    btnStartPrintWithLock = lockButtons[0];
    btnStopPrintWithLock = lockButtons[1];
    btnStopPrintWithLock->setEnabled(false);
    lb->setColumnStretch(2, 1);
    chbStopOnError = new QCheckBox(QStringLiteral("Остановка при ошибке"), lock);
    chbStopOnError->setObjectName(QStringLiteral("chbStopOnError"));
    auto *lf = new QFormLayout;
    lblRepCount = ValueLabel(lock, "lblRepCount", QStringLiteral("0"));
    lblErrCount = ValueLabel(lock, "lblErrCount", QStringLiteral("0"));
    lblTxSpeed = ValueLabel(lock, "lblTxSpeed", QStringLiteral("0"));
    lblErrRate = ValueLabel(lock, "lblErrRate", QStringLiteral("0"));
    lblTimeLeft = ValueLabel(lock, "lblTimeLeft", QStringLiteral("0"));
    lblCommandTime = ValueLabel(lock, "lblCommandTime", QStringLiteral("0"));
    lf->addRow(QStringLiteral("Количество повторов:"), lblRepCount);
    lf->addRow(QStringLiteral("Количество ошибок:"), lblErrCount);
    lf->addRow(QStringLiteral("Скорость, команд/c:"), lblTxSpeed);
    lf->addRow(QStringLiteral("Процент ошибок:"), lblErrRate);
    lf->addRow(QStringLiteral("Время теста, секунд:"), lblTimeLeft);
    lf->addRow(QStringLiteral("Время команды, мс.:"), lblCommandTime);
    lg->addLayout(lb, 0, 0);
    lg->addWidget(chbStopOnError, 1, 0);
    lg->addLayout(lf, 2, 0);

    auto *speed = new QGroupBox(QStringLiteral("Скорость печати"), this);
    auto *sg = new QGridLayout(speed);
    sePrintCount = new QSpinBox(speed);
    sePrintCount->setObjectName(QStringLiteral("sePrintCount"));
    // With 0 the speed test prints nothing and its speed label stays blank.
    sePrintCount->setRange(0, 1000000);
    sePrintCount->setValue(1);
    lblSpeedPrinting = ValueLabel(speed, "lblSpeedPrinting", QStringLiteral("0"));
    auto *sf = new QFormLayout;
    sf->addRow(QStringLiteral("Количество строк:"), sePrintCount);
    auto *sb = new QGridLayout;
    sb->setSpacing(4);
    const QList<QPushButton *> speedButtons = AddButtonTable(this, sb, SpeedButtons, 1);
    btnStartSpeedPrintTest = speedButtons[0];
    btnStopSpeedPrintTest = speedButtons[1];
    btnStopSpeedPrintTest->setEnabled(false);
    sb->setColumnStretch(2, 1);
    auto *sr = new QFormLayout;
    sr->addRow(QStringLiteral("Скорость печати, строк/сек:"), lblSpeedPrinting);
    sg->addLayout(sf, 0, 0);
    sg->addLayout(sb, 1, 0);
    sg->addLayout(sr, 2, 0);

    auto *fonts = new QGroupBox(QStringLiteral("Тест печати шрифтов"), this);
    auto *fg = new QGridLayout(fonts);
    btnFonts = AddButtonTable(this, fg, FontButtons, 1).first();
    fg->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(speed);
    right->addWidget(fonts);
    right->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(lock);
    left->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

// The base call comes first because the lines after it correct single buttons. The speed test's
// stop button goes off for either value, so btnStartSpeedPrintTestClick has to switch it on
// itself.
void TfmPrintTest::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    // Each test's "Прервать" only while that test runs; the lock test keeps
    // its own pair through other actions.
    btnStopSpeedPrintTest->setEnabled(false);
    if (value) {
        btnStartPrintWithLock->setEnabled(!FLockTestRunning);
        btnStopPrintWithLock->setEnabled(FLockTestRunning);
    }
}

// Only raises the flag: the running loop sees it at its next check, so a print already sent is not
// cut short.
void TfmPrintTest::btnStopClick()
{
    FStopFlag = true;
}

// A refused lock returns 0, so the caller counts it as a repeat but not as an error.
int TfmPrintTest::LockCycle(const TPageLoop &loop)
{
    TDriver &d = Driver();
    int result = 0;
    bool locked = false;
    try {
        locked = d.LockPort() == 0;
    } catch (...) {
        // A lock that raised is no lock: nothing is printed without it.
        locked = false;
    }
    if (!locked) {
        loop.Wait(RefusedLockWait);
        return 0;
    }
    // Created only once the lock is held, so its destructor unlocks on each later way out, an
    // exception included, and then waits before the next attempt.
    struct TUnlock
    {
        TDriver &d;
        const TPageLoop &loop;
        ~TUnlock()
        {
            d.UnlockPort();
            loop.Wait(AfterUnlockWait);
        }
    } unlock{d, loop};
    const qint64 pid = QCoreApplication::applicationPid();
    // Writes its code to the shared result, so each print replaces the one before. The session
    // covers setting the text and sending it, and ends before the wait for printing.
    auto print = [&](const QString &text) {
        {
            auto s = d.session();
            d.StringForPrinting = text;
            result = d.PrintString();
        }
        d.WaitForPrinting();
        return result;
    };
    print(QString(31, QLatin1Char('-')));
    for (int i = 1; i <= 10; ++i)
        if (print(Format(GetRes("%d: Строка для печати(ID:%d)"), {i, pid})) != 0)
            break;
    {
        auto s = d.session();
        d.CutType = true;
        d.FeedDocument();
    }
    d.CutCheck();
    return result;
}

// Loops until the stop flag is set, or until a cycle fails while chbStopOnError is checked.
// FLockTestRunning is set before the loop so that EnableButtons, if called meanwhile, gives the
// right button pair.
void TfmPrintTest::btnStartPrintWithLockClick()
{
    FStopFlag = false;
    FLockTestRunning = true;
    btnStopPrintWithLock->setEnabled(true);
    btnStartPrintWithLock->setEnabled(false);
    // Puts the page back and disconnects the driver however the loop ends, by stop, error or
    // exception.
    struct TFinal
    {
        TfmPrintTest *page;
        ~TFinal()
        {
            Driver().Disconnect();
            page->FLockTestRunning = false;
            page->btnStopPrintWithLock->setEnabled(false);
            page->btnStartPrintWithLock->setEnabled(true);
        }
    } final{this};
    const uint32_t start = GetTickCount();
    int cycles = 0;
    int errors = 0;
    TPageLoop loop(this, FStopFlag);
    while (!FStopFlag) {
        ++cycles;
        const int result = LockCycle(loop);
        if (result != 0)
            ++errors;
        // Unsigned subtraction stays right when the tick counter wraps: a start of 4294967290 and
        // a tick of 10 give 16.
        const uint32_t elapsed = GetTickCount() - start;
        // The speed below divides by elapsed; the counts of this cycle show up with the next one.
        if (elapsed == 0)
            continue;
        lblRepCount->setText(QString::number(cycles));
        lblErrCount->setText(QString::number(errors));
        // Whole cycles per second, rounded down: 30 cycles in 12000 ms give 2. Without qint64 the
        // product would overflow after 2147483 cycles.
        lblTxSpeed->setText(QString::number(qint64(cycles) * 1000 / elapsed));
        lblErrRate->setText(Format(QStringLiteral("%.2f"), {errors * 100.0 / cycles}));
        lblTimeLeft->setText(QString::number(elapsed / 1000));
        // Average length of a cycle with its waits: 9000 ms over 12 cycles is 750.
        lblCommandTime->setText(QString::number(elapsed / uint32_t(cycles)));
        QCoreApplication::processEvents();
        if (result != 0 && chbStopOnError->isChecked())
            break;
    }
}

// The first GetFontMetrics call, for font 1, is there to obtain FontCount; the loop then asks
// again for each font, because the character width differs.
void TfmPrintTest::btnFontsClick()
{
    TDriver &d = Driver();
    d.UseReceiptRibbon = true;
    d.UseJournalRibbon = false;
    const QString sample = QStringLiteral("0123456789").repeated(11);
    d.FontType = 1;
    Check(d.GetFontMetrics());
    const int count = d.FontCount;
    for (int n = 1; n <= count; ++n) {
        d.FontType = n;
        Check(d.GetFontMetrics());
        // Used when the driver gives no character width, which also avoids a division by zero.
        // Otherwise a print width of 432 and a character width of 12 give 36 digits.
        int width = 40;
        if (d.CharWidth > 0)
            width = d.PrintWidth / d.CharWidth;
        d.StringForPrinting = Format(QStringLiteral("%s %d"), {GetRes("Шрифт"), n});
        Check(d.PrintStringWithFont());
        // One line's worth of digits; left() returns the whole 110-character sample if the width
        // is larger.
        d.StringForPrinting = sample.left(width);
        Check(d.PrintStringWithFont());
    }
}

void TfmPrintTest::btnStartSpeedPrintTestClick()
{
    btnStopSpeedPrintTest->setEnabled(true);
    FStopFlag = false;
    double speed = 0;
    lblSpeedPrinting->clear();
    // Shows the blank label and the enabled stop button before the first print holds up the
    // thread.
    QCoreApplication::processEvents();
    TDriver &d = Driver();
    const int count = sePrintCount->value();
    const uint32_t start = GetTickCount();
    d.FontType = 1;
    d.UseReceiptRibbon = true;
    d.UseJournalRibbon = false;
    TPageLoop loop(this, FStopFlag);
    for (int i = 1; i <= count && !FStopFlag; ++i) {
        d.StringForPrinting = Format(QStringLiteral("%s %d"), {GetRes("Строка "), i});
        Check(d.PrintString());
        const uint32_t elapsed = GetTickCount() - start;
        // Average since the start, not the speed of the last line: 20 lines in 4000 ms give 5.000.
        // While no tick has passed, the former value stays.
        if (elapsed > 0)
            speed = i * 1000.0 / elapsed;
        lblSpeedPrinting->setText(Format(QStringLiteral("%.3f"), {speed}));
        QCoreApplication::processEvents();
    }
}
