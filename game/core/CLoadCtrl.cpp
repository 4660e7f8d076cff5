#include "game/core/CLoadCtrl.h"

#include <cstdio>
#include <cstring>

#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "high/work/CLoad.h"
#include "high/model/MdlFile.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

constinit CLoadCtrl gLoadCtrl;

namespace {

constexpr const char* kSource = "game/CLoadCtrl";

// Set when a read finishes (only the load queue's marker puts a record in LD_STATE_READ, and only
// in gLoadCtrl's records): only then has Update a record to fix up, and the frame's walk over
// every record is skipped otherwise.
bool gReadWaiting = false;

// ---- The player files ----

constexpr SFileDesc File(int number) { return SFileDesc{0, static_cast<int16_t>(number)}; }

// Main files by player type: type 0 by costume variant.
constexpr SFileDesc kMainFiles0[] = {File(0), File(1), File(2), File(3), File(4), File(5)};
constexpr SFileDesc kMainFiles1[] = {File(6)};
constexpr SFileDesc kMainFiles2[] = {File(7)};
constexpr SFileDesc kMainFiles3[] = {File(8), File(9), File(10)};

struct DescList {
  const SFileDesc* files;
  int count;
};
constexpr DescList kMainFiles[LD_PLAYER_TYPE_COUNT] = {{kMainFiles0, 6}, {kMainFiles1, 1}, {kMainFiles2, 1},
                                                       {kMainFiles3, 3}};

// Motion files: entry n of a player type is its first file + n.
struct NumberRun {
  int first;
  int count;
};
constexpr NumberRun kMotionRuns[LD_PLAYER_TYPE_COUNT] = {{20, 32}, {52, 32}, {94, 3}, {84, 10}};
constexpr int kWeaponFileFirst = 97;
constexpr int kWeaponFileCount = 20;

// Form files by player type.
constexpr SFileDesc kFormFiles02[] = {File(11), File(12), File(13), File(14), File(15), File(16)};
constexpr SFileDesc kFormFiles1[] = {File(17), File(18), File(17), File(18), File(19)};
constexpr SFileDesc kFormFiles3[] = {File(17), File(18), File(19)};
constexpr DescList kFormFiles[LD_PLAYER_TYPE_COUNT] = {{kFormFiles02, 6}, {kFormFiles1, 5}, {kFormFiles02, 6},
                                                       {kFormFiles3, 3}};

// Descriptors of the numbered runs, built once (loads keep the descriptor's address).
struct RunDescs {
  SFileDesc motion[LD_PLAYER_TYPE_COUNT][LD_MOTIONS_PER_PLAYER];
  SFileDesc weapon[kWeaponFileCount];
  SFileDesc common;
};
constexpr RunDescs MakeRunDescs() {
  RunDescs d{};
  for (int p = 0; p < LD_PLAYER_TYPE_COUNT; ++p) {
    for (int n = 0; n < kMotionRuns[p].count; ++n) d.motion[p][n] = File(kMotionRuns[p].first + n);
  }
  for (int i = 0; i < kWeaponFileCount; ++i) d.weapon[i] = File(kWeaponFileFirst + i);
  d.common = File(LD_COMMON_FILE);
  return d;
}
constexpr RunDescs kRunDescs = MakeRunDescs();

// ---- The queue's markers: arguments are 32-bit, so they carry the record's index ----

void MarkRead(int32_t index) {
  SLoadOne* record = gLoadCtrl.RecordAt(index);
  // A record released or cancelled meanwhile keeps its state.
  if (record != nullptr && record->state == LD_STATE_REQUESTED) {
    record->state = LD_STATE_READ;
    gReadWaiting = true;
  }
}

void FreeCancelledRecord(int32_t index) {
  SLoadOne* record = gLoadCtrl.RecordAt(index);
  if (record != nullptr && record->state == LD_STATE_CANCELLED) {
    record->memory.Release();
    record->data = nullptr;
    record->state = LD_STATE_FREE;
  }
}

void FreeCancelledRecords() {
  for (int i = 0; i < LD_RECORD_COUNT; ++i) FreeCancelledRecord(i);
}

bool ValidPlayer(int player) {
  return KernelAssert(player >= 0 && player < LD_PLAYER_TYPE_COUNT, "false", kSource, __LINE__);
}

// ---- Packages ----

bool HasTag(const uint8_t* data, uint32_t size, const char* tag, uint32_t length) {
  return size >= length && std::memcmp(data, tag, length) == 0;
}

// Binds a model item of that kind once; any other item is left as it is.
void BindItem(uint8_t* item, uint32_t size, int depth);

void FixUpContainer(uint8_t* package, uint32_t size, int depth) {
  if (depth > LD_PACKAGE_DEPTH_MAX) {
    KernelAssert(false, "depth <= LD_PACKAGE_DEPTH_MAX", kSource, __LINE__);
    return;
  }
  if (size < PACKAGE_HEADER_BYTES) return;
  const uint32_t count = ReadU32LE(package + 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t itemSize = 0;
    uint8_t* item = PackageItem(package, size, i, &itemSize);
    if (item == nullptr) {
      // Absent, or the rest of the table lies outside the package.
      if (PACKAGE_HEADER_BYTES + 4ull * (i + 1) > size) return;
      continue;
    }
    BindItem(item, itemSize, depth + 1);
  }
}

void BindItem(uint8_t* item, uint32_t size, int depth) {
  // A bound model marks itself; the same bytes reached twice are bound once.
  if (size >= MDL_HEADER_BYTES && MdlBoundSize(item) != 0) return;
  if (HasTag(item, size, "MOD ", 4)) {
    MdlRelocMod(item, size);
  } else if (HasTag(item, size, "EFM ", 4)) {
    MdlRelocEfm(item, size);
  } else if (HasTag(item, size, "SCM ", 4)) {
    MdlRelocScm(item, size);
  } else if (HasTag(item, size, "SHW ", 4)) {
    MdlRelocShw(item, size);
  } else if (HasTag(item, size, "PNST", 4)) {
    FixUpContainer(item, size, depth);
  }
}

}  // namespace

