/*
 * Follows a player character from creation to its end: the work with its bones, the weapons built
 * from a status record, placing, the hooks around a frame's move, and the record written back.
 * Further tests check which data files a character asks for and how loaded parameters are
 * bounds-checked. Some tests create players through the fixture, others use the one already in
 * room_. Scope objects replace the player classes and weapon makers, so they have to exist before
 * Create() or Setup() runs. The game heaps are started before a test's body, since the created
 * players live in them.
 */
#include "game/player/CPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/player/PlayerFixture.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "game/player/SPlayerClass.h"
#include "game/player/SPlayerDataRequest.h"
#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/GameHeaps.h"
#include "tests/support/StepRecorder.h"

namespace {

using fake::WeaponClassesScope;
using rigs::FakePlayer;
using rigs::FakePlayerClassScope;

// Fills the slots in list order. A slot left out of the list stays 0, which is weapon 0 and not an
// empty slot: an empty one has to be given as 255. The list must not be longer than the record's
// slots.
SPlayerStatus Status(std::initializer_list<uint8_t> ids) {
  SPlayerStatus status{};
  int slot = 0;
  for (const uint8_t id : ids) status.weaponId[slot++] = id;
  status.gunSlot = 2;
  status.hpMax = status.hp = 6000.0f;
  return status;
}

// Starts the heaps and clears the system data for a test. Players made through Create() are
// remembered and killed in TearDown, while room_ still exists.
class CPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rigs::StartGameHeaps());
    gSystemData = CSystemData();
  }
  void TearDown() override {
    for (CPlayer* player : created_) player->Kill();
    gSystemData = CSystemData();
  }
  // A refused creation is not remembered, so tests may ask for players that cannot be made. A
  // player that a test ends by itself should come from CPlayer::Create() instead, or TearDown
  // would kill it a second time.
  CPlayer* Create(int type, uint8_t split = 0, int number = 0) {
    CPlayer* player = CPlayer::Create(type, split, number);
    if (player != nullptr) created_.push_back(player);
    return player;
  }
  // Adds up both heaps, so a block left behind in either one shows in the comparison.
  static int HeapUses() { return GameHeap(0).useCount + GameHeap(1).useCount; }

  rigs::Room room_;
  std::vector<CPlayer*> created_;
};

TEST_F(CPlayerTest, CreationBuildsTheCharacterWithItsBonesOrNothing) {
  EXPECT_EQ(Create(4), nullptr);
  {
    const SPlayerClass* const before = gPlayerClass[1];
    // The class table is global and is put back by hand below. The checks in between are EXPECTs,
    // which do not leave the function early and so cannot skip that.
    gPlayerClass[1] = nullptr;
    AssertRecorder asserts;
    EXPECT_EQ(Create(1), nullptr) << "no class for the type";
    EXPECT_TRUE(asserts.From("game/CPlayer"));
    gPlayerClass[1] = before;
  }
  const int uses = HeapUses();
  {
    // The frames run out part way through the first form's own bones: after the 96 common ones,
    // 113 of the 120 can be had. Creation must then give back what it already took, which the use
    // count taken before shows.
    FakePlayerClassScope tooMany(0, 120, 39);  // 96 + 120 > 209
    AssertRecorder asserts;
    EXPECT_EQ(Create(0), nullptr);
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.reports[0].expr, "FALSE");
    EXPECT_EQ(asserts.reports[0].file, "high/CWorkPull");
    EXPECT_EQ(asserts.reports[0].line, 253);
    EXPECT_EQ(HeapUses(), uses) << "every bone frame and the work's memory released";
  }
  // The default sizes are 72 and 39 own bones for the two forms, 207 with the common 96, which
  // fits.
  FakePlayerClassScope fake(0);
  CPlayer* player = Create(0, 1, 1);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->mBoneFrameNum, 96 + 72 + 39);
  EXPECT_EQ(player->GetLifeState(), WORK_STATE_CREATED);
  EXPECT_EQ(player->GetListIndex(), PL_WORK_LIST);
  EXPECT_EQ(player->mSplitFlag, 1);
  EXPECT_TRUE(player->IsSplitPlayer());
  EXPECT_EQ(player->mKind, ACTOR_KIND_PLAYER);
  EXPECT_EQ(player->mOwner, 255);
  EXPECT_EQ(player->GetCharType(), 0);
  auto* own = static_cast<FakePlayer*>(player);
  // These look at the last bone of each form's set and at the place just after the second set, so
  // a count wrong by one shows up.
  EXPECT_NE(own->mOwnBones[0][71], nullptr);
  EXPECT_NE(own->mOwnBones[1][38], nullptr);
  EXPECT_EQ(own->mOwnBones[1][39], nullptr);
  EXPECT_NE(player->mpBone[95], nullptr);
}

