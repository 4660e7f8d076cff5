/*
 * Runs breakable stage sets without a display: a set text and a model package go through the rig,
 * and the tests read back vitality, state, sounds, collision and dropped items. Breaking has two
 * steps: Stop(1) asks for it, and the set's next update plays the sound, drops the items and
 * starts the motion, so a frame follows wherever the result matters. The set then fades out or
 * stays as remains. What was broken is remembered by room, so loops that break the same set number
 * move to another room. Sounds, the random generator and the lock-on are shared state, which the
 * tests drain, seed or clear themselves.
 */
#include "game/stage/break/CStageSetBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/GameMemory.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CMtRandom.h"
#include "low/LittleEndian.h"
#include "tests/game/item/ItemWorks.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;  // sound kind 8, the room's bank: sound 10 + the type of the room sound

// Model 0: one joint, motions of 10 and 30 frames; model 1: one joint, a motion of 10 frames.
std::vector<uint8_t> Models() {
  return rigs::SetModelPackage(
      {{0, rigs::SetModel(1), rigs::SetMotions({10.0f, 30.0f})}, {1, rigs::SetModel(1), rigs::SetMotions({10.0f})}});
}

// Null unless the room holds exactly one set and it is a breakable, so a stray second set fails a
// test just as a missing one does.
CStageSetBreak* Only() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetBreak*>(sets[0]) : nullptr;
}

// The braces zero the whole status first, so a hit carries nothing but its damage and type.
SAttackStatus Hit(float damage, uint8_t type = 0) {
  SAttackStatus s{};
  s.damage = damage;
  s.hitType = type;
  return s;
}

// Reading also empties the capture: each call gives what was played since the last one, and a call
// whose result is ignored just discards earlier sounds.
std::vector<std::pair<int, int>> Played(rigs::SoundCapture& sounds) {
  std::vector<std::pair<int, int>> out;
  for (const rigs::PlayedSound& p : sounds.played) out.emplace_back(p.bank, p.entry);
  sounds.played.clear();
  return out;
}

class CStageSetBreakTest : public ::testing::Test {
 protected:
  rigs::SoundCapture sounds;  // fresh game memory with the engine's buffers, the rig's heaps above
  // Declared after the capture, so it is built on top of that memory and torn down before it goes.
  StageSetRig rig{100, false};
};

// Damage takes effect at once, with no frame run here. The fraction is lost after the subtraction:
// 10 - 1.5 leaves 8, then 8 - 2 leaves 6; cutting the damage first would leave 7. Negative damage
// adds, and 10 + 3.0e9 is held at 2147483647 instead of wrapping. A hit that breaks the set plays
// no hit sound, and neither does one on a set of vital -1.
TEST_F(CStageSetBreakTest, VitalityMaterialAndHitSounds) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<SAttackStatus> hits;
    std::vector<std::pair<int, int>> sounds;  // bank, entry of the hits
    uint8_t broken;
    int32_t vital;
  };
  const Case cases[] = {
      {"vital 1 breaks at the first hit", "vital 1 material 3", {Hit(1.0f)}, {}, 1, 0},
      {"vital -1 ignores hits", "vital -1 material 3", {Hit(1000.0f), Hit(5.0f, 1)}, {}, 0, -1},
        {"a hit of type 1 and one of type 0", "vital 10 material 3", {Hit(1.5f, 1), Hit(2.0f)},
       {{kRoomBank, 11}, {kRoomBank, 12}}, 0, 6},
      {"no material, no sound", "vital 10", {Hit(2.0f)}, {}, 0, 8},
      {"damage past the integer range", "vital 10", {Hit(-3.0e9f)}, {}, 0, 2147483647},
  };
  for (const Case& c : cases) {
    rig.Reset();
    ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 " + c.keys + " #", Models())) << c.name;
    CStageSetBreak* set = Only();
    ASSERT_NE(set, nullptr) << c.name;
    // Whatever loading played is thrown away, so the comparison below sees the hits alone.
    Played(sounds);
    const FVECTOR at{0.0f, 10.0f, 0.0f, 1.0f};
    for (const SAttackStatus& hit : c.hits) set->Damage(&hit, nullptr, &at);
    EXPECT_EQ(Played(sounds), c.sounds) << c.name;
    EXPECT_EQ(set->IsBroken(), c.broken) << c.name;
    EXPECT_EQ(set->GetVital(), c.vital) << c.name;
  }
}