uint8_t* PackageItem(void* package, uint32_t size, uint32_t index, uint32_t* itemSize) {
  if (package == nullptr || size < PACKAGE_HEADER_BYTES) return nullptr;
  auto* base = static_cast<uint8_t*>(package);
  const uint32_t count = ReadU32LE(base + 4);
  if (index >= count || PACKAGE_HEADER_BYTES + 4ull * (index + 1) > size) return nullptr;
  const uint32_t offset = ReadU32LE(base + PACKAGE_HEADER_BYTES + 4 * index);
  const uint64_t tableEnd = PACKAGE_HEADER_BYTES + 4ull * count;
  if (offset < PACKAGE_HEADER_BYTES || offset >= size) return nullptr;  // 0 (no item) is below the header
  if (itemSize != nullptr) {
    // The item runs to the nearest item after it, else to the package's end; only the part of
    // the offset table inside the package is read.
    uint32_t end = size;
    const uint64_t readable = tableEnd <= size ? count : (size - PACKAGE_HEADER_BYTES) / 4;
    for (uint64_t i = 0; i < readable; ++i) {
      const uint32_t other = ReadU32LE(base + PACKAGE_HEADER_BYTES + 4 * i);
      if (other > offset && other < end) end = other;
    }
    *itemSize = end - offset;
  }
  return base + offset;
}

void* GetPackageChunk(void* package, uint32_t size, int index) {
  return index < 0 ? nullptr : PackageItem(package, size, static_cast<uint32_t>(index));
}

void PackageFixUp(void* data, uint32_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  if (bytes == nullptr) return;
  if (HasTag(bytes, size, "PAC", 3)) {
    FixUpContainer(bytes, size, 0);
  } else {
    BindItem(bytes, size, 0);
  }
}

void* SLoadOne::GetChunk(int n, uint32_t* size) const {
  if (data == nullptr) return nullptr;
  const uint32_t bytes = GetDataSize();
  if (desc != nullptr && desc->flag != 0) {
    if (size != nullptr) *size = bytes;
    return data;
  }
  return n < 0 ? nullptr : PackageItem(data, bytes, static_cast<uint32_t>(n), size);
}

// ---- CLoadCtrl ----

void CLoadCtrl::Init() {
  for (int kind = 0; kind < LD_KIND_MAX; ++kind) {
    for (int type = 0; type < LoadMaxTbl[kind]; ++type) {
      SLoadOne& record = mLoadOne[LoadBaseTbl[kind] + type];
      record.memory.Release();
      record.kind = kind;
      record.state = LD_STATE_FREE;
      record.type = 0;
      record.callback = nullptr;
      record.desc = nullptr;
      record.data = nullptr;
    }
  }
  mUsePlayerHeap = 0;
}

void CLoadCtrl::FixUp(SLoadOne* record) {
  if (record->readResult == LOAD_RESULT_FAILED) {
    // The queue gave the read up: the record ends loaded without data.
    char line[96];
    std::snprintf(line, sizeof line, "CLoadCtrl: file %d could not be read", record->desc ? record->desc->fileNo : -1);
    WinDebugLog(line);
    record->memory.Release();
    record->data = nullptr;
    return;
  }
  PackageFixUp(record->data, record->GetDataSize());
}