TEST_F(CPlayerTest, SetupBuildsWeaponsForEmptySecondSlotsAndEmptiesThemAgain) {
  FakePlayerClassScope type0(0);
  FakePlayerClassScope type3(3);
  WeaponClassesScope weapons;
  // Slots 1 and 3 are empty. Setup fills them with weapons 1 and 6 for the time of building, then
  // puts 255 back into the record and -1 into the player.
  SPlayerStatus status = Status({0, 255, 5, 255, 8});
  CPlayer* player = Create(0);
  ASSERT_NE(player, nullptr);
  StepRecorder steps;
  player->Setup(&status);
  // The status must be in place before the character's own Init runs.
  EXPECT_EQ(steps.steps, (std::vector<std::string>{"SetStatus", "Init"}));
  EXPECT_EQ(WeaponClassesScope::Created(),
            (std::vector<std::pair<int, int>>{{PLWP_SWORD, 0}, {PLWP_NUNCHAKU, 1}, {PLWP_GUN, 5}, {PLWP_SHOTGUN, 6},
                                              {PLWP_RIFLE, 8}}));
  EXPECT_EQ(status.weaponId[1], 255);
  EXPECT_EQ(status.weaponId[3], 255);
  EXPECT_EQ(player->mWeaponId[1], -1);
  EXPECT_EQ(player->mWeaponId[3], -1);
  EXPECT_NE(player->mpWeapon[1], nullptr) << "the work stays ready for a weapon found later";
  EXPECT_EQ(player->mShadowMode, 2);

  SPlayerStatus kept = Status({11, 255, 13, 255, 255});
  kept.costume = 3;
  CPlayer* type3Player = Create(3);
  ASSERT_NE(type3Player, nullptr);
  // The list of created weapons is shared by both players, so the first one's entries are dropped.
  WeaponClassesScope::Created().clear();
  type3Player->Setup(&kept);
  EXPECT_EQ(kept.weaponId[1], 1) << "character type 3 keeps them";
  // Slot 3 was filled with weapon 6 and stays so for this type, while an empty slot 4 gets no
  // weapon to fill it.
  EXPECT_EQ(type3Player->mWeaponId[3], 6);
  EXPECT_EQ(WeaponClassesScope::Created().back(), (std::pair<int, int>{PLWP_ORYN_SWORD, -1})) << "costume 3";
  EXPECT_EQ(type3Player->mWeaponState[4], PL_WEAPON_STATE_NONE) << "an empty slot has no work";
  EXPECT_EQ(type3Player->mpWeapon[4], nullptr);
}

