#pragma once
// The processor clock.

// The C runtime's processor clock.
long WinClock();
