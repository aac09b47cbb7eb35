#pragma once

#include <cstdint>

// Connection parameters of one shared port; the serial port and the protocol
// read them, the port object owns them.
struct TConnectionParams
{
    int32_t ComNumber = 0;
    int32_t BaudRate = 0;     // code of IntToBaudRate
    int32_t Timeout = 0;      // base timeout, ms
    int32_t ProtocolType = 0; // 0 protocol 1, 1 protocol 2, 2 protocol 3, other protocol 1
    int32_t MaxENQCount = 4;
    int32_t MaxAnsCount = 4;
    int32_t MaxCmdCount = 5;
    int32_t CommandRetryCount = 4;
};
