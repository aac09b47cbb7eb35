/*
 * Builds the page that registers the fiscal storage and reads its registration back. Handlers copy
 * edits and boxes into the properties of the object that Driver() returns, call one of its
 * commands, then take results from the same properties into Memo and the controls. Boxes and
 * number edits mirror each other: a toggle recomputes the number, and a result that is read sets
 * the boxes. The edits filled by a result are the ones BuildReport sends, so reading results also
 * prepares the next report. The page keeps no record of whether a report was begun, so the order
 * of the begin and build buttons is left to the user.
 */
#include "testbench/pages/fiscal-storage/TfmFNFiscalization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "shared/fmuReasonCodes.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

// A registration report keeps the storage busy longer than most commands.
constexpr int ReportTimeout = 10000;

// Names for the report in Memo. Bit 3 is listed although the page has no box for it, so a value of
// 8 read from the storage still gets its text.
constexpr TBitText TaxSystemBits[] = {
    {0, "ОСН"}, {1, "УСН доход"}, {2, "УСН доход минус расход"}, {3, "ЕНВД"}, {4, "ЕСХН"}, {5, "Патент"},
};

constexpr TBitText WorkModeBits[] = {
    {0, "Шифрование"}, {1, "Автономный режим"}, {2, "Автоматический режим"}, {3, "Применение в сфере услуг"},
    {4, "Режим БСО"}, {5, "Применение в Интернет"}, {6, "ККТ в общественном питании"},
    {7, "Оптовая торговля с организациями и ИП"},
};

constexpr TBitText WorkModeExBits[] = {
    {0, "Продажа подакцизного товара"}, {1, "Признак проведения азартных игр"},
    {2, "Признак проведения лотереи"}, {3, "Признак установки принтера в автомате"},
    {4, "Признак торговли маркиров. товарами (1.2)"}, {5, "Признак ломбардной деятельности (1.2)"},
    {6, "Признак страховой деятельности (1.2)"}, {7, "ККТ с торговым автоматом (1.2)"},
};

// The index is the bit number. An asterisk marks a setting that CheckAndQueryforOSU asks about;
// keep the captions, the tooltips set in the constructor and that check in step.
const char *const WorkModeCaptions[8] = {
    "Шифрование", "Автономный режим", "Автоматический режим", "Применение в сфере услуг", "Режим БСО",
    "Применение в Интернет ", "ККТ в обществ. питании*", "Опт. торговля с организациями и ИП*",
};

const char *const WorkModeExCaptions[8] = {
    "Продажа подакцизн. товара", "Проведение азартных игр", "Проведение лотереи", "Призн. устан. принтера в автомате",
    "Торговля маркиров. товарами (1.2)", "Ломбардная деятельность (1.2)", "Страховая деятельность (1.2)",
    "ККТ с торговым автоматом (1.2) *",
};

const char *const OSUHint = "Требуется ФФД 1.2 и ФН с поддержкой ОСУ";

const char *const FirmwareQuestion =
    "Текущая прошивка ККТ \r\nне поддерживает следующие параметры: \r\n ККТ в обществ. питании,\r\n"
    " Опт. торговля с организациями и ИП,\r\n ККТ с торговым автоматом.\r\nПродолжить в любом случае?";
const char *const StorageQuestion =
    "ФН не поддерживает ОСУ.\r\nСледующие параметры не поддерживаются:\r\n ККТ в обществ. питании,\r\n"
    " Опт. торговля с организациями и ИП,\r\n ККТ с торговым автоматом.\r\nПродолжить в любом случае?";

// The writing buttons ask and check before their action begins.
using T = TfmFNFiscalization;
// The constructor hands the created buttons to the btn members by position, so the rows must keep
// the order of its members array. The three Guarded handlers open their own Action after the
// questions; the reading handlers contain no such step.
const TButtonRow<T> Buttons[] = {
    {"btnFNBeginFiscalization", "Начать отчет о регистрации ККТ", nullptr, Guarded(&T::btnFNBeginFiscalizationClick)},
    {"btnFNFiscalization", "Сформировать отчет о регистрации ККТ", nullptr, Guarded(&T::btnFNFiscalizationClick)},
    {"btnFNBuildReregistrationReport", "Сформ. отчет о перерегистрации ККТ", nullptr,
     Guarded(&T::btnFNBuildReregistrationReportClick)},
    {"btnFNGetFiscalizationResult", "Запрос итогов фискализации", nullptr, &T::btnFNGetFiscalizationResultClick},
    {"btnFNGetFiscalizationResultByNumber", "Запрос итогов фискализ. по номеру", nullptr,
     &T::btnFNGetFiscalizationResultByNumberClick},
    {"btnReadRegistrationDoc", "Запрос документа о регистрации", nullptr, &T::btnReadRegistrationDocClick},
    {"btnReadRegistrationTag", "Запрос тега документа о регистрации", nullptr, &T::btnReadRegistrationTagClick},
};