TEST_F(CPlayerTest, WeaponIdsChooseTheirClassesAndAStrangeGunIsRefused) {
  WeaponClassesScope weapons;
  FakePlayer& player = *room_.player;
  const struct Case {
    int slot;
    int8_t id;
    // Several ids may share a class: 4 and 12 give PLWP_FIGHT, 9 and 10 PLWP_VEXAGUN. The id is
    // handed on with the class, so the weapon can still tell them apart.
    int weaponClass;
  } cases[] = {{0, 0, PLWP_SWORD},   {0, 1, PLWP_NUNCHAKU},         {1, 2, PLWP_2SWORD},       {1, 3, PLWP_GUITAR},
               {0, 4, PLWP_FIGHT},   {1, 12, PLWP_FIGHT},           {0, 11, PLWP_NEWKESRIN_SWORD}, {1, 14, PLWP_KESRIN_SWORD},
               {2, 5, PLWP_GUN},     {3, 6, PLWP_SHOTGUN},          {4, 7, PLWP_LASER},        {2, 8, PLWP_RIFLE},
               {3, 9, PLWP_VEXAGUN}, {4, 10, PLWP_VEXAGUN},         {2, 13, PLWP_SUNDERBLADE}};
  for (const Case& c : cases) {
    // With the other slots empty, BuildWeapons() makes exactly one weapon and the size check below
    // holds.
    for (int8_t& id : player.mWeaponId) id = -1;
    player.mWeaponId[c.slot] = c.id;
    WeaponClassesScope::Created().clear();
    player.BuildWeapons();
    ASSERT_EQ(WeaponClassesScope::Created().size(), 1u) << int{c.id};
    EXPECT_EQ(WeaponClassesScope::Created()[0], (std::pair<int, int>{c.weaponClass, c.id}));
    EXPECT_EQ(player.mWeaponState[c.slot], 0);
  }
  for (int8_t& id : player.mWeaponId) id = -1;
  // Weapon 4 is a melee weapon, here put into a gun slot. The state is set to 7 beforehand so that
  // a write to the refused slot would be noticed.
  player.mWeaponId[3] = 4;
  player.mpWeapon[3] = nullptr;
  player.mWeaponState[3] = 7;
  AssertRecorder asserts;
  player.BuildWeapons();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayer");
  EXPECT_EQ(asserts.reports[0].line, 737);
  EXPECT_EQ(player.mpWeapon[3], nullptr);
  EXPECT_EQ(player.mWeaponState[3], 7) << "the slot is left untouched";
}

