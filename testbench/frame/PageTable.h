#pragma once

#include <QList>

#include "testbench/frame/untPages.h"

// One group of the main window's list: its caption (a resource text, Russian
// UTF-8) and its pages in tab order.
struct TPageGroup
{
    const char *Caption;
    QList<TPageClass> Pages;
};

// The ten groups with all 66 pages.
const QList<TPageGroup> &PageTable();
