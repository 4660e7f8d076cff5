/*
 * Tracks each requested file in a slot of mLoadOne that sits on mPending until the load control
 * has it loaded, then on mLoaded, where GetData and AddRef look. A loaded file outlives a change
 * of request only through its reference count; the needed mark protects it from later
 * ReleaseUnneeded calls. LoadRoom merely arms steps that Update carries out frame by frame, while
 * LoadDemo issues its loads at once. The sound bank is built from loaded files by
 * BuildEnemySeBank, after which TransferEnemySeBank is called until it returns true.
 */
#include "game/core/CGameLoader.h"

#include <algorithm>
#include <cstring>

#include "game/event/CEventMission.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/KernelCConfigData.h"
#include "mw/MSE/MseGrm.h"
#include "mw/MSE/MseHdr.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSettings.h"
#include "win32/WinSound.h"

namespace {

constexpr const char* kSource = "game/CGameLoader";
constexpr int kRoomWithSecondPlayer = 421;
constexpr int kSecondPlayerWeapon = 14;
constexpr int kSecondPlayerMotion = 31;  // the motion file of weapon 14
constexpr int kSharedSoundRoom = 12;
constexpr int kSharedSoundGroup = 29;
constexpr int kAliasGroup = 28;

// Null means there is no such file, which Load reports through mError; a cutscene entry whose
// fileNo is 0 or less counts as absent.
const SFileDesc* DescOf(int type, int key) {
  switch (type) {
    case GAME_LOAD_STAGE:
      return GetRoomFileDesc(key, ROOM_FILE_STAGE);
    case GAME_LOAD_CONFIG:
      return GetRoomFileDesc(key, ROOM_FILE_CONFIG);
    case GAME_LOAD_THIRD:
      return GetRoomFileDesc(key, ROOM_FILE_THIRD);
    case GAME_LOAD_DEMO: {
      const SDemoFileRecord* record = GetDemoFileRecord(key);
      return record != nullptr && record->package.fileNo > 0 ? &record->package : nullptr;
    }
    case GAME_LOAD_DEMO_LANG: {
      const SDemoFileRecord* record = GetDemoFileRecord(key);
      // The text language's file while subtitles are shown; otherwise the row's first file.
      const int text = gConfigData.languageIndex;
      const int language = WinIsSubtitlesOn() && text >= 0 ? text : 0;
      // Both checks come before the index is used, so a language number beyond the table yields no
      // file instead of a read past the array.
      if (record == nullptr || language >= LANGUAGE_COUNT) return nullptr;
      return record->language[language].fileNo > 0 ? &record->language[language] : nullptr;
    }
    case GAME_LOAD_ENEMY:
      return GetEnemyGroupDesc(key);
    case GAME_LOAD_ENEMY_SE:
      return GetEnemySoundDesc(key);
    default:
      return nullptr;
  }
}

// Null counts as not loaded, so a free slot's loadOne can be passed directly.
bool IsLoaded(const SLoadOne* record) { return record != nullptr && record->state == LD_STATE_LOADED; }

// The cast holds because Load is the only place that adds new nodes, and it adds SLoadOneGame
// slots.
SLoadOneGame* AsGame(CChainNode* node) { return static_cast<SLoadOneGame*>(node); }

// Item `index` of a bank file (the whole file for a single file when `wholeIfSingle`).
const uint8_t* BankItem(const SLoadOne* record, uint32_t index, uint32_t* size, bool wholeIfSingle) {
  // On this path *size is left as it was, so callers must test the pointer before using the size.
  if (!IsLoaded(record) || record->data == nullptr) return nullptr;
  if (record->desc != nullptr && record->desc->flag != 0) {
    if (!wholeIfSingle) return nullptr;
    *size = record->GetDataSize();
    return static_cast<const uint8_t*>(record->data);
  }
  return PackageItem(record->data, record->GetDataSize(), index, size);
}

}  // namespace

// ---- Requests ----
bool CGameLoader::Defer(int32_t kind, int key) {
  // True means the request has been parked and the caller must not start it. Only the latest
  // survives: asking for room 5 and then room 6 during a load starts room 6 alone.
  if (!Busy()) return false;
  if (mState != GAME_LOADER_CANCEL) gLoadCtrl.CancelAll();
  mState = GAME_LOADER_CANCEL;
  mDeferredKind = kind;
  mDeferredKey = key;
  return true;
}

void CGameLoader::BeginRequest(int32_t kind, int key) {
  // Repeating the current request keeps its files and marks. On a change, the marks are cleared
  // before anything new is loaded, so every loaded file without a reference goes at once.
  if (kind != mKind || key != mKey) {
    ClearNeeded();
    ReleaseUnneeded();
  }
  mKind = kind;
  mKey = key;
}

