/*
 * Feeds short COLLISION blocks as text to the set reader through a rig, then checks which volumes
 * result and what they do after some frames. A block goes in with Read, a frame lets the set
 * update, and the test then looks at the set's collision manager: entry flags, hit mask, attack
 * row and attack number. The helpers expect a single set to exist, so tests that loop over cases
 * reset the rig before every Read.
 */
#include "game/stage/scenery/CStageSetCollision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "high/collision/CCollision.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;

// Gives null unless exactly one set exists and it is a collision set, so a leftover set from an
// earlier case shows up as a null here.
CStageSetCollision* Volume() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetCollision*>(sets[0]) : nullptr;
}

// The hit sphere is already in the block, so even empty keys describe a set with a volume. What
// varies is only what that volume is for.
std::string Block(const std::string& keys) { return "# GAME # SET 4 COLLISION hit sphere 0 0 0 50 " + keys + " #"; }

class CStageSetCollisionTest : public ::testing::Test {
 protected:
  StageSetRig rig;
};

TEST_F(CStageSetCollisionTest, TheKeysGiveTheEntryFlagsAndTheAttribute) {
  struct Case {
    const char* keys;
    uint8_t flags;
    uint32_t attribute;
  };
  // The masks add up from their keys: 0xF000 and 0x10000 give 0x1F000, and 0xF000 with 0x3C0 gives
  // 0xF3C0. A plain attack has 0x3C0; ematk false takes away 0x300 and leaves 0xC0, while platk
  // false takes away 0xC0 and leaves 0x300.
  const Case cases[] = {
      {"psh true", COLLISION_ENTRY_PUSH, 0xF000},
      {"setpsh true", COLLISION_ENTRY_PUSH, 0x10000},
      {"psh true setpsh true", COLLISION_ENTRY_PUSH, 0x1F000},
      {"atk true kind 0", COLLISION_ENTRY_ATTACK, 0x3C0},
      {"atk true kind 1 ematk false", COLLISION_ENTRY_ATTACK, 0xC0},
      {"atk true kind 12 platk false", COLLISION_ENTRY_ATTACK, 0x300},
      {"psh true atk true kind 2", COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0xF3C0},
  };
  for (const Case& c : cases) {
    rig.Reset();
    ASSERT_TRUE(rig.Read(Block(c.keys)));
    CStageSetCollision* set = Volume();
    ASSERT_NE(set, nullptr) << c.keys;
    rig.Frame();
    ASSERT_EQ(set->GetCollisionMgr().GetActiveCount(), 1) << c.keys;
    EXPECT_EQ(set->GetCollisionMgr().GetEntry(0)[0], c.flags) << c.keys;
    EXPECT_EQ(set->GetCollisionMgr().GetVolume(0)->mHitMask, c.attribute) << c.keys;
    EXPECT_EQ(set->GetLifeState(), WORK_STATE_RUNNING) << c.keys;
  }
}

TEST_F(CStageSetCollisionTest, AttackRowsByKind) {
  struct Case {
    int kind;
    float damage;
    uint8_t element;
  };
  // Kind 2 is the row here with an element other than 0. Kinds 3 and 12 share the same damage and
  // element.
  for (const Case& c : {Case{0, 900.0f, 0}, Case{1, 600.0f, 0}, Case{2, 25.0f, 6}, Case{3, 300.0f, 0},
                        Case{12, 300.0f, 0}}) {
    rig.Reset();
    ASSERT_TRUE(rig.Read(Block("atk true kind " + std::to_string(c.kind))));
    CStageSetCollision* set = Volume();
    ASSERT_NE(set, nullptr);
    rig.Frame();
    const SAttackStatus* status = set->GetCollisionMgr().GetAttackStatus();
    ASSERT_NE(status, nullptr) << c.kind;
    EXPECT_EQ(status->damage, c.damage) << c.kind;
    EXPECT_EQ(status->element, c.element) << c.kind;
  }
}

