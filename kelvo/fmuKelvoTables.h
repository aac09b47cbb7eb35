#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;
class TKelvo;

// The stand-in's table editor (ShowTablesDlg): the device's tables in a
// list, the chosen one as rows by fields. An edited cell is checked against
// its field's type, size and limits before it is written to the device; a
// refused or failed value is named in a message and the cell shows the
// device's value again.
class TfmKelvoTables : public QDialog
{
    Q_OBJECT
public:
    TfmKelvoTables(TKelvo &driver, QWidget *parent = nullptr);

    // Finds the device's tables; the first failure other than "no such
    // table" ends the search with its code.
    int LoadTables();
    // Shows table `index` of the list (its rows and fields read from the device).
    void ShowTable(int index);

    QListWidget *lstTables;
    QTableWidget *grdValues;
    QLabel *lblStatus;

private:
    struct Field
    {
        QString name;
        bool isString = false;
        int size = 0;
        qint64 minValue = 0;
        qint64 maxValue = 0;
    };

    void CellChanged(QTableWidgetItem *item);
    // Empty when text fits the field, else why not.
    QString Refusal(const Field &field, const QString &text) const;
    void Refuse(QTableWidgetItem *item, const QString &why);
    QString ReadValue(int row, int field, int &code);

    TKelvo &FDriver;
    QList<int> FTableNumbers;
    QList<Field> FFields;
    int FTable = 0;
    bool FFilling = false;
};
