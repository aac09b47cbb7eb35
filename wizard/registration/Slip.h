#pragma once

#include <QDateTime>
#include <QStringList>

struct TRegParams;

// A fixed-width text layout for the registration report: on screen and on
// the receipt tape.
class TSlip
{
public:
    // The width used when a device reports no usable print width.
    static constexpr int DefaultWidth = 40;

    explicit TSlip(int AWidth);

    const QStringList &Lines() const { return FLines; }
    int Width() const { return FWidth; }
    // A width below 1 would cut text into empty pieces: it falls back to 40.
    void SetWidth(int AWidth);
    int Width2() const { return FWidth2; }
    void SetWidth2(int AWidth2) { FWidth2 = AWidth2; }
    bool RightAligned() const { return FRightAligned; }
    void SetRightAligned(bool AValue) { FRightAligned = AValue; }

    void Clear() { FLines.clear(); }
    void AddStr(const QString &AStr, bool ACentered);
    void AddPair(const QString &AStr1, const QString &AStr2);
    void AddPair2(const QString &AStr1, const QString &AStr2);

private:
    QStringList FLines;
    int FWidth = DefaultWidth;
    int FWidth2 = 0;
    bool FRightAligned = false;
};

// Characters per receipt line: print width over character width, 40 when
// that gives less than one character.
int ReceiptWidth(int PrintWidth, int CharWidth);

QString FFDToStr(int Code);
QString ReasonCodeToStr(int Code);
// Text of an extended reason-code bit (0 to 21, 31); empty for other bits.
QString ReasonCodeExText(int Bit);

// Date and time in the user's short date and long time, without a zone.
QString DateTimeText(const QDateTime &value);

// Appends the registration report of Params to ASlip; WithResult adds the
// header with the report's date, number and fiscal sign.
void BuildRegistrationSlip(TSlip &ASlip, bool WithResult, const TRegParams &Params);
