#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "kelvo/Device.h"
#include "kelvo/KelvoState.h"
#include "kelvo/KelvoTypes.h"

class QWidget;
class TKelvo;
class TfmKelvoProperties;
class TfmKelvoTables;

// Holds the instance's lock across a set-call-read sequence.
using KelvoSession = std::unique_lock<std::recursive_mutex>;

namespace kelvo_detail {

// A value of U may go into a property of type T without narrowing. Byte
// strings never go into text silently: they need a code-page conversion.
template <typename U, typename T>
concept AssignableTo =
    requires(U &&u) { T{std::forward<U>(u)}; } &&
    !(std::is_same_v<T, QString> && std::is_same_v<std::remove_cvref_t<U>, QByteArray>);

// A read-only property: reads like a field of type T.
template <typename T, T KelvoState::*Field, KelvoProp Id>
class ReadProperty
{
public:
    using value_type = T;
    explicit ReadProperty(TKelvo *owner) : FOwner(owner) {}
    ReadProperty(const ReadProperty &) = delete;

    T value() const;
    operator T() const { return value(); }

    template <typename U>
    bool operator==(const U &other) const requires requires(const T &t, const U &u) { t == u; }
    {
        return value() == other;
    }

protected:
    TKelvo *FOwner;
};

// A read-write property: also assignable like a field.
template <typename T, T KelvoState::*Field, KelvoProp Id>
class WriteProperty : public ReadProperty<T, Field, Id>
{
public:
    using ReadProperty<T, Field, Id>::ReadProperty;

    template <typename U>
        requires AssignableTo<U, T>
    WriteProperty &operator=(U &&v)
    {
        assign(T{std::forward<U>(v)});
        return *this;
    }
    WriteProperty &operator=(const WriteProperty &other)
    {
        assign(other.value());
        return *this;
    }

private:
    void assign(T v);
};

} // namespace kelvo_detail

#define KELVO_PROXY_RW(Name, Type) kelvo_detail::WriteProperty<Type, &KelvoState::Name, KelvoProp::Name>
#define KELVO_PROXY_RO(Name, Type) kelvo_detail::ReadProperty<Type, &KelvoState::Name, KelvoProp::Name>

// The stand-in for the outside driver: its properties read and write like
// fields, its operations return the result code. After each operation
// ResultCode and ResultCodeDescription hold its result.
//
// Every member access takes the instance's recursive lock. A sequence that
// must not interleave with another thread's holds session():
//     auto s = drv.session(); drv.TableNumber = 2; drv.ReadTable(); int v = drv.ValueOfFieldInteger;
class TKelvo
{
public:
    // No device: the emulated register bench, reached by the connection
    // properties. The connection and the password come from the stand-in's
    // own settings (ShowProperties keeps them there).
    explicit TKelvo(std::shared_ptr<Device> device = nullptr);
    virtual ~TKelvo();
    TKelvo(const TKelvo &) = delete;
    TKelvo &operator=(const TKelvo &) = delete;

    [[nodiscard]] KelvoSession session() const { return KelvoSession(FLock); }

    void SetDevice(std::shared_ptr<Device> device);
    std::shared_ptr<Device> GetDevice() const;

    // A copy of every property value.
    KelvoState Snapshot() const;

    // The class identifier in its braced form, and the ProgID registered for it.
    static QString ClassID();
    static QString ProgID();

    // Parent of the settings dialog (none by default).
    void SetDialogParent(QWidget *parent);
    // Tests: runs in place of the modal dialog and returns its result
    // (QDialog::Accepted saves). An empty function restores the dialog.
    static void SetShowPropertiesHook(std::function<int(TfmKelvoProperties &)> hook);
    // Tests: runs in place of the modal tables editor (ShowTablesDlg), which
    // it may work as a user would. An empty function restores the editor.
    static void SetShowTablesHook(std::function<int(TfmKelvoTables &)> hook);

#define PROPERTY(Name, Type, Access, Default) KELVO_PROXY_##Access(Name, Type) Name{this};
#include "kelvo/KelvoMembers.inc"

#define OPERATION(Name) int Name();
#include "kelvo/KelvoMembers.inc"

    // Runs one operation by number, as the named methods do.
    int Execute(KelvoOp op);

    // Settings (connection, timeout, passwords) from and to the stand-in's key.
    void LoadSettings();
    void SaveSettings();

private:
    template <typename T, T KelvoState::*, KelvoProp>
    friend class kelvo_detail::ReadProperty;
    template <typename T, T KelvoState::*, KelvoProp>
    friend class kelvo_detail::WriteProperty;

    void Written(KelvoProp prop);
    void Reading(KelvoProp prop);
    int RunShowProperties();
    int RunShowTablesDlg();

    mutable std::recursive_mutex FLock;
    KelvoState FState;
    std::shared_ptr<Device> FDevice;
    QWidget *FDialogParent = nullptr;
};

#undef KELVO_PROXY_RW
#undef KELVO_PROXY_RO

namespace kelvo_detail {

template <typename T, T KelvoState::*Field, KelvoProp Id>
T ReadProperty<T, Field, Id>::value() const
{
    std::lock_guard<std::recursive_mutex> lock(FOwner->FLock);
    if constexpr (IsLiveProperty(Id))
        FOwner->Reading(Id);
    return FOwner->FState.*Field;
}

template <typename T, T KelvoState::*Field, KelvoProp Id>
void WriteProperty<T, Field, Id>::assign(T v)
{
    std::lock_guard<std::recursive_mutex> lock(this->FOwner->FLock);
    this->FOwner->FState.*Field = std::move(v);
    this->FOwner->Written(Id);
}

} // namespace kelvo_detail
