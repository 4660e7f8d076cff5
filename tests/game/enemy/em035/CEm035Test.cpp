/*
 * Builds the boss from synthetic packages and checks what creation and the first Move leave
 * behind: look, vitality, draws, bones, cloth chains and the record of fights met. Damaged
 * packages are refused either by CreateSized, which returns null, or by the set-up in Move, which
 * marks the boss as gone. Recorded asserts tell a reported problem from a silent one. The later
 * tests cover the camera state, the removal and the static colour helpers, which find the player
 * through the room's mediator.
 */
#include "game/enemy/em035/CEm035.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/core/CGameLoader.h"
#include "high/motion/CBone.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/Em035Package.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

using namespace test;
using namespace rigs;

// ---- Creation and set-up ----

TEST_F(Em035, EachFightSetsItsLookVitalityDrawsAndMetBit) {
  // Fight 5 is expected to match fight 2 in look, vitality, second sword and record bit.
  struct Case {
    int fight;
    int look;
    float hp;
    bool secondSword;
    uint8_t metBit;
  } cases[] = {{0, 0, 8000.0f, false, 1}, {1, 1, 8000.0f, false, 2}, {2, 0, 10000.0f, true, 4}, {5, 0, 10000.0f, true, 4}};
  // The status menu's record pages read the fights met from the mission record.
  gAppli.mpGameW = &room.world;
  for (const Case& c : cases) {
    room.world.mExtraFlag = 0;  // a new mission's record
    // Emptied for each case, so that mode 9 and the boss as object must come from the boss just
    // made and not from the one before.
    gBossCameraRequest = BossCameraRequest{};
    CEm035* e = Make(c.fight);
    ASSERT_NE(e, nullptr) << c.fight;
    EXPECT_FALSE(e->IsGone()) << c.fight;
    EXPECT_EQ(e->CWork::mStep[0], 1) << c.fight;
    EXPECT_EQ(e->mFormState, c.look) << c.fight;
    float hp = 0.0f, hpMax = 0.0f;
    e->GetHp(&hp);
    e->GetHpMax(&hpMax);
    EXPECT_FLOAT_EQ(hp, c.hp) << c.fight;
    EXPECT_FLOAT_EQ(hpMax, c.hp) << c.fight;
    EXPECT_EQ(Drawn(e, EM035_DRAW_SUNDER), c.secondSword) << c.fight;
    // The second sword is loaded in every fight.
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_SUNDER], 1) << c.fight;
    for (int bit = 0; bit < 3; ++bit) {
      // Shifting the mask by `bit` picks one record page. For fight 2 the mask is 4, so pages 5
      // and 6 must be locked and page 7 unlocked. A bit left over from an earlier fight would fail
      // here, which is why the flags are cleared for each case.
      EXPECT_EQ(CUIDStatusFileSec::IsUnlocked(nullptr, 5 + bit, 0, 0), (c.metBit >> bit & 1) != 0) << c.fight << " " << bit;
    }
    EXPECT_EQ(gBossCameraRequest.mode, 9) << c.fight;
    EXPECT_EQ(gBossCameraRequest.object[0], static_cast<IActor*>(e)) << c.fight;
    EXPECT_EQ(e->mKind, ACTOR_KIND_ENEMY);
    EXPECT_EQ(e->mId, EM035_ENEMY_ID);
    EXPECT_EQ(e->mClass, EM035_CLASS_CODE);
    // The look-1 accessory and its Dreadfire body only in fight 1; the look-0 Dreadfire set else.
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_EXTRA], c.look == 1 ? 1 : 0) << c.fight;
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_FORM1_BODY], c.look == 1 ? 1 : 0) << c.fight;
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_FORM0_PART_C], c.look == 0 ? 1 : 0) << c.fight;
    EXPECT_EQ(Drawn(e, EM035_DRAW_EXTRA), c.look == 1) << c.fight;
    EXPECT_TRUE(Drawn(e, EM035_DRAW_COAT)) << c.fight;
  }
}

TEST_F(Em035, AnotherEnemyIdIsReportedAndTheBossIsBuilt) {
  AssertRecorder asserts;
  // The record carries id 50. The mismatch is reported but not fatal, and the boss still takes its
  // own id.
  CEm035* e = Make(package, Record(0, 0, 50));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(asserts.Saw("mEnemyCreateData.EnemyID == eEnemyKesrin"));
  EXPECT_FALSE(e->IsGone());
  EXPECT_EQ(e->mId, EM035_ENEMY_ID);
}

