// Arbitrary bytes through the parser, the tree's walks and the value
// decoders: nothing may crash, hang or recurse without bound, a tree
// written back as bytes must read back to the same bytes, and a parsed tree
// must answer as the owned tree it turns into on its first change.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "platform/Exceptions.h"
#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVParser.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text of a list, or the error it gives.
QString TextOf(const TTLVTags &items)
{
    try {
        return items.GetText2(true, QStringLiteral(">"));
    } catch (const Exception &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

QByteArray BytesOf(const TTLVTags &items)
{
    try {
        return items.GetBinData();
    } catch (const Exception &e) {
        return "error: " + e.Message().toUtf8();
    }
}

void Decode(const QByteArray &bytes)
{
    TFormatTLV::ValueTLV2Int(bytes);
    TFormatTLV::ValueTLV2UnixTime(bytes);
    TFormatTLV::ValueTLV2ASCII(bytes);
    try {
        TFormatTLV::ValueTLV2FVLN(bytes);
    } catch (const Exception &) {
    }
    try {
        TFormatTLV::ValueTLV2FVLNstr(bytes);
    } catch (const Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TTLVParser parser;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Decode(bytes.left(16));

    try {
        parser.Parse(bytes);
    } catch (const Exception &) {
        // What was read before the error stays and must still be usable.
    }
    try {
        parser.Items().GetText2(true, QString());
        parser.ItemsToText(parser.Items(), QString());
    } catch (const Exception &) {
    }
    if (bytes.size() >= 2) {
        const int tag = quint8(bytes[0]) | (quint8(bytes[1]) << 8);
        const TTLVTag *found = parser.Items().FindTag(tag);
        Check(!found || parser.Items().TagExists(tag));
    }
    if (bytes.size() % 3 == 0 && parser.Items().Count() > 0) {
        // Turn the tree into owned nodes by an edit that changes nothing.
        TTLVParser own;
        try {
            own.Parse(bytes);
        } catch (const Exception &) {
        }
        const QString text = TextOf(own.Items());
        const QByteArray binary = BytesOf(own.Items());
        const int tag = bytes.size() >= 5 ? quint8(bytes[4]) | (quint8(bytes[5 % bytes.size()]) << 8) : 0;
        const TTLVTag *found = own.Items().FindTag(tag);
        TTLVTag *first = own.Items().Items(0);
        first->SetDataLen(first->DataLen());
        Check(own.Items().Items(0) == first);
        Check(own.Items().FindTag(tag) == found);
        Check(TextOf(own.Items()) == text);
        Check(BytesOf(own.Items()) == binary);
        Check(!found || found->Owner()->Count() > 0);
    }

    QByteArray written;
    try {
        written = parser.Items().GetBinData();
    } catch (const Exception &) {
        return 0;
    }
    TTLVParser again;
    again.Parse(written); // bytes the writer made always parse
    Check(again.Items().GetBinData() == written);
    return 0;
}
