#include "game/stage/puzzle/CStageSetCrystal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/event/CEventMission.h"
#include "high/work/CMtRandom.h"
#include "rigs/StageSetRig.h"
#include "game/chara/shell/CPl000ShlBase.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFlagA = 20;
constexpr int kFlagB = 21;

std::vector<uint8_t> Models() {
  return rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}},
                                {1, rigs::SetModel(1, "SCM "), {}},
                                {2, rigs::SetModel(1, "SCM "), {}},
                                {3, rigs::SetModel(1, "SCM "), {}}});
}

std::string Block(int no) {
  return "# GAME # SET 4 CRYSTAL start 0 end 1 relay 2 cover 3 no " + std::to_string(no) + " pos 0 0 0 #";
}

class CStageSetCrystalTest : public ::testing::Test {
 protected:
  CEventMission& Event() { return rig.room->event; }

  // The set of the layout with both flags given, after its first frame.
  CStageSetCrystal* Enter(int no) {
    rig.Reset();
    if (!rig.Read(Block(no), Models())) return nullptr;
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    auto* set = sets.size() == 1 ? dynamic_cast<CStageSetCrystal*>(sets[0]) : nullptr;
    if (set == nullptr) return nullptr;
    set->SetFlagNo(kFlagA);
    set->SetFlagNo(kFlagB);
    rig.Frame();
    return set;
  }
  // Crystal i is struck; the next frame breaks it.
  void Strike(CStageSetCrystal* set, int i) {
    set->NoteHit(i);
    rig.Frame();
  }
  std::vector<int> Sounds(int entry) {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank && p.entry == entry) out.push_back(p.entry);
    }
    return out;
  }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
};

TEST_F(CStageSetCrystalTest, LayoutZeroTracesThroughItsRelaysUntilThePathLoops) {
  CStageSetCrystal* set = Enter(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetCount(), 8);
  EXPECT_EQ(set->CrystalAt(4, 6), 0);
  EXPECT_EQ(set->CrystalAt(2, 0), 7);
  EXPECT_EQ(set->GetKind(7), SSCRYSTAL_END);
  // Start (4, 6) down to the relay at (4, 4), on to (2, 2), (0, 4), whose beam meets (2, 2) again.
  EXPECT_EQ(set->GetBeamTo(0), 1);
  EXPECT_EQ(set->GetBeamTo(1), 5);
  EXPECT_EQ(set->GetBeamTo(5), 3);
  EXPECT_EQ(set->GetBeamTo(3), 5);
  for (int off : {2, 4, 6, 7}) EXPECT_EQ(set->GetBeamTo(off), -1) << off;
  EXPECT_FLOAT_EQ(set->GetBeamScale(0), (400.0f - 60.0f) * 0.0025f);
  // Facing: direction x 45 degrees about Y, wrapped: direction 5 is -135 degrees.
  const FMATRIX& m = set->GetCrystalMatrix(1);
  EXPECT_NEAR(m.m[0][0], std::cos(-135.0f * VU0_PI / 180.0f), 1e-5f);
  EXPECT_EQ(m.m[3][0], 800.0f);
  EXPECT_EQ(m.m[3][2], 800.0f);
}

TEST_F(CStageSetCrystalTest, BreakingOffThePathChangesNothingAndOnItRetracesToTheEnd) {
  CStageSetCrystal* set = Enter(0);
  ASSERT_NE(set, nullptr);
  Strike(set, 4);
  EXPECT_FALSE(set->IsAlive(4));
  EXPECT_FALSE(Event().IsFlag(kFlagB)) << "relay 4 was off the path";
  EXPECT_EQ(set->GetBeamTo(0), 1);

  set = Enter(0);
  // Two strikes in one frame: one crystal breaks.
  set->NoteHit(1);
  set->NoteHit(5);
  rig.Frame();
  EXPECT_FALSE(set->IsAlive(1));
  EXPECT_TRUE(set->IsAlive(5));
  EXPECT_TRUE(Event().IsFlag(kFlagB));
  // Past the broken relay the beam meets relay 4, which turns it to (2, 2).
  EXPECT_EQ(set->GetBeamTo(0), 4);
  EXPECT_EQ(set->GetBeamTo(4), 5);
  sounds.played.clear();
  Strike(set, 5);
  // 4 -> (0, 2), relay 6 -> (2, 4), relay 2 -> down to the end crystal at (2, 0).
  EXPECT_EQ(set->GetBeamTo(4), 6);
  EXPECT_EQ(set->GetBeamTo(6), 2);
  EXPECT_EQ(set->GetBeamTo(2), 7);
  EXPECT_TRUE(set->IsSolved());
  EXPECT_TRUE(Event().IsFlag(kFlagA));
  rig.Frames(5);
  EXPECT_EQ(Sounds(52).size(), 1u);
  // Solved: the relays are no lock-on targets any more and strikes do nothing.
  Strike(set, 2);
  EXPECT_TRUE(set->IsAlive(2));
}

