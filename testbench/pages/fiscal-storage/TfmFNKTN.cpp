/*
 * Fills a page where the user picks a kind of product code, types the code and sends it to the
 * fiscal storage through the shared driver object. One table, Kinds, drives the page: its rows
 * fill the combo box, carry the number sent as MarkingType and supply the hint above the code box.
 * A change of kind, and each showing of the page, refreshes that hint and the state of the GTIN
 * box. The send handler joins the lines of the code box, stores the result in driver properties
 * chosen by kind and by the ASCII or HEX mode, and then runs the command. The properties must be
 * set before that call, because it takes no arguments.
 */
#include "testbench/pages/fiscal-storage/TfmFNKTN.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"

namespace {

// The one kind whose code is sent as two parts, SerialNumber and GTIN; the other kinds go out as a
// single barcode. It must equal the value of its row in Kinds.
constexpr int MarkingCodeKind = 17485;

struct TKindRow
{
    int value;
    const char *item;
    const char *info; // what the code box must hold
};

// Row order is the order in the combo box, and the first row is the one selected at start. The
// number travels as item data, so moving rows doesn't change what is sent.
const TKindRow Kinds[] = {
    {0, "Нераспознанный код (0)", "Массив информации шк товара. Длина до 30 байт"},
    {17672, "Код EAN-8, UPC-E (17672)", "Код товара в кодировке EAN-8 в формате ASCII. 8 цифр"},
    {17677, "Код EAN-13, UPC-A (17677)", "Код товара в кодировке EAN-13 в формате ASCII. 13 цифр"},
    {18702, "Код ITF-14 (18702)", "Код товара в кодировке ITF-14 в формате ASCII. 14 цифр"},
    {17485, "Код GS1 Data Matrix (17485)", "Серийный номер (и GTIN)"},
    {21062, "Код мехового изделия (21062)", "Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)"},
    {50452, "Код EGAIS 2.0 PDF14 (50452)", "Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)"},
    {50462, "Код EGAIS 3.0 Data Matrix (50462)", "Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150"},
};

// Searches by value, not by row index, and gives an empty string for a value that has no row.
QString InfoText(int value)
{
    for (const TKindRow &k : Kinds)
        if (k.value == value)
            return GetRes(k.info);
    return {};
}

} // namespace

QString CodeBoxText(const QPlainTextEdit *memo)
{
    // The raw text keeps no-break spaces as they are, where toPlainText would turn them into
    // ordinary blanks and so alter the code.
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QStringLiteral("\r\n"));
    return text;
}

TfmFNKTN::TfmFNKTN(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNKTN"));
    setWindowTitle(QStringLiteral("КТ"));
    resize(640, 360);

    lbl2 = new QLabel(QStringLiteral("Код товара"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    QFont heading = lbl2->font();
    heading.setBold(true);
    lbl2->setFont(heading);

    cbMarkingType = new QComboBox(this);
    cbMarkingType->setObjectName(QStringLiteral("cbMarkingType"));
    cbMarkingType->setToolTip(QStringLiteral("MarkingType"));
    auto *typeLabel = new QLabel(QStringLiteral("Тип маркировки:"), this);
    typeLabel->setBuddy(cbMarkingType);

    btnFNSendItemCodeData = new QPushButton(QStringLiteral("Передать КТ"), this);
    btnFNSendItemCodeData->setObjectName(QStringLiteral("btnFNSendItemCodeData"));
    btnFNSendItemCodeData->setToolTip(QStringLiteral("FNSendItemCodeData"));

    lblDataInfo = new QLabel(QStringLiteral("Serial:"), this);
    lblDataInfo->setObjectName(QStringLiteral("lblDataInfo"));

    memBarcode = new QPlainTextEdit(this);
    memBarcode->setObjectName(QStringLiteral("memBarcode"));
    memBarcode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memBarcode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memBarcode->setMinimumHeight(120);

    rbASCII = new QRadioButton(QStringLiteral("Интерпретировать как ASCII"), this);
    rbASCII->setObjectName(QStringLiteral("rbASCII"));
    rbASCII->setChecked(true);
    rbHEX = new QRadioButton(QStringLiteral("Интерпретировать как HEX"), this);
    rbHEX->setObjectName(QStringLiteral("rbHEX"));

    lbl1 = new QLabel(QStringLiteral("GTIN:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtGTIN = new QLineEdit(this);
    edtGTIN->setObjectName(QStringLiteral("edtGTIN"));
    edtGTIN->setToolTip(QStringLiteral("GTIN"));
    lbl1->setBuddy(edtGTIN);

    auto *top = new QHBoxLayout;
    top->addWidget(typeLabel);
    top->addWidget(cbMarkingType, 1);
    top->addWidget(btnFNSendItemCodeData);

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbASCII);
    modes->addWidget(rbHEX);
    modes->addStretch(1);

    auto *gtin = new QHBoxLayout;
    gtin->addWidget(lbl1);
    gtin->addWidget(edtGTIN, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl2);
    layout->addLayout(top);
    layout->addWidget(lblDataInfo);
    layout->addWidget(memBarcode, 1);
    layout->addLayout(modes);
    layout->addLayout(gtin);

    // QComboBox emits activated only when the user picks an item, so filling the box in FormCreate
    // doesn't reach this handler and FormCreate calls it directly.
    Bind(cbMarkingType, &QComboBox::activated, &TfmFNKTN::cbMarkingTypeChange);
    BindAction(btnFNSendItemCodeData, &QPushButton::clicked, &TfmFNKTN::btnFNSendItemCodeDataClick);
    // Comes last because it uses the combo box, the hint label and the GTIN box, which must all
    // exist by then.
    FormCreate();
}

TfmFNKTN::~TfmFNKTN() = default;

void TfmFNKTN::FormCreate()
{
    // Clearing first keeps a repeated call from doubling the items.
    cbMarkingType->clear();
    for (const TKindRow &k : Kinds)
        cbMarkingType->addItem(GetRes(k.item), k.value);
    cbMarkingType->setCurrentIndex(0);
    cbMarkingTypeChange();
}

void TfmFNKTN::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNKTN::FormShow()
{
    cbMarkingTypeChange();
}

void TfmFNKTN::cbMarkingTypeChange()
{
    // With nothing selected the item data would read as 0, which is also the value of the first
    // row, so the handler leaves before the two can be mixed up.
    if (cbMarkingType->currentIndex() < 0)
        return;
    const int value = cbMarkingType->currentData().toInt();
    GTINEnable(value == MarkingCodeKind);
    lblDataInfo->setText(InfoText(value));
}

void TfmFNKTN::GTINEnable(bool Value)
{
    SetEditEnabled(edtGTIN, Value);
}

void TfmFNKTN::btnFNSendItemCodeDataClick()
{
    const QString code = CodeBoxText(memBarcode);
    TDriver &d = Driver();
    d.MarkingType = cbMarkingType->currentData().toInt();
    if (d.MarkingType == MarkingCodeKind) {
        // In HEX mode the digits are turned into bytes and back into text, so "3031" is sent as
        // the serial "01". The GTIN below is passed as typed in both modes.
        d.SerialNumber = rbHEX->isChecked() ? AnsiToText(HexToStr(TextToAnsi(code))) : code;
        d.GTIN = edtGTIN->text();
    } else if (rbHEX->isChecked()) {
        d.BarcodeHex = code;
    } else {
        d.BarCode = code;
    }
    // The result panel shows how it went.
    d.FNSendItemCodeData();
}
