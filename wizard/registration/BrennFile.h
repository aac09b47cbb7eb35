#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TRegParams;

// The customer's text files: the registration-parameter file the wizard
// reads, and the device-parameter file and two reports it writes. Written
// files use CR LF and the ANSI code page; entries are "name: value".

struct TBrennKKTParamsRec
{
    QString FactoryCode;
    QString KKTSerial;
    QString KKTModel;
    QString FNSerial;
    QString FNModel;
    QString KKTModelNumber;
    QString AutomatNumber;
};

struct TBrennCloseFNRec
{
    QString UserName;
    QString Address;
    QString PayPlace;
    QString INN;
    QString RNM;
    QString KKTSerial;
    int FFD = 0;
    int SessionNumber = 0;
    QString Cashier;
    QString CashierINN;
    QString FNSerial;
    QDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
};

// The lines, each ending in CR LF, as a text file in the ANSI code page.
QByteArray LinesFileBytes(const QStringList &Lines);

QString BoolToFileStr(bool Value);

// The value of the first line that starts with Name directly followed by
// ":" (any letter case), less one leading blank; raises when none does.
QString GetFileAttribute(const QStringList &Lines, const QString &Name);
// True exactly for "1" (blanks around it ignored).
bool GetFileAttributeBool(const QStringList &Lines, const QString &Name);
// A plain decimal number with an optional sign (blanks around it ignored).
int GetFileAttributeInt(const QStringList &Lines, const QString &Name);

// Only bit N set, for N 0 to 5; any other N raises.
uint8_t TaxSystemFromIndex(int N);
// "0" to "5" for the lowest set bit among bits 0 to 5, else empty.
QString TaxSystemToIndex(uint8_t Bits);

// The lines of a text file: windows-1251 unless it starts with a UTF-8 or
// UTF-16 byte-order mark; lines end at CR LF, LF or CR.
QStringList LoadFileLines(const QString &FileName);

// Fills the registration data from the file, attribute by attribute; a
// missing or wrong attribute stops it, the fields read before keep their values.
void LoadRegParamsFromFile(TRegParams &Params, const QString &FileName);

// The three writers replace an existing file; a failed write leaves it whole.
QByteArray KKTParamsFileBytes(const TBrennKKTParamsRec &Rec);
QByteArray CloseFNReportBytes(const TBrennCloseFNRec &Rec);
// TaxOfficeURL and SenderEmail are the customer's settings, not the data's.
QByteArray RegistrationReportBytes(const TRegParams &Params, const QString &TaxOfficeURL, const QString &SenderEmail);
void SaveKKTParamsToFile(const TBrennKKTParamsRec &Rec, const QString &FileName);
void SaveCloseFNReport(const TBrennCloseFNRec &Rec, const QString &FileName);
void SaveRegistrationReport(const TRegParams &Params, const QString &FileName);

// "<yyyymmdd>_<kind, two digits>_<factory code>_<serial>.txt", without path
// separators and control characters.
QString BrennFileName(int Kind, const QString &Serial, const QDate &Date, const QString &FactoryCode);

// The fiscal storage model's long name for the model list's index.
QString FNModelName(int Index);

// The customer's settings (HKCU "\SOFTWARE\Ostrevan\Kelvo\Marovia"): the tax
// service's address is the operator page's "TaxOfficeURL"; "BrennSenderEmail".
QString BrennTaxOfficeURL();
QString BrennSenderEmail();
