/*
 * Sends raw commands through the driver and shows the answers. A single command goes from the
 * input field to the reply field, while the scan tries one-byte commands in turn and lists the
 * codes the device rejects as unsupported. Both use the driver's TransferBytes property, which
 * carries the request in and the reply out, so it has to be set anew before each exchange. The
 * ping is separate and uses its own driver properties.
 */
#include "testbench/pages/device/fmuCommand.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shared/LangUtils.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/ServicePageControls.h"

using namespace ServicePageControls;

namespace {

// The result of ExchangeBytes by which the scan recognises a command the device does not know.
constexpr int UnsupportedCommand = 55;

} // namespace

TfmCommand::TfmCommand(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCommand"));
    setWindowTitle(QStringLiteral("Команда"));

    edtTxData = NewEdit(this, "edtTxData", false);
    edtTxData->setText(QStringLiteral("13 01 00 00 00"));
    edtRxData = NewEdit(this, "edtRxData", false);
    btnSend = NewButton(this, "btnSend", "Передать");
    memOut = new QPlainTextEdit(this);
    memOut->setObjectName(QStringLiteral("memOut"));
    memOut->setReadOnly(true);
    // Without wrapping, each code or error of the scan stays on a line of its own.
    memOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    memOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnSupportedCommands = NewButton(this, "btnSupportedCommands", "Список неподдерживаемых команд");
    edtURL = NewEdit(this, "edtURL", false);
    TntBitBtn1 = NewButton(this, "TntBitBtn1", "Пинг");
    edtPingResult = NewEdit(this, "edtPingResult", true);
    edtPingTime = NewEdit(this, "edtPingTime", true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(GetRes("Команда, HEX:"), this), 0, 0);
    grid->addWidget(edtTxData, 0, 1);
    grid->addWidget(btnSend, 0, 2);
    grid->addWidget(new QLabel(GetRes("Ответ, HEX:"), this), 1, 0);
    grid->addWidget(edtRxData, 1, 1, 1, 2);
    grid->addWidget(memOut, 2, 0, 1, 3);
    grid->addWidget(btnSupportedCommands, 3, 0, 1, 3);
    grid->addWidget(new QLabel(GetRes("URL:"), this), 4, 0);
    grid->addWidget(edtURL, 4, 1);
    grid->addWidget(TntBitBtn1, 4, 2);
    grid->addWidget(new QLabel(GetRes("Результат пинга:"), this), 5, 0);
    grid->addWidget(edtPingResult, 5, 1, 1, 2);
    grid->addWidget(new QLabel(GetRes("Время пинга, мс:"), this), 6, 0);
    grid->addWidget(edtPingTime, 6, 1, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    BindAction(btnSend, &QPushButton::clicked, &TfmCommand::btnSendClick);
    BindAction(btnSupportedCommands, &QPushButton::clicked, &TfmCommand::btnSupportedCommandsClick);
    BindAction(TntBitBtn1, &QPushButton::clicked, &TfmCommand::TntBitBtn1Click);
}

void TfmCommand::btnSendClick()
{
    TDriver &d = Driver();
    d.BinaryConversion = 1;
    d.TransferBytes = edtTxData->text();
    d.ExchangeBytes();
    // The same property now holds what the exchange left there; the request survives in edtTxData
    // alone.
    edtRxData->setText(d.TransferBytes);
}

// Really sends each code to the device, one exchange per code, and writes findings as they come.
// Results other than 55 that are not negative add no line.
void TfmCommand::btnSupportedCommandsClick()
{
    memOut->clear();
    memOut->appendPlainText(GetRes("Неподдерживаемые команды"));
    TDriver &d = Driver();
    for (int code = 0x00; code <= 0xFF; ++code) {
        // This code is never sent, so its absence from the list says nothing about the device.
        if (code == 0x16)
            continue;
        // Two digits, padded with zero and in upper case: 5 becomes "05" and 254 becomes "FE".
        const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        // Set on every turn, because the last exchange replaced TransferBytes and the event
        // processing below may have let other handlers use the driver.
        d.BinaryConversion = 1;
        d.TransferBytes = hex;
        const int result = d.ExchangeBytes();
        if (result == UnsupportedCommand)
            memOut->appendPlainText(hex);
        // A negative result ends the scan, leaving the codes found so far in the memo. It is shown
        // as unsigned 32-bit hex, so -1 reads FFFFFFFF.
        if (result < 0) {
            memOut->appendPlainText(QStringLiteral("Error: ") +
                                    QString::number(uint32_t(result), 16).toUpper().rightJustified(2, QLatin1Char('0')));
            return;
        }
        // Lets the window redraw and react during the long loop. Handlers of other controls can
        // therefore run between two codes.
        QCoreApplication::processEvents();
    }
}

void TfmCommand::TntBitBtn1Click()
{
    TDriver &d = Driver();
    d.URL = edtURL->text();
    // The result is checked before the fields are filled from the driver's ping properties.
    Check(d.Ping());
    edtPingResult->setText(QString::number(int(d.PingResult)));
    edtPingTime->setText(QString::number(uint32_t(int(d.PingTime))));
}
