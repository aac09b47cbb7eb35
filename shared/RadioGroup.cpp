/*
 * Keeps a set of exclusive radio buttons in step with one index. The button ids are the item
 * indexes, so a click and SetItemIndex both arrive at the idToggled handler, which stores the
 * index and emits Click.
 */
#include "shared/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), FGroup(new QButtonGroup(this)), FLayout(new QGridLayout(this))
{
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Rebuild checks the button of the current FIndex again; this test keeps that from
        // emitting Click.
        if (checked && id != FIndex) {
            FIndex = id;
            emit Click(id);
        }
    });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    FItems = items;
    FIndex = -1;
    Rebuild();
}

void TRadioGroup::SetColumns(int columns)
{
    FColumns = qMax(1, columns);
    Rebuild();
}

void TRadioGroup::Rebuild()
{
    for (QAbstractButton *b : FGroup->buttons()) {
        FGroup->removeButton(b);
        delete b;
    }
    // Rounded up, and filled column by column: 5 items in 2 columns give 3 rows, so item 3 lands
    // in row 0, column 1.
    int rows = (FItems.size() + FColumns - 1) / FColumns;
    for (int i = 0; i < FItems.size(); ++i) {
        auto *b = new QRadioButton(FItems[i], this);
        FGroup->addButton(b, i);
        FLayout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    if (FIndex >= 0 && FIndex < FItems.size())
        Button(FIndex)->setChecked(true);
}

int TRadioGroup::ItemIndex() const
{
    return FIndex;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= FItems.size()) {
        if (FIndex < 0)
            return;
        // An exclusive group does not let its checked button be unchecked. The handler ignores
        // unchecking, so the index and Click(-1) follow by hand.
        FGroup->setExclusive(false);
        for (QAbstractButton *b : FGroup->buttons())
            b->setChecked(false);
        FGroup->setExclusive(true);
        FIndex = -1;
        emit Click(-1);
        return;
    }
    if (index == FIndex)
        return;
    Button(index)->setChecked(true); // emits Click through idToggled
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton *>(FGroup->button(index));
}
