#pragma once
// The console clock in its BCD record, the processor clock, and the per-frame hook that
// the platform frame runs once per frame.
#include <cstdint>

// Clock record (8 bytes, two BCD digits per field): 0 reserved, 1 second, 2 minute,
// 3 hour, 4 reserved, 5 day, 6 month, 7 year modulo 100.
constexpr int MC_CLOCK_RECORD_BYTES = 8;

// The current UTC time into the record; always 1.
int McClockRead(uint8_t* record);
// Converts the record from UTC to local time in place (year 2000 + the two digits).
void McClockToLocal(uint8_t* record);

// The C runtime's processor clock.
long WinClock();

using WinFrameHook = void (*)(int);
// Installs the hook; returns the previous one.
WinFrameHook WinSetFrameHook(WinFrameHook hook);
// Calls the hook with 0 when one is set.
void WinRunFrameHook();
