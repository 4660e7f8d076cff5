// The lock-on lists of the two players.
#include "game/player/CLockOnTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/world/CActor.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerReactData.h"
#include "low/KernelAssert.h"
#include "low/KernelProbe.h"
#include "low/KernelStep.h"
#include "low/Prefetch.h"

namespace {

constexpr const char* SOURCE = "game/CLockOnTarget";
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
// FindInView: within 60 degrees of the yaw.
constexpr float VIEW_CONE_COSINE = 0.5f;

struct SLockOnNode {
  CLockOnTarget* record;
  SLockOnNode* next;
};

// A singly linked list whose nodes come from its own pool.
class CLockOnChain {
 public:
  void Clear() {
    mpHead = nullptr;
    mCount = 0;
    mpFree = nullptr;
    for (SLockOnNode& node : mPool) {
      node.next = mpFree;
      mpFree = &node;
    }
  }
  bool PushHead(CLockOnTarget* record) {
    SLockOnNode* node = Take(record);
    if (node == nullptr) return false;
    node->next = mpHead;
    mpHead = node;
    return true;
  }
  // The record's node after prev (at the head when prev is null); null when the pool is empty.
  SLockOnNode* InsertAfter(SLockOnNode* prev, CLockOnTarget* record) {
    SLockOnNode* node = Take(record);
    if (node == nullptr) return nullptr;
    SLockOnNode*& link = prev != nullptr ? prev->next : mpHead;
    node->next = link;
    link = node;
    return node;
  }
  SLockOnNode* Tail() const {
    SLockOnNode* tail = mpHead;
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
    return tail;
  }
  // Unlinks the node after prev (the head when prev is null); the node that followed it.
  SLockOnNode* Remove(SLockOnNode* prev, SLockOnNode* node) {
    SLockOnNode* next = node->next;
    (prev != nullptr ? prev->next : mpHead) = next;
    node->next = mpFree;
    mpFree = node;
    --mCount;
    return next;
  }
  bool Contains(const CLockOnTarget* record) const {
    for (const SLockOnNode* node = mpHead; node != nullptr; node = node->next) {
      if (node->record == record) return true;
    }
    return false;
  }
  // The position of the record; -1 when it is not in the list.
  int IndexOf(const CLockOnTarget* record) const {
    int index = 0;
    for (const SLockOnNode* node = mpHead; node != nullptr; node = node->next, ++index) {
      if (node->record == record) return index;
    }
    return -1;
  }
  SLockOnNode* Head() const { return mpHead; }
  int Count() const { return mCount; }

 private:
  SLockOnNode* Take(CLockOnTarget* record) {
    SLockOnNode* node = mpFree;
    if (node == nullptr) return nullptr;
    mpFree = node->next;
    node->record = record;
    ++mCount;
    return node;
  }

  SLockOnNode mPool[LOCKON_POOL_NODES];
  SLockOnNode* mpHead = nullptr;
  SLockOnNode* mpFree = nullptr;
  int mCount = 0;
};

// The records of a list, for membership tests without a walk: their addresses in an
// open-addressed table of twice the pool's size.
class CLockOnRecordSet {
 public:
  explicit CLockOnRecordSet(const CLockOnChain& chain) {
    for (const SLockOnNode* node = chain.Head(); node != nullptr; node = node->next) {
      size_t slot = Slot(node->record);
      while (mSlots[slot] != nullptr && mSlots[slot] != node->record) slot = (slot + 1) % mSlots.size();
      mSlots[slot] = node->record;
    }
  }
  bool Contains(const CLockOnTarget* record) const {
    for (size_t slot = Slot(record); mSlots[slot] != nullptr; slot = (slot + 1) % mSlots.size()) {
      if (mSlots[slot] == record) return true;
    }
    return false;
  }

 private:
  static size_t Slot(const CLockOnTarget* record) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(record) >> 4) * 0x9E3779B97F4A7C15ull >> 55) % 512;
  }
  std::array<const CLockOnTarget*, 512> mSlots{};
};
static_assert(LOCKON_POOL_NODES * 2 <= 512);