TEST_F(CStageSetCollisionTest, VolumesWithNothingToDoRemoveThemselvesOrAreNotMade) {
  AssertRecorder asserts;
  // None of these leaves anything to do. In the first, the two false keys clear both halves of
  // 0x3C0, so the mask is 0. The set is still made, and asks for its own removal at its first
  // update.
  for (const char* keys : {"atk true kind 0 platk false ematk false", "", "atk false"}) {
    rig.Reset();
    ASSERT_TRUE(rig.Read(Block(keys)));
    CStageSetCollision* set = Volume();
    ASSERT_NE(set, nullptr) << keys;
    rig.Frame();
    EXPECT_EQ(set->GetLifeState(), WORK_STATE_KILL_REQUESTED) << keys;
  }
  // An attack needs a kind with a row: without the kind key, or with 13 or more, no set is made.
  // Read still returns true, so the refusal shows only in the empty set list and the recorded
  // assert.
  for (const char* keys : {"atk true", "atk true kind 13", "atk true kind 1000"}) {
    rig.Reset();
    asserts.Clear();
    ASSERT_TRUE(rig.Read(Block(keys)));
    EXPECT_TRUE(StageSetRig::Sets().empty()) << keys;
    EXPECT_TRUE(asserts.Saw("false")) << keys;
  }
  // The recorder was cleared at the start of each pass, so this message comes from the last case,
  // kind 1000.
  EXPECT_TRUE(asserts.Said("collision kind over."));
  // A true/false key followed by another word is reported and keeps its value.
  rig.Reset();
  asserts.Clear();
  ASSERT_TRUE(rig.Read(Block("psh true psh maybe")));
  EXPECT_TRUE(asserts.Said("syntax error."));
  rig.Frame();
  ASSERT_NE(Volume(), nullptr);
  // The push from the first psh is still on, which is why one volume is active.
  EXPECT_EQ(Volume()->GetCollisionMgr().GetActiveCount(), 1);
}

TEST_F(CStageSetCollisionTest, AnIntervalRestsTheAttackThenArmsItWithANewNumber) {
  ASSERT_TRUE(rig.Read(Block("atk true kind 3 interval 60")));
  CStageSetCollision* set = Volume();
  rig.Frame();
  const int16_t first = set->GetCollisionMgr().GetAttackNo();
  // The hit is reported by hand, with no other actor involved. It starts the rest of 60 updates:
  // the set is still paused after the 60th with its old attack number, and the 61st arms it again
  // under a new one.
  set->AttackHit(set->GetCollisionMgr().GetAttackStatus(), nullptr, nullptr);
  rig.Frames(60);
  EXPECT_EQ(set->IsPaused(), 1);
  EXPECT_EQ(set->GetCollisionMgr().GetAttackNo(), first);
  rig.Frame();
  EXPECT_EQ(set->IsPaused(), 0);
  EXPECT_NE(set->GetCollisionMgr().GetAttackNo(), first);
  EXPECT_EQ(set->GetCollisionMgr().GetActiveCount(), 1);
}

TEST_F(CStageSetCollisionTest, PosAndConstPlaceTheVolume) {
  // Set 2 names set 1, joint 0, as its parent through const, while set 1 has only its own
  // position.
  ASSERT_TRUE(rig.Read("# GAME # SET 1 COLLISION psh true pos 10 20 30 # SET 2 COLLISION psh true pos 1 2 3 const 1 0 #"));
  rig.Frames(3);
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  // The count is checked before indexing. The casts below need no type check because both blocks
  // are COLLISION blocks.
  ASSERT_EQ(sets.size(), 2u);
  const FMATRIX& a = static_cast<CStageSetCollision*>(sets[0])->GetWorldMatrix();
  EXPECT_EQ(a.m[3][0], 10.0f);
  EXPECT_EQ(a.m[3][2], 30.0f);
  // Set 1 offers no joint matrix (no GetMatrix): the offset alone.
  const FMATRIX& b = static_cast<CStageSetCollision*>(sets[1])->GetWorldMatrix();
  EXPECT_EQ(b.m[3][1], 2.0f);
}

}  // namespace