void CLoadCtrl::Update() {
  KernelStep("CLoadCtrl::Update");
  if (!gReadWaiting) return;
  // A read finished from a callback below is fixed up by this walk or, behind it, by the next.
  gReadWaiting = false;
  for (SLoadOne& record : mLoadOne) {
    if (record.state != LD_STATE_READ) continue;
    FixUp(&record);
    if (record.callback != nullptr) record.callback(&record);
    record.state = LD_STATE_LOADED;
  }
}

SLoadOne* CLoadCtrl::GetLoadOne(int kind, int type) {
  if (!KernelAssert(kind >= 0 && kind < LD_KIND_MAX, "LoadKind < LD_KIND_MAX", kSource, __LINE__)) return nullptr;
  if (!KernelAssert(type >= 0 && type < LoadMaxTbl[kind], "Type <= LoadMaxTbl[LoadKind]", kSource, __LINE__)) {
    return nullptr;
  }
  return &mLoadOne[LoadBaseTbl[kind] + type];
}

SLoadOne* CLoadCtrl::GetLoadedOne(int kind, int type) {
  SLoadOne* record = GetLoadOne(kind, type);
  return record != nullptr && record->state == LD_STATE_LOADED ? record : nullptr;
}

bool CLoadCtrl::CheckDataExist(int kind, int type) { return GetLoadedOne(kind, type) != nullptr; }

void* CLoadCtrl::GetData(int kind, int type) {
  SLoadOne* record = GetLoadedOne(kind, type);
  return record != nullptr ? record->data : nullptr;
}

void* CLoadCtrl::GetDataChunk(int kind, int type, int item) {
  const SLoadOne* record = GetLoadedOne(kind, type);
  return record != nullptr ? record->GetChunk(static_cast<int16_t>(item)) : nullptr;
}

SLoadOne* CLoadCtrl::GetFreeLoadOne(int kind) {
  if (!KernelAssert(kind >= 0 && kind < LD_KIND_MAX, "LoadKind < LD_KIND_MAX", kSource, __LINE__)) return nullptr;
  for (int i = 0; i < LoadMaxTbl[kind]; ++i) {
    SLoadOne& record = mLoadOne[LoadBaseTbl[kind] + i];
    if (record.state == LD_STATE_FREE) return &record;
  }
  KernelAssertMsg(false, "false", "CLoadCtrl::GetFreeLoadOne overflow.", kSource, __LINE__);
  WinDebugLog("CLoadCtrl::GetFreeLoadOne overflow.");
  return nullptr;
}

bool CLoadCtrl::Request(SLoadOne* record, const SFileDesc* desc, LoadCallback callback, int queue) {
  if (!KernelAssert(record != nullptr && desc != nullptr, "false", kSource, __LINE__)) return false;
  record->desc = desc;
  const int size = gLoad.GetFileSize(0, desc->fileNo);
  void* data = nullptr;
  if (size > 0) {
    if (mUsePlayerHeap != 0 && HasPlayerHeap()) {
      data = record->memory.Alloc(&mPlayerHeap, static_cast<unsigned>(size));
      KernelAssertMsg(data != nullptr, "false", "PlLoad cannot malloc mem!", kSource, __LINE__);
    } else {
      data = MemAlloc(&record->memory, static_cast<unsigned>(size), 0);
    }
  }
  if (data == nullptr) return false;
  // The read fills the file's sectors; what lies past them reads as zeros.
  std::memset(data, 0, static_cast<size_t>(record->memory.GetSize()));
  record->readResult = LOAD_RESULT_WAITING;
  if (!gLoad.EntryRead(0, static_cast<uint16_t>(desc->fileNo), data, queue, &record->readResult)) {
    // Nothing was queued: the memory goes back and the caller learns it.
    record->memory.Release();
    return false;
  }
  // The marker behind the read is what ends the request; a read queued without it would leave
  // the record requested for good.
  if (!gLoad.EntryFunc(MarkRead, queue, IndexOf(record))) {
    if (gLoad.TakeBackLastRead(queue, data)) {
      // The queue is as it was: the request is refused like one whose read found no room.
      record->memory.Release();
      return false;
    }
    // Not reached: the read just queued is still the queue's last request. Its memory stays
    // under the read.
    KernelAssert(false, "false", kSource, __LINE__);
  }
  record->data = data;
  record->queue = static_cast<int16_t>(queue);
  record->state = LD_STATE_REQUESTED;
  record->callback = callback;
  return true;
}

