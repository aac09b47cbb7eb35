#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "kelvo/Kelvo.h"

// The test bench's one driver object with the helpers the pages share. A
// checked call passes its result code to Check: a code other than 0 ends the
// page action silently (EAbort). Every helper holds the instance's lock across
// its whole sequence.
class TDriver : public TKelvo
{
public:
    explicit TDriver(std::shared_ptr<Device> device = nullptr);
    ~TDriver() override;

    // 0 does nothing; any other code raises the silent abort.
    void Check(int resultCode);

    // Device tables. Tables 18 and 19 are mapped through model parameters 72
    // and 73 for the reads by ReadTableInt/ReadTableStr only.
    int ReadTableInt(int table, int row, int field);
    QByteArray ReadTableStr(int table, int row, int field); // in the ANSI code page
    int ReadTableDef(int table, int row, int field, int defValue);
    void WriteTableInt(uint32_t table, uint32_t row, uint32_t field, uint32_t value);
    int CorrectTableNumber(int number);

    // Model parameters.
    int ReadIntParam(int paramID);
    bool ReadBoolParam(int paramID);

    bool CapJrnSensor();
    bool CapJrnOpticalSensor();
    bool CapJrnLeverSensor();
    bool CapRecSensor();
    bool CapRecOpticalSensor();
    bool CapRecLeverSensor();
    bool CapSlpDocumentHiSensor();
    bool CapSlpDocumentLoSensor();
    bool CapCoverSensor();
    bool CapEKLZOverflowSensor();
    bool CapTaxCalc();
    bool CapCashDrawerAsPresenter();
    bool CapCashDrawerSensor();
    bool CapPrsPaperInSensor();
    bool CapPrsPaperOutSensor();
    bool CapPresenter();
    bool CapPresenterCommands();
    bool CapBillAcceptor();
    bool CapSlip();
    bool CapNonfiscalDocument();
    bool CapJournal();
    bool CapTaxKeyboard();
    bool SwapLineBytes();
    bool CapCashCore();
    bool CapEJournal();
    bool GetCapEJournal();
    bool CapCutterPresent();
    bool CapTaxPasswordLock();
    bool CapInnLeadingZeros();
    bool CapRnmLeadingZeros();
    bool CapAltProtocol();
    bool CapWrapNonFiscalString();
    bool CapWrapWithFontNonFiscapString();
    bool CapWrapFiscalString();
    bool CapWrapWithFontFiscalString();
    bool CapChiefCashier();
    bool CapLastPrintResult();
    bool CapLoadBlockGraphics();
    bool CapErrorDescription();
    bool CapPrintFlagsGraphics();
    bool CapSKNO();
    bool CapFN();

    int TaxCalcField();
    int Font1Width();
    int Font2Width();
    int FirstDrawLine();
    int InnDigitCount();
    int RnmDigitCount();
    int GetModelID();
    int DefaultTaxPassword();
    int DefaultSysPassword();
    int LongRnmDigitCount();
    int LongSerialDigitCount();
    int MaxCmdLength();
    int MaxLineWidth();
    int FSTableNumber();

    bool IsModelType2();

    // Fiscal-document tags.
    void AddTagByte(int tag, uint8_t value);
    void AddTagStr(int tag, const QString &value);
    void AddTagUnixTime(int tag, TDateTime value);
    void SendTagStr(int tag, const QString &value);
    void SendTagStrOperation(int tag, const QString &value);
    void SendTagUnixTime(int tag, TDateTime value);
    void SendTagUnixTimeOperation(int tag, TDateTime value);
    void BeginSTLVTag(int tag);
    void SendSTLVTag(int tag);
    void SendSTLVTagOperation(int tag);

    // Printing, raw commands, amounts.
    void PrintText(const QString &str, int font);
    int GetPrintStringWidth(int font);
    int SendCommand(const QByteArray &bytes);
    int SendCommand(const QByteArray &bytes, QByteArray &answer);
    QString AmountToStr(Currency value);

    // Pause after a busy answer of PrintText (50 ms); tests may shorten it.
    static void SetBusyPause(int ms);
    static int BusyPause();

    // Summ1..Summ18 by number; another number writes nothing.
    void SetSumm(int number, Currency value);

private:
    void SetTagStr(int tag, const QString &value);
    void SetTagUnixTime(int tag, TDateTime value);
};

// The shared instance, created on first use. A thread that called Driver()
// keeps that instance alive until it ends or calls Driver() again after
// FreeDriver, so a worker never sees its instance freed under it.
TDriver &Driver();
// The shared instance as an owning pointer (created on first use).
std::shared_ptr<TDriver> DriverPtr();
// Forgets the shared instance; it is freed when no thread uses it any more.
void FreeDriver();
bool DriverExists();

// The driver's session of a page action, and of one set-call-read sequence
// of a worker thread. The lock alone is not fair: a worker that takes it
// again right after each sequence could keep an action waiting for its whole
// run, so a worker lets a waiting action go first. An action thus waits at
// most for the sequence in hand.
KelvoSession ActionSession(const TDriver &driver);
KelvoSession WorkerSession(const TDriver &driver);

// How Driver() creates the instance (tests: a scripted device, a failure).
// An empty function restores the default.
void SetDriverFactory(std::function<std::shared_ptr<TDriver>()> factory);

// Raises EDriverError for a code other than 0; 114 and 115 carry the mode
// text when the status query succeeds.
void Check(int code);