// Every weapon work reads its player each frame: the player's end takes them all along, the
// costume's extra sword too.
TEST_F(CPlayerTest, DestroyEndsEveryWeaponWorkWithThePlayer) {
  FakePlayerClassScope type3(3);
  WeaponClassesScope weapons;
  // This maker builds real works, so their life state can be read after Destroy(). It is put in
  // for the two classes looked at below: weapon 11's and the extra sword's.
  const PlayerWeaponCreate linked = [](CPlayer* player, int id) -> CPlayerWeapon* {
    return PlWpCreateWork<fake::TestWeapon>(player, id);
  };
  gPlayerWeaponCreate[PLWP_NEWKESRIN_SWORD] = linked;
  gPlayerWeaponCreate[PLWP_ORYN_SWORD] = linked;
  SPlayerStatus status = Status({11, 255, 255, 255, 255});
  status.costume = 3;
  // Made without the fixture's Create(), because this player is destroyed by the test and must not
  // be killed again in TearDown.
  CPlayer* player = CPlayer::Create(3, 0, 0);
  ASSERT_NE(player, nullptr);
  player->Setup(&status);
  CPlayerWeapon* sword = player->mpWeapon[0];
  CPlayerWeapon* extra = player->mpExtraWeapon;
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(extra, nullptr) << "costume 3 carries the extra sword";
  player->Destroy();
  EXPECT_EQ(player->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(sword->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(extra->GetLifeState(), WORK_STATE_KILL_REQUESTED) << "no weapon outlives its player";
  // Destroy() has merely requested the kills. The work lists are run so that the requests are
  // carried out before the test ends.
  gWorkMove.Move();
  gWorkMove.Move();
}

TEST_F(CPlayerTest, PlayerDataRequestsFollowTypeCostumeAndWeapons) {
  // Turns the planned requests into short text, so that a whole plan can be compared in order. A
  // weapon request prints both its numbers, the others the first one alone.
  const auto plan = [](int type, const SPlayerStatus& status) {
    SPlayerDataRequest requests[PL_DATA_REQUESTS_MAX];
    const int count = PlanPlayerData(type, &status, requests);
    std::vector<std::string> out;
    // Indexed by the request's kind, so the words must stay in the order of the PL_REQ_ values.
    static const char* kWhat[] = {"main", "weapon", "form", "motion"};
    for (int i = 0; i < count; ++i) {
      const SPlayerDataRequest& r = requests[i];
      std::string line = std::string(kWhat[r.what]) + " " + std::to_string(r.a);
      if (r.what == PL_REQ_WEAPON) line += " " + std::to_string(r.b);
      out.push_back(line);
    }
    return out;
  };
  SPlayerStatus status = Status({0, 255, 5, 255, 255});
  // The empty slot 4 is still requested, as weapon -1, but brings no motion file. The four motion
  // files belong to weapons 0, 1, 5 and 6.
  EXPECT_EQ(plan(0, status), (std::vector<std::string>{"main 0", "weapon 0 0", "weapon 1 0", "weapon 5 0", "weapon 6 0",
                                                       "weapon -1 0", "form 0", "form 1", "motion 3", "motion 4",
                                                       "motion 8", "motion 9"}))
      << "empty slots 1 and 3 count as weapons 1 and 6";
  const struct Case {
    uint8_t costume;
    uint8_t extra;
    std::string main;
    // The costume decides the main file and the second number of weapon 0. The extra flag turns
    // that number from 0 to 1 for costume 0, but leaves costume 3 at 2. Costume 6 shares its main
    // file with 2, and 7 with 5.
    std::string sword;
  } costumes[] = {{0, 0, "main 0", "weapon 0 0"}, {0, 1, "main 0", "weapon 0 1"}, {2, 0, "main 2", "weapon 0 1"},
                  {3, 1, "main 3", "weapon 0 2"}, {4, 0, "main 4", "weapon 0 2"}, {5, 0, "main 5", "weapon 0 2"},
                  {6, 0, "main 2", "weapon 0 0"}, {7, 0, "main 5", "weapon 0 2"}};
  for (const Case& c : costumes) {
    status.costume = c.costume;
    status.costumeExtra = c.extra;
    const auto requests = plan(0, status);
    EXPECT_EQ(requests[0], c.main) << int{c.costume};
    EXPECT_EQ(requests[1], c.sword) << int{c.costume};
    const bool special = c.costume == 3 || c.costume == 4 || c.costume == 5 || c.costume == 7;
    EXPECT_EQ(requests[6], special ? "form 5" : "form 0") << int{c.costume};
  }
  // Weapon motion files 0 -> 3 ... 14 -> 31.
  const int files[15] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31};
  status.costume = 0;
  for (int id = 0; id < 15; ++id) {
    status.weaponId[0] = static_cast<uint8_t>(id);
    // Entry 8 is the first motion request, after one main file, five weapons and two forms. It
    // belongs to slot 0, the slot changed in this loop.
    EXPECT_EQ(plan(0, status)[8], "motion " + std::to_string(files[id])) << id;
  }
  // Types 1 and 2 are planned differently: type 1 puts a weapon's motion file right after its
  // weapon, and type 2 asks for neither forms nor motions.
  EXPECT_EQ(plan(1, status), (std::vector<std::string>{"main 0", "weapon 14 0", "motion 31", "form 0", "weapon 4 0",
                                                       "motion 7", "form 1"}));
  EXPECT_EQ(plan(2, status), (std::vector<std::string>{"main 0", "weapon 9 0", "weapon 10 0", "weapon 11 0"}));
  // The costume numbers mean other files for type 3: costume 3 gives main file 2 here, where type
  // 0 gets main file 3.
  status.costume = 3;
  EXPECT_EQ(plan(3, status), (std::vector<std::string>{"main 2", "weapon 11 0", "weapon 4 3", "weapon 13 0", "form 2",
                                                       "weapon 2 4", "motion 3", "motion 4", "motion 5", "motion 6",
                                                       "motion 7", "motion 8", "motion 9"}));
  status.costume = 1;
  EXPECT_EQ(plan(3, status)[0], "main 1");
  EXPECT_EQ(plan(3, status)[4], "form 0");
}

TEST_F(CPlayerTest, StyleDataPicksOneMotionFilePerSlotOrStyle) {
  // PlanStyleData() returns a bit mask with one bit per motion file. This lists the set bits in
  // rising order, so slot order is lost: an empty last slot, counted as weapon 6, comes out first
  // as 19.
  const auto files = [](int style, std::initializer_list<uint8_t> ids) {
    SPlayerStatus status = Status(ids);
    status.style = style;
    std::vector<int> out;
    const uint32_t bits = PlanStyleData(0, &status);
    for (int file = 0; file < 32; ++file) {
      if (bits & (1u << file)) out.push_back(file);
    }
    return out;
  };
  // Style 0 loads a file for each melee slot, numbered 13 plus the weapon's id. The empty slot 1
  // counts as weapon 1, which gives 14.
  EXPECT_EQ(files(0, {0, 255, 5, 255, 255}), (std::vector<int>{13, 14}));
  EXPECT_EQ(files(0, {3, 4, 5, 255, 255}), (std::vector<int>{16, 17}));
  // Style 1 does the same for the three gun slots: weapons 5, 6 and 9 give 18, 19 and 22.
  EXPECT_EQ(files(1, {0, 1, 5, 255, 9}), (std::vector<int>{18, 19, 22})) << "an empty gun slot counts as weapon 6";
  EXPECT_EQ(files(1, {0, 1, 7, 8, 255}), (std::vector<int>{19, 20, 21}));
  // From style 2 on there is a single file chosen by the style, here 23 to 26.
  for (int style = 2; style <= 5; ++style) EXPECT_EQ(files(style, {0}), std::vector<int>{21 + style});
  SPlayerStatus status = Status({0});
  EXPECT_EQ(PlanStyleData(1, &status), 0u) << "only character type 0";
}

TEST_F(CPlayerTest, DefaultAbilitiesLeaveTheMovesToBuyCleared) {
  // Left without values on purpose of the check: the function has to write the words itself, not
  // just clear bits in them.
  uint32_t words[8];
  // SetDefaultAbilities() takes no character type. It reads the type from the system data, which
  // must be set before the call.
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
  SetDefaultAbilities(words);
  const uint32_t type0[8] = {0xFFFF5E7F, 0xA7FFAF5F, 0xAF1FFFF3, 0xCB9FFFF9,
                             0xFBFBFFFE, 0xFFFFEFFD, 0xFFE3FEFF, 0xFFFFFFFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(words[i], type0[i]) << i;
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  SetDefaultAbilities(words);
  EXPECT_EQ(words[0], 0xF4FFF9CFu);
  EXPECT_EQ(words[1], 0xFFC7FE37u);
  EXPECT_EQ(words[2], 0xFFFFFFFFu);
  for (const uint8_t type : {1, 2}) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, type);
    SetDefaultAbilities(words);
    // Types 1 and 2 have no cleared bit, so they have no moves to buy.
    for (const uint32_t word : words) EXPECT_EQ(word, 0xFFFFFFFFu);
  }
}

