#pragma once

#include "testbench/frame/ReportPage.h"

class QLineEdit;
class QSpinBox;

// The device's tables by number, row and field as typed (no mapping of the
// logical numbers 18 and 19): structures, one field read or written, the
// reset, the driver's editor and the tables file.
class TfmTable : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmTable(QWidget *owner = nullptr);

    QSpinBox *seTableNumber;
    QSpinBox *seRowNumber;
    QSpinBox *seFieldNumber;
    QLineEdit *edtValue;
    QLineEdit *edtFileName;

    void btnGetTableStructClick();
    void btnGetFieldStructClick();
    void btnReadTableClick();
    void btnWriteTableClick();
    void btnShowTablesDlgClick();
    void btnInitTableClick();
    void btnOpenFileClick();
    void btnExportTablesClick();
    void btnImportTablesClick();

private:
    // The field's description as the last call left it; indented: the name
    // and size lines of the write report.
    void AddFieldReport(bool indented);
    // edtValue from the driver's value of the field just read or written.
    void ShowValue();
    void SetAddress();
};
