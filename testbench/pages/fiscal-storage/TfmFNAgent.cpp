/*
 * Sends the agent's sign, the agent's data and the supplier's data as tags, either for a receipt
 * position or for the whole document. The radio pair decides: three of the button handlers ask
 * PositionMode and take the Position or the Document route. For data, the position route gathers a
 * group's fields in one structure, in the fixed order begin, add, send, while the document route
 * sends each field as a tag of its own. Text fields of both routes end in StringTag, which fills
 * the shared driver's tag fields and checks the result. Phone fields pass through SplitItems first
 * and become repeated tags.
 */
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shared/BinUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"

namespace {

enum : int {
    // The two sign tags carry the same value: 1222 goes with a position, 1057 with the document.
    TAG_AGENT_SIGN_POSITION = 1222,
    TAG_AGENT_SIGN_DOCUMENT = 1057,
    TAG_AGENT_DATA = 1223,
    TAG_SUPPLIER_DATA = 1224,
    TAG_SUPPLIER_PHONE = 1171,
    TAG_SUPPLIER_NAME = 1225,
    TAG_SUPPLIER_INN = 1226,
};

// The type goes with the driver field that holds the value: the sign is a byte in TagValueInt,
// everything else is text in TagValueStr.
enum : int { TAG_TYPE_BYTE = 0, TAG_TYPE_STRING = 7 };

// The index is also the bit number in the sign byte, from bit 0 for the first caption to bit 6 for
// the last, so a new order would change what is sent.
const char *const AgentCaptions[7] = {"Банк. пл. агент", "Банк. пл. субагент", "Пл. агент", "Пл. субагент",
                                      "Поверенный", "Комиссионер", "Агент"};

using T = TfmFNAgent;
// The constructor takes the created buttons by index, so the order here has to match its
// assignments.
const TButtonRow<T> Buttons[] = {
    {"btnFNSendAgentSign", "Передать признак агента", nullptr, &T::btnFNSendAgentSignClick},
    {"btnSendAgentData", "Передать данные агента", nullptr, &T::btnSendAgentDataClick},
    {"btnSendSupplierINN", "Передать ИНН поставщика", nullptr, &T::btnSendSupplierINNClick},
    {"btnSendSupplierData", "Передать данные поставщика", nullptr, &T::btnSendSupplierDataClick},
};

// Takes the space and every control character below it as blank, tabs and line breaks included. A
// no-break space, 160, is not blank.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The two bounds stop at each other, so a text of nothing but blanks gives an empty string.
QString TrimBlanks(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && IsBlank(s[first]))
        ++first;
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.mid(first, last - first);
}

} // namespace