TEST_F(CStageSetBreakTest, BreakingWithRemainsFadesOrKeepsCollision) {
  struct Case {
    const char* name;
    std::string keys;
    int stateAfterMotion;
    int volumes;     // collision volumes after breaking
    bool attacked;   // the volume still takes attacks
  };
  const Case cases[] = {
      {"no remains: fades", "", SSB_STATE_FADING, 0, false},
      {"remain on: no collision", "remain on", SSB_STATE_REMAINS, 0, false},
      {"remain on2: pushes only", "remain on2", SSB_STATE_REMAINS, 1, false},
  };
  for (const Case& c : cases) {
    // Every case breaks set 1, and a room entered again leaves its broken sets out, so each case
    // needs another room.
    rig.NextRoom();
    ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 bmodel 1 material 2 " + c.keys + " #", Models())) << c.name;
    CStageSetBreak* set = Only();
    ASSERT_NE(set, nullptr);
    rig.Frame();
    EXPECT_EQ(set->GetState(), SSB_STATE_INTACT) << c.name;
    set->Stop(1);
    // Emptied after Stop, which ties the break sound to the update below and not to the request.
    Played(sounds);
    rig.Frame();
    EXPECT_EQ(Played(sounds), (std::vector<std::pair<int, int>>{{kRoomBank, 10}})) << c.name << ": break sound";
    EXPECT_EQ(set->GetState(), SSB_STATE_BREAKING) << c.name;
    EXPECT_EQ(set->GetCollisionMgr().GetActiveCount(), c.volumes) << c.name;
    if (c.volumes > 0) {
      EXPECT_EQ(set->GetCollisionMgr().mListMask & 0x2, 0) << c.name << ": no defence list";
    }
    // Twelve more frames outlast the broken model's motion of 10 but not the fade, which needs 32
    // steps, so the first case is still caught fading.
    rig.Frames(12);
    EXPECT_EQ(set->GetState(), c.stateAfterMotion) << c.name;
  }
}

TEST_F(CStageSetBreakTest, TheBrokenModelFadesFrom64ByTwoThenGoes) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 bmodel 1 #", Models()));
  CStageSetBreak* set = Only();
  set->Stop(1);
  int frames = 0;
  // The bound of 30 ends the loop if the fade never starts; the assertion after it then fails in
  // place of a hang.
  while (set->GetState() != SSB_STATE_FADING && frames < 30) {
    rig.Frame();
    ++frames;
  }
  ASSERT_EQ(set->GetState(), SSB_STATE_FADING);
  // The update that enters the fade takes no step yet, so the level is still full.
  EXPECT_EQ(set->GetFadeLevel(), 64.0f);
  rig.Frame();
  EXPECT_EQ(set->GetFadeLevel(), 62.0f);
  // Thirty steps of 2 bring 62 down to 2 with the set still running; the step after that reaches 0
  // and asks for its removal.
  rig.Frames(30);
  EXPECT_EQ(set->GetFadeLevel(), 2.0f);
  EXPECT_EQ(set->GetLifeState(), WORK_STATE_RUNNING);
  rig.Frame();
  EXPECT_EQ(set->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CStageSetBreakTest, ABrokenModelThatIsTheIntactOnePlaysMotionOne) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 bmodel 0 #", Models()));
  CStageSetBreak* set = Only();
  // With the same model number twice, both slots hold one draw object. The break must then change
  // the motion on it, and the end frame tells which is playing: 10 for motion 0, 30 for motion 1.
  ASSERT_EQ(set->GetDraw(1), set->GetDraw(0));
  rig.Frame();
  EXPECT_EQ(set->GetDraw(0)->GetEndFrame(), 10.0f) << "motion 0";
  set->Stop(1);
  rig.Frame();
  EXPECT_EQ(set->GetDraw(0)->GetEndFrame(), 30.0f) << "motion 1";
}