TEST_F(CPlayerTest, PlacingAndTheStageBounds) {
  FakePlayer& player = *room_.player;
  // The w of 0 is deliberate input: placing must turn it into 1, or the position would not take
  // part in matrix translations.
  const FVECTOR at{100.0f, 20.0f, -50.0f, 0.0f};
  player.mStep[0] = player.mStep[1] = 1;
  player.SetStartPosition(&at, 1.5707964f, 2);
  EXPECT_EQ(player.mPos.w, 1.0f);
  // A full turn is 0x10000 units, so a quarter turn in radians becomes 0x4000.
  EXPECT_EQ(player.mYaw, 0x4000);
  EXPECT_EQ(player.mStartKind, 2);
  EXPECT_EQ(player.mStep[0], 0);
  EXPECT_EQ(player.mStep[1], 0);
  // The 16-bit yaw is the nearest unit, on both sides of zero.
  player.SetStartPosition(&at, -0.0001f, 0);
  EXPECT_EQ(player.mYaw, -1) << "-1.04 units";
  player.SetStartPosition(&at, -0.00004f, 0);
  EXPECT_EQ(player.mYaw, 0) << "-0.42 units";

  // A 1000 x 1000 floor grid from (0, 0, 0).
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  player.mPos = FVECTOR{-5000.0f, 0.0f, 0.0f, 1.0f};
  player.mStep[0] = 0;
  EXPECT_TRUE(player.IsInStage()) << "before the first running frame, wherever it stands";
  player.mStep[0] = 1;
  EXPECT_FALSE(player.IsInStage());
  // The widened grid begins at x = -1000, so -999 is just inside.
  player.mPos.x = -999.0f;
  EXPECT_TRUE(player.IsInStage()) << "the grid widened by 1000";
}