void CGameLoader::LoadRoom(int room) {
  mError = 0;
  if (Defer(GAME_LOADER_ROOM, room)) return;
  BeginRequest(GAME_LOADER_ROOM, room);
  mState = GAME_LOADER_ROOM;
  mStep = 1;
}

// True while a file is still on its way or the request was parked; false when nothing has to be
// waited for. A file that could not be requested does not count as loading and shows in mError
// instead.
bool CGameLoader::LoadDemo(int cutscene) {
  mError = 0;
  if (Defer(GAME_LOADER_DEMO, cutscene)) return true;
  BeginRequest(GAME_LOADER_DEMO, cutscene);
  mState = GAME_LOADER_DEMO;
  bool loading = false;
  const auto request = [this, &loading](int type, int key) {
    SLoadOneGame* one = Load(type, key);
    loading = loading || (one != nullptr && !IsLoaded(one->loadOne));
  };
  request(GAME_LOAD_DEMO, cutscene);
  const SDemoFileRecord* record = GetDemoFileRecord(cutscene);
  // Only cutscenes numbered below 300 bring a stage along, and a room of -1 means there is none.
  if (cutscene < 300 && record != nullptr && record->room != -1) request(GAME_LOAD_STAGE, record->room);
  request(GAME_LOAD_DEMO_LANG, cutscene);
  return loading;
}

void CGameLoader::LoadEnemy(int group) {
  // Group 28 borrows the package of group 0 but keeps its own sound key: LoadEnemy(28) asks for
  // package 0 and sound 28, or sound 29 when the current request is room 12.
  const int package = group == kAliasGroup ? 0 : group;
  const int sound = mKind == GAME_LOADER_ROOM && mKey == kSharedSoundRoom ? kSharedSoundGroup : group;
  Load(GAME_LOAD_ENEMY, package);
  Load(GAME_LOAD_ENEMY_SE, sound);
}

SLoadOneGame* CGameLoader::Load(int type, int key) {
  if (!KernelAssert(type >= 0 && type < GAME_LOAD_TYPE_MAX, "false", kSource, __LINE__)) return nullptr;
  // Find covers both chains, so a second request for the same file shares the slot, even while the
  // first is still loading.
  if (SLoadOneGame* one = Find(type, key)) {
    one->needed = 1;
    return one;
  }
  SLoadOneGame* free = nullptr;
  for (SLoadOneGame& one : mLoadOne) {
    // A null loadOne is the only mark of a free slot, which is why every path that gives a slot
    // back must clear it.
    if (one.loadOne == nullptr) {
      free = &one;
      break;
    }
  }
  if (!KernelAssertMsg(free != nullptr, "false", "CGameLoader::GetFreeLoadOne overflow.", kSource, __LINE__)) {
    WinDebugLog("CGameLoader::GetFreeLoadOne overflow.");
    mError = 1;
    return nullptr;
  }
  KernelAssert(free->refcnt == 0, "mLoadOne[i].refcnt == 0", kSource, __LINE__);
  const SFileDesc* desc = DescOf(type, key);
  SLoadOne* record = desc != nullptr ? gLoadCtrl.LoadGeneral(desc, 0, nullptr) : nullptr;
  // The slot has not been written yet, so a failed request leaves it free.
  if (record == nullptr) {
    mError = 1;
    return nullptr;
  }
  free->loadOne = record;
  free->type = type;
  free->key = key;
  free->needed = 1;
  // Loading takes no reference; a user that must keep the file across requests calls AddRef once
  // it is loaded.
  free->refcnt = 0;
  mPending.AddTail(free);
  return free;
}

SLoadOneGame* CGameLoader::Find(int type, int key) {
  for (CChain* chain : {&mLoaded, &mPending}) {
    for (CChainNode* node = chain->GetHead(); node != nullptr; node = node->GetNext()) {
      SLoadOneGame* one = AsGame(node);
      if (one->type == type && one->key == key) return one;
    }
  }
  return nullptr;
}

// Gives null and counts nothing while the file is still pending, unlike Find, which also returns
// pending records.
SLoadOneGame* CGameLoader::AddRef(int type, int key) {
  for (CChainNode* node = mLoaded.GetHead(); node != nullptr; node = node->GetNext()) {
    SLoadOneGame* one = AsGame(node);
    if (one->type == type && one->key == key) {
      ++one->refcnt;
      return one;
    }
  }
  return nullptr;
}

