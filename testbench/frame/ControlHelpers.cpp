#include "testbench/frame/ControlHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TNumberKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key with Ctrl is a shortcut (paste among them), not a typed character.
        if (event->type() == QEvent::KeyPress
            && !(static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (text.size() == 1) {
                QChar key = text.at(0);
                NumberKeyPress(watched, key);
                if (key.isNull())
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void NumberKeyPress(QObject *, QChar &Key)
{
    if (Key.unicode() < 0x20 && Key != QLatin1Char('\b') && Key != QLatin1Char('\t'))
        return;
    if (Key == QLatin1Char('\b') || Key == QLatin1Char('\t') || Key == QLatin1Char('.')
        || (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
        return;
    Key = QChar();
}

void SetNumberKeys(QLineEdit *edit)
{
    edit->installEventFilter(new TNumberKeyFilter(edit));
}

void SetEditEnabled(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    const QPalette standard = QApplication::palette(edit);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, standard.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

void SetComboDropDownWidth(QComboBox *box)
{
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(box->itemText(i)));
    box->view()->setMinimumWidth(widest + 10);
}

void TDropDownComboBox::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}
