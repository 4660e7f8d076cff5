/*
 * Serves game data by archive number and entry id, from loose files or from pack files, in
 * whole-sector steps. AfsInit registers the packs by reading their headers; a request then looks
 * an entry up and fills a record from a fixed pool, WinRequestRead copies its data, and
 * WinRequestClose frees it. All of it works on one shared state. Each pack has a single stream,
 * opened by a request and closed with the record, so entries of one pack are meant to be read one
 * after another.
 */
#include "win32/WinAfs.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "high/work/CLoad.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"
#include "win32/WinFileTable.h"
#include "win32/WinInstallFiles.h"

namespace {

// The largest entry whose sector count still fits the record's 32-bit fields.
constexpr int64_t kLargestEntry = INT32_MAX - PACK_SECTOR_SIZE;

// A null file means closed. The length is taken at opening and bounds the index and entry checks.
struct PackStream {
  std::FILE* file = nullptr;
  int64_t length = 0;
};

// The console host-file settings kept by the start-up; nothing reads them on this platform.
struct AfsHostSettings {
  const char* hostDirectory = nullptr;
  const char* listFile = nullptr;
  int32_t values[2] = {};
  void* workArea = nullptr;
};

struct AfsState {
  std::array<SPackRecord, PACK_COUNT> packs;
  std::array<PackStream, PACK_COUNT> streams;
  std::array<SOpenRecord, PACK_OPEN_RECORD_COUNT> records;
  // Why a pack that exists could not be registered; empty when it was, or when it is missing.
  std::array<std::string, PACK_COUNT> problems;
  AfsHostSettings host;
  // One partition work area per pack, cleared when the pack is registered.
  std::array<uint8_t, 15736> gdataWork = {};
  std::array<uint8_t, 900> sdataWork = {};
  std::array<uint8_t, 360> mdata1Work = {};
  std::array<uint8_t, 336> mdata2Work = {};
  // Backs the pointer WinPackFolder returns, which holds until the next call of that function.
  std::string folder;
  // While set, a read that reaches the end of its entry reports state 2 until
  // WinAfsReleaseHeldReads.
  bool holdReads = false;
};

// Built on first use, so it is ready even for a call made during static initialization.
AfsState& State() {
  static AfsState state;
  return state;
}

bool ValidArchive(int archive) { return archive >= 0 && archive < PACK_COUNT; }

SOpenRecord* FindFreeRecord() {
  for (SOpenRecord& record : State().records) {
    if (record.inUse == 0) {
      return &record;
    }
  }
  return nullptr;
}

// Not a plain round-up: an entry of exactly one sector counts 2, one byte less counts 1, and an
// empty one counts 1. kLargestEntry keeps the addition within 32 bits.
int SectorsFor(int32_t size) { return (size + PACK_SECTOR_SIZE) / PACK_SECTOR_SIZE; }

// A short read counts as failure, so callers never see a partly filled buffer as success.
bool ReadAt(std::FILE* file, int64_t offset, void* out, size_t count) {
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
    return false;
  }
  return count == 0 || std::fread(out, 1, count, file) == count;
}

// Tests the address alone, so a foreign pointer is turned away before any of its fields is read.
bool OwnsRecord(const SOpenRecord* record) {
  const auto& records = State().records;
  return record >= records.data() && record < records.data() + records.size();
}

}  // namespace

const char* WinPackFolder() {
  State().folder = WinInstallFolder() + "data";
  return State().folder.c_str();
}

namespace {

// Opens the pack's file; when it exists but cannot be opened, `problem` says why.
bool OpenPackStream(int archive, std::string* problem) {
  PackStream& stream = State().streams[archive];
  if (stream.file != nullptr) {
    return true;
  }
  std::string path;
  // A missing file leaves `problem` empty; that is how WinPackOpen tells it from one that exists
  // but cannot be read.
  if (!WinFindInstallFile(std::string("data/") + State().packs[archive].name, &path)) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *problem = std::strerror(errno);
    return false;
  }
  // On some platforms fopen succeeds on a folder, so the type is checked on the opened file
  // itself.
  struct stat info;
  if (::fstat(fileno(file), &info) != 0) {
    *problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    *problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
  }
  // The text doubles as the failure flag, so the caller must pass `problem` in empty.
  if (!problem->empty()) {
    std::fclose(file);
    return false;
  }
  stream.file = file;
  stream.length = info.st_size;
  return true;
}

}  // namespace

