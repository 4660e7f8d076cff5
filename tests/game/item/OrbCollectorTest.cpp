/*
 * Follows orbs from the item side into the stage organs that collect them. A script read by the
 * rig builds the organ, the organ enters itself in the global OrbCollector record, and Feed()
 * drops an orb beside the recorded spot and runs frames until it is taken. The test then reads
 * what the organ made of it: stored time in the eye, healing of the heart through the lungs. The
 * record is global and is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "game/stage/organ/CStageSetEye.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

std::vector<uint8_t> Models() {
  return rigs::SetModelPackage(
      {{0, rigs::SetModel(3), rigs::SetMotions({10.0f})},
       {1, rigs::SetModel(3), rigs::SetMotions({10.0f})},
       {2, rigs::SetModel(1, "SCM "), rigs::SetMotions({10.0f})},
       {3, rigs::SetModel(6), rigs::SetMotions(std::vector<float>(8, 10.0f))},
       {4, rigs::SetModel(9), rigs::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})}});
}

template <class T>
T* Find() {
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* t = dynamic_cast<T*>(set)) return t;
  }
  return nullptr;
}

class OrbCollectorTest : public ::testing::Test {
 protected:
  OrbCollectorTest() : rig(100, false) {
    world.RegisterEffects({{EFFECT_KIND_VALUE, 45}, {EFFECT_KIND_VALUE, 186}, {EFFECT_KIND_VALUE, 187},
                           {EFFECT_KIND_EFFECT, 185}});
    OrbCollector = SOrbCollector{};
    // The player stands 9000 away, so an orb can be taken only by the collector.
    rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 9000.0f, 1.0f};
  }
  ~OrbCollectorTest() override {
    StageSetRig::EndWorks();
    OrbCollector = SOrbCollector{};
  }
  // An orb of the kind where the collector draws, moved until it is taken; false if it never is.
  bool Feed(int kind) {
    FVECTOR at{};
    // A recorded matrix takes precedence over the actor's position, because a collector may draw
    // orbs to one of its joints and not to its origin.
    if (OrbCollector.matrix != nullptr) {
      at = FVECTOR{OrbCollector.matrix->m[3][0], OrbCollector.matrix->m[3][1], OrbCollector.matrix->m[3][2], 1.0f};
    } else if (OrbCollector.actor != nullptr) {
      OrbCollector.actor->GetPos(&at);
    }
    // Slightly off the spot, yet near enough to be taken within the five frames allowed.
    at.x += 10.0f;
    CItemOrb* orb = ItemCreateAt(kind, &at, false);
    if (orb == nullptr) return false;
    for (int i = 0; i < 5 && !orb->IsGone(); ++i) {
      gWorkMove.MoveList(ITEM_WORK_LIST);
      rig.Frame();
    }
    return orb->IsGone();
  }

  rigs::EnemyWorld world;
  StageSetRig rig;
};

TEST_F(OrbCollectorTest, ARedOrbReachingTheEyeAddsItsWorth) {
  ASSERT_TRUE(rig.Read("# GAME # SET 5 EYE model 0 1 2 pos 300 0 0 #", Models()));
  CStageSetEye* eye = Find<CStageSetEye>();
  ASSERT_NE(eye, nullptr);
  rig.Frame();
  // The orb's worth turns into stored frames the frame the eye takes it: 1.2 a point, less the frame.
  ASSERT_TRUE(Feed(2));
  // An orb of kind 2 is worth 20, so 20 * 1.2 - 1 = 23 frames are stored.
  EXPECT_FLOAT_EQ(eye->GetStoredTime(), ItemRedOrbWorth(2) * 1.2f - 1.0f);
}

TEST_F(OrbCollectorTest, AGreenOrbReachingTypeOneLungsAddsToTheirGreenCharge) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1000 HEART model 4 # SET 2 LUNGS model 3 type 1 pos 0 0 500 #", Models()));
  CStageSetLungs* lungs = Find<CStageSetLungs>();
  CStageSetHeart* heart = CStageSetHeart::Find();
  ASSERT_NE(lungs, nullptr);
  ASSERT_NE(heart, nullptr);
  lungs->Start(1);
  rig.Frame();
  lungs->Start(2);
  rig.Frame();
  // Confirms that the lungs have registered as the collector; Feed() reads its target from the
  // record.
  ASSERT_EQ(OrbCollector.actor, lungs);
  // The orb goes to joint 4, not to the lungs' position; the lungs turn the green charge into the
  // heart's heal (level 0: 5 %) within the frames that move the orb.
  heart->SetVitality(1000.0f);
  ASSERT_TRUE(Feed(10));
  // 5 % of 1000 is 50, so the heart ends at 1050.
  EXPECT_FLOAT_EQ(heart->GetVitality(), 1000.0f + 1000.0f * 0.05f);
  // Takes the lungs out of the room's enemy sets before the fixture ends the works.
  rig.room->enemySets.RemoveEnemy(lungs);
}

TEST_F(OrbCollectorTest, AnotherActorInTheRecordIsReportedAndGetsNothing) {
  rigs::TestActor stranger;
  OrbCollectorRegister(1, &stranger, nullptr, 1.0f);
  AssertRecorder asserts;
  // The record matches in kind, but its actor is not the organ that kind 1 stands for, so the orb
  // is reported instead of being passed on.
  OrbCollectorReceive(1, 0, 5);
  EXPECT_TRUE(asserts.From("game/OrbCollector"));
}

}  // namespace
