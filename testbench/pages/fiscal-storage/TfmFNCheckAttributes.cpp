/*
 * Builds a scrolled page of receipt attribute fields and sends them to the driver as numbered
 * tags. A click handler reads the controls, fills properties or tag structures on the object
 * returned by Driver(), and runs the sending call. Single values go as one tag, while customer,
 * operation and industry data open a structure, add the ticked members and then send it. Cashless
 * payments first pass a check that stores each amount in kopecks, and the nested structure is
 * built from those stored amounts, so the check must run before the build. Tags on the widgets tie
 * each payment box to its edits and labels.
 */
#include "testbench/pages/fiscal-storage/TfmFNCheckAttributes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Dialogs.h"
#include "shared/BaseForm.h"
#include "shared/ControlParams.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

// The values are the codes sent in tag 1245 and have gaps, so they travel as item data and not as
// list positions: the third entry is code 26. The first entry is the one selected at start.
constexpr TValueText DocumentTypes[] = {
    {21, "21. Паспорт гражданина Российской Федерации"},
    {22, "22. Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, удостоверяющие "
         "личность гражданина Российской Федерации за пределами Российской Федерации"},
    {26, "26. Временное удостоверение личности гражданина Российской Федерации, выдаваемое на период оформления "
         "паспорта гражданина Российской Федерации"},
    {27, "27. Свидетельство о рождении гражданина Российской Федерации (для граждан Российской Федерации в возрасте "
         "до 14 лет)"},
    {28, "28. Иные документы, признаваемые документами, удостоверяющими личность гражданина Российской Федерации в "
         "соответствии с законодательством Российской Федерации"},
    {31, "31. Паспорт иностранного гражданина"},
    {32, "32. Иные документы, признаваемые документами, удостоверяющими личность иностранного гражданина в "
         "соответствии с законодательством Российской Федерации и международным договором Российской Федерации"},
    {33, "33. Документ, выданный иностранным государством и признаваемый в соответствии с международным договором "
         "Российской Федерации в качестве документа, удостоверяющего личность лица без гражданства."},
    {34, "34. Вид на жительство (для лиц без гражданства)"},
    {35, "35. Разрешение на временное проживание (для лиц без гражданства)"},
    {36, "36. Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем на территории "
         "Российской Федерации по существу"},
    {37, "37. Удостоверение беженца"},
    {38, "38. Иные документы, признаваемые документами, удостоверяющими личность лиц без гражданства в соответствии "
         "с законодательством Российской Федерации и международным договором Российской Федерации"},
    {40, "40. Документ, удостоверяющий личность лица, не имеющего действительного документа, удостоверяющего "
         "личность, на период рассмотрения заявления о признании гражданином Российской Федерации или о приеме в "
         "гражданство Российской Федерации"},
};

using T = TfmFNCheckAttributes;
// Kept in the order of the rows the buttons stand beside: customer e-mail, sender e-mail, user
// attribute, tag 1125. A change of order here must be matched by the rows and spacers in the
// constructor.
const TButtonRow<T> SingleButtons[] = {
    {"btnFnSendCustomerEmail", "Передать e-mail (тел.) покупателя", nullptr, &T::btnFnSendCustomerEmailClick},
    {"btnSendSenderEmail", "Передать e-mail отправителя", nullptr, &T::btnSendSenderEmailClick},
    {"btnSendUserAttribute", "Передать доп. реквизит пользователя", nullptr, &T::btnSendUserAttributeClick},
    {"btnTag1125", "Передать признак расчета в интернет", nullptr, &T::btnTag1125Click},
};
const TButtonRow<T> CorrectionButtons[] = {
    {"btnSendCorrectionData", "Передать данные коррекции", nullptr, &T::btnSendCorrectionDataClick},
};
const TButtonRow<T> CustomerButtons[] = {
    {"btnSendCustomerData", "Передать сведения о покупателе", nullptr, &T::btnSendCustomerDataClick},
};
const TButtonRow<T> OperationButtons[] = {
    {"btnSendOperationRequisite", "Передать операционный реквизит", nullptr, &T::btnSendOperationRequisiteClick},
};
const TButtonRow<T> IndustryButtons[] = {
    {"btnSendIndustryRequisite", "Передать рекв. чека", nullptr, &T::btnSendIndustryRequisiteClick},
    {"btnSendIndustryRequisiteOperation", "Передать рекв. предмета расчета", nullptr,
     &T::btnSendIndustryRequisiteOperationClick},
};
// The button runs its own action after the check, so the dialog shows with the buttons off.
const TButtonRow<T> CashlessButtons[] = {
    {"Button1", "Передать сведения обо всех оплатах по чеку безнал.", nullptr, &T::Button1Click},
};

