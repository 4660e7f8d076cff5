/*
 * Checks the customize shop's data: the fixed lookups between slots, weapons, items and shop
 * positions, the capped additions, and the copies to and from the game. The copies have two
 * partners. The mission's CGameW holds an expanded equipment record, from which a compact player
 * status is made on the way in and which is made again on the way out; the live room supplies the
 * player's current status and its own counts. Copying in must leave the mission's record
 * untouched, which the fixture proves by comparing it with a snapshot.
 */
#include "game/player/CCustomizeData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "rigs/FakeRoom.h"
#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/player/CPlayerWeapon.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/TestLanguage.h"

namespace {

using Data = CCustomizeData;

// The lookups are not inverses of each other. Weapon 16 gives slot 9, but slot 9 gives weapon 9,
// the first row with that slot; weapon 16 also has no item id while slot 9 gives item 33. A failed
// lookup answers 255 for a slot or an item and -1 for a weapon.
TEST(CustomizeDataLookupTest, TheFirstMatchingRowWinsAndTheEndRowIsNeverAnAnswer) {
  struct SlotCase {
    int8_t slot;
    int32_t weapon;
    uint8_t itemId;
  };
  const SlotCase slots[] = {
      {0, 0, 22}, {3, 3, 26}, {9, 9, 33},  // slot 9 is also the row of weapon 16: the first row wins
      {10, 10, 32}, {13, 13, 61}, {14, -1, 255}, {15, -1, 255},  // 15 only in the end row
      {-1, -1, 255},
  };
  for (const SlotCase& c : slots) {
    EXPECT_EQ(Data::GetSlotWeapon(c.slot), c.weapon) << "slot " << int{c.slot};
    EXPECT_EQ(Data::GetSlotItemId(c.slot), c.itemId) << "slot " << int{c.slot};
  }
  struct WeaponCase {
    int32_t weapon;
    uint8_t slot;
    uint8_t itemId;
  };
  const WeaponCase weapons[] = {
      {0, 0, 22},    {4, 4, 27},     {9, 9, 33},     {10, 10, 32},   {11, 11, 59},  {13, 13, 61},
      {14, 255, 255}, {15, 255, 255}, {16, 9, 255},   {17, 10, 255},  {18, 11, 255}, {-1, 255, 255},
      {19, 255, 255},
  };
  for (const WeaponCase& c : weapons) {
    EXPECT_EQ(Data::GetWeaponSlot(c.weapon), c.slot) << "weapon " << c.weapon;
    EXPECT_EQ(Data::GetWeaponItemId(c.weapon), c.itemId) << "weapon " << c.weapon;
  }
}

// Positions run from 0 to 28, and anything outside gives 255. In language 0 index 6 gives item 5;
// in languages 1 and 10 it gives item 6. The other positions tried under those languages answer as
// before.
TEST(CustomizeDataLookupTest, ShopPositionsGiveTheirItemsAndIndexSixDependsOnTheLanguage) {
  struct Case {
    int language;
    int32_t index;
    uint8_t itemId;
  };
  const Case cases[] = {
      {0, 0, 17}, {0, 1, 16}, {0, 3, 19}, {0, 4, 7}, {0, 5, 8}, {0, 6, 5}, {0, 7, 6}, {0, 8, 36}, {0, 9, 37},
      {0, 10, 39}, {0, 28, 57}, {0, 29, 255}, {0, -1, 255},
      {1, 6, 6}, {1, 0, 17}, {10, 6, 6}, {10, -1, 255},
  };
  for (const Case& c : cases) {
    test::TestLanguage language(c.language);
    EXPECT_EQ(Data::GetShopItemId(c.index), c.itemId) << "language " << c.language << ", index " << c.index;
  }
}

// Current values stop at the present maximum, and the maxima stop at 20000 and 10000. 19300 + 1000
// is cut to 19500; raising that maximum by 1000 gives 20000, not 20500. The gauge behaves alike:
// 9500 + 3000 ends at 10000. Each call returns the new value.
TEST(CustomizeDataTest, AdditionsStopAtTheirMaxima) {
  Data data;
  data.mStatus.hpMax = 19500.0f;
  data.mStatus.hp = 19000.0f;
  EXPECT_EQ(data.AddVital(300.0f), 19300.0f);
  EXPECT_EQ(data.AddVital(1000.0f), 19500.0f) << "never above the maximum vitality";
  EXPECT_EQ(data.AddVitalMax(1000.0f), 20000.0f);
  EXPECT_EQ(data.mStatus.hp, 19500.0f) << "raising the maximum does not heal";
  data.mStatus.dtGaugeMax = 9000.0f;
  data.mStatus.dtGauge = 8500.0f;
  EXPECT_EQ(data.AddDreadfire(1000.0f), 9000.0f);
  EXPECT_EQ(data.AddDreadfireMax(500.0f), 9500.0f);
  EXPECT_EQ(data.AddDreadfireMax(3000.0f), 10000.0f);
}

TEST(CustomizeDataTest, ConstructionClearsTheFurtherCounters) {
  alignas(Data) unsigned char storage[sizeof(Data)];
  // Filling the storage first means that a counter the constructor leaves alone reads 0xAB and not
  // a zero that was there by chance. Placement new then needs the explicit destructor call below.
  std::memset(storage, 0xAB, sizeof storage);
  Data* data = new (storage) Data;
  for (int id = 62; id < 70; ++id) EXPECT_EQ(data->mItemNum[id], 0) << "id " << id;
  data->~Data();
}

TEST(CustomizeDataTest, ItemIdsOutsideTheCountsAreReportedNotUsed) {
  Data data;
  // 69 is the last valid id. 300 is cut to 255; a plain conversion to one byte would have left 44.
  data.SetItemNum(69, 300);
  EXPECT_EQ(data.GetItemNum(69), 255) << "a count is one byte";
  AssertRecorder asserts;
  data.SetItemNum(Data::GetShopItemId(29), 9);  // 255: no such position
  data.SetItemNum(70, 9);
  data.SetItemNum(-1, 9);
  EXPECT_EQ(data.GetItemNum(255), 0);
  EXPECT_EQ(asserts.Count(), 4u);
  const Data clean;
  // Compares ids 0 to 68 only, since 69 was set on purpose above. The fields checked after it show
  // that the refused ids, 70 and -1 among them, did not write past either end.
  EXPECT_EQ(std::memcmp(data.mItemNum, clean.mItemNum, 69), 0);
  EXPECT_EQ(data.mRedOrb, 0) << "nothing written around the counts";
  EXPECT_EQ(std::memcmp(data.mEquip, clean.mEquip, sizeof clean.mEquip), 0);
}

// ---- Copies to and from the mission and the live game ----

class CustomizeDataCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAppli.mpGameW = &gameW_;
    // Serves as a recognisable address. The tests only compare the pointer and do not read map
    // data through it.
    gameW_.mpMapData = reinterpret_cast<CMapData*>(&mapMark_);
    gameW_.mRedOrb = 1234;
    gameW_.mItemNum[0] = 77;  // not an item count
    gameW_.mItemNum[1] = 3;
    gameW_.mItemNum[36] = 1;
    gameW_.mItemNum[69] = 8;
    // The stored equipment record as a save brings it: a new game's, grown by play.
    SetDefaultEquip(gameW_.mEquip);
    // The record is raw bytes, little-endian with 4 bytes a field, so entry n of a table lies at
    // its offset + 4 * n.
    WriteU32LE(gameW_.mEquip + EQUIP_OFS_LEVEL, 2);
    // A level of a weapon that is not carried lives only in the stored record.
    WriteU32LE(gameW_.mEquip + EQUIP_OFS_LEVEL + 4 * 6, 3);
    WriteF32LE(gameW_.mEquip + EQUIP_OFS_HP_MAX, 8000.0f);
    WriteF32LE(gameW_.mEquip + EQUIP_OFS_GAUGE_MAX, 5000.0f);
    WriteU32LE(gameW_.mEquip + EQUIP_OFS_STYLE, 1);
    // Style 1 is the current style, so its level and experience are written to entry 1 of their
    // tables.
    WriteU32LE(gameW_.mEquip + EQUIP_OFS_STYLE_LEVEL + 4 * 1, 2);
    WriteF32LE(gameW_.mEquip + EQUIP_OFS_STYLE_EXP + 4 * 1, 1234.0f);
    // The snapshot comes last, once the record is complete; StoredRecordKept() compares against
    // it.
    std::memcpy(stored_, gameW_.mEquip, sizeof stored_);
  }
  void TearDown() override { gAppli.mpGameW = nullptr; }
  // The player of a room, as the room makes it from the stored record.
  SPlayerStatus RoomPlayerStatus() const {
    SPlayerStatus status{};
    MakeEquipSet(&status, gameW_.mEquip);
    return status;
  }
  bool StoredRecordKept() const { return std::memcmp(gameW_.mEquip, stored_, sizeof stored_) == 0; }

  CGameW gameW_;
  uint8_t stored_[GAME_EQUIP_BYTES] = {};
  int mapMark_ = 0;
};

