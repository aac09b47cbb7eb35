#pragma once

#include <QString>

class EmulatedRegister;

// What a new emulated register holds when it is placed on the bench.
enum class EmulatorStart : int {
    New = 0,                   // set up, unregistered, no documents
    RegisteredWithDocuments = 1, // registered, a shift open, receipts, one not sent
};

// The stand-in's setting "EmulatorStart" (its settings key); New when
// missing or of another value.
EmulatorStart StoredEmulatorStart();
void StoreEmulatorStart(EmulatorStart start);

// Brings a new register into the starting state through its own operations.
void ApplyEmulatorStart(EmulatedRegister &reg, EmulatorStart start);

// The texts the properties dialog offers, by value.
QString EmulatorStartText(EmulatorStart start);
