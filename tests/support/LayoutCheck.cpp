/*
 * Finds layout faults in a widget tree: captions larger than their widgets, children reaching
 * outside their parent, and overlapping siblings. PageFindings chooses two sizes, FindingsAt
 * resizes the root to each and calls Findings, which shows the root, lets the layouts settle and
 * walks the tree. Walk checks a widget's text, then its children's geometry, then goes down into
 * them, adding messages to one shared list. Geometry is meaningful after Settle, so that order has
 * to stay. The root is left shown, and FindingsAt leaves it at the last size.
 */
#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolButton>

namespace LayoutCheck {
namespace {

// The first Qt class a widget derives from: our own classes (TPage,
// TRadioGroup, ...) are judged by what they are built on.
QByteArray QtClassName(const QWidget *w)
{
    // Goes from the widget's own class towards its bases and takes the first name with a leading
    // Q, so a class of our own must not begin with that letter.
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass()) {
        const QByteArray name = m->className();
        if (name.startsWith('Q'))
            return name;
    }
    return "QWidget";
}

// Widgets whose children are controls of their own; anything else (an
// edit, a list, a combo box) is one control and its insides are Qt's.
bool IsContainer(const QWidget *w)
{
    // Compared with the nearest Qt class and not by inheritance: a QLineEdit is a QWidget too, but
    // its own name is not in the list, so it is treated as one control.
    static const QList<QByteArray> containers = {
        "QWidget", "QFrame", "QDialog", "QGroupBox", "QMainWindow", "QStackedWidget",
        "QSplitter", "QScrollArea", "QTabWidget", "QDialogButtonBox", "QStatusBar", "QWizard",
        "QWizardPage"};
    return containers.contains(QtClassName(w));
}

// Gives the real class name, the object name if set, and the caption in quotes, as in QWidget
// left. The tests match parts of this text. A caption is simplified so that line breaks in it do
// not split a finding.
QString Describe(const QWidget *w)
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += u' ' + w->objectName();
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    else if (w->isWindow())
        text = w->windowTitle();
    if (!text.isEmpty())
        s += QStringLiteral(" \"%1\"").arg(text.simplified());
    return s;
}

QString Rect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The room a push button's caption needs: its text and icon, the style's
// margin and frame (what its size hint adds, without the style's minimum
// width for short captions).
QSize PushButtonNeeds(const QPushButton *b)
{
    const QFontMetrics fm = b->fontMetrics();
    // The flag keeps the ampersand of a shortcut from being counted as a drawn character.
    QSize text = fm.size(Qt::TextShowMnemonic, b->text());
    int w = text.width();
    int h = text.height();
    if (!b->icon().isNull()) {
        // The gap of 4 lies between icon and text, so an icon alone does not need it.
        w += b->iconSize().width() + (b->text().isEmpty() ? 0 : 4);
        h = qMax(h, b->iconSize().height());
    }
    const QStyle *st = b->style();
    const int margin = st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    int frame = 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    // A button that is or can become the default also has the indicator's room on both sides.
    if (b->autoDefault() || b->isDefault())
        frame += 2 * st->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, b);
    return {w + margin + frame, h + frame};
}

// Works out the needed size by kind of widget and compares it once at the end. Group boxes are
// judged here by their title's position and return early; kinds not named here have no text to
// check. An empty caption without an icon or picture is skipped, as its size hint would say
// nothing about clipping.
void CheckText(const QWidget *w, QStringList &out)
{
    QSize needs;
    if (auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty() && b->icon().isNull())
            return;
        needs = PushButtonNeeds(b);
    } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)
               || qobject_cast<const QToolButton *>(w)) {
        if (static_cast<const QAbstractButton *>(w)->text().isEmpty())
            return;
        needs = w->sizeHint();
        // Only the text's own height counts: the style's hint pads it.
        needs.setHeight(qMin(needs.height(), w->fontMetrics().height()));
    } else if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() && l->pixmap().isNull())
            return;
        if (l->wordWrap()) {
            // Wrapped text adapts to the width it gets, so the width is not judged and the height
            // is asked for at the present width.
            needs = {0, l->heightForWidth(l->width())};
        } else {
            needs = l->sizeHint();
        }
    } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return;
        // Filled by hand because the group box's own initStyleOption is protected. The check box
        // has to be included for a checkable box, since it takes room beside the title.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The right edge of a QRect is its last column, so in a box 100 wide a title may end at 99
        // but not at 100.
        if (label.left() < 0 || label.right() >= g->width())
            out << QStringLiteral("%1: title needs %2..%3, the box is %4 wide")
                       .arg(Describe(w))
                       .arg(label.left())
                       .arg(label.right())
                       .arg(g->width());
        return;
    } else {
        return;
    }
    // A widget of exactly the needed size passes.
    if (w->width() < needs.width() || w->height() < needs.height())
        out << QStringLiteral("%1: text needs %2x%3, shows %4x%5")
                   .arg(Describe(w))
                   .arg(needs.width())
                   .arg(needs.height())
                   .arg(w->width())
                   .arg(w->height());
}

