/*
 * Chooses a screen for a wanted rectangle, fits the rectangle to that screen's available area and
 * applies it to the window.
 */
#include "shared/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect FitToArea(const QRect &wanted, const QSize &designSize, const QRect &area)
{
    // AvailableAreaFor gives an empty area when there is no screen; the wanted rectangle then
    // stays as it is.
    if (area.isEmpty())
        return wanted;
    QSize size = wanted.size();
    const bool fits = size.width() > 0 && size.height() > 0 && size.width() <= area.width()
        && size.height() <= area.height();
    if (!fits) {
        size = designSize.boundedTo(area.size());
        QRect r(QPoint(0, 0), size);
        r.moveCenter(area.center());
        return r;
    }
    // The size fits by now, so pulling one edge in cannot push the opposite one out. In an area
    // 1920 wide from 0, a window 800 wide at 1500 moves to 1120.
    QRect r(wanted.topLeft(), size);
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect StoredRect(qint64 left, qint64 top, qint64 width, qint64 height)
{
    // 16777216 each way: a place plus a size stays within 33554432, far below an int's limit.
    static constexpr qint64 limit = 1 << 24;
    auto bound = [](qint64 v) { return int(qBound(-limit, v, limit)); };
    return QRect(bound(left), bound(top), bound(width), bound(height));
}

QRect AvailableAreaFor(const QWidget *window, const QRect &wanted)
{
    // Null when the centre lies on no screen, as after a monitor is unplugged.
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceWindow(QWidget *window, const QRect &wanted, const QSize &designSize)
{
    const QRect r = FitToArea(wanted, designSize, AvailableAreaFor(window, wanted));
    window->resize(r.size());
    window->move(r.topLeft());
}

void KeepWindowOnScreen(QWidget *window, const QSize &designSize)
{
    PlaceWindow(window, window->geometry(), designSize);
}
