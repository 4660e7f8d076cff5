#pragma once
// The load control: one record per loadable file of the game core (the player's model, motion,
// weapon and form files, the common file, the mission's stay files and up to 128 general files),
// each owning the memory its file is read into. A request allocates the memory, queues the read
// and a completion marker on the load queue; the per-frame update fixes up the models of every
// file the queue has finished and marks it loaded. Items of a loaded resource package are
// fetched by index through one checked getter.
//
// Resource package (".pac"), little-endian: +0 tag ("PAC" and a zero byte at the top level,
// "PNST" for a nested container item), +4 u32 item count n, +8 u32 x n item offsets counted from
// the package's first byte (0: the item is absent). An item runs to the next item in the file,
// the last one to the end of its package.
#include <cstdint>

#include "game/core/SFileDesc.h"
#include "low/KernelCHeapFrame.h"
#include "low/KernelCHeapMgr.h"

enum : int {
  LD_KIND_PLAYER = 0,  // player main file, type = player type
  LD_KIND_MOTION = 1,  // player motions, type = player x 34 + file
  LD_KIND_WEAPON = 2,  // weapons, type = player x 15 + weapon
  LD_KIND_FORM = 3,    // player forms, type = player x 7 + form
  LD_KIND_COMMON = 4,  // the common file
  LD_KIND_GENERAL = 5, // general files, first free record wins
  LD_KIND_STAY = 6,    // the mission's stay files, type = slot
  LD_KIND_MAX = 7,
};

constexpr int LoadMaxTbl[LD_KIND_MAX] = {4, 136, 60, 28, 1, 128, 6};
constexpr int LoadBaseTbl[LD_KIND_MAX] = {0, 4, 140, 200, 228, 229, 357};
constexpr int LD_RECORD_COUNT = 363;

// Stay slots.
enum : int {
  LD_STAY_SOUND = 0,
  LD_STAY_MESSAGE = 1,
  LD_STAY_COUNT = 6,
};

enum : int32_t {
  LD_STATE_FREE = 0,
  LD_STATE_REQUESTED = 1,  // the read is queued
  LD_STATE_READ = 2,       // the queue has finished the read
  LD_STATE_LOADED = 3,     // fixed up and ready
  LD_STATE_CANCELLED = 4,  // waits for a marker on the queue, then becomes free
};

constexpr int LD_PLAYER_TYPE_COUNT = 4;
constexpr int LD_MOTIONS_PER_PLAYER = 34;
constexpr int LD_WEAPONS_PER_PLAYER = 15;
constexpr int LD_FORMS_PER_PLAYER = 7;
constexpr int LD_COMMON_FILE = 167;
constexpr unsigned LD_PLAYER_HEAP_SIZE = 3473408;
constexpr int LD_PLAYER_HEAP_BLOCK = 2048;
// Nested containers deeper than this are not fixed up.
constexpr int LD_PACKAGE_DEPTH_MAX = 8;

struct SLoadOne;
using LoadCallback = void (*)(SLoadOne* record);

struct SLoadOne {
  int32_t kind = 0;
  int32_t state = LD_STATE_FREE;
  int16_t type = 0;
  int16_t queue = 0;                    // the queue its read went to
  LoadCallback callback = nullptr;      // called once, from read finished to loaded
  const SFileDesc* desc = nullptr;
  void* data = nullptr;                 // null when the read failed
  CHeapFrame memory;                    // owns the data
  int32_t readResult = 0;               // the load queue's result word of the read

  // The bytes the record owns (whole blocks, at least the file's sectors).
  uint32_t GetDataSize() const { return data != nullptr ? static_cast<uint32_t>(memory.GetSize()) : 0; }
  // Chunk n of the record's file and its size: an item of a resource package (descriptor flag 0),
  // else the file itself whatever n is. Null without data, for an absent item, or for an item or
  // an index that lies outside the data.
  void* GetChunk(int n, uint32_t* size = nullptr) const;
};

class CLoadCtrl {
 public:
  void Init();
  void Update();

