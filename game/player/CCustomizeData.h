#pragma once
// The working copy of the player's state that a menu controller (the customize shop, the status
// menu) holds while its menu is open; its screens read and change only the copy, which is then
// written back to the mission record or the live game. Also the look-ups between customize
// slots, item ids, weapon numbers and shop list positions.
#include <cstdint>

#include "game/core/CGameW.h"
#include "game/player/SPlayerStatus.h"

class CMapData;

constexpr float CUSTOMIZE_VITAL_LIMIT = 20000.0f;
constexpr float CUSTOMIZE_DREADFIRE_LIMIT = 10000.0f;
constexpr int CUSTOMIZE_FILE_FLAG_BYTES = 512;
constexpr int CUSTOMIZE_LEVELS = 16;
constexpr int CUSTOMIZE_KEYS = 15;

class CCustomizeData {
 public:
  CCustomizeData() = default;
  virtual ~CCustomizeData() = default;

  // From and to the running mission's record. Both copies in also fill what the record pages and
  // the style page test (below) from the copied record and the mission.
  void CopyInFromGameW();
  void CopyOutToGameW();
  // From and to the live game: the player's own status and the room's mission record. Writing
  // back raises the player's vitality and gauge to the copy's, never lowers them.
  void CopyInFromGame();
  void CopyOutToGame();

  // Additions limited by the maxima; each returns the new value.
  float AddVital(float amount);
  float AddVitalMax(float amount);
  float AddDreadfire(float amount);
  float AddDreadfireMax(float amount);

  // Table look-ups: the first matching row wins; -1 or 255 for -1 and for what is not there.
  static int32_t GetSlotWeapon(int8_t slot);
  static uint8_t GetWeaponSlot(int32_t weapon);
  static uint8_t GetWeaponItemId(int32_t weapon);
  static uint8_t GetSlotItemId(int8_t slot);
  static uint8_t GetShopItemId(int32_t index);

  // The count of an item id; an id outside the 70 counts (255 from the look-ups) is reported:
  // reads give 0, writes are dropped.
  uint8_t GetItemNum(int id) const;
  void SetItemNum(int id, int count);

  // The stored record's tables, by customize slot 0..14 and by style 0..5: a slot's value (a
  // gun's level), a style's level and experience. A slot or style outside them is reported: reads
  // give 0, writes are dropped.
  int32_t GetSlotValue(int slot) const;
  void SetSlotValue(int slot, int32_t value);
  int32_t GetStyleLevel(int style) const;
  float GetStyleExp(int style) const;
  // Skill n of the learned-skill set (0..255); outside it: reported, not learned.
  bool IsLearned(int skill) const;
  void Learn(int skill);

  int32_t mRedOrb = 0;
  uint8_t mItemNum[GAME_ITEM_NUM] = {};  // by item id; 0 unused, 62..69 further counters
  SPlayerStatus mStatus{};           // the compact equipment record
  uint8_t mEquip[GAME_EQUIP_BYTES] = {};  // the stored (expanded) equipment record
  CMapData* mpMapData = nullptr;
  // The status menu's tab when it was opened directly on it (0 from the pause menu): that tab's
  // pages ignore their tab switches.
  int32_t mDirectTab = 0;
  // What the status menu's record pages test: 4096 file flags (bit k of byte k / 8; flags 0..63
  // are the mission's once-only pickups, the rest stay clear), levels 0..15 (level k the value of
  // customize slot k, a gun's level; 15 names no slot and stays 0), the item id of each key 0..14
  // (the item of customize slot k, 255 none), and 1 to show the alternate records (while the
  // alternative first sword is carried).
  uint8_t mFileFlag[CUSTOMIZE_FILE_FLAG_BYTES] = {};
  int32_t mLevel[CUSTOMIZE_LEVELS] = {};
  uint8_t mKeyItem[CUSTOMIZE_KEYS] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  uint8_t mAlternateRecord = 0;
  // Whether the style page lets styles 4 and 5 be chosen: once their items (34 and 35) are held,
  // or while the style is worn.
  uint8_t mStyleAvailable[2] = {};

 private:
  void CopyInRecordState();
};

struct SCustomizeWeapon {
  uint8_t slot;    // customize slot, 255 none
  uint8_t itemId;  // 255 none
  int32_t weapon;  // weapon number
};
struct SCustomizeShop {
  uint8_t itemId;
  int32_t index;   // position in the shop's list
};
// Both end in a row with item id 62 (the weapon table's end row has slot 15).
extern const SCustomizeWeapon CustomizeWeaponTable[21];
extern const SCustomizeShop CustomizeShopTable[30];
