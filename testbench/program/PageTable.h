#pragma once

#include <QList>

#include "testbench/frame/PageGroup.h"

// The ten groups with all 66 pages.
const QList<TPageGroup> &PageTable();