TEST_F(Em035, WithoutItsCoatTheBossUsesItems60And61AndNeverTouchesTheCoat) {
  // The coat's and the coated bodies' items are absent: the set-up must not need them.
  Em035Package bare({.missing = {EM035_ITEM_TEXTURES0, EM035_ITEM_BODY0, EM035_ITEM_COAT0, EM035_ITEM_COAT0_CLOTH,
                                 EM035_ITEM_TEXTURES1, EM035_ITEM_BODY1, EM035_ITEM_COAT1, EM035_ITEM_COAT1_CLOTH}});
  for (int fight : {0, 1}) {
    AssertRecorder asserts;
    CEm035* e = Make(bare, Record(fight, 1));
    ASSERT_NE(e, nullptr) << fight;
    EXPECT_FALSE(e->IsGone()) << fight;
    EXPECT_EQ(e->mNoCoat, 1);
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_BODY], 1);
    EXPECT_EQ(e->mDrawSet[EM035_DRAW_COAT], 0);
    EXPECT_FALSE(Drawn(e, EM035_DRAW_COAT));
    EXPECT_EQ(CoatChainsRead(e), 0);
    // The first report is put in the failure message only if there is one; indexing an empty list
    // would be undefined.
    EXPECT_EQ(asserts.Count(), 0u) << fight << (asserts.Count() ? asserts.reports[0].expr + " " + asserts.reports[0].file + ":" + std::to_string(asserts.reports[0].line) : "");
  }
  // With the coat the same package is refused: the coat's items are missing.
  CEm035* coated = Make(bare, Record(0, 0));
  ASSERT_NE(coated, nullptr);
  EXPECT_TRUE(coated->IsGone());
}

TEST_F(Em035, BonesAboveTheBodysListAreNull) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->GetBone(23), nullptr);
  EXPECT_EQ(e->GetBone(23), e->GetJointWork(23));
  // The body has 24 joints, so 23 is the last valid number; 24 and -1 must both give null instead
  // of reading beside the list.
  EXPECT_EQ(e->GetBone(24), nullptr);
  EXPECT_EQ(e->GetBone(-1), nullptr);
  EXPECT_EQ(e->GetBodyBones()[3], e->GetBone(3));
}

TEST_F(Em035, ClothTextsOfAnotherChainCountAreReportedAndReadOnlyAsFarAsTheBonesAllow) {
  struct Case {
    int fight;
    int clothItem;
    int chains;
    int read;
    // Null means that the chain count is right and no assert may be reported.
    const char* check;
  } cases[] = {
      {0, EM035_ITEM_COAT0_CLOTH, 1, 1, "CnsNum == COAT_PARTS_NUM"},
      {0, EM035_ITEM_COAT0_CLOTH, 2, 2, nullptr},
      {0, EM035_ITEM_COAT0_CLOTH, 3, 2, "CnsNum == COAT_PARTS_NUM"},
      {1, EM035_ITEM_COAT1_CLOTH, 1, 1, nullptr},
      {1, EM035_ITEM_COAT1_CLOTH, 3, 1, "CnsNum == 1"},
      {0, EM035_ITEM_SCABBARD_CLOTH, 2, 0, "CnsNum == 1"},
  };
  // The chains read are the smaller of the text's count and what the coat's bones allow: two for
  // look 0, one for look 1. So three chains give 2 in fight 0 and 1 in fight 1, both reported,
  // while a single chain is reported in fight 0 and correct in fight 1. The scabbard's 0 is a
  // placeholder, since the coat count isn't checked for it.
  for (const Case& c : cases) {
    Em035Package cloth({.cloth = {{c.clothItem, c.chains}}});
    AssertRecorder asserts;
    CEm035* e = Make(cloth, Record(c.fight));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->IsGone()) << c.clothItem << " " << c.chains;
    if (c.clothItem != EM035_ITEM_SCABBARD_CLOTH) {
      EXPECT_EQ(CoatChainsRead(e), c.read) << c.clothItem << " " << c.chains;
    }
    if (c.check != nullptr) {
      EXPECT_TRUE(asserts.Saw(c.check)) << c.clothItem << " " << c.chains;
    } else {
      EXPECT_EQ(asserts.Count(), 0u) << c.clothItem << " " << c.chains;
    }
    // The package lives for one pass of the loop, so the boss built from it is removed before the
    // pass ends. It is forgotten by the fixture first, as this test ends it itself.
    Forget(e);
    e->RequestKill();
    world.Frames(1);
  }
}