// Repeats the caption of the block's check box in quotes, so an error message points at the box
// the user sees. Blocks count from 1.
QString BlockName(int n)
{
    return QStringLiteral("\"Оплата безналичными %1\"").arg(n);
}

} // namespace

namespace FNCheckAttributes {

// Turns a typed amount in roubles into kopecks, or gives nullopt when the text is no number, is
// negative or does not fit 32 bits. Digits past the second decimal are cut off, not rounded: 1,999
// gives 199. An amount of zero is a valid result, so callers must test for nullopt and not for
// zero.
std::optional<uint32_t> AmountKopecks(const QString &text)
{
    QString t = text;
    // A typed point becomes a comma, so 12.5 and 12,5 are read alike.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    double value = 0;
    try {
        // The double only proves that the text is a number and shows its sign. The result is not
        // computed from it, because a binary fraction cannot hold most kopeck values exactly.
        value = StrToFloat(t);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
    if (value < 0)
        return std::nullopt;
    // The kopecks from the decimal digits themselves, not from the double.
    t = t.trimmed();
    // A minus can still be here, because -0 is not below zero and passes the test above. The sign
    // has to go before the digits are counted.
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    // An exponent moves the decimal point, so it is taken off the text and added to the digit
    // count below. Without one it stays 0.
    int exponent = 0;
    const qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        exponent = t.mid(e + 1).toInt(&ok);
        // The exponent must be a whole number that fits an int, otherwise the amount is refused.
        if (!ok)
            return std::nullopt;
        t.truncate(e);
    }
    const QString point = QLocale().decimalPoint();
    // With no decimal point the position is negative, and the whole text counts as the integer
    // part.
    const qsizetype at = t.indexOf(point);
    const QString whole = at < 0 ? t : t.left(at);
    const QString digits = whole + (at < 0 ? QString() : t.mid(at + point.size()));
    // Counts the leading digits that make up the kopecks: the integer part, shifted by the
    // exponent, plus two decimals. For 12,345 that is 2 + 0 + 2 = 4, which takes 1234 from 12345.
    // For 1,5e2 it is 1 + 2 + 2 = 5. The 64-bit sum keeps an extreme exponent from overflowing.
    const qint64 kept = qint64(whole.size()) + exponent + 2;
    // The first digit lies below one kopeck. For 5e-3 the count is 1 - 3 + 2 = 0, so the amount is
    // cut to zero.
    if (kept <= 0)
        return 0;
    QString integer = digits.left(kept);
    // Missing decimals are filled with zeros: 5 has a count of 3 and becomes 500, and the digits
    // 15 of 1,5e2 become 15000.
    if (kept > integer.size())
        integer += QString(kept - integer.size(), QLatin1Char('0'));
    // Leading zeros would distort the length test below: 0,50 gives 050 and then 50. One digit is
    // left, so a zero amount stays 0.
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.isEmpty())
        return 0;
    // The largest 32-bit value has 10 digits, so a longer number cannot fit. Stopping here also
    // keeps the conversion below within 64 bits.
    if (integer.size() > 10)
        return std::nullopt;
    const qulonglong kopecks = integer.toULongLong();
    // Ten digits can still exceed 32 bits. The highest accepted amount is 42949672,95 roubles,
    // which is 4294967295 kopecks.
    if (kopecks > 4294967295ull)
        return std::nullopt;
    return uint32_t(kopecks);
}

} // namespace FNCheckAttributes

