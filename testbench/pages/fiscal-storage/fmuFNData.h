#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kelvo/KelvoTypes.h"
#include "testbench/frame/untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TNotifyThread;

// One document of the list, as FNFindDocument reports it.
struct TDocumentRec
{
    uint32_t DocNumber = 0;
    TDateTime DocDate = 0;
    int32_t DocType = 0;
    int32_t CheckType = 0;  // the receipt kind, 1 to 4
    Currency DocSum;        // receipts and forms, with their corrections
    int32_t SessionNumber = 0;
    QString DocFS;
    bool HasOFDTicket = false;
};

// "чек прихода", "откр. смены №7", "неизв." ...
QString FNDocumentTypeToStr(const TDocumentRec &Rec);

// The fiscal storage's documents: the list read on a worker over a chosen
// range, and the single-document operations.
class TfmFNData : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNData(QWidget *owner = nullptr);
    ~TfmFNData() override;

    QLineEdit *edtDocumentNumber;
    QPushButton *btnReadTLVDoc;
    QPushButton *btnReadLastDocument;
    QPushButton *btnPrintText;
    QPushButton *btnReadAndPrintLastDocument;
    QCheckBox *chbShowTag;
    QPushButton *btnFNRequestFiscalDocumentTLV;
    QPushButton *btnReadFiscalDocumentTLV;
    QPushButton *btnFNSendTLV;
    QPushButton *btnFNSendTLVOperation;
    QLabel *lblDocs;
    QTreeWidget *lvDocuments;
    QPushButton *btnUpdateDocuments;
    QLabel *lblFMType;
    QPlainTextEdit *Memo;
    QPushButton *btnSave;

    void btnUpdateDocumentsClick();
    void btnReadTLVDocClick();
    void btnReadLastDocumentClick();
    void btnPrintTextClick();
    void btnReadAndPrintLastDocumentClick();
    void btnFNRequestFiscalDocumentTLVClick();
    void btnReadFiscalDocumentTLVClick();
    void btnFNSendTLVClick();
    void btnFNSendTLVOperationClick();
    void btnSaveClick();

    bool InReadingState() const { return FInReadingState; }
    bool StopRequested() const { return FStopFlag.load(); }

private:
    void FormCreate();
    void FormDestroy();
    void OnReadEvent(const QString &Message);
    void lvDocumentsSelectItem(QTreeWidgetItem *Item);
    void ReadDocument(int Number, TDocumentRec &Rec);
    void ReadTLVDoc();
    void PrintDocument(int Number);
    void SendTLV(int (TKelvo::*Operation)());
    void ThreadReadingDocumentsProc();
    void FinishReadingDocumentsProc();
    void UpdateDocumentsView();
    void UpdateReadingState(const QString &Message = {});
    void StopReading();

    std::unique_ptr<TNotifyThread> FThread;
    bool FInReadingState = false;
    // Filled by the worker, read by the window thread in the end event.
    QList<TDocumentRec> FDocuments;
    std::mutex FDocumentsLock;
    int FFirstDocumentNumber = 0;
    int FLastDocumentNumber = 0;
    std::atomic<bool> FStopFlag{false};
    int FSubscription = 0;
};
