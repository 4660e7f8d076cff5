/*
 * Holds the player's equipment in two forms that must be kept in step: the byte record mEquip and
 * the compact mStatus. A copy in fills both, takes orbs and item counts, and then derives the
 * flags, levels, keys and style switches from them. Edits change the copy alone until one of the
 * copies out runs; the mission one stores the whole equipment, the live one orbs, counts, vitality
 * and gauge. The static look-ups walk two constant tables and need no copy at all.
 */
#include "game/player/CCustomizeData.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/core/CAppli.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinSettings.h"

namespace {

constexpr const char* kSource = "game/CCustomizeData";

constexpr uint8_t kEndItemId = 62;
constexpr uint8_t kEndSlot = 15;
constexpr uint8_t kNone = 255;
// Counts copied between the copy and the mission record (id 0 is not an item count).
constexpr int kFirstCount = 1;
// Used as a memcpy size, which works because each count is one byte.
constexpr int kCopiedCounts = GAME_ITEM_NUM - kFirstCount;
// The mission's file flags: its 64 once-only pickups.
constexpr int kMissionFileFlags = 64;
// The items that bring styles 4 and 5, the way a weapon's item brings the weapon.
constexpr int kStyleItem[2] = {34, 35};
constexpr int kFirstItemStyle = 4;
// The costume byte that carries the alternative first sword.
constexpr uint8_t kAlternativeSword = 1;

}  // namespace

// Row order matters where a slot appears twice. Slot 9 stands first with item 33 and weapon 9 and
// later with weapon 16 and no item, so a search by slot gives weapon 9, while a search by weapon
// 16 still leads back to slot 9.
const SCustomizeWeapon CustomizeWeaponTable[21] = {
    {0, 22, 0},       {1, 23, 1},       {2, 24, 2},     {3, 26, 3},   {4, 27, 4},     {5, 28, 5},
    {6, 29, 6},       {7, 30, 7},       {8, 31, 8},     {9, 33, 9},   {10, 32, 10},   {255, 255, -1},
    {255, 255, 14},   {11, 59, 11},     {12, 60, 12},   {13, 61, 13}, {9, 255, 16},   {10, 255, 17},
    {11, 255, 18},    {255, 255, 15},   {kEndSlot, kEndItemId, -1},
};

const SCustomizeShop CustomizeShopTable[30] = {
    {17, 0},  {16, 1},  {18, 2},  {19, 3},  {7, 4},   {8, 5},   {5, 6},   {6, 7},   {36, 8},  {37, 9},
    {39, 10}, {40, 11}, {41, 12}, {42, 13}, {43, 14}, {44, 15}, {45, 16}, {46, 17}, {47, 18}, {48, 19},
    {49, 20}, {50, 21}, {51, 22}, {52, 23}, {53, 24}, {54, 25}, {55, 26}, {56, 27}, {57, 28}, {kEndItemId, -1},
};

int32_t CCustomizeData::GetSlotValue(int slot) const {
  if (!KernelAssert(slot >= 0 && slot < PLWP_ID_NUM, "slot < PLWP_ID_NUM", kSource, __LINE__)) return 0;
  // The table is addressed in bytes, four to a slot: slot 3 begins 12 bytes after EQUIP_OFS_LEVEL.
  return ReadI32LE(mEquip + EQUIP_OFS_LEVEL + 4 * slot);
}

void CCustomizeData::SetSlotValue(int slot, int32_t value) {
  if (!KernelAssert(slot >= 0 && slot < PLWP_ID_NUM, "slot < PLWP_ID_NUM", kSource, __LINE__)) return;
  // Only the byte record changes; mLevel keeps the value it was given at the last copy in.
  WriteU32LE(mEquip + EQUIP_OFS_LEVEL + 4 * slot, static_cast<uint32_t>(value));
}

int32_t CCustomizeData::GetStyleLevel(int style) const {
  if (!KernelAssert(style >= 0 && style < EQUIP_STYLES, "style < EQUIP_STYLES", kSource, __LINE__)) return 0;
  return ReadI32LE(mEquip + EQUIP_OFS_STYLE_LEVEL + 4 * style);
}

float CCustomizeData::GetStyleExp(int style) const {
  if (!KernelAssert(style >= 0 && style < EQUIP_STYLES, "style < EQUIP_STYLES", kSource, __LINE__)) return 0.0f;
  return ReadF32LE(mEquip + EQUIP_OFS_STYLE_EXP + 4 * style);
}

bool CCustomizeData::IsLearned(int skill) const {
  if (!KernelAssert(skill >= 0 && skill < 32 * PL_ABILITY_WORDS, "skill < 256", kSource, __LINE__)) return false;
  // Each word holds 32 skills: skill 37 is bit 5 of word 1.
  return (mStatus.ability[skill / 32] & (1u << (skill % 32))) != 0;
}

void CCustomizeData::Learn(int skill) {
  if (!KernelAssert(skill >= 0 && skill < 32 * PL_ABILITY_WORDS, "skill < 256", kSource, __LINE__)) return;
  mStatus.ability[skill / 32] |= 1u << (skill % 32);
}

