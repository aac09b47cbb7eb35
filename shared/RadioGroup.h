#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A group box of radio buttons that acts as one control with an item index,
// as a radio group does: the saved values keep the index, not the buttons.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr) : TRadioGroup(QString(), parent) {}
    TRadioGroup(const QString &title, QWidget *parent);

    void SetItems(const QStringList &items);
    QStringList Items() const { return FItems; }
    int Count() const { return FItems.size(); }
    void SetColumns(int columns);

    // -1 when no button is checked.
    int ItemIndex() const;
    // -1 or an index out of range clears the choice.
    void SetItemIndex(int index);

    QRadioButton *Button(int index) const;

signals:
    // The index changed, by the user or from the program.
    void Click(int index);

private:
    void Rebuild();

    QStringList FItems;
    int FColumns = 1;
    int FIndex = -1;
    QButtonGroup *FGroup;
    QGridLayout *FLayout;
};
