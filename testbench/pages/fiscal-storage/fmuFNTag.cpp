/*
 * Edits one tag by number, type and value, and passes it to the driver for sending, either by
 * itself or tied to an operation. The type chosen in the list decides which value editors are
 * enabled, and UpdateDrvObject in turn takes values only from enabled editors, so UpdateControls
 * must run after each change of type. The description query works in the opposite direction: it
 * sends just the number, then sets the type, length and description on the page from the driver's
 * answer.
 */
#include "testbench/pages/fiscal-storage/fmuFNTag.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <optional>

#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

// The odd quoting of entries 5 to 7 is the texts' own.
constexpr TValueText TagTypes[] = {
    {0, "0. Тип Byte"},
    {1, "1. Тип Uint16"},
    {2, "2. Тип UInt32"},
    {3, "3. Тип VLN"},
    {11, "11. Тип FVLN"},
    {5, "5. Тип \"битовое поле\""},
    {6, "6. Тип UnixTime\""},
    {7, "7. Тип \"строка\"\""},
    {8, "8. Тип STLV"},
    {9, "9. Тип ByteArray"},
};

using T = TfmFNTag;
// The constructor takes the created buttons by position, so a change of order here must be matched
// there.
const TButtonRow<T> SendButtons[] = {
    {"btnFNSendTag", "Отправить тег", nullptr, &T::btnFNSendTagClick},
    {"btnSendTagOperation", "Отпр. тег привязанный к операции", nullptr, &T::btnSendTagOperationClick},
    {"btnFNGetTagDescription", "Получить описание тега", nullptr, &T::btnFNGetTagDescriptionClick},
};
const TButtonRow<T> PickerButtons[] = {
    {"btnSetCurrent", "Текущие дата и время", nullptr, Guarded(&T::btnSetCurrentClick)},
};

} // namespace

TfmFNTag::TfmFNTag(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNTag"));
    setWindowTitle(QStringLiteral("Теги ОФД"));
    resize(620, 420);

    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtTagNumber = edit("edtTagNumber", QStringLiteral("0"));
    cbTagType = new QComboBox(this);
    cbTagType->setObjectName(QStringLiteral("cbTagType"));
    edtTagValueInt = edit("edtTagValueInt", QStringLiteral("0"));
    edtTagValueStr = edit("edtTagValueStr", QStringLiteral(" "));
    dtPickerDate = new QDateEdit(QDate::currentDate(), this);
    dtPickerDate->setObjectName(QStringLiteral("dtPickerDate"));
    dtPickerDate->setCalendarPopup(true);
    dtPickerTime = new QTimeEdit(QTime::currentTime(), this);
    dtPickerTime->setObjectName(QStringLiteral("dtPickerTime"));
    dtPickerTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtTagVAlueFVLN = edit("edtTagVAlueFVLN", QStringLiteral("0"));
    edtTagValueBin = edit("edtTagValueBin", QStringLiteral("0"));
    edtTagValueLength = edit("edtTagValueLength", QStringLiteral("0"));
    edtTagDescription = edit("edtTagDescription", QString());
    edtTagDescription->setReadOnly(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int row = 0;
    // The row counter is captured by reference and advances only with the control, so the label
    // and its control share a row. The date row below is built by hand because it holds two
    // pickers and a button.
    auto add = [&](const char *caption, QWidget *control) {
        auto *l = new QLabel(QString::fromUtf8(caption), this);
        l->setBuddy(control);
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row++, 1, 1, 3);
    };
    add("Номер тега:", edtTagNumber);
    add("Тип тега:", cbTagType);
    add("Значение тега целое:", edtTagValueInt);
    add("Значение тега строка:", edtTagValueStr);
    auto *pickerLabel = new QLabel(QStringLiteral("Значение тега дата и время:"), this);
    pickerLabel->setBuddy(dtPickerDate);
    grid->addWidget(pickerLabel, row, 0);
    grid->addWidget(dtPickerDate, row, 1);
    grid->addWidget(dtPickerTime, row, 2);
    auto *pickerButton = new QGridLayout;
    btnSetCurrent = AddButtonTable(this, pickerButton, PickerButtons, 1).first();
    grid->addLayout(pickerButton, row++, 3);
    add("Значение тега FVLN:", edtTagVAlueFVLN);
    add("Значение тега BIN:", edtTagValueBin);
    add("Длина значеня тега, байт:", edtTagValueLength);
    add("Описание:", edtTagDescription);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, SendButtons, 3);
    btnFNSendTag = created[0];
    btnSendTagOperation = created[1];
    btnFNGetTagDescription = created[2];
    buttons->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The list is filled before the change signal is bound, so adding items does not call
    // cbTagTypeChange. The first enabling of the editors is therefore done by the explicit
    // UpdateControls, which needs all of them to exist.
    FormCreate();
    Bind(cbTagType, &QComboBox::currentIndexChanged, &TfmFNTag::cbTagTypeChange);
    UpdateControls();
}