TEST_F(Em035, DamagedPackagesAreRefused) {
  // A refused create must not leave a half-built boss in the work list, so the later counts are
  // compared with this one.
  const int before = CountWorks(ENEMY_WORK_LIST);
  struct Case {
    const char* name;
    Em035PackageSpec spec;
    bool created;  // refused at the create (false) or at the set-up (true)
  };
  std::vector<Case> cases;
  cases.push_back({"a body of 25 joints", {.joints = {{EM035_ITEM_BODY0, 25}}}, false});
  cases.push_back({"a look-1 body of 25 joints", {.joints = {{EM035_ITEM_BODY1, 25}}}, false});
  cases.push_back({"a body without bone 3", {.joints = {{EM035_ITEM_BODY0, 3}, {EM035_ITEM_BODY1, 3},
                                                        {EM035_ITEM_BODY_NO_COAT, 3}}}, false});
  cases.push_back({"bones past the pool",
                   {.joints = {{EM035_ITEM_EXTRA, 250}}}, false});
  cases.push_back({"no body model", {.missing = {EM035_ITEM_BODY0}}, true});
  cases.push_back({"no katana", {.missing = {EM035_ITEM_SWORD}}, true});
  cases.push_back({"no character table", {.missing = {EM035_ITEM_BODY_TABLE}}, true});
  // The spec stays at its defaults because the damage is done to the created boss; the loop
  // recognises this case by its name, so the two strings must stay equal.
  cases.push_back({"a Dreadfire body past its list", {}, true});
  for (Case& c : cases) {
    Em035Package damaged(c.spec);
    if (std::string(c.name) == "a Dreadfire body past its list") {
      // The create sized the list from the header; the bound model then claims more joints.
      SEnemyCreateData record = Record(0);
      auto* e = static_cast<CEm035*>(CEm035::CreateSized(&record, damaged.bytes.data(), damaged.Size()));
      ASSERT_NE(e, nullptr);
      // Lowered between the create and the first Move, because the set-up in that Move is what
      // compares the bound model's joints with the list. With room for only 10 the boss must
      // report it and end, not write past its bones.
      e->mBoneCount[EM035_BONES_FORM0_BODY] = 10;
      AssertRecorder asserts;
      e->Move();
      EXPECT_TRUE(e->IsGone()) << c.name;
      EXPECT_TRUE(asserts.Saw("FALSE")) << c.name;
      // One frame takes the dead boss off the work list; otherwise the last count of the test
      // would no longer equal `before`.
      world.Frames(1);
      continue;
    }
    AssertRecorder asserts;
    SEnemyCreateData record = Record(0);
    auto* e = static_cast<CEm035*>(CEm035::CreateSized(&record, damaged.bytes.data(), damaged.Size()));
    // A refusal at the create has to be reported as well as return null. The cases refused at the
    // set-up check only that the boss is gone.
    if (!c.created) {
      EXPECT_EQ(e, nullptr) << c.name;
      EXPECT_GE(asserts.Count(), 1u) << c.name;
      EXPECT_EQ(CountWorks(ENEMY_WORK_LIST), before) << c.name;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.name;
    e->Move();
    EXPECT_TRUE(e->IsGone()) << c.name;
    world.Frames(1);
  }
  // A package cut short: its items lie past the bytes given, so nothing is read and the create
  // finds no body.
  Em035Package whole;
  SEnemyCreateData record = Record(0);
  AssertRecorder asserts;
  // The whole buffer is there, but the size given is just 264 bytes, so it is the size, not the
  // memory, that must stop the reading.
  EXPECT_EQ(CEm035::CreateSized(&record, whole.bytes.data(), 64 * 4 + 8), nullptr);
  EXPECT_EQ(CountWorks(ENEMY_WORK_LIST), before);
}

TEST_F(Em035, TheFactoryBuildsClassFortyFromTheLoadedPackage) {
  // The package is filed under the load group the factory names for this id, so the test follows
  // the factory's own mapping instead of repeating a group number.
  LoadedEnemyGroups groups({{CFactoryEnemy::GetLoadGroup(EM035_ENEMY_ID), Em035Package({.bind = false}).bytes}}, &room);
  ASSERT_TRUE(groups.Ready());
  void* held = nullptr;
  uint32_t size = 0;
  held = room.world.mpGameLoader->GetData(GAME_LOAD_ENEMY, CFactoryEnemy::GetLoadGroup(EM035_ENEMY_ID), &size);
  ASSERT_NE(held, nullptr);
  SEnemyCreateData record = Record(2);
  CFactoryEnemy factory;
  // The cast gives null for any other enemy class, so it also checks which class the factory
  // chose.
  auto* e = dynamic_cast<CEm035*>(factory.Create(&record, held));
  ASSERT_NE(e, nullptr);
  // The factory built this boss, not Make, so it is added to the fixture's list by hand.
  made.push_back(e);
  e->Move();
  EXPECT_FALSE(e->IsGone());
  EXPECT_EQ(e->mFightNo, 2);
  // The size is never passed to the factory, yet the boss must end up with the one the loader
  // reports for the group.
  EXPECT_EQ(e->mPackageSize, size);
}

// ---- Camera words and the transformed flag ----

TEST_F(Em035, TheBossCameraReadsTheShownBodyAndTheThink) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  IBossState* state = GetBossState(e);
  ASSERT_NE(state, nullptr);
  // The flags follow mShowBody and the code follows mThinkNo. Both are read again after the fields
  // change, so a value kept from the set-up would fail.
  EXPECT_EQ(state->GetStateFlags(), 1u);
  EXPECT_EQ(state->GetStateCode(), 23);
  e->mShowBody = 0;
  e->mThinkNo = 41;
  EXPECT_EQ(state->GetStateFlags(), 0u);
  EXPECT_EQ(state->GetStateCode(), 41);
}

