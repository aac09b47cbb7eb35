/*
 * Lists the documents of the fiscal storage and reads, prints or sends the data of a single one.
 * The list is filled by a worker thread: it appends records to FDocuments under FDocumentsLock and
 * publishes each number on an event channel for the progress text. When the thread finishes, the
 * page rebuilds the tree from those records and selects the first row, which in turn reads that
 * document. The remaining operations work on the number in edtDocumentNumber and on Memo, which
 * shows results and is also the hex input for sending. The thread must be stopped before the page
 * goes away.
 */
#include "testbench/pages/fiscal-storage/fmuFNData.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/EventBus.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/NotifyThread.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuSelectFNDocumentRange.h"

namespace {

// Shared by the worker, which publishes, and the page, which subscribes. A message carries just
// the document number as text; the record itself travels through FDocuments.
const QString ReadEventChannel = QStringLiteral("ReadEvent");

using T = TfmFNData;
// The order of the rows is fixed: the constructor assigns the created buttons to its fields by
// index, so a row added or moved here needs the same change there.
const TButtonRow<T> Buttons[] = {
    {"btnReadTLVDoc", "Прочитать фиск. документ", "FNGetDocumentAsString", &T::btnReadTLVDocClick},
    {"btnReadLastDocument", "Прочитать последний документ", nullptr, &T::btnReadLastDocumentClick},
    {"btnPrintText", "Прочитать и распечатать ФД", "FNPrintDocument", &T::btnPrintTextClick},
    {"btnReadAndPrintLastDocument", "Распечатать последний документ", nullptr,
     &T::btnReadAndPrintLastDocumentClick},
    {"btnFNRequestFiscalDocumentTLV", "Запросить фиск. документ в TLV ", "FNRequestFiscalDocumentTLV",
     &T::btnFNRequestFiscalDocumentTLVClick},
    {"btnReadFiscalDocumentTLV", "Прочитать весь фиск. док. в TLV", nullptr, &T::btnReadFiscalDocumentTLVClick},
    {"btnFNSendTLV", "Передать данные TLV", "FNSendTLV", &T::btnFNSendTLVClick},
    {"btnFNSendTLVOperation", "ПередатьTLV прив. к операции", "FNSendTLVOperation", &T::btnFNSendTLVOperationClick},
};
// The list button also stops a reading, and the save asks first: neither is an action.
const TButtonRow<T> UpdateButton[] = {
    {"btnUpdateDocuments", "Обновить список", nullptr, Guarded(&T::btnUpdateDocumentsClick)},
};
const TButtonRow<T> SaveButton[] = {
    {"btnSave", "Сохранить в файл...", nullptr, Guarded(&T::btnSaveClick)},
};

// The one rule for which document types carry a sum and an operation kind. Reading, the type text
// and the sum column all use it, so they stay in step.
bool HasSum(int docType)
{
    return docType == 3 || docType == 4 || docType == 31 || docType == 41;
}

QString DocumentDateText(TDateTime value)
{
    return TDateTimeToDateTime(value).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

// Type 3 with check type 2 gives "чек возвр. прихода", and type 2 in session 15 gives "откр. смены
// №15". An unlisted type gives "неизв."; an unlisted check type adds nothing.
QString FNDocumentTypeToStr(const TDocumentRec &Rec)
{
    static const TValueText Types[] = {
        {1, "регистрация ФН"}, {2, "откр. смены"}, {3, "чек"}, {4, "БСО"}, {5, "закр. смены"},
        {6, "закр. фн"}, {7, "подтв. оператора"}, {11, "изм. парам. регистрации"},
        {21, "отч. о тек. сост. расч."}, {31, "чек корр."}, {41, "БСО корр."},
    };
    static const TValueText Kinds[] = {
        {1, " прихода"}, {2, " возвр. прихода"}, {3, " расхода"}, {4, " возвр. расхода"},
    };
    const TValueText *type = FindValueText(Types, Rec.DocType);
    QString text = type ? QString::fromUtf8(type->Text) : QStringLiteral("неизв.");
    if (HasSum(Rec.DocType)) {
        if (const TValueText *kind = FindValueText(Kinds, Rec.CheckType))
            text += QString::fromUtf8(kind->Text);
    }
    if (Rec.DocType == 2 || Rec.DocType == 5)
        text += QStringLiteral(" №") + QString::number(Rec.SessionNumber);
    return text;
}

TfmFNData::TfmFNData(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNData"));
    setWindowTitle(QStringLiteral("Данные"));
    resize(760, 520);

    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    SetNumberKeys(edtDocumentNumber);
    chbShowTag = new QCheckBox(QStringLiteral("Показ. номера тегов"), this);
    chbShowTag->setObjectName(QStringLiteral("chbShowTag"));
    chbShowTag->setChecked(true);

    auto *top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->setVerticalSpacing(4);
    auto *numberLabel = new QLabel(QStringLiteral("№Док."), this);
    numberLabel->setBuddy(edtDocumentNumber);
    auto *number = new QHBoxLayout;
    number->addWidget(numberLabel);
    number->addWidget(edtDocumentNumber, 1);
    top->addLayout(number, 0, 0);
    top->addWidget(chbShowTag, 0, 1);
    // The buttons come back in table order, so the indexes below match the rows of Buttons.
    const QList<QPushButton *> created = AddButtonTable(this, top, Buttons, 5);
    btnReadTLVDoc = created[0];
    btnReadLastDocument = created[1];
    btnPrintText = created[2];
    btnReadAndPrintLastDocument = created[3];
    btnFNRequestFiscalDocumentTLV = created[4];
    btnReadFiscalDocumentTLV = created[5];
    btnFNSendTLV = created[6];
    btnFNSendTLVOperation = created[7];
    top->setColumnStretch(2, 1);

    auto *left = new QWidget(this);
    lblDocs = new QLabel(left);
    lblDocs->setObjectName(QStringLiteral("lblDocs"));
    lvDocuments = new QTreeWidget(left);
    lvDocuments->setObjectName(QStringLiteral("lvDocuments"));
    lvDocuments->setRootIsDecorated(false);
    lvDocuments->setItemsExpandable(false);
    lvDocuments->setUniformRowHeights(true);
    lvDocuments->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDocuments->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Тип"),
                                  QStringLiteral("Сумма"), QStringLiteral("ФП")});
    // One width for each of the five header labels; the loop below counts on five entries.
    const int widths[] = {44, 150, 160, 70, 90};
    for (int i = 0; i < 5; ++i)
        lvDocuments->setColumnWidth(i, widths[i]);
    auto *updateRow = new QGridLayout;
    btnUpdateDocuments = AddButtonTable(this, updateRow, UpdateButton, 1).first();
    updateRow->setColumnStretch(1, 1);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lblDocs);
    leftLayout->addWidget(lvDocuments, 1);
    leftLayout->addLayout(updateRow);

    auto *right = new QWidget(this);
    lblFMType = new QLabel(QStringLiteral("Данные TLV (HEX):"), right);
    lblFMType->setObjectName(QStringLiteral("lblFMType"));
    Memo = new QPlainTextEdit(right);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblFMType->setBuddy(Memo);
    auto *saveRow = new QGridLayout;
    btnSave = AddButtonTable(this, saveRow, SaveButton, 1).first();
    saveRow->setColumnStretch(1, 1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(lblFMType);
    rightLayout->addWidget(Memo, 1);
    rightLayout->addLayout(saveRow);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(splitter, 1);

    // Reacts to selection by the user and by code alike; FinishReadingDocumentsProc relies on this
    // to show the first document. The current item is null when the list is emptied, and nothing
    // is read then.
    connect(lvDocuments, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            Action([this, current] { lvDocumentsSelectItem(current); });
    });
    // Comes last because it uses the label and the list created above.
    FormCreate();
}