QLabel *BuddyLabel(const char *text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

namespace FNFiscalization {

// The empty text for 0 leaves just the number and comma in the report line of AddResults.
QString ReasonCodeToStr(int Code)
{
    switch (Code) {
    case 0: return QString();
    case 1: return GetRes("Замена ФН");
    case 2: return GetRes("Замена ОФД");
    case 3: return GetRes("Изменение реквизитов");
    case 4: return GetRes("Изменение настроек ККТ");
    default: return GetRes("Неизвестный код");
    }
}

} // namespace FNFiscalization

TfmFNFiscalization::TfmFNFiscalization(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNFiscalization"));
    setWindowTitle(QStringLiteral("Фискализация ФН"));
    resize(740, 720);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pnlContent"));
    auto edit = [content](const char *name, const char *text) {
        auto *e = new QLineEdit(QString::fromUtf8(text), content);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // The starting "0" matters: BuildReport passes the tax and work mode texts to StrToInt, and
    // with no box toggled yet nothing else has filled them.
    auto readOnly = [&](const char *name) {
        QLineEdit *e = edit(name, "0");
        e->setReadOnly(true);
        SetNumberKeys(e);
        return e;
    };
    auto box = [content](const QString &name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), content);
        b->setObjectName(name);
        return b;
    };

    // Registration data.
    edtINN = edit("edtINN", "123456789012");
    // The limit here is provisional: UpdateForm, called at the end of the constructor, sets it to
    // 12 or 10. UpdateForm casts this edit's validator without a test, so a TTypedLengthValidator
    // has to be in place by then.
    SetTypedMaxLength(edtINN, 32767);
    SetNumberKeys(edtINN);
    cbINNType = new QComboBox(content);
    cbINNType->setObjectName(QStringLiteral("cbINNType"));
    // The order is fixed by use: UpdateForm and CheckINNLength take index 0 as 12 characters and
    // any other index as 10.
    cbINNType->addItems({QStringLiteral("ИП (12 цифр)"), QStringLiteral("ЮР. лицо (10 цифр)")});
    edtKKTRegistrationNumber = edit("edtKKTRegistrationNumber", "");
    edtAutomatNumber = edit("edtAutomatNumber", "");
    edtReasonCodeEx = edit("edtReasonCodeEx", "0");
    btn1 = new QPushButton(QStringLiteral("..."), content);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setFixedWidth(btn1->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    cbReportTypeInt = new TDropDownComboBox(content);
    cbReportTypeInt->setObjectName(QStringLiteral("cbReportTypeInt"));
    // The index itself is sent as ReportTypeInt, 0 to 2, so the items must not be reordered.
    cbReportTypeInt->addItems({QStringLiteral("Отчет о регистрации ККТ"),
                               QStringLiteral("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                               QStringLiteral("Отчет об изменении параметров регистрации ККТ без замены ФН")});
    // The box stays narrow; its list widens to the texts when it drops down.
    cbReportTypeInt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbReportTypeInt->setMinimumContentsLength(20);
    cbReasonCode = new QComboBox(content);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    // BuildReport sends the index plus one, so the position must agree with the number in the
    // text. The preselected index 1 gives code 2.
    cbReasonCode->addItems({QStringLiteral("1. Замена ФН"), QStringLiteral("2. Замена ОФД"),
                            QStringLiteral("3. Изменение реквизитов"), QStringLiteral("4. Изменение настроек ККТ")});
    cbReasonCode->setCurrentIndex(1);
    edtRegistrationNumber = edit("edtRegistrationNumber", "1");
    edtTagNumber = edit("edtTagNumber", "0");

    // Taxation systems, work modes and extended work modes.
    chbTax0 = box(QStringLiteral("chbTax0"), "ОСН");
    chbTax1 = box(QStringLiteral("chbTax1"), "УСН доход");
    chbTax2 = box(QStringLiteral("chbTax2"), "УСН доход минус расход");
    chbTax4 = box(QStringLiteral("chbTax4"), "ЕСХН");
    chbTax5 = box(QStringLiteral("chbTax5"), "ПСН");
    for (int i = 0; i < 8; ++i) {
        // The first box's name is spelled with a lower-case m.
        chbWorkMode[i] = box(i == 0 ? QStringLiteral("chbWorkmode0") : QStringLiteral("chbWorkMode%1").arg(i),
                             WorkModeCaptions[i]);
        chkWorkModeEx[i] = box(QStringLiteral("chkWorkModeEx%1").arg(i), WorkModeExCaptions[i]);
    }
    // These three boxes are exactly the ones that make CheckAndQueryforOSU query the device.
    for (QCheckBox *starred : {chbWorkMode[6], chbWorkMode[7], chkWorkModeEx[7]})
        starred->setToolTip(QString::fromUtf8(OSUHint));
    edtTaxType = readOnly("edtTaxType");
    edtWorkMode = readOnly("edtWorkMode");
    edtWorkModeEx = readOnly("edtWorkModeEx");

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(4);
    int row = 0;
    // Adds one labelled row and moves the shared row counter on, so the order of the calls below
    // is the order on screen. The rows added by hand in between must advance the counter too.
    auto field = [&](const char *label, QWidget *control, bool narrow = false) {
        fields->addWidget(BuddyLabel(label, control, content), row, 0);
        if (narrow) {
            control->setFixedWidth(60);
            fields->addWidget(control, row++, 1, Qt::AlignLeft);
        } else {
            fields->addWidget(control, row++, 1);
        }
    };
    field("ИНН:", edtINN);
    field("Тип ИНН:", cbINNType);
    field("РНМ ККТ:", edtKKTRegistrationNumber);
    field("Код налогообложения:", edtTaxType, true);
    field("Режим работы:", edtWorkMode, true);
    field("Расш. режим работы:", edtWorkModeEx, true);
    field("Номер автомата:", edtAutomatNumber);
    // The longest label stands above its edit.
    fields->addWidget(BuddyLabel("Коды причин изм. сведений о ККТ (ФФД 1.2):", edtReasonCodeEx, content), row++, 0, 1, 2);
    auto *reason = new QHBoxLayout;
    reason->setSpacing(4);
    reason->addWidget(edtReasonCodeEx, 1);
    reason->addWidget(btn1);
    fields->addLayout(reason, row++, 0, 1, 2);
    field("Тип отчета:", cbReportTypeInt);
    field("Код причины перерегистрации:", cbReasonCode);
    field("Номер фискализации:", edtRegistrationNumber);
    field("Номер тега:", edtTagNumber);
    fields->setColumnStretch(1, 1);
    // The counter now stands one past the last used row; the empty row there takes the spare
    // height and keeps the fields together at the top.
    fields->setRowStretch(row, 1);

    // The buttons, and the tax boxes under them.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, int(std::size(Buttons)));
    // Same order as the Buttons table. The loop below runs over the created buttons, so a new
    // table row needs its entry here as well.
    QPushButton **members[] = {&btnFNBeginFiscalization, &btnFNFiscalization, &btnFNBuildReregistrationReport,
                               &btnFNGetFiscalizationResult, &btnFNGetFiscalizationResultByNumber,
                               &btnReadRegistrationDoc, &btnReadRegistrationTag};
    for (int i = 0; i < int(created.size()); ++i)
        *members[i] = created[i];
    // With seven buttons, row 7 becomes the gap, the five tax boxes take rows 8 to 12, and row 13
    // stretches.
    int boxRow = int(created.size());
    buttons->setRowMinimumHeight(boxRow++, 4);
    for (QCheckBox *b : {chbTax0, chbTax1, chbTax2, chbTax4, chbTax5})
        buttons->addWidget(b, boxRow++, 0);
    buttons->setRowStretch(boxRow, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addSpacing(8);
    top->addLayout(buttons);

    // Taking the array by reference keeps its length of 8 in the type, which is what lets the
    // range loop walk it.
    auto column = [](QCheckBox *const (&boxes)[8]) {
        auto *c = new QVBoxLayout;
        c->setSpacing(2);
        for (QCheckBox *b : boxes)
            c->addWidget(b);
        return c;
    };
    auto *modes = new QHBoxLayout;
    modes->setSpacing(16);
    modes->addLayout(column(chbWorkMode));
    modes->addLayout(column(chkWorkModeEx));
    modes->addStretch(1);
    lblOSU = new QLabel(QStringLiteral("* Требуется ФФД 1.2 и ФН с поддержкой ОСУ"), content);
    lblOSU->setObjectName(QStringLiteral("lblOSU"));

    Memo = new QPlainTextEdit(content);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumHeight(120);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    Memo->setFont(font);
    SetReportMemo(Memo);

    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addLayout(modes);
    layout->addWidget(lblOSU);
    layout->addWidget(Memo, 1);

    ScrollBox = SetScrolledContent(this, content);

    // The toggled signal also comes when code calls setChecked, unlike clicked. AddTaxSystem,
    // AddWorkMode and AddWorkModeEx therefore run these handlers too, and AddWorkModeEx depends on
    // it.
    for (QCheckBox *b : {chbTax0, chbTax1, chbTax2, chbTax4, chbTax5})
        Bind(b, &QCheckBox::toggled, &TfmFNFiscalization::TaxSystemClick);
    for (int i = 0; i < 8; ++i) {
        Bind(chbWorkMode[i], &QCheckBox::toggled, &TfmFNFiscalization::WorkModeClick);
        Bind(chkWorkModeEx[i], &QCheckBox::toggled, &TfmFNFiscalization::WorkModeClick);
    }
    Bind(btn1, &QPushButton::clicked, &TfmFNFiscalization::btn1Click);
    // Qt emits activated only for a choice made by the user. Code that changes the index has to
    // call UpdateForm itself.
    Bind(cbINNType, &QComboBox::activated, &TfmFNFiscalization::cbINNTypeChange);
    Bind(cbReportTypeInt, &TDropDownComboBox::dropDown, &TfmFNFiscalization::cbReportTypeIntDropDown);
    UpdateForm();
}

// Qt can deliver this event many times in the life of a page, so FormShow must stay repeatable. An
// exception must not leave a Qt event handler, so the work runs inside Guard.
void TfmFNFiscalization::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNFiscalization::FormShow()
{
    UpdateForm();
}

void TfmFNFiscalization::cbINNTypeChange()
{
    UpdateForm();
}

void TfmFNFiscalization::cbReportTypeIntDropDown()
{
    SetComboDropDownWidth(cbReportTypeInt);
}

// Derives the state of the controls from the boxes and the INN type alone, so it can be called at
// any time and any number of times.
void TfmFNFiscalization::UpdateForm()
{
    // BuildReport writes the automat number only when this same box is checked.
    SetEditEnabled(edtAutomatNumber, chbWorkMode[2]->isChecked());
    // QLineEdit hands out its validator as const, hence the const_cast. The cast to
    // TTypedLengthValidator is not tested at run time, so giving edtINN a validator of another
    // class would break this line. This is only an upper limit; CheckINNLength compares the exact
    // length before a report.
    static_cast<TTypedLengthValidator *>(const_cast<QValidator *>(edtINN->validator()))
        ->SetMaxLength(cbINNType->currentIndex() == 0 ? 12 : 10);
}

// The one place that pairs boxes with bits, used both to compute the number and to set the boxes
// from it.
QList<QPair<QCheckBox *, int>> TfmFNFiscalization::TaxBoxes() const
{
    // No box for bit 3.
    return {{chbTax0, 0}, {chbTax1, 1}, {chbTax2, 2}, {chbTax4, 4}, {chbTax5, 5}};
}

// Example: boxes for bits 0 and 4 checked give 1 + 16 = 17. All five boxes give 55, which fits the
// byte.
void TfmFNFiscalization::TaxSystemClick()
{
    uint8_t value = 0;
    for (const auto &[b, bit] : TaxBoxes())
        if (b->isChecked())
            SetBit(value, uint8_t(bit));
    edtTaxType->setText(QString::number(value));
}

// BuildReport calls this directly and does not parse edtWorkModeEx, so the boxes are the source of
// the value that is written.
uint8_t TfmFNFiscalization::WorkModeExFromBoxes() const
{
    uint8_t value = 0;
    for (uint8_t i = 0; i < 8; ++i)
        if (chkWorkModeEx[i]->isChecked())
            SetBit(value, i);
    return value;
}

// One handler serves both groups of boxes and recomputes both numbers, whichever box changed. Bits
// 1 and 5 of the work mode give 2 + 32 = 34. UpdateForm follows because bit 2 decides whether the
// automat number can be edited.
void TfmFNFiscalization::WorkModeClick()
{
    uint8_t mode = 0;
    for (uint8_t i = 0; i < 8; ++i)
        if (chbWorkMode[i]->isChecked())
            SetBit(mode, i);
    edtWorkMode->setText(QString::number(mode));
    edtWorkModeEx->setText(QString::number(WorkModeExFromBoxes()));
    UpdateForm();
}

uint32_t TfmFNFiscalization::ReasonCodeEx() const
{
    // The code is a 32-bit set: other numbers would lose or invent bits.
    const int64_t value = StrToInt64(edtReasonCodeEx->text());
    // The test is made in 64 bits, before the narrowing. Without it 4294967296 would turn into 0
    // and -1 into 4294967295.
    if (value < 0 || value > int64_t(UINT32_MAX))
        throw Exception(QStringLiteral("Коды причин изм. сведений о ККТ: допустимы числа от 0 до 4294967295"));
    return uint32_t(value);
}

void TfmFNFiscalization::btn1Click()
{
    // Read before the dialog opens, so a text that is not a valid code raises here and the dialog
    // is not shown. Cancelling the dialog leaves the edit as it was.
    const uint32_t code = ReasonCodeEx();
    fmReasonCodes->SetCode(code);
    if (fmReasonCodes->ShowModal() == QDialog::Accepted)
        edtReasonCodeEx->setText(QString::number(fmReasonCodes->GetCode()));
}

// Returns true at once, without asking the device, when none of the three starred boxes is
// checked. Otherwise the answer depends on the support query and, where support is not confirmed,
// on the user.
bool TfmFNFiscalization::CheckAndQueryforOSU()
{
    if (!chkWorkModeEx[7]->isChecked() && !chbWorkMode[6]->isChecked() && !chbWorkMode[7]->isChecked())
        return true;
    TDriver &d = Driver();
    int code = 0;
    int status = 0;
    {
        // The status is copied inside the same session as the query that sets it. The block ends
        // the session object before the message box starts waiting for the user.
        auto s = d.session();
        code = d.FNGetOSUSupportStatus();
        status = d.FNOSUSupportStatus;
    }
    const char *question = nullptr;
    // These two results select the firmware question; any other nonzero result, or status 255
    // after a successful query, selects the storage question. Only a zero result with another
    // status passes without a question.
    if (code == 51 || code == 55)
        question = FirmwareQuestion;
    // A failed query tells nothing about the storage: ask as for no support.
    else if (code != 0 || status == 255)
        question = StorageQuestion;
    else
        return true;
    // MB_DEFBUTTON2 makes Cancel the default, so continuing takes a deliberate choice.
    return MessageBox(this, QString::fromUtf8(question), QStringLiteral("Внимание"),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)
           != IDCANCEL;
}

// Counts characters as they stand, spaces included, because BuildReport sends the INN untrimmed.
// It does not test that they are digits.
void TfmFNFiscalization::CheckINNLength()
{
    const bool person = cbINNType->currentIndex() == 0;
    if (edtINN->text().size() != (person ? 12 : 10))
        throw Exception(person ? QStringLiteral("Длина ИНН должна быть 12 символов")
                               : QStringLiteral("Длина ИНН должна быть 10 символов"));
}

void TfmFNFiscalization::btnFNBeginFiscalizationClick()
{
    if (!CheckAndQueryforOSU())
        return;
    // Starts after the question, so a cancelled start leaves the previous report in Memo.
    Action([this] {
        Memo->clear();
        TDriver &d = Driver();
        d.ReportTypeInt = cbReportTypeInt->currentIndex();
        Check(d.FNBeginRegistrationReport());
    });
}

void TfmFNFiscalization::btnFNFiscalizationClick()
{
    if (!CheckAndQueryforOSU())
        return;
    // Raises on a wrong length before BuildReport clears Memo or sends anything.
    CheckINNLength();
    Action([this] { BuildReport(false); });
}

void TfmFNFiscalization::btnFNBuildReregistrationReportClick()
{
    if (!CheckAndQueryforOSU())
        return;
    CheckINNLength();
    Action([this] { BuildReport(true); });
}

// Shared by both report buttons. It fills the driver properties, writes the table fields, builds
// the report under a longer timeout and prints the resulting numbers. The properties have to be
// set before the build command, which takes no arguments.
void TfmFNFiscalization::BuildReport(bool reregistration)
{
    Memo->clear();
    AddMemoLine(reregistration ? GetRes("Сформировать отчет о перерегистрации")
                               : GetRes("Сформировать отчет о регистрации ККТ"));
    AddSeparator();
    TDriver &d = Driver();
    // Set for a re-registration only; a first registration leaves this driver property as it was.
    // Index 0 to 3 becomes code 1 to 4.
    if (reregistration)
        d.RegistrationReasonCode = cbReasonCode->currentIndex() + 1;
    d.INN = edtINN->text();
    d.KKTRegistrationNumber = edtKKTRegistrationNumber->text().trimmed();
    // Both texts are numbers the page itself put there, from the boxes or from results read back.
    d.TaxType = StrToInt(edtTaxType->text());
    d.WorkMode = StrToInt(edtWorkMode->text());
    if (chbWorkMode[2]->isChecked()) {
        d.ModelParamNumber = 75;
        // The number of the table to write is not fixed: it is the value of this model parameter,
        // so it must be read before TableNumber is set. The automat number then goes to row 1,
        // field 1.
        Check(d.ReadModelParamValue());
        d.TableNumber = d.ModelParamValue.value().toInt();
        d.RowNumber = 1;
        d.FieldNumber = 1;
        d.ValueOfFieldString = edtAutomatNumber->text();
        Check(d.WriteTable());
    }
    // A registration asks for the table number before the model test, a re-registration only after
    // it. The 0 is a placeholder that does not reach a table write, since both writes lie inside
    // the block below.
    int table = reregistration ? 0 : d.FSTableNumber();
    if (!d.IsModelType2()) {
        if (reregistration)
            table = d.FSTableNumber();
        // Field 21 is also where btnFNGetFiscalizationResultClick looks when the driver reports 0
        // for the extended mode.
        d.WriteTableInt(uint32_t(table), 1, 21, WorkModeExFromBoxes());
        // The reason code text is parsed only when this field holds 3 or more. With 2 or less it
        // is not read at all, so even an invalid text does not stop the report.
        if (d.ReadTableInt(17, 1, 17) > 2)
            d.WriteTableInt(uint32_t(table), 1, 22, ReasonCodeEx());
    }
    const int timeout = d.Timeout;
    // Only raises the timeout: 1000 becomes 10000 for this command, while 15000 stays as set.
    if (timeout < ReportTimeout)
        d.Timeout = ReportTimeout;
    // The timeout is a driver property that outlives this call, so it is restored on both ways
    // out. The bare throw passes the original exception on unchanged.
    try {
        Check(reregistration ? d.FNBuildReregistrationReport() : d.FNBuildRegistrationReport());
    } catch (...) {
        d.Timeout = timeout;
        throw;
    }
    d.Timeout = timeout;
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
}

// ---- the registration results ----

void TfmFNFiscalization::AddTaxSystem()
{
    const int value = Driver().TaxType;
    edtTaxType->setText(QString::number(value));
    AddBitBlock(GetRes("Код сист. налогообложения"), value, TaxSystemBits, TextKind::Res, QStringLiteral("  "));
    for (const auto &[b, bit] : TaxBoxes())
        b->setChecked(TestBit(value, bit));
}

void TfmFNFiscalization::AddWorkMode()
{
    const int value = Driver().WorkMode;
    edtWorkMode->setText(QString::number(value));
    AddBitBlock(GetRes("Режим работы"), value, WorkModeBits, TextKind::Res, QStringLiteral("  "));
    // Each box that changes runs WorkModeClick, which rewrites edtWorkMode from the boxes so far.
    // Going from 1 to 6, the edit shows 6, then 0, 2 and 6 again, so it ends on the right number.
    for (int i = 0; i < 8; ++i)
        chbWorkMode[i]->setChecked(TestBit(value, i));
}

// Leaves edtWorkModeEx to WorkModeClick, which runs for each box that changes. If none changes,
// the edit already matches the boxes.
void TfmFNFiscalization::AddWorkModeEx(int Value)
{
    AddBitBlock(GetRes("Расширенные признаки работы ККТ"), Value, WorkModeExBits, TextKind::Res, QStringLiteral("  "));
    for (int i = 0; i < 8; ++i)
        chkWorkModeEx[i]->setChecked(TestBit(Value, i));
}

// The leading :: selects the free function; without it the name would find this member, which
// takes no argument.
void TfmFNFiscalization::AddRegistrationReasonCodeEx()
{
    ::AddRegistrationReasonCodeEx(*this);
}

// Expects the caller to have run its results command already, since most values come straight from
// the driver. The caller passes the two values that may need a fallback, the OFD INN and the
// extended mode.
void TfmFNFiscalization::AddResults(const QString &header, const QString &innOfd, bool trimINN, int workModeEx)
{
    TDriver &d = Driver();
    AddMemoLine(header);
    AddSeparator();
    const QString inn = d.INN;
    AddLine(GetRes("ИНН"), inn);
    AddLine(GetRes("ИНН ОФД"), innOfd);
    // Memo shows the INN as received; only the edit may be trimmed. cbINNType is not changed here,
    // so the user has to pick the type that fits the length before building a report.
    edtINN->setText(trimINN ? inn.trimmed() : inn);
    const QString rnm = d.KKTRegistrationNumber;
    AddLine(GetRes("Рег. номер ККТ"), rnm);
    edtKKTRegistrationNumber->setText(rnm.trimmed());
    AddTaxSystem();
    AddWorkMode();
    AddWorkModeEx(workModeEx);
    AddLine(GetRes("Дата"), DateToStr(d.Date));
    AddLine(GetRes("Время"), TimeToStr(d.Time));
    const int reason = d.RegistrationReasonCode;
    // Reason 2 gives the number 2, a comma and the text for changing the OFD.
    AddLine(GetRes("Код причины перерегистрации"),
            Format(QStringLiteral("%d, %s"), {reason, FNFiscalization::ReasonCodeToStr(reason)}));
    AddRegistrationReasonCodeEx();
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
}

void TfmFNFiscalization::btnFNGetFiscalizationResultClick()
{
    // Cleared before the query, so a failure does not leave older results on view as if they were
    // new.
    Memo->clear();
    TDriver &d = Driver();
    const int table = d.FSTableNumber();
    Check(d.FNGetFiscalizationResult());
    QString innOfd = d.INNOFD;
    // An empty OFD INN is replaced by field 12 of the storage table, except on model type 2, where
    // the table is not read.
    if (innOfd.isEmpty() && !d.IsModelType2())
        innOfd = AnsiToText(d.ReadTableStr(table, 1, 12));
    int workModeEx = d.WorkModeEx;
    if (workModeEx == 0 && !d.IsModelType2())
        workModeEx = d.ReadTableDef(table, 1, 21, 0);
    AddResults(GetRes("Запрос итогов фискализации ФН"), innOfd, false, workModeEx);
}

// Uses the driver's values as they are, with no table fallback: an empty OFD INN stays empty and
// an extended mode of 0 stays 0. The INN is trimmed for the edit.
void TfmFNFiscalization::btnFNGetFiscalizationResultByNumberClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.RegistrationNumber = StrToInt(edtRegistrationNumber->text());
    Check(d.FNGetFiscalizationResultByNumber());
    AddResults(GetRes("Запрос итогов фискализации ФН по номеру"), d.INNOFD, true, d.WorkModeEx);
}

// ---- the registration document ----

void TfmFNFiscalization::btnReadRegistrationDocClick()
{
    TDriver &d = Driver();
    // The command takes its input from these properties, so all three are set before the call.
    // They keep their values in the driver afterwards.
    d.RequestDocumentType = 1;
    d.ShowTagNumber = true;
    d.RegistrationNumber = StrToInt(edtRegistrationNumber->text());
    d.FNGetDocumentAsString();
    Memo->setPlainText(d.StringForPrinting);
}

void TfmFNFiscalization::btnReadRegistrationTagClick()
{
    TDriver &d = Driver();
    d.TagNumber = StrToInt(edtTagNumber->text());
    d.RegistrationNumber = StrToInt(edtRegistrationNumber->text());
    d.FNRequestRegistrationTLV();
    // TLVData is text that carries bytes, so it is turned back into bytes before the hex
    // conversion. Hex digits are plain ASCII, which makes fromLatin1 enough. The call replaces the
    // whole content of Memo.
    Memo->setPlainText(QString::fromLatin1(StrToHex(TextToAnsi(d.TLVData))));
}
