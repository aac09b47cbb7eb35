/*
 * Builds a page of service buttons from one table of rows and runs each as a raw driver command, a
 * write to the service table or a handler of its own. Table writes temporarily swap the driver's
 * password for a service password kept in protected form in the registry. A hidden panel holds
 * developer tools: a tree of tags, a long-data exchange and an encryption call. AddTagToTree
 * builds the tree under a single STLV root, and BuildTagsStructute walks it from FRoot, passing
 * each parent's handle down to its children before the final send. Nodes report their deletion to
 * the page, so FRoot does not outlive them.
 */
#include "testbench/pages/device/fmuExtendedService.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/ControlParams.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/tagsetting.h"

namespace {

// Not a device's password: the real one is set in the setting.
constexpr int DefaultServiceWritePassword = 0;
// The value's name is shared by ServiceWritePassword and SetServiceWritePassword; changing it
// makes a stored password unreachable and brings back the default.
const QString ServicePasswordName = QStringLiteral("ServicePassword");

constexpr int ServiceTable = 10;

// One button of the page: a service-table switch (Field, Value), a raw
// command (Command, six bytes in hex) or a handler of its own.
struct TServiceRow
{
    const char *Name;
    const char *Caption;
    const char *Hint;
    int Field;
    int Value;
    const char *Command;
    void (TfmExtendedService::*Handler)();
};

const char *const WorkaroundHint =
    "Обход спорадической ошибки (48) ФН с номерами 996044050x.\n"
    "Для ФН серии 7x достаточно обновить прошивку ФН.\n"
    "Требуется прошивка ККТ от 15.06.22 и новее\n"
    "и подписка на обновления\n"
    "на 3 квартал 2022 года.";

// The array order is the order of the buttons. The constructor tests Handler first, then Command,
// and takes a row with neither as a table write of Value to Field; a row with a handler or a
// command leaves both numbers at 0. The names matter too: besideButton looks up three of the
// buttons by them.
const TServiceRow Rows[] = {
    {"btnSetDFU", "Перейти в режим DFU", nullptr, 0, 0, "FEED00000000", nullptr},
    {"btnFormatSD", "Отформатировать карту SD", nullptr, 0, 0, "FE0400000000", nullptr},
    {"SetLastFDDate", "Установить дату последнего ФД", "Требуется прошивка 23.04.21 и новее", 0, 0, "FEE2", nullptr},
    {"btnEnableWorkaroundBugFN", "Включить обход бага ФН 996044050x", WorkaroundHint, 14, 1, nullptr, nullptr},
    {"DisableWorkaroundBugFN", "Выключить обход бага ФН", nullptr, 14, 0, nullptr, nullptr},
    {"btnEnable100Mbit", "Включить 100 Мбит", "Требуется прошивка 04.10.22 и новее", 0, 0, "FE0E01010000", nullptr},
    {"btnDisable100Mbit", "Выключить 100 Мбит", nullptr, 0, 0, "FE0E01000000", nullptr},
    {"btnSetNarrowTape", "Включить узкую ленту", nullptr, 7, 1, nullptr, nullptr},
    {"btnSetWideTape", "Включить широкую ленту", nullptr, 7, 0, nullptr, nullptr},
    {"btnSetFNTimeout2sec", "Установить таймаут ФН 2 сек", "Для быстрой работы аппарата без ФН", 10, 2, nullptr, nullptr},
    {"btnSetFNTimeout30sec", "Установить таймаут ФН 30 сек", nullptr, 10, 30, nullptr, nullptr},
    {"btnSetLogging", "Записать настройку логирования", nullptr, 0, 0, nullptr, &TfmExtendedService::btnSetLoggingClick},
    {"btnGetFwVersion", "Запрос версии прошивки платы", "Только для аппаратов с Устройством Модернизации", 0, 0,
     nullptr, &TfmExtendedService::btnGetFwVersionClick},
    {"btnDecreaseReceiptSensorSensitive", "Понизить чувств. датчика чековой ленты", nullptr, 11, 50, nullptr, nullptr},
    {"btnResetReceiptSensorSensitive", "Вернуть значение чувств. датчика чеков. ленты", nullptr, 11, 130, nullptr,
     nullptr},
    {"btnFNOSUSupport", "Поддержка ФН-ом ОСУ:", nullptr, 0, 0, nullptr, &TfmExtendedService::btnFNOSUSupportClick},
};

// Equals the number of rows in the table, so the buttons fit one column; the constructor also puts
// the vertical stretch in the grid row with this index, just below them.
constexpr int RowsPerColumn = 16;

// A two-byte command is a prefix that gets the four bytes of LastFDDateKey appended, which makes
// six; any other length goes out as it stands. "FEE2" is the one row completed this way.
QByteArray CommandBytes(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return bytes.size() == 2 ? bytes + TfmExtendedService::LastFDDateKey : bytes;
}

// The encryption test's input: Base64 of 1281 fixed bytes, 1708 characters.
QString EncryptTestText()
{
    // 1281 is divisible by 3, so the Base64 text needs no padding: 427 groups of 3 bytes become
    // 427 groups of 4 characters. The mask below keeps the sequence within a byte: index 7 gives
    // 270, stored as 14.
    QByteArray data(1281, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 37 + 11) & 0xFF);
    return QString::fromLatin1(data.toBase64());
}

