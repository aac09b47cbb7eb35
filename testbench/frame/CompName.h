#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

enum TDialogPosition { dpDefault, dpScreenCenter };

// The computer picker: the user types a computer name or picks one from the
// list; only a non-empty name can be confirmed.
class TBrowseFolderDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TBrowseFolderDlg(QWidget *parent = nullptr);

    QString DialogText;
    QString FolderName;
    int HelpContext = 0;
    TDialogPosition Position = dpScreenCenter;

    // True with FolderName set to the chosen name; false when cancelled.
    bool Execute();

    QLabel *lblText;
    QListWidget *lbComputers;
    QLineEdit *edtName;
    QPushButton *btnHelp;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateOk();
};

// Shows the picker over parent, starting at ComputerName; true and the chosen
// name in ComputerName when confirmed, false with ComputerName unchanged.
bool BrowseComputer(QWidget *parent, QString &ComputerName, const QString &Text, int HelpContext);

// Where the picker opens: centred on the screen, at 0 on a side where it is
// larger than the screen.
QPoint CenteredPosition(const QSize &dialog, const QSize &screen);
