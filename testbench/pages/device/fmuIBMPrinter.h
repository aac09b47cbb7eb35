#pragma once

#include <QStringList>
#include <array>

#include "testbench/frame/untPages.h"

class QPlainTextEdit;
class QPushButton;

// What the long and short printer-emulation status requests leave in the
// driver; the date, time and cash already as text.
struct TIBMStatusValues
{
    int operatorNumber = 0;
    QString date;
    QString time;
    int sessionNumber = 0;
    int documentNumber = 0;
    std::array<int, 4> lastReceipts{}; // sale, buy, return sale, return buy
    std::array<int, 6> sessionStart{}; // day, month, year, hour, minute, second
    QString cash;
    std::array<int, 8> bytes{};
    int flags = 0;
};

// The report lines of a long (full) or short status.
QStringList IBMStatusReport(const TIBMStatusValues &values, bool full);

// The status of a device in the printer emulation, every status bit named.
class TfmIBMPrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget *owner = nullptr);

    QPushButton *btnGetIBMStatus;
    QPushButton *btnGetShortIBMStatus;
    QPushButton *btnClear;
    QPlainTextEdit *Memo;

    void btnGetIBMStatusClick();
    void btnGetShortIBMStatusClick();

private:
    void Show(bool full);
};
