/*
 * Writes three device settings: the serial number, the decimal point position and the service
 * password. Each has its own group box with its fields and one button, built by FieldGroup. A
 * button's handler copies only its group's fields into the driver and makes one call, so the
 * settings are independent of each other.
 */
#include "testbench/pages/device/TfmWriteSerial.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shared/BaseForm.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmWriteSerial> SerialButtons[] = {
    {"btnSetSerialNumber", "Записать", nullptr, &TfmWriteSerial::btnSetSerialNumberClick},
};
const TButtonRow<TfmWriteSerial> PointButtons[] = {
    {"btnSetPointPosition", "Установить положение точки", nullptr, &TfmWriteSerial::btnSetPointPositionClick},
};
const TButtonRow<TfmWriteSerial> PasswordButtons[] = {
    {"btnSetSCPassword", "Установить пароль ЦТО", nullptr, &TfmWriteSerial::btnSetSCPasswordClick},
};

constexpr int PasswordMaxLength = 100;

// Both password fields are made here so that the hidden echo and the not-saved tag cannot be
// forgotten on one of them.
QLineEdit *PasswordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(PasswordMaxLength);
    edit->setEchoMode(QLineEdit::Password);
    SetTag(edit, TAG_NOT_SAVED);
    return edit;
}

// A group of label-field rows with the group's button below them, to the right.
template <std::size_t N>
QGroupBox *FieldGroup(TfmWriteSerial *page, const char *title, const QList<QPair<const char *, QWidget *>> &fields,
                      const TButtonRow<TfmWriteSerial> (&rows)[N])
{
    // The group belongs to the page, and the grid installed on it is its layout, which the
    // constructor later extends with a note.
    auto *group = new QGroupBox(QString::fromUtf8(title), page);
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (const auto &[label, field] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), row, 0);
        // The fields were created as children of the page; adding them to the group's grid moves
        // them under the group.
        grid->addWidget(field, row, 1);
        ++row;
    }
    auto *buttons = new QGridLayout;
    // The page, not the group, is passed as the target because the rows hold pointers to the
    // page's methods.
    AddButtonTable(page, buttons, rows, int(N));
    // After the loop row equals the number of fields, so the button lands just below the last one:
    // row 1 for a single field, row 2 for the two passwords.
    grid->addLayout(buttons, row, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

TfmWriteSerial::TfmWriteSerial(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmWriteSerial"));
    setWindowTitle(QStringLiteral("Программирование"));

    edtSerialNumber = new QLineEdit(QStringLiteral("0"), this);
    edtSerialNumber->setObjectName(QStringLiteral("edtSerialNumber"));
    edtSerialNumber->setMaxLength(16);

    cbPointPosition = new QComboBox(this);
    cbPointPosition->setObjectName(QStringLiteral("cbPointPosition"));
    // Only these two choices exist, and the handler tells them apart by their text, so a changed
    // caption needs a change there as well.
    cbPointPosition->addItems({QStringLiteral("0"), QStringLiteral("2")});
    cbPointPosition->setCurrentIndex(0);

    // Secrets: typed without echo, never among the saved values.
    edtSCPassword = PasswordEdit(this, "edtSCPassword");
    edtNewSCPassword = PasswordEdit(this, "edtNewSCPassword");

    // Created without a parent because the page's own layout is the horizontal one made at the
    // end, and a widget can have only one.
    auto *layout = new QVBoxLayout;
    layout->addWidget(FieldGroup(this, "Заводской номер", {{"Зав. номер:", edtSerialNumber}}, SerialButtons));
    layout->addWidget(FieldGroup(this, "Десятичная точка", {{"Количество знаков:", cbPointPosition}}, PointButtons));
    QGroupBox *password = FieldGroup(this, "Пароль ЦТО",
                                     {{"Пароль ЦТО:", edtSCPassword}, {"Новый пароль ЦТО:", edtNewSCPassword}},
                                     PasswordButtons);
    auto *note = new QLabel(QStringLiteral("Установка нового пароля ЦТО длиной до 8 символов"), password);
    note->setObjectName(QStringLiteral("lblSCPasswordNote"));
    // The cast holds because FieldGroup always installs a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(password->layout());
    // rowCount is the first free row, so the note goes below the button and spans the label and
    // field columns.
    grid->addWidget(note, grid->rowCount(), 0, 1, 2);
    layout->addWidget(password);
    layout->addStretch(1);
    auto *page = new QHBoxLayout(this);
    page->addLayout(layout);
    // The stretch takes the spare width, keeping the groups at the left instead of widening them.
    page->addStretch(1);
}

// The number is sent as text, so leading zeros survive; the edit limits it to 16 characters.
void TfmWriteSerial::btnSetSerialNumberClick()
{
    Driver().SerialNumber = edtSerialNumber->text();
    Driver().SetSerialNumber();
}

void TfmWriteSerial::btnSetPointPositionClick()
{
    // The driver takes a flag, not a count of digits: "2" gives true and "0" gives false.
    Driver().PointPosition = cbPointPosition->currentText() == QStringLiteral("2");
    Driver().SetPointPosition();
}

// The passwords are typed as text but handed over as integers.
void TfmWriteSerial::btnSetSCPasswordClick()
{
    // Both texts are converted before anything reaches the driver.
    const int password = StrToInt(edtSCPassword->text());
    const int newPassword = StrToInt(edtNewSCPassword->text());
    TDriver &d = Driver();
    d.SCPassword = password;
    d.NewSCPassword = newPassword;
    d.SetSCPassword();
}
