#pragma once

class QProgressBar;
class QSize;
class QWidget;

// The busy indicator of the search pages (hidden at first).
QProgressBar *MakeBusyIndicator(QWidget *parent, const QSize &size);
// A list keeps its selection marked while another control has the focus.
void KeepSelectionMarked(QWidget *view);