// Creates the controls first and lays them out section by section, then puts the content into the
// scroll area, and only at the end sets the starting states. Those last steps use the combo boxes,
// Button1 and ScrollBox1, so they cannot move further up.
TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNCheckAttributes"));
    setWindowTitle(QStringLiteral("Атрибуты чека"));
    resize(820, 600);

    // Parent of the edits, boxes and labels made by the helpers below. CheckBox1Click finds the
    // members of a payment block by searching the children of this widget.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pnlContent"));
    auto edit = [content](const char *name, const char *text, int maxLength = 0, bool digits = false) {
        auto *e = new QLineEdit(QString::fromUtf8(text), content);
        e->setObjectName(QString::fromLatin1(name));
        // A length of 0 leaves the edit without a limit.
        if (maxLength > 0)
            SetTypedMaxLength(e, maxLength, digits);
        return e;
    };
    auto box = [content](const char *name, const char *caption = "", bool checked = true) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), content);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(checked);
        return b;
    };
    auto date = [content](const char *name) {
        auto *d = new QDateEdit(QDate::currentDate(), content);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        return d;
    };
    auto label = [content](const char *text, QWidget *buddy = nullptr) {
        auto *l = new QLabel(QString::fromUtf8(text), content);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    auto title = [content](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), content);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // The rows are taken by reference so that they stay an array. Passed by value they would decay
    // to a pointer, and std::size would not compile.
    auto buttonColumn = [this](auto const &rows) {
        auto *grid = new QGridLayout;
        grid->setSpacing(4);
        const QList<QPushButton *> created = AddButtonTable(this, grid, rows, int(std::size(rows)));
        // The stretch goes to the empty row below the last button, so spare height collects there
        // and the buttons stay at the top of the section.
        grid->setRowStretch(int(std::size(rows)), 1);
        return std::make_pair(grid, created);
    };
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(4);

    // Single attributes.
    edtCustomerEmail = edit("edtCustomerEmail", "+79001234567");
    edtSenderEmail = edit("edtSenderEmail", "sender@example.com");
    edtUserAttributeName = edit("edtUserAttributeName", "", 64);
    edtUserAttributeValue = edit("edtUserAttributeValue", "", 256);
    edtAdminPassword = edit("edtAdminPassword", "", 100);
    edtAdminPassword->setEchoMode(QLineEdit::Password);
    SetProtectedValue(edtAdminPassword);
    {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        // Each button in the row of what it sends; the 1125 button beside its label.
        const std::pair<const char *, QLineEdit *> rows[] = {
            {"E-mail или Тел. покупателя:", edtCustomerEmail},
            {"E-mail отправителя:", edtSenderEmail},
            {"Имя доп. реквизита пользователя:", edtUserAttributeName},
            {"Значение доп. реквизита пользователя:", edtUserAttributeValue},
            {nullptr, nullptr},
            {"Пароль администратора (пусто - SysAdminPassword):", edtAdminPassword}};
        for (int r = 0; r < int(std::size(rows)); ++r) {
            if (!rows[r].first) {
                grid->addWidget(label("Признак расчета в интернет (тег 1125)"), r, 0, 1, 2);
                continue;
            }
            grid->addWidget(label(rows[r].first, rows[r].second), r, 0);
            grid->addWidget(rows[r].second, r, 1);
        }
        // Four buttons face six rows. Empty items take the button column at row 2, the attribute
        // name, and at row 5, the password: the name is sent together with the value in row 3, and
        // the password belongs to the 1125 button.
        grid->addItem(new QSpacerItem(0, 0), 2, 2);
        grid->addItem(new QSpacerItem(0, 0), 5, 2);
        AddButtonTable(this, grid, SingleButtons, int(std::size(rows)));
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    }

    // Correction data.
    cbCorrectionType = new QComboBox(content);
    cbCorrectionType->setObjectName(QStringLiteral("cbCorrectionType"));
    cbCorrectionType->addItem(QStringLiteral("0. Cамостоятельно "));
    cbCorrectionType->addItem(QStringLiteral("1. По предписанию"));
    cbCorrectionType->setCurrentIndex(0);
    edtDocNumber = edit("edtDocNumber", "0", 32);
    dtpDate = date("dtpDate");
    {
        layout->addSpacing(6);
        layout->addWidget(title("Атрибуты чека коррекции"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->addWidget(label("Тип коррекции:", cbCorrectionType), 0, 0);
        grid->addWidget(cbCorrectionType, 0, 1);
        grid->addWidget(label("Номер предписания налог. органа:", edtDocNumber), 1, 0);
        grid->addWidget(edtDocNumber, 1, 1);
        grid->addWidget(label("Дата док-та основания корр.:", dtpDate), 2, 0);
        grid->addWidget(dtpDate, 2, 1);
        grid->addLayout(buttonColumn(CorrectionButtons).first, 0, 2, 3, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    }

    // Customer data 1256.
    chkCustomer = box("chkCustomer");
    chkCustomerINN = box("chkCustomerINN");
    chkCustomerBirthday = box("chkCustomerBirthday");
    chkCustomerOrigin = box("chkCustomerOrigin");
    chkCustomerDocumentType = box("chkCustomerDocumentType");
    chkCustomerDocumentData = box("chkCustomerDocumentData");
    chkCustomerAddress = box("chkCustomerAddress");
    edtCustomer = edit("edtCustomer", "", 256);
    edtCustomerINN = edit("edtCustomerINN", "", 12, true);
    dtCustomerBirthday = date("dtCustomerBirthday");
    edtCustomerOrigin = edit("edtCustomerOrigin", "643", 3, true);
    edtCustomerOrigin->setToolTip(QStringLiteral("Код страны происхождения (до 3-х цифр)"));
    cbCustomerDocumentType = new QComboBox(content);
    cbCustomerDocumentType->setObjectName(QStringLiteral("cbCustomerDocumentType"));
    cbCustomerDocumentType->setMinimumContentsLength(30);
    // Some document names are far longer than the page is wide. This policy sizes the combo box by
    // the 30 characters set above and not by its longest item.
    cbCustomerDocumentType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    edtCustomerDocumentData = edit("edtCustomerDocumentData", "", 64);
    edtCustomerAddress = edit("edtCustomerAddress", "", 256);
    {
        layout->addSpacing(6);
        layout->addWidget(title("Сведения о покупателе (ФФД 1.2)"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        int r = 0;
        const std::tuple<QCheckBox *, const char *, QWidget *> rows[] = {
            {chkCustomer, "Покупатель:", edtCustomer},
            {chkCustomerINN, "ИНН покупателя:", edtCustomerINN},
            {chkCustomerBirthday, "Д.р.. покупателя:", dtCustomerBirthday},
            {chkCustomerOrigin, "Гражданство:", edtCustomerOrigin},
            {chkCustomerDocumentType, "Вид док-та, удост. личность:", cbCustomerDocumentType},
            {chkCustomerDocumentData, "Данные док-та, удост. личность:", edtCustomerDocumentData},
            {chkCustomerAddress, "Адрес покупателя:", edtCustomerAddress}};
        // The row number moves on in the last call of each pass, so after the loop it equals the
        // number of rows and serves as the height of the button column.
        for (const auto &[check, text, control] : rows) {
            grid->addWidget(check, r, 0);
            grid->addWidget(label(text, control), r, 1);
            grid->addWidget(control, r++, 2);
        }
        grid->addLayout(buttonColumn(CustomerButtons).first, 0, 3, r, 1);
        grid->setColumnStretch(2, 1);
        layout->addLayout(grid);
    }

    // Operation requisite 1270.
    chkOperationID = box("chkOperationID");
    chkOperationData = box("chkOperationData");
    chkOperationDateTime = box("chkOperationDateTime");
    edtOperationID = edit("edtOperationID", "0", 3, true);
    edtOperationData = edit("edtOperationData", "", 64);
    dtOperationDate = date("dtOperationDate");
    dtOperationTime = new QTimeEdit(QTime::currentTime(), content);
    dtOperationTime->setObjectName(QStringLiteral("dtOperationTime"));
    dtOperationTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    {
        layout->addSpacing(6);
        layout->addWidget(title("Операционный реквизит чека (ФФД 1.2)"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->addWidget(chkOperationID, 0, 0);
        grid->addWidget(label("Ид. операции:", edtOperationID), 0, 1);
        grid->addWidget(edtOperationID, 0, 2, 1, 2);
        grid->addWidget(chkOperationData, 1, 0);
        grid->addWidget(label("Данные операции:", edtOperationData), 1, 1);
        grid->addWidget(edtOperationData, 1, 2, 1, 2);
        grid->addWidget(chkOperationDateTime, 2, 0);
        grid->addWidget(label("Дата, время операции:", dtOperationDate), 2, 1);
        grid->addWidget(dtOperationDate, 2, 2);
        grid->addWidget(dtOperationTime, 2, 3);
        grid->addLayout(buttonColumn(OperationButtons).first, 0, 4, 3, 1);
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(3, 1);
        layout->addLayout(grid);
    }

    // Industry requisite 1261 / 1260.
    chkFOIV = box("chkFOIV");
    chkIndustryDocDate = box("chkIndustryDocDate");
    chkIndustryDocNumber = box("chkIndustryDocNumber");
    chkIndustryReqValue = box("chkIndustryReqValue");
    // Sent as text, so the leading zeros of a value such as 001 reach the driver.
    edtFOIV = edit("edtFOIV", "001", 3);
    dtIndustryDocDate = date("dtIndustryDocDate");
    edtIndustryDocNumber = edit("edtIndustryDocNumber", "", 32);
    edtIndustryReqValue = edit("edtIndustryReqValue", "", 256);
    {
        layout->addSpacing(6);
        layout->addWidget(title("Отраслевой реквизит (ФФД 1.2)"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        int r = 0;
        const std::tuple<QCheckBox *, const char *, QWidget *> rows[] = {
            {chkFOIV, "Ид. ФОИВ:", edtFOIV},
            {chkIndustryDocDate, "Дата док-та основан.:", dtIndustryDocDate},
            {chkIndustryDocNumber, "№ док-та основания:", edtIndustryDocNumber},
            {chkIndustryReqValue, "Значение отрасл. рекв:", edtIndustryReqValue}};
        for (const auto &[check, text, control] : rows) {
            grid->addWidget(check, r, 0);
            grid->addWidget(label(text, control), r, 1);
            grid->addWidget(control, r++, 2);
        }
        grid->addLayout(buttonColumn(IndustryButtons).first, 0, 3, r, 1);
        grid->setColumnStretch(2, 1);
        layout->addLayout(grid);
    }

    // Cashless payments 1234: block N's box has tag 128 + N, its edits and labels 1024 + N.
    {
        layout->addSpacing(6);
        layout->addWidget(title("Сведения обо всех оплатах по чеку безнал (тег 1234):"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        const char *const captions[] = {"Сумма оплаты, руб.:", "Признак способа оплаты:", "Идентификаторы оплаты:",
                                        "Дополнительные сведения:"};
        // Boxes and edits are numbered from 1, and the handlers rely on the same numbering. Block
        // N owns the edits (N - 1) * 4 + 1 to (N - 1) * 4 + 4, in the order of the captions:
        // amount, sign, identifiers, additional data.
        for (int n = 1; n <= 5; ++n) {
            const QByteArray name = "CheckBox" + QByteArray::number(n);
            const QByteArray caption = "Оплата безналичными " + QByteArray::number(n) + ":";
            CheckBox[n] = box(name.constData(), caption.constData(), false);
            SetTag(CheckBox[n], 128 + n);
            // A block takes three grid rows, one for the box and two for its edits. Block 2 starts
            // at row 3.
            const int r = (n - 1) * 3;
            grid->addWidget(CheckBox[n], r, 0, 1, 4);
            for (int k = 0; k < 4; ++k) {
                // For block 3 the four edits are 9 to 12.
                const int index = (n - 1) * 4 + k + 1;
                const QByteArray editName = "Edit" + QByteArray::number(index);
                QLineEdit *e = edit(editName.constData(), k == 0 ? "0" : k == 1 ? "1" : "", k >= 2 ? 256 : 0, k == 1);
                Edit[index] = e;
                QLabel *l = label(captions[k], e);
                SetTag(e, 1024 + n);
                SetTag(l, 1024 + n);
                // Places the four fields two by two: k / 2 picks the row below the box and k % 2
                // the left or right pair of label and edit. The third field, k = 2, opens the
                // second row.
                grid->addWidget(l, r + 1 + k / 2, (k % 2) * 2);
                grid->addWidget(e, r + 1 + k / 2, (k % 2) * 2 + 1);
            }
            // The number is captured by value, because the loop variable is gone when the click
            // comes. The clicked signal fires for the user's clicks and not for setChecked, so
            // code that sets a box must call CheckBox1Click itself.
            Bind(CheckBox[n], &QCheckBox::clicked, [this, n] { CheckBox1Click(CheckBox[n]); });
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        layout->addLayout(grid);
        auto *buttons = new QGridLayout;
        // The button is kept because CheckBox1Click switches it on and off.
        Button1 = AddButtonTable(this, buttons, CashlessButtons, 1).first();
        buttons->setColumnStretch(1, 1);
        layout->addLayout(buttons);
    }
    layout->addStretch(1);

    ScrollBox1 = SetScrolledContent(this, content);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Installed only after ScrollBox1 is set, since eventFilter reads that pointer for the events
    // it receives.
    ScrollBox1->viewport()->installEventFilter(this);

    // Bound after the combo box got its items and index, so filling it does not call the handler.
    // FormCreate applies the first state instead.
    Bind(cbCorrectionType, &QComboBox::currentIndexChanged, &TfmFNCheckAttributes::cbCorrectionTypeChange);
    FormCreate();
    // The boxes start clear, so these calls switch off the edits and labels of the five blocks and
    // Button1 as well. They need the content to be in ScrollBox1 already.
    for (int n = 1; n <= 5; ++n)
        CheckBox1Click(CheckBox[n]);
}

// Fills the document list, then sets the state that depends on the correction type. The
// constructor calls it once; a second call would add the document types again.
void TfmFNCheckAttributes::FormCreate()
{
    for (const TValueText &entry : DocumentTypes)
        cbCustomerDocumentType->addItem(QString::fromUtf8(entry.Text), entry.Value);
    cbCustomerDocumentType->setCurrentIndex(0);
    // Widens only the drop-down list, so the long names can be read there while the combo box
    // itself stays narrow.
    cbCustomerDocumentType->view()->setMinimumWidth(1600);
    UpdatePage();
}

// The number of the order is open for input only with correction type 1, the same case in which
// btnSendCorrectionDataClick sends it.
void TfmFNCheckAttributes::UpdatePage()
{
    SetEditEnabled(edtDocNumber, cbCorrectionType->currentIndex() == 1);
}

void TfmFNCheckAttributes::cbCorrectionTypeChange()
{
    UpdatePage();
}

// Replaces the wheel scrolling of the scroll area with a fixed step; events of other kinds go on
// to the base class.
bool TfmFNCheckAttributes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = ScrollBox1->verticalScrollBar();
        // A usual wheel notch reports 120 units and so moves the page by 12. Turning away from the
        // user gives a positive delta, which lowers the value and scrolls up.
        const int position = bar->value() - wheel->angleDelta().y() / 10;
        bar->setValue(std::clamp(position, 0, bar->maximum()));
        wheel->accept();
        // Ends the handling here. Otherwise the scroll area would process the same event and move
        // the page a second time.
        return true;
    }
    return TPage::eventFilter(watched, event);
}

// Brings one payment block in line with its box, and Button1 in line with all five. The block is
// found through the tag of the sender, so the box must have its tag before the first call.
void TfmFNCheckAttributes::CheckBox1Click(QObject *sender)
{
    const int tag = GetTag(sender);
    // Tags 129 to 133 belong to boxes 1 to 5. The cast to QCheckBox further down depends on this
    // range, so no other kind of widget may be passed in with such a tag.
    if (tag < 129 || tag > 133)
        return;
    bool any = false;
    for (int n = 1; n <= 5; ++n)
        any = any || CheckBox[n]->isChecked();
    // One ticked block is enough to allow sending.
    Button1->setEnabled(any);
    const bool on = static_cast<QCheckBox *>(sender)->isChecked();
    // The search covers nested children too. Box 2 has tag 130, so the widgets with tag 130 - 128
    // + 1024 = 1026 are switched: edits 5 to 8 and their labels.
    for (QWidget *w : ScrollBox1->widget()->findChildren<QWidget *>())
        if (GetTag(w) == tag - 128 + 1024) {
            if (qobject_cast<QLineEdit *>(w))
                SetEditEnabled(w, on);
            else
                w->setEnabled(on);
        }
}

void TfmFNCheckAttributes::btnFnSendCustomerEmailClick()
{
    TDriver &d = Driver();
    d.CustomerEmail = edtCustomerEmail->text();
    Check(d.FNSendCustomerEmail());
}

void TfmFNCheckAttributes::btnSendSenderEmailClick()
{
    TDriver &d = Driver();
    d.EmailAddress = edtSenderEmail->text();
    Check(d.FNSendSenderEmail());
}

void TfmFNCheckAttributes::btnSendUserAttributeClick()
{
    TDriver &d = Driver();
    d.UserAttributeName = edtUserAttributeName->text();
    d.UserAttributeValue = edtUserAttributeValue->text();
    Check(d.FNSendUserAttribute());
}

void TfmFNCheckAttributes::btnTag1125Click()
{
    TDriver &d = Driver();
    // Trimmed first, so a field holding only blanks counts as empty and selects SysAdminPassword.
    const QString setting = edtAdminPassword->text().trimmed();
    d.Password = setting.isEmpty() ? d.SysAdminPassword : StrToInt(setting);
    d.TagNumber = 1125;
    d.TagType = 0;
    d.TagValueInt = 1;
    // The administrator password stays set.
    Check(d.FNSendTag());
}

void TfmFNCheckAttributes::btnSendCorrectionDataClick()
{
    TDriver &d = Driver();
    d.TagNumber = 1173;
    d.TagType = 0;
    // The list position is the value: 0 for a voluntary correction, 1 for one by order.
    d.TagValueInt = cbCorrectionType->currentIndex();
    Check(d.FNSendTag());
    // The order number goes out only for type 1, while the date below is sent for both types.
    if (cbCorrectionType->currentIndex() == 1)
        d.SendTagStr(1179, edtDocNumber->text());
    d.SendTagUnixTime(1178, DateTimeToTDateTime(QDateTime(dtpDate->date(), QTime(0, 0))));
}

// Sends the ticked members inside one structure, tag 1256. The order is fixed: begin, add the
// members, send under the same number.
void TfmFNCheckAttributes::btnSendCustomerDataClick()
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    // The values are all read as text before the structure is opened, those of cleared boxes
    // included, and the box later decides what is added. The birthday goes as day.month.year, for
    // example 05.03.1990, and the document type as its code from the item data, such as 21.
    const std::tuple<int, QCheckBox *, QString> members[] = {
        {1227, chkCustomer, edtCustomer->text()},
        {1228, chkCustomerINN, edtCustomerINN->text()},
        {1243, chkCustomerBirthday, dtCustomerBirthday->date().toString(format)},
        {1244, chkCustomerOrigin, edtCustomerOrigin->text()},
        {1245, chkCustomerDocumentType, QString::number(cbCustomerDocumentType->currentData().toInt())},
        {1246, chkCustomerDocumentData, edtCustomerDocumentData->text()},
        {1254, chkCustomerAddress, edtCustomerAddress->text()}};
    TDriver &d = Driver();
    d.BeginSTLVTag(1256);
    for (const auto &[tag, check, value] : members)
        if (check->isChecked())
            d.AddTagStr(tag, value);
    d.SendSTLVTag(1256);
}

void TfmFNCheckAttributes::btnSendOperationRequisiteClick()
{
    // Converted before the structure opens, so a bad id leaves nothing open.
    const uint8_t id = chkOperationID->isChecked() ? uint8_t(StrToInt(edtOperationID->text())) : 0;
    TDriver &d = Driver();
    d.BeginSTLVTag(1270);
    if (chkOperationID->isChecked())
        d.AddTagByte(1271, id);
    if (chkOperationData->isChecked())
        d.AddTagStr(1272, edtOperationData->text());
    if (chkOperationDateTime->isChecked()) {
        // The time is rebuilt from hours, minutes and seconds to drop the milliseconds, which the
        // field may still hold from the current time it was created with.
        const QTime t = dtOperationTime->time();
        d.AddTagUnixTime(1273, DateTimeToTDateTime(QDateTime(dtOperationDate->date(),
                                                             QTime(t.hour(), t.minute(), t.second()))));
    }
    d.SendSTLVTag(1270);
}

// Collects the ticked industry fields in ascending tag order, as text. Both industry buttons use
// it, so the receipt and the position get the same members; with no box ticked the list is empty.
QList<TfmFNCheckAttributes::IndustryMember> TfmFNCheckAttributes::IndustryMembers() const
{
    QList<IndustryMember> members;
    const std::tuple<int, QCheckBox *, QString> rows[] = {
        {1262, chkFOIV, edtFOIV->text()},
        {1263, chkIndustryDocDate, dtIndustryDocDate->date().toString(QStringLiteral("dd.MM.yyyy"))},
        {1264, chkIndustryDocNumber, edtIndustryDocNumber->text()},
        {1265, chkIndustryReqValue, edtIndustryReqValue->text()}};
    for (const auto &[tag, check, value] : rows)
        if (check->isChecked())
            members.append({tag, value});
    return members;
}

void TfmFNCheckAttributes::btnSendIndustryRequisiteClick()
{
    TDriver &d = Driver();
    d.BeginSTLVTag(1261);
    for (const IndustryMember &m : IndustryMembers())
        d.AddTagStr(m.tag, m.value);
    d.SendSTLVTag(1261);
}

void TfmFNCheckAttributes::btnSendIndustryRequisiteOperationClick()
{
    TDriver &d = Driver();
    // Without this capability the members are sent one by one as tags of the operation, and no
    // 1260 structure is opened. With it they go together inside 1260.
    if (!d.CapCashCore()) {
        for (const IndustryMember &m : IndustryMembers())
            d.SendTagStrOperation(m.tag, m.value);
        return;
    }
    d.BeginSTLVTag(1260);
    for (const IndustryMember &m : IndustryMembers())
        d.AddTagStr(m.tag, m.value);
    d.SendSTLVTagOperation(1260);
}

// Nothing is sent unless all ticked blocks pass the check. The check also leaves the amounts that
// BuildAndSendTags reads, so the two calls belong together in this order.
void TfmFNCheckAttributes::Button1Click()
{
    if (!CheckСashlessParams()) {
        MessageDlg(QStringLiteral("Ошибка в параметрах:\r\n") + FCashlessError, mtError, mbOK, this);
        return;
    }
    BuildAndSendTags();
}

// Goes through the ticked blocks in order and stops at the first error, leaving its text in
// FCashlessError. Cleared blocks are skipped, so their edits may hold anything.
bool TfmFNCheckAttributes::CheckСashlessParams()
{
    for (int n = 1; n <= 5; ++n) {
        if (!CheckBox[n]->isChecked())
            continue;
        const std::optional<uint32_t> kopecks = FNCheckAttributes::AmountKopecks(Edit[(n - 1) * 4 + 1]->text());
        if (!kopecks) {
            FCashlessError = QStringLiteral("Неверно указана сумма в блоке ") + BlockName(n);
            return false;
        }
        // Kept for BuildAndSendTags, which does not parse the amount again. The entry of a cleared
        // block is left from earlier, which does no harm because the build skips that block too.
        FKopecks[n] = *kopecks;
        if (StrToInt(Edit[(n - 1) * 4 + 2]->text()) > 255) {
            FCashlessError = QStringLiteral("Признак способа оплаты в блоке %1 имеет недопустимое значение. [0..255]")
                                 .arg(BlockName(n));
            return false;
        }
        // Identifiers made up of blanks alone count as missing. The fourth edit of the block is
        // not tested and may stay empty.
        if (Edit[(n - 1) * 4 + 3]->text().trimmed().isEmpty()) {
            FCashlessError = QStringLiteral("Не указан идентификатор оплаты в блоке ") + BlockName(n);
            return false;
        }
    }
    return true;
}

// Builds tag 1234 with one 1235 structure inside it for each ticked block. TagID carries the
// handles: a begin call takes the parent's handle from it and leaves the new structure's handle
// there.
void TfmFNCheckAttributes::BuildAndSendTags()
{
    TDriver &d = Driver();
    d.TagID = 0;
    d.TagNumber = 1234;
    d.FNBeginSTLVTag();
    // Saved because the begin call of each payment overwrites TagID, and the next payment needs
    // the outer handle again as its parent.
    const int h = d.TagID;
    for (int n = 1; n <= 5; ++n) {
        if (!CheckBox[n]->isChecked())
            continue;
        const int sign = StrToInt(Edit[(n - 1) * 4 + 2]->text());
        // Attaches the payment to the outer structure and not to the payment built in the previous
        // pass.
        d.TagID = h;
        d.TagNumber = 1235;
        d.FNBeginSTLVTag();
        // The handle of this payment. It is set again before each of the four tags, so that they
        // land in the same 1235 structure.
        const int p = d.TagID;
        d.TagID = p;
        d.TagNumber = 1082;
        d.TagType = 3;
        // The amount travels as decimal text in kopecks with a length of 6: 12,50 roubles is
        // passed as 1250.
        d.TagValueVLN = QString::number(FKopecks[n]);
        d.TagValueLength = 6;
        d.FNAddTag();
        d.TagID = p;
        d.TagNumber = 1236;
        d.TagType = 0;
        d.TagValueInt = sign;
        d.FNAddTag();
        d.TagID = p;
        d.TagNumber = 1237;
        d.TagType = 7;
        // TagType decides which value property is filled: TagValueInt goes with type 0 above,
        // TagValueStr with type 7 here and below.
        d.TagValueStr = Edit[(n - 1) * 4 + 3]->text();
        d.FNAddTag();
        d.TagID = p;
        d.TagNumber = 1238;
        d.TagType = 7;
        d.TagValueStr = Edit[(n - 1) * 4 + 4]->text();
        d.FNAddTag();
    }
    Check(d.FNSendSTLVTag());
}