TEST_F(CPlayerTest, PreMoveForgetsWorksThatEndedAndPostMoveCarriesThePlayer) {
  FakePlayer& player = *room_.player;
  // The shadow the shadow mode makes is kept while it runs and forgotten once it has ended.
  StepRecorder steps;
  player.SetShadowMode(0);
  player.SetShadowMode(2);
  CWork* const shadow = player.mShadow.Get();
  ASSERT_NE(shadow, nullptr);
  player.PreMove();
  EXPECT_EQ(player.mShadow.Get(), shadow);
  // The work has only been asked to end, yet PreMove() already drops the link. The player
  // therefore holds no pointer by the time the list passes free the shadow.
  shadow->RequestKill();
  player.PreMove();
  EXPECT_TRUE(player.mShadow.IsEmpty());
  for (int pass = 0; pass < 3; ++pass) gWorkMove.MoveList(14);  // the shadow's list frees it

  // The collision manager's total correction: a push of (5, 0, -2) and a quarter turn.
  CBone bone;
  FMATRIX world;
  Vu0UnitMatrix(&world);
  bone.mpWorld = &world;
  // The bone and its matrix are locals of this test, while the player belongs to room_. The
  // pointer is therefore taken out again at the end.
  player.mpBone[0] = &bone;
  player.mPos = FVECTOR{10.0f, 0.0f, 0.0f, 1.0f};
  player.mYaw = 0;
  FMATRIX& correction = player.mCollision.mCorrection[0];
  Vu0UnitMatrix(&correction);
  Vu0RotMatrixY(&correction, &correction, 1.5707964f);
  // The push is written into the translation row after the rotation was applied, so it is not
  // turned itself.
  correction.m[3][0] = 5.0f;
  correction.m[3][2] = -2.0f;
  // Steps recorded while the shadow was handled are dropped, so the list below holds what
  // PostMove() caused.
  steps.steps.clear();
  player.PostMove();
  FVECTOR expected;
  // The starting position is kept apart, because PostMove() overwrites the player's own.
  const FVECTOR from{10.0f, 0.0f, 0.0f, 1.0f};
  Vu0ApplyMatrix(&expected, &correction, &from);
  EXPECT_NEAR(player.mPos.x, expected.x, 1e-4f);
  EXPECT_NEAR(player.mPos.z, expected.z, 1e-4f);
  FVECTOR turned;
  // Yaw 0 looks along +z. With w at 0 this is a direction, and the new yaw is the angle of its
  // turned x and z.
  const FVECTOR forward{0.0f, 0.0f, 1.0f, 0.0f};
  Vu0ApplyRotMatrix(&turned, &correction, &forward);
  EXPECT_EQ(player.mYaw, static_cast<int16_t>(Vu0Atan2Angle16(turned.x, turned.z)));
  EXPECT_EQ(world.m[3][0], 5.0f) << "the bones of the current form follow";
  EXPECT_EQ(world.m[3][2], -2.0f);
  EXPECT_EQ(steps.steps, std::vector<std::string>{"PostMoveForm"});
  player.mpBone[0] = nullptr;
}