namespace FNAgent {

// Splits at commas and at blanks alike, so "123, 456" and "123 456" both give two items; quotes
// keep commas and blanks inside an item. An empty or blank text gives an empty list. Two commas in
// a row give an empty item between them: "1,,2" becomes 1, an empty item and 2.
QStringList SplitItems(const QString &Text)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(Text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (Text[i] == QLatin1Char('"')) {
            ++i;
            // When the closing quote is missing, the item takes the rest of the text.
            while (i < n) {
                if (Text[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote: "a ""b""" is read
                    // as a "b".
                    if (i + 1 < n && Text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            const qsizetype start = i;
            // The item can be empty only when it starts at a comma. That comma is consumed below,
            // so each round still moves forward and the loop ends.
            while (i < n && Text[i] != QLatin1Char(',') && !IsBlank(Text[i]))
                ++i;
            item = Text.mid(start, i - start);
        }
        // Changes quoted items only, since an unquoted one holds no blanks: " 12 " in quotes
        // becomes 12.
        items.append(TrimBlanks(item));
        skipBlanks();
        if (i < n && Text[i] == QLatin1Char(',')) {
            ++i;
            // The outer loop would end here without noting the item after the comma: "12," gives
            // 12 and an empty item.
            if (i == n) {
                items.append(QString());
                break;
            }
            skipBlanks();
        }
    }
    return items;
}

} // namespace FNAgent

TfmFNAgent::TfmFNAgent(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNAgent"));
    setWindowTitle(QStringLiteral("Агент"));
    resize(800, 560);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pnlContent"));

    rbTagsPosition = new QRadioButton(QStringLiteral("Передавать теги в составе позиции"), content);
    rbTagsPosition->setObjectName(QStringLiteral("rbTagsPosition"));
    // Set before the toggled signals are connected, so no handler runs yet; the UpdateView at the
    // end of the constructor sets the first state.
    rbTagsPosition->setChecked(true);
    rbTagsDocument = new QRadioButton(QStringLiteral("Передавать теги в составе документа"), content);
    rbTagsDocument->setObjectName(QStringLiteral("rbTagsDocument"));

    auto *signs = new QGridLayout;
    signs->setHorizontalSpacing(8);
    signs->setVerticalSpacing(4);
    for (int i = 0; i < 7; ++i) {
        chkAgent[i] = new QCheckBox(QString::fromUtf8(AgentCaptions[i]), content);
        chkAgent[i]->setObjectName(QStringLiteral("chkAgent%1").arg(i));
        // Four boxes to a line: index 5 lands in row 1, column 1.
        signs->addWidget(chkAgent[i], i / 4, i % 4);
    }

    // A field's row: its label, the edit and the use box without caption.
    auto fieldRow = [](QGridLayout *grid, int row, const char *label, QLineEdit *&edit, QCheckBox *&use,
                       const QString &tag, int maxLength, QWidget *parent) {
        edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edt") + tag);
        // A limit of 0 leaves the edit's default in place. The phone fields use it, as they may
        // hold several numbers.
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        use = new QCheckBox(parent);
        use->setObjectName(QStringLiteral("chkUse") + tag);
        use->setChecked(true);
        auto *caption = new QLabel(QString::fromUtf8(label), parent);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(use, row, 2);
    };

    auto *agentBox = new QGroupBox(QStringLiteral("Данные агента"), content);
    agentBox->setObjectName(QStringLiteral("gbAgentData"));
    auto *agentGrid = new QGridLayout(agentBox);
    agentGrid->setVerticalSpacing(4);
    fieldRow(agentGrid, 0, "Тел. оператора перевода*:", edt1075, chkUse1075, QStringLiteral("1075"), 0, agentBox);
    fieldRow(agentGrid, 1, "Опер. плат. агента:", edt1044, chkUse1044, QStringLiteral("1044"), 24, agentBox);
    fieldRow(agentGrid, 2, "Тел. плат. агента*:", edt1073, chkUse1073, QStringLiteral("1073"), 0, agentBox);
    fieldRow(agentGrid, 3, "Тел. опер. по приему плат.*:", edt1074, chkUse1074, QStringLiteral("1074"), 0, agentBox);
    fieldRow(agentGrid, 4, "Наим. операт. перевода:", edt1026, chkUse1026, QStringLiteral("1026"), 64, agentBox);
    fieldRow(agentGrid, 5, "Адр. операт. перевода:", edt1005, chkUse1005, QStringLiteral("1005"), 256, agentBox);
    fieldRow(agentGrid, 6, "ИНН операт. перевода:", edt1016, chkUse1016, QStringLiteral("1016"), 12, agentBox);
    agentGrid->setColumnStretch(1, 1);

    // The supplier's INN has a name of its own and its use box the tag's.
    auto *innLine = new QGridLayout;
    fieldRow(innLine, 0, "ИНН поставщика:", edtSupplierINN, chkUse1226, QStringLiteral("1226"), 12, content);
    edtSupplierINN->setObjectName(QStringLiteral("edtSupplierINN"));
    innLine->setColumnStretch(1, 1);
    // In line with the fields inside the two groups.
    const QMargins inside = agentGrid->contentsMargins();
    innLine->setContentsMargins(inside.left() + 2, 0, inside.right() + 2, 0);

    auto *supplierBox = new QGroupBox(QStringLiteral("Данные поставщика"), content);
    supplierBox->setObjectName(QStringLiteral("gbSupplierData"));
    auto *supplierGrid = new QGridLayout(supplierBox);
    supplierGrid->setVerticalSpacing(4);
    fieldRow(supplierGrid, 0, "Тел. поставщика*:", edt1171, chkUse1171, QStringLiteral("1171"), 0, supplierBox);
    fieldRow(supplierGrid, 1, "Наим. поставщика:", edt1225, chkUse1225, QStringLiteral("1225"), 256, supplierBox);
    supplierGrid->setColumnStretch(1, 1);

    // The labels of the three parts share one width, so their edits line up.
    int labelWidth = 0;
    // Has to run after the three parts have their labels and before the note is created. The
    // search takes in every label under content, and the note's long text would otherwise widen
    // the label column.
    const QList<QLabel *> labels = content->findChildren<QLabel *>();
    for (QLabel *label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QGridLayout *grid : {agentGrid, innLine, supplierGrid}) {
        grid->setColumnMinimumWidth(0, labelWidth);
        grid->setHorizontalSpacing(6);
    }

    auto *note = new QLabel(QStringLiteral("* Можно указать несколько телефонных номеров, разделив их запятой"), content);
    note->setObjectName(QStringLiteral("lblNote"));

    auto *modes = new QVBoxLayout;
    modes->setSpacing(2);
    modes->addWidget(rbTagsPosition);
    modes->addWidget(rbTagsDocument);

    // Each button at the right of the part it sends.
    auto *grid = new QGridLayout(content);
    grid->setHorizontalSpacing(12);
    grid->addLayout(modes, 0, 0, 1, 2);
    grid->addLayout(signs, 1, 0);
    grid->addWidget(agentBox, 2, 0);
    grid->addLayout(innLine, 3, 0);
    grid->addWidget(supplierBox, 4, 0);
    grid->addWidget(note, 5, 0, 1, 2);
    const QList<QPushButton *> created = AddButtonTable(this, grid, Buttons, 6);
    btnFNSendAgentSign = created[0];
    btnSendAgentData = created[1];
    btnSendSupplierINN = created[2];
    btnSendSupplierData = created[3];
    for (QPushButton *b : created)
        grid->setAlignment(b, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(6, 1);

    SetScrolledContent(this, content);

    for (QRadioButton *rb : {rbTagsPosition, rbTagsDocument})
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            // One click toggles both radio buttons, one off and one on. Reacting only to the one
            // switched on updates the view once.
            if (checked)
                Guard([this] { rbTagsDocumentClick(); });
        });
    UpdateView();
}

void TfmFNAgent::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNAgent::FormShow()
{
    UpdateView();
}

void TfmFNAgent::rbTagsDocumentClick()
{
    UpdateView();
}

void TfmFNAgent::UpdateView()
{
    const bool position = PositionMode();
    // These belong to data without a document route: SendSupplierDataDocument sends the phones
    // alone, and the INN goes out through the position operation. The agent's fields stay enabled,
    // as both modes send them.
    for (QWidget *w : std::initializer_list<QWidget *>{edtSupplierINN, btnSendSupplierINN, edt1225, chkUse1225})
        w->setEnabled(position);
}

bool TfmFNAgent::PositionMode() const
{
    // The two radio buttons share a parent and exclude each other, so asking one of them is
    // enough.
    return rbTagsPosition->isChecked();
}

QList<TfmFNAgent::AgentField> TfmFNAgent::AgentFields() const
{
    // The order here is the order of sending. The last value of an entry marks a phone field,
    // whose text may hold several items.
    return {{1075, edt1075, chkUse1075, true},  {1044, edt1044, chkUse1044, false}, {1073, edt1073, chkUse1073, true},
            {1074, edt1074, chkUse1074, true},  {1026, edt1026, chkUse1026, false}, {1005, edt1005, chkUse1005, false},
            {1016, edt1016, chkUse1016, false}};
}

uint8_t TfmFNAgent::GetAgentSign() const
{
    uint8_t sign = 0;
    // Box n sets bit n: the first and third boxes give 5, all seven give 127. With none checked
    // the sign is 0, and it is sent all the same.
    for (uint8_t bit = 0; bit < 7; ++bit)
        if (chkAgent[bit]->isChecked())
            SetBit(sign, bit);
    return sign;
}

// ---- the actions ----

void TfmFNAgent::btnFNSendAgentSignClick()
{
    if (PositionMode())
        SendAgentSignPosition();
    else
        SendAgentSignDocument();
}

void TfmFNAgent::btnSendAgentDataClick()
{
    if (PositionMode())
        SendAgentDataPosition();
    else
        SendAgentDataDocument();
}

void TfmFNAgent::btnSendSupplierINNClick()
{
    SendSupplierINN();
}

void TfmFNAgent::btnSendSupplierDataClick()
{
    if (PositionMode())
        SendSupplierDataPosition();
    else
        SendSupplierDataDocument();
}

// ---- the tags ----

void TfmFNAgent::SendAgentSign(int Tag, int (TKelvo::*Operation)())
{
    TDriver &d = Driver();
    d.TagNumber = Tag;
    d.TagType = TAG_TYPE_BYTE;
    d.TagValueInt = GetAgentSign();
    // The caller picks the driver method, so both modes share this code. The method takes no
    // arguments and works from the tag fields, which therefore have to be set first.
    Check((d.*Operation)());
}

// The driver's tag fields are shared by all tags, so each call sets number, type and text anew
// before it runs the operation. The operation alone decides whether the tag joins an open
// structure or is sent by itself.
void TfmFNAgent::StringTag(int Tag, const QString &Text, int (TKelvo::*Operation)())
{
    TDriver &d = Driver();
    d.TagNumber = Tag;
    d.TagType = TAG_TYPE_STRING;
    d.TagValueStr = Text;
    Check((d.*Operation)());
}

void TfmFNAgent::SendAgentSignPosition()
{
    SendAgentSign(TAG_AGENT_SIGN_POSITION, &TKelvo::FNSendTagOperation);
}

void TfmFNAgent::SendAgentSignDocument()
{
    SendAgentSign(TAG_AGENT_SIGN_DOCUMENT, &TKelvo::FNSendTag);
}

void TfmFNAgent::SendAgentDataPosition()
{
    const QList<AgentField> fields = AgentFields();
    // With no box checked nothing reaches the driver, so no empty structure is opened.
    if (std::none_of(fields.begin(), fields.end(), [](const AgentField &f) { return f.use->isChecked(); }))
        return;
    TDriver &d = Driver();
    // A structure left open by a failed add must not take this one in.
    d.TagID = 0;
    d.TagNumber = TAG_AGENT_DATA;
    // Comes before the first field because the adds below overwrite TagNumber with their own tags.
    Check(d.FNBeginSTLVTag());
    for (const AgentField &f : fields) {
        if (!f.use->isChecked())
            continue;
        // An empty phone field splits into no items and adds nothing, whereas an empty single
        // field still adds its tag with an empty text.
        if (f.multi)
            AddStrMultiTag(f.tag, f.edit->text());
        else
            AddStrTag(f.tag, f.edit->text());
    }
    // Reached only when every add has passed its Check, so a structure with a failed field is not
    // sent.
    Check(d.FNSendSTLVTagOperation());
}

void TfmFNAgent::SendAgentDataDocument()
{
    const QList<AgentField> fields = AgentFields();
    // Each field is sent on its own, so a failure partway leaves the tags before it already sent.
    for (const AgentField &f : fields) {
        if (!f.use->isChecked())
            continue;
        if (f.multi)
            SendStrMultiTag(f.tag, f.edit->text());
        else
            SendStrTag(f.tag, f.edit->text());
    }
}

void TfmFNAgent::SendSupplierINN()
{
    if (!chkUse1226->isChecked())
        return;
    // Uses the position operation without asking for the mode, because UpdateView disables this
    // button in document mode.
    StringTag(TAG_SUPPLIER_INN, edtSupplierINN->text(), &TKelvo::FNSendTagOperation);
}

void TfmFNAgent::SendSupplierDataPosition()
{
    // Either field is reason enough to open the structure; the checks below then add only the
    // chosen ones.
    if (!chkUse1171->isChecked() && !chkUse1225->isChecked())
        return;
    TDriver &d = Driver();
    // As for the agent data: never nested in an abandoned structure.
    d.TagID = 0;
    d.TagNumber = TAG_SUPPLIER_DATA;
    Check(d.FNBeginSTLVTag());
    if (chkUse1171->isChecked())
        AddStrMultiTag(TAG_SUPPLIER_PHONE, edt1171->text());
    if (chkUse1225->isChecked())
        AddStrTag(TAG_SUPPLIER_NAME, edt1225->text());
    Check(d.FNSendSTLVTagOperation());
}

void TfmFNAgent::SendSupplierDataDocument()
{
    if (chkUse1171->isChecked())
        SendStrMultiTag(TAG_SUPPLIER_PHONE, edt1171->text());
}

void TfmFNAgent::AddStrTag(int Tag, const QString &Text)
{
    StringTag(Tag, Text, &TKelvo::FNAddTag);
}

void TfmFNAgent::AddStrMultiTag(int Tag, const QString &Text)
{
    // The same tag number is repeated for each item: "123,456" for the supplier's phone adds 1171
    // twice, in the order typed.
    for (const QString &item : FNAgent::SplitItems(Text))
        AddStrTag(Tag, item);
}

void TfmFNAgent::SendStrTag(int Tag, const QString &Text)
{
    StringTag(Tag, Text, &TKelvo::FNSendTag);
}

void TfmFNAgent::SendStrMultiTag(int Tag, const QString &Text)
{
    // Items go out one after another, so those before a failing one stay sent. An empty text sends
    // nothing.
    for (const QString &item : FNAgent::SplitItems(Text))
        SendStrTag(Tag, item);
}
