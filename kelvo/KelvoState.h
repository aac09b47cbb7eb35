#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "kelvo/KelvoTypes.h"

// Every property of the driver by number, in table order.
enum class KelvoProp : int {
#define PROPERTY(Name, Type, Access, Default) Name,
#include "kelvo/KelvoMembers.inc"
    Count
};

// Every operation of the driver by number, in table order.
enum class KelvoOp : int {
#define OPERATION(Name) Name,
#include "kelvo/KelvoMembers.inc"
    Count
};

// The property values of one driver instance: the inputs a device reads and
// the outputs it writes.
struct KelvoState
{
#define PROPERTY(Name, Type, Access, Default) Type Name = Default;
#include "kelvo/KelvoMembers.inc"

    // By number, for logs and scripts. set() converts the variant to the
    // property's type (a Currency as its double value).
    QVariant get(KelvoProp prop) const;
    void set(KelvoProp prop, const QVariant &value);
};

const char *KelvoPropName(KelvoProp prop);
const char *KelvoOpName(KelvoOp op);
bool KelvoPropWritable(KelvoProp prop);
std::optional<KelvoProp> KelvoPropByName(const QString &name);
std::optional<KelvoOp> KelvoOpByName(const QString &name);
