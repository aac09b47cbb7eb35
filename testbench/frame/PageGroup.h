#pragma once

#include <QList>

#include "testbench/frame/untPages.h"

// One group of the main window's list: its caption (a resource text, Russian
// UTF-8) and its pages in tab order. The program hands the main window its
// groups; the frame names no page class.
struct TPageGroup
{
    const char *Caption;
    QList<TPageClass> Pages;
};
