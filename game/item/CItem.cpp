/*
 * Holds the rules for item kinds, the key item's behaviour, and the functions that place or drop
 * items. ItemSetRoom reads a room's item set and asks the room event for a flag per entry; an
 * entry without one is not created. The flag stays on the item, and MarkTaken hands it back to the
 * event on pickup. The orb drop functions all end in ItemDropOrbsFull, which splits an amount into
 * orb sizes and scatters them, while single scattered items go through ItemDropScatterRange.
 */
#include "game/item/CItem.h"

#include <cmath>

#include "game/world/CCollisionScr.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/world/CStage.h"
#include "game/core/GameServices.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {
constexpr const char* kSource = "game/CItem";
constexpr const char* kKeySource = "game/CItemKey";

// Indexed by kinds 0..4. Each worth is a whole multiple of the one before it, which lets
// ItemSplitOrbs break an orb without losing value.
constexpr int kRedOrbWorth[5] = {1, 5, 20, 100, 1000};
constexpr uint8_t kOrbColour[6][3] = {
    {0x50, 0x00, 0x00}, {0x80, 0x6E, 0x3E}, {0x80, 0x80, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x80},
};

// An item set: the entry count at 6, 20-byte entries from 16.
constexpr uint32_t kSetHeader = 16;
constexpr uint32_t kSetEntry = 20;

// Key items are taken this close across and in height.
constexpr float kKeyReach = 200.0f;

// The ground below the point (probed from 5 above), else the point's own height.
float GroundBelow(const FVECTOR& point) {
  // Without a mediator, stage, scenery or ground hit, the point's own height stands in, so callers
  // get a usable value in each case.
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpStage == nullptr) return point.y;
  CCollisionScr* scenery = mediator->mpStage->GetCollisionScr();
  if (scenery == nullptr) return point.y;
  FVECTOR from = point;
  from.y += 5.0f;
  FVECTOR ground{};
  return scenery->CheckGround(&from, &ground, nullptr, 0) ? ground.y : point.y;
}

// A whole number in [0, range) from one random word; 0 for a range below 1.
float RandomOffset(float range) {
  // The range is cut to a whole number first: 2.5 gives offsets 0 or 1. A range below 1 also
  // avoids a remainder by zero and draws no random word.
  const uint32_t n = range >= 1.0f ? static_cast<uint32_t>(range) : 0;
  return n == 0 ? 0.0f : static_cast<float>(gMtRandom.GetU32() % n);
}

// The offsets are zero or more, so items spread towards positive x, y and z from the point, not
// around it.
void Scatter(FVECTOR* at, float range, float verticalRange) {
  at->x += RandomOffset(range);
  at->z += RandomOffset(range);
  at->y += RandomOffset(verticalRange);
}
}  // namespace

// Key items of this kind are frozen by CItemKey::Move. The starting value 255 matches none of the
// kinds 36..57 that ItemSetRoom makes into key items.
uint8_t ItemHeldKind = 255;
SOrbCollector OrbCollector;

// Kinds 0..4 and 10..15 are category 0, the orbs; 5..9, 16..21 and 58 are category 1; anything
// else, negative numbers included, is category 2.
int ItemGetCategory(int kind) {
  if ((kind >= 0 && kind <= 4) || (kind >= 10 && kind <= 15)) return 0;
  if ((kind >= 5 && kind <= 9) || (kind >= 16 && kind <= 21) || kind == 58) return 1;
  return 2;
}

bool ItemIsNotOrb(int kind) { return ItemGetCategory(kind) != 0; }

// Returns -1 for a kind that has no limit listed here, so callers must test for it before
// comparing counts.
int ItemCarryLimit(int kind) {
  switch (kind) {
    case 5:
      return 3;
    case 6:
      return 99;
    case 16:
    case 17:
    case 19:
      return 30;
    case 18:
      return 10;
    default:
      return -1;
  }
}

int ItemRedOrbWorth(int kind) { return kind >= 0 && kind <= 4 ? kRedOrbWorth[kind] : 0; }