// The lock-on state of one player.
struct SLockOnLists {
  SLockOnLists() {
    registered.Clear();
    candidates.Clear();
    for (uint8_t& slot : multiSlot) slot = LOCKON_SLOT_FREE;
  }
  CLockOnChain registered;
  CLockOnChain candidates;
  int32_t registrations = 0;
  int32_t index = 0;
  float holdTimer = 0.0f;
  int32_t holdFlag = 0;
  uint8_t multiRunning = 0;
  uint8_t multiSlot[LOCKON_MULTI_SLOTS];
};

SLockOnLists gLists[PL_GLOBALPTR_NUM];

bool ValidPlayerNo(int playerNo) {
  return KernelAssert(playerNo >= PL_MAIN && playerNo < PL_GLOBALPTR_NUM, "(PlNo >= PL_MAIN) && (PlNo < PL_GLOBALPTR_NUM)",
                      SOURCE, __LINE__);
}

CPlayer* PlayerAt(int playerNo) {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[playerNo] : nullptr;
}

bool EventLocked() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mEventLock == 1;
}

bool OwnerIsStage(const CLockOnTarget* record) {
  return record->mpOwner != nullptr && record->mpOwner->mKind == ACTOR_KIND_STAGE;
}

// Listed, and within 3000 of the main player or a priority target.
bool Eligible(const CLockOnTarget* record) {
  return record->mListed != 0 &&
         ((record->mRangeBits & LOCKON_IN_RANGE) != 0 || (record->mOwnerFlags & LOCKON_PRIORITY) != 0);
}

// A stage object with band bits is usable only inside its band.
bool InsideBand(const CLockOnTarget* record) {
  if (!OwnerIsStage(record)) return true;
  const uint16_t flags = record->mOwnerFlags;
  if (flags & LOCKON_BAND_300) return (record->mRangeBits & LOCKON_IN_300) != 0;
  if (flags & LOCKON_BAND_600) return (record->mRangeBits & LOCKON_IN_600) != 0;
  if (flags & LOCKON_BAND_900) return (record->mRangeBits & LOCKON_IN_900) != 0;
  return true;
}

void ViewTest(CLockOnTarget* record) { record->mInView = Vu0IsOffScreen(&record->mPos, 0, 0) == 0 ? 1 : 0; }

void ClearRecordMulti(CLockOnTarget* record) {
  record->mMultiLocked = 0;
  record->mMultiCount = 0;
  for (uint16_t& slot : record->mMultiSlot) slot = 0xFFFF;
}

// The record's multi-lock data, and its slots in the list.
void DropMulti(SLockOnLists& lists, CLockOnTarget* record) {
  for (int i = 0; i < record->mMultiCount && i < LOCKON_MULTI_SLOTS; ++i) {
    const uint16_t slot = record->mMultiSlot[i];
    if (slot < LOCKON_MULTI_SLOTS) lists.multiSlot[slot] = LOCKON_SLOT_FREE;
  }
  ClearRecordMulti(record);
}

void ClearMulti(SLockOnLists& lists) {
  for (SLockOnNode* node = lists.registered.Head(); node != nullptr; node = node->next) ClearRecordMulti(node->record);
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr; node = node->next) ClearRecordMulti(node->record);
  for (uint8_t& slot : lists.multiSlot) slot = LOCKON_SLOT_FREE;
  lists.multiRunning = 0;
}

// The records lie in their owners and are usually out of the cache by the selection: the lines of
// every registered one are asked for at once, before the walks that wait on each in turn.
void PrefetchRecords(const CLockOnChain& chain) {
  for (const SLockOnNode* node = chain.Head(); node != nullptr; node = node->next) PrefetchBytes(node->record, sizeof(CLockOnTarget));
}

