/*
 * Gives access to properties and operations by number or name. The switches and both name tables
 * are generated from the same member list as the enums, so an enum number is also the index into
 * its table. Currency crosses into and out of QVariant as a double.
 */
#include "kelvo/KelvoState.h"

#include <cstring>

namespace {

template <typename T>
QVariant ToVariant(const T &v)
{
    return QVariant::fromValue(v);
}
// Chosen over the template for Currency, being the non-template match. The attribute avoids a
// warning when the member list has no Currency property.
[[maybe_unused]] QVariant ToVariant(const Currency &v)
{
    return QVariant(v.ToDouble());
}

// A variant that cannot be converted gives T's default value instead of keeping the old one: "abc"
// written to an Integer field stores 0.
template <typename T>
void FromVariant(T &field, const QVariant &v)
{
    field = v.value<T>();
}
void FromVariant(QVariant &field, const QVariant &v)
{
    field = v;
}
[[maybe_unused]] void FromVariant(Currency &field, const QVariant &v)
{
    field = Currency(v.toDouble());
}

struct PropInfo
{
    const char *name;
    bool writable;
};

constexpr bool IsRW(const char *access)
{
    return access[0] == 'R' && access[1] == 'W';
}

const PropInfo PropInfos[] = {
#define PROPERTY(Name, Type, Access, Default) {#Name, IsRW(#Access)},
#include "kelvo/KelvoMembers.inc"
};

const char *const OpNames[] = {
#define OPERATION(Name) #Name,
#include "kelvo/KelvoMembers.inc"
};

} // namespace

QVariant KelvoState::get(KelvoProp prop) const
{
    switch (prop) {
#define PROPERTY(Name, Type, Access, Default) \
    case KelvoProp::Name: return ToVariant(Name);
#include "kelvo/KelvoMembers.inc"
    default: return QVariant();
    }
}

// Writes the field directly: it neither checks the writable flag nor calls TKelvo::Written, so the
// device is not told.
void KelvoState::set(KelvoProp prop, const QVariant &value)
{
    switch (prop) {
#define PROPERTY(Name, Type, Access, Default) \
    case KelvoProp::Name: FromVariant(Name, value); break;
#include "kelvo/KelvoMembers.inc"
    default: break;
    }
}

// Count and numbers outside the enum fail the range check before the table is indexed and give an
// empty name.
const char *KelvoPropName(KelvoProp prop)
{
    const int i = int(prop);
    return i >= 0 && i < int(KelvoProp::Count) ? PropInfos[i].name : "";
}

bool KelvoPropWritable(KelvoProp prop)
{
    const int i = int(prop);
    return i >= 0 && i < int(KelvoProp::Count) && PropInfos[i].writable;
}

const char *KelvoOpName(KelvoOp op)
{
    const int i = int(op);
    return i >= 0 && i < int(KelvoOp::Count) ? OpNames[i] : "";
}

// The match is exact, including letter case.
std::optional<KelvoProp> KelvoPropByName(const QString &name)
{
    for (int i = 0; i < int(KelvoProp::Count); ++i)
        if (name == QLatin1String(PropInfos[i].name))
            return KelvoProp(i);
    return std::nullopt;
}

std::optional<KelvoOp> KelvoOpByName(const QString &name)
{
    for (int i = 0; i < int(KelvoOp::Count); ++i)
        if (name == QLatin1String(OpNames[i]))
            return KelvoOp(i);
    return std::nullopt;
}
