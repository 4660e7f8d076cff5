#pragma once
// The emulated memory card: one in-memory image of a save folder with five files, kept
// whole as the save file "save0.sav" in the installation folder.
//
// Save image (little-endian, offsets from the start of the file):
//   0        card file 0, the slot file       18,952 bytes (area 19,008)
//   19,008   card file 1 "/icon00.ico"       109,016 bytes (area 109,056)
//   128,064  card file 2 "/icon01.ico"       128,088 bytes (area 128,128)
//   256,192  card file 3 "/icon02.ico"       109,016 bytes (area 109,056)
//   365,248  card file 4 "/icon.sys"             964 bytes (area 1,024)
//   366,272  creation times of files 0..4      5 x 16 (8 x u16: year, month, day of week,
//                                              day, hour, minute, second, milliseconds)
//   366,352  modification times (UTC)          5 x 16
//   366,432  presence bytes of files 0..4      5 (1 = the file exists), then 3 zero
//   366,440  settings area                     512: the 80-byte key table, then zero
//   366,952  i32 display width, 366,956 i32 height, 366,960 i32 windowed flag
//   366,964  zero                              244
#include <cstddef>
#include <cstdint>

#include "win32/WinSaveImage.h"

constexpr int MC_FILE_COUNT = 5;
constexpr size_t MC_IMAGE_SIZE = 367208;
constexpr size_t MC_FILE_OFFSETS[MC_FILE_COUNT] = {0, 19008, 128064, 256192, 365248};
constexpr int MC_FILE_SIZES[MC_FILE_COUNT] = {18952, 109016, 128088, 109016, 964};
constexpr int MC_FILE_AREAS[MC_FILE_COUNT] = {19008, 109056, 128128, 109056, 1024};
constexpr size_t MC_CREATION_TIMES = 366272;
constexpr size_t MC_MODIFICATION_TIMES = 366352;
constexpr size_t MC_SYSTEM_TIME_SIZE = 16;
constexpr size_t MC_PRESENCE = 366432;
constexpr size_t MC_SETTINGS = 366440;
constexpr size_t MC_SETTINGS_SIZE = 512;
constexpr size_t MC_KEY_TABLE_SIZE = 80;
constexpr size_t MC_DISPLAY_WIDTH = 366952;
constexpr size_t MC_DISPLAY_HEIGHT = 366956;
constexpr size_t MC_DISPLAY_WINDOWED = 366960;
static_assert(MC_FILE_OFFSETS[4] + MC_FILE_AREAS[4] == MC_CREATION_TIMES);
static_assert(MC_DISPLAY_WINDOWED + 4 + 244 == MC_IMAGE_SIZE);

constexpr const char* MC_SAVE_FOLDER = "/BASLUS-40517GRM3SE";
constexpr const char* MC_SAVE_FILE_NAME = "save0.sav";
constexpr const char* MC_OLD_CARD_FORMAT = "%02d@%02d.mc";

// McOpen mode flags.
constexpr int MC_OPEN_READ = 0x1;
constexpr int MC_OPEN_WRITE = 0x2;
constexpr int MC_OPEN_CREATE = 0x200;

// The card result of a save image that could not be written.
constexpr int MC_RESULT_WRITE_FAILED = -1;

// A file time of a directory listing entry (8 bytes).
struct McDirTime {
  uint8_t reserved;  // 0
  uint8_t second;    // 1
  uint8_t minute;    // 2
  uint8_t hour;      // 3
  uint8_t day;       // 4
  uint8_t month;     // 5
  uint16_t year;     // 6
};
static_assert(sizeof(McDirTime) == 8);

// One directory listing entry (the console card library's 64-byte layout).
struct McDirEntry {
  McDirTime created;       // 0
  McDirTime modified;      // 8
  uint32_t fileSize;       // 16
  uint16_t attributes;     // 20 (3)
  uint8_t reserved22[10];  // 22
  char name[32];           // 32, without the leading "/"
};
static_assert(sizeof(McDirEntry) == 64);

// The console-style card calls: each returns at once and keeps its outcome as the last
// result, which McSync reports.
int McInit();
int McSync(int mode, int* command, int* result);
int McGetInfo(int port, int slot, int* type, int* free, int* format);
int McDelete(int port, int slot, const char* path);
int McGetDir(int port, int slot, const char* pattern, int mode, int maxEntries, McDirEntry* table);
int McOpen(int port, int slot, const char* path, int mode);
int McClose(int fd);
int McLseek(int fd, int offset, int whence);
int McRead(int fd, void* buffer, int size);
int McWrite(int fd, const void* buffer, int size);

void WinCardSelect(const char* path);
int WinCardSeek(int offset, int whence);
unsigned WinCardRead(void* buffer, unsigned size);
unsigned WinCardWrite(const void* buffer, unsigned size);
// Lists the present files into at most maxEntries entries: the count, or -1 when the
// pattern is not the save folder followed by "/*" or no file is present.
int WinCardGetDir(const char* pattern, McDirEntry* table, int maxEntries);

// The image itself, for inspection.
const uint8_t* WinSaveImageData();
// Forgets the image and the card state (between tests).
void WinMemCardReset();