// The candidates from scratch: out of view, in view, then priority records in view, each group
// nearest first from the head. A pass picks from the farthest to the nearest and skips a record
// as far as its last pick (of records equally far, the first registered is picked). The records
// of a group are sorted once, farthest first and in registered order among equals, and taken in
// that order: the same picks without a search of the whole list for each. True when a record
// was listed.
bool Rebuild(SLockOnLists& lists, bool reset) {
  lists.candidates.Clear();
  struct Entry {
    float distance;
    int order;  // in the registered list
    CLockOnTarget* record;
  };
  // One walk clears and tests the records and sorts them into their groups.
  std::array<std::array<Entry, LOCKON_POOL_NODES>, 3> groups;
  std::array<int, 3> counts{};
  int order = 0;
  for (SLockOnNode* node = lists.registered.Head(); node != nullptr; node = node->next, ++order) {
    CLockOnTarget* record = node->record;
    // The owner's state, for the check of ended owners after the selection.
    __builtin_prefetch(record->mpOwner);
    record->mListed = 0;
    record->mLocked = 0;
    ViewTest(record);
    const bool priority = (record->mOwnerFlags & LOCKON_PRIORITY) != 0;
    const int group = record->mInView == 0 ? 0 : (priority ? 2 : 1);
    int& count = counts[static_cast<size_t>(group)];
    // A distance that is not a number is never below the last pick.
    if (count < LOCKON_POOL_NODES && !std::isnan(record->mDistance)) {
      groups[static_cast<size_t>(group)][static_cast<size_t>(count++)] = Entry{record->mDistance, order, record};
    }
  }
  if (reset) ClearMulti(lists);
  int room = lists.registrations;
  for (int pass = 0; pass < 3 && room > 0; ++pass) {
    std::array<Entry, LOCKON_POOL_NODES>& entries = groups[static_cast<size_t>(pass)];
    const int count = counts[static_cast<size_t>(pass)];
    std::sort(entries.begin(), entries.begin() + count, [](const Entry& a, const Entry& b) {
      return a.distance > b.distance || (a.distance == b.distance && a.order < b.order);
    });
    float last = INFINITY;
    for (int i = 0; i < count && room > 0; ++i) {
      CLockOnTarget* pick = entries[static_cast<size_t>(i)].record;
      if (pick->mListed != 0 || !(pick->mDistance < last)) continue;
      if (!lists.candidates.PushHead(pick)) break;
      pick->mListed = 1;
      last = pick->mDistance;
      --room;
    }
  }
  return lists.candidates.Count() > 0;
}

// The candidate at the current index. The selection remembers its target by place: registering
// clears the listed byte that the queries require, so the query would never see it.
CLockOnTarget* CandidateAtIndex(const SLockOnLists& lists) {
  SLockOnNode* node = lists.candidates.Head();
  for (int i = 0; i < lists.index && node != nullptr; ++i) node = node->next;
  return node != nullptr ? node->record : nullptr;
}

// Keeps the order: candidates registered again stay, the first one that was not is removed, the
// newly registered ones are appended. Whether a record is registered is looked up in a table of
// the registered ones, whether it is already a candidate read from its listed byte, rather than
// searched for in the other list.
bool Refresh(SLockOnLists& lists) {
  CLockOnTarget* current = CandidateAtIndex(lists);
  const bool registrations = lists.registrations > 0;
  const CLockOnRecordSet registered(lists.registered);
  // A candidate registered again is cleared and tested with the registered records.
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr; node = node->next) {
    if (registrations && registered.Contains(node->record)) continue;
    node->record->mListed = 0;
    node->record->mLocked = 0;
    ViewTest(node->record);
  }
  if (registrations) {
    for (SLockOnNode* node = lists.registered.Head(); node != nullptr; node = node->next) {
      __builtin_prefetch(node->record->mpOwner);
      node->record->mListed = 0;
      node->record->mLocked = 0;
      ViewTest(node->record);
    }
  }
  bool removed = false;
  SLockOnNode* prev = nullptr;
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr;) {
    if (registered.Contains(node->record)) {
      node->record->mListed = 1;
    } else if (!removed) {
      DropMulti(lists, node->record);
      removed = true;
      node = lists.candidates.Remove(prev, node);
      continue;
    }
    prev = node;
    node = node->next;
  }
  // A registered record is a candidate exactly when it is listed by now: every candidate that was
  // registered again is, every other registered record is not until it is appended.
  SLockOnNode* tail = lists.candidates.Tail();
  for (SLockOnNode* node = lists.registered.Head(); node != nullptr; node = node->next) {
    CLockOnTarget* record = node->record;
    if (record->mListed != 0) continue;
    DropMulti(lists, record);
    if (SLockOnNode* added = lists.candidates.InsertAfter(tail, record)) {
      tail = added;
      record->mListed = 1;
    }
  }
  const int index = current != nullptr && current->mListed != 0 ? lists.candidates.IndexOf(current) : -1;
  lists.index = index > 0 ? index : 0;
  return registrations && current != nullptr;
}

