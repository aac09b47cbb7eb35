#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

// One tag of the dictionary (copied by value into parsed nodes).
struct TTagInfo
{
    qint32 TagID = 0;
    qint32 TagLen = 0; // exact when IsFixedLength, else the largest allowed; 0: no bound
    quint32 TagType = 0; // TTagTypeCode
    bool IsFixedLength = false;
    QString Description;
    QString ShortDescription;
};

class TTLVTag;

// An ordered list of tag nodes that owns them: the dictionary, or one level
// of a parsed document tree.
class TTLVTags
{
public:
    TTLVTags();
    virtual ~TTLVTags();
    TTLVTags(const TTLVTags &) = delete;
    TTLVTags &operator=(const TTLVTags &) = delete;

    void Clear();
    int Count() const { return int(FList.size()); }
    TTLVTag *Items(int Index) const { return FList.at(Index); }

    TTLVTag *AddTag(int ANumber, const QString &ADescription, const QString &AShortDescription,
                    quint32 AType, int ALength, bool AFixedLength);
    // Fills the list with the tag dictionary (cleared first).
    void CreateTags();
    // Depth first: the children of a structure before the structure itself.
    TTLVTag *FindTag(int TagID) const;
    bool TagExists(int TagID) const;
    void Assign(const TTLVTags &ATags);

    QByteArray GetBinData() const;
    QString GetText2(bool ShowNumber, const QString &Offset) const;

    QString TaxValue() const { return FTaxValue; }
    void SetTaxValue(const QString &value) { FTaxValue = value; }
    QString TaxValue2() const { return FTaxValue2; }
    void SetTaxValue2(const QString &value) { FTaxValue2 = value; }

private:
    friend class TTLVTag;
    void Insert(TTLVTag *tag);
    void Remove(TTLVTag *tag);
    void Changed();
    void AppendBinData(QByteArray &out) const;
    void AppendText2(QString &out, bool ShowNumber, const QString &Offset) const;

    QList<TTLVTag *> FList;
    QString FTaxValue;
    QString FTaxValue2;
    TTLVTag *FParent = nullptr; // the node whose children these are
    // Lookup index of a flat list (no node has children): tag -> first position.
    mutable std::vector<std::pair<int, int>> FIndex;
    mutable bool FIndexValid = false;
    mutable bool FFlat = false;
};

// One tag node: a dictionary entry, or a parsed item with its value bytes
// and (for a structure) its children.
class TTLVTag
{
public:
    TTLVTag(TTLVTags *AOwner, const TTagInfo &AInfo);
    TTLVTag(TTLVTags *AOwner, const TTLVTag &ATag);
    virtual ~TTLVTag();
    TTLVTag(const TTLVTag &) = delete;
    TTLVTag &operator=(const TTLVTag &) = delete;

    void Assign(const TTLVTag &ATag);

    TTLVTags *Owner() const { return FOwner; }
    void SetOwner(TTLVTags *AOwner);

    const QByteArray &Data() const { return FData; }
    void SetData(const QByteArray &value) { FData = value; }
    qint32 DataLen() const { return FDataLen; }
    void SetDataLen(qint32 value) { FDataLen = value; }
    TTLVTags &Items() { return FItems; }
    const TTLVTags &Items() const { return FItems; }
    const TTagInfo &Info() const { return FInfo; }

    qint32 TagID() const { return FInfo.TagID; }
    qint32 TagLen() const { return FInfo.TagLen; }
    quint32 TagType() const { return FInfo.TagType; }
    bool FixedLength() const { return FInfo.IsFixedLength; }
    QString Description() const { return FInfo.Description; }
    QString ShortDescription() const { return FInfo.ShortDescription; }

    qint64 AsInteger() const;
    // Needs TagLen 1..8; sets Data to the value's TagLen low bytes.
    void SetAsInteger(qint64 value);

    QString GetText() const;
    QString GetText2(bool ShowNumber) const;
    // The node with its subtree as TLV bytes; a value that its 16-bit length
    // field cannot hold is refused.
    QByteArray GetBinData() const;

private:
    friend class TTLVTags;
    void AppendBinData(QByteArray &out) const;

    TTLVTags *FOwner = nullptr;
    TTLVTags FItems;
    QByteArray FData;
    TTagInfo FInfo;
    qint32 FDataLen = 0;
};