void CGameLoader::Release(SLoadOneGame* one) {
  // Dropping the last reference does not free the file; that waits for ReleaseUnneeded. A null
  // record is ignored, so ReleaseRef on an unknown file does nothing.
  if (one != nullptr && KernelAssert(one->refcnt > 0, "one->refcnt > 0", kSource, __LINE__)) --one->refcnt;
}

void CGameLoader::ReleaseRef(int type, int key) { Release(Find(type, key)); }

void CGameLoader::ClearNeeded() {
  for (SLoadOneGame& one : mLoadOne) one.needed = 0;
}

void CGameLoader::ReleaseUnneeded() {
  CChainNode* node = mLoaded.GetHead();
  while (node != nullptr) {
    SLoadOneGame* one = AsGame(node);
    // The next node is fetched first because ReleaseOne unlinks this one.
    node = node->GetNext();
    if (one->refcnt == 0 && one->needed == 0) ReleaseOne(one);
  }
}

bool CGameLoader::HasUnneededFiles() const {
  for (const CChainNode* node = mLoaded.GetHead(); node != nullptr; node = node->GetNext()) {
    const auto* one = static_cast<const SLoadOneGame*>(node);
    if (one->refcnt == 0 && one->needed == 0) return true;
  }
  return false;
}

void CGameLoader::ReleaseOne(SLoadOneGame* one) {
  if (one == nullptr || one->loadOne == nullptr) return;
  // Clearing the bank's pointer lets TransferEnemySeBank skip the entry instead of reading a freed
  // file.
  for (SLoadOneGame*& bank : mpEmSeData) {
    if (bank == one) bank = nullptr;
  }
  gLoadCtrl.ReleaseLoadOne(one->loadOne);
  one->loadOne = nullptr;
  one->refcnt = 0;
  one->needed = 0;
  mLoaded.Remove(one);
}

void CGameLoader::HoldEnemyPackages() {
  for (SLoadOneGame& one : mLoadOne) {
    // The count is set rather than raised, so repeated calls still make one hold; packages that
    // are still pending are held too.
    if (one.loadOne != nullptr && one.type == GAME_LOAD_ENEMY) one.refcnt = 1;
  }
}

void CGameLoader::UnholdEnemyPackages() {
  for (SLoadOneGame& one : mLoadOne) {
    if (one.loadOne != nullptr && one.type == GAME_LOAD_ENEMY) one.refcnt = 0;
  }
}

void* CGameLoader::GetData(int type, int key, uint32_t* size) {
  for (CChainNode* node = mLoaded.GetHead(); node != nullptr; node = node->GetNext()) {
    SLoadOneGame* one = AsGame(node);
    if (one->type != type || one->key != key || !IsLoaded(one->loadOne)) continue;
    if (size != nullptr) *size = one->loadOne->GetDataSize();
    return one->loadOne->data;
  }
  return nullptr;
}

// ---- The frame ----
int CGameLoader::Update() {
  KernelStep("CGameLoader::Update");
  // Finished files change chains before the state is handled, so the steps below see them in the
  // same frame. This runs when idle too, so files requested outside a room or cutscene load also
  // arrive.
  CChainNode* node = mPending.GetHead();
  while (node != nullptr) {
    SLoadOneGame* one = AsGame(node);
    node = node->GetNext();
    if (IsLoaded(one->loadOne)) {
      mPending.Remove(one);
      mLoaded.AddTail(one);
    }
  }
  switch (mState) {
    case GAME_LOADER_ROOM: {
      const int result = RoomStep();
      if (result == 1) mState = GAME_LOADER_IDLE;
      return result;
    }
    case GAME_LOADER_CANCEL: {
      // Slots are given back only once the load control is idle and no longer working on their
      // records.
      if (!gLoadCtrl.IsAllIdle()) return 0;
      for (CChainNode* p = mPending.GetHead(); p != nullptr; p = mPending.GetHead()) {
        SLoadOneGame* one = AsGame(p);
        mPending.Remove(one);
        one->loadOne = nullptr;
        one->refcnt = 0;
        one->needed = 0;
      }
      // Idle must be set before the parked request starts, or Defer would park it again.
      mState = GAME_LOADER_IDLE;
      if (mDeferredKind == GAME_LOADER_ROOM) {
        LoadRoom(mDeferredKey);
        return 0;
      }
      return LoadDemo(mDeferredKey) ? 0 : 1;
    }
    case GAME_LOADER_DEMO:
      // An empty pending chain is the whole test, so any other file requested meanwhile delays the
      // end as well.
      if (mPending.GetHead() != nullptr) return 0;
      mState = GAME_LOADER_IDLE;
      return 1;
    default:
      return -1;
  }
}

