/*
 * Reads memory dumps from a chosen part of the device in two ways. Step by step, the user requests
 * a dump, fetches one block at a time as hex and may interrupt it. As a whole, btnStartClick
 * requests the dump and StartDownload hands the block loop to a worker, which appends to FDump
 * while a timer shows the block count; Completed then ends the download and reports an error.
 * FDump and the result fields belong to the worker while it runs, so view and save do nothing
 * until it ends.
 */
#include "testbench/pages/device/TfmReadDump.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/untUtil.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/PageWorker.h"
#include "testbench/pages/device/fmuDump.h"

namespace {

struct TDeviceCode
{
    int Code;
    const char *Text;
};

// Each text starts with its own code in hex, as 134 is 86h. The codes jump from 10 to 134, so a
// list position cannot stand for a code.
const TDeviceCode DeviceCodes[] = {
    {0, "00h Стационарная проверка ФП"},
    {1, "01h Накопитель ФП1"},
    {2, "02h Накопитель ФП2"},
    {3, "03h Часы"},
    {4, "04h Энергонезависимая память"},
    {5, "05h Процессор ФП / Память программ ФП"},
    {6, "06h Память программ"},
    {7, "07h Оперативная память"},
    {8, "08h Образ файловой системы"},
    {9, "09h Образ uLinux"},
    {10, "0Ah Исполняемый файл ПО"},
    {134, "86h Память программ КЯ"},
};

constexpr int BytesPerLine = 16;

QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfmReadDump::TfmReadDump(QWidget *owner) : TPage(owner), FThread(new TPageWorker(this))
{
    setObjectName(QStringLiteral("fmReadDump"));
    setWindowTitle(QStringLiteral("Дамп"));

    cbDeviceCode = new QComboBox(this);
    cbDeviceCode->setObjectName(QStringLiteral("cbDeviceCode"));

    auto *steps = new QGroupBox(GetRes("Поблочный доступ"), this);
    btnDampRequest = NewButton(steps, "btnDampRequest", "Запрос дампа");
    edtBlockCount = ReadOnlyEdit(steps, "edtBlockCount");
    btnGetData = NewButton(steps, "btnGetData", "Получить данные");
    edtBlockNumber = ReadOnlyEdit(steps, "edtBlockNumber");
    Memo = new QPlainTextEdit(steps);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnInterruptDataStream = NewButton(steps, "btnInterruptDataStream", "Прервать выдачу данных");
    BindAction(btnDampRequest, &QPushButton::clicked, &TfmReadDump::btnDampRequestClick);
    BindAction(btnGetData, &QPushButton::clicked, &TfmReadDump::btnGetDataClick);
    BindAction(btnInterruptDataStream, &QPushButton::clicked, &TfmReadDump::btnInterruptDataStreamClick);
    auto *stepGrid = new QGridLayout(steps);
    stepGrid->addWidget(btnDampRequest, 0, 0);
    stepGrid->addWidget(edtBlockCount, 0, 1);
    stepGrid->addWidget(btnGetData, 1, 0);
    stepGrid->addWidget(edtBlockNumber, 1, 1);
    stepGrid->addWidget(Memo, 2, 0, 1, 3);
    stepGrid->addWidget(btnInterruptDataStream, 3, 0);
    stepGrid->setColumnStretch(2, 1);
    stepGrid->setRowStretch(2, 1);

    auto *whole = new QGroupBox(GetRes("Загрузка всех блоков"), this);
    btnStart = NewButton(whole, "btnStart", "Закачать данные");
    btnStop = NewButton(whole, "btnStop", "Прервать");
    btnStop->setEnabled(false);
    btnViewData = NewButton(whole, "btnViewData", "Посмотреть...");
    btnSaveDump = NewButton(whole, "btnSaveDump", "Сохранить");
    // The download is one action from the button to its completion.
    Bind(btnStart, &QPushButton::clicked, &TfmReadDump::btnStartClick);
    Bind(btnStop, &QPushButton::clicked, &TfmReadDump::btnStopClick);
    Bind(btnViewData, &QPushButton::clicked, &TfmReadDump::btnViewDataClick);
    Bind(btnSaveDump, &QPushButton::clicked, &TfmReadDump::btnSaveDumpClick);
    ProgressBar = new QProgressBar(whole);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    lblCount = new QLabel(whole);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setVisible(false);
    auto *wholeButtons = new QHBoxLayout;
    for (QPushButton *b : {btnStart, btnStop, btnViewData, btnSaveDump})
        wholeButtons->addWidget(b);
    wholeButtons->addStretch(1);
    auto *wholeLayout = new QVBoxLayout(whole);
    wholeLayout->addLayout(wholeButtons);
    wholeLayout->addWidget(ProgressBar);
    wholeLayout->addWidget(lblCount);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbDeviceCode, 0, Qt::AlignLeft);
    layout->addWidget(steps, 1);
    layout->addWidget(whole);