TEST_F(CStageSetBreakTest, ABreakableBrokenOnceStaysBrokenExceptInTheRepeatRooms) {
  for (int roomNo : {100, 144}) {
    rig.Reset(roomNo);
    const std::string text = "# GAME # SET 1 BREAK model 0 # SET 2 BREAK model 0 #";
    ASSERT_TRUE(rig.Read(text, Models()));
    auto* first = static_cast<CStageSetBreak*>(CStageSet::SearchStageSet(1, SSTYPE_BREAK));
    first->Stop(1);
    // The request alone changes nothing; this update carries out the break, and it has to happen
    // before the room is left.
    rig.Frame();
    rig.Reset(roomNo);  // the room is entered again
    ASSERT_TRUE(rig.Read(text, Models()));
    // Only set 1 was broken. Room 100 brings back set 2 alone, while room 144 brings back both,
    // and the count of breakables left must agree with the sets that exist.
    const size_t expected = roomNo == 144 ? 2u : 1u;
    EXPECT_EQ(StageSetRig::Sets().size(), expected) << roomNo;
    EXPECT_EQ(CStageSet::CountBreakRest(), static_cast<int>(expected)) << roomNo;
    if (roomNo == 100) {
      EXPECT_EQ(StageSetRig::Sets()[0]->mNo, 2) << "the second keeps its own number";
    }
  }
}

// One roll r from 1 to 100 decides between the entries, whose chances add up: with 30 and 30, r up
// to 30 gives red, 31 to 60 gives green and anything above gives nothing. In the second case
// nothing drops whatever the roll.
TEST_F(CStageSetBreakTest, TheDroppedItemFollowsOneSeededRoll) {
  struct Case {
    const char* name;
    std::string items;
  };
  const Case cases[] = {
      {"red orbs, then green orbs", "item RED_ORB 5 30 item GREEN_ORB0 2 30"},
      {"a first amount of 0 never drops", "item RED_ORB 0 100 item GREEN_ORB0 2 100"},
  };
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const Case& c : cases) {
      rig.NextRoom();
      ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 " + c.items + " #", Models()));
      // Seeded after the text is read, so draws made while loading cannot shift the roll.
      gMtRandom.SetSeed(seed);
      // The copy foretells the roll without advancing the game's generator. This holds only while
      // the roll is the first draw of the breaking update; an earlier draw there would make the
      // expected r wrong.
      CMtRandom copy = gMtRandom;
      const int r = static_cast<int>(copy.GetU32() % 100u) + 1;
      Only()->Stop(1);
      rig.Frame();
      int red = 0, green = 0;
      for (CItem* item : test::ItemWorks()) {
        if (item->mEntry.kind <= 4) ++red;
        if (item->mEntry.kind == 10) ++green;
      }
      const bool none = c.items.find("RED_ORB 0") != std::string::npos;
      // Red is checked only for being there, green for its exact count of 2.
      EXPECT_EQ(red > 0, !none && r <= 30) << c.name << " r " << r;
      EXPECT_EQ(green, !none && r > 30 && r <= 60 ? 2 : 0) << c.name << " r " << r;
    }
  }
}

