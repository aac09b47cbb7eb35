#pragma once

#include <QComboBox>
#include <QChar>

class QLineEdit;
class QObject;
class QWidget;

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