    Timer = NewPageTimer(this, 500, [this] { TimerTimer(); });
}

TfmReadDump::~TfmReadDump()
{
    // The worker fills this page's dump: it ends before the dump goes.
    FThread->Free();
}

void TfmReadDump::Initialize()
{
    cbDeviceCode->clear();
    // The code is kept as item data: the twelfth item, at index 11, yields 134.
    for (const TDeviceCode &c : DeviceCodes)
        cbDeviceCode->addItem(GetRes(c.Text), c.Code);
    cbDeviceCode->setCurrentIndex(0);
    SetComboDropDownWidth(cbDeviceCode);
}

void TfmReadDump::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    if (value)
        btnStop->setEnabled(false);
}

bool TfmReadDump::Running() const
{
    return FThread->Running();
}

int TfmReadDump::SelectedCode() const
{
    // An empty list has no data and gives 0.
    return cbDeviceCode->currentData().toInt();
}

QStringList TfmReadDump::BlockLines(const QByteArray &block)
{
    // An empty block gives one empty line, not an empty list.
    if (block.isEmpty())
        return {QString()};
    QStringList lines;
    // The last line takes what is left: a block of 20 bytes gives lines of 16 and 4.
    for (qsizetype i = 0; i < block.size(); i += BytesPerLine)
        lines.append(QString::fromLatin1(StrToHex(block.mid(i, BytesPerLine), true)));
    return lines;
}

void TfmReadDump::btnDampRequestClick()
{
    TDriver &driver = Driver();
    // The session is held until the count is read, because DataBlockNumber is the number of blocks
    // after DampRequest but the number of the block after GetData.
    auto s = driver.session();
    driver.DeviceCode = SelectedCode();
    if (driver.DampRequest() == 0)
        edtBlockCount->setText(QString::number(int(driver.DataBlockNumber)));
    else
        edtBlockCount->clear();
}

void TfmReadDump::btnGetDataClick()
{
    TDriver &driver = Driver();
    auto s = driver.session();
    Memo->clear();
    // The memo is already empty here, so a failure leaves neither old data nor an old number.
    if (driver.GetData() != 0) {
        edtBlockNumber->clear();
        return;
    }
    edtBlockNumber->setText(QString::number(int(driver.DataBlockNumber)));
    for (const QString &line : BlockLines(TextToAnsi(driver.DataBlock)))
        Memo->appendPlainText(line);
}

void TfmReadDump::btnInterruptDataStreamClick()
{
    Driver().InterruptDataStream();
}

void TfmReadDump::btnStartClick()
{
    if (Running())
        return;
    EnableButtons(false);
    // Comes after EnableButtons(false), so that stop is on while the other buttons are off.
    btnStop->setEnabled(true);
    try {
        std::shared_ptr<TDriver> driver = DriverPtr();
        int code;
        int count;
        {
            // One session covers the code, the request and the count. It closes with this block,
            // before the worker starts and needs sessions of its own.
            auto s = driver->session();
            driver->DeviceCode = SelectedCode();
            code = driver->DampRequest();
            count = driver->DataBlockNumber;
        }
        if (code != 0) {
            // No worker was started, so Completed will not run and the buttons must come back
            // here.
            EnableButtons(true);
            return;
        }
        FCount.store(count);
        StartDownload(std::move(driver));
    } catch (...) {
        // Nothing runs: the action ends here.
        EndDownload();
        throw;
    }
}