// The long-data memos' initial text: A to Y over and over, 34 to a line.
QString LongDataText()
{
    QString letters;
    for (int i = 0; i < 450; ++i)
        letters += QChar(u'A' + i % 25);
    QStringList lines;
    // 450 letters make 13 full lines and a last one of 8. As 34 is not a multiple of 25, each line
    // starts at a different letter, the second one at J, so a lost or swapped line is easy to see.
    for (int i = 0; i < letters.size(); i += 34)
        lines << letters.mid(i, 34);
    return lines.join(QLatin1Char('\n'));
}

// A tree node owning its tag; its deletion tells the page.
class TTagItem : public QTreeWidgetItem
{
public:
    TTagItem(TfmExtendedService *page, const TTagRecord &record) : FPage(page), Record(record) {}
    // Runs before the base destructor deletes the children, so a parent reports before its
    // children do. The page must still be a complete object at that point, which is why its
    // destructor clears the tree itself.
    ~TTagItem() override
    {
        if (FPage)
            FPage->TagsTreeDeletion(this);
    }

    TfmExtendedService *FPage;
    TTagRecord Record;
};

// An item can be expanded only once it belongs to a tree, so this is called after the new node has
// been attached.
void ExpandAll(QTreeWidgetItem *node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandAll(node->child(i));
}

void ShowError(const QString &text, QWidget *parent)
{
    MessageDlg(text, mtError, mbOK, parent);
}

} // namespace

// Completes the two-byte command in CommandBytes; it must stay four bytes long for the result to
// have six.
const QByteArray TfmExtendedService::LastFDDateKey = QByteArray::fromHex("12345678");

// Returns the default when the key does not open, the value is missing or empty, it cannot be
// unprotected, or the plain text is not a whole number. Callers therefore cannot tell a missing
// setting from a damaged one. The key is opened read-only, so asking for the password never
// creates it.
int ServiceWritePassword()
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(TestBenchParamKey()))
        return DefaultServiceWritePassword;
    const QByteArray stored = reg.ReadBinaryData(ServicePasswordName, QByteArray());
    if (stored.isEmpty())
        return DefaultServiceWritePassword;
    const auto plain = UnprotectData(stored);
    bool ok = false;
    // ok stays false when there is no plain text, because toInt is then not called; a stored 0 is
    // thus told apart from a failure.
    const int password = plain ? QString::fromLatin1(*plain).toInt(&ok) : 0;
    return ok ? password : DefaultServiceWritePassword;
}

// Stores the number as decimal text in protected form, the format ServiceWritePassword expects
// back. The key is created if needed; when it cannot be opened, nothing is stored.
void SetServiceWritePassword(int password)
{
    TRegistry reg;
    if (reg.OpenKey(TestBenchParamKey(), true))
        reg.WriteBinaryData(ServicePasswordName, ProtectData(QByteArray::number(password)));
}

