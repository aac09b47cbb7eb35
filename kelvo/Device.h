#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "kelvo/KelvoState.h"

// What stands behind TKelvo: runs one operation on the instance's properties.
// TKelvo calls it with its lock held, so one instance never calls its device
// from two threads at once; a device shared by several instances guards its
// own data.
class Device
{
public:
    virtual ~Device() = default;

    // Reads the inputs from state, writes the outputs (ECRInput/ECROutput
    // included) and returns the result code.
    virtual int execute(KelvoOp op, KelvoState &state) = 0;

    // Text of a result code that execute returned; TKelvo puts it into
    // ResultCodeDescription.
    virtual QString resultText(int code) const;

    // A property written through the instance, after the write.
    virtual void propertyWritten(KelvoProp prop, const QVariant &value) {}

    // A property that the driver keeps current by itself (IsLiveProperty) is
    // about to be read: the device may bring it up to date in state.
    virtual void propertyRead(KelvoProp prop, KelvoState &state) {}
};

// Properties whose value changes without an operation (a running firmware
// update reports its progress through them).
constexpr bool IsLiveProperty(KelvoProp prop)
{
    return prop == KelvoProp::UpdateFirmwareStatus;
}

// The stand-in's own result codes.
enum : int {
    KELVO_E_NOLINK = -1,        // "Нет связи"
    KELVO_E_NOTSUPPORTED = -12, // "Операция не поддерживается"
    KELVO_E_FILEACCESS = -13,   // "Ошибка доступа к файлу"
    KELVO_E_FILEFORMAT = -14,   // "Ошибка формата файла" (a device may name the line instead)
    KELVO_E_FILE = -15,         // "Ошибка открытия файла"
    KELVO_E_PORTLOCKED = -18,   // "Порт заблокирован": another instance holds the port's lock
    KELVO_E_NOLD = -30,         // "Логическое устройство не найдено"
    KELVO_E_DBEND = -41,        // "Нет больше документов": the receipt database's documents are done
    KELVO_E_DBPATH = -42,       // "Папка базы данных не найдена"
};

// Texts of the codes the stand-in and its emulated register return; empty for
// an unknown code.
QString KelvoResultText(int code);

// The emulated register bench, reached by the connection properties (the
// emulator library provides it).
std::shared_ptr<Device> CreateDefaultDevice();
