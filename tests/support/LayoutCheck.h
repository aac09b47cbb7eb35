#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// Finds what a user would see as an untidy layout: a button, check box,
// label or group box whose text is wider (or taller) than the control
// shows it, two visible sibling controls that overlap, a control that lies
// outside its parent. Each finding is one readable line naming the control.
namespace LayoutCheck {

// The widget tree under root as it is laid out now (root is shown first
// when it is hidden, so that its layouts and scroll areas settle).
QStringList Findings(QWidget *root);

// Lays root out at each size, never below its minimum size (as a scroll
// area or a window gives it), and collects the findings of every size,
// each line prefixed with the size.
QStringList FindingsAt(QWidget *root, const QList<QSize> &sizes);

// A page or dialog at its design size and at the smallest size it can get
// (its minimum size: what a scroll area gives it in the smallest window).
QStringList PageFindings(QWidget *root, QSize designSize);

} // namespace LayoutCheck