TfmFNData::~TfmFNData()
{
    FormDestroy();
}

void TfmFNData::FormCreate()
{
    FDocuments.clear();
    lvDocuments->clear();
    FInReadingState = false;
    FStopFlag = false;
    lblDocs->setText(GetRes("Документы ФН:"));
    FSubscription = TEventBus::Instance().Subscribe(ReadEventChannel, this,
                                                    [this](const QString &message) { OnReadEvent(message); });
}

// The worker is stopped before the subscription is given up, as the handler refers to this page
// and must not outlive it.
void TfmFNData::FormDestroy()
{
    StopReading();
    TEventBus::Instance().Unsubscribe(FSubscription);
}

// Stops a running reading and frees its thread; never inside an action, where
// the worker could be waiting for the driver this thread holds.
void TfmFNData::StopReading()
{
    // The flag goes first so that the worker leaves its loop after the current document.
    // Disconnecting keeps the finished signal from calling FinishReadingDocumentsProc on a page
    // that is being torn down.
    FStopFlag = true;
    if (FThread) {
        FThread->disconnect(this);
        FThread.reset();
    }
}

// One button both starts and stops. During a reading it merely raises the flag; the page returns
// to its idle state later, when the thread reports that it has finished.
void TfmFNData::btnUpdateDocumentsClick()
{
    if (FInReadingState) {
        FStopFlag = true;
        return;
    }
    int first = 0;
    int last = 0;
    // The status gives the last document number, which is handed to the range dialog. If the
    // status cannot be read, the dialog does not open.
    const bool statusRead = Action([&] {
        TDriver &d = Driver();
        Check(d.FNGetStatus());
        last = d.DocumentNumber;
    });
    // The dialog is outside the action: a reading of another page goes on meanwhile.
    if (!statusRead || !QuerySelectFNDocumentRange(this, first, last))
        return;
    // Written before the thread starts and left alone while it runs, since a click during a
    // reading returns above. That is why the worker can read them without a lock.
    FFirstDocumentNumber = first;
    FLastDocumentNumber = last;

    lvDocuments->clear();
    {
        std::lock_guard<std::mutex> lock(FDocumentsLock);
        FDocuments.clear();
    }
    EnableButtons(false);
    FInReadingState = true;
    UpdateReadingState();
    // The previous thread is freed before the flag is cleared, so clearing it cannot affect an
    // older worker.
    FThread.reset();
    FStopFlag = false;
    FThread = std::make_unique<TNotifyThread>([this](TNotifyThread *) { ThreadReadingDocumentsProc(); });
    // Connected before Resume, so the end of even an empty range is noticed. With the page as
    // context object, the handler runs on the page's thread, where widgets may be touched.
    connect(FThread.get(), &QThread::finished, this, [this] { Guard([this] { FinishReadingDocumentsProc(); }); });
    FThread->Resume();
    // EnableButtons(false) above was meant for the other buttons; this one has to stay usable, as
    // it now stops the reading.
    btnUpdateDocuments->setEnabled(true);
}