TEST_F(CPlayerTest, TheStatusRecordGoesInAndComesBackOut) {
  FakePlayer& player = *room_.player;
  SPlayerStatus in = Status({2, 1, 6, 255, 9});
  in.weaponLevel[0] = 3;
  in.meleeSlot = 1;
  in.gunSlot = 4;
  in.weaponInHand = 1;
  in.mode = 3;
  in.costume = 5;
  in.costumeExtra = 1;
  in.style = 4;
  in.styleLevel = 2;
  in.ability[7] = 0x12345678;
  in.styleExp = 123.0f;
  in.hp = 400.0f;
  in.hpMax = 7000.0f;
  in.dtGauge = 3000.0f;
  in.dtGaugeMax = 9000.0f;
  in.styleSum = 50.0f;
  in.styleWeight = 2.0f;
  player.SetStatus(&in);
  EXPECT_EQ(player.mCostumeSpecial, 1);
  // The average is rebuilt from the record's sum and weight: 50 / 2 = 25.
  EXPECT_FLOAT_EQ(player.GetStylishCount()->mAverage, 25.0f);
  float hp = 0.0f;
  player.GetHpMax(&hp);
  EXPECT_EQ(hp, 7000.0f);
  SPlayerStatus out{};
  player.CopyStatusTo(&out);
  // The mode is the one field expected to come back changed, so the input is adjusted before the
  // comparison.
  in.mode = 0;  // modes 2 and 3 go back as 0
  // The comparison covers the whole record byte by byte. Both records start zeroed, so a field
  // that CopyStatusTo() leaves out shows up if it was given a value above.
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

// The guard gauge goes with the equipment record: the record each character writes back carries
// it (byte 124, after the stylish average), and a character set up from that record has it again.
TEST_F(CPlayerTest, TheGuardGaugeGoesThroughEachCharactersEquipmentRecord) {
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(testing::Message() << "character type " << type);
    CPlayer* before = Create(type);
    ASSERT_NE(before, nullptr);
    SPlayerStatus in = Status({0, 255, 5, 255, 255});
    in.guardGauge = 420.0f;  // what its guards gathered in an earlier mission
    before->SetStatus(&in);
    SPlayerStatus record{};
    before->CopyStatusTo(&record);
    // Read from the raw bytes and not through the field, so that a change in the record's layout
    // is noticed as well.
    uint8_t bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    EXPECT_EQ(ReadF32LE(bytes + 124), 420.0f);
    // A second character that has only the record to take the gauge from.
    CPlayer* after = Create(type);
    ASSERT_NE(after, nullptr);
    after->SetStatus(&record);
    EXPECT_EQ(after->mGuardGauge, 420.0f);
  }
}

TEST_F(CPlayerTest, LoadedParametersAreReadOnlyInsideTheirBlocks) {
  FakePlayer& player = *room_.player;
  fake::PlayerData data;
  // Entry 209 is the last one StatusParam() accepts. The jump value is stored for air kind 1, jump
  // type 4 and index 21, which the player's fields must select before JumpValue() finds it.
  data.Status(209, 7.5f).Refills(1, 2, 3).Jump(1, 4, 21, 2.25f);
  data.Give(&player);
  AssertRecorder asserts;
  EXPECT_EQ(player.StatusParam(209), 7.5f);
  EXPECT_EQ(player.CharParamU8(2), 3);
  player.mAirKind = 1;
  player.mJumpType = 4;
  EXPECT_EQ(player.JumpValue(21), 2.25f);
  EXPECT_EQ(asserts.Count(), 0u);
  // Beyond entry 209, outside the loaded block, or without one: reported, 0.
  EXPECT_EQ(player.StatusParam(210), 0.0f);
  EXPECT_EQ(player.StatusParam(-1), 0.0f);
  // The size is in bytes: entry 25 starts at byte 4 x 25 = 100, the first one outside the block.
  player.mStatusParamSize = 100;
  EXPECT_EQ(player.StatusParam(25), 0.0f);
  player.mJumpType = 8;
  player.mAirKind = 4;
  EXPECT_EQ(player.JumpValue(21), 0.0f);
  // The block's size used as an index is one past its last byte.
  EXPECT_EQ(player.CharParamU8(static_cast<uint32_t>(data.chars.size())), 0);
  player.mpCharParam = nullptr;
  EXPECT_EQ(player.MoveRowF32(0), 0.0f);
  EXPECT_EQ(asserts.Count(), 6u) << "one report each";
}

}  // namespace

namespace {

TEST_F(CPlayerTest, TheStyleBufferHoldsASplitPlayer) {
  // The size follows the class registered for type 0, so this has to be checked before the fake
  // class takes its place. The bones count in full: 96 common ones and both forms' own sets.
  EXPECT_EQ(CPlayer::SplitHeapSize(), sizeof(CPlTavre) + (96 + 72 + 39) * sizeof(CBone))
      << "a character of type 0 with its bones";
  FakePlayerClassScope fake(0);
  EXPECT_EQ(CPlayer::SplitHeapSize(), sizeof(FakePlayer) + (96 + 72 + 39) * sizeof(CBone));
  FakePlayer& player = *room_.player;
  ASSERT_TRUE(player.ReserveSplitHeap());
  // The reserved heap may be larger than asked for but not smaller, or a split player would not
  // fit.
  EXPECT_GE(static_cast<uint32_t>(player.mSplitHeap.GetSize()), CPlayer::SplitHeapSize());
  player.mSplitHeap.Release();
}

}  // namespace