// A rebuild around the current target, which goes to the head.
bool Cycle(SLockOnLists& lists) {
  CLockOnTarget* current = CandidateAtIndex(lists);
  if (lists.registrations <= 0 || current == nullptr) return false;
  Rebuild(lists, false);
  const int index = lists.candidates.IndexOf(current);
  if (index < 0) return false;
  if (index > 0) {
    SLockOnNode* prev = lists.candidates.Head();
    for (int i = 1; i < index; ++i) prev = prev->next;
    lists.candidates.Remove(prev, prev->next);
    lists.candidates.PushHead(current);
  }
  lists.index = 0;
  return true;
}

bool OwnerEnded(const CLockOnTarget* record) {
  const CActor* owner = record->mpOwner;
  const int32_t state = owner != nullptr ? owner->GetLifeState() : WORK_STATE_IDLE;
  return state == WORK_STATE_IDLE || state == WORK_STATE_KILL_REQUESTED || state == WORK_STATE_DEAD;
}

// Takes the record out of a player's candidates (with its multi-lock slots); the current target
// keeps its place.
void RemoveCandidate(SLockOnLists& lists, CLockOnTarget* record) {
  const CLockOnTarget* current = CandidateAtIndex(lists);
  SLockOnNode* prev = nullptr;
  SLockOnNode* node = lists.candidates.Head();
  while (node != nullptr && node->record != record) {
    prev = node;
    node = node->next;
  }
  if (node == nullptr) return;
  DropMulti(lists, record);
  lists.candidates.Remove(prev, node);
  const int index = current != record ? lists.candidates.IndexOf(current) : -1;
  lists.index = index > 0 ? index : 0;
}

// Records whose owner has ended lose it and leave the registered list and both players'
// candidates: the owner's memory, and the record in it, go within two frames, and a candidate is
// otherwise kept (and written to) until a refresh drops it, one a frame.
void DropEndedOwners(SLockOnLists& lists) {
  const auto drop = [](CLockOnTarget* record) {
    record->mpOwner = nullptr;
    for (SLockOnLists& player : gLists) RemoveCandidate(player, record);
  };
  SLockOnNode* prev = nullptr;
  for (SLockOnNode* node = lists.registered.Head(); node != nullptr;) {
    CLockOnTarget* record = node->record;
    if (OwnerEnded(record)) {
      node = lists.registered.Remove(prev, node);
      drop(record);
      continue;
    }
    prev = node;
    node = node->next;
  }
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr;) {
    CLockOnTarget* record = node->record;
    node = node->next;
    if (OwnerEnded(record)) drop(record);
  }
}

// Takes every node of the record out of the registered list (an owner registers once a frame, so
// a list that was not emptied meanwhile may hold it more than once).
void RemoveRegistered(SLockOnLists& lists, const CLockOnTarget* record) {
  SLockOnNode* prev = nullptr;
  for (SLockOnNode* node = lists.registered.Head(); node != nullptr;) {
    if (node->record == record) {
      node = lists.registered.Remove(prev, node);
      continue;
    }
    prev = node;
    node = node->next;
  }
}

// The candidate's position (w 1.0) when out is given; none, reported, without an owner matrix.
CLockOnTarget* Answer(CLockOnTarget* record, FVECTOR* out) {
  if (!KernelAssert(record->mpMatrix != nullptr, "false", SOURCE, __LINE__)) return nullptr;
  if (out != nullptr) *out = FVECTOR{record->mPos.x, record->mPos.y, record->mPos.z, 1.0f};
  return record;
}

// The cosine between the yaw's direction and the flat offset from the player to the record.
float FlatCosine(const CPlayer* player, const CLockOnTarget* record, int16_t yaw) {
  FVECTOR offset{record->mPos.x - player->mPos.x, 0.0f, record->mPos.z - player->mPos.z, 0.0f};
  FVECTOR unit;
  Vu0UnitVector(&unit, &offset);
  const FVECTOR dir{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f};
  return Vu0InnerProduct(&dir, &unit);
}

bool Qualifies(const CLockOnTarget* record, int mode) {
  if (record->mMultiLocked != 0 || !Eligible(record)) return false;
  return mode == 1 ? InsideBand(record) : !OwnerIsStage(record);
}

int FreeMultiSlot(const SLockOnLists& lists) {
  for (int slot = 0; slot < LOCKON_MULTI_SLOTS; ++slot) {
    if (lists.multiSlot[slot] == LOCKON_SLOT_FREE) return slot;
  }
  return -1;
}

