#pragma once

#include <QList>
#include <QString>

class QWidget;
class TRegistry;

// Saved control values: one registry value per control, named by the dotted
// path of object names from the form down by parent ("fmMain.pnlMain.pnlInfo.
// edtPassword"; a tab sheet without a name gives ".."). Kinds:
//   QSpinBox                    integer: value
//   QLineEdit (not read-only)   string: the first 4096 characters
//   QPlainTextEdit/QTextEdit    string, lines joined by CR LF, 4096 characters
//   (not read-only)
//   QComboBox                   integer: index (-1 none); restored 0 when out of range
//   QCheckBox, QRadioButton     integer 0 or 1; restored checked when not 0
//   TRadioGroup                 integer: item index; out of range is ignored
//   QDateTimeEdit               binary 8 bytes: days since 1899-12-30 as a double
// A control marked protected (SetProtectedValue) keeps its text as protected
// binary data; a plain string from earlier runs is read as well.
// Compound widgets (spin boxes, combo boxes, editors, views, radio groups)
// count as one control: their inner children are not walked. Children of a
// QTabWidget are its pages, of a QScrollArea the controls in it. A control
// with Tag 1000 is skipped with everything on it.
//
// Saving and loading go on past a value that cannot be written or read (one
// of another kind, damaged protected data): that control is skipped.
void SaveControlParams(const QString &prefix, QWidget *control, TRegistry &reg);
void LoadControlParams(const QString &prefix, QWidget *control, TRegistry &reg);

// The controls a walk visits directly under control, in child order.
QList<QWidget *> ChildControls(QWidget *control);

// Marks an edit whose text is a secret, stored protected for the user.
void SetProtectedValue(QWidget *control, bool value = true);
bool IsProtectedValue(const QWidget *control);

// Most characters a text value keeps.
constexpr int MaxSavedTextLength = 4096;

// The test bench's settings key under the current user.
QString TestBenchParamKey();

// A start-up dialog's values under the form's name in that key: loading
// opens the key without creating it, saving creates it when missing.
void LoadFormParams(QWidget *form);
void SaveFormParams(QWidget *form);
