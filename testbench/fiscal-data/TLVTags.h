#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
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
class TTLVStore;
class TTLVDictionary;

// An ordered list of tag nodes that owns them: the dictionary, or one level
// of a document tree.
//
// A tree that a parser made keeps its nodes compactly in one store and makes
// node objects only for the nodes that are asked for; they stay valid as long
// as the tree. The first change to such a tree (adding, moving, removing or
// changing a node) turns it into a tree of owned nodes, keeping every node
// object already handed out.
class TTLVTags
{
public:
    TTLVTags();
    virtual ~TTLVTags();
    TTLVTags(const TTLVTags &) = delete;
    TTLVTags &operator=(const TTLVTags &) = delete;

    void Clear();
    int Count() const { return FStore ? int(Level().size()) : int(FList.size()); }
    TTLVTag *Items(int Index) const;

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
    // The lines of the list, each nested level indented by Step more.
    void AppendText2(QString &out, bool ShowNumber, const QString &Offset, const QString &Step) const;
    friend class TTLVTag;
    friend class TTLVStore;
    friend class TTLVDictionary;
    friend class TTLVParser;
    void Insert(TTLVTag *tag);
    void Remove(TTLVTag *tag);
    void Changed();
    void AppendBinData(QByteArray &out) const;
    // The entries of the list as a parser reads them, kept until the list changes.
    std::shared_ptr<const TTLVDictionary> Snapshot() const;
    const std::vector<quint32> &Level() const;
    // Takes over a parsed tree (the list must be a root).
    void Adopt(std::unique_ptr<TTLVStore> store);
    // Turns the parsed tree this list belongs to into owned nodes.
    void Detach();
    void OwnLevel(TTLVStore &store, quint32 first);

    QList<TTLVTag *> FList; // owned nodes
    QString FTaxValue;
    QString FTaxValue2;
    TTLVTag *FParent = nullptr; // the node whose children these are
    // Lookup index of a flat list (no node has children): tag -> first position.
    mutable std::vector<std::pair<int, int>> FIndex;
    mutable bool FIndexValid = false;
    mutable bool FFlat = false;
    mutable std::shared_ptr<const TTLVDictionary> FDictionary;
    bool FPristine = false; // as CreateTags left it

    // A parsed tree: the root owns the store; each list is one level of it.
    std::unique_ptr<TTLVStore> FOwnedStore;
    TTLVStore *FStore = nullptr;
    quint32 FFirst = 0; // first node of the level (TTLVNode::None: empty), in a parsed tree
    mutable std::vector<quint32> FLevel; // the level's nodes, on first use
    mutable bool FLevelValid = false;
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
    void SetData(const QByteArray &value);
    qint32 DataLen() const { return FDataLen; }
    void SetDataLen(qint32 value);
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
    friend class TTLVStore;
    TTLVTag(TTLVStore *store, quint32 index, TTLVTags *owner);
    void AppendBinData(QByteArray &out) const;
    void Detach();

    // A node of a parsed tree: its place in the store (FInfo, FData and
    // FDataLen are copies of what the store holds).
    TTLVStore *FStore = nullptr;
    quint32 FIndex = 0;
    TTLVTags *FOwner = nullptr;
    TTLVTags FItems;
    QByteArray FData;
    TTagInfo FInfo;
    qint32 FDataLen = 0;
};
