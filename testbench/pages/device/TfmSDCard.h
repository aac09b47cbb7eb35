#pragma once

#include "testbench/frame/untPages.h"

class QLabel;
class QProgressBar;
class QPushButton;

// Copies a firmware or loader file onto the device's SD card in blocks of
// 128 bytes, with progress and a stop; formats the card.
class TfmSDCard : public TPage
{
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget *owner = nullptr);

    enum TFileKind { fkLoader = 0, fkFirmware = 1 };

    QLabel *lblLoading;
    QProgressBar *Progress;
    QPushButton *btnStop;
    QLabel *lblSuccess;

    void btnWriteFirmwareClick();
    void btnWriteLoaderClick();
    void btnStopClick();
    void btnFormatSDCardClick();

    // The transfer of one file of a kind, in a page action of its own.
    void WriteFile(const QString &fileName, int kind);

    // The stop button is only for a running transfer: every action leaves it off.
    void EnableButtons(bool value) override;

private:
    void WriteBlocks(const QString &fileName, int kind);
    void ChooseAndWrite(int kind);

    bool FStopFlag = false;
};