TEST_F(CustomizeDataCopyTest, TheMissionRecordIsCopiedInAndBack) {
  Data data;
  data.CopyInFromGameW();
  EXPECT_EQ(data.mRedOrb, 1234);
  EXPECT_EQ(data.mItemNum[1], 3);
  EXPECT_EQ(data.mItemNum[36], 1);
  EXPECT_EQ(data.mItemNum[69], 8);
  EXPECT_NE(data.mItemNum[0], 77) << "id 0 is not copied";
  EXPECT_EQ(data.mpMapData, gameW_.mpMapData);
  // The compact record is made from the stored one, as a room makes its player: full vitality
  // and gauge; the stored record is copied whole and the mission's is not written.
  const uint8_t carried[PL_WEAPON_SLOTS] = {0, 255, 5, 255, 255};
  // 255 marks an empty slot: the player carries weapons 0 and 5.
  EXPECT_EQ(std::memcmp(data.mStatus.weaponId, carried, sizeof carried), 0);
  EXPECT_EQ(data.mStatus.weaponLevel[0], 2);
  EXPECT_EQ(data.mStatus.hpMax, 8000.0f);
  EXPECT_EQ(data.mStatus.hp, 8000.0f);
  EXPECT_EQ(data.mStatus.dtGaugeMax, 5000.0f);
  EXPECT_EQ(data.mStatus.dtGauge, 5000.0f);
  EXPECT_EQ(data.mStatus.style, 1);
  EXPECT_EQ(data.mStatus.styleLevel, 2);
  EXPECT_EQ(data.mStatus.styleExp, 1234.0f);
  EXPECT_EQ(std::memcmp(data.mEquip, stored_, sizeof stored_), 0);
  EXPECT_TRUE(StoredRecordKept()) << "nothing is written into the mission's record on the way in";

  // The shop's changes go back, the expanded record made again from the compact one.
  data.mRedOrb = 34;
  data.mItemNum[1] = 0;
  data.mItemNum[69] = 9;
  data.AddVitalMax(1000.0f);
  data.mStatus.weaponLevel[0] = 3;
  // Cleared so that a copy back of this field would show up as null in the mission.
  data.mpMapData = nullptr;
  data.CopyOutToGameW();
  EXPECT_EQ(gameW_.mRedOrb, 34);
  EXPECT_EQ(gameW_.mItemNum[0], 77);
  EXPECT_EQ(gameW_.mItemNum[1], 0);
  EXPECT_EQ(gameW_.mItemNum[69], 9);
  // 8000 plus the 1000 added in the shop, carried from the compact status into the expanded
  // record.
  EXPECT_EQ(ReadF32LE(gameW_.mEquip + EQUIP_OFS_HP_MAX), 9000.0f);
  EXPECT_EQ(gameW_.mEquip[EQUIP_OFS_WEAPON_ID + 2], 5) << "what the shop left alone stays";
  EXPECT_EQ(ReadU32LE(gameW_.mEquip + EQUIP_OFS_STYLE_LEVEL + 4 * 1), 2u);
  EXPECT_EQ(ReadU32LE(gameW_.mEquip + EQUIP_OFS_LEVEL), 3u);
  // Weapon 6 is not carried, so the compact status knows nothing of its level. It survives only
  // because the rebuilt record starts from the stored one.
  EXPECT_EQ(ReadU32LE(gameW_.mEquip + EQUIP_OFS_LEVEL + 4 * 6), 3u);
  EXPECT_NE(gameW_.mpMapData, nullptr) << "the map data is not written back";
}

