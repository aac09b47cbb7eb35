/*
 * Copies a firmware or loader file to the device's SD card in blocks of 128 bytes and can format
 * the card. A button handler picks the file, WriteFile switches the buttons off and back on, and
 * WriteBlocks checks the size and sends the blocks. The transfer runs in the click itself and
 * calls processEvents after each block, which keeps the window alive and lets the stop button set
 * FStopFlag.
 */
#include "testbench/pages/device/TfmSDCard.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "shared/FileUtils.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmSDCard> Buttons[] = {
    {"btnWriteFirmware", "Загрузить файл прошивки на SD-карту...", nullptr,
     Guarded(&TfmSDCard::btnWriteFirmwareClick)},
    {"btnWriteLoader", "Загрузить файл загрузчика на SD-карту...", nullptr, Guarded(&TfmSDCard::btnWriteLoaderClick)},
    {"btnFormatSDCard", "Отформатировать SD-карту", nullptr, &TfmSDCard::btnFormatSDCardClick},
};

constexpr int BlockSize = 128;
// 28672 bytes, or 224 full blocks; the firmware minimum below is 491520 bytes, or 3840 blocks.
constexpr int LoaderMinSize = 0x7000;
constexpr int FirmwareMinSize = 0x78000;

} // namespace

TfmSDCard::TfmSDCard(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmSDCard"));
    setWindowTitle(QStringLiteral("SD-карта"));

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const QList<QPushButton *> b = AddButtonTable(this, grid, Buttons, 3);
    grid->setColumnStretch(1, 1);

    lblLoading = new QLabel(GetRes("Загрузка: 0%"), this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    btnStop = new QPushButton(GetRes("Прервать"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    Bind(btnStop, &QPushButton::clicked, &TfmSDCard::btnStopClick);
    lblSuccess = new QLabel(GetRes("Запись прошла успешно"), this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblSuccess->setVisible(false);

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(btnStop);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(lblLoading);
    layout->addLayout(progressRow);
    layout->addWidget(lblSuccess);
    layout->addSpacing(8);
    // The format button sits below the transfer, as on the design.
    grid->removeWidget(b[2]);
    layout->addWidget(b[2], 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void TfmSDCard::ChooseAndWrite(int kind)
{
    QString fileName;
    if (OpenFileDialog(this, fileName, QStringLiteral("*.bin|*.bin|*.*|*.*"), QString(), QStringLiteral("bin")))
        WriteFile(fileName, kind);
}

void TfmSDCard::btnWriteFirmwareClick()
{
    ChooseAndWrite(fkFirmware);
}

void TfmSDCard::btnWriteLoaderClick()
{
    ChooseAndWrite(fkLoader);
}

void TfmSDCard::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    if (value)
        btnStop->setEnabled(false);
}

void TfmSDCard::btnStopClick()
{
    // Only sets the flag. The click is handled in processEvents, and the loop tests the flag after
    // the next block.
    FStopFlag = true;
}

void TfmSDCard::btnFormatSDCardClick()
{
    Check(Driver().SendCommand(QByteArray::fromHex("FE0400000000")));
}

// A page action whose final step comes after the buttons are enabled again,
// so that the stop button ends disabled.
void TfmSDCard::WriteFile(const QString &fileName, int kind)
{
    // Runs on success and on failure, since the catch block calls it before passing the exception
    // on to Guard. A nonzero result code puts the error text where the success text would be.
    auto finalStep = [this] {
        EnableButtons(true);
        TDriver &d = Driver();
        if (d.ResultCode != 0) {
            lblSuccess->setText(GetRes("Ошибка: ") + QString(d.ResultCodeDescription));
            lblSuccess->setVisible(true);
        }
        btnStop->setEnabled(false);
    };
    Guard([&] {
        EnableButtons(false);
        try {
            WriteBlocks(fileName, kind);
        } catch (...) {
            finalStep();
            throw;
        }
        finalStep();
    });
}

void TfmSDCard::WriteBlocks(const QString &fileName, int kind)
{
    TDriver &d = Driver();
    // The status is asked before ECRSoftVersion is read; a version starting with D.3 changes the
    // ending of a loader transfer.
    Check(d.GetECRStatus());
    const bool version3 = QString(d.ECRSoftVersion).left(3) == QLatin1String("D.3");

    lblLoading->setText(GetRes("Загрузка: 0%"));
    Progress->setValue(0);
    lblSuccess->setVisible(false);
    QCoreApplication::processEvents();

    d.FileType = kind;
    const QByteArray data = ReadFileData(fileName);
    const int fileType = d.FileType;
    const qint64 size = data.size();
    // A file that is too short is refused before a single block is sent; for these two kinds this
    // covers an empty file.
    if ((fileType == fkLoader && size < LoaderMinSize) || (fileType == fkFirmware && size < FirmwareMinSize))
        throw Exception(QStringLiteral("Invalid file size"));

    Progress->setRange(0, 100);
    Progress->setValue(1);
    btnStop->setEnabled(true);
    // Cleared before the loop, or a stop from an earlier transfer would cancel this one at its
    // first block.
    FStopFlag = false;
    // Closing the window during the transfer sets the stop flag.
    TPageLoop loop(this, FStopFlag);
    d.BlockNumber = 0;
    for (qint64 sent = 0; sent < size;) {
        // The last block may be shorter: 28700 bytes give 224 full blocks and one of 28.
        const QByteArray block = data.mid(sent, BlockSize);
        d.BlockData = AnsiToText(block);
        Check(d.LoadBlockOnSDCard());
        d.BlockNumber = d.BlockNumber + 1;
        sent += block.size();
        // Halfway through 28672 bytes this is 14337 * 100 / 28672 = 50, and the end gives 100. The
        // minimum matters for files of 100 bytes or fewer, where the added one would pass 100.
        Progress->setValue(int(qMin<qint64>(100, (sent + 1) * 100 / size)));
        lblLoading->setText(GetRes("Загрузка: ") + QString::number(Progress->value()) + QStringLiteral("%"));
        if (FStopFlag)
            throw Exception(GetRes("Операция отменена"));
        QCoreApplication::processEvents();
    }

    // An empty block ends a file above its minimum: firmware of 491521 bytes goes out as blocks 0
    // to 3840, then an empty one numbered 3841, while exactly 491520 bytes get none. A loader for
    // D.3 gets none at any size.
    if ((!version3 && fileType == fkLoader && size > LoaderMinSize) || (fileType == fkFirmware && size > FirmwareMinSize)) {
        d.BlockData = QString();
        Check(d.LoadBlockOnSDCard());
    }
    // The text is set again because an earlier failure may have left its error in the label.
    lblSuccess->setText(GetRes("Запись прошла успешно"));
    lblSuccess->setVisible(true);
}
