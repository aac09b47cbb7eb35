// The register's tables file, the reset of its tables, the extended cash
// registers and the fiscal storage's non-clearable sums.

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "platform/Registry.h"

namespace {

// The result for a register number or a CheckType outside its range.
enum : int {
    E_PARAM = 51,
};

// Pointers to members let NonClearableSums reach the sums by index in a loop. Entry i must stay
// Summ(i + 1): kind 1 goes through entry 0 into Summ1.
constexpr Currency KelvoState::*SummFields[16] = {
    &KelvoState::Summ1,  &KelvoState::Summ2,  &KelvoState::Summ3,  &KelvoState::Summ4,
    &KelvoState::Summ5,  &KelvoState::Summ6,  &KelvoState::Summ7,  &KelvoState::Summ8,
    &KelvoState::Summ9,  &KelvoState::Summ10, &KelvoState::Summ11, &KelvoState::Summ12,
    &KelvoState::Summ13, &KelvoState::Summ14, &KelvoState::Summ15, &KelvoState::Summ16,
};

int PasswordSetting(const char *name, int defValue)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Kelvo\\Emulator")))
        return defValue;
    const QString n = QString::fromLatin1(name);
    // The type is checked before the read, so a missing value or one stored as text gives
    // defValue.
    return reg.GetDataType(n) == rdInteger ? reg.ReadInteger(n) : defValue;
}

// Text values keep to one line of the file.
QString Escape(const QString &text)
{
    QString r;
    for (const QChar c : text) {
        // The backslash is doubled so that a text already holding a backslash and an "n" comes
        // back as those two characters and not as a line feed.
        if (c == QLatin1Char('\\'))
            r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            r += QStringLiteral("\\r");
        else
            r += c;
    }
    return r;
}

// Undoes Escape. On false the result may hold the part read so far, so it is used only on true.
bool Unescape(const QString &text, QString &result)
{
    result.clear();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            result += text[i];
            continue;
        }
        // Steps onto the letter after the backslash; a backslash that ends the text has none and
        // is refused.
        if (++i == text.size())
            return false;
        switch (text[i].unicode()) {
        case '\\': result += QLatin1Char('\\'); break;
        case 'n': result += QLatin1Char('\n'); break;
        case 'r': result += QLatin1Char('\r'); break;
        default: return false;
        }
    }
    return true;
}

// The value as the field holds it; false when it does not fit.
bool FieldValue(const TableFieldDef &f, const QString &text, QVariant &value)
{
    if (f.isString) {
        QString s;
        // The length is checked after unescaping: "a\nb" takes four characters in the file but
        // counts as three against the field's size.
        if (!Unescape(text, s) || s.size() > f.size)
            return false;
        value = s;
        return true;
    }
    bool ok = false;
    // Parsed as 64 bits so that an unsigned 32-bit value can be compared with the limits before it
    // is narrowed. Empty or non-numeric text leaves ok false.
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < f.minValue || n > f.maxValue)
        return false;
    // Values above 2147483647 keep their bits in the int: 4294967295 is stored as -1, and
    // ValueText turns it back.
    value = int(uint32_t(n));
    return true;
}

QString ValueText(const TableFieldDef &f, const QVariant &v)
{
    if (f.isString)
        return Escape(v.toString());
    // The sign of the minimum decides how the stored bits are read: -1 prints as 4294967295 in a
    // field whose minimum is 0, and as -1 in a field that allows negatives.
    return f.minValue >= 0 ? QString::number(uint32_t(v.toInt())) : QString::number(v.toInt());
}

} // namespace

// nullopt means the operation is not handled here, which keeps it apart from 0 and the error
// codes.
std::optional<int> EmulatedRegister::RunTables(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::InitTable: return InitTables();
    case KelvoOp::ExportTables: return ExportTables(state);
    case KelvoOp::ImportTables: return ImportTables(state);
    case KelvoOp::GetCashRegEx: return CashRegEx(state);
    case KelvoOp::FNGetNonClearableSumm: return NonClearableSums(state, false);
    case KelvoOp::FNGetNonClearableSummEx: return NonClearableSums(state, true);
    default: return std::nullopt;
    }
}

void EmulatedRegister::DescribeField(const TableFieldDef &f, KelvoState &state) const
{
    state.FieldName = f.name;
    state.FieldType = f.isString;
    state.FieldSize = f.size;
    // The limits travel as 32-bit values; an unsigned maximum keeps its bits.
    state.MINValueOfField = int(uint32_t(f.minValue));
    state.MAXValueOfField = int(uint32_t(f.maxValue));
}

int EmulatedRegister::InitTables()
{
    // The whole set is replaced, so values set or imported earlier are lost. The passwords come
    // from the settings, or are 1 and 30 without them.
    FTables = DefaultTables(PasswordSetting("OperatorPassword", 1), PasswordSetting("AdminPassword", 30));
    return 0;
}

