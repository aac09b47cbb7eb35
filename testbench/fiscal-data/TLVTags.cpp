#include "testbench/fiscal-data/TLVTags.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "testbench/fiscal-data/FormatTLV.h"

namespace {

// Below this size a linear scan is cheaper than keeping an index.
const int IndexThreshold = 16;

void AppendHeader(QByteArray &out, qsizetype at, int tagId, qsizetype length)
{
    if (length > TLVMaxValueLength)
        throw Exception(QStringLiteral("TLV data too long: tag %1, %2 bytes").arg(tagId).arg(length));
    char *p = out.data() + at;
    p[0] = char(tagId & 0xFF);
    p[1] = char((tagId >> 8) & 0xFF);
    p[2] = char(length & 0xFF);
    p[3] = char((length >> 8) & 0xFF);
}

} // namespace

// ---- TTLVTags ----

TTLVTags::TTLVTags() : FTaxValue(QStringLiteral("20")) {}

TTLVTags::~TTLVTags()
{
    Clear();
}

void TTLVTags::Clear()
{
    // From the first entry on; each node's subtree goes with it.
    // Fetching the nodes ahead hides the cache misses of a large tree.
    const int ahead = 4;
    while (!FList.isEmpty()) {
        if (FList.size() > ahead)
            __builtin_prefetch(FList.at(ahead), 1);
        TTLVTag *tag = FList.takeFirst();
        tag->FOwner = nullptr;
        delete tag;
    }
    Changed();
}

TTLVTag *TTLVTags::AddTag(int ANumber, const QString &ADescription, const QString &AShortDescription,
                          quint32 AType, int ALength, bool AFixedLength)
{
    TTagInfo info;
    info.TagID = ANumber;
    info.Description = ADescription;
    info.ShortDescription = AShortDescription;
    info.TagType = AType;
    info.TagLen = ALength;
    info.IsFixedLength = AFixedLength;
    return new TTLVTag(this, info);
}

void TTLVTags::Insert(TTLVTag *tag)
{
    FList.append(tag);
    tag->FOwner = this;
    Changed();
}

void TTLVTags::Remove(TTLVTag *tag)
{
    const qsizetype i = FList.lastIndexOf(tag);
    if (i >= 0)
        FList.removeAt(i);
    tag->FOwner = nullptr;
    Changed();
}

void TTLVTags::Changed()
{
    FIndexValid = false;
    // The list holding our parent node may have been flat until now.
    if (FParent && FParent->FOwner)
        FParent->FOwner->FIndexValid = false;
}

TTLVTag *TTLVTags::FindTag(int TagID) const
{
    if (FList.size() >= IndexThreshold) {
        if (!FIndexValid) {
            FFlat = std::all_of(FList.cbegin(), FList.cend(),
                                [](const TTLVTag *t) { return t->FItems.Count() == 0; });
            FIndex.clear();
            if (FFlat) {
                FIndex.reserve(size_t(FList.size()));
                for (int i = 0; i < FList.size(); ++i)
                    FIndex.emplace_back(FList[i]->TagID(), i);
                // Stable: of equal numbers the first entry stays first.
                std::stable_sort(FIndex.begin(), FIndex.end(),
                                 [](const auto &a, const auto &b) { return a.first < b.first; });
            }
            FIndexValid = true;
        }
        if (FFlat) {
            const auto it = std::lower_bound(FIndex.cbegin(), FIndex.cend(), TagID,
                                             [](const auto &e, int id) { return e.first < id; });
            return (it != FIndex.cend() && it->first == TagID) ? FList[it->second] : nullptr;
        }
    }
    for (TTLVTag *tag : FList) {
        if (tag->TagType() == ttSTLV) {
            if (TTLVTag *found = tag->FItems.FindTag(TagID))
                return found;
        }
        if (tag->TagID() == TagID)
            return tag;
    }
    return nullptr;
}

bool TTLVTags::TagExists(int TagID) const
{
    for (const TTLVTag *tag : FList) {
        if (tag->TagID() == TagID)
            return true;
        if (tag->FItems.Count() > 0 && tag->FItems.TagExists(TagID))
            return true;
    }
    return false;
}

void TTLVTags::Assign(const TTLVTags &ATags)
{
    if (&ATags == this)
        return;
    // Copy first: ATags may lie inside this list's own subtree.
    TTLVTags copy;
    for (const TTLVTag *tag : ATags.FList)
        new TTLVTag(&copy, *tag);
    Clear();
    while (copy.Count() > 0)
        copy.Items(0)->SetOwner(this);
}

QByteArray TTLVTags::GetBinData() const
{
    QByteArray out;
    AppendBinData(out);
    return out;
}

void TTLVTags::AppendBinData(QByteArray &out) const
{
    for (const TTLVTag *tag : FList)
        tag->AppendBinData(out);
}

QString TTLVTags::GetText2(bool ShowNumber, const QString &Offset) const
{
    QString out;
    AppendText2(out, ShowNumber, Offset);
    return out;
}

void TTLVTags::AppendText2(QString &out, bool ShowNumber, const QString &Offset) const
{
    const QString childOffset = Offset + QStringLiteral("  ");
    for (const TTLVTag *tag : FList) {
        out += Offset;
        out += tag->GetText2(ShowNumber);
        out += QStringLiteral("\r\n");
        if (tag->FItems.Count() > 0)
            tag->FItems.AppendText2(out, ShowNumber, childOffset);
    }
}

// ---- TTLVTag ----

TTLVTag::TTLVTag(TTLVTags *AOwner, const TTagInfo &AInfo) : FInfo(AInfo)
{
    FItems.FParent = this;
    if (AOwner)
        AOwner->Insert(this);
}

TTLVTag::TTLVTag(TTLVTags *AOwner, const TTLVTag &ATag)
{
    FItems.FParent = this;
    Assign(ATag);
    if (AOwner)
        AOwner->Insert(this);
}

TTLVTag::~TTLVTag()
{
    FItems.Clear();
    if (FOwner)
        FOwner->Remove(this);
}

void TTLVTag::SetOwner(TTLVTags *AOwner)
{
    if (AOwner == FOwner)
        return;
    if (FOwner)
        FOwner->Remove(this);
    if (AOwner)
        AOwner->Insert(this);
}

void TTLVTag::Assign(const TTLVTag &ATag)
{
    if (&ATag == this)
        return;
    const QByteArray data = ATag.FData;
    const TTagInfo info = ATag.FInfo;
    const qint32 dataLen = ATag.FDataLen;
    FItems.Assign(ATag.FItems); // may free ATag when it is our own descendant
    FData = data;
    FInfo = info;
    FDataLen = dataLen;
    if (FOwner)
        FOwner->Changed();
}

qint64 TTLVTag::AsInteger() const
{
    return TFormatTLV::ValueTLV2Int(FData);
}

void TTLVTag::SetAsInteger(qint64 value)
{
    if (FInfo.TagLen < 1 || FInfo.TagLen > 8)
        throw Exception(QStringLiteral("Invalid data length"));
    FData = TFormatTLV::Int2ValueTLV(value, FInfo.TagLen);
}

QByteArray TTLVTag::GetBinData() const
{
    QByteArray out;
    AppendBinData(out);
    return out;
}

void TTLVTag::AppendBinData(QByteArray &out) const
{
    const qsizetype start = out.size();
    out.append(TLVHeaderSize, '\0');
    if (FInfo.TagType == ttSTLV)
        FItems.AppendBinData(out);
    else
        out.append(FData);
    AppendHeader(out, start, FInfo.TagID, out.size() - start - TLVHeaderSize);
}