void GiveMultiSlot(SLockOnLists& lists, CLockOnTarget* record, int slot) {
  lists.multiSlot[slot] = lists.multiRunning++;
  if (record->mMultiCount < LOCKON_MULTI_SLOTS) record->mMultiSlot[record->mMultiCount] = static_cast<uint16_t>(slot);
  ++record->mMultiCount;
  record->mMultiLocked = 1;
}

}  // namespace

// ---- The record ----

CLockOnTarget::~CLockOnTarget() {
  for (SLockOnLists& lists : gLists) {
    RemoveRegistered(lists, this);
    RemoveCandidate(lists, this);
  }
}

void CLockOnTarget::Init() {
  mListed = 0;
  mInView = 0;
  mOwnerFlags = 0;
  mRangeBits = 0;
  mpOwner = nullptr;
  mpMatrix = nullptr;
  mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mDistance = 100000.0f;
  mLocked = 0;
  ClearRecordMulti(this);
}

bool CLockOnTarget::HoldsMultiSlot(int slot) const {
  if (mMultiLocked == 0) return false;
  for (int i = 0; i < mMultiCount && i < LOCKON_MULTI_SLOTS; ++i) {
    if (mMultiSlot[i] == slot) return true;
  }
  return false;
}

// ---- Registration and selection ----

bool CLockOnTarget::RegisterTarget(CLockOnTarget* record) {
  if (RoomEventScenePlaying()) return false;
  record->mListed = 0;
  record->mInView = 0;
  if (record->mpMatrix != nullptr) {
    record->mPos = FVECTOR{record->mpMatrix->m[3][0], record->mpMatrix->m[3][1], record->mpMatrix->m[3][2], 1.0f};
  }
  const CPlayer* main = PlayerAt(PL_MAIN);
  record->mDistance = main != nullptr ? Vu0Distance(&record->mPos, &main->mPos) : 100000.0f;
  const float d = record->mDistance;
  record->mRangeBits = static_cast<uint16_t>((d <= LOCKON_RANGE ? LOCKON_IN_RANGE : 0) | (d <= 300.0f ? LOCKON_IN_300 : 0) |
                                             (d <= 600.0f ? LOCKON_IN_600 : 0) | (d <= 900.0f ? LOCKON_IN_900 : 0));
  SLockOnLists& mainLists = gLists[PL_MAIN];
  ++mainLists.registrations;
  if (PlayerAt(1) != nullptr) {
    SLockOnLists& split = gLists[1];
    if (split.registered.PushHead(record)) ++split.registrations;
  }
  return mainLists.registered.PushHead(record);
}

void CLockOnTarget::ResetList(int playerNo) {
  KernelStepArg("CLockOnTarget::ResetList", playerNo);
  if (!ValidPlayerNo(playerNo)) return;
  SLockOnLists& lists = gLists[playerNo];
  lists.registered.Clear();
  lists.candidates.Clear();
  lists.registrations = 0;
  lists.index = 0;
  lists.holdTimer = 0.0f;
  lists.holdFlag = 0;
  for (uint8_t& slot : lists.multiSlot) slot = LOCKON_SLOT_FREE;
  lists.multiRunning = 0;
}

void CLockOnTarget::BeginFrame(int playerNo) {
  KernelStepArg("CLockOnTarget::BeginFrame", playerNo);
  if (!ValidPlayerNo(playerNo)) return;
  gLists[playerNo].registered.Clear();
  gLists[playerNo].registrations = 0;
}

void CLockOnTarget::ResetAll() {
  ResetList(PL_MAIN);
  if (PlayerAt(1) != nullptr) ResetList(1);
}