// The worker: one driver session per document, none while it publishes.
void TfmFNData::ThreadReadingDocumentsProc()
{
    // The flag is looked at once per document, so a stop keeps all records read so far. A range
    // with first above last reads nothing and ends normally.
    for (int n = FFirstDocumentNumber; n <= FLastDocumentNumber; ++n) {
        if (FStopFlag.load())
            break;
        TDocumentRec rec;
        ReadDocument(n, rec);
        {
            // Held for the append alone, so the page never waits for a driver call or a
            // publication.
            std::lock_guard<std::mutex> lock(FDocumentsLock);
            FDocuments.append(rec);
        }
        TEventBus::Instance().Publish(ReadEventChannel, QString::number(n));
    }
}

// Finds one document and copies the driver's answer into Rec. It runs on the worker thread and
// takes the driver for this one document only, so other users get a turn between documents.
void TfmFNData::ReadDocument(int Number, TDocumentRec &Rec)
{
    const std::shared_ptr<TDriver> driver = DriverPtr();
    // Declared after the shared pointer, so it is released first and the driver outlives its
    // session. The properties read below belong to the FNFindDocument call only as long as the
    // session is held.
    const KelvoSession session = WorkerSession(*driver);
    TDriver &d = *driver;
    d.DocumentNumber = Number;
    Check(d.FNFindDocument());
    Rec.DocNumber = uint32_t(Number);
    // Date counts whole days and time is a fraction of a day, so the sum is one moment: day 45000
    // plus 0.75 is 18:00 on that day.
    Rec.DocDate = double(d.Date) + double(d.Time);
    Rec.DocType = d.DocumentType;
    Rec.CheckType = d.OperationType;
    // For types without a sum the driver's Summ1 is not read, so a value left from another
    // document cannot get into the record.
    Rec.DocSum = HasSum(Rec.DocType) ? Currency(d.Summ1) : Currency();
    Rec.SessionNumber = d.SessionNumber;
    Rec.DocFS = d.FiscalSignAsString;
    Rec.HasOFDTicket = d.OFDTicketReceived;
}

