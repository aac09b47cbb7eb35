/*
 * Saves the values of a form's controls in the registry and restores them. SaveFormParams and
 * LoadFormParams open the key and start a recursive walk with the form's object name as prefix;
 * ChildControls decides where the walk goes, and SaveValue or LoadValue picks the format by widget
 * class. A value's name is the dotted chain of object names, so renaming or moving a control loses
 * its saved value, and siblings need different names. The two functions must agree on the format
 * of each class.
 */
#include "shared/ControlParams.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtDebug>
#include <cmath>

#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "shared/BaseForm.h"
#include "shared/RadioGroup.h"

namespace {

const QDate BaseDate(1899, 12, 30);

double ToTDateTime(const QDateTime &dt)
{
    // Whole days since BaseDate plus the fraction of the day: 1 January 1900, 06:00 gives 2.25.
    qint64 days = BaseDate.daysTo(dt.date());
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime FromTDateTime(double value)
{
    // Floor rather than truncation keeps the time part from going negative: -0.25 is day -1 plus
    // 0.75, which is 29 December 1899, 18:00.
    double days = std::floor(value);
    qint64 ms = qRound64((value - days) * 86400000.0);
    QDate date = BaseDate.addDays(qint64(days));
    // Rounding can reach a full day, for which there is no QTime, so it is carried over to
    // midnight of the next date.
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Widgets whose own value is all there is: the walk does not enter them.
bool IsCompound(QWidget *w)
{
    // Without this stop the line edit inside a spin box would be saved as a control of its own.
    // Memos and item views are scroll areas too and count as compound; a plain QScrollArea does
    // not, because it holds controls.
    return qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
        || qobject_cast<QAbstractButton *>(w) || qobject_cast<QTabBar *>(w) || qobject_cast<TRadioGroup *>(w)
        || qobject_cast<QMenuBar *>(w) || qobject_cast<QLabel *>(w)
        || (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QScrollArea *>(w));
}

QList<QWidget *> DirectChildren(QWidget *control)
{
    QList<QWidget *> list;
    for (QObject *o : control->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow())
            list.append(w);
    }
    return list;
}

QString MemoText(QWidget *w)
{
    QString text;
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        text = m->toPlainText();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        text = t->toPlainText();
    // Stored text has CR LF line ends; SetMemoText turns them back into the single LF used in the
    // widget.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

bool IsEditableMemo(QWidget *w)
{
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return !m->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

void SetMemoText(QWidget *w, QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setPlainText(text);
}

void SaveValue(QWidget *w, const QString &name, TRegistry &reg)
{
    // A widget of a class not listed here, such as a label or a push button, writes nothing.
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        reg.WriteInteger(name, spin->value());
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->isReadOnly())
            return;
        // Cut before encoding, so the limit counts characters of the text and not bytes of the
        // protected data.
        QString text = edit->text().left(MaxSavedTextLength);
        if (IsProtectedValue(edit))
            reg.WriteBinaryData(name, ProtectData(text.toUtf8()));
        else
            reg.WriteString(name, text);
    } else if (IsEditableMemo(w)) {
        // The cut comes after the line ends were widened, so each line break uses up two
        // characters of the limit.
        reg.WriteString(name, MemoText(w).left(MaxSavedTextLength));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        reg.WriteInteger(name, combo->currentIndex());
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        reg.WriteInteger(name, check->isChecked() ? 1 : 0);
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        reg.WriteInteger(name, radio->isChecked() ? 1 : 0);
    } else if (auto *group = qobject_cast<TRadioGroup *>(w)) {
        reg.WriteInteger(name, group->ItemIndex());
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        reg.WriteDateTime(name, ToTDateTime(date->dateTime()));
    }
}

void LoadValue(QWidget *w, const QString &name, TRegistry &reg)
{
    // With no stored value the control keeps what it shows, so the form's initial values serve as
    // defaults.
    if (!reg.ValueExists(name))
        return;
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        // QSpinBox pulls a stored number outside its range to the nearest limit.
        spin->setValue(reg.ReadInteger(name, spin->value()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->isReadOnly())
            return;
        // The stored type is checked as well: a value of another type is read as plain text, and
        // the next save of the protected edit writes it as binary.
        if (IsProtectedValue(edit) && reg.GetDataType(name) == rdBinary) {
            std::optional<QByteArray> plain = UnprotectData(reg.ReadBinaryData(name));
            if (!plain)
                return; // another user's or damaged: as if missing
            edit->setText(QString::fromUtf8(*plain));
        } else {
            edit->setText(reg.ReadString(name, edit->text()));
        }
    } else if (IsEditableMemo(w)) {
        SetMemoText(w, reg.ReadString(name, MemoText(w)));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        int index = reg.ReadInteger(name, combo->currentIndex());
        // An index that no longer fits selects the first item: 5 with three items left gives 0, as
        // does a saved -1. A radio group below keeps its selection instead.
        if (index < 0 || index >= combo->count())
            index = 0;
        // Handlers of the combo box's change signals do not run during the restore; the date edit
        // below is treated the same way.
        QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->setChecked(reg.ReadBool(name, check->isChecked()));
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        radio->setChecked(reg.ReadBool(name, radio->isChecked()));
    } else if (auto *group = qobject_cast<TRadioGroup *>(w)) {
        int index = reg.ReadInteger(name, group->ItemIndex());
        if (index >= 0 && index < group->Count())
            group->SetItemIndex(index);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        QDateTime value = FromTDateTime(reg.ReadFloat(name, ToTDateTime(date->dateTime())));
        QSignalBlocker block(date);
        date->setDateTime(value);
    }
}

enum class Walk { Save, Load };

void WalkControls(Walk kind, const QString &prefix, QWidget *control, TRegistry &reg)
{
    for (QWidget *child : ChildControls(control)) {
        // Skipped before the recursion, so the tag also excludes everything below the control.
        if (GetTag(child) == TAG_NOT_SAVED)
            continue;
        // Prefix "fmMain" with an edit "edtPort" on page "tab1" gives "fmMain.tab1.edtPort".
        QString name = prefix + QLatin1Char('.') + child->objectName();
        // Children come before their parent, and each has its own try block inside this call.
        WalkControls(kind, name, child, reg);
        try {
            if (kind == Walk::Save)
                SaveValue(child, name, reg);
            else
                LoadValue(child, name, reg);
        } catch (const std::exception &e) {
            // One bad value costs only its own control.
            qWarning("%s '%s': %s", kind == Walk::Save ? "Not saved" : "Not restored", qPrintable(name), e.what());
        }
    }
}

} // namespace

QList<QWidget *> ChildControls(QWidget *control)
{
    if (!control)
        return {};
    // The pages are asked for directly: as children they sit in an internal stacked widget, whose
    // name would otherwise become part of every value name.
    if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        QList<QWidget *> list;
        for (int i = 0; i < tabs->count(); ++i)
            list.append(tabs->widget(i));
        return list;
    }
    // Steps over the viewport and the content widget, so the controls are named directly under the
    // scroll area.
    if (auto *scroll = qobject_cast<QScrollArea *>(control))
        return scroll->widget() ? DirectChildren(scroll->widget()) : QList<QWidget *>();
    if (IsCompound(control))
        return {};
    return DirectChildren(control);
}

