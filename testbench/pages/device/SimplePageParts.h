#pragma once

class QSpinBox;
class QWidget;

// A spin edit without bounds (the whole 32-bit range), starting at 0.
QSpinBox *UnboundedSpinEdit(QWidget *parent, const char *name);
