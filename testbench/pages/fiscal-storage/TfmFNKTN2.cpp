/*
 * Sends marking codes to the fiscal storage, has them checked, accepted or declined, and reads out
 * and confirms sale notifications. Button handlers follow one pattern: clear the report memo, copy
 * the controls into the shared driver object, run a command, then print the driver's result
 * properties through the value tables. The driver keeps its properties between commands and some
 * serve as both input and output, so they must be set before a call and read right after it. In
 * the code box the group separator is shown as visible notation, and CodeToDriver turns it back
 * into the real character for ASCII input. UpdateForm keeps the quantity controls in step with the
 * planned status.
 */
#include "testbench/pages/fiscal-storage/TfmFNKTN2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/fiscal-data/gs1_parser.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/NotificationRead.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN.h"
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

namespace {

// The separator between the parts of a marking code. As a control character it can't be seen in an
// edit box, hence the notation used by TBarcodeMemo and NotationToCode.
constexpr QChar GroupSeparator(0x1D);
// Fallback text for most of the lookups below. The marking subtype and the server error code pass
// an empty string instead, so an unlisted number there is printed without a text.
constexpr const char *Unknown = "неизвестное значение";

// A marking code in the page's notation: GTIN, serial, the verification key
// id and the verification code.
const char *const SampleCode = "010460043993125621JgXJ5.Tm8Qq2Wx<0x1D>91EE06<0x1D>\n"
                               "92YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXoxMjM0NTY3ODkwQUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo9PT09";

// The position matters: PlannedStatus returns the index plus one, so the first six rows must stay
// at 1 to 6. The seventh gives 7, which the check handler replaces with 255.
const char *const ItemStatuses[] = {
    "1. Штучный товар, реализован",       "2. Мерный товар, в стадии реализации", "3. Штучный товар, возвращен",
    "4. Часть товара, возвращена",        "5. Штучный товар, в стадии реаизации", "6. Мерный товар, реализован",
    "255. Статус товара не изменился",
};

// The numbers have gaps, so the value is kept as item data and the index is never used for it. The
// first row is the default selection.
constexpr TValueText MeasureUnits[] = {
    {0, "0. шт. или ед."},
    {10, "10. Грамм"},
    {11, "11. Килограмм"},
    {12, "12. Тонна"},
    {20, "20. Сантиметр"},
    {21, "21. Дециметр"},
    {22, "22. Метр"},
    {30, "30. Квадратный сантиметр"},
    {31, "31. Квадратный дециметр"},
    {32, "32. Квадратный метр"},
    {40, "40. Миллилитр"},
    {41, "41. Литр"},
    {42, "42. Кубический метр"},
    {50, "50. Киловатт час"},
    {51, "51. Гигакалория"},
    {70, "70. Сутки"},
    {71, "71. Час"},
    {72, "72. Минута"},
    {73, "73. Секунда"},
    {80, "80. Килобайт"},
    {81, "81. Мегабайт"},
    {82, "82. Гигабайт"},
    {83, "83. Терабайт"},
    {255, "255. Иное"},
};

// Names for the driver's MarkingType as recognised after a send. It holds kinds that the combo box
// of the other page doesn't offer, such as 20232.
constexpr TValueText MarkingTypes[] = {
    {0, "Нераспознанный код"},
    {17672, "Код EAN-8, UPC-E"},
    {17677, "Код EAN-13, UPC-A"},
    {18702, "Код ITF-14"},
    {17485, "Код GS1 Data Matrix"},
    {20232, "ОСУ EAN-8"},
    {20237, "ОСУ EAN-13"},
    {20238, "ОСУ GTIN ITF14"},
    {21062, "Код мехового изделия"},
    {50452, "Код EGAIS 2.0 PDF14"},
    {50462, "Код EGAIS 3.0 Data Matrix"},
};

// Printed only behind kind 17485, as the second half of its name.
constexpr TValueText MarkingSubKinds[] = {
    {0, "КМ-88"}, {1, "Симметричный"}, {2, "Табачный"}, {3, "КМ-44"}, {255, "GS-1 без маркировки"},
};

constexpr TValueText MarkingTypes2[] = {
    {0, "Тип КМ не идентифицирован"},
    {1, "Короткий КМ"},
    {2, "КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН"},
    {3, "КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН"},
    {4, "КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН"},
    {5, "КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН"},
    {255, "КМ не подлежит проверке"},
};

// Explains the number in CheckItemLocalError: 0 means the check was carried out, the others say
// why it wasn't.
constexpr TValueText LocalErrors[] = {
    {0, "КМ проверен в ФН"},
    {1, "КМ данного типа не подлежит проверке в ФН"},
    {2, "ФН не содержит ключ проверки кода проверки этого КМ"},
    {3, "Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный"},
    {4, "Внутренняя ошибка в ФН при проверке этого КМ"},
};

// Only two codes have a text. Code 32 has none here, but AddCheckResult prints a separate reason
// line for it.
constexpr TValueText ServerErrors[] = {
    {0, "Ошибок нет"}, {255, "Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась"},
};

// Read only when the server error code is 32. There is no row for 6, which therefore prints as an
// unknown value.
constexpr TValueText ReasonErrors[] = {
    {1, "Неверный фискальный признак"}, {2, "Неверный формат ответа"}, {3, "Неверный номер запроса в ответе"},
    {4, "Неверный номер ФН"},           {5, "Неверный CRC блока данных"}, {7, "Неверная длина ответа"},
};

constexpr TValueText CheckStates[] = {
    {0, "работа с КМ временно заблокирована"},
    {1, "нет КМ на проверке"},
    {2, "передан КМ в команде B1h"},
    {3, "сформирован запрос о статусе КМ в команде B5h"},
    {4, "получен ответ на запрос о статусе КМ в команде B6h"},
};

constexpr TValueText NotificationStates[] = {
    {0, "уведомление о реализации не формируется"}, {1, "начато формирование уведомления о реализации"},
};

constexpr TValueText StorageSizes[] = {
    {0, "менее чем 50%"}, {1, "от 50 до 80%"}, {2, "от 80 до 90%"}, {3, "более чем 90%"},
};

// The two wordings of one status bit. Both are needed because a cleared bit is reported as well,
// not left out.
struct TBitLine
{
    const char *set;
    const char *clear;
};

// The row index is the bit number, lowest bit first. KMServerCheckingStatusToStr runs over exactly
// five bits, so the number of rows and that loop limit must change together.
constexpr TBitLine CheckingStatusBits[] = {
    {"код маркировки проверен", "код маркировки не был проверен ФН и (или) ОИСМ"},
    {"результат проверки КП КМ положительный",
     "результат проверки КП КМ отрицательный или код маркировки не был проверен"},
    {"проверка статуса ОИСМ выполнена", "сведения о статусе товара от ОИСМ не получены"},
    {"от ОИСМ получены сведения, что планируемый статус товара корректен",
     "от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от ОИСМ не "
     "получены"},
    {"результат проверки КП КМ сформирован ККТ, работающей в автономном режиме",
     "результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных"},
};

// Two blanks and the text in double quotes.
QString QuotedLine(const char *text)
{
    return QStringLiteral("  \"") + QString::fromUtf8(text) + QLatin1Char('"');
}

const QString CrLf = QStringLiteral("\r\n");

using T = TfmFNKTN2;
// Each row gives the object name, the caption, the hint and the handler. The hint is the name of
// the driver command that the button stands for.
const TButtonRow<T> ActionButtons[] = {
    {"btnFNSendItemBarcode", "Передать и распознать КТ", "FNSendItemBarcode", &T::btnFNSendItemBarcodeClick},
    {"btnFNCheckItemBarcode", "Проверить код маркировки", "FNCheckItemBarcode", &T::btnFNCheckItemBarcodeClick},
    {"btnFNAcceptMakringCode", "Принять КМ", "FNAcceptMakringCode", &T::btnFNAcceptMakringCodeClick},
    {"btnFNDeclineMarkingCode", "Отвергнуть КМ", "FNDeclineMarkingCode", &T::btnFNDeclineMarkingCodeClick},
    {"btnFNGetMarkingCodeWorkStatus", "Запрос статуса по работе с КМ", "FNGetMarkingCodeWorkStatus",
     &T::btnFNGetMarkingCodeWorkStatusClick},
    {"btnFNMarkingClearBuffer", "Очистить рез-ты проверок КМ", "FNMarkingClearBuffer",
     &T::btnFNMarkingClearBufferClick},
    {"btnFNGetKMServerExchangeStatus", "Получить сост. передачи увед.", "FNGetKMServerExchangeStatus",
     &T::btnFNGetKMServerExchangeStatusClick},
};

// The last button has no hint, since its handler reads a whole notification through
// ReadNotification instead of naming one driver command.
const TButtonRow<T> ReadButtons[] = {
    {"btnFNBeginReadNotifications", "Начать чтение уведомлений", "FNBeginReadNotifications",
     &T::btnFNBeginReadNotificationsClick},
    {"btnFNReadNotificationBlock", "Прочитать блок уведомления", "FNReadNotificationBlock",
     &T::btnFNReadNotificationBlockClick},
    {"btnReadNotification", "Прочитать уведомление", nullptr, &T::btnReadNotificationClick},
};

const TButtonRow<T> ConfirmButtons[] = {
    {"btnFNConfirmNotificationRead", "Подтвердить выгрузку", "FNConfirmNotificationRead",
     &T::btnFNConfirmNotificationReadClick},
};

} // namespace