bool WinPackFileOpen(int archive) {
  std::string problem;
  return ValidArchive(archive) && OpenPackStream(archive, &problem);
}

void WinPackFileClose(int archive) {
  if (!ValidArchive(archive)) {
    return;
  }
  PackStream& stream = State().streams[archive];
  if (stream.file != nullptr) {
    std::fclose(stream.file);
  }
  stream = PackStream{};
}

// Registers a pack under its name with the last three letters replaced: "GData.afs" becomes
// "GData.pak". It reads the header, fills the record and closes the file again. The record is
// cleared first, so after a failure the entry count is 0 and WinPackEntryRequest refuses every id.
int WinPackOpen(int archive, const char* name, int value, void*) {
  if (!ValidArchive(archive) || name == nullptr) {
    return -1;
  }
  WinPackFileClose(archive);
  SPackRecord& pack = State().packs[archive];
  pack = SPackRecord{};
  std::string& problem = State().problems[archive];
  problem.clear();
  const size_t length = std::strlen(name);
  // The lower bound keeps length - 3 from wrapping; the upper one leaves room for the terminator,
  // which the second copy brings along as its fourth byte.
  if (length < 3 || length >= PACK_NAME_SIZE || !WinIsPlainFileName(name)) {
    return -1;
  }
  std::memcpy(pack.name, name, length - 3);
  std::memcpy(pack.name + length - 3, "pak", 4);
  pack.value = value;
  if (!OpenPackStream(archive, &problem)) {
    if (!problem.empty()) WinDebugLog(("data/" + std::string(pack.name) + " cannot be read: " + problem).c_str());
    return -1;
  }
  PackStream& stream = State().streams[archive];
  uint8_t header[PACK_HEADER_SIZE + PACK_INDEX_ENTRY_SIZE] = {};
  // Cleared so that a value found after the read comes from the read. End of file, or no error at
  // all, is reported as a file that is too short.
  errno = 0;
  const bool headerRead = ReadAt(stream.file, 0, header, PACK_HEADER_SIZE);
  if (!headerRead) {
    problem = std::feof(stream.file) != 0 || errno == 0 ? "it is shorter than its 8-byte header" : std::strerror(errno);
    WinDebugLog(("data/" + std::string(pack.name) + " cannot be read: " + problem).c_str());
  } else {
    // The count is the low 16 bits of the second header word. The signed 16-bit copy turns
    // negative above 32767 (40000 becomes -25536), so range checks use entryCount.
    const int count = ReadU32LE(header + 4) & 0xFFFF;
    pack.entryCount = count;
    pack.entryCount16 = static_cast<int16_t>(count);
    pack.indexSize = count * PACK_INDEX_ENTRY_SIZE;
    // Fetches just the first index entry's offset. If that fails the field stays 0 and the
    // registration still succeeds.
    if (count > 0 && ReadAt(stream.file, PACK_HEADER_SIZE, header + PACK_HEADER_SIZE, 4)) {
      pack.firstDataOffset = ReadU32LE(header + PACK_HEADER_SIZE);
    }
  }
  WinPackFileClose(archive);
  return headerRead ? 0 : -1;
}

// Registration finishes inside WinPackOpen, so the wait loop in AfsInit ends at its first test.
int WinPackGetState(int) { return 3; }

// Null means either registered or missing; text is returned for a pack that exists but could not
// be read.
const char* WinPackProblem(int archive) {
  return ValidArchive(archive) && !State().problems[archive].empty() ? State().problems[archive].c_str() : nullptr;
}

