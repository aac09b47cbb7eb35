/*
 * Creates named push buttons, spreads them over the free cells of a grid and finds them again by
 * object name.
 */
#include "testbench/frame/ButtonTable.h"

#include <algorithm>

QPushButton *CreateTableButton(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    if (hint)
        button->setToolTip(QString::fromUtf8(hint));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void LayOutTableButtons(QGridLayout *grid, const QList<QPushButton *> &buttons, int rowsPerColumn)
{
    // A count below 1 would break the division and remainder below.
    rowsPerColumn = std::max(rowsPerColumn, 1);
    int width = 0;
    for (QPushButton *button : buttons)
        width = std::max(width, button->sizeHint().width());
    int cell = 0;
    for (QPushButton *button : buttons) {
        // Cells are numbered down each column: with 8 rows, cell 9 is row 1 of column 1. Occupied
        // cells are passed over.
        while (grid->itemAtPosition(cell % rowsPerColumn, cell / rowsPerColumn))
            ++cell;
        const int column = cell / rowsPerColumn;
        grid->addWidget(button, cell % rowsPerColumn, column);
        // Only ever widens a column, so a larger minimum set earlier stays.
        grid->setColumnMinimumWidth(column, std::max(grid->columnMinimumWidth(column), width));
        ++cell;
    }
}

QPushButton *ButtonByName(const QWidget *form, const char *name)
{
    return form->findChild<QPushButton *>(QString::fromLatin1(name));
}
