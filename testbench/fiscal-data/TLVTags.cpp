/*
 * Keeps a tag tree in one of two forms: a list either refers to a level of the compact store left
 * by a parse, or owns its node objects in FList. Reading walks whichever form is there, and node
 * objects over a store are made only on demand. Before entries or values change, Detach turns the
 * whole tree into owned nodes; changes of entries then call Changed, which drops the cached index
 * and dictionary of each list up to the root. Since const calls also fill caches and create node
 * objects, a tree must not be used by two threads at once.
 */
#include "testbench/fiscal-data/TLVTags.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVStore.h"

namespace {

// Below this size a linear scan is cheaper than keeping an index.
const int IndexThreshold = 16;

// Fills in the four bytes that the caller reserved at position at, once the value behind them is
// written and its length known. Tag 1054 with one byte gives 1E 04 01 00. A length above 65535
// does not fit the field and throws.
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

// ---- walks of a parsed tree ----

// FindTag's order: a structure's children before the structure itself. Path
// gets the structures that lead to the node found.
quint32 FindIn(const TTLVStore &store, quint32 first, int tagId, std::vector<quint32> &path)
{
    for (quint32 i = first; i != TTLVNode::None; i = store.Nodes[i].NextSibling) {
        const TTLVNode &node = store.Nodes[i];
        if (node.Flags & TTLVNode::HasChildren) {
            // Pushed before the descent and popped only when nothing is found there, so on success
            // path holds the structures from the outermost to the innermost.
            path.push_back(i);
            const quint32 found = FindIn(store, node.FirstChild(i), tagId, path);
            if (found != TTLVNode::None)
                return found;
            path.pop_back();
        }
        if (node.Tag == tagId)
            return i;
    }
    return TTLVNode::None;
}

void AppendBinNode(const TTLVStore &store, quint32 index, QByteArray &out);

void AppendBinLevel(const TTLVStore &store, quint32 first, QByteArray &out)
{
    for (quint32 i = first; i != TTLVNode::None; i = store.Nodes[i].NextSibling)
        AppendBinNode(store, i, out);
}

// Reserves the header, appends the value and then measures it, because a structure's length is the
// sum of its written children. A cut value gets the length of the bytes present: declared 10 with
// 6 there is written as 6.
void AppendBinNode(const TTLVStore &store, quint32 index, QByteArray &out)
{
    const TTLVNode &node = store.Nodes[index];
    const qsizetype start = out.size();
    out.append(TLVHeaderSize, '\0');
    if (store.Dictionary->IsSTLV(node.Tag))
        AppendBinLevel(store, node.FirstChild(index), out);
    else
        out.append(store.Value(node), node.Present);
    AppendHeader(out, start, node.Tag, out.size() - start - TLVHeaderSize);
}

// About the room the text of a level takes: names and string values as they
// are, byte arrays as hex, other values at a typical width. Is a little
// more for most trees; a text that needs more grows as usual.
qsizetype TextSize(const TTLVStore &store, quint32 first, qsizetype indent, qsizetype step, bool showNumber)
{
    qsizetype size = 0;
    for (quint32 i = first; i != TTLVNode::None; i = store.Nodes[i].NextSibling) {
        const TTLVNode &node = store.Nodes[i];
        const TTagInfo &info = store.Entry(node);
        qsizetype value = 16;
        if (info.TagType == ttString)
            value = node.Present;
        else if (info.TagType == ttByteArray)
            value = 3 * qsizetype(node.Present) + 12;
        size += indent + (showNumber ? 6 : 0) + info.ShortDescription.size() + 3 + value;
        if (node.Flags & TTLVNode::HasChildren)
            size += TextSize(store, node.FirstChild(i), indent + step, step, showNumber);
    }
    return size;
}

void AppendStoreText(const TTLVStore &store, quint32 first, QString &out, bool showNumber, const QString &offset,
                     const QString &step)
{
    const QString childOffset = offset + step;
    for (quint32 i = first; i != TTLVNode::None; i = store.Nodes[i].NextSibling) {
        const TTLVNode &node = store.Nodes[i];
        out += offset;
        AppendTagLine(out, showNumber, node.Tag, store.Entry(node),
                      QByteArray::fromRawData(store.Value(node), node.Present), node.DataLen);
        out += QLatin1String("\r\n");
        if (node.Flags & TTLVNode::HasChildren)
            AppendStoreText(store, node.FirstChild(i), out, showNumber, childOffset, step);
    }
}

} // namespace

// ---- TTLVDictionary ----