bool CLockOnTarget::Select(int keep, int playerNo) {
  const KernelProbeScope probe(KERNEL_PROBE_LOCK_ON);
  KernelStepArg("CLockOnTarget::Select", playerNo);
  if (!ValidPlayerNo(playerNo)) return false;
  SLockOnLists& lists = gLists[playerNo];
  PrefetchRecords(lists.registered);
  const CPlayer* player = PlayerAt(playerNo);
  const bool split = player != nullptr && player->IsSplitPlayer();
  const bool held = player != nullptr && player->IsLockOnHeld();
  if (!held && keep != 1 && !split) {
    lists.holdFlag = 0;
    lists.index = 0;
    const bool listed = Rebuild(lists, true);
    DropEndedOwners(lists);
    return listed;
  }
  bool ok;
  if (keep != 1 || split) {
    if (lists.holdFlag == 0) {
      lists.holdFlag = 1;
      lists.index = 0;
      lists.holdTimer = 0.0f;
    }
    ok = lists.holdTimer >= LOCKON_HOLD_CYCLE ? Cycle(lists) : Refresh(lists);
  } else {
    ok = Refresh(lists);
  }
  if (ok) {
    lists.holdTimer += CPlayer::FrameTime();
  } else {
    lists.candidates.Clear();
    lists.holdFlag = 0;
    lists.index = 0;
    lists.holdTimer = 0.0f;
    Rebuild(lists, true);
  }
  DropEndedOwners(lists);
  return ok;
}

// ---- Queries ----

CLockOnTarget* CLockOnTarget::GetCurrent(int playerNo, FVECTOR* out) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  SLockOnLists& lists = gLists[playerNo];
  SLockOnNode* node = lists.candidates.Head();
  for (int i = 0; i < lists.index && node != nullptr; ++i) node = node->next;
  for (; node != nullptr; node = node->next) {
    CLockOnTarget* record = node->record;
    if (!Eligible(record)) return nullptr;
    if (InsideBand(record)) return Answer(record, out);
    Next(playerNo);
  }
  return nullptr;
}

CLockOnTarget* CLockOnTarget::Search(int playerNo, FVECTOR* out, int16_t yaw, float halfAngle, float range) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  const CPlayer* player = PlayerAt(playerNo);
  if (player == nullptr) return nullptr;
  SLockOnLists& lists = gLists[playerNo];
  const float limit = std::cos(halfAngle * DEG_TO_RAD);
  CLockOnTarget* best = nullptr;
  int bestIndex = 0;
  int index = 0;
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr; node = node->next, ++index) {
    CLockOnTarget* record = node->record;
    if (!Eligible(record) || record->mDistance > range) continue;
    const float cosine = FlatCosine(player, record, yaw);
    if (!(cosine > 0.0f && cosine > limit)) continue;
    if (best == nullptr || record->mDistance < best->mDistance) {
      best = record;
      bestIndex = index;
    }
  }
  if (best == nullptr) return nullptr;
  if (out != nullptr) {
    *out = FVECTOR{best->mPos.x, best->mPos.y, best->mPos.z, 1.0f};
    lists.index = bestIndex;
  }
  return best;
}

CLockOnTarget* CLockOnTarget::FindByOwner(int playerNo, const IActor* owner) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  for (SLockOnNode* node = gLists[playerNo].candidates.Head(); node != nullptr; node = node->next) {
    if (node->record->mpOwner != nullptr && static_cast<const IActor*>(node->record->mpOwner) == owner) {
      return Answer(node->record, nullptr);
    }
  }
  return nullptr;
}

CLockOnTarget* CLockOnTarget::GetFirstFree(int playerNo, FVECTOR* out) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  for (SLockOnNode* node = gLists[playerNo].candidates.Head(); node != nullptr; node = node->next) {
    if (Eligible(node->record) && node->record->mLocked == 0) return Answer(node->record, out);
  }
  return nullptr;
}

CLockOnTarget* CLockOnTarget::FindInView(int playerNo, FVECTOR* out, int16_t yaw, bool includeLocked) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  const CPlayer* player = PlayerAt(playerNo);
  if (player == nullptr) return nullptr;
  CLockOnTarget* best = nullptr;
  for (SLockOnNode* node = gLists[playerNo].candidates.Head(); node != nullptr; node = node->next) {
    CLockOnTarget* record = node->record;
    if (!Eligible(record) || !InsideBand(record) || (record->mLocked != 0 && !includeLocked)) continue;
    if (!(FlatCosine(player, record, yaw) > VIEW_CONE_COSINE)) continue;
    if (best == nullptr || record->mDistance < best->mDistance) best = record;
  }
  return best != nullptr ? Answer(best, out) : nullptr;
}

CLockOnTarget* CLockOnTarget::GetLocked(int playerNo) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  for (SLockOnNode* node = gLists[playerNo].candidates.Head(); node != nullptr; node = node->next) {
    if (node->record->mLocked != 0) return node->record;
  }
  return nullptr;
}