SLoadOne* CLoadCtrl::LoadGeneral(const SFileDesc* desc, int queue, LoadCallback callback) {
  if (desc == nullptr) return nullptr;
  SLoadOne* record = GetFreeLoadOne(LD_KIND_GENERAL);
  if (record == nullptr) return nullptr;
  record->type = 0;
  if (!Request(record, desc, callback, queue)) {
    record->state = LD_STATE_FREE;
    return nullptr;
  }
  return record;
}

SLoadOne* CLoadCtrl::LoadFileById(int number, int queue, int language) {
  return LoadGeneral(GetFileIdDesc(number, language), queue, nullptr);
}

bool CLoadCtrl::RequestFixed(SLoadOne* record, const SFileDesc* desc, bool playerHeap) {
  if (record == nullptr || desc == nullptr) return false;
  switch (record->state) {
    case LD_STATE_LOADED:
    case LD_STATE_REQUESTED:
    case LD_STATE_READ:
      // Loaded, or its read is still queued into the record's memory: a second request would
      // allocate over it.
      return true;
    case LD_STATE_CANCELLED:
      return false;
    default:
      break;
  }
  mUsePlayerHeap = playerHeap ? 1 : 0;
  const bool requested = Request(record, desc, nullptr, LOAD_QUEUE_MAIN);
  mUsePlayerHeap = 0;
  if (!requested) record->state = LD_STATE_FREE;
  return requested;
}

bool CLoadCtrl::LoadCommon() { return RequestFixed(GetLoadOne(LD_KIND_COMMON, 0), &kRunDescs.common, false); }

bool CLoadCtrl::LoadStay(int slot, const SFileDesc* desc) {
  SLoadOne* record = GetLoadOne(LD_KIND_STAY, slot);
  if (record != nullptr && record->state == LD_STATE_FREE) record->type = static_cast<int16_t>(slot);
  return RequestFixed(record, desc, false);
}

bool CLoadCtrl::PlayerReq(int playerType, bool useGeneralHeap, int variant) {
  if (!ValidPlayer(playerType)) return false;
  const DescList& list = kMainFiles[playerType];
  if (!KernelAssert(variant >= 0 && variant < list.count, "false", kSource, __LINE__)) return false;
  SLoadOne* record = GetLoadOne(LD_KIND_PLAYER, playerType);
  if (record != nullptr && record->state == LD_STATE_FREE) record->type = static_cast<int16_t>(playerType);
  return RequestFixed(record, &list.files[variant], !useGeneralHeap);
}

bool CLoadCtrl::PlayerMotionReq(int player, int file, bool useGeneralHeap) {
  if (!ValidPlayer(player)) return false;
  if (!KernelAssert(file >= 0 && file < kMotionRuns[player].count, "false", kSource, __LINE__)) return false;
  const int type = player * LD_MOTIONS_PER_PLAYER + file;
  SLoadOne* record = GetLoadOne(LD_KIND_MOTION, type);
  if (record != nullptr && record->state == LD_STATE_FREE) record->type = static_cast<int16_t>(type);
  return RequestFixed(record, &kRunDescs.motion[player][file], !useGeneralHeap);
}

bool CLoadCtrl::WeaponReq(int player, int weapon, int mode) {
  if (weapon == -1) return true;
  if (!ValidPlayer(player)) return false;
  if (!KernelAssert(weapon >= 0 && weapon < LD_WEAPONS_PER_PLAYER, "false", kSource, __LINE__)) return false;
  int index = weapon;
  if (mode == 1 && weapon == 0) index = 15;
  if (mode == 2 && weapon == 0) index = 16;
  if (mode == 3 && weapon == 4) index = 17;
  if (mode == 4 && weapon == 2) index = 18;
  const int type = player * LD_WEAPONS_PER_PLAYER + weapon;
  SLoadOne* record = GetLoadOne(LD_KIND_WEAPON, type);
  if (record != nullptr && record->state == LD_STATE_FREE) record->type = static_cast<int16_t>(type);
  const bool playerHeap = !(weapon == 14 && mode == 1);
  return RequestFixed(record, &kRunDescs.weapon[index], playerHeap);
}

bool CLoadCtrl::PlayerFormReq(int player, int form, bool useGeneralHeap) {
  if (form < 0 || form > 5) return true;  // nothing to do
  if (!ValidPlayer(player)) return false;
  const DescList& list = kFormFiles[player];
  if (!KernelAssert(form < list.count, "false", kSource, __LINE__)) return false;
  const int type = player * LD_FORMS_PER_PLAYER + form;
  SLoadOne* record = GetLoadOne(LD_KIND_FORM, type);
  if (record != nullptr && record->state == LD_STATE_FREE) record->type = static_cast<int16_t>(type);
  return RequestFixed(record, &list.files[form], !useGeneralHeap);
}