TfmExtendedService::TfmExtendedService(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmExtendedService"));
    setWindowTitle(QStringLiteral("Расширенное"));

    cbLogSettings = new QComboBox(this);
    cbLogSettings->setObjectName(QStringLiteral("cbLogSettings"));
    cbLogSettings->setEditable(true);
    // Typed text is never added to the list, so the positions 0 to 3 stay equal to the digits the
    // items begin with. btnSetLoggingClick writes the position itself as the setting, so new items
    // must keep that match.
    cbLogSettings->setInsertPolicy(QComboBox::NoInsert);
    cbLogSettings->addItems({QStringLiteral("0 - Выключено "), QStringLiteral("1 - COM порт "),
                             QStringLiteral("2 - По сети "), QStringLiteral("3 - На SD")});
    cbLogSettings->setCurrentIndex(0);
    edtFwVersion = new QLineEdit(this);
    edtFwVersion->setObjectName(QStringLiteral("edtFwVersion"));
    edtFwVersion->setReadOnly(true);
    edtOSUSupport = new QLineEdit(this);
    edtOSUSupport->setObjectName(QStringLiteral("edtOSUSupport"));
    edtOSUSupport->setReadOnly(true);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    QList<QPushButton *> buttons;
    for (const TServiceRow &row : Rows) {
        QPushButton *button = CreateTableButton(this, row.Name, row.Caption, row.Hint);
        if (row.Handler) {
            BindAction(button, &QPushButton::clicked, row.Handler);
        } else if (row.Command) {
            // The bytes are worked out once here and captured by value, as the click comes long
            // after the loop has ended.
            const QByteArray bytes = CommandBytes(row.Command);
            BindAction(button, &QPushButton::clicked, [this, bytes] { Check(Driver().SendCommand(bytes)); });
        } else {
            const int field = row.Field;
            const int value = row.Value;
            BindAction(button, &QPushButton::clicked,
                       [this, field, value] { SetServiceTableValue(ServiceTable, field, value); });
        }
        buttons.append(button);
    }
    LayOutTableButtons(grid, buttons, RowsPerColumn);
    // The logging target and the two answers beside their buttons.
    auto besideButton = [&](const char *name, QWidget *w) {
        int index = grid->indexOf(ButtonByName(this, name));
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        grid->addWidget(w, row, column + 1);
    };
    besideButton("btnSetLogging", cbLogSettings);
    besideButton("btnGetFwVersion", edtFwVersion);
    besideButton("btnFNOSUSupport", edtOSUSupport);
    // Room for the longest answer text.
    grid->setColumnMinimumWidth(1, edtOSUSupport->fontMetrics().horizontalAdvance(
                                       OsuSupportValueToString(0)) + 16);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(RowsPerColumn, 1);

    // Must come before the layout below, which takes pnlTools.
    CreateTools();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pnlTools);
    layout->addStretch(1);
}

TfmExtendedService::~TfmExtendedService()
{
    // The nodes go while the page is whole: their deletion reaches it.
    TagsTree->clear();
}