int EmulatedRegister::ExportTables(KelvoState &state)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an earlier file as it was.
    QSaveFile file(state.FileName);
    if (state.FileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text))
        return KELVO_E_FILEACCESS;
    // Rows and fields count from 1 in the file, while the field list counts from 0. A cell without
    // a value is written as empty text or 0. The value is substituted last, so a "%1" inside it is
    // not taken for a placeholder.
    QString text;
    for (auto t = FTables.cbegin(); t != FTables.cend(); ++t)
        for (int row = 1; row <= t->rows; ++row)
            for (int field = 1; field <= t->fields.size(); ++field)
                text += QStringLiteral("%1,%2,%3,%4\n")
                            .arg(t.key())
                            .arg(row)
                            .arg(field)
                            .arg(ValueText(t->fields[field - 1], t->values.value({row, field})));
    if (file.write(text.toUtf8()) < 0 || !file.commit())
        return KELVO_E_FILEACCESS;
    return 0;
}

int EmulatedRegister::ImportTables(KelvoState &state)
{
    QFile file(state.FileName);
    if (state.FileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return KELVO_E_FILEACCESS;
    const QByteArray data = file.readAll();
    // Stateless makes a character cut off at the end of the data an error instead of a remainder
    // kept for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on conversion to QString, so the type must be spelled out and hasError
    // asked only afterwards.
    const QString text = decoder(data);
    if (decoder.hasError())
        return KELVO_E_FILEFORMAT;

    // Every line is checked before any table changes.
    QMap<int, DeviceTable> tables = FTables;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The export writes in text mode, which gives CR LF on Windows, while this file is read
        // raw. A CR inside a value was escaped, so this one belongs to the line end.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The last line feed leaves an empty piece after it. Skipped lines still count in i, so
        // messages give the file's own numbering.
        if (line.isEmpty())
            continue;
        auto fail = [&](const QString &why) {
            state.ResultCodeDescription = QStringLiteral("Ошибка в файле таблиц, строка %1: %2").arg(i + 1).arg(why);
            return KELVO_E_FILEFORMAT;
        };
        const QStringList parts = line.split(QLatin1Char(','));
        // A text value may contain commas, so more than four parts are allowed: "2,1,3,a,b" has
        // five, and the parts from index 3 are joined back into "a,b".
        if (parts.size() < 4)
            return fail(QStringLiteral("неверный формат"));
        bool ok1 = false, ok2 = false, ok3 = false;
        const int table = parts[0].toInt(&ok1);
        const int row = parts[1].toInt(&ok2);
        const int field = parts[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3)
            return fail(QStringLiteral("неверный формат"));
        auto t = tables.find(table);
        if (t == tables.end())
            return fail(QStringLiteral("нет таблицы %1").arg(table));
        if (row < 1 || row > t->rows)
            return fail(QStringLiteral("нет ряда %1").arg(row));
        if (field < 1 || field > t->fields.size())
            return fail(QStringLiteral("нет поля %1").arg(field));
        QVariant value;
        if (!FieldValue(t->fields[field - 1], parts.mid(3).join(QLatin1Char(',')), value))
            return fail(QStringLiteral("значение не подходит полю"));
        // This changes the copy only. If a cell appears twice, the later line wins; cells not
        // named keep their values.
        t->values[{row, field}] = value;
    }
    // Reached only when no line failed, so an import is applied whole or not at all.
    FTables = tables;
    return 0;
}

int EmulatedRegister::CashRegEx(KelvoState &state)
{
    const int n = state.RegisterNumber;
    if (n < FirstExRegister || n > LastExRegister)
        return E_PARAM;
    // A number in range that was never set still succeeds, with a generated name and a default
    // sum.
    const auto r = FCashRegistersEx.value(n, {QStringLiteral("Расширенный денежный регистр %1").arg(n), Currency()});
    state.NameCashRegEx = r.name;
    state.ContentsOfCashRegister = r.value;
    return 0;
}

int EmulatedRegister::NonClearableSums(KelvoState &state, bool extended)
{
    if (!extended) {
        // The plain form takes the first sum of kinds 1 to 4 into Summ1 to Summ4 and leaves Summ5
        // to Summ16 untouched.
        for (int kind = 1; kind <= 4; ++kind)
            state.*SummFields[kind - 1] = FNonClearable.value(kind).value(0);
        return 0;
    }
    if (state.CheckType < 1 || state.CheckType > 5)
        return E_PARAM;
    const QList<Currency> sums = FNonClearable.value(state.CheckType);
    // The extended form fills all sixteen fields from one kind. With three sums in the list, Summ4
    // to Summ16 get the default value, so nothing remains from an earlier call.
    for (int i = 0; i < 16; ++i)
        state.*SummFields[i] = sums.value(i);
    return 0;
}

void EmulatedRegister::SetCashRegisterEx(int number, const QString &name, Currency value)
{
    std::lock_guard<std::mutex> lock(FLock);
    // A number that CashRegEx would refuse is not stored.
    if (number >= FirstExRegister && number <= LastExRegister)
        FCashRegistersEx[number] = {name, value};
}

void EmulatedRegister::SetOperationRegisterCount(int count)
{
    std::lock_guard<std::mutex> lock(FLock);
    FOperationRegisterCount = count;
}

void EmulatedRegister::SetNonClearableSums(int kind, const QList<Currency> &sums)
{
    std::lock_guard<std::mutex> lock(FLock);
    // Replaces the kind's whole list. The first entry is the one the plain form reports.
    FNonClearable[kind] = sums;
}
