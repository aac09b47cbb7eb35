#pragma once

// Rate in baud of a baud-rate code 0..9; any other code gives 4800.
int IntToBaudRate(int code);

// Number of baud-rate codes (0..BaudRateCount-1).
constexpr int BaudRateCount = 10;