// The mission keeps the player's equipment as the stored record alone (the save's form); the
// compact record the screens edit is made from it here, and the stored record is written only when
// the copy goes back.
void CCustomizeData::CopyInFromGameW() {
  CGameW* gameW = GameGetMissionData();
  if (!KernelAssert(gameW != nullptr, "pGameW != NULL", kSource, __LINE__)) return;
  std::memcpy(mEquip, gameW->mEquip, sizeof mEquip);
  // Needs mEquip filled first, since mStatus is made from it.
  MakeEquipSet(&mStatus, mEquip);
  mpMapData = gameW->mpMapData;
  mRedOrb = gameW->mRedOrb;
  std::memcpy(mItemNum + kFirstCount, gameW->mItemNum + kFirstCount, kCopiedCounts);
  // Comes last because it reads mEquip, mStatus and mItemNum, all of which must already hold the
  // new state.
  CopyInRecordState();
}

void CCustomizeData::CopyInRecordState() {
  // The object can be filled more than once, so flags of an earlier copy are cleared; without a
  // mission event they all stay clear.
  std::fill(std::begin(mFileFlag), std::end(mFileFlag), uint8_t{0});
  if (const CEventMissionLight* event = MissionEvent()) {
    for (int flag = 0; flag < kMissionFileFlags; ++flag) {
      // Flag 13, for example, sets bit 5 of byte 1.
      if (event->IsOnceTaken(flag)) mFileFlag[flag >> 3] |= static_cast<uint8_t>(1u << (flag & 7));
    }
  }
  // A level and a key for each customize slot: the slot's value (a gun's level) and its item.
  for (int k = 0; k < CUSTOMIZE_LEVELS; ++k) mLevel[k] = k < PLWP_ID_NUM ? GetSlotValue(k) : 0;
  for (int k = 0; k < CUSTOMIZE_KEYS; ++k) mKeyItem[k] = GetSlotItemId(static_cast<int8_t>(k));
  mAlternateRecord = mStatus.costumeExtra == kAlternativeSword ? 1 : 0;
  for (int i = 0; i < 2; ++i) {
    const bool worn = mStatus.style == kFirstItemStyle + i;
    // Wearing the style counts as well as holding its item, so a worn style stays selectable with
    // an item count of zero.
    mStyleAvailable[i] = GetItemNum(kStyleItem[i]) != 0 || worn ? 1 : 0;
  }
}

void CCustomizeData::CopyOutToGameW() {
  CGameW* gameW = GameGetMissionData();
  if (!KernelAssert(gameW != nullptr, "pGameW != NULL", kSource, __LINE__)) return;
  // The edits made in mStatus must be folded into mEquip before the bytes are copied, or the
  // mission would get the old equipment.
  CopyEquipSet(mEquip, &mStatus);
  std::memcpy(gameW->mEquip, mEquip, sizeof mEquip);
  gameW->mRedOrb = mRedOrb;
  std::memcpy(gameW->mItemNum + kFirstCount, mItemNum + kFirstCount, kCopiedCounts);
}

void CCustomizeData::CopyInFromGame() {
  // The expanded record starts from the mission's stored one (levels of weapons not carried, the
  // costume), then takes the player's own status; the mission's record is left as it is.
  CGameW* gameW = GameGetMissionData();
  // Unlike the mission copy, a failed check does not end the function: the part that depends on it
  // is skipped and the rest is still filled.
  if (KernelAssert(gameW != nullptr, "pGameW != NULL", kSource, __LINE__)) {
    std::memcpy(mEquip, gameW->mEquip, sizeof mEquip);
    mpMapData = gameW->mpMapData;
  }
  CPlayer* player = GameGetPlayer();
  if (KernelAssert(player != nullptr, "pPlayer != NULL", kSource, __LINE__)) {
    player->CopyStatusTo(&mStatus);
    // Follows both copies above: the player's status is laid over the stored bytes, so the slot
    // values read below reflect what the player has now.
    CopyEquipSet(mEquip, &mStatus);
  }
  const CGameMediator* context = GetGameContext();
  const CGameW* record = context != nullptr ? context->mpGameW : nullptr;
  mRedOrb = record != nullptr ? record->mRedOrb : 0;
  if (record != nullptr) {
    std::memcpy(mItemNum + kFirstCount, record->mItemNum + kFirstCount, kCopiedCounts);
  } else {
    // Without a record the counts are zeroed, so none remain from an earlier copy; entry 0 is left
    // alone here too.
    std::fill(std::begin(mItemNum) + kFirstCount, std::end(mItemNum), uint8_t{0});
  }
  CopyInRecordState();
}

