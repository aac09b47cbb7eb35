/*
 * Lays captions out as tabs in several rows and shows the sheet that belongs to the selected one.
 * The tab bar owns the current index; clicks, keys and code all change it through its
 * setCurrentIndex, whose signal makes the page control switch its stack and pass the signal on.
 * Tab rectangles are computed in one place and cached, and painting and hit testing both use that
 * cache, so it must be rebuilt whenever captions, width, font or style change.
 */
#include "testbench/frame/PageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>

TTabRows::TTabRows(QWidget *parent) : QWidget(parent)
{
    // The bar takes the focus through the Tab key only; a click selects a tab without moving the
    // focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The first tab becomes current without a currentChanged signal, so the caller has to bring its
// own display in step.
int TTabRows::addTab(const QString &text)
{
    FTexts.append(text);
    if (FCurrent < 0)
        FCurrent = 0;
    Relayout();
    return count() - 1;
}

void TTabRows::setCurrentIndex(int index)
{
    // Out-of-range values are ignored, which lets the key handler pass index - 1 or index + 1
    // unchecked: the arrows stop at the ends. Selecting the current tab again emits nothing.
    if (index < 0 || index >= count() || index == FCurrent)
        return;
    FCurrent = index;
    update();
    emit currentChanged(index);
}

QRect TTabRows::tabRect(int index) const
{
    return FRects.value(index);
}

// Rectangles are stored in flow order, so each change of the top edge starts a new row. Tops begin
// at 0, so -1 cannot match the first one.
int TTabRows::rowCount() const
{
    int rows = 0;
    int lastTop = -1;
    for (const QRect &r : FRects)
        if (r.top() != lastTop) {
            lastTop = r.top();
            ++rows;
        }
    return rows;
}

QSize TTabRows::TabSize(int index) const
{
    const QFontMetrics fm = fontMetrics();
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = FTexts[index];
    // As a tab bar sizes its tabs: the style's spaces around the caption.
    const QSize text(fm.size(Qt::TextShowMnemonic, FTexts[index]).width()
                         + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this),
                     fm.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, text, this);
}

// Places tabs from left to right and starts a new row when the next one would cross the width.
// Three tabs of 60 fit in one row at 180, but at 150 the third moves down, since 120 + 60 exceeds
// 150. A tab wider than the bar keeps its full size at the start of a row.
QList<QRect> TTabRows::Flow(int width) const
{
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize s = TabSize(i);
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), s));
        x += s.width();
        rowHeight = qMax(rowHeight, s.height());
    }
    return rects;
}

int TTabRows::heightForWidth(int width) const
{
    int bottom = 0;
    // QRect::bottom is the last row of pixels inside the rectangle, so the height is one more.
    for (const QRect &r : Flow(width))
        bottom = qMax(bottom, r.bottom() + 1);
    return bottom;
}

// Asks for the width of all tabs side by side, but for the height of the rows at the present
// width.
QSize TTabRows::sizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w += TabSize(i).width();
    return {w, minimumSizeHint().height()};
}

// The widest single tab sets the minimum width, so the bar can be narrowed until each row holds
// one tab.
QSize TTabRows::minimumSizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w = qMax(w, TabSize(i).width());
    // Until the layout has given the bar its width, one row.
    const bool placed = testAttribute(Qt::WA_WState_Created) || isVisible();
    return {w, heightForWidth(placed ? qMax(w, width()) : QWIDGETSIZE_MAX)};
}

// Rebuilds the cached rectangles and tells the parent layout only when the height has changed.
// Without that check, each resize would request another layout pass, which could resize the bar
// again.
void TTabRows::Relayout()
{
    FRects = Flow(width());
    const int h = FRects.isEmpty() ? 0 : heightForWidth(width());
    if (h != FHeight) {
        FHeight = h;
        updateGeometry();
    }
    update();
}

void TTabRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TTabRows::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both changes alter the caption sizes, so the cached rectangles no longer fit.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Relayout();
}

void TTabRows::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.rect = FRects.value(i);
        opt.text = FTexts[i];
        // A neighbour with another top edge lies in another row, so first and last are meant per
        // row. With five tabs, three of them in the upper row, index 2 is drawn as an end and
        // index 3 as a beginning.
        const bool first = i == 0 || FRects[i - 1].top() != opt.rect.top();
        const bool last = i + 1 == count() || FRects[i + 1].top() != opt.rect.top();
        opt.position = first && last ? QStyleOptionTab::OnlyOneTab
            : first                  ? QStyleOptionTab::Beginning
            : last                   ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
        // initFrom copies the bar's own focus state into each tab's option; it is cleared here so
        // that only the current tab can show it.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        if (i == FCurrent) {
            opt.state |= QStyle::State_Selected;
            if (hasFocus())
                opt.state |= QStyle::State_HasFocus;
        }
        p.drawControl(QStyle::CE_TabBarTab, opt);
    }
    // Drawn after the tabs, so no neighbouring tab paints over the focus frame.
    if (hasFocus() && FCurrent >= 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = FRects.value(FCurrent).adjusted(3, 3, -3, -3);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void TTabRows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < FRects.size(); ++i)
        if (FRects[i].contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
}

// Up and Down step through the tab order like Left and Right; they do not jump between rows. End
// on an empty bar passes -1, which setCurrentIndex ignores.
void TTabRows::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentIndex(FCurrent - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentIndex(FCurrent + 1);
        return;
    case Qt::Key_Home:
        setCurrentIndex(0);
        return;
    case Qt::Key_End:
        setCurrentIndex(count() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

TPageControl::TPageControl(QWidget *parent) : QWidget(parent)
{
    FBar = new TTabRows(this);
    FBar->setObjectName(QStringLiteral("TabRows"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FBar);
    FStack = new QStackedLayout;
    // The stack joins the layout before any sheet is added, so its sheets become children of this
    // control.
    layout->addLayout(FStack, 1);
    // The stack switches before the signal is passed on, so a listener already finds the new sheet
    // showing.
    connect(FBar, &TTabRows::currentChanged, this, [this](int index) {
        FStack->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

// The sheet list, the stack and the bar are extended together, so one index means the same page in
// all three. Adding to one of them alone would break that.
int TPageControl::addTab(QWidget *sheet, const QString &caption)
{
    FSheets.append(sheet);
    FStack->addWidget(sheet);
    const int index = FBar->addTab(caption);
    // The bar stays silent when its first tab becomes current, so the stack is set directly.
    FStack->setCurrentIndex(FBar->currentIndex());
    return index;
}

int TPageControl::count() const
{
    return FBar->count();
}

QWidget *TPageControl::widget(int index) const
{
    // Gives null for an index out of range, including the -1 that is current while there are no
    // tabs.
    return FSheets.value(index);
}

QWidget *TPageControl::currentWidget() const
{
    return widget(currentIndex());
}

int TPageControl::currentIndex() const
{
    return FBar->currentIndex();
}

void TPageControl::setCurrentIndex(int index)
{
    FBar->setCurrentIndex(index);
}

QString TPageControl::tabText(int index) const
{
    return FBar->tabText(index);
}

// Gets the keys that the focused control on a sheet leaves unhandled. Ctrl+Shift+Tab arrives as
// Backtab.
void TPageControl::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown))
        step = 1;
    else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp))
        step = -1;
    // An empty control must leave here, because the remainder below would divide by zero.
    if (step == 0 || count() == 0)
        return QWidget::keyPressEvent(event);
    // Wraps at both ends; adding count keeps the sum from going negative. With four pages,
    // stepping back from 0 gives (0 - 1 + 4) % 4 = 3.
    setCurrentIndex((currentIndex() + step + count()) % count());
}
