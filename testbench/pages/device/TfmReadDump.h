#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

#include "testbench/frame/untPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TDriver;
class TPageWorker;

// Memory dumps of the device's parts through the dump exchange: step by
// step (one block shown as hex), or the whole dump on a worker with
// progress, stop, save and the viewer.
class TfmReadDump : public TPage
{
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget *owner = nullptr);
    ~TfmReadDump() override;

    void Initialize() override;
    // The stop button is only for a running download: every action leaves it off.
    void EnableButtons(bool value) override;

    QComboBox *cbDeviceCode;
    QPushButton *btnDampRequest;
    QLineEdit *edtBlockCount;
    QPushButton *btnGetData;
    QLineEdit *edtBlockNumber;
    QPlainTextEdit *Memo;
    QPushButton *btnInterruptDataStream;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnViewData;
    QPushButton *btnSaveDump;
    QProgressBar *ProgressBar;
    QLabel *lblCount;
    QTimer *Timer;

    void btnDampRequestClick();
    void btnGetDataClick();
    void btnInterruptDataStreamClick();
    void btnStartClick();
    void btnStopClick();
    void btnViewDataClick();
    void btnSaveDumpClick();
    void TimerTimer();

    // The last whole download; the worker's while it runs.
    QByteArray Dump() const { return FDump; }
    bool Running() const;

    // The hex lines of a block: 16 bytes a line, a blank after each pair.
    static QStringList BlockLines(const QByteArray &block);

private:
    void StartDownload(std::shared_ptr<TDriver> driver);
    void ThreadProc(TDriver &driver);
    void Completed();
    // The progress hidden and the buttons back, after a download or a failed start.
    void EndDownload();
    int SelectedCode() const;

    QByteArray FDump;
    std::atomic<int> FCount{0};
    std::atomic<int> FBlockNumber{0};
    int FResultCode = 0;             // the worker's until the completion
    QString FResultCodeDescription;  // likewise
    TPageWorker *FThread;
};