void TBarcodeMemo::keyPressEvent(QKeyEvent *event)
{
    // A scanner (or Ctrl+]) types the group separator itself.
    if (event->text() == QString(GroupSeparator)) {
        // The notation goes in at the cursor and replaces a selection, just as a typed character
        // would.
        insertPlainText(QString::fromLatin1(GroupSeparatorNotation));
        event->accept();
        // Without this return the base class would handle the same key a second time.
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Tells a paste from a drop by comparing the source with the clipboard's own data object. Dropped
// text, and pasted text without a separator, goes to the base class unchanged.
void TBarcodeMemo::insertFromMimeData(const QMimeData *source)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (source && source == clipboard->mimeData() && source->hasText()) {
        // A paste: the clipboard keeps the rewritten text too.
        QString text = source->text();
        if (text.contains(GroupSeparator)) {
            text.replace(GroupSeparator, QString::fromLatin1(GroupSeparatorNotation));
            // Setting the clipboard may destroy the object that source points to. From here on
            // only the copied text and the local data object may be used.
            clipboard->setText(text);
            QMimeData rewritten;
            rewritten.setText(text);
            QPlainTextEdit::insertFromMimeData(&rewritten);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

// Inverse of the rewriting done in TBarcodeMemo. Case is ignored, so a hand-typed <0x1d> works
// too; text without the notation comes back unchanged.
QString NotationToCode(const QString &text)
{
    QString code = text;
    code.replace(QString::fromLatin1(GroupSeparatorNotation), QString(GroupSeparator), Qt::CaseInsensitive);
    return code;
}

// Kind 17485 with subtype 2 gives "Код GS1 Data Matrix: Табачный". The subtype is ignored for the
// other kinds, and an unlisted kind returns a fixed text before the subtype is looked at.
QString MarkingTypeToStr(int Kind, int SubKind)
{
    const TValueText *row = FindValueText(MarkingTypes, Kind);
    if (!row)
        return QStringLiteral("Неизвестный тип");
    QString text = GetRes(row->Text);
    if (Kind == 17485)
        text += QStringLiteral(": ") + MarkingTypeexToStr(SubKind);
    return text;
}

QString MarkingTypeexToStr(int Value)
{
    return ValueToText(MarkingSubKinds, Value, "");
}

QString MarkingTypeToStr2(int Value)
{
    return ValueToText(MarkingTypes2, Value, Unknown);
}

// Bit 0 says whether the storage could check the code, bit 1 whether the outcome was positive.
// Value 0 gives one line, because a check that never ran has no outcome; 1 gives "checked" and
// "negative"; 3 gives "checked" and "positive".
QString CheckItemLocalResultToStr(int Value)
{
    QString text = QuotedLine(
        TestBit(Value, 0) ? "код маркировки проверен фискальным накопителем с использованием ключа проверки КП"
                          : "код маркировки не может быть проверен фискальным накопителем с использованием ключа "
                            "проверки КП");
    if (TestBit(Value, 1))
        text += CrLf + QuotedLine("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП "
                                  "положительный");
    else if (TestBit(Value, 0))
        text += CrLf + QuotedLine("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП "
                                  "отрицательный");
    return text;
}

QString CheckItemLocalErrorToStr(int Value)
{
    return ValueToText(LocalErrors, Value, Unknown);
}

QString KMServerErrorCodeToStr(int Value)
{
    return ValueToText(ServerErrors, Value, "");
}

// Gives five lines whatever the value, one for each bit. For 3, the first two lines use the "set"
// wording and the other three the "clear" wording.
QString KMServerCheckingStatusToStr(int Value)
{
    QStringList lines;
    for (int bit = 0; bit < 5; ++bit)
        lines.append(QuotedLine(TestBit(Value, bit) ? CheckingStatusBits[bit].set : CheckingStatusBits[bit].clear));
    return lines.join(CrLf);
}

QString ReasonErrorToStr(int Value)
{
    return ValueToText(ReasonErrors, Value, Unknown);
}

QString MCCheckStatusToStr(int Value)
{
    return ValueToText(CheckStates, Value, Unknown);
}

QString MCNotificationStatusToStr(int Value)
{
    return ValueToText(NotificationStates, Value, Unknown);
}

QString MCStorageSizeToStr(int Value)
{
    return ValueToText(StorageSizes, Value, Unknown);
}

TfmFNKTN2::TfmFNKTN2(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFNKTN2"));
    setWindowTitle(QStringLiteral("КТ 2"));
    resize(900, 640);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // Builds a number box that starts at "1". The hint names a driver property; the numerator and
    // denominator pass none, because they are sent as tags.
    auto edit = [this](const char *name, const char *hint) {
        auto *e = new QLineEdit(QStringLiteral("1"), this);
        e->setObjectName(QString::fromLatin1(name));
        if (hint)
            e->setToolTip(QString::fromLatin1(hint));
        SetTypedMaxLength(e, 25);
        return e;
    };

    lbl2 = new QLabel(QStringLiteral("Код товара"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    QFont heading = lbl2->font();
    heading.setBold(true);
    lbl2->setFont(heading);
    lblBarcode = new QLabel(QStringLiteral("Данные штрихкода. Символ 0x1D следует записать как <0x1D>. При вставке в "
                                           "поле ввода заменяется автоматически"),
                            this);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    lblBarcode->setWordWrap(true);

    memBarcode = new TBarcodeMemo(this);
    memBarcode->setObjectName(QStringLiteral("memBarcode"));
    memBarcode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memBarcode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memBarcode->setMinimumHeight(90);
    // The line feed inside the sample becomes a line break of the box. CodeBoxText removes it
    // again, so the part starting with 92 directly follows the separator when the code is sent.
    memBarcode->setPlainText(QString::fromLatin1(SampleCode));

    rbASCII = new QRadioButton(QStringLiteral("Интерпретировать как ASCII"), this);
    rbASCII->setObjectName(QStringLiteral("rbASCII"));
    rbASCII->setChecked(true);
    rbHEX = new QRadioButton(QStringLiteral("Интерпретировать как HEX"), this);
    rbHEX->setObjectName(QStringLiteral("rbHEX"));

    cbItemStatus = new QComboBox(this);
    cbItemStatus->setObjectName(QStringLiteral("cbItemStatus"));
    cbItemStatus->setToolTip(QStringLiteral("ItemStatus"));
    for (const char *s : ItemStatuses)
        cbItemStatus->addItem(QString::fromUtf8(s));
    // No status is chosen at first. PlannedStatus then returns 0 and UpdateForm leaves the measure
    // and quantity controls disabled until the user picks one.
    cbItemStatus->setCurrentIndex(-1);
    cbMeasureUnit = new QComboBox(this);
    cbMeasureUnit->setObjectName(QStringLiteral("cbMeasureUnit"));
    cbMeasureUnit->setToolTip(QStringLiteral("MeasureUnit"));
    edtQuantity = edit("edtQuantity", "Quantity");
    chkDivisionalQuantity = new QCheckBox(QStringLiteral("Дробное кол-во (ФФД 1.2):"), this);
    chkDivisionalQuantity->setObjectName(QStringLiteral("chkDivisionalQuantity"));
    chkDivisionalQuantity->setToolTip(QStringLiteral("DivisionalQuantity"));
    edtNumerator = edit("edtNumerator", nullptr);
    edtDenominator = edit("edtDenominator", nullptr);
    chkOSUSign = new QCheckBox(QStringLiteral("Признак ОСУ"), this);
    chkOSUSign->setObjectName(QStringLiteral("chkOSUSign"));
    chkOSUSign->setToolTip(QStringLiteral("MCOSUSign"));
    chkSeparateKT = new QCheckBox(QStringLiteral("Выделять КТ из КМ"), this);
    chkSeparateKT->setObjectName(QStringLiteral("chkSeparateKT"));

    // Creates the base page's Memo, so it has to run before memResult is set. Both names then
    // refer to the same widget, which is why handlers clear Memo while the layout places
    // memResult.
    CreateReportMemo(MemoMode::ReadOnly);
    memResult = Memo;
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setMinimumHeight(150);

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbASCII);
    modes->addWidget(rbHEX);
    modes->addStretch(1);

    auto *item = new QGridLayout;
    item->setHorizontalSpacing(6);
    item->addWidget(label("Планируемый статус:", cbItemStatus), 0, 0);
    item->addWidget(cbItemStatus, 0, 1, 1, 3);
    item->addWidget(label("Мера количества:", cbMeasureUnit), 1, 0);
    item->addWidget(cbMeasureUnit, 1, 1, 1, 3);
    item->addWidget(label("Количество:", edtQuantity), 2, 0);
    item->addWidget(edtQuantity, 2, 1, 1, 3);
    item->addWidget(chkDivisionalQuantity, 3, 0, 1, 4);
    item->addWidget(label("Числитель:", edtNumerator), 4, 0);
    item->addWidget(edtNumerator, 4, 1);
    item->addWidget(label("Знаменатель:", edtDenominator), 4, 2);
    item->addWidget(edtDenominator, 4, 3);
    item->addWidget(chkOSUSign, 5, 0, 1, 2);
    item->addWidget(chkSeparateKT, 5, 2, 1, 2);
    item->setColumnStretch(1, 1);
    item->setColumnStretch(3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(lbl2);
    left->addWidget(lblBarcode);
    left->addWidget(memBarcode, 1);
    left->addLayout(modes);
    left->addLayout(item);
    left->addWidget(memResult, 2);

    auto *actions = new QGridLayout;
    actions->setSpacing(4);
    // The 7 equals the number of rows in ActionButtons, as the 3 and the 1 further down do for
    // their tables. Look at it when a row is added.
    AddButtonTable(this, actions, ActionButtons, 7);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *reads = new QGridLayout;
    reads->setSpacing(4);
    AddButtonTable(this, reads, ReadButtons, 3);

    edtNotificationNumber = edit("edtNotificationNumber", "NotificationNumber");
    edtCheckSum = edit("edtCheckSum", "CheckSum");
    auto *confirmEdits = new QHBoxLayout;
    confirmEdits->addWidget(label("№", edtNotificationNumber));
    confirmEdits->addWidget(edtNotificationNumber, 1);
    confirmEdits->addWidget(label("CRC", edtCheckSum));
    confirmEdits->addWidget(edtCheckSum, 1);
    auto *confirm = new QGridLayout;
    confirm->setSpacing(4);
    AddButtonTable(this, confirm, ConfirmButtons, 1);

    lbl6 = new QLabel(QStringLiteral("Выгрузка уведомлений на закладке \"Архив ФН\""), this);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    lbl6->setWordWrap(true);

    auto *right = new QVBoxLayout;
    right->addLayout(actions);
    right->addSpacing(4);
    right->addWidget(line);
    right->addSpacing(4);
    right->addLayout(reads);
    right->addLayout(confirmEdits);
    right->addLayout(confirm);
    right->addWidget(lbl6);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    Bind(cbItemStatus, &QComboBox::activated, &TfmFNKTN2::cbItemStatusChange);
    // Unlike activated, toggled is also emitted when code changes the box, so the dependent
    // controls follow such a change as well.
    Bind(chkDivisionalQuantity, &QCheckBox::toggled, &TfmFNKTN2::chkDivisionalQuantityClick);
    Bind(chkOSUSign, &QCheckBox::toggled, &TfmFNKTN2::chkOSUSignClick);

    // The units and the enabled states are set once all controls exist, since UpdateForm touches
    // most of the left side of the page.
    CreateMeasureUnit();
    UpdateForm();
}

void TfmFNKTN2::showEvent(QShowEvent *event)
{
    TReportPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNKTN2::FormShow()
{
    UpdateForm();
}

void TfmFNKTN2::cbItemStatusChange()
{
    UpdateForm();
}

void TfmFNKTN2::chkDivisionalQuantityClick()
{
    UpdateForm();
}

// Separating the product code makes sense only together with the OSU sign. Clearing the sign
// therefore also clears the dependent box, so that a disabled box can't stay ticked.
void TfmFNKTN2::chkOSUSignClick()
{
    const bool osu = chkOSUSign->isChecked();
    chkSeparateKT->setEnabled(osu);
    if (!osu)
        chkSeparateKT->setChecked(false);
}

void TfmFNKTN2::CreateMeasureUnit()
{
    cbMeasureUnit->clear();
    for (const TValueText &m : MeasureUnits)
        cbMeasureUnit->addItem(QString::fromUtf8(m.Text), m.Value);
    cbMeasureUnit->setCurrentIndex(0);
}

// Turns the list index into a status number: no selection (-1) gives 0, the first row gives 1, the
// last gives 7. The value 255 that belongs to the last row is put in by the check handler, not
// here.
int TfmFNKTN2::PlannedStatus() const
{
    return cbItemStatus->currentIndex() + 1;
}

void TfmFNKTN2::UpdateForm()
{
    const int s = PlannedStatus();
    // The statuses whose list texts speak of measured goods or of a part of an item. For them the
    // quantity is entered in one of two ways, and the divisional box decides which: with status 4
    // and the box ticked, the numerator and denominator are open and the plain quantity is closed.
    const bool measured = s == 2 || s == 4 || s == 6;
    const bool fraction = chkDivisionalQuantity->isChecked();
    cbMeasureUnit->setEnabled(measured);
    edtQuantity->setEnabled(measured && !fraction);
    edtNumerator->setEnabled(measured && fraction);
    edtDenominator->setEnabled(measured && fraction);
    // Called directly because changing the status or showing the page doesn't toggle the OSU box,
    // yet its dependent box must match too.
    chkOSUSignClick();
}

// The check hands over only what the ANSI code page holds; the send the
// text as typed.
void TfmFNKTN2::CodeToDriver(bool toAnsi)
{
    QString code = CodeBoxText(memBarcode);
    if (toAnsi)
        code = AnsiToText(TextToAnsi(code));
    TDriver &d = Driver();
    // The two modes fill different driver properties. In HEX mode the text goes over as digits,
    // where a separator is simply written as 1D, so the notation is expanded only for ASCII input.
    if (rbHEX->isChecked())
        d.BarcodeHex = code;
    else
        d.BarCode = NotationToCode(code);
}

// Prints the outcome of the last send or check from the driver's properties, so it must run before
// another command changes them. The caller passes the reason label because the two reports pad it
// to different widths.
void TfmFNKTN2::AddCheckResult(const QString &reasonLabel)
{
    TDriver &d = Driver();
    const int local = d.CheckItemLocalResult;
    // Here -1 means that there is no local result, and then nothing at all is printed.
    if (local == -1)
        return;
    AddText(QStringLiteral("Статус локальной проверки    : ") + QString::number(local));
    AddText(CheckItemLocalResultToStr(local));
    const int error = d.CheckItemLocalError;
    AddText(QStringLiteral("Результат локальной проверки : ") + QString::number(error) + QStringLiteral(", ")
            + CheckItemLocalErrorToStr(error));
    const int type2 = d.MarkingType2;
    AddText(QStringLiteral("Распознанный тип КМ          : ") + QString::number(type2) + QStringLiteral(", ")
            + MarkingTypeToStr2(type2));
    const int server = d.KMServerErrorCode;
    // A -1 here means there is no answer about the online check, so the report ends after the
    // local part.
    if (server == -1)
        return;
    AddText(QStringLiteral("Код ответа ФН на команду онлайн-проверки: ") + QString::number(server)
            + QStringLiteral(", ") + KMServerErrorCodeToStr(server));
    const int status = d.KMServerCheckingStatus;
    // The server code decides how the status is read. With code 0 it is a set of bits: 5 means
    // bits 0 and 2. With code 32 it is a reason number: 5 means a wrong CRC of the data block. For
    // other codes the status isn't printed.
    if (server == 0) {
        AddText(QStringLiteral("Результат проверки КМ        : ") + QString::number(status));
        AddText(KMServerCheckingStatusToStr(status));
        // The same property carried the request tags into the check; at this point it is printed
        // as the server's reply.
        AddText(QStringLiteral("Реквизиты ответа сервера     : ") + d.TLVDataHex);
    } else if (server == 32) {
        AddText(reasonLabel + QString::number(status) + QStringLiteral(", ") + ReasonErrorToStr(status));
    }
}

void TfmFNKTN2::btnFNSendItemBarcodeClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.MCOSUSign = chkOSUSign->isChecked();
    CodeToDriver(false);
    // Must come after CodeToDriver, as it reads the barcode stored there and replaces it with the
    // GTIN alone. An empty GTIN, whether returned or left by a failure, keeps the full code.
    if (chkOSUSign->isChecked() && chkSeparateKT->isChecked()) {
        QString gtin;
        try {
            gtin = GetGTIN(d.BarCode);
        } catch (...) {
            // Whatever fails here, the code goes as it is.
        }
        if (!gtin.isEmpty())
            d.BarCode = gtin;
    }
    // A non-zero result ends the handler with an empty memo, so result properties left from an
    // earlier command aren't shown as if they belonged to this code.
    if (d.FNSendItemBarcode() != 0)
        return;
    AddText(QStringLiteral("Распознанный тип КТ: ") + MarkingTypeToStr(d.MarkingType, d.MarkingTypeEx));
    AddCheckResult(QStringLiteral("Причина ошибки               : "));
}

// Builds the tags that go with the check, passes the code and prints the outcome. Tags are
// prepared first because the helper calls that encode them use the same driver properties as the
// command itself.
void TfmFNKTN2::btnFNCheckItemBarcodeClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.ItemStatus = PlannedStatus();
    // The last list row stands for "status not changed", whose number is 255 and not its position
    // 7.
    if (d.ItemStatus == 7)
        d.ItemStatus = 255;
    // Removes what an earlier command left in the property. Statuses that need no tags would
    // otherwise send that old content along.
    d.TLVDataHex = QString();
    if (d.ItemStatus == 4 || d.ItemStatus == 2) {
        QString tlv;
        d.TagNumber = 2108;
        d.TagType = 0;
        d.TagValueInt = cbMeasureUnit->currentData().toInt();
        Check(d.GetTagAsTLV());
        // Each GetTagAsTLV call puts its result in TLVDataHex, replacing the previous one, so the
        // pieces are gathered in tlv and written back together at the end.
        tlv = d.TLVDataHex;
        d.TagNumber = 1023;
        d.TagType = 11;
        // For a fraction the plain quantity is fixed at 1, and the actual share goes into tag 1291
        // below. For half an item that is quantity 1 with numerator 1 and denominator 2.
        d.TagValueFVLND = chkDivisionalQuantity->isChecked() ? 1.0 : StrToFloat(edtQuantity->text());
        Check(d.GetTagAsTLV());
        tlv += d.TLVDataHex;
        if (chkDivisionalQuantity->isChecked()) {
            d.TagNumber = 1291;
            d.TagType = 8;
            // Opens 1291 as a container; the two FNAddTag calls then put the numerator (1293) and
            // the denominator (1294) into it.
            d.FNBeginSTLVTag();
            d.TagNumber = 1293;
            d.TagType = 3;
            d.TagValueVLN = edtNumerator->text();
            d.FNAddTag();
            d.TagNumber = 1294;
            d.TagType = 3;
            d.TagValueVLN = edtDenominator->text();
            d.FNAddTag();
            // The number and type were overwritten while the inner tags were added. Without
            // setting them again, the next call would encode 1294 instead of the container.
            d.TagNumber = 1291;
            d.TagType = 8;
            Check(d.GetTagAsTLV());
            tlv += d.TLVDataHex;
        }
        // The order is measure, quantity and then, if there is one, the fraction. This must be in
        // place before FNCheckItemBarcode runs.
        d.TLVDataHex = tlv;
    }
    // The check has its own property for the OSU sign; the send uses MCOSUSign for the same box.
    d.MCCheckWithOSU = chkOSUSign->isChecked();
    CodeToDriver(true);
    Check(d.FNCheckItemBarcode());
    AddCheckResult(QStringLiteral("Причина ошибки             : "));
}

// Shared ending of accept and decline: prints the status number and its five bit lines as the
// driver holds them after the command.
void TfmFNKTN2::AddSavedResult()
{
    const int status = Driver().KMServerCheckingStatus;
    AddText(QStringLiteral("Сохраненный результат проверки КМ: ") + QString::number(status));
    AddText(KMServerCheckingStatusToStr(status));
}

void TfmFNKTN2::btnFNAcceptMakringCodeClick()
{
    Memo->clear();
    Check(Driver().FNAcceptMakringCode());
    AddSavedResult();
}

void TfmFNKTN2::btnFNDeclineMarkingCodeClick()
{
    Memo->clear();
    Check(Driver().FNDeclineMarkingCode());
    AddSavedResult();
}

void TfmFNKTN2::btnFNMarkingClearBufferClick()
{
    Memo->clear();
    // Has no result to print, so the memo simply stays empty.
    Check(Driver().FNMarkingClearBuffer());
}

// Prints each state both as a number and as text, so a value missing from the tables can still be
// read. The command flags and the counters have no table and appear as plain numbers.
void TfmFNKTN2::btnFNGetMarkingCodeWorkStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNGetMarkingCodeWorkStatus());
    const int check = d.MCCheckStatus;
    AddText(QStringLiteral("Состояние проверки КМ               : ") + QString::number(check) + QStringLiteral(", ")
            + MCCheckStatusToStr(check));
    const int notification = d.MCNotificationStatus;
    AddText(QStringLiteral("Сост. по форм. уведомления          : ") + QString::number(notification)
            + QStringLiteral(", ") + MCNotificationStatusToStr(notification));
    AddText(QStringLiteral("Флаги разрешения команд работы с КМ : ") + QString::number(d.MCCommandFlags));
    AddText(QStringLiteral("Кол-во сохр. результатов проверки КМ: ") + QString::number(d.MCCheckResultSavedCount));
    AddText(QStringLiteral("Кол-во КМ, вкл. в уведомление о реализации: ") + QString::number(d.MCRealizationCount));
    const int storage = d.MCStorageSize;
    AddText(QStringLiteral("Заполнение области хранения уведомлений   : ") + QString::number(storage)
            + QStringLiteral(", ") + MCStorageSizeToStr(storage));
    AddText(QStringLiteral("Количество уведомлений в очереди: ") + QString::number(d.MessageCount));
}

void TfmFNKTN2::btnFNGetKMServerExchangeStatusClick()
{
    Memo->clear();
    // The report is written by a free function that gets this page as its target, so its lines
    // aren't found in this class.
    AddKMServerExchangeStatus(*this);
}

void TfmFNKTN2::btnFNBeginReadNotificationsClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // The properties printed below describe the queue and its first notification, so they are read
    // only after this call.
    Check(d.FNBeginReadNotifications());
    AddText(QStringLiteral("Количество уведомлений    : ") + QString::number(d.NotificationCount));
    AddText(QStringLiteral("Номер первого уведомления : ") + QString::number(d.NotificationNumber));
    AddText(QStringLiteral("Размер первого уведомления: ") + QString::number(d.NotificationSize));
}

void TfmFNKTN2::btnFNReadNotificationBlockClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNReadNotificationBlock());
    AddText(QStringLiteral("Номер текущего уведомления   : ") + QString::number(d.NotificationNumber));
    AddText(QStringLiteral("Смещение текущего уведомления: ") + QString::number(d.DataOffset));
    AddText(QStringLiteral("Размер текущего уведомления  : ") + QString::number(d.NotificationSize));
    // The driver hands the block over as text. It is converted back to bytes first, so that the
    // dump shows two hex digits for each byte of data and not for characters.
    AddText(QStringLiteral("Блок данных                  : ") + CrLf
            + QString::fromLatin1(StrToHex(TextToAnsi(d.DataBlock))));
}

