#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/Exceptions.h"

class TDriver;
class TTLVParser;

// The read-out report: every fiscal document of the storage, a fixed
// selection of its tags, into "<name>.fnc" (a packed header, then one record
// per document) and its text twin "<name>.txt".

#pragma pack(push, 1)
struct TFNCHeader
{
    char FileName[53];
    char ProgramName[256];
    char KKTRegNum[20];
    char FNNum[16];
    uint8_t FFDVer;
    uint32_t SessionCount; // little-endian, as everything in the file
    uint32_t DocCount;
    uint32_t CheckSum;     // CRC-32 of everything after the header

    static QString ToString(const TFNCHeader &Header);
};
#pragma pack(pop)
static_assert(sizeof(TFNCHeader) == 358, "the file format's header is 358 bytes");

// How an export ended. Files written stay written whatever the outcome.
struct TUploadOutcome
{
    enum TKind {
        Complete, // every document exported, both files written
        Stopped,  // an error ended the loop at Document (0: before it); both files hold what was read
        NoFiles,  // Document gave no data for its report: no file written
    };
    TKind Kind = Complete;
    int Document = 0;
    QString Error;              // what stopped the export
    QStringList NotWritten;     // files that could not be written
    QString NotWrittenError;

    bool Succeeded() const { return Kind == Complete && NotWritten.isEmpty(); }
};

// A value that a 16-bit length field cannot hold.
class ERecordTooLong : public Exception
{
public:
    using Exception::Exception;
};

// Called after every document: the document just handled and the last one.
using TUploadProgress = std::function<void(int Document, int Last)>;

// The whole export through Drv; errors are caught here and passed back in
// the outcome.
TUploadOutcome UploadFNArhive(TDriver &Drv, const QString &FileName, const TUploadProgress &Progress = {});

// The tag lists the reports keep, in the order they are tried.
extern const QList<int> RegistrationTags;
extern const QList<int> ChangeTags;
extern const QList<int> OpenSessionTags;
extern const QList<int> CloseSessionTags;
extern const QList<int> ReceiptTags;
extern const QList<int> CloseTags;
extern const QList<int> SettlementsTags;
extern const QList<int> ItemTags;

// One document's selected tags, empty when the request was refused or none
// is present. A value its 16-bit length cannot hold raises ERecordTooLong.
QByteArray ReportRegistry(TDriver &Drv, int DocumentNumber, uint8_t &FFDVersion);
QByteArray ReportOpenSession(TDriver &Drv, int DocumentNumber);
QByteArray ReportCashReceipt(TDriver &Drv, int DocumentNumber);
QByteArray ReportCloseSession(TDriver &Drv, int DocumentNumber);
QByteArray ReportCloseFN(TDriver &Drv, int DocumentNumber);
QByteArray ReportChangeRegistryParams(TDriver &Drv, int DocumentNumber);
QByteArray ReportStateOfSettlements(TDriver &Drv, int DocumentNumber);

// The product item rebuilt from its value: a whole TLV 1059 holding the item
// list's tags found anywhere in it. Parser, when given, is used for parsing.
QByteArray Build1059Tag(const QByteArray &Value, TTLVParser *Parser = nullptr);
// The operator confirmation 107 of the document, empty without a ticket.
QByteArray BuildTag107(TDriver &Drv, int DocumentNumber);

// The 4-byte head of a TLV (tag, length, both 16-bit little-endian);
// ERecordTooLong when Length does not fit.
QByteArray TLVHead(int Tag, qsizetype Length);

uint32_t CalculateCRC32FromBuffer(const void *Data, qsizetype Size);
QByteArray StringToCP866Bytes(const QString &Text);
QString CP866ToString(const QByteArray &Bytes);
// Format("%-*s: %s\r\n") of Width, Name and Value.
QString GetLineWidth(const QString &Name, const QString &Value, int Width);