const uint8_t* ItemOrbColour(int kind) {
  // Row 0 serves kinds 0..4 and any kind not matched below.
  int index = 0;
  if (kind == ITEM_KIND_GOLD) index = 1;
  if (kind == ITEM_KIND_YELLOW) index = 2;
  if (kind == 7 || kind == ITEM_KIND_FRAGMENT) index = 3;
  if (kind >= 10 && kind <= 12) index = 4;
  if (kind >= 13 && kind <= 15) index = 5;
  return kOrbColour[index];
}

bool ItemPickupBlocked(const CPlayer& player) {
  return player.GetHoldFlag() != 0 || (player.mStep[0] == 1 && player.mAction == 45 && player.mActStep == 2);
}

// ---- CItem ----

CItem::CItem() {
  mRateMask = WORK_RATE_MASK_DEFAULT;
  Vu0UnitMatrix(&mParent);
}

void CItem::Init(const FMATRIX* parent, const SItemEntry& entry) {
  if (parent != nullptr) {
    mParent = *parent;
  } else {
    // With a unit parent the entry's position is used directly as a world position.
    Vu0UnitMatrix(&mParent);
  }
  mEntry = entry;
}

// Related orb kinds are reported under the first of their group: 3 becomes 0, 12 becomes 10 and 15
// becomes 13. Without a room event nothing is recorded.
void CItem::MarkTaken() const {
  int kind = mEntry.kind;
  if (kind <= 4) kind = 0;
  if (kind >= 10 && kind <= 12) kind = 10;
  if (kind >= 13 && kind <= 15) kind = 13;
  if (CEventMissionLight* event = RoomEvent()) event->TakeItem(kind, mFlagId);
}

// The entry's yaw is in degrees and is converted here. The parent is applied to the finished local
// matrix, so the position is relative to the parent.
void CItem::BuildWorld(FMATRIX* world, const FVECTOR& position) const {
  FMATRIX local;
  Vu0UnitMatrix(&local);
  Vu0RotMatrixY(&local, &local, mEntry.yaw * EFFECT_RAD_PER_DEGREE);
  Vu0TransMatrix(&local, &local, &position);
  Vu0MulMatrix(world, &mParent, &local);
}

// ---- CItemKey ----

CItemKey* CItemKey::Create(const FMATRIX* parent, const SItemEntry& entry) {
  CItemKey* item = CWork::Create<CItemKey>(ITEM_WORK_LIST, -1);
  if (item != nullptr) item->Init(parent, entry);
  return item;
}

void CItemKey::Move() {
  // A held kind gets neither setup nor update, so it cannot be picked up until ItemHeldKind
  // changes.
  if (ItemHeldKind == mEntry.kind) return;
  switch (mStep[0]) {
    case 0:
      Setup();
      return;
    case 1:
      Update();
      return;
    default:
      KernelAssert(false, "false", kKeySource, __LINE__);
  }
}

void CItemKey::Setup() {
  // The matrix must be built before the glow, which is created from it.
  BuildWorld(&mWorld, mEntry.position);
  CEffectBase* glow = CEffectBase::CreateStd(EFFECT_KIND_VALUE, 160, &mWorld);
  if (glow == nullptr) {
    // An item without its glow removes itself and does not reach the update step.
    RequestKill();
    return;
  }
  glow->mEndFlag = 1;
  mEffect = glow;
  mStep[0] = 1;
}

void CItemKey::Update() {
  UpdateSpeed();
  // The item's life is tied to its glow: when the effect is over the item goes too, without being
  // counted or marked as taken.
  if (mEffect.IsOver()) {
    RequestKill();
    return;
  }
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player == nullptr || ItemPickupBlocked(*player)) return;
  FVECTOR at{};
  player->GetPos(&at);
  const float dx = at.x - mEntry.position.x;
  const float dz = at.z - mEntry.position.z;
  // The reach is an upright cylinder around the entry's position. Offsets of 120 and 150 across
  // give about 192 and are close enough; 150 and 150 give about 212 and are not. Exactly 200 is
  // outside.
  if (std::sqrt(dx * dx + dz * dz) < kKeyReach && std::fabs(at.y - mEntry.position.y) < kKeyReach &&
      player->IsInteractPressed()) {
    Collect();
    MarkTaken();
    // The press is used up only when an item has really been taken.
    player->UseInteract();
    RequestKill();
    return;
  }
  BuildWorld(&mWorld, mEntry.position);
}