void TfmFNTag::FormCreate()
{
    // The type code is stored as item data because it differs from the position: code 11 sits at
    // index 4.
    for (const TValueText &entry : TagTypes)
        cbTagType->addItem(QString::fromUtf8(entry.Text), entry.Value);
    cbTagType->setCurrentIndex(0);
}

void TfmFNTag::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNTag::FormShow()
{
    UpdateControls();
}

void TfmFNTag::cbTagTypeChange()
{
    UpdateControls();
}

int TfmFNTag::GetTagType() const
{
    return cbTagType->currentIndex() < 0 ? -1 : cbTagType->currentData().toInt();
}

// For a code the list lacks, such as 4, findData returns -1, which clears the selection.
// GetTagType then returns -1 too, and UpdateControls turns the editors off.
void TfmFNTag::SetTagType(int code)
{
    cbTagType->setCurrentIndex(cbTagType->findData(code));
}

void TfmFNTag::EnableEdtControl(QWidget *control, bool enabled)
{
    SetEditEnabled(control, enabled);
}

void TfmFNTag::UpdateControls()
{
    // No entry selected (a type the list lacks): every editor off.
    const int code = GetTagType();
    // Types 8 and 9 match none of these conditions, so selecting them leaves every value editor
    // disabled. Type 11 enables two: the FVLN value and the length.
    const bool integer = code == 0 || code == 1 || code == 2;
    const bool bytes = code == 3 || code == 5;
    const bool fvln = code == 11;
    EnableEdtControl(edtTagValueInt, integer);
    EnableEdtControl(edtTagValueStr, code == 7);
    EnableEdtControl(edtTagVAlueFVLN, fvln);
    EnableEdtControl(edtTagValueBin, bytes);
    EnableEdtControl(edtTagValueLength, bytes || fvln);
    dtPickerDate->setEnabled(code == 6);
    dtPickerTime->setEnabled(code == 6);
}

void TfmFNTag::UpdateDrvObject()
{
    // Every number is read before anything is written, so a bad one sends nothing.
    const int number = StrToInt(edtTagNumber->text());
    const int code = GetTagType();
    // Parsing as 64-bit lets the user enter the full unsigned 32-bit range, and the low 32 bits
    // are kept: 4294967295 is stored as -1, the same bit pattern.
    std::optional<int> valueInt;
    if (edtTagValueInt->isEnabled())
        valueInt = int(uint32_t(uint64_t(StrToInt64(edtTagValueInt->text()))));
    std::optional<double> fvln;
    if (edtTagVAlueFVLN->isEnabled())
        fvln = StrToFloat(edtTagVAlueFVLN->text());
    std::optional<int> length;
    if (edtTagValueLength->isEnabled())
        length = StrToInt(edtTagValueLength->text());
    // The length can be dereferenced because UpdateControls enables its editor for every type that
    // enables the binary one. Keep that so when adding types.
    std::optional<QByteArray> bin;
    if (edtTagValueBin->isEnabled())
        bin = IntToBin(StrToInt64(edtTagValueBin->text()), *length);

    TDriver &d = Driver();
    d.TagNumber = number;
    d.TagType = code;
    // Values of disabled editors are not written, so the driver keeps whatever those properties
    // held before.
    if (valueInt)
        d.TagValueInt = *valueInt;
    if (edtTagValueStr->isEnabled())
        d.TagValueStr = edtTagValueStr->text();
    if (fvln)
        d.TagValueFVLND = *fvln;
    if (bin)
        d.TagValueBin = AnsiToText(*bin);
    if (dtPickerDate->isEnabled()) {
        // The picker shows whole seconds but can carry milliseconds from the current time it was
        // set to; they are dropped so that the value sent is the one displayed.
        QTime time = dtPickerTime->time();
        time.setHMS(time.hour(), time.minute(), time.second(), 0);
        d.TagValueDateTime = DateTimeToTDateTime(QDateTime(dtPickerDate->date(), time));
    }
    if (length)
        d.TagValueLength = *length;
}

void TfmFNTag::btnSetCurrentClick()
{
    // The clock is read once for both pickers; two readings around midnight could pair one day's
    // date with the next day's time.
    const QDateTime now = QDateTime::currentDateTime();
    dtPickerDate->setDate(now.date());
    dtPickerTime->setTime(now.time());
}

void TfmFNTag::btnFNSendTagClick()
{
    UpdateDrvObject();
    Driver().FNSendTag();
}

void TfmFNTag::btnSendTagOperationClick()
{
    UpdateDrvObject();
    Driver().FNSendTagOperation();
}

void TfmFNTag::btnFNGetTagDescriptionClick()
{
    TDriver &d = Driver();
    d.TagNumber = StrToInt(edtTagNumber->text());
    Check(d.FNGetTagDescription());
    SetTagType(d.TagType);
    // Needed even though SetTagType can trigger the same update, since no change signal comes when
    // the returned type is already selected.
    UpdateControls();
    edtTagValueLength->setText(QString::number(d.TagValueLength));
    edtTagDescription->setText(d.TagDescription);
}