void TfmExtendedService::CreateTools()
{
    pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));

    TagsTree = new QTreeWidget(pnlTools);
    TagsTree->setObjectName(QStringLiteral("TagsTree"));
    TagsTree->setHeaderHidden(true);
    TagsTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TagsTree->setIndentation(19);
    TagsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = new QMenu(TagsTree);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    AddTagPopMenu = PopupMenu->addAction(QStringLiteral("Добавить"));
    AddTagPopMenu->setObjectName(QStringLiteral("AddTagPopMenu"));
    // The position arrives in the viewport's coordinates, so it is mapped through the viewport and
    // not through the tree.
    connect(TagsTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(TagsTree->viewport()->mapToGlobal(pos)); });
    Bind(AddTagPopMenu, &QAction::triggered, &TfmExtendedService::AddTagToTree);

    auto newButton = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), pnlTools);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    AddTagBtn = newButton("AddTagBtn", "Добавить тег");
    ClearTagsBtn = newButton("ClearTagsBtn", "Очистить");
    SerndBtn = newButton("SerndBtn", "Отправить");
    Button1 = newButton("Button1", "Отправить длинную строку");
    Button2 = newButton("Button2", "Encrypt");
    Bind(AddTagBtn, &QPushButton::clicked, &TfmExtendedService::AddTagToTree);
    Bind(ClearTagsBtn, &QPushButton::clicked, &TfmExtendedService::ClearTagsBtnClick);
    Bind(SerndBtn, &QPushButton::clicked, &TfmExtendedService::BuildTagsStructute);
    Bind(Button1, &QPushButton::clicked, &TfmExtendedService::Button1Click);
    Bind(Button2, &QPushButton::clicked, &TfmExtendedService::Button2Click);

    Label1 = new QLabel(QStringLiteral("Данные для отправки"), pnlTools);
    Label1->setObjectName(QStringLiteral("Label1"));
    DataToSendMemo = new QPlainTextEdit(LongDataText(), pnlTools);
    DataToSendMemo->setObjectName(QStringLiteral("DataToSendMemo"));
    DataToSendMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label2 = new QLabel(QStringLiteral("Полученные данные"), pnlTools);
    Label2->setObjectName(QStringLiteral("Label2"));
    ReceiveDataMemo = new QPlainTextEdit(pnlTools);
    ReceiveDataMemo->setObjectName(QStringLiteral("ReceiveDataMemo"));
    ReceiveDataMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *tagButtons = new QHBoxLayout;
    tagButtons->addWidget(AddTagBtn);
    tagButtons->addWidget(ClearTagsBtn);
    tagButtons->addWidget(SerndBtn);
    auto *memos = new QGridLayout;
    memos->addWidget(Label1, 0, 0);
    memos->addWidget(DataToSendMemo, 1, 0);
    memos->addWidget(Label2, 0, 1);
    memos->addWidget(ReceiveDataMemo, 1, 1);
    auto *memoButtons = new QHBoxLayout;
    memoButtons->addWidget(Button1);
    memoButtons->addWidget(Button2);
    auto *tools = new QVBoxLayout(pnlTools);
    tools->addWidget(TagsTree);
    tools->addLayout(tagButtons);
    tools->addLayout(memos);
    tools->addLayout(memoButtons);
    // Developer tools: nothing on the page shows them.
    pnlTools->setVisible(false);
}

// Writes one integer to row 1 of the table. The field's structure is read first, with the driver's
// usual password, and just the write itself uses the service password. Table, row, field and value
// have to be set before both calls, which take them from the driver's properties.
void TfmExtendedService::SetServiceTableValue(int Table, int Field, int Value)
{
    TDriver &d = Driver();
    auto s = d.session();
    const int password = d.Password;
    // Puts the usual password back on every way out, including an exception from a failed check.
    // Being declared after the session object, it is destroyed first, so the password is restored
    // while the session is still held.
    const auto restore = qScopeGuard([&] { d.Password = password; });
    d.TableNumber = Table;
    d.RowNumber = 1;
    d.FieldNumber = Field;
    d.ValueOfFieldInteger = Value;
    Check(d.GetFieldStruct());
    d.Password = ServiceWritePassword();
    Check(d.WriteTable());
}

