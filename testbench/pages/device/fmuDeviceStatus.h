#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

#include "testbench/frame/ReportPage.h"

class TDriver;

// The smallest report memo of the status pages that still shows whole lines.
inline constexpr QSize ReportMemoMinimumSize{320, 200};

// The device's long and short status, printer and model parameters, error
// texts, the driver's version, reset, tables, serial number and beep.
class TfmDeviceStatus : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *owner = nullptr);

    QPushButton *btnEcrStatus;
    QPushButton *btnShortEcrStatus;
    QPushButton *btnDeviceMetrics;
    QPushButton *btnGetModelParams;
    QPushButton *btnErrorList;
    QPushButton *btnDriverVersion;
    QPushButton *btnResetPrinter;
    QPushButton *btnTables;
    QPushButton *btnSerial;
    QPushButton *btnBeep;

    void btnEcrStatusClick();
    void btnShortEcrStatusClick();
    void btnDeviceMetricsClick();
    void btnGetModelParamsClick();
    void btnErrorListClick();
    void btnDriverVersionClick();
    void btnResetPrinterClick();
    void btnTablesClick();
    void btnSerialClick();
    void btnBeepClick();

    // The serial number from table 18 as such (not mapped); empty on failure.
    QString GetSerial();
    void AddSKNOStatus(int Status);
};

// Shared with the full status report: the sensor block (a separator, the
// flags line under FlagsName, a separator, the sixteen sensor lines; the two
// EKLZ lines only without a fiscal storage) and the seven fiscal-memory lines.
void AddDeviceFlags(TReportLines &Report, TDriver &Driver, const QString &FlagsName, bool CapFN);
void AddFMFlags(TReportLines &Report, TDriver &Driver);
// The printer parameters with their header; the code page's text only when asked.
void AddPrinterParams(TReportLines &Report, TDriver &Driver, bool CodePageText);

QString PortNumToStr(int Number);
QString FMRecordTypeToStr(int Type);
// The key infrastructure named by the letters in the fiscal memory's version.
QString KeyInfrastructureToStr(const QString &FMSoftVersion);
QString UpdateKeysErrorCodeToStr(int Code, uint32_t Status);
QString UpdateKeysStatusToStr(uint32_t Status);
