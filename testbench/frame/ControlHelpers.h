#pragma once

#include <QChar>
#include <QComboBox>
#include <QValidator>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QObject;
class QScrollArea;
class QWidget;

// The controls pages build by the dozen: the object name and, for a button or
// check box, the translated caption.
QPushButton *NewButton(QWidget *parent, const char *name, const char *caption);
QCheckBox *NewCheckBox(QWidget *parent, const char *name, const char *caption);
QLineEdit *NewEdit(QWidget *parent, const char *name, bool readOnly = false, const QString &text = {});

// Drops a typed character other than Backspace, Tab, '.' and the digits
// (Key becomes the null character); other control characters (shortcuts such
// as paste) pass.
void NumberKeyPress(QObject *Sender, QChar &Key);
// Every character typed into edit goes through NumberKeyPress first.
void SetNumberKeys(QLineEdit *edit);

// Enabled with the window colour as its background, disabled with the
// button-face colour.
void SetEditEnabled(QWidget *edit, bool enabled);

// Widens the box's drop-down list to its widest item text, measured in the
// box's font, plus 10 pixels.
void SetComboDropDownWidth(QComboBox *box);

// A combo box that tells when its list is about to drop down.
class TDropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void dropDown();
};

// A maximum length for what is typed or pasted: unlike the edit's own, it
// never cuts a text that is set in code or restored, so a later length check
// still sees it. With DigitsOnly, typing adds digits only.
class TTypedLengthValidator : public QValidator
{
public:
    explicit TTypedLengthValidator(QLineEdit *edit, int maxLength = 32767, bool digitsOnly = false);
    void SetMaxLength(int value) { FMaxLength = value; }

    State validate(QString &input, int &pos) const override;

private:
    QString FText; // what the edit holds while a candidate is checked
    int FMaxLength;
    bool FDigitsOnly;
};

// Installs a TTypedLengthValidator on edit and returns it.
TTypedLengthValidator *SetTypedMaxLength(QLineEdit *edit, int maxLength, bool digitsOnly = false);

// Fills page with a frameless scroll area "ScrollBox" that holds content at
// its full size: the page scrolls inside the main window when that is smaller.
QScrollArea *SetScrolledContent(QWidget *page, QWidget *content);

// A maximum length for what is typed or pasted into a memo (keys, the paste
// shortcut, the context menu's paste; drops are off). Text set in code or
// loaded from a file is never cut.
void SetTypedMaxLength(QPlainTextEdit *memo, int maxLength);