TEST_F(Em035, TheRemovalClearsTheTransformedFlag) {
  CEm035* e = Make(2);
  ASSERT_NE(e, nullptr);
  // Set by hand, so the boss needn't transform first; the removal alone has to clear it.
  room.mediator.mBossTransformed = 1;
  e->RequestKill();
  world.Frames(1);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
}

// ---- Shared operations ----

// A draw that records the colour operations.
struct RecordingDraw : CDraw {
  uint8_t modelSet = 1;
  // Capital letters mark colours and small ones alphas, in one list for all four setters, so
  // comparing it checks the order of the calls as well as their values.
  std::vector<std::tuple<char, int, uint32_t>> calls;
  int32_t texFlag = 0;
  uint8_t IsModelSet() override { return modelSet; }
  void SetTexFlag(int32_t flag) override { texFlag = flag; }
  void SetMaterialColorA(int m, uint32_t c) override { calls.emplace_back('A', m, c); }
  void SetMaterialColorB(int m, uint32_t c) override { calls.emplace_back('B', m, c); }
  void SetMaterialAlphaA(int m, int a) override { calls.emplace_back('a', m, static_cast<uint32_t>(a)); }
  void SetMaterialAlphaB(int m, int a) override { calls.emplace_back('b', m, static_cast<uint32_t>(a)); }
};

TEST_F(Em035, TheColourVariantAppliesOnlyForTheRivalAndASetModel) {
  FakePlayer rival(3);
  FakePlayer other(0);
  struct Case {
    CPlayer* player;
    uint8_t modelSet;
    bool flag;
    bool colours;
  } cases[] = {{&rival, 1, true, true}, {&rival, 0, true, false}, {&other, 1, false, false}, {nullptr, 1, false, false}};
  // The flag depends on the player alone, while the colours also need a set model: the rival with
  // an unset model gets flag 1 and no colour call. With no main player neither is applied.
  for (const Case& c : cases) {
    room.mediator.mpPlayer[PL_MAIN] = c.player;
    RecordingDraw draw;
    draw.modelSet = c.modelSet;
    CEm035::SetPlayerVariantFlag(&draw);
    EXPECT_EQ(draw.texFlag, c.flag ? 1 : 0);
    CEm035::SetPlayerVariantColour(&draw, 1, SEm035Colour{0x000000, 0x32328C, 200, 40});
    if (c.colours) {
      const std::vector<std::tuple<char, int, uint32_t>> want = {
          {'A', 1, 0x000000u}, {'B', 1, 0x32328Cu}, {'a', 1, 200u}, {'b', 1, 40u}};
      EXPECT_EQ(draw.calls, want);
    } else {
      EXPECT_TRUE(draw.calls.empty());
    }
    draw.Release();
  }
}

}  // namespace