void TfmReadDump::StartDownload(std::shared_ptr<TDriver> driver)
{
    // The results of the last download are dropped before the worker starts, since from then on
    // they are its to write.
    FDump.clear();
    FResultCode = 0;
    FResultCodeDescription.clear();
    FBlockNumber.store(0);
    ProgressBar->setMaximum(FCount.load());
    // Shows a count of 0 at once instead of after the first 500 ms tick.
    TimerTimer();
    ProgressBar->setVisible(true);
    lblCount->setVisible(true);
    FThread->Start(std::move(driver), [this](TDriver &d) { ThreadProc(d); }, [this] { Completed(); });
    Timer->start();
}

void TfmReadDump::ThreadProc(TDriver &driver)
{
    const int count = FCount.load();
    // The stop flag is tested between blocks: a stop during the eleventh block still stores it,
    // and the dump holds 11 blocks. With a count of 0 nothing is read.
    for (int i = 0; i < count && !FThread->Stopped(); ++i) {
        QByteArray block;
        {
            // A waiting page action goes first: the lock is not fair.
            auto s = WorkerSession(driver);
            const int code = driver.GetData();
            if (code != 0) {
                // The blocks received before the failure stay in FDump, and leaving the loop with
                // a code skips the interrupt below.
                FResultCode = code;
                FResultCodeDescription = driver.ResultCodeDescription;
                break;
            }
            block = TextToAnsi(driver.DataBlock);
        }
        FDump.append(block);
        // The number goes up only after the append, so the timer counts stored blocks.
        FBlockNumber.store(i + 1);
    }
    // Sent after a stop and also after a full download.
    if (FResultCode == 0)
        driver.InterruptDataStream();
}

void TfmReadDump::TimerTimer()
{
    // Reads only the atomic counter, as FDump is not to be touched while the worker appends.
    const int blocks = FBlockNumber.load();
    ProgressBar->setValue(blocks);
    lblCount->setText(Format(GetRes("Получено блоков: %d"), {blocks}));
}

void TfmReadDump::EndDownload()
{
    Timer->stop();
    ProgressBar->setVisible(false);
    lblCount->setVisible(false);
    EnableButtons(true);
}

void TfmReadDump::Completed()
{
    // An exception in the worker is a failure, never a complete dump.
    if (FThread->Failed()) {
        // A failure without a code becomes -1, since 0 would pass below as a success.
        FResultCode = FThread->ErrorCode() != 0 ? FThread->ErrorCode() : -1;
        FResultCodeDescription = FThread->ErrorText();
    }
    // Comes before the message box, which would otherwise hold up the timer and the buttons until
    // it is closed.
    EndDownload();
    if (FResultCode != 0)
        MessageBox(window(), Format(GetRes("Ошибка %d: %s"), {FResultCode, FResultCodeDescription}) + QStringLiteral("\n\r"),
                   ApplicationTitle(), MB_OK | MB_ICONWARNING);
}

void TfmReadDump::btnStopClick()
{
    // The buttons stay off until the completion: the dump is the worker's
    // until then.
    FThread->Stop();
    btnStop->setEnabled(false);
    // The count label stays until Completed, which still comes after a stop.
    ProgressBar->setVisible(false);
}

void TfmReadDump::btnViewDataClick()
{
    // A stopped or failed download can be viewed too, with the blocks it got.
    if (!Running())
        ShowDumpDlg(this, FDump);
}

void TfmReadDump::btnSaveDumpClick()
{
    if (!Running())
        SaveDumpAs(this, FDump);
}