// Values other than the three known ones are printed as unsigned decimals with a note: 2 gives "2,
// Неизвестное значение". The constructor also uses the text for 0 to size the answer column.
QString TfmExtendedService::OsuSupportValueToString(int64_t Value)
{
    switch (Value) {
    case 0: return QStringLiteral("0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
    case 1: return QStringLiteral("0x01, ФН поддерживает ОСУ и ОСУ активна");
    case 255: return QStringLiteral("0xFF, ФН не поддерживает ОСУ");
    default: return QString::number(quint64(Value)) + QStringLiteral(", Неизвестное значение");
    }
}

void TfmExtendedService::btnSetLoggingClick()
{
    // The position in the list is the value written to field 15: the entry beginning with "2" is
    // found at position 2.
    SetServiceTableValue(ServiceTable, 15, cbLogSettings->findText(cbLogSettings->currentText()));
}

void TfmExtendedService::btnGetFwVersionClick()
{
    // Cleared before the request, so that a failure leaves the field empty and not with the
    // previous answer.
    edtFwVersion->clear();
    QByteArray answer;
    Check(Driver().SendCommand(QByteArray::fromHex("FEEB00000000"), answer));
    // The first two bytes of the answer are skipped and the rest is shown as text; an answer of
    // two bytes or fewer gives an empty field.
    edtFwVersion->setText(Trim2(AnsiToText(answer.mid(2))));
}

void TfmExtendedService::btnFNOSUSupportClick()
{
    edtOSUSupport->clear();
    QByteArray answer;
    Check(Driver().SendCommand(QByteArray::fromHex("FE0F02000000"), answer));
    // As with the firmware version, the value starts after the first two bytes; all the bytes that
    // remain are read as one number.
    const QByteArray data = answer.mid(2);
    edtOSUSupport->setText(OsuSupportValueToString(BinToInt(data, 1, int(data.size()))));
}

// Gives null for a null node or one that is not a TTagItem. The pointer leads into the node
// itself, so it is valid only as long as the node, and changes made through it stay in the tree.
TTagRecord *TfmExtendedService::RecordOf(QTreeWidgetItem *Node)
{
    auto *item = dynamic_cast<TTagItem *>(Node);
    return item ? &item->Record : nullptr;
}

// Any node's deletion drops the root pointer, not just the root's. This suits clearing the whole
// tree; code that removes a single child would have to set FRoot again.
void TfmExtendedService::TagsTreeDeletion(QTreeWidgetItem *)
{
    FRoot = nullptr;
}

// Asks for a tag in the setting form and adds it as the root of an empty tree or as a child of the
// selected node. The root and every parent have to be STLV, since ProcessItem descends into that
// kind alone. All checks and number conversions come before the node is created, so a refused or
// failed entry leaves the tree as it was.
void TfmExtendedService::AddTagToTree()
{
    if (!TagSettingForm || TagSettingForm->exec() != QDialog::Accepted)
        return;
    const bool empty = TagsTree->topLevelItemCount() == 0;
    // The position in the combo box serves directly as the kind, so its items must be in the order
    // of the tk constants.
    const int kind = TagSettingForm->TagTypeCombo->currentIndex();
    if (empty && kind != TTagSettingForm::tkSTLV) {
        ShowError(QStringLiteral("Only STLV tag is root."), this);
        return;
    }
    QTreeWidgetItem *selected = TagsTree->currentItem();
    // In a tree with extended selection the current item may be unselected, for example after a
    // Ctrl+click. The first selected item then takes its place as the parent.
    if (selected && !selected->isSelected())
        selected = nullptr;
    if (!selected && !TagsTree->selectedItems().isEmpty())
        selected = TagsTree->selectedItems().first();
    if (!empty && !selected) {
        ShowError(QStringLiteral("Need select item."), this);
        return;
    }
    if (!empty && RecordOf(selected)->Kind != TTagSettingForm::tkSTLV) {
        ShowError(QStringLiteral("Only STVL tag may be is parent."), this);
        return;
    }

    const QString numberText = TagSettingForm->TagNuberEdit->text();
    const QString typeText = TagSettingForm->TagTypeCombo->currentText();
    const QString valueText = TagSettingForm->TagValueEdit->text();
    TTagRecord record;
    record.Number = StrToInt(numberText);
    record.Kind = uint8_t(empty ? TTagSettingForm::tkSTLV : kind);
    // Number 1059 with the type text X gives "1059 [X]"; kinds that carry a value add ": " and the
    // value. An STLV node has no value of its own, just children.
    QString caption = QStringLiteral("%1 [%2]").arg(numberText, typeText);
    if (record.Kind == TTagSettingForm::tkVLN || record.Kind == TTagSettingForm::tkByte) {
        record.IntValue = StrToInt(valueText);
        caption += QStringLiteral(": ") + valueText;
    } else if (record.Kind == TTagSettingForm::tkText) {
        // At most 255 characters are stored, while the caption shows the text in full.
        record.TextValue = TextToAnsi(valueText.left(255));
        caption += QStringLiteral(": ") + valueText;
    }

    TUpdateSuspender suspend(TagsTree);
    auto *item = new TTagItem(this, record);
    item->setText(0, caption);
    if (empty) {
        TagsTree->addTopLevelItem(item);
        FRoot = item;
        return;
    }
    selected->addChild(item);
    if (FRoot)
        ExpandAll(FRoot);
}

// Sends a node and everything below it to the driver, parents first. TagID carries the parent's
// handle into the driver and, after FNBeginSTLVTag, the handle of the new node out of it. Kinds
// other than STLV set their type and value and end in FNAddTag.
void TfmExtendedService::ProcessItem(QTreeWidgetItem *Node, int ParentHandle)
{
    TTagRecord &record = *RecordOf(Node);
    TDriver &d = Driver();
    // Set again for each node, because a nested STLV sibling processed earlier has left its own
    // handle there.
    d.TagID = ParentHandle;
    d.TagNumber = record.Number;
    switch (record.Kind) {
    case TTagSettingForm::tkSTLV:
        d.FNBeginSTLVTag();
        // Kept in the record, since the children overwrite the driver's TagID. With a root handle
        // of 5, each direct child is called with 5, even after a sibling has received 6.
        record.Handle = d.TagID;
        for (int i = 0; i < Node->childCount(); ++i)
            ProcessItem(Node->child(i), record.Handle);
        return;
    case TTagSettingForm::tkVLN:
        d.TagType = 3;
        // The value goes out as unsigned decimal text, so -1 becomes 4294967295.
        d.TagValueVLN = QString::number(uint32_t(record.IntValue));
        d.TagValueLength = 6;
        break;
    case TTagSettingForm::tkByte:
        d.TagType = 0;
        d.TagValueInt = record.IntValue;
        break;
    default:
        d.TagType = 7;
        d.TagValueStr = AnsiToText(record.TextValue);
        break;
    }
    d.FNAddTag();
}

void TfmExtendedService::BuildTagsStructute()
{
    if (!FRoot)
        ShowError(QStringLiteral("Tags tree is empty."), this);
    TDriver &d = Driver();
    // One session spans the whole walk and the send, because the nodes pass handles and values
    // through the driver's shared properties.
    auto s = d.session();
    // The root has no parent, so its parent handle is 0.
    if (FRoot)
        ProcessItem(FRoot, 0);
    Check(d.FNSendSTLVTag());
}

void TfmExtendedService::ClearTagsBtnClick()
{
    TUpdateSuspender suspend(TagsTree);
    // FRoot needs no reset here: the deleted nodes do that through TagsTreeDeletion.
    TagsTree->clear();
}

void TfmExtendedService::Button1Click()
{
    QString text = DataToSendMemo->toPlainText();
    // The memo separates lines with a bare line feed, while the driver is given CR LF pairs; the
    // answer is converted back before it is shown.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    int code = 0;
    QString received;
    {
        TDriver &d = Driver();
        auto s = d.session();
        // The round trip through the ANSI code page reduces the text to what that code page can
        // hold.
        d.LongData = AnsiToText(TextToAnsi(text));
        code = d.SendLongData();
        // Copied out inside the block, so that the session is released before the error box, which
        // waits for the user, or the memo update. On a nonzero code the memo keeps its previous
        // text.
        received = d.LongData;
    }
    if (code != 0) {
        ShowError(QStringLiteral("Error"), this);
        return;
    }
    received.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ReceiveDataMemo->setPlainText(received);
}

void TfmExtendedService::Button2Click()
{
    TDriver &d = Driver();
    auto s = d.session();
    d.EncryptData = EncryptTestText();
    d.Encrypt();
}
