#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// A window's rectangle made to fit an area (a screen's available area): a
// size that does not fit (or is empty) becomes the design size, itself no
// larger than the area, centred; a place that lies partly outside is moved
// inside.
QRect FitToArea(const QRect &wanted, const QSize &designSize, const QRect &area);

// A rectangle of stored values, each bounded so that no sum overflows.
QRect StoredRect(qint64 left, qint64 top, qint64 width, qint64 height);

// The available area of the screen under a rectangle's centre, else the
// window's own screen, else the primary screen.
QRect AvailableAreaFor(const QWidget *window, const QRect &wanted);

// Gives a window the wanted rectangle fitted to its screen's available area.
void PlaceWindow(QWidget *window, const QRect &wanted, const QSize &designSize);

// A window fitted where it is (its size and place), e.g. before it is shown.
void KeepWindowOnScreen(QWidget *window, const QSize &designSize);