const SPackRecord* WinPackGetRecord(int archive) {
  return ValidArchive(archive) ? &State().packs[archive] : nullptr;
}

// The loose file comes first and so replaces the pack entry with the same archive and id.
SOpenRecord* WinPackRequest(int archive, int id) {
  if (SOpenRecord* loose = WinLooseRequest(archive, id)) {
    return loose;
  }
  return WinPackEntryRequest(archive, id);
}

// Fills the record from the file table without touching the disk; WinRequestRead opens the file. A
// missing file therefore shows up at the first read, not here.
SOpenRecord* WinLooseRequest(int archive, int id) {
  uint8_t status = 0;
  char name[FILE_TABLE_NAME_SIZE] = {};
  unsigned size = 0;
  if (!WinFileTableFind(archive, id, &status, name, &size) || size > kLargestEntry) {
    return nullptr;
  }
  SOpenRecord* record = FindFreeRecord();
  if (record == nullptr) {
    return nullptr;
  }
  *record = SOpenRecord{};
  record->size = static_cast<int32_t>(size);
  record->sectorCount = SectorsFor(record->size);
  record->sectorCountCopy = record->sectorCount;
  record->inUse = 1;
  record->state = 1;
  record->looseFile = 1;
  record->status = status;
  record->archive = archive;
  std::memcpy(record->name, name, sizeof record->name);
  return record;
}

SOpenRecord* WinPackEntryRequest(int archive, int id) {
  if (!ValidArchive(archive) || id < 0 || id >= State().packs[archive].entryCount) {
    return nullptr;  // an id beyond the pack's index is refused, never read
  }
  // The record is found before the stream is opened, so a full pool leaves no stream behind. It is
  // written only after all checks pass, so the failing paths need not free it.
  SOpenRecord* record = FindFreeRecord();
  if (record == nullptr || !WinPackFileOpen(archive)) {
    return nullptr;
  }
  PackStream& stream = State().streams[archive];
  uint8_t entry[PACK_INDEX_ENTRY_SIZE];
  // Index entries follow the header back to back, so id 3 starts three entry sizes after it.
  const int64_t at = PACK_HEADER_SIZE + int64_t{PACK_INDEX_ENTRY_SIZE} * id;
  if (at + PACK_INDEX_ENTRY_SIZE > stream.length || !ReadAt(stream.file, at, entry, sizeof entry)) {
    WinPackFileClose(archive);
    return nullptr;
  }
  const int64_t offset = ReadU32LE(entry);
  const int64_t size = ReadU32LE(entry + 4);
  // Both values are 64-bit here, so the sum of two 32-bit fields cannot wrap past the length
  // check.
  if (size > kLargestEntry || offset + size > stream.length ||
      std::fseek(stream.file, static_cast<long>(offset), SEEK_SET) != 0) {
    WinPackFileClose(archive);
    return nullptr;
  }
  *record = SOpenRecord{};
  record->archive = archive;
  record->entryOffset = static_cast<uint32_t>(offset);
  record->size = static_cast<int32_t>(size);
  record->inUse = 1;
  record->state = 1;
  record->sectorCount = SectorsFor(record->size);
  record->sectorCountCopy = record->sectorCount;
  return record;
}

// Null, foreign and already closed records are ignored. A loose record holds no stream, so the
// pack's stream is left alone for it.
void WinRequestClose(SOpenRecord* record) {
  if (record == nullptr || !OwnsRecord(record) || record->inUse == 0) {
    return;
  }
  if (record->looseFile == 0) {
    WinPackFileClose(record->archive);
  }
  *record = SOpenRecord{};
}

