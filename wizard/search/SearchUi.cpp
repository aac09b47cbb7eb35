/*
 * Widget helpers for the search pages: a busy bar that starts hidden, and a palette change that
 * keeps selections visible.
 */
#include "wizard/search/SearchUi.h"

#include <QPalette>
#include <QProgressBar>
#include <QWidget>

QProgressBar *MakeBusyIndicator(QWidget *parent, const QSize &size)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("gifProgress"));
    // An empty range, 0 to 0, makes Qt show endless motion instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size);
    bar->hide();
    return bar;
}

void KeepSelectionMarked(QWidget *view)
{
    QPalette palette = view->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}