void SaveControlParams(const QString &prefix, QWidget *control, TRegistry &reg)
{
    TRegistryBatch batch;
    WalkControls(Walk::Save, prefix, control, reg);
    // Reached after the whole walk. A std::exception from a single value is caught inside the walk
    // and does not prevent the commit.
    batch.Commit();
}

void LoadControlParams(const QString &prefix, QWidget *control, TRegistry &reg)
{
    WalkControls(Walk::Load, prefix, control, reg);
}

void SetProtectedValue(QWidget *control, bool value)
{
    // Must be set before the form is saved or loaded: SaveValue writes an edit without this mark
    // as a plain string.
    control->setProperty("protectedValue", value);
}

bool IsProtectedValue(const QWidget *control)
{
    return control->property("protectedValue").toBool();
}

QString TestBenchParamKey()
{
    return QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param");
}

void LoadFormParams(QWidget *form)
{
    TRegistry reg;
    // If the key does not open, the controls stay as they are.
    if (reg.OpenKey(TestBenchParamKey(), false))
        LoadControlParams(form->objectName(), form, reg);
}

void SaveFormParams(QWidget *form)
{
    TRegistry reg;
    if (reg.OpenKey(TestBenchParamKey(), true))
        SaveControlParams(form->objectName(), form, reg);
}
