#pragma once
// Pack archives in the "data" folder and the archive file system's read requests.
//
// Pack file, little-endian:
//   0        u32  header word (not checked)
//   4        u32  entry count (the low 16 bits are kept)
//   8 + 8i   u32  offset of entry i from the start of the file
//   12 + 8i  u32  size of entry i in bytes
// A file id is its entry index. Reads go in 2048-byte sectors.
#include <cstdint>
#include <cstdio>

constexpr int PACK_COUNT = 4;
constexpr int PACK_SECTOR_SIZE = 2048;
constexpr int PACK_OPEN_RECORD_COUNT = 16;
constexpr int PACK_NAME_SIZE = 256;
constexpr int PACK_HEADER_SIZE = 8;
constexpr int PACK_INDEX_ENTRY_SIZE = 8;

// One registered pack (0 "GData", 1 "SData", 2 "MData1", 3 "MData2").
struct SPackRecord {
  int32_t state = 0;
  int32_t indexSize = 0;   // entry count x 8
  int32_t entryCount = 0;  // the count's low 16 bits
  int16_t entryCount16 = 0;
  uint8_t flags[2] = {};
  char name[PACK_NAME_SIZE] = {};  // the registered name ending in "pak"
  int32_t value = 0;               // the caller's value given to WinPackOpen
  uint32_t firstDataOffset = 0;    // the offset field of entry 0
};

// A read request on a loose file or a pack entry; free while inUse is 0.
struct SOpenRecord {
  uint8_t inUse = 0;
  uint8_t state = 0;            // 1 requested, 2 partly read, 3 complete
  int32_t sectorCount = 0;      // (size + 2048) / 2048: one sector more than a whole multiple
  int32_t size = 0;             // bytes of the file or entry
  int64_t readPosition = 0;     // bytes consumed, a multiple of 2048
  int32_t sectorCountCopy = 0;
  int64_t sectorsRead = 0;
  uint32_t entryOffset = 0;     // 0 for a loose file
  int32_t archive = 0;
  uint8_t looseFile = 0;        // 1 when the data comes from the data2 folder
  uint8_t status = 0;
  char name[32] = {};           // the loose file's name
  uint8_t completionHeld = 0;   // test seam: the last read's end is not reported yet
};

// The pack folder: the installation folder followed by "data".
const char* WinPackFolder();

bool WinPackFileOpen(int archive);
void WinPackFileClose(int archive);

// Registers a pack under name (its last three characters become "pak") and reads its
// count; 0, or -1 when the pack cannot be opened or is too short for its header.
int WinPackOpen(int archive, const char* name, int value, void* area);
int WinPackGetState(int archive);
// Why the pack's file, which exists, could not be registered at the last WinPackOpen (it was
// also written to the debug log); null when it was registered or does not exist.
const char* WinPackProblem(int archive);
const SPackRecord* WinPackGetRecord(int archive);

// A request for a file id: the loose file of the data-file table first, otherwise the
// pack entry. Null when neither exists, the id or the entry is out of bounds, or all 16
// records are in use.
SOpenRecord* WinPackRequest(int archive, int id);
SOpenRecord* WinLooseRequest(int archive, int id);
SOpenRecord* WinPackEntryRequest(int archive, int id);

void WinRequestClose(SOpenRecord* record);
// Reads up to sectors x 2048 bytes of what is left into destination: 0, or -1 when the
// file cannot be opened or read (the record is then unchanged).
int WinRequestRead(SOpenRecord* record, int sectors, void* destination);
int WinRequestSectors(const SOpenRecord* record);
int WinRequestState(const SOpenRecord* record);

// Start-up of the archive file system (registers the four packs, starts the load queue)
// and its per-frame service (the load queue's step).
void AfsInit();
void AfsUpdate();

// Closes every pack and frees every request (between tests, or at shutdown).
void WinAfsReset();

// Test seam for a slow device: while held, a read that reaches the end of its data still
// reports state 2 until WinAfsReleaseHeldReads, as the console's asynchronous reads did.
void WinAfsHoldReads(bool hold);
void WinAfsReleaseHeldReads();