int CGameLoader::RoomStep() {
  switch (mStep) {
    case 1:
      // The config package comes first because the enemy sets in it decide which enemy files are
      // needed. Without it the room load ends here.
      mpConfig = Load(GAME_LOAD_CONFIG, mKey);
      if (mpConfig == nullptr) return 1;
      mStep = 2;
      return 0;
    case 2: {
      // A config slot emptied in the meantime does not block the load: the enemies are then
      // requested with null sets and size 0.
      if (mpConfig->loadOne != nullptr && !IsLoaded(mpConfig->loadOne)) return 0;
      uint32_t size = 0;
      void* sets = nullptr;
      if (IsLoaded(mpConfig->loadOne)) {
        sets = PackageItem(mpConfig->loadOne->data, mpConfig->loadOne->GetDataSize(), ROOM_CONFIG_ENEMY_SETS, &size);
      }
      if (mpEventMission != nullptr) mpEventMission->RequestRoomEnemies(mKey, sets, size, this);
      mStep = 3;
      return 0;
    }
    case 3:
      Load(GAME_LOAD_STAGE, mKey);
      Load(GAME_LOAD_THIRD, mKey);
      if (mKey == kRoomWithSecondPlayer) {
        // The second character's data, in the general heaps: the set that leaving the room
        // releases (its weapon 14 with that weapon's motion file).
        const bool requested = gLoadCtrl.PlayerReq(1, true, 0) && gLoadCtrl.WeaponReq(1, kSecondPlayerWeapon, 1) &&
                               gLoadCtrl.PlayerMotionReq(1, kSecondPlayerMotion, true) &&
                               gLoadCtrl.PlayerFormReq(1, 0, true);
        if (!requested) mError = 1;
      }
      mStep = 4;
      return 0;
    case 4:
      mStep = 5;
      return 0;
    default:
      // Enemy files are waited for here along with the room's own. The second character's data was
      // asked of the load control directly, never enters mPending and so is not waited for.
      return mPending.GetHead() == nullptr ? 1 : 0;
  }
}

// ---- The enemy sound bank ----
void CGameLoader::BuildEnemySeBank() {
  // Needs the sound files on mLoaded already; pending ones are not taken in.
  mEmSeDataNum = 0;
  bool has12 = false;
  bool has13 = false;
  for (CChainNode* node = mLoaded.GetHead(); node != nullptr; node = node->GetNext()) {
    SLoadOneGame* one = AsGame(node);
    if (one->type != GAME_LOAD_ENEMY_SE) continue;
    has12 = has12 || one->key == 12;
    has13 = has13 || one->key == 13;
  }
  for (CChainNode* node = mLoaded.GetHead(); node != nullptr; node = node->GetNext()) {
    SLoadOneGame* one = AsGame(node);
    // Group 12 gives way when 13 is loaded too: with 12, 13 and 5 loaded, the bank takes 13 and 5.
    if (one->type != GAME_LOAD_ENEMY_SE || (has12 && has13 && one->key == 12)) continue;
    // The bank holds eight; a ninth is left out, reported.
    if (!KernelAssert(mEmSeDataNum < EM_SE_DATA_MAX, "mEmSeDataNum <= 8", kSource, __LINE__)) break;
    mpEmSeData[mEmSeDataNum++] = one;
  }
  // The sound table: the first bank's, else the stay sound file's second item.
  uint32_t size = 0;
  // Item 0 of a bank file is the table, item 1 the header and item 2 the samples. Only the table
  // may come from a file that is not a package.
  const uint8_t* table = mEmSeDataNum > 0 ? BankItem(mpEmSeData[0]->loadOne, 0, &size, true) : nullptr;
  if (table == nullptr) {
    SLoadOne* stay = gLoadCtrl.GetLoadedOne(LD_KIND_STAY, LD_STAY_SOUND);
    table = stay != nullptr && stay->data != nullptr ? PackageItem(stay->data, stay->GetDataSize(), 1, &size) : nullptr;
  }
  void* tableBuffer = gMseGrm.GetTsbData(SND_BANK_ENEMY);
  if (table != nullptr && tableBuffer != nullptr) {
    // Cut to the buffer: a table of 5000 bytes for a buffer of 4096 copies 4096.
    const uint32_t copy = std::min(size, static_cast<uint32_t>(gMseGrm.GetTsbDataSize(SND_BANK_ENEMY)));
    std::memcpy(tableBuffer, table, copy);
    gMseGrm.SetTsbData(SND_BANK_ENEMY, tableBuffer, copy);
  }
  // The headers merged; a bank whose header is unusable stays out of the bank, reported.
  const void* headers[EM_SE_DATA_MAX];
  int count = 0;
  for (int i = 0; i < mEmSeDataNum; ++i) {
    const uint8_t* header = BankItem(mpEmSeData[i]->loadOne, 1, &size, false);
    if (!KernelAssert(header != nullptr && MseHdrValidate(header, size), "pPhd", kSource, __LINE__)) {
      // The entry becomes null but keeps its place, since the transfer steps count by position.
      mpEmSeData[i] = nullptr;
      continue;
    }
    // Headers are merged in the order of mpEmSeData, the same order in which the samples are later
    // laid end to end.
    headers[count++] = header;
  }
  void* headerBuffer = gMseGrm.GetPhdData(SND_BANK_ENEMY);
  if (count > 0 && headerBuffer != nullptr) {
    const int merged = gMseGrm.CombinePhdData(headerBuffer, static_cast<size_t>(gMseGrm.GetPhdDataSize(SND_BANK_ENEMY)),
                                              headers, count);
    if (KernelAssert(merged >= 0, "size <= MseGrm.GetPhdDataSize(SND_BANK_ENEMY)", kSource, __LINE__)) {
      gMseGrm.SetPhdData(SND_BANK_ENEMY, headerBuffer, merged);
    }
  }
  // Restarts the transfer from the first entry at offset 0.
  mEmSeStep = 0;
  mEmSeBdOffset = 0;
}

