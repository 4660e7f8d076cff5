/*
 * Fills and converts the BCD clock record and holds a single per-frame hook pointer; a record is
 * filled in UTC first and may then be converted in place once, since a second conversion would add
 * the local offset again.
 */
#include "win32/WinClock.h"

#include <ctime>

#include "host/WallClock.h"

namespace {

WinFrameHook gFrameHook = nullptr;

// Tens go into the high nibble, so 59 becomes 0x59; the inner % 10 drops hundreds.
uint8_t ToBcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }
int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

void WriteRecord(uint8_t* record, const std::tm& t) {
  record[0] = 0;
  record[1] = ToBcd(t.tm_sec);
  record[2] = ToBcd(t.tm_min);
  record[3] = ToBcd(t.tm_hour);
  record[4] = 0;
  record[5] = ToBcd(t.tm_mday);
  // tm_mon counts from 0, the record's month from 1.
  record[6] = ToBcd(t.tm_mon + 1);
  record[7] = ToBcd((t.tm_year + 1900) % 100);
}

}  // namespace

int McClockRead(uint8_t* record) {
  const time_t now = static_cast<time_t>(host::UtcSeconds());
  std::tm utc{};
  gmtime_r(&now, &utc);
  WriteRecord(record, utc);
  return 1;
}

void McClockToLocal(uint8_t* record) {
  std::tm utc{};
  utc.tm_sec = FromBcd(record[1]);
  utc.tm_min = FromBcd(record[2]);
  utc.tm_hour = FromBcd(record[3]);
  utc.tm_mday = FromBcd(record[5]);
  utc.tm_mon = FromBcd(record[6]) - 1;
  utc.tm_year = 2000 + FromBcd(record[7]) - 1900;
  // timegm takes the fields as UTC, where mktime would take them as local time.
  const time_t moment = timegm(&utc);
  std::tm local{};
  localtime_r(&moment, &local);
  WriteRecord(record, local);
}

long WinClock() { return static_cast<long>(std::clock()); }

WinFrameHook WinSetFrameHook(WinFrameHook hook) {
  const WinFrameHook previous = gFrameHook;
  gFrameHook = hook;
  return previous;
}

void WinRunFrameHook() {
  if (gFrameHook) gFrameHook(0);
}
