#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// Value type codes of fiscal tags, as the tag dictionary and the driver's
// TagType property use them.
enum TTagTypeCode : quint32 {
    ttByte = 0,
    ttUInt16 = 1,
    ttUInt32 = 2,
    ttVLN = 3,
    ttFVLNOld = 4, // read and rendered exactly like ttFVLN
    ttBitField = 5,
    ttUnixTime = 6,
    ttString = 7,
    ttSTLV = 8,
    ttByteArray = 9,
    ttUnknown = 10, // never stored: a parsed tag that the dictionary lacks
    ttFVLN = 11,
};

// Selector of TFormatTLV::Format (a numbering of its own).
enum TypeTLV {
    tlvUnknown = 0,
    tlvByte = 1,
    tlvInt32 = 2,
    tlvInt16 = 3,
    tlvSTLV = 4,
    tlvUnixTime = 5,
    tlvVLN = 6,
    tlvFVLN = 7,
    tlvASCII = 8,
};

// A TLV item: tag number (2 bytes LE), value length (2 bytes LE), value.
inline constexpr int TLVHeaderSize = 4;
inline constexpr int TLVMaxValueLength = 0xFFFF;

// Conversions of single tag values to and from their value bytes. No state;
// callable from any thread. Money ("Currency") is a qint64 count of
// ten-thousandths; date-times ("TDateTime") are days since 1899-12-30.
// Failures throw Exception with fixed texts.
class TFormatTLV
{
public:
    TFormatTLV() = delete;

    static QByteArray Format(TypeTLV t, const QVariant &v);

    static QByteArray Int2ValueTLV(qint64 aValue, int aSizeInBytes);
    static QByteArray VLN2ValueTLV(qint64 aValue);
    static QByteArray VLN2ValueTLVLen(qint64 aValue, int ALen);
    static QByteArray FVLN2ValueTLV(qint64 aValue);
    static QByteArray FVLN2ValueTLVLen(qint64 aValue, int ALength);
    static QByteArray FVLND2ValueTLVLen(double aValue, int ALength);
    static QByteArray UnixTime2ValueTLV(double d);
    static QByteArray ASCII2ValueTLV(const QString &aValue);

    static qint64 ValueTLV2Int(const QByteArray &data);
    static qint64 ValueTLV2VLN(const QByteArray &data);
    static qint64 ValueTLV2FVLN(const QByteArray &data);
    static QString ValueTLV2FVLNstr(const QByteArray &data);
    static double ValueTLV2UnixTime(const QByteArray &data);
    static QString ValueTLV2ASCII(const QByteArray &data);

    static TypeTLV GetTypeTLV(int MsgId);
};