IActor* CLockOnTarget::GetLockOnActor() {
  const CLockOnTarget* locked = GetLocked(PL_MAIN);
  return locked != nullptr ? locked->mpOwner : nullptr;
}

int CLockOnTarget::GetNum(int playerNo) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return 0;
  return gLists[playerNo].candidates.Count();
}

CLockOnTarget* CLockOnTarget::GetListEntry(int playerNo, int index) {
  if (EventLocked() || !ValidPlayerNo(playerNo)) return nullptr;
  const CLockOnChain& candidates = gLists[playerNo].candidates;
  // An index outside the list answers none.
  if (index < 0 || index >= candidates.Count()) return nullptr;
  SLockOnNode* node = candidates.Head();
  for (int i = 0; i < index; ++i) node = node->next;
  return OwnerIsStage(node->record) ? nullptr : node->record;
}

IActor* CLockOnTarget::GetEntryActor(int playerNo, int index) {
  const CLockOnTarget* record = GetListEntry(playerNo, index);
  return record != nullptr ? record->mpOwner : nullptr;
}

void CLockOnTarget::SetCurrent(int playerNo, CLockOnTarget* record) {
  if (record != nullptr && record->mListed != 0) record->mLocked = 1;
}

bool CLockOnTarget::Contains(int playerNo, const CLockOnTarget* record) {
  if (!ValidPlayerNo(playerNo)) return false;
  return gLists[playerNo].candidates.Contains(record);
}

int CLockOnTarget::Next(int playerNo) {
  if (!ValidPlayerNo(playerNo)) return -1;
  SLockOnLists& lists = gLists[playerNo];
  const int count = lists.candidates.Count();
  if (count == 0) return -1;
  lists.index = lists.index + 1 >= count ? 0 : lists.index + 1;
  lists.holdTimer = 0.0f;
  return lists.index;
}

float CLockOnTarget::GetHoldTimer(int playerNo) {
  return ValidPlayerNo(playerNo) ? gLists[playerNo].holdTimer : 0.0f;
}

// ---- Multi-lock ----

bool CLockOnTarget::AddMultiLock(int playerNo, int mode) {
  if (!ValidPlayerNo(playerNo)) return false;
  SLockOnLists& lists = gLists[playerNo];
  const int slot = FreeMultiSlot(lists);
  if (slot < 0) return false;
  CLockOnTarget* pick = GetLocked(playerNo);
  if (pick == nullptr || !Qualifies(pick, mode)) {
    pick = nullptr;
    for (SLockOnNode* node = lists.candidates.Head(); node != nullptr && pick == nullptr; node = node->next) {
      if (Qualifies(node->record, mode)) pick = node->record;
    }
  }
  if (pick == nullptr) return false;
  GiveMultiSlot(lists, pick, slot);
  return true;
}

bool CLockOnTarget::AddMultiLockMore(int playerNo, int mode) {
  if (!ValidPlayerNo(playerNo)) return false;
  if (CountMultiLock(playerNo) == 0) return AddMultiLock(playerNo, mode);
  SLockOnLists& lists = gLists[playerNo];
  const int slot = FreeMultiSlot(lists);
  if (slot < 0) return false;
  const auto already = [](const CLockOnTarget* record) {
    return record != nullptr && record->mMultiLocked != 0 && record->mMultiCount < LOCKON_MULTI_SLOTS;
  };
  CLockOnTarget* pick = GetLocked(playerNo);
  if (!already(pick)) {
    pick = nullptr;
    for (SLockOnNode* node = lists.candidates.Head(); node != nullptr && pick == nullptr; node = node->next) {
      if (already(node->record)) pick = node->record;
    }
  }
  if (pick == nullptr) return false;
  GiveMultiSlot(lists, pick, slot);
  return true;
}

int CLockOnTarget::CountMultiLock(int playerNo) {
  if (!ValidPlayerNo(playerNo)) return 0;
  int count = 0;
  for (uint8_t slot : gLists[playerNo].multiSlot) count += slot != LOCKON_SLOT_FREE ? 1 : 0;
  return count;
}

