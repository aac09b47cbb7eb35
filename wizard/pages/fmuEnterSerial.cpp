/*
 * Asks the register for its serial number when the page is shown and again on Next, and writes the
 * entered one only if the device reports none. The event filter drops unsuitable keys and, on
 * Enter, reduces a whole scanned label to its third field. WriteSerial does the same extraction
 * itself, so Next also works when Enter was not pressed. The driver is disconnected on both the
 * normal and the failing path of an exchange.
 */
#include "wizard/pages/fmuEnterSerial.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuSelectClientType.h"
#include "wizard/registration/untDriver.h"

namespace {

// Splits as a delimited list does: ";" and blanks separate fields, a field
// in double quotes stays whole ("" inside it is one quote).
QStringList SplitFields(const QString &Text)
{
    QStringList fields;
    const qsizetype n = Text.size();
    // The bounds check lets callers test position n itself. Codes 1 to 32 count as blank; NUL does
    // not.
    auto blank = [&](qsizetype i) { return i < n && Text.at(i).unicode() >= 1 && Text.at(i).unicode() <= ' '; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        const qsizetype start = i;
        QString field;
        if (Text.at(i) == QLatin1Char('"')) {
            ++i;
            // A separator inside quotes is ordinary text: "a;""b"";c";d gives the two fields
            // a;"b";c and d. A quote that is not closed takes the rest of the text.
            while (i < n) {
                if (Text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && Text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += Text.at(i++);
            }
        } else {
            while (i < n && Text.at(i).unicode() > ' ' && Text.at(i) != QLatin1Char(';'))
                field += Text.at(i++);
        }
        fields << field;
        while (blank(i))
            ++i;
        if (i < n && Text.at(i) == QLatin1Char(';')) {
            // A separator at the very end stands for one more, empty field: "a;" gives "a" and "".
            if (i + 1 == n)
                fields << QString();
            do
                ++i;
            while (blank(i));
        }
        if (i == start)
            ++i; // a character no rule takes (NUL) must not stall the loop
    }
    return fields;
}

} // namespace

QString ExtractSerial(const QString &Text)
{
    const QStringList fields = SplitFields(Text);
    // "A1;B2;0012345" gives "0012345". With fewer than three fields the text comes back whole, so
    // a plainly typed number is not changed.
    return fields.size() > 2 ? fields.at(2) : Text;
}

bool IsEmptySerial(const QString &Serial)
{
    // An empty string skips the loop and counts as no serial, as "0000" does; "0001" is a serial
    // because of its last digit.
    for (QChar c : Serial)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

TfmEnterSerial::TfmEnterSerial(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmEnterSerial"));
    setWindowTitle(QStringLiteral("Введите заводской номер"));
    SetDesignSize(426, 168);

    lbl1 = MakeLabel(QStringLiteral("Заводской номер:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setFont(BoldFont(16));
    edtSerial->setMaxLength(20);
    edtSerial->installEventFilter(this);
    lblSerialEntered = MakeLabel(QStringLiteral("Заводской номер уже введен. Нажмите \"Далее\""), this);
    lblSerialEntered->setObjectName(QStringLiteral("lblSerialEntered"));
    lblSerialEntered->hide();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 30, 40, 16);
    layout->addWidget(lbl1, 0, 0);
    layout->addWidget(edtSerial, 0, 1);
    layout->addWidget(lblSerialEntered, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
}

bool TfmEnterSerial::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSerial && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed here: it shortens the text and goes no further as a key press.
            // Extracting again later does no harm to a plain number, which has a single field.
            edtSerial->setText(ExtractSerial(edtSerial->text()));
            edtSerial->setCursorPosition(int(edtSerial->text().size()));
            return true;
        }
        const QString text = key->text();
        // Only printable single characters are tested. Backspace (code 8) and combinations with
        // Ctrl go on to the edit, so editing and clipboard keys keep working.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)) {
            const ushort c = text.at(0).unicode();
            const bool pass = c == '-' || c == ';' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                           || (c >= 'a' && c <= 'z') || (c >= 123 && c <= 255);
            if (!pass)
                return true;
        }
    }
    return TParamPage::eventFilter(watched, event);
}

bool TfmEnterSerial::IsSerialEntered(QString &Serial)
{
    TKelvo &d = Driver();
    try {
        CheckDriverResult(d.ReadSerialNumber());
    } catch (...) {
        // The connection is dropped before the error travels on, so a failed read does not leave
        // it open.
        d.Disconnect();
        throw;
    }
    d.Disconnect();
    Serial = d.SerialNumber;
    // Serial is filled even when the result is false; it then holds an empty string or zeros.
    return !IsEmptySerial(Serial);
}

void TfmEnterSerial::PageShow()
{
    QString serial;
    if (IsSerialEntered(serial)) {
        lblSerialEntered->show();
        SetEditEnabled(edtSerial, false);
        edtSerial->setText(serial);
    } else {
        // The edit's text is left alone here, so a number typed before the page was shown again is
        // kept.
        lblSerialEntered->hide();
        SetEditEnabled(edtSerial, true);
    }
}

void TfmEnterSerial::WriteSerial()
{
    // An empty edit is not an error: nothing is written, and Next moves on.
    if (edtSerial->text().isEmpty())
        return;
    TKelvo &d = Driver();
    try {
        const QString serial = ExtractSerial(edtSerial->text());
        CheckDriverResult(d.ReadSerialNumber());
        // ReadSerialNumber fills the same property that SetSerialNumber takes as its input. The
        // device's value is therefore copied out and checked before the new serial is assigned.
        const QString current = d.SerialNumber;
        if (IsEmptySerial(current)) {
            d.SerialNumber = serial;
            CheckDriverResult(d.SetSerialNumber());
            MessageBox(this, QStringLiteral("Заводской номер успешно введен!\nПерезагрузите устройство"), AppTitle(),
                       MB_OK | MB_ICONINFORMATION);
        } else {
            MessageBox(this, QStringLiteral("Заводской номер уже введен!\n") + current, QStringLiteral("Внимание"),
                       MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
}

void TfmEnterSerial::Next()
{
    QString serial;
    // If reading or writing raises, the lines below do not run and NextPageClass keeps its value.
    if (!IsSerialEntered(serial))
        WriteSerial();
    TController &c = Controller();
    c.NextPageClass = c.BrennMode ? &TfmKKTParamsBrenn::staticMetaObject : &TfmSelectClientType::staticMetaObject;
}