TEST_F(CStageSetBreakTest, ADropStopsAtTheFirstItemTheGameMemoryRefuses) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 item GREEN_ORB0 1000 100 #", Models()));
  Only()->Stop(1);
  // Both heaps a work can come from are full.
  std::vector<std::vector<CHeapFrame>> fillers;
  for (int index : {0, 1}) {
    CHeapMgr& heap = GameHeap(index);
    // One frame per block is the most the heap can hand out. Sizing the vector first keeps the
    // addresses given to MemAlloc from moving.
    fillers.emplace_back(static_cast<size_t>(heap.blockCount));
    for (CHeapFrame& frame : fillers.back()) {
      if (MemAlloc(&frame, static_cast<unsigned>(heap.blockSize), index) == nullptr) break;
    }
  }
  gMtRandom.SetSeed(5);
  // The state before the drop is kept so that the draws made during the frame can be counted
  // afterwards.
  const CMtRandom before = gMtRandom;
  rig.Frame();
  for (std::vector<CHeapFrame>& filler : fillers) {
    for (CHeapFrame& frame : filler) frame.Release();
  }
  EXPECT_TRUE(test::ItemWorks().empty());
  // Every attempt scatters its orb with draws of the game's random words: one attempt draws a
  // few, a thousand would draw thousands.
  const auto same = [](CMtRandom a, CMtRandom b) {
    for (int i = 0; i < 4; ++i) {
      if (a.GetU32() != b.GetU32()) return false;
    }
    return true;
  };
  CMtRandom probe = before;
  int draws = 0;
  // Steps the old state until it meets the present one; the steps taken are the draws used. The
  // cap of 1000 ends a search that finds no match, and that count fails the check below too.
  while (draws < 1000 && !same(probe, gMtRandom)) {
    probe.GetU32();
    ++draws;
  }
  EXPECT_LT(draws, 20);
}

TEST_F(CStageSetBreakTest, ItemsPastTheEighthAreReportedAndDropped) {
  std::string items;
  for (int i = 0; i < 9; ++i) items += " item RED_ORB 1 1";
  CStageSetScan scan;
  scan.SetText(items.data(), static_cast<uint32_t>(items.size()));
  SSModelParam model;
  SSBreakParam param;
  AssertRecorder asserts;
  char key[SS_WORD_SIZE];
  int reports = 0;
  std::vector<int> reportedAt;
  // ReadBreakKey takes the key's arguments from the same scan, so each GetWord lands on the next
  // "item" and n counts items, not words.
  for (int n = 1; scan.GetWord(key); ++n) {
    ASSERT_TRUE(CStageSetBreak::ReadBreakKey(&model, &param, key, &scan));
    // A rise in the count ties the report to the key just read. The eighth key reports as well as
    // the ninth.
    if (static_cast<int>(asserts.Count()) > reports) reportedAt.push_back(n);
    reports = static_cast<int>(asserts.Count());
  }
  EXPECT_EQ(reportedAt, (std::vector<int>{8, 9}));
  EXPECT_TRUE(asserts.Said("item param over."));
  EXPECT_EQ(param.itemNum, SSB_PARAMITEM_MAX);
}

TEST_F(CStageSetBreakTest, TooManyBonesOrAShortModelMakeNoBreakable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> models;
    const char* report;
  };
  std::vector<uint8_t> shortModel = rigs::SetModel(1);
  shortModel.resize(24);
  const Case cases[] = {
      {"17 bones", rigs::SetModelPackage({{0, rigs::SetModel(17), rigs::SetMotions({10.0f})}}),
       "BoneNum[0] <= SSB_BONE_MAX"},
      {"a model item shorter than its header", rigs::SetModelPackage({{0, shortModel, {}}}), "false"},
  };
  for (const Case& c : cases) {
    rig.Reset();
    AssertRecorder asserts;
    // The text itself still reads as valid; only the set is refused, with a report.
    ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 #", c.models)) << c.name;
    EXPECT_TRUE(StageSetRig::Sets().empty()) << c.name;
    EXPECT_TRUE(asserts.Saw(c.report)) << c.name;
  }
}

// Unlike a model that is too short or has too many bones, an offset beyond the package costs the
// set its drawing and not its existence.
TEST_F(CStageSetBreakTest, AModelItemOutsideThePackageIsRefused) {
  std::vector<uint8_t> models = rigs::SetModelPackage({{0, rigs::SetModel(1), {}}});
  WriteU32LE(&models[8], 0x7FFFFFF0u);  // item 0's offset
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 #", models));
  EXPECT_TRUE(asserts.Said("model item outside the package."));
  ASSERT_NE(Only(), nullptr) << "a breakable without its model still collides";
  EXPECT_EQ(Only()->GetDraw(0), nullptr);
}