TTLVDictionary::TTLVDictionary(const TTLVTags &tags)
{
    if (tags.FPristine) {
        // As built: the rows of the built-in table, in their order.
        FEntries.reserve(size_t(tags.FList.size()));
        for (const TTLVTag *tag : tags.FList)
            FEntries.push_back(tag->Info());
        FRows = DictionaryRows();
    } else {
        FOwnRows.assign(0x10000, TTLVNode::None);
        Collect(tags);
        FRows = FOwnRows.data();
    }
    // A bit is set only when the entry that Find returns for the number is a structure; a later
    // duplicate of that type does not count. Number 1059 goes to word 16, bit 35.
    for (quint32 row = 0; row < FEntries.size(); ++row) {
        const TTagInfo &entry = FEntries[row];
        if (entry.TagType == ttSTLV && entry.TagID >= 0 && entry.TagID <= 0xFFFF && FRows[entry.TagID] == row)
            FStructures[size_t(entry.TagID) >> 6] |= quint64(1) << (entry.TagID & 63);
    }
}

void TTLVDictionary::Collect(const TTLVTags &tags)
{
    // In FindTag's order, so that the first entry of a number is the one it finds.
    for (int i = 0; i < tags.Count(); ++i) {
        const TTLVTag *tag = tags.Items(i);
        if (tag->TagType() == ttSTLV)
            Collect(tag->Items());
        const int id = tag->TagID();
        if (id >= 0 && id <= 0xFFFF && FOwnRows[size_t(id)] == TTLVNode::None) {
            FOwnRows[size_t(id)] = quint32(FEntries.size());
            FEntries.push_back(tag->Info());
        }
    }
}

// ---- TTLVStore ----

TTLVStore::~TTLVStore()
{
    // The tree goes as a whole: its node objects must not try to leave it.
    for (auto &view : Views) {
        if (!view.second)
            continue;
        // With these pointers empty, the destructor of the node object skips both Detach and
        // Remove, which would otherwise reach into a store that is being destroyed.
        view.second->FStore = nullptr;
        view.second->FOwner = nullptr;
        view.second->FItems.FStore = nullptr;
    }
}

const TTagInfo &TTLVStore::Entry(const TTLVNode &node) const
{
    static const TTagInfo unknown = [] {
        TTagInfo info;
        info.TagType = ttUnknown;
        info.IsFixedLength = true;
        return info;
    }();
    const TTagInfo *entry = Dictionary->Find(node.Tag);
    return entry ? *entry : unknown;
}

// Repeated calls for an index give the same object, and owner counts only on the first. The store
// keeps ownership until the tree is detached.
TTLVTag *TTLVStore::View(quint32 index, TTLVTags *owner)
{
    std::unique_ptr<TTLVTag> &view = Views[index];
    if (!view)
        view.reset(new TTLVTag(this, index, owner));
    return view.get();
}

// ---- TTLVTags ----

TTLVTags::TTLVTags() : FTaxValue(QStringLiteral("20")) {}

TTLVTags::~TTLVTags()
{
    Clear();
}

TTLVTag *TTLVTags::Items(int Index) const
{
    if (FStore)
        return FStore->View(Level().at(size_t(Index)), const_cast<TTLVTags *>(this));
    return FList.at(Index);
}

// Indexes of this level's nodes, collected once along the sibling links so that Items can reach a
// position directly. The cache stays valid because a store's links do not change after parsing.
const std::vector<quint32> &TTLVTags::Level() const
{
    if (!FLevelValid) {
        FLevel.clear();
        for (quint32 i = FFirst; i != TTLVNode::None; i = FStore->Nodes[i].NextSibling)
            FLevel.push_back(i);
        FLevelValid = true;
    }
    return FLevel;
}

// Replaces the content with a parsed tree and makes this list its root. A store without nodes is
// dropped, leaving the list empty and without a store.
void TTLVTags::Adopt(std::unique_ptr<TTLVStore> store)
{
    Clear();
    if (store->Count == 0)
        return;
    store->Root = this;
    FStore = store.get();
    FOwnedStore = std::move(store);
    FFirst = 0;
    FLevel = std::move(FOwnedStore->TopLevel);
    FLevelValid = true;
    Changed();
}

// Works from the root, since the root list owns the store and its levels cannot be converted
// separately. The local pointer keeps the store alive until all levels are taken over, and node
// objects already handed out stay valid.
void TTLVTags::Detach()
{
    if (!FStore)
        return;
    TTLVTags *root = FStore->Root;
    std::unique_ptr<TTLVStore> store = std::move(root->FOwnedStore);
    root->OwnLevel(*store, root->FFirst);
}