// Each direction makes its own report and returns before changing anything: the data keeps its 5
// and the fixture's game record its 1234.
TEST_F(CustomizeDataCopyTest, WithoutAMissionTheCopiesAreReportedAndDoNothing) {
  gAppli.mpGameW = nullptr;
  Data data;
  data.mRedOrb = 5;
  AssertRecorder asserts;
  data.CopyInFromGameW();
  data.CopyOutToGameW();
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.Saw("pGameW != NULL"));
  EXPECT_EQ(data.mRedOrb, 5);
  EXPECT_EQ(gameW_.mRedOrb, 1234);
}

// The room and the mission are given different values so that the source of each field can be
// told: vitality from the live player, counts from the room's record, and the level of weapon 6
// from the mission's equipment. Item 1 is 3 in the mission but 0 in the room, and 0 is what must
// arrive.
TEST_F(CustomizeDataCopyTest, TheLiveGameGivesThePlayersStatusAndTheRoomsCounts) {
  rigs::Room room;
  room.world.mRedOrb = 55;
  room.world.mItemNum[16] = 2;
  SPlayerStatus live = RoomPlayerStatus();
  live.hp = 3000.0f;
  live.hpMax = 12000.0f;
  room.player->ReadStatus(live);
  Data data;
  data.CopyInFromGame();
  EXPECT_EQ(data.mStatus.hp, 3000.0f);
  EXPECT_EQ(data.mStatus.hpMax, 12000.0f);
  EXPECT_EQ(ReadF32LE(data.mEquip + EQUIP_OFS_HP_MAX), 12000.0f);
  EXPECT_EQ(ReadU32LE(data.mEquip + EQUIP_OFS_LEVEL + 4 * 6), 3u) << "built on the mission's expanded record";
  EXPECT_TRUE(StoredRecordKept()) << "the status menu never writes the mission's record on the way in";
  EXPECT_EQ(data.mRedOrb, 55);
  EXPECT_EQ(data.mItemNum[16], 2);
  EXPECT_EQ(data.mItemNum[1], 0) << "the counts are the room's record's";

  // Without a game record in the room the counts become 0; values from the earlier copy must not
  // remain.
  room.mediator.mpGameW = nullptr;
  data.CopyInFromGame();
  EXPECT_EQ(data.mRedOrb, 0);
  EXPECT_EQ(data.mItemNum[16], 0);
}

