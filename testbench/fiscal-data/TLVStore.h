#pragma once

// The compact form of a parsed tree, private to the tag tree and its parser.

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "testbench/fiscal-data/TLVTags.h"

// One parsed item. Its value is a range of the tree's input buffer; its
// dictionary entry is reached through its number in the tree's dictionary.
// Nodes are kept in preorder, so a structure's first child is the node right
// after it.
struct TTLVNode
{
    static constexpr quint32 None = 0xFFFFFFFF;
    static constexpr quint16 HasChildren = 1;

    quint32 Offset; // of the value in the buffer
    quint32 NextSibling; // None: the last of its level
    quint16 Tag;
    quint16 DataLen; // as the item header declared it
    quint16 Present; // value bytes actually there
    quint16 Flags;

    quint32 FirstChild(quint32 self) const { return (Flags & HasChildren) ? self + 1 : None; }
};
static_assert(sizeof(TTLVNode) == 16);

// An unchanging copy of a dictionary's entries with a table from tag number
// to the entry that FindTag would give. Trees parsed with it share it, so a
// later change of the dictionary leaves them as they were parsed.
class TTLVDictionary
{
public:
    explicit TTLVDictionary(const TTLVTags &tags);
    TTLVDictionary(const TTLVDictionary &) = delete;
    TTLVDictionary &operator=(const TTLVDictionary &) = delete;

    const TTagInfo *Find(quint16 tag) const
    {
        const quint32 row = FRows[tag];
        return row == TTLVNode::None ? nullptr : &FEntries[row];
    }
    bool IsSTLV(quint16 tag) const { return (FStructures[tag >> 6] >> (tag & 63)) & 1; }

private:
    void Collect(const TTLVTags &tags);

    std::vector<TTagInfo> FEntries;
    std::vector<quint32> FOwnRows;
    const quint32 *FRows = nullptr;
    std::array<quint64, 1024> FStructures{}; // one bit per tag number
};

// The nodes of one parse in preorder, the bytes they point into, and the few
// node objects that callers have asked for.
class TTLVStore
{
public:
    ~TTLVStore();

    // The node object of Nodes[index], made on first use; owner is the
    // list of its level.
    TTLVTag *View(quint32 index, TTLVTags *owner);
    const char *Value(const TTLVNode &node) const { return Buffer.constData() + node.Offset; }
    // The entry of a node; numbers the dictionary lacks share one entry of type unknown.
    const TTagInfo &Entry(const TTLVNode &node) const;

    TTLVTags *Root = nullptr;
    QByteArray Buffer;
    std::unique_ptr<TTLVNode[]> Nodes;
    quint32 Count = 0;
    quint32 Capacity = 0;
    std::vector<quint32> TopLevel; // noted while parsing: a walk of it would miss the cache at every node
    std::shared_ptr<const TTLVDictionary> Dictionary;
    std::unordered_map<quint32, std::unique_ptr<TTLVTag>> Views;
};

// Tag number to its first row in the built-in dictionary (TTLVNode::None: absent).
const quint32 *DictionaryRows();

// One line of a node without its line end, and the text of its value.
void AppendTagLine(QString &out, bool showNumber, int tagId, const TTagInfo &info, const QByteArray &data,
                   qint32 dataLen);
void AppendValueText(QString &out, int tagId, quint32 type, const QByteArray &data);
// Bytes of a store value shared with the buffer without copying.
QByteArray SharedSlice(const QByteArray &whole, qsizetype at, qsizetype len);