// Copies the next sectors, cut to what is left of the entry, and returns 0 or -1. Afterwards state
// 3 means the whole entry has been read and 2 that more remains. A failed read changes neither
// position nor state, so it can be repeated.
int WinRequestRead(SOpenRecord* record, int sectors, void* destination) {
  if (record == nullptr || !OwnsRecord(record) || record->inUse == 0 || sectors < 0) {
    return -1;
  }
  std::FILE* file = nullptr;
  if (record->looseFile != 0) {
    std::string path;
    if (!WinFindInstallFile(std::string("data2/") + record->name, &path) ||
        (file = std::fopen(path.c_str(), "rb")) == nullptr) {
      return -1;
    }
  } else {
    file = State().streams[record->archive].file;
    if (file == nullptr) {
      return -1;
    }
  }
  // The position advances by whole sectors and can pass the size. An entry of one and a half
  // sectors read with two leaves it at two; the clamp then makes further reads copy nothing.
  const int64_t left = std::max<int64_t>(0, record->size - record->readPosition);
  const int64_t wanted = int64_t{sectors} * PACK_SECTOR_SIZE;
  const int64_t count = std::min(left, wanted);
  // A null destination is accepted when there is nothing to copy.
  bool ok = count == 0 || destination != nullptr;
  if (ok && count > 0) {
    ok = ReadAt(file, int64_t{record->entryOffset} + record->readPosition, destination,
                static_cast<size_t>(count));
  }
  if (record->looseFile != 0) {
    std::fclose(file);
  }
  if (!ok) {
    return -1;  // a file that shrank under us is a failed read, not a short success
  }
  record->state = count == left ? 3 : 2;
  // A held completion looks like an unfinished read to the caller, though the data is already in
  // place.
  if (record->state == 3 && State().holdReads) {
    record->state = 2;
    record->completionHeld = 1;
  }
  record->sectorsRead += sectors;
  record->readPosition += wanted;
  return 0;
}

int WinRequestSectors(const SOpenRecord* record) {
  return record != nullptr ? record->sectorCount : 0;
}

int WinRequestState(const SOpenRecord* record) { return record != nullptr ? record->state : 0; }

// Registers the four packs, clearing each one's work area first, and starts the loader last, when
// the pack records are filled in.
void AfsInit() {
  KernelStep("AfsInit");
  AfsState& afs = State();
  std::fputs("Setup HOST file system.\n", stdout);
  std::fflush(stdout);
  afs.host.hostDirectory = "..\\DATA\\DATA\\AFS\\";
  afs.host.listFile = "0flistht.dir";
  afs.host.values[0] = 32;
  afs.host.values[1] = 533;
  afs.host.workArea = afs.gdataWork.data();
  struct Registration {
    int archive;
    const char* name;
    uint8_t* area;
    size_t size;
  };
  const Registration order[] = {
      {1, "SData.afs", afs.sdataWork.data(), afs.sdataWork.size()},
      {0, "GData.afs", afs.gdataWork.data(), afs.gdataWork.size()},
      {2, "MData1.afs", afs.mdata1Work.data(), afs.mdata1Work.size()},
      {3, "MData2.afs", afs.mdata2Work.data(), afs.mdata2Work.size()},
  };
  for (const Registration& pack : order) {
    std::memset(pack.area, 0, pack.size);
    WinPackOpen(pack.archive, pack.name, 0, pack.area);  // a missing pack keeps count 0
    while (WinPackGetState(pack.archive) != 3) {
    }
  }
  gLoad.Init();
}

void AfsUpdate() {
  KernelStep("AfsUpdate");
  gLoad.Update();
}

// Streams are closed before the records are wiped. The folder text, host settings and work areas
// stay as they are.
void WinAfsReset() {
  for (int archive = 0; archive < PACK_COUNT; ++archive) {
    WinPackFileClose(archive);
    State().packs[archive] = SPackRecord{};
    State().problems[archive].clear();
  }
  State().records.fill(SOpenRecord{});
  State().holdReads = false;
}

// Turning the hold off does not complete reads already held; WinAfsReleaseHeldReads does that, and
// it leaves the hold itself unchanged.
void WinAfsHoldReads(bool hold) { State().holdReads = hold; }

void WinAfsReleaseHeldReads() {
  for (SOpenRecord& record : State().records) {
    if (record.inUse != 0 && record.completionHeld != 0) {
      record.completionHeld = 0;
      record.state = 3;
    }
  }
}