void TfmFNData::OnReadEvent(const QString &Message)
{
    UpdateReadingState(Message);
}

// Chooses the button and label texts from FInReadingState, so callers set that first. The second
// number is the last document's number, not a count: for the range 100 to 120 the label begins
// with 100/120.
void TfmFNData::UpdateReadingState(const QString &Message)
{
    if (FInReadingState) {
        btnUpdateDocuments->setText(GetRes("Прервать"));
        lblDocs->setText(GetRes("Чтение ") + Message + QStringLiteral("/") + QString::number(FLastDocumentNumber));
    } else {
        btnUpdateDocuments->setText(GetRes("Обновить список"));
        lblDocs->setText(GetRes("Документы ФН:"));
    }
}

// Runs after a complete reading and after a stop alike, so a stopped one shows the documents it
// got to. The state is reset first because UpdateReadingState picks its texts from it.
void TfmFNData::FinishReadingDocumentsProc()
{
    FInReadingState = false;
    FStopFlag = false;
    UpdateReadingState();
    EnableButtons(true);
    UpdateDocumentsView();
    // Selecting the row fires currentItemChanged and so reads this document into Memo; the worker
    // is done by now and does not compete for the driver.
    if (lvDocuments->topLevelItemCount() > 0)
        lvDocuments->setCurrentItem(lvDocuments->topLevelItem(0));
}

void TfmFNData::UpdateDocumentsView()
{
    QList<TDocumentRec> documents;
    {
        std::lock_guard<std::mutex> lock(FDocumentsLock);
        // The lock covers just the copy, which shares its data with the original; the tree is then
        // built without holding it.
        documents = FDocuments;
    }
    // Holds back the list's updates until the function returns, so the rows are not drawn one by
    // one.
    const TUpdateSuspender suspended(lvDocuments);
    lvDocuments->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(documents.size());
    for (const TDocumentRec &rec : documents) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::number(rec.DocNumber));
        // The number is also stored as data, so selecting a row does not depend on the displayed
        // text.
        item->setData(0, Qt::UserRole, rec.DocNumber);
        item->setText(1, DocumentDateText(rec.DocDate));
        item->setText(2, FNDocumentTypeToStr(rec));
        item->setText(3, HasSum(rec.DocType) ? Format(QStringLiteral("%.2f"), {rec.DocSum.ToDouble()})
                                             : QStringLiteral("-"));
        item->setText(4, rec.DocFS);
        items.append(item);
    }
    lvDocuments->addTopLevelItems(items);
}

// Puts the row's number into the edit, so the print and TLV buttons then act on the selected
// document too.
void TfmFNData::lvDocumentsSelectItem(QTreeWidgetItem *Item)
{
    edtDocumentNumber->setText(QString::number(Item->data(0, Qt::UserRole).toUInt()));
    ReadTLVDoc();
}

