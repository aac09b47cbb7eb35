#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "testbench/fiscal-data/TLVTags.h"

struct TTLVNode;

// Turns fiscal-document bytes into a tree of tag nodes typed and labelled
// by the parser's own dictionary. One thread at a time.
class TTLVParser
{
public:
    // More structures nested in one another than this are refused: real documents nest a
    // handful of levels, and the tree's walks are recursive.
    static constexpr int MaxNestingDepth = 64;

    TTLVParser();
    virtual ~TTLVParser();
    TTLVParser(const TTLVParser &) = delete;
    TTLVParser &operator=(const TTLVParser &) = delete;

    TTLVTags &Tags() { return *FTags; }
    TTLVTags &Items() { return *FItems; }
    bool ShowTagNumbers() const { return FShowTagNumbers; }
    void SetShowTagNumbers(bool value) { FShowTagNumbers = value; }
    QString TaxValue() const { return FTaxValue; }
    // Stores the value; the dictionary's texts are not built again.
    void SetTaxValue(const QString &value);

    // Clears Items, then parses Data into it. Throws "TLV length error".
    void Parse(const QByteArray &Data);
    void ParseTags(const QByteArray &Data, TTLVTags &AItems);
    QString ParseTLV(const QByteArray &Data);
    QString ParseTLVAsHex(const QByteArray &Data);
    QString ItemsToText(const TTLVTags &AItems, const QString &Indent) const;

private:
    std::unique_ptr<TTLVTags> FTags;
    std::unique_ptr<TTLVTags> FItems;
    // The node array of the previous tree, for the next parse to write into.
    std::unique_ptr<TTLVNode[]> FSpareNodes;
    quint32 FSpareCapacity = 0;
    std::vector<quint32> FSpareTopLevel;
    bool FShowTagNumbers = false;
    QString FTaxValue;
};

// Renderers of single values.
QString CalcTypeToStr(int Value);
QString ReasonCodeToStr(quint32 Value);
QString TaxSystemToStr(int Value);
QString FFDVerToStr(int Value);
// Without leading and trailing blanks and control characters.
QString Trim2(const QString &S);
