#pragma once

#include "shared/BaseForm.h"

class QLabel;
class QPushButton;
class QSpinBox;

// The range of documents the list reads: first and last number, 1 to N.
class TfmSelectFNDocumentRange : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmSelectFNDocumentRange(QWidget *parent = nullptr);

    QLabel *lblFNInfo;
    QLabel *lblSelect;
    // Each edit carries its own up-down arrows.
    QSpinBox *edtFirstDocumentNumber;
    QSpinBox *edtLastDocumentNumber;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The storage's count of documents: both boxes 1..count, at 1 and count.
    void SetDocumentCount(int count);

private:
    void FirstChanged(int value);
    void LastChanged(int value);
};

// The range dialog: Last comes in as the number of documents. First and Last
// are set from the boxes whatever the result; true only for OK.
bool QuerySelectFNDocumentRange(QWidget *parent, int &First, int &Last);
