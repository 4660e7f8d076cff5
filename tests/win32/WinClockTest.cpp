/*
 * Checks the packed-decimal clock record, its conversion to local time, the per-frame hook and the
 * processor clock. Two scope guards replace the process-wide inputs, the UTC time source and the
 * TZ variable, and put them back so that one case cannot affect the next. McClockRead fills a
 * record from the scripted seconds, while McClockToLocal rewrites a given record in place.
 */
#include "win32/WinClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "host/WallClock.h"

namespace {

int64_t gNow = 0;
int64_t ScriptedTime(void*) { return gNow; }

struct ScopedTime {
  explicit ScopedTime(int64_t seconds) {
    gNow = seconds;
    host::SetUtcSecondsHook(ScriptedTime, nullptr);
  }
  ~ScopedTime() { host::SetUtcSecondsHook(nullptr, nullptr); }
};

// Sets TZ for the scope and restores the previous value.
struct ScopedTimeZone {
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied because setenv may invalidate the pointer from getenv. hadOld tells
    // a variable that was unset from one that was set but empty.
    if (const char* old = std::getenv("TZ")) saved = old, hadOld = true;
    setenv("TZ", zone, 1);
    // The C library rereads TZ here, and the destructor needs the same call after restoring it.
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved;
  bool hadOld = false;
};

TEST(McClockRead, WritesBcdFields) {
  struct Case {
    const char* name;
    int64_t seconds;
    uint8_t expected[MC_CLOCK_RECORD_BYTES];
  };
  // Bytes 1 to 3 hold second, minute and hour, bytes 5 to 7 day, month and two-digit year, each
  // with one decimal digit per nibble: 58 seconds is 0x58. Bytes 0 and 4 are zero, and the 0xEE
  // fill below proves that they are written.
  const Case cases[] = {
      {"2009-12-31 23:59:58", 1262303998, {0, 0x58, 0x59, 0x23, 0, 0x31, 0x12, 0x09}},
      {"2000-01-01 00:00:00", 946684800, {0, 0x00, 0x00, 0x00, 0, 0x01, 0x01, 0x00}},
      {"2016-02-29 07:08:09", 1456729689, {0, 0x09, 0x08, 0x07, 0, 0x29, 0x02, 0x16}},
  };
  for (const Case& c : cases) {
    ScopedTime time(c.seconds);
    uint8_t record[MC_CLOCK_RECORD_BYTES];
    std::fill(record, record + MC_CLOCK_RECORD_BYTES, 0xEE);
    EXPECT_EQ(McClockRead(record), 1);
    for (int i = 0; i < MC_CLOCK_RECORD_BYTES; ++i) {
      EXPECT_EQ(record[i], c.expected[i]) << c.name << " byte " << i;
    }
  }
}

TEST(McClockToLocal, ConvertsThroughTheTimeZone) {
  struct Case {
    const char* name;
    const char* zone;
    uint8_t in[MC_CLOCK_RECORD_BYTES];
    uint8_t out[MC_CLOCK_RECORD_BYTES];
  };
  // POSIX zone strings count hours west of UTC, so JST-9 is nine hours ahead: 20:30 on 31 December
  // 2015 becomes 05:30 on 1 January 2016. EST5 takes 03:02:01 on 1 March back to 22:02:01 on 29
  // February.
  const Case cases[] = {
      {"UTC keeps the record", "UTC0", {0, 0x30, 0x15, 0x10, 0, 0x05, 0x06, 0x16},
       {0, 0x30, 0x15, 0x10, 0, 0x05, 0x06, 0x16}},
      {"nine hours east crosses the year", "JST-9", {0, 0x00, 0x30, 0x20, 0, 0x31, 0x12, 0x15},
       {0, 0x00, 0x30, 0x05, 0, 0x01, 0x01, 0x16}},
      {"five hours west, leap day of 2016", "EST5", {0, 0x01, 0x02, 0x03, 0, 0x01, 0x03, 0x16},
       {0, 0x01, 0x02, 0x22, 0, 0x29, 0x02, 0x16}},
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    uint8_t record[MC_CLOCK_RECORD_BYTES];
    std::copy(c.in, c.in + MC_CLOCK_RECORD_BYTES, record);
    McClockToLocal(record);
    for (int i = 0; i < MC_CLOCK_RECORD_BYTES; ++i) {
      EXPECT_EQ(record[i], c.out[i]) << c.name << " byte " << i;
    }
  }
}

TEST(McClockToLocal, GarbageDigitsStayInRange) {
  ScopedTimeZone zone("UTC0");
  // 0xFF holds two nibbles of 15, which are not decimal digits. No particular date is expected,
  // only digits from 0 to 9.
  uint8_t record[MC_CLOCK_RECORD_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  McClockToLocal(record);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[4], 0);
  for (int i : {1, 2, 3, 5, 6, 7}) {
    EXPECT_LE(record[i] >> 4, 9) << i;
    EXPECT_LE(record[i] & 0xF, 9) << i;
  }
}

int gHookCalls = 0;
int gHookArgument = -1;
void Hook(int argument) {
  ++gHookCalls;
  gHookArgument = argument;
}

TEST(WinFrameHook, RunsTheInstalledHookWithZero) {
  // Start-up code run by earlier tests may have left its own hook installed.
  WinSetFrameHook(nullptr);
  WinRunFrameHook();
  EXPECT_EQ(gHookCalls, 0);
  EXPECT_EQ(WinSetFrameHook(Hook), nullptr);
  WinRunFrameHook();
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(gHookArgument, 0);
  // Setting a hook returns the one it replaces; passing null removes it, and the run that follows
  // must call nothing.
  EXPECT_EQ(WinSetFrameHook(nullptr), &Hook);
  WinRunFrameHook();
  EXPECT_EQ(gHookCalls, 1);
}

TEST(WinClock, IsTheProcessorClock) {
  const long before = WinClock();
  // volatile keeps the compiler from dropping the loop. The clock may not tick meanwhile, so an
  // equal reading passes.
  volatile unsigned spin = 0;
  for (int i = 0; i < 2000000; ++i) spin = spin + static_cast<unsigned>(i);
  EXPECT_GE(WinClock(), before);
}

}  // namespace