// The driver takes its arguments from properties, so they are all set before the call, and the
// text comes back in StringForPrinting.
void TfmFNData::ReadTLVDoc()
{
    TDriver &d = Driver();
    Memo->clear();
    d.RequestDocumentType = 0;
    d.ShowTagNumber = chbShowTag->isChecked();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    d.FNGetDocumentAsString();
    // Works on a copy, as replace changes the string in place; the driver's own text keeps its CR
    // LF.
    Memo->setPlainText(QString(d.StringForPrinting).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfmFNData::btnReadTLVDocClick()
{
    ReadTLVDoc();
}

void TfmFNData::btnReadLastDocumentClick()
{
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    edtDocumentNumber->setText(QString::number(int(d.DocumentNumber)));
    ReadTLVDoc();
}

// Memo is filled only on result 0. Both callers empty it beforehand, so after any other result no
// text of an earlier document remains.
void TfmFNData::PrintDocument(int Number)
{
    TDriver &d = Driver();
    d.RequestDocumentType = 0;
    d.ShowTagNumber = chbShowTag->isChecked();
    d.DocumentNumber = Number;
    if (d.FNPrintDocument() == 0)
        Memo->setPlainText(QString(d.StringForPrinting).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfmFNData::btnPrintTextClick()
{
    Memo->clear();
    PrintDocument(StrToInt(edtDocumentNumber->text()));
}

// Unlike btnReadLastDocumentClick, this leaves edtDocumentNumber as it was; the number goes
// straight from the status to PrintDocument.
void TfmFNData::btnReadAndPrintLastDocumentClick()
{
    Memo->clear();
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    PrintDocument(d.DocumentNumber);
}

// Shows just the type and the data length of the document; its contents are read by
// btnReadFiscalDocumentTLVClick.
void TfmFNData::btnFNRequestFiscalDocumentTLVClick()
{
    TDriver &d = Driver();
    Memo->clear();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNRequestFiscalDocumentTLV());
    Memo->appendPlainText(
        Format(QStringLiteral("%s: %s"), {GetRes("Тип документа"), QString::number(int(d.DocumentType))}));
    Memo->appendPlainText(
        Format(QStringLiteral("%s: %s"), {GetRes("Длина док-та"), QString::number(int(d.DataLength))}));
}

void TfmFNData::btnReadFiscalDocumentTLVClick()
{
    TDriver &d = Driver();
    Memo->clear();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    QString text;
    for (;;) {
        const int code = d.FNReadFiscalDocumentTLV();
        // Code 8 ends the reading normally, so it is tested before Check would treat it as an
        // error. An empty block ends it as well, or the loop might go on without getting further
        // data.
        if (code == 8)
            break;
        Check(code);
        // TLVData is a string whose characters stand for bytes in the ANSI code page; this turns
        // it back into bytes, and SendTLV does the reverse.
        const QByteArray block = TextToAnsi(d.TLVData);
        if (block.isEmpty())
            break;
        text += BytesToHex(block) + QLatin1Char(' ');
        // Shown after each block, so what has been read stays visible if a later block fails.
        Memo->setPlainText(text);
    }
}

// Common part of the two send buttons, which differ only in the driver method passed in. Memo is
// the input here: its hex text is turned into bytes and sent.
void TfmFNData::SendTLV(int (TKelvo::*Operation)())
{
    TDriver &d = Driver();
    d.TLVData = AnsiToText(HexToBytes(Memo->toPlainText()));
    Check((d.*Operation)());
}

void TfmFNData::btnFNSendTLVClick()
{
    SendTLV(&TKelvo::FNSendTLV);
}

void TfmFNData::btnFNSendTLVOperationClick()
{
    SendTLV(&TKelvo::FNSendTLVOperation);
}

// Saves whatever Memo holds at the moment, be it hex data or document text. The proposed name
// follows the number field: 12 gives "Doc12.hex".
void TfmFNData::btnSaveClick()
{
    TReportFilter filter;
    filter.Filter = QStringLiteral("Hex files (*.hex)|*.hex|Все файлы (*.*)|*.*");
    filter.DefaultExt = QStringLiteral("hex");
    filter.FileName = QStringLiteral("Doc") + edtDocumentNumber->text() + QStringLiteral(".hex");
    TReportLines(Memo, {}, filter).SaveReportAs(this);
}