void CCustomizeData::CopyOutToGame() {
  const CGameMediator* context = GetGameContext();
  CGameW* record = context != nullptr ? context->mpGameW : nullptr;
  // Orbs and counts go back before the player is checked, so they are kept even when there is no
  // player.
  if (record != nullptr) {
    record->mRedOrb = mRedOrb;
    std::memcpy(record->mItemNum + kFirstCount, mItemNum + kFirstCount, kCopiedCounts);
  }
  CPlayer* player = GameGetPlayer();
  if (!KernelAssert(player != nullptr, "pPlayer != NULL", kSource, __LINE__)) return;
  float hp = 0.0f;
  float hpMax = 0.0f;
  player->GetHp(&hp);
  player->GetHpMax(&hpMax);
  // The live maximum is the limit, not the copy's: with 500 live, 800 in the copy and a live
  // maximum of 700, the result is 700.
  if (hp < mStatus.hp) player->mDamageResult.hp = std::min(mStatus.hp, hpMax);
  // The gauge is passed as a difference: 300 live and 450 in the copy add 150.
  if (player->mDtGauge < mStatus.dtGauge) player->AddDreadfireGauge(mStatus.dtGauge - player->mDtGauge, true);
}

float CCustomizeData::AddVital(float amount) { return mStatus.hp = std::min(mStatus.hp + amount, mStatus.hpMax); }

float CCustomizeData::AddVitalMax(float amount) {
  // Raises the ceiling only and leaves the current vitality as it is, so a refill to the new
  // maximum has to call AddVital afterwards. From 19500, adding 1000 stops at 20000.
  return mStatus.hpMax = std::min(mStatus.hpMax + amount, CUSTOMIZE_VITAL_LIMIT);
}

float CCustomizeData::AddDreadfire(float amount) {
  // Limited by the copy's own maximum, so AddDreadfireMax has to come first when both are raised.
  return mStatus.dtGauge = std::min(mStatus.dtGauge + amount, mStatus.dtGaugeMax);
}

float CCustomizeData::AddDreadfireMax(float amount) {
  return mStatus.dtGaugeMax = std::min(mStatus.dtGaugeMax + amount, CUSTOMIZE_DREADFIRE_LIMIT);
}

int32_t CCustomizeData::GetSlotWeapon(int8_t slot) {
  if (slot == -1) return -1;
  // The end row is tested before its slot is compared, so slot 15 finds nothing and gives -1.
  for (const SCustomizeWeapon* row = CustomizeWeaponTable; row->itemId != kEndItemId; ++row) {
    if (row->slot == static_cast<uint8_t>(slot)) return row->weapon;
  }
  return -1;
}

uint8_t CCustomizeData::GetWeaponSlot(int32_t weapon) {
  if (weapon == -1) return kNone;
  // Stops on the end row's slot instead of its item id; no earlier row uses slot 15, so both tests
  // end at the same row.
  for (const SCustomizeWeapon* row = CustomizeWeaponTable; row->slot != kEndSlot; ++row) {
    if (row->weapon == weapon) return row->slot;
  }
  return kNone;
}

uint8_t CCustomizeData::GetWeaponItemId(int32_t weapon) {
  if (weapon == -1) return kNone;
  for (const SCustomizeWeapon* row = CustomizeWeaponTable; row->itemId != kEndItemId; ++row) {
    // A weapon listed without an item, such as 16, gives 255 just like a weapon that is not in the
    // table.
    if (row->weapon == weapon) return row->itemId;
  }
  return kNone;
}

uint8_t CCustomizeData::GetSlotItemId(int8_t slot) {
  if (slot == -1) return kNone;
  for (const SCustomizeWeapon* row = CustomizeWeaponTable; row->itemId != kEndItemId; ++row) {
    if (row->slot == static_cast<uint8_t>(slot)) return row->itemId;
  }
  return kNone;
}

uint8_t CCustomizeData::GetShopItemId(int32_t index) {
  if (index == -1) return kNone;
  // Outside the first language the shop sells the yellow orb in the gold orb's place.
  constexpr int32_t kGoldOrbIndex = 6;
  constexpr uint8_t kYellowOrb = 6;
  // Has to precede the search, because the table itself gives item 5 for index 6.
  if (WinGetLanguage() != 0 && index == kGoldOrbIndex) return kYellowOrb;
  for (const SCustomizeShop* row = CustomizeShopTable; row->itemId != kEndItemId; ++row) {
    if (row->index == index) return row->itemId;
  }
  return kNone;
}

uint8_t CCustomizeData::GetItemNum(int id) const {
  if (!KernelAssert(id >= 0 && id < GAME_ITEM_NUM, "id < GAME_ITEM_NUM", kSource, __LINE__)) return 0;
  return mItemNum[id];
}

void CCustomizeData::SetItemNum(int id, int count) {
  if (!KernelAssert(id >= 0 && id < GAME_ITEM_NUM, "id < GAME_ITEM_NUM", kSource, __LINE__)) return;
  // Clamped before narrowing to a byte: 300 is stored as 255 instead of wrapping to 44, and a
  // negative count becomes 0.
  mItemNum[id] = static_cast<uint8_t>(std::clamp(count, 0, 255));
}
