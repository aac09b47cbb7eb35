#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

#include "kelvo/KelvoState.h"

struct DeviceTable;
struct EmulatedReceipt;
struct CorrectionClosing;
struct ReceiptClosing;

// Life-phase bits of the fiscal storage (FNLifeState).
enum : int {
    FS_LIFE_CONFIGURED = 0x01,
    FS_LIFE_FISCAL_OPEN = 0x02,
    FS_LIFE_FISCAL_CLOSED = 0x04,
    FS_LIFE_DATA_SENT = 0x08,
};

// Registration data as a registration report records it.
struct FiscalRegistration
{
    QString inn;
    QString rnm;
    QString innOfd;
    int taxType = 0;
    int workMode = 0;
    int workModeEx = 0;
    int reasonCode = 0;       // re-registration only
    uint32_t reasonCodeEx = 0; // re-registration only
};

// One fiscal document as the storage keeps it: an STLV whose tag is the
// document type (find-document coding) holding the document's tags.
struct FiscalDocument
{
    int type = 0;
    uint32_t number = 0;
    TDateTime dateTime = 0;
    uint32_t fiscalSign = 0;
    QByteArray tlv;
    bool ticket = false;      // the operator's ticket received
    TDateTime ticketTime = 0;
    QByteArray ofdSign;       // the operator's fiscal sign in the ticket

    // A receipt or a correction receipt.
    bool IsReceipt() const { return type == 3 || type == 31; }
};

// The fiscal storage of the emulated register: life phase, shift, open
// document, documents with their operator tickets, the notification
// exchange and the key update. It keeps no lock: the register calls it with
// its own lock held.
class EmulatedFiscalStorage
{
public:
    // What the storage needs of the register around it; both run under the
    // register's lock.
    std::function<void(const QString &line)> Print;
    std::function<void(bool open)> ShiftChanged;
    std::function<QDateTime()> Clock; // the register's clock (the computer's when unset)

    // A fresh storage: set up, not registered, no documents.
    EmulatedFiscalStorage();

    // The register's shift as the storage sees it, before each operation.
    void SyncShift(bool open) { FSessionOpen = open; }

    // Runs op when it is the storage's, else nullopt.
    std::optional<int> Execute(KelvoOp op, KelvoState &state);
    // The key-update state that the register's status queries report.
    void KeyUpdateState(KelvoState &state) const;

    // The raw key-update command (FE E1 + 4 bytes): its one-byte answer.
    std::optional<QByteArray> RawAnswer(const QByteArray &command, int &code);

    // The tables the exchange page reads: the network settings (16, with the
    // embedded-terminal table moved to 24 and model parameter 75 with it) and
    // the operator exchange log (20).
    static void InstallTables(QMap<int, DeviceTable> &tables, QMap<int, QVariant> &modelParams);

    // Set-up and test access.
    int LifeState() const { return FLifeState; }
    void SetLifeState(int value) { FLifeState = value; }
    bool SessionOpen() const { return FSessionOpen; }
    int CurrentDocument() const { return FCurrentDocument; }
    QList<FiscalDocument> Documents() const { return FDocuments; }
    const FiscalDocument *Document(uint32_t number) const;
    // Tickets for every document up to number (all when 0).
    void ReceiveTickets(uint32_t upTo = 0);
    void SetSoftType(int type) { FSoftType = type; }
    void SetWarningFlags(int flags) { FWarningFlags = flags; }
    void SetMarkingFillPercentage(int value) { FMarkingFill = value; }
    void SetNotifications(int state, int count, int number, TDateTime dateTime, int fillPercent);
    void SetKeysToUpdate(int count) { FKeysToUpdate = count; }
    // The OSU support status that FNGetOSUSupportStatus reports (255: none).
    void SetOSUSupportStatus(int status) { FOSUStatus = status; }
    // What the status queries report of the last key update.
    void SetKeyUpdateResult(int code, uint32_t status)
    {
        FKeysResultCode = code;
        FKeysStatus = status;
    }
    // With the operator's link up (the default) every new document gets its
    // ticket at once; without it documents queue for the operator.
    void SetOperatorLink(bool up) { FOperatorLink = up; }

    // A registration report (type 1) or re-registration report (type 11).
    const FiscalDocument &AddRegistration(const FiscalRegistration &data, bool reregistration);
    // A receipt (type 3) of the open shift; kopecks is the total.
    const FiscalDocument &AddReceipt(int operationType, int64_t kopecks);
    // A closed receipt (type 3, a correction receipt 31) with its payments,
    // VAT sums, items and the tags sent to it.
    const FiscalDocument &AddReceipt(const EmulatedReceipt &receipt, const ReceiptClosing &closing);
    // A correction receipt: the sums of its version and the tags sent to it.
    const FiscalDocument &AddCorrection(const EmulatedReceipt &receipt, const CorrectionClosing &closing);
    int ReceiptNumber() const { return FReceiptNumber; }
    // Registered and not closed: receipts may be made.
    bool FiscalModeOpen() const;
    // Registration n: 1 the registration, 2 onwards the changes; 0 the last.
    const FiscalDocument *Registration(int n) const;
    // A document as the storage prints it: a title line, then one line per
    // tag, each with its tag number in brackets when tagNumbers is set.
    static QString DocumentText(const FiscalDocument &doc, bool tagNumbers);

private:
    TDateTime Now() const;
    const FiscalDocument &AddDocument(int type, const QByteArray &body, TDateTime when);
    int Begin(int statusDocument);
    void PrintHead(const QString &title, const FiscalDocument &doc);
    int FindDocument(KelvoState &state);
    int ReadFiscalBarcode(KelvoState &state);
    int OpenSession(KelvoState &state);
    int CloseSession(KelvoState &state);
    int CloseFiscalMode(KelvoState &state);
    int CalculationStateReport(KelvoState &state);
    int InfoExchangeStatus(KelvoState &state);
    int Ticket(KelvoState &state);
    int PrintOperatorConfirm(KelvoState &state);
    int Reset(KelvoState &state);
    int RegistrationResult(KelvoState &state, int n);
    int DocumentAsString(KelvoState &state);
    int RegistrationTlv(KelvoState &state);
    const FiscalDocument *FirstUnconfirmed() const;
    int UnconfirmedCount() const;

    bool FOperatorLink = true;
    QString FSerial;
    int FLifeState = FS_LIFE_CONFIGURED;
    int FSoftType = 0;
    int FWarningFlags = 0;
    int FCurrentDocument = 0; // status coding
    bool FSessionOpen = false;
    int FSessionNumber = 0;
    int FReceiptNumber = 0;
    int FRegistrations = 0;
    TDateTime FRegistrationDate = 0;
    QList<FiscalDocument> FDocuments;
    int FMarkingFill = 0;
    int FMessageState = 0;
    int FMessageCount = 0;
    int FMessageNumber = 0;
    TDateTime FMessageDate = 0;
    int FNotificationFill = 0;
    int FKeysToUpdate = 2;
    int FKeysResultCode = 254;
    uint32_t FKeysStatus = 0;
    int FOSUStatus = 0;
};
