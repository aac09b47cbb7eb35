#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QLineEdit;
class QWidget;

// The wizard's default exception handler: the silent abort shows nothing,
// any other exception an error box with its message. Call inside a catch.
void HandleException(QWidget *parent);

// The caption of the program's own message boxes.
QString AppTitle();

// Runs a handler (button, double click, page show) under HandleException.
void Guarded(QWidget *parent, const std::function<void()> &handler);

// Bold text of the given point size in the default sans font.
QFont BoldFont(int pointSize);
QLabel *MakeLabel(const QString &text, QWidget *parent, int pointSize = 16, bool bold = true);

// A choice list of the task pages: borderless on the page's colour, bold
// 16-point items 30 pixels high, sized to its items.
QListWidget *MakeChoiceList(QWidget *parent, const QStringList &items);
// Replaces the items and sizes the list to them.
void SetChoiceItems(QListWidget *list, const QStringList &items);
// Centres a choice list in its page (the top stays).
void CentreList(QWidget *list, QWidget *page);

// The file dialogs of the wizard's text files: "*.txt" or any file; a typed
// name without extension gets ".txt".
bool SaveTextFileDialog(QWidget *parent, QString &fileName);
bool OpenTextFileDialog(QWidget *parent, QString &fileName);

// Sets an edit's look for enabled (window colour) or read-only use
// (button-face colour).
void SetEditEnabled(QLineEdit *edit, bool enabled);
// A label's text colour.
void SetLabelColor(QLabel *label, const QColor &color);

// Drops typed characters that Accept refuses; control keys pass.
class TKeyFilter : public QObject
{
    Q_OBJECT
public:
    TKeyFilter(QObject *target, std::function<bool(QChar)> Accept);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QChar)> FAccept;
};

// Only digits may be typed.
void DigitsOnly(QLineEdit *edit);

// The administrator password the port-type page starts with: a setting of
// the wizard (HKCU "\SOFTWARE\Ostrevan\Kelvo\Marovia", "SysAdminPassword"),
// default "30". Never logged.
QString DefaultSysAdminPassword();

// The tax service's address the operator page expects (setting
// "TaxOfficeURL") and the operator whose template is listed first
// (setting "PreferredOFD", empty by default).
QString ExpectedTaxOfficeURL();
QString PreferredOFDName();

// The refusal of an empty required field: Введите значение "<name>"!
QString RequiredValueText(const QString &Name);
// A sender address: its first "@" neither first nor last.
bool IsValidEmail(const QString &Text);