// Visibility is asked relative to the root, which leaves out the hidden pages of a stacked widget.
// Child windows have a place of their own on the screen, and a size grip is not checked against
// its neighbours.
QList<QWidget *> VisibleChildren(QWidget *parent, const QWidget *root)
{
    QList<QWidget *> list;
    for (QObject *o : parent->children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (!c || c->isWindow() || !c->isVisibleTo(root) || qobject_cast<QSizeGrip *>(c))
            continue;
        list << c;
    }
    return list;
}

// Checks one widget and then what it holds. Scroll areas and tab widgets go straight to their
// inner widget, so their own bars and viewports are not compared as children.
void Walk(QWidget *w, const QWidget *root, QStringList &out)
{
    CheckText(w, out);
    if (!IsContainer(w))
        return;
    // The inner widget may be larger than the visible part, so it is not held against the area's
    // size.
    if (auto *area = qobject_cast<QScrollArea *>(w)) {
        // Its widget scrolls: only what lies inside the widget counts.
        if (QWidget *inner = area->widget(); inner && inner->isVisibleTo(root))
            Walk(inner, root, out);
        return;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        // Pages behind the current tab are not checked; a caller who wants them has to switch tabs
        // and ask again.
        if (QWidget *page = tabs->currentWidget())
            Walk(page, root, out);
        return;
    }
    const QList<QWidget *> children = VisibleChildren(w, root);
    for (int i = 0; i < children.size(); ++i) {
        const QRect g = children[i]->geometry();
        // Child geometry is in the parent's coordinates, so it is compared with the parent's
        // rectangle at 0,0. A child at 250 and 100 wide ends at 350 and is outside a parent of
        // 300.
        if (!w->rect().contains(g))
            out << QStringLiteral("%1 at %2: outside %3 (%4x%5)")
                       .arg(Describe(children[i]), Rect(g), Describe(w))
                       .arg(w->width())
                       .arg(w->height());
        // Starting at i + 1 reports a pair once. Widgets that merely touch do not intersect: one
        // ending at column 109 and one starting at 110 are fine.
        for (int j = i + 1; j < children.size(); ++j)
            if (g.intersects(children[j]->geometry()))
                out << QStringLiteral("%1 at %2 overlaps %3 at %4")
                           .arg(Describe(children[i]), Rect(g), Describe(children[j]),
                                Rect(children[j]->geometry()));
    }
    for (QWidget *c : children)
        Walk(c, root, out);
}

// Activating one layout resizes widgets whose own layouts then ask for another turn, so the work
// is repeated. Three passes are a fixed limit; there is no test for whether anything still
// changed.
void Settle(QWidget *root)
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (root->layout())
            root->layout()->activate();
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->layout())
                w->layout()->activate();
        QCoreApplication::processEvents();
    }
}

// A widget without a layout may have no valid hint; expanding it by the explicit minimum then
// gives at least 0x0.
QSize MinimumOf(const QWidget *w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

} // namespace

QStringList Findings(QWidget *root)
{
    if (!root->isVisible())
        root->show();
    Settle(root);
    QStringList out;
    Walk(root, root, out);
    return out;
}

QStringList FindingsAt(QWidget *root, const QList<QSize> &sizes)
{
    if (!root->isVisible())
        root->show();
    QStringList out;
    for (const QSize &size : sizes) {
        // A size below the minimum is raised to it, so 0x0 means the smallest size the root
        // allows. The prefix names the raised size, not the one asked for.
        const QSize s = size.expandedTo(MinimumOf(root));
        root->resize(s);
        const QString prefix = QStringLiteral("at %1x%2: ").arg(s.width()).arg(s.height());
        for (const QString &f : Findings(root))
            out << prefix + f;
    }
    return out;
}

// A fault present at both sizes is listed twice, normally with different prefixes. If the design
// size is below the minimum in both directions, both rounds measure the same size.
QStringList PageFindings(QWidget *root, QSize designSize)
{
    return FindingsAt(root, {designSize, QSize(0, 0)});
}

} // namespace LayoutCheck
