#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Raw commands in hex, the scan for unsupported one-byte commands, the ping.
class TfmCommand : public TPage
{
    Q_OBJECT
public:
    explicit TfmCommand(QWidget *owner = nullptr);

    QLineEdit *edtTxData;
    QLineEdit *edtRxData;
    QPushButton *btnSend;
    QPlainTextEdit *memOut;
    QPushButton *btnSupportedCommands;
    QLineEdit *edtURL;
    QPushButton *TntBitBtn1;
    QLineEdit *edtPingResult;
    QLineEdit *edtPingTime;

    void btnSendClick();
    void btnSupportedCommandsClick();
    void TntBitBtn1Click();
};