// The player ends with the larger of its own value and the record's, up to its own maximum. From
// 6000 of 8000, a record of 5000 changes nothing, 7000 raises it to 7000, and 9000 stops at 8000.
// The gauge follows the same rule, while the red orbs and item counts are simply overwritten.
TEST_F(CustomizeDataCopyTest, WritingBackToTheLiveGameNeverLowersVitalityOrGauge) {
  struct Case {
    const char* name;
    float recordHp, recordGauge;
    float hp, gauge;  // the player's afterwards; it starts at 6000 of 8000 and 2000 of 5000
  };
  const Case cases[] = {
      {"lower record", 5000.0f, 1000.0f, 6000.0f, 2000.0f},
      {"higher record", 7000.0f, 3500.0f, 7000.0f, 3500.0f},
      {"above the player's maxima", 9000.0f, 6000.0f, 8000.0f, 5000.0f},
  };
  for (const Case& c : cases) {
    rigs::Room room;
    SPlayerStatus live = RoomPlayerStatus();
    live.hp = 6000.0f;
    live.hpMax = 8000.0f;
    live.dtGauge = 2000.0f;
    live.dtGaugeMax = 5000.0f;
    room.player->ReadStatus(live);
    room.player->mHoldFlag = 1;  // the gauge is added even while the player is held
    Data data;
    data.mStatus.hp = c.recordHp;
    data.mStatus.dtGauge = c.recordGauge;
    data.mRedOrb = 99;
    data.mItemNum[20] = 4;
    data.CopyOutToGame();
    float hp = 0.0f;
    room.player->GetHp(&hp);
    EXPECT_EQ(hp, c.hp) << c.name;
    EXPECT_EQ(room.player->mDtGauge, c.gauge) << c.name;
    EXPECT_EQ(room.world.mRedOrb, 99) << c.name;
    EXPECT_EQ(room.world.mItemNum[20], 4) << c.name;
  }
}

TEST_F(CustomizeDataCopyTest, WritingBackWithoutAPlayerIsReported) {
  rigs::Room room;
  // The player is looked up only after the counts have been written, so a missing player costs the
  // vitality and gauge but not the purchases.
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  Data data;
  data.mRedOrb = 7;
  AssertRecorder asserts;
  data.CopyOutToGame();
  EXPECT_TRUE(asserts.Saw("pPlayer != NULL"));
  EXPECT_EQ(room.world.mRedOrb, 7) << "the counts are written first";
}

}  // namespace
