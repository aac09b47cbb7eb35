#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <mutex>

#include "kelvo/KelvoState.h"

// One field of a device table.
struct TableFieldDef
{
    QString name;
    bool isString = false;
    int size = 1;       // bytes of an integer, characters of a string
    int minValue = 0;
    int maxValue = 255;
};

// A device table: rows of the same fields; values by (row, field).
struct DeviceTable
{
    QString name;
    int rows = 1;
    QList<TableFieldDef> fields; // field n is fields[n - 1]
    QMap<QPair<int, int>, QVariant> values;
};

// One line the printer printed.
struct PrintedLine
{
    int font = 1;
    QString text;
};

// A tag or structure sent to the fiscal storage, as TLV bytes.
struct SentTag
{
    bool operation = false; // into the current receipt item
    QByteArray tlv;
};

// The emulated cash register: passwords (table 2), device tables, model
// parameters, fonts, modes, the printer's journal, the raw exchange. Several
// driver instances may reach one register from several threads: every member
// locks.
class EmulatedRegister
{
public:
    // Passwords come from the emulator's settings ("OperatorPassword",
    // default 1, row 1 of table 2; "AdminPassword", default 30, row 30).
    EmulatedRegister();

    // Runs one driver operation against this register.
    int execute(KelvoOp op, KelvoState &state);

    // Test and set-up access.
    QList<PrintedLine> PrintedLines() const;
    QStringList PrintedTexts() const;
    void ClearPrintedLines();
    QList<SentTag> SentTags() const;
    void ClearSentTags();

    QVariant ModelParam(int number) const;
    void SetModelParam(int number, const QVariant &value); // invalid removes it

    QVariant TableValue(int table, int row, int field) const;
    void SetTableValue(int table, int row, int field, const QVariant &value);
    bool HasTable(int table) const;
    void AddTable(int number, const DeviceTable &table);
    void RemoveTable(int number);

    void SetFont(int font, int charWidth, int charHeight);
    void SetPrintWidth(int dots);

    void SetMode(int mode, int advancedMode);
    int Mode() const;
    int AdvancedMode() const;
    static QString ModeText(int mode);
    static QString AdvancedModeText(int advancedMode);

    int AdminPassword() const;
    int OperatorPassword() const;

    // The next `times` calls of op answer code (busy answers, failures).
    void FailNext(KelvoOp op, int code, int times = 1);

    // Raw commands the register received through ExchangeBytes.
    QList<QByteArray> Commands() const;

private:
    struct Font
    {
        int charWidth;
        int charHeight;
    };
    struct Structure
    {
        int tag;
        int parent; // 0: top level
        QByteArray body;
    };

    int Run(KelvoOp op, KelvoState &state);
    int CheckPassword(KelvoState &state, bool admin);
    int ReadTable(KelvoState &state);
    int WriteTable(KelvoState &state);
    int TableStruct(KelvoState &state);
    int FieldStruct(KelvoState &state);
    const TableFieldDef *Field(const KelvoState &state, int &code) const;
    int ModelParamValue(KelvoState &state);
    int AddTag(KelvoState &state);
    int SendTag(KelvoState &state, bool operation);
    int BeginStructure(KelvoState &state);
    int SendStructure(KelvoState &state, bool operation);
    int EncodeTag(const KelvoState &state, QByteArray &tlv);
    int FontMetrics(KelvoState &state);
    int PrintWithFont(KelvoState &state, int font, bool wrap);
    int Exchange(KelvoState &state);
    QByteArray Answer(const QByteArray &command, int &code);
    void Status(KelvoState &state);
    void Metrics(KelvoState &state);

    mutable std::mutex FLock;
    QMap<int, DeviceTable> FTables;
    QMap<int, QVariant> FModelParams;
    QMap<int, Font> FFonts;
    int FPrintWidth = 576;
    int FMode = 4;
    int FAdvancedMode = 0;
    QList<PrintedLine> FPrinted;
    QList<SentTag> FSent;
    QMap<int, Structure> FStructures;
    int FNextStructure = 1;
    QMap<int, QList<int>> FFailures; // op -> codes to answer first
    QList<QByteArray> FCommands;
};
