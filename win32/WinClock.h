#pragma once
// The console clock in its BCD record: 0 reserved, 1 second, 2 minute, 3 hour, 4 reserved,
// 5 day, 6 month, 7 year modulo 100.
#include <cstdint>

constexpr int MC_CLOCK_RECORD_BYTES = 8;

int McClockRead(uint8_t* record);
