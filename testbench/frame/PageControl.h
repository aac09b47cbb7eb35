#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QStackedLayout;

// Tabs in as many rows as the width needs, painted by the style as tabs.
// A click or the arrow keys (with the focus on the tabs) select a tab.
class TTabRows : public QWidget
{
    Q_OBJECT
public:
    explicit TTabRows(QWidget *parent = nullptr);

    int count() const { return int(FTexts.size()); }
    int addTab(const QString &text);
    QString tabText(int index) const { return FTexts.value(index); }
    int currentIndex() const { return FCurrent; }
    void setCurrentIndex(int index);
    // The tab's place at the bar's present width.
    QRect tabRect(int index) const;
    int rowCount() const;

    // Rows at a width. Not the layout's height-for-width, which would let a
    // group with more rows grow the window: the height follows the present
    // width whenever the width changes.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize TabSize(int index) const;
    QList<QRect> Flow(int width) const;
    void Relayout();

    QStringList FTexts;
    QList<QRect> FRects;
    int FCurrent = -1;
    int FHeight = -1; // of the last layout
};

// A page control: the tab rows over the sheets, one shown at a time. The
// sheets are its direct children, so saved control names run through it
// as through a tab widget ("PageControl..<page>").
class TPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    int addTab(QWidget *sheet, const QString &caption);
    int count() const;
    QWidget *widget(int index) const;
    QWidget *currentWidget() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    TTabRows *tabBar() const { return FBar; }

signals:
    void currentChanged(int index);

protected:
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown, Ctrl+PgUp from anywhere on the sheets.
    void keyPressEvent(QKeyEvent *event) override;

private:
    TTabRows *FBar;
    QStackedLayout *FStack;
    QList<QWidget *> FSheets;
};