bool CLoadCtrl::Release(int kind, int type) {
  SLoadOne* record = GetLoadedOne(kind, type);
  return record != nullptr && ReleaseLoadOne(record);
}

bool CLoadCtrl::PlayerRelease(int playerType, int second) { return Release(LD_KIND_PLAYER, playerType + second); }

bool CLoadCtrl::PlayerMotionRelease(int player, int file) {
  return Release(LD_KIND_MOTION, player * LD_MOTIONS_PER_PLAYER + file);
}

bool CLoadCtrl::WeaponRelease(int player, int weapon) {
  return weapon >= 0 && Release(LD_KIND_WEAPON, player * LD_WEAPONS_PER_PLAYER + weapon);
}

bool CLoadCtrl::PlayerFormRelease(int player, int form) {
  return form >= 0 && form <= 5 && Release(LD_KIND_FORM, player * LD_FORMS_PER_PLAYER + form);
}

bool CLoadCtrl::ReleaseLoadOne(SLoadOne* record) {
  if (record == nullptr) return false;
  const bool waiting = record->state == LD_STATE_REQUESTED || record->state == LD_STATE_CANCELLED;
  if (waiting && (gLoad.IsBusy() || gLoad.IsPriorityBusy())) {
    if (record->state == LD_STATE_CANCELLED) return false;  // freed at its marker
    // The queued read still targets this memory: it is freed once the queue has passed it.
    record->state = LD_STATE_CANCELLED;
    if (!gLoad.EntryFunc(FreeCancelledRecord, record->queue, IndexOf(record))) {
      KernelAssert(false, "false", kSource, __LINE__);
    }
    return true;
  }
  if (waiting) {
    // The queues were emptied (CLoad::Init, at the game's end) with its read or its marker in
    // them: nothing will reach this memory any more, nor free it later.
    record->memory.Release();
    record->data = nullptr;
    record->state = LD_STATE_FREE;
    return true;
  }
  // A read the queue gave up on ended loaded with its memory already gone: the record goes back
  // all the same, or it would stay taken for good.
  const bool readFailed = record->state == LD_STATE_LOADED && record->readResult == LOAD_RESULT_FAILED;
  if (!record->memory.Release() && !readFailed) return false;
  record->data = nullptr;
  record->state = LD_STATE_FREE;
  return true;
}

void CLoadCtrl::ReleaseKind(int kind) {
  if (!KernelAssert(kind >= 0 && kind < LD_KIND_MAX, "LoadKind < LD_KIND_MAX", kSource, __LINE__)) return;
  for (int i = 0; i < LoadMaxTbl[kind]; ++i) {
    SLoadOne& record = mLoadOne[LoadBaseTbl[kind] + i];
    if (!ReleaseLoadOne(&record) && record.state != LD_STATE_CANCELLED) record.state = LD_STATE_FREE;
  }
}

void CLoadCtrl::ReleaseAll() {
  for (int kind = 0; kind < LD_KIND_MAX; ++kind) ReleaseKind(kind);
}

bool CLoadCtrl::IsAllIdle() const {
  for (const SLoadOne& record : mLoadOne) {
    if (record.state == LD_STATE_REQUESTED || record.state == LD_STATE_READ || record.state == LD_STATE_CANCELLED) {
      return false;
    }
  }
  return true;
}

void CLoadCtrl::CancelAll() {
  gLoad.CancelAll();
  for (SLoadOne& record : mLoadOne) {
    if (record.state == LD_STATE_REQUESTED || record.state == LD_STATE_READ) record.state = LD_STATE_CANCELLED;
  }
  gLoad.EntryFunc(FreeCancelledRecords, LOAD_QUEUE_MAIN);
}

void CLoadCtrl::InitPlayerHeap() {
  void* block = MemAlloc(&mPlayerFrame, LD_PLAYER_HEAP_SIZE, 0);
  if (!KernelAssert(block != nullptr, "false", kSource, __LINE__)) return;
  mPlayerHeap.Init(block, LD_PLAYER_HEAP_BLOCK, static_cast<int>(LD_PLAYER_HEAP_SIZE), 6);
  GameHeapHoldReleased(&mPlayerHeap);
}

void CLoadCtrl::ReleasePlayerHeap() {
  mPlayerHeap = CHeapMgr{};
  mPlayerFrame.Release();
}