TEST_F(CStageSetBreakTest, AHitJointPastTheBonesPutsTheVolumeOnTheWorldMatrix) {
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 BREAK model 0 pos 100 0 0 hit sphere 0 0 0 10 hit_jnt 4 #", Models()));
  CStageSetBreak* set = Only();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(asserts.Saw("pParamB->hit.jnt < BoneNum[0]"));
  rig.Frame();
  CCollision* volume = set->GetCollisionMgr().GetVolume(0);
  ASSERT_NE(volume, nullptr);
  // The addresses are compared, not the values: the volume hangs on the set's own matrix and so
  // follows it. Joint 4 does not exist, as model 0 has only joint 0.
  EXPECT_EQ(volume->mpParentMatrix, &set->GetWorldMatrix());
  EXPECT_EQ(volume->mPushWeight, 13);
  EXPECT_EQ(volume->mHitMask, 0xF000u | 0x3u) << "players and their shells hit it by default";
}

// The "lockon" word gives the range class: near within 300 of the player, middle 600, far 900,
// infinite anywhere the lock-on reaches; the point is the world matrix moved by the offset.
TEST_F(CStageSetBreakTest, TheLockOnWordLimitsTheTargetToItsBand) {
  struct Case {
    const char* word;
    float away;  // along x from the lock-on point, level with it
    bool target;
  };
  // Each limit is tried 10 units inside and 10 outside.
  const Case cases[] = {
      {"near", 290.0f, true},    {"near", 310.0f, false},   {"middle", 590.0f, true},
      {"middle", 610.0f, false}, {"far", 890.0f, true},     {"far", 910.0f, false},
      {"infinite", 2900.0f, true},
  };
  for (const Case& c : cases) {
    rig.Reset();
    ASSERT_TRUE(rig.Read(std::string("# GAME # SET 1 BREAK model 0 pos 100 0 0 lockon 0 200 0 ") + c.word + " #",
                         Models()))
        << c.word;
    CStageSetBreak* set = Only();
    ASSERT_NE(set, nullptr) << c.word;
    // The set stands at x 100 and its lock-on point 200 above it. With the player at height 200
    // too, the distance is exactly the case's: 390 - 100 = 290 for the first.
    rig.room->player->mPos = FVECTOR{100.0f + c.away, 200.0f, 0.0f, 1.0f};
    // The order matters: open the round, let the set's update offer its target, select, and only
    // then read the current one.
    CLockOnTarget::BeginFrame(PL_MAIN);
    rig.Frame();
    CLockOnTarget::Select(0, PL_MAIN);
    const CLockOnTarget* current = CLockOnTarget::GetCurrent(PL_MAIN, nullptr);
    EXPECT_EQ(current != nullptr && current->mpOwner == set, c.target) << c.word << " at " << c.away;
  }
  // An empty round, with no frame between opening and selecting, so the last case's set is not
  // left as the target for later tests.
  CLockOnTarget::BeginFrame(PL_MAIN);
  CLockOnTarget::Select(0, PL_MAIN);
}

// The shell is made directly, without a set text, so its mask, weight and damage of 500 are its
// own. It is still running after two updates and asks for removal in the third.
TEST_F(CStageSetBreakTest, TheExplosionHitsInItsFirstTwoUpdatesAndGoesInTheThird) {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][0] = 50.0f;
  CStageSetShl00* shell = CStageSetShl00::Create(&at);
  ASSERT_NE(shell, nullptr);
  CCollision* volume = shell->GetCollisionMgr().GetVolume(0);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->mHitMask, 0x140u);
  EXPECT_EQ(volume->mPushWeight, 13);
  EXPECT_EQ(volume->mpAttackStatus->damage, 500.0f);
  for (int update = 1; update <= 3; ++update) {
    rig.Frame();
    EXPECT_EQ(shell->GetLifeState(), update < 3 ? WORK_STATE_RUNNING : WORK_STATE_KILL_REQUESTED) << update;
  }
}

}  // namespace