CLockOnTarget* CLockOnTarget::GetMultiTarget(int playerNo, int slot, FVECTOR* out) {
  if (!ValidPlayerNo(playerNo) || slot < 0 || slot >= LOCKON_MULTI_SLOTS) return nullptr;
  const SLockOnLists& lists = gLists[playerNo];
  if (lists.multiSlot[slot] == LOCKON_SLOT_FREE) return nullptr;
  for (SLockOnNode* node = lists.candidates.Head(); node != nullptr; node = node->next) {
    if (node->record->HoldsMultiSlot(slot)) {
      if (out != nullptr) *out = FVECTOR{node->record->mPos.x, node->record->mPos.y, node->record->mPos.z, 1.0f};
      return node->record;
    }
  }
  return nullptr;
}

void CLockOnTarget::ClearMultiLock(int playerNo) {
  if (ValidPlayerNo(playerNo)) ClearMulti(gLists[playerNo]);
}

// ---- The player's side ----

void CPlayer::UpdateLockOn() {
  if (mLockOnDone != 0) return;
  mStanceHoldTimer = std::max(mStanceHoldTimer - TimeRate(), 0.0f);
  bool selected;
  const bool stance = mGunStance != 0;
  if (stance) {
    selected = CLockOnTarget::Select(1, mPlayerNo);
    mLockOnDone = 1;
    SelectStanceGun();
    if (!IsLockOnHeld() && mStanceHoldTimer <= 0.0f) mGunStance = 0;
  } else {
    // Held multi-locks (the Laser's) survive the frame's selection: a rebuild would drop them.
    const int keep = CLockOnTarget::CountMultiLock(mPlayerNo) > 0 ? 1 : 0;
    selected = CLockOnTarget::Select(keep, mPlayerNo);
    mLockOnDone = 1;
    if (mMode == 2) {
      selected = false;
    } else if (IsLockOnHeld()) {
      SelectStanceGun();
      mGunStance = 1;
      mStanceHoldTimer = 0.0f;
    }
  }
  CLockOnTarget* target = nullptr;
  FVECTOR position{};
  if (selected && stance) {
    // The stance keeps its target whatever the stick does: walking away still faces it.
    target = CLockOnTarget::GetCurrent(mPlayerNo, &position);
  } else if (selected) {
    if (IsLockOnHeld() && (mStateFlags & PL_STATE_CHAINED) != 0) {
      target = FindLockOnTarget(&position, mYaw);
    } else if (GetStickState() == 2) {
      target = CLockOnTarget::GetCurrent(mPlayerNo, &position);
    } else {
      target = FindLockOnTarget(&position, GetStickYaw());
    }
  }
  TakeLockOnTarget(target, &position);
}

void CPlayer::TakeLockOnTarget(CLockOnTarget* target, const FVECTOR* position) {
  mpLockTarget = target;
  if (target == nullptr) {
    mLockFlag = 0;
    mLockYaw = mYaw;
    mpLockActor = nullptr;
    return;
  }
  mLockOnPos = *position;
  mLockYaw = CalcYawToPos(position);
  mLockFlag = 1;
  CLockOnTarget::SetCurrent(mPlayerNo, target);
  mpLockActor = target->mpOwner;
}

CLockOnTarget* CPlayer::FindLockOnTarget(FVECTOR* out, int16_t yaw) {
  for (const SLockOnSearch& search : ReactData().lockOn) {
    CLockOnTarget* target = CLockOnTarget::Search(mPlayerNo, out, yaw, search.halfAngle, search.range);
    if (target != nullptr) return target;
  }
  return nullptr;
}

void CPlayer::AimAtLockOn() {
  FVECTOR position;
  TakeLockOnTarget(CLockOnTarget::GetCurrent(mPlayerNo, &position), &position);
}

void CPlayer::AimAtLockOnNow() {
  mGunStance = 1;
  AimAtLockOn();
}

void CPlayer::SetGunStance(float timer) {
  mGunStance = 1;
  mStanceHoldTimer = timer;
}

bool CPlayer::SelectStanceGun() {
  const int8_t gun = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
  if (gun >= 5 && gun <= 9) {
    mStanceGunId = gun;
  } else if (FindWeaponSlot(5) >= 0) {
    mStanceGunId = 5;
  }
  return true;
}

void CPlayer::CheckLockOnChange() {
  if (IsPressed(PAD_L3) && mL3Latch == 1) CLockOnTarget::Next(mPlayerNo);
  mL3Latch = 1;
}
