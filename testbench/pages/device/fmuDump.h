#pragma once

#include <QByteArray>

#include "shared/BaseForm.h"

class QPushButton;
class QTableWidget;

// The dump viewer: a dump as a grid of 16 bytes a row, its save and the
// comparison with a reference file.
class TfmDump : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmDump(QWidget *owner = nullptr);

    QTableWidget *Grid;
    QPushButton *btnSave;
    QPushButton *btnCompare;

    void SetDump(const QByteArray &dump);
    QByteArray Dump() const { return FDump; }

    void btnSaveClick();
    void btnCompareClick();

private:
    QByteArray FDump;
};

// Shows the viewer modally, owned by owner, with the dump; freed on close.
void ShowDumpDlg(QWidget *owner, const QByteArray &dump);

// Asks for a file name (the filter "Все файлы(*.*)", overwriting asked
// first) and writes exactly the dump's bytes there; false when cancelled.
// A file that cannot be written raises.
bool SaveDumpAs(QWidget *parent, const QByteArray &dump);
