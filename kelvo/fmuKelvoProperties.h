#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;
class TKelvo;

// The stand-in's settings dialog: connection, timeout, the passwords and the
// emulated register's starting state. Accept writes them into the instance
// and its settings; a changed starting state puts a new register in that
// state where the connection leads.
class TfmKelvoProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfmKelvoProperties(QWidget *parent = nullptr);

    void LoadFrom(TKelvo &driver);
    // false with a message box when the password does not read as a number.
    bool SaveTo(TKelvo &driver);

    QComboBox *cbConnectionType;
    QSpinBox *seComNumber;
    QComboBox *cbBaudRate;
    QLineEdit *edtComputerName;
    QLineEdit *edtIPAddress;
    QSpinBox *seTCPPort;
    QSpinBox *seTimeout;
    QLineEdit *edtPassword;
    QLineEdit *edtSysAdminPassword;
    QComboBox *cbEmulatorStart;

private:
    void UpdateEnabled();
};