bool CGameLoader::TransferEnemySeBank() {
  for (;;) {
    // Each entry takes two steps, an even one that starts its transfer and an odd one that waits
    // for it: step 5 waits for entry 2. False means call again.
    const int bank = mEmSeStep / 2;
    if (bank >= mEmSeDataNum) return true;
    if ((mEmSeStep & 1) != 0) {
      if (gMseGrm.CheckVtransStatus(0) != 0) return false;
      ++mEmSeStep;
      return bank + 1 >= mEmSeDataNum;
    }
    SLoadOneGame* one = mpEmSeData[bank];
    uint32_t headerSize = 0;
    uint32_t dataSize = 0;
    const uint8_t* header = one != nullptr ? BankItem(one->loadOne, 1, &headerSize, false) : nullptr;
    const uint8_t* data = one != nullptr ? BankItem(one->loadOne, 2, &dataSize, false) : nullptr;
    const int size = header != nullptr ? gMseGrm.GetBdDataSize(header) : -1;
    // Filling the area exactly is allowed: with 100 bytes used of 150, samples of 50 fit and
    // samples of 51 do not. A missing header gives size -1 and fails here too.
    const bool fits = data != nullptr && size >= 0 && static_cast<uint32_t>(size) <= dataSize &&
                      mEmSeBdOffset + size <= gMseGrm.MemMapGetBankSize(SND_BANK_ENEMY);
    // Samples that do not fit the bank's area are left out, reported; the rest of the bank stays.
    if (!KernelAssert(fits, "(mEmSeBdOffset + size) <= MseGrm.MemMapGetBankSize(SND_BANK_ENEMY)", kSource, __LINE__)) {
      // Skips both steps of this entry and leaves the offset alone, so the next samples take the
      // place.
      mEmSeStep += 2;
      continue;
    }
    gMseGrm.TransBd(SND_BANK_ENEMY, data, size, mEmSeBdOffset);
    // The last argument is false only for samples at offset 0, so it must be worked out before the
    // offset moves on.
    WinUploadSeBank(SND_BANK_ENEMY, data, header, mEmSeBdOffset != 0);
    mEmSeBdOffset += size;
    ++mEmSeStep;
    return false;
  }
}

void CGameLoader::ReleaseEnemySe() {
  for (SLoadOneGame& one : mLoadOne) {
    // Reference counts and needed marks are not consulted: every enemy sound file goes.
    if (one.loadOne == nullptr || one.type != GAME_LOAD_ENEMY_SE) continue;
    if (IsLoaded(one.loadOne)) {
      ReleaseOne(&one);
    } else {
      // Still on its way: the load control frees it once the queue has passed it.
      gLoadCtrl.ReleaseLoadOne(one.loadOne);
      mPending.Remove(&one);
      one.loadOne = nullptr;
      one.refcnt = 0;
      one.needed = 0;
    }
  }
  // With a count of 0, TransferEnemySeBank reports done at once.
  mEmSeDataNum = 0;
  std::fill(std::begin(mpEmSeData), std::end(mpEmSeData), nullptr);
}