void TTLVTags::OwnLevel(TTLVStore &store, quint32 first)
{
    FStore = nullptr;
    FFirst = TTLVNode::None;
    FLevel = {};
    FLevelValid = false;
    for (quint32 i = first; i != TTLVNode::None; i = store.Nodes[i].NextSibling) {
        const TTLVNode &node = store.Nodes[i];
        TTLVTag *tag;
        const auto view = store.Views.find(i);
        if (view != store.Views.end()) {
            // Handed out already: the same object carries on as an owned node.
            tag = view->second.release();
            // The release left an empty entry in Views, so destroying the store will not delete
            // this object.
            tag->FStore = nullptr;
        } else {
            TTagInfo info = store.Entry(node);
            info.TagID = node.Tag;
            tag = new TTLVTag(nullptr, info);
            tag->FData = SharedSlice(store.Buffer, node.Offset, node.Present);
            tag->FDataLen = node.DataLen;
        }
        tag->FOwner = this;
        FList.append(tag);
        // Called for nodes without children too, since it also clears the child list's link to the
        // store.
        tag->FItems.OwnLevel(store, node.FirstChild(i));
    }
    Changed();
}

void TTLVTags::Clear()
{
    // The root drops a parsed tree at once, without building node objects just to delete them. A
    // list further down cannot do that and converts the whole tree through Detach below before
    // deleting its own entries.
    if (FOwnedStore) {
        FStore = nullptr;
        FOwnedStore.reset();
        FFirst = TTLVNode::None;
        FLevel = {};
        FLevelValid = false;
    }
    Detach();
    // From the first entry on; each node's subtree goes with it.
    while (!FList.isEmpty()) {
        TTLVTag *tag = FList.takeFirst();
        // Without an owner, the destructor does not call Remove on the list being emptied.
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

// Takes ownership. The tag must not be in another list at this point; SetOwner removes it there
// first.
void TTLVTags::Insert(TTLVTag *tag)
{
    Detach();
    FList.append(tag);
    tag->FOwner = this;
    Changed();
}

// Takes the tag out without deleting it, so the caller becomes responsible for it.
void TTLVTags::Remove(TTLVTag *tag)
{
    Detach();
    const qsizetype i = FList.lastIndexOf(tag);
    if (i >= 0)
        FList.removeAt(i);
    tag->FOwner = nullptr;
    Changed();
}

void TTLVTags::Changed()
{
    // Indexes and dictionaries of every list above depend on this one.
    for (TTLVTags *list = this; list; list = list->FParent ? list->FParent->FOwner : nullptr) {
        list->FIndexValid = false;
        list->FDictionary.reset();
        list->FPristine = false;
    }
}

// Built at most once between changes, so successive parses with an unchanged dictionary share one
// copy.
std::shared_ptr<const TTLVDictionary> TTLVTags::Snapshot() const
{
    if (!FDictionary)
        FDictionary = std::make_shared<const TTLVDictionary>(*this);
    return FDictionary;
}

TTLVTag *TTLVTags::FindTag(int TagID) const
{
    if (FStore) {
        std::vector<quint32> path;
        const quint32 found = FindIn(*FStore, FFirst, TagID, path);
        if (found == TTLVNode::None)
            return nullptr;
        // Node objects for the structures above it, so that its Owner is real.
        TTLVTags *owner = const_cast<TTLVTags *>(this);
        // From the outermost structure inwards, each node object is given the child list of the
        // one before it as its owner.
        for (const quint32 structure : path)
            owner = &FStore->View(structure, owner)->FItems;
        return FStore->View(found, owner);
    }
    // A long list is searched by binary search over sorted pairs of number and position, but only
    // while none of its entries has children; one level's index could not keep the order of
    // children before their structure. Otherwise the scan below answers.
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
            // The search stops at the first of equal numbers, which the stable sort kept in list
            // order, so duplicates resolve as in the scan.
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
    if (FStore) {
        // Only structures have children in a parsed tree, so FindTag's walk answers.
        std::vector<quint32> path;
        return FindIn(*FStore, FFirst, TagID, path) != TTLVNode::None;
    }
    // Order does not matter for a yes or no, so the entry itself is tested before its children.
    // Entries of whatever type are entered if they have children, while FindTag enters structures
    // only.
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
    for (int i = 0; i < ATags.Count(); ++i)
        new TTLVTag(&copy, *ATags.Items(i));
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
    if (FStore) {
        // Without cut values the bytes come out as they went in (a few more for a cut header).
        out.reserve(out.size() + (FOwnedStore ? FStore->Buffer.size() + TLVHeaderSize : 0));
        AppendBinLevel(*FStore, FFirst, out);
        return;
    }
    for (const TTLVTag *tag : FList)
        tag->AppendBinData(out);
}

QString TTLVTags::GetText2(bool ShowNumber, const QString &Offset) const
{
    QString out;
    AppendText2(out, ShowNumber, Offset, QStringLiteral("  "));
    return out;
}

void TTLVTags::AppendText2(QString &out, bool ShowNumber, const QString &Offset, const QString &Step) const
{
    if (FStore) {
        out.reserve(out.size() + TextSize(*FStore, FFirst, Offset.size(), Step.size(), ShowNumber));
        AppendStoreText(*FStore, FFirst, out, ShowNumber, Offset, Step);
        return;
    }
    const QString childOffset = Offset + Step;
    for (const TTLVTag *tag : FList) {
        out += Offset;
        AppendTagLine(out, ShowNumber, tag->FInfo.TagID, tag->FInfo, tag->FData, tag->FDataLen);
        out += QLatin1String("\r\n");
        if (tag->FItems.Count() > 0)
            tag->FItems.AppendText2(out, ShowNumber, childOffset, Step);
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

// A node object over a store entry. It is not inserted into owner, because the store holds it; its
// child list refers to the same store, starting at the first child.
TTLVTag::TTLVTag(TTLVStore *store, quint32 index, TTLVTags *owner)
    : FStore(store), FIndex(index), FOwner(owner)
{
    const TTLVNode &node = store->Nodes[index];
    FInfo = store->Entry(node);
    FInfo.TagID = node.Tag;
    FData = SharedSlice(store->Buffer, node.Offset, node.Present);
    FDataLen = node.DataLen;
    FItems.FParent = this;
    FItems.FStore = store;
    FItems.FFirst = node.FirstChild(index);
}

TTLVTag::~TTLVTag()
{
    // Detach comes first: it releases this object from the store's Views, which would otherwise
    // delete it a second time. Remove then takes it off the owner's list.
    Detach();
    FItems.Clear();
    if (FOwner)
        FOwner->Remove(this);
}

void TTLVTag::Detach()
{
    if (FStore)
        FItems.Detach();
}

// Moves the node with its subtree to the end of another list. With null it is left without an
// owner and must be deleted by the caller.
void TTLVTag::SetOwner(TTLVTags *AOwner)
{
    if (AOwner == FOwner)
        return;
    Detach();
    if (FOwner)
        FOwner->Remove(this);
    if (AOwner)
        AOwner->Insert(this);
}

void TTLVTag::Assign(const TTLVTag &ATag)
{
    if (&ATag == this)
        return;
    Detach();
    const QByteArray data = ATag.FData;
    const TTagInfo info = ATag.FInfo;
    const qint32 dataLen = ATag.FDataLen;
    FItems.Assign(ATag.FItems); // may free ATag when it is our own descendant
    FData = data;
    FInfo = info;
    FDataLen = dataLen;
    // Number and type have changed after FItems.Assign announced the new children, so the caches
    // above are dropped once more.
    if (FOwner)
        FOwner->Changed();
}

// Leaves FDataLen as it is. GetText2 compares the value's size with that field, whereas binary
// output uses the actual size alone.
void TTLVTag::SetData(const QByteArray &value)
{
    Detach();
    FData = value;
}

void TTLVTag::SetDataLen(qint32 value)
{
    Detach();
    FDataLen = value;
}

qint64 TTLVTag::AsInteger() const
{
    return TFormatTLV::ValueTLV2Int(FData);
}

void TTLVTag::SetAsInteger(qint64 value)
{
    // The value is written in the entry's TagLen bytes, and a qint64 has eight at most. Checked
    // before Detach, so a refused call leaves the tree as it was.
    if (FInfo.TagLen < 1 || FInfo.TagLen > 8)
        throw Exception(QStringLiteral("Invalid data length"));
    Detach();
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
    if (FStore) {
        AppendBinNode(*FStore, FIndex, out);
        return;
    }
    const qsizetype start = out.size();
    out.append(TLVHeaderSize, '\0');
    // A structure's bytes come from its children; its own FData is not used.
    if (FInfo.TagType == ttSTLV)
        FItems.AppendBinData(out);
    else
        out.append(FData);
    AppendHeader(out, start, FInfo.TagID, out.size() - start - TLVHeaderSize);
}