// Reads a complete notification in one go, where the two buttons above work step by step.
void TfmFNKTN2::btnReadNotificationClick()
{
    Memo->clear();
    int number = 0;
    QByteArray data;
    int crc = 0;
    // On false, the handler leaves the memo empty and keeps the number and checksum already in the
    // confirmation boxes.
    if (!ReadNotification(number, data, crc))
        return;
    AddText(QStringLiteral("Уведомление: ") + QString::number(number));
    AddText(QStringLiteral("CRC: ") + QString::number(crc));
    AddText(QStringLiteral("Данные:"));
    AddText(QString::fromLatin1(StrToHex(data)));
    // Fills the confirmation boxes with the values just read, so that the confirm button can be
    // pressed next without retyping them.
    edtNotificationNumber->setText(QString::number(number));
    edtCheckSum->setText(QString::number(crc));
}

void TfmFNKTN2::btnFNConfirmNotificationReadClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // Both boxes are parsed before either driver property is written, so a number that can't be
    // parsed doesn't leave the driver with one new and one old value.
    const int number = StrToInt(edtNotificationNumber->text());
    const int checkSum = StrToInt(edtCheckSum->text());
    d.NotificationNumber = number;
    d.CheckSum = checkSum;
    Check(d.FNConfirmNotificationRead());
}