  // The record of (kind, type) whatever its state; null (reported) outside the tables.
  SLoadOne* GetLoadOne(int kind, int type);
  SLoadOne* GetLoadedOne(int kind, int type);
  bool CheckDataExist(int kind, int type);
  void* GetData(int kind, int type);
  // A loaded single file's data, or item `item` of a loaded package; null when not loaded or
  // the item is absent.
  void* GetDataChunk(int kind, int type, int item);
  // The first free record of the kind; null (reported) when there is none.
  SLoadOne* GetFreeLoadOne(int kind);

  [[nodiscard]] bool Request(SLoadOne* record, const SFileDesc* desc, LoadCallback callback, int queue);
  [[nodiscard]] SLoadOne* LoadGeneral(const SFileDesc* desc, int queue, LoadCallback callback);
  [[nodiscard]] SLoadOne* LoadFileById(int number, int queue, int language);
  // The same for a descriptor already looked up (a table's entry): null for none, or when no
  // general record is free.
  [[nodiscard]] SLoadOne* LoadFileByEntry(const SFileDesc* entry, int queue) { return LoadGeneral(entry, queue, nullptr); }
  [[nodiscard]] bool LoadCommon();
  [[nodiscard]] bool LoadStay(int slot, const SFileDesc* desc);

  [[nodiscard]] bool PlayerReq(int playerType, bool useGeneralHeap, int variant);
  [[nodiscard]] bool PlayerMotionReq(int player, int file, bool useGeneralHeap);
  [[nodiscard]] bool WeaponReq(int player, int weapon, int mode);
  [[nodiscard]] bool PlayerFormReq(int player, int form, bool useGeneralHeap);
  bool PlayerRelease(int playerType, int second);
  bool PlayerMotionRelease(int player, int file);
  bool WeaponRelease(int player, int weapon);
  bool PlayerFormRelease(int player, int form);

  // Frees the record's memory: true (and free) when it held some; a record whose read is still
  // queued is cancelled instead and freed when the queue has passed it.
  bool ReleaseLoadOne(SLoadOne* record);
  void ReleaseKind(int kind);
  void ReleaseAll();
  bool IsAllIdle() const;
  // Drops the queued reads of the main queue; the records still being read are freed once the
  // queue has passed the read in progress.
  void CancelAll();

  void InitPlayerHeap();
  void ReleasePlayerHeap();
  bool HasPlayerHeap() const { return mPlayerHeap.size != 0; }
  CHeapMgr& GetPlayerHeap() { return mPlayerHeap; }

  // The record of a completion marker's index (for the queue's functions).
  SLoadOne* RecordAt(int index) { return index >= 0 && index < LD_RECORD_COUNT ? &mLoadOne[index] : nullptr; }
  int IndexOf(const SLoadOne* record) const { return static_cast<int>(record - mLoadOne); }

 private:
  // A request of a fixed-kind record: loaded → true, on its way → true, cancelled → false.
  [[nodiscard]] bool RequestFixed(SLoadOne* record, const SFileDesc* desc, bool playerHeap);
  bool Release(int kind, int type);
  void FixUp(SLoadOne* record);

  SLoadOne mLoadOne[LD_RECORD_COUNT];
  CHeapMgr mPlayerHeap;
  CHeapFrame mPlayerFrame;
  uint8_t mUsePlayerHeap = 0;
};

extern CLoadCtrl gLoadCtrl;

// ---- Resource packages ----
constexpr uint32_t PACKAGE_HEADER_BYTES = 8;

// The address of item `index` of a package of `size` bytes (and, when asked, the item's size),
// or null when the index is not below the count, the item is absent, or the header or the item
// lies outside the package.
uint8_t* PackageItem(void* package, uint32_t size, uint32_t index, uint32_t* itemSize = nullptr);
// The same rule for packages not held in a load record.
void* GetPackageChunk(void* package, uint32_t size, int index);
// Binds the model items of a loaded file (a package, its nested containers, or a model file
// itself); each model is bound once.
void PackageFixUp(void* data, uint32_t size);