// The relay at (4, 4) is a lock-on target: a shot of the player (the player's shells' group) or
// the player's own blade meeting its sphere breaks it; an enemy's blow does too (the crystal
// volume takes every group's attacks).
TEST_F(CStageSetCrystalTest, TheRelaysBreakUnderThePlayersShotsAndBlows) {
  for (const int group : {PL000_SHELL_GROUP, 0, 2}) {
    SCOPED_TRACE(group);
    CStageSetCrystal* set = Enter(0);
    ASSERT_NE(set, nullptr);
    test::CollisionActor shot{group, {{COLLISION_ENTRY_ATTACK, test::Sphere(20.0f)}}, ACTOR_KIND_PLAYER};
    shot.status.damage = 10.0f;
    shot.manager.NewAttackNo();
    shot.Place(0, 800.0f, 0.0f, 800.0f);
    shot.Activate(0, 0);
    // The hit lands in this collision frame, the set breaks the crystal in the next.
    for (int f = 0; f < 2; ++f) {
      rig.room->collisionGame.BeginFrame();
      gWorkMove.MoveList(STAGE_SET_WORK_LIST);
      shot.manager.Update(0, 1.0f);
      rig.room->collisionGame.EndFrame();
      gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    }
    EXPECT_FALSE(set->IsAlive(1));
    EXPECT_EQ(set->GetBeamTo(0), 4) << "the beam goes on past it";
  }
}

TEST_F(CStageSetCrystalTest, ABeamLeavingTheGridIsOpen) {
  CStageSetCrystal* set = Enter(0);
  ASSERT_NE(set, nullptr);
  Strike(set, 5);
  // From (4, 4) toward -x -z past the broken relay: out of the grid.
  EXPECT_EQ(set->GetBeamTo(1), SSCRYSTAL_OPEN);
  EXPECT_EQ(set->GetBeamScale(1), 1.0f);
  EXPECT_EQ(set->GetBeamTo(5), -1);
}

TEST_F(CStageSetCrystalTest, ACoverAlwaysRaisesFlagBAndStaysBrokenThroughTriggerAndReentry) {
  CStageSetCrystal* set = Enter(1);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetKind(3), SSCRYSTAL_COVER);
  Strike(set, 3);
  EXPECT_TRUE(Event().IsFlag(kFlagB));
  EXPECT_FALSE(set->IsAlive(3));
  EXPECT_EQ(set->GetBeamTo(0), 13);
  Strike(set, 13);
  EXPECT_FALSE(set->IsAlive(13));
  set->Trigger();
  EXPECT_TRUE(set->IsAlive(13));
  EXPECT_FALSE(set->IsAlive(3));
  EXPECT_EQ(set->GetBeamTo(0), 13);
  set = Enter(1);
  EXPECT_FALSE(set->IsAlive(3)) << "flag B at entry";
  EXPECT_TRUE(set->IsAlive(13));
}

TEST_F(CStageSetCrystalTest, SolvedBeforeNothingIsBuiltAndTriggerLeavesASolvedPuzzle) {
  Event().SetFlag(kFlagA);
  CStageSetCrystal* set = Enter(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetCount(), 0);
  EXPECT_FALSE(set->IsActive());
  Event().ClearFlag(kFlagA);
  set = Enter(0);
  Strike(set, 1);
  Strike(set, 5);
  ASSERT_TRUE(set->IsSolved());
  set->Trigger();
  EXPECT_FALSE(set->IsAlive(1));
  EXPECT_EQ(set->GetBeamTo(2), 7);
}

TEST_F(CStageSetCrystalTest, TheLaterStartCrystalEmitsInLayoutsFourAndFive) {
  struct Case {
    int no, emitting, still;
  } cases[] = {{4, 1, 0}, {5, 10, 0}};
  for (const Case& c : cases) {
    CStageSetCrystal* set = Enter(c.no);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKind(c.emitting), SSCRYSTAL_START);
    EXPECT_NE(set->GetBeamTo(c.emitting), -1) << c.no;
    EXPECT_EQ(set->GetBeamTo(c.still), -1) << c.no;
  }
}

TEST_F(CStageSetCrystalTest, LayoutTwoPicksOneOfTwoToSevenAtEachEntry) {
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    gMtRandom.SetSeed(seed);
    CStageSetCrystal* set = Enter(2);
    ASSERT_NE(set, nullptr);
    EXPECT_GE(set->GetLayoutNo(), 2);
    EXPECT_LE(set->GetLayoutNo(), 7);
    EXPECT_EQ(set->GetCount(), 24);
    seen.insert(set->GetLayoutNo());
  }
  EXPECT_GT(seen.size(), 2u);
}

TEST_F(CStageSetCrystalTest, ALayoutOutsideTheTableIsReportedAndBuildsNothing) {
  AssertRecorder asserts;
  CStageSetCrystal* set = Enter(9);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(asserts.Said("crystal layout out of range."));
  EXPECT_EQ(set->GetCount(), 0);
  EXPECT_FALSE(set->IsActive());
  rig.Frames(3);
}

}  // namespace