void CItemKey::Collect() {
  CGameMediator* mediator = GetGameMediator();
  CGameW* game = mediator != nullptr ? mediator->mpGameW : nullptr;
  if (game == nullptr) return;
  game->AddItemCount(mEntry.kind, 1);
  if (mEntry.kind == 0) game->mOrbTotal += 1;
}

void CItemKey::OnKillRequest() { mEffect.Kill(); }

// ---- creation ----

CItemOrb* ItemCreateAt(int kind, const FVECTOR* position, bool falling) {
  SItemEntry entry;
  entry.kind = static_cast<uint8_t>(kind);
  entry.position = *position;
  return CItemOrb::Create(nullptr, entry, falling, 0.0f);
}

// Creates nothing when there is no room event or it has no flag for this kind and key. The flag is
// kept on the orb for MarkTaken.
CItemOrb* ItemCreateOnce(int kind, int key, const FVECTOR* position, bool falling) {
  CEventMissionLight* event = RoomEvent();
  const int flag = event != nullptr ? event->FindItemKey(kind, key) : -1;
  if (flag == -1) return nullptr;
  CItemOrb* orb = ItemCreateAt(kind, position, falling);
  if (orb != nullptr) orb->mFlagId = flag;
  return orb;
}

// Fills the sizes from the largest down: 137 becomes one of 100, one of 20, three of 5 and two of
// 1. A negative amount counts as 0. The smallest worth is 1, so no remainder is lost.
void ItemSplitOrbs(int amount, bool spread, int counts[5]) {
  int rest = amount > 0 ? amount : 0;
  for (int size = 4; size >= 0; --size) {
    counts[size] = rest / kRedOrbWorth[size];
    rest %= kRedOrbWorth[size];
  }
  if (!spread) return;
  auto total = [&] { return counts[0] + counts[1] + counts[2] + counts[3] + counts[4]; };
  // Each larger orb breaks into its worth in the next size down.
  for (int size = 4; size >= 1 && total() <= 6; --size) {
    const int pieces = kRedOrbWorth[size] / kRedOrbWorth[size - 1];
    // Splitting stops as soon as there are more than 6 orbs. An amount of 100 starts as one orb,
    // becomes five of 20, then four of 20 and four of 5: eight orbs, still worth 100.
    while (counts[size] > 0 && total() <= 6) {
      --counts[size];
      counts[size - 1] += pieces;
    }
  }
}

bool ItemDropOrbs(int amount, const FVECTOR* position, float range) {
  // The vertical spread defaults to a quarter of the horizontal one: a range of 40 scatters up to
  // 10 in height.
  return ItemDropOrbsFull(amount, position, range, range / 4.0f, false, false, 0.0f);
}

bool ItemDropOrbsEx(int amount, const FVECTOR* position, float range, bool spread) {
  return ItemDropOrbsFull(amount, position, range, range / 4.0f, spread, false, 0.0f);
}

bool ItemDropOrbsRange(int amount, const FVECTOR* position, float range, float verticalRange, bool spread) {
  return ItemDropOrbsFull(amount, position, range, verticalRange, spread, false, 0.0f);
}

// Returns true when every orb was made, which includes an amount of 0 that makes none. On a failed
// creation it stops with false, and the orbs already made stay.
bool ItemDropOrbsFull(int amount, const FVECTOR* position, float range, float verticalRange, bool spread,
                      bool landingGiven, float landingHeight) {
  int counts[5];
  ItemSplitOrbs(amount, spread, counts);
  bool first = true;
  float ground = position->y;
  for (int size = 4; size >= 0; --size) {
    for (int i = 0; i < counts[size]; ++i) {
      SItemEntry entry;
      entry.kind = static_cast<uint8_t>(size);
      entry.position = *position;
      // The first orb, one of the largest, stays exactly at the point. The ground is probed once
      // there and the height is reused for the whole drop, so scattered orbs share one landing
      // height.
      if (first) {
        ground = GroundBelow(*position);
        first = false;
      } else {
        Scatter(&entry.position, range, verticalRange);
      }
      // A start delay of 0 to 9 keeps the orbs from all moving in step.
      const float delay = static_cast<float>(gMtRandom.GetU32() % 10);
      CItemOrb* orb = CItemOrb::Create(nullptr, entry, true, delay);
      if (orb == nullptr) return false;
      orb->SetLife(ITEM_DROP_LIFE);
      orb->mLandingKnown = 1;
      orb->mLandingHeight = landingGiven ? landingHeight : ground;
    }
  }
  return true;
}

CItemOrb* ItemDropScatter(int kind, const FVECTOR* position, float range) {
  return ItemDropScatterRange(kind, position, range, range / 4.0f);
}

// Unlike ItemDropOrbsFull, this scatters even a single item and gives it no landing height.
CItemOrb* ItemDropScatterRange(int kind, const FVECTOR* position, float range, float verticalRange) {
  SItemEntry entry;
  entry.kind = static_cast<uint8_t>(kind);
  entry.position = *position;
  Scatter(&entry.position, range, verticalRange);
  CItemOrb* orb = CItemOrb::Create(nullptr, entry, true, 0.0f);
  if (orb != nullptr) orb->SetLife(ITEM_DROP_LIFE);
  return orb;
}

bool ItemIsOrbPresent() {
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) {
    // Works in the list that are not items are skipped. The test covers kinds 0..15, which is
    // wider than category 0 because it takes in 5..9 as well.
    const CItem* item = dynamic_cast<const CItem*>(work);
    if (item != nullptr && item->mEntry.kind <= 15) return true;
  }
  return false;
}

void ItemSetRoom(const void* itemSet, uint32_t size) {
  KernelStepArg("ItemSetRoom", static_cast<int>(size));
  if (itemSet == nullptr || size < kSetHeader) return;
  const auto* bytes = static_cast<const uint8_t*>(itemSet);
  // The stored count is not trusted past the item's size.
  const uint32_t fits = (size - kSetHeader) / kSetEntry;
  uint32_t count = ReadU16LE(bytes + 6);
  if (!KernelAssert(count <= fits, "item set count fits its item", kSource, __LINE__)) count = fits;
  CEventMissionLight* event = RoomEvent();
  // Builds the part of the key shared by the room's entries; the entry's index fills the low 8
  // bits. Mission 2, room 5, entry 3 gives ((2 << 10 | 5) << 8) | 3 = 525571. Keys stay distinct
  // for rooms below 1024 and indexes below 256, so reordering a set changes its items' keys.
  const int roomKey = (GetMissionNo() << 10 | GetRoomNo()) << 8;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* raw = bytes + kSetHeader + kSetEntry * i;
    SItemEntry entry;
    entry.kind = raw[0];
    entry.position = {ReadF32LE(raw + 4), ReadF32LE(raw + 8), ReadF32LE(raw + 12), 1.0f};
    entry.yaw = ReadF32LE(raw + 16);
    const int flag = event != nullptr ? event->FindItemKey(entry.kind, roomKey | static_cast<int>(i)) : -1;
    // An entry without a flag is passed over, but its index still counts, so later entries keep
    // their keys. Without a room event no item is placed.
    if (flag == -1) continue;
    CItem* item = nullptr;
    // Kinds 0..19 use the orb class and 36..57 the key class. Kinds 20..35 are skipped silently,
    // while those above 57 assert.
    if (entry.kind <= 19) {
      item = CItemOrb::Create(nullptr, entry, false, 0.0f);
    } else if (entry.kind >= 36 && entry.kind <= 57) {
      item = CItemKey::Create(nullptr, entry);
    } else if (entry.kind > 57) {
      KernelAssert(false, "false", kSource, __LINE__);
    }
    if (item != nullptr) item->mFlagId = flag;
  }
}
