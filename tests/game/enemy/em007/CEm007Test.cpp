/*
 * Checks enemy 25 from set-up to removal: the models it carries, the colours its deaths paint, the
 * fade of its body and the call on which it goes. Tests create a recording enemy from an in-memory
 * package, start a death with SetReaction and step the world a counted number of frames. The first
 * frame after SetReaction runs counter 0, so a check after N frames sees the state left by counter
 * N-1.
 */
#include "game/enemy/em007/CEm007.h"

#include <gtest/gtest.h>

#include <vector>

#include "high/model/CModel.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/BodyEnemyPackage.h"
#include "rigs/EnemyRig.h"
#include "tests/support/RecordingEnemy.h"

namespace {

class Recording : public test::RecordingEnemy<CEm007> {
 public:
  static Recording* Make(SEnemyCreateData* record, SLoadOne* load) {
    return CEm006Body::CreateBody<Recording>(record, load->data, load, 23 + 6 + 6);
  }
};

struct Em007Test : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  }
  // Returns null if creation fails; otherwise Setup has run, and its failure would show through
  // IsGone. The enemy keeps its own mCom here, which the set-up test checks.
  Recording* Make(int id, SLoadOne* load) {
    SEnemyCreateData r = rigs::EnemyRecord(id, 0.0f, 0.0f, 100.0f);
    Recording* enemy = Recording::Make(&r, load);
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  // Swaps mpCom after Setup and empties the list, so that the reactions a test compares begin with
  // the one it starts itself.
  Recording* MakeQuiet(SLoadOne* load) {
    Recording* enemy = Make(25, load);
    if (enemy != nullptr) {
      enemy->mpCom = &quiet;
      enemy->reactions.clear();
    }
    return enemy;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
};

TEST_F(Em007Test, SetUpCarriesTheThirdModelWithoutASecondOrColours) {
  rigs::BodyEnemyPackage package(7);
  Recording* enemy = Make(25, package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  EXPECT_EQ(enemy->mClass, 7);
  EXPECT_EQ(enemy->mpCom, static_cast<ICom*>(&enemy->mCom));
  EXPECT_EQ(enemy->mSubPresent[0], 0);
  EXPECT_NE(enemy->mDrawExtra.IsModelSet(), 0);
  EXPECT_EQ(enemy->mExtraShown, 1);
  EXPECT_EQ(enemy->Colour(0).colourB, 0u);  // id 25 keeps the model's colours
  EXPECT_EQ(enemy->mBodyScale[0], 1.0f);
  EXPECT_EQ(enemy->mDamageParam.calc.hp, 400.0f);
  world.Frames(2);
  EXPECT_FALSE(enemy->IsGone());
  enemy->RequestKill();
  world.Frames(1);

  // Built after the first enemy is finished, so reports[0] belongs to id 40, which has no set-up
  // data. That enemy is still created and has to be killed like a normal one.
  AssertRecorder asserts;
  Recording* odd = Make(40, package.get());
  ASSERT_NE(odd, nullptr);
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CEm007");
  EXPECT_EQ(asserts.reports[0].line, 287);
  odd->RequestKill();
  world.Frames(1);
}

TEST_F(Em007Test, BurstDeathShowsItsColoursWithAlpha0ThenFullAndEndsOnThe71stCall) {
  rigs::BodyEnemyPackage package(7);
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  // The first call sets the colours with alpha 0 and the second raises the alphas to 128 and 110.
  // 1 + 1 + 68 = 70 calls leave the enemy in place; the 71st rewards and removes it, with reaction
  // 18 as the last one recorded.
  enemy->SetReaction(999, nullptr);
  world.Frames(1);
  EXPECT_EQ(enemy->Colour(0).colourA, 0x22242Bu);
  EXPECT_EQ(enemy->Colour(0).colourB, 0x546777u);
  EXPECT_EQ(enemy->Colour(0).alphaA, 0);
  EXPECT_EQ(enemy->Colour(1).colourA, 0x637B8Bu);
  EXPECT_EQ(enemy->Colour(1).alphaB, 0);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{999, 105, 206}));
  world.Frames(1);
  EXPECT_EQ(enemy->Colour(0).alphaA, 128);
  EXPECT_EQ(enemy->Colour(0).alphaB, 110);
  EXPECT_EQ(enemy->Colour(1).alphaA, 128);
  EXPECT_EQ(enemy->Colour(1).alphaB, 110);
  world.Frames(68);
  EXPECT_FALSE(enemy->IsGone());
  world.Frames(1);
  EXPECT_TRUE(enemy->IsGone());
  EXPECT_EQ(enemy->drops, 1);
  EXPECT_EQ(enemy->reactions.back(), 18);
  world.Frames(2);
}

TEST_F(Em007Test, BurnDeathBlendsItsColoursUntil60ThenRewardsAt150AndEndsAt200) {
  rigs::BodyEnemyPackage package(7);
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(995, nullptr);
  world.Frames(31);  // counter 30 painted last
  // 34/60 in single precision times 30 falls just below 17.
  EXPECT_EQ(enemy->Colour(0).colourA >> 16, 16u);
  world.Frames(30);  // counter 60
  const SEmColour at60 = enemy->Colour(0);
  const SEmColour second60 = enemy->Colour(1);
  // Enemy 25 starts with colourB 0, so this proves that the blend painted something. Without it
  // the comparisons after counter 60 would also pass if no colour had ever been set.
  EXPECT_NE(at60.colourB, 0u);
  world.Frames(1);  // 61: no more changes
  EXPECT_EQ(enemy->Colour(0).colourA, at60.colourA);
  EXPECT_EQ(enemy->Colour(0).alphaA, at60.alphaA);
  EXPECT_EQ(enemy->Colour(1).colourB, second60.colourB);
  // 31 + 30 + 1 + 89 = 151 frames have then run counters 0 to 150. Another 49 reach 199, and the
  // last one runs counter 200, which removes the enemy without a second reward.
  world.Frames(89);  // up to counter 150
  EXPECT_EQ(enemy->drops, 1);
  EXPECT_TRUE(enemy->mPartFadeOn[0] == 0 && enemy->mPartFadeValue[0] == 0);  // started at 90, done
  world.Frames(49);
  EXPECT_FALSE(enemy->IsGone());
  world.Frames(1);
  EXPECT_TRUE(enemy->IsGone());
  EXPECT_EQ(enemy->drops, 1);
  world.Frames(2);
}

TEST_F(Em007Test, GroupFadeLowersTheBodyAlphaThenHidesIt) {
  rigs::BodyEnemyPackage package(7);
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(999, nullptr);
  CModel* body = enemy->mDrawBody.GetModel();
  // The body still counts as visible after two calls of the fade; the third hides it, the same
  // step as in enemy 24's fade.
  world.Frames(2);
  EXPECT_TRUE(body->IsPartVisible(0));
  world.Frames(1);
  EXPECT_FALSE(body->IsPartVisible(0));
  EXPECT_FALSE(body->IsPartVisible(23));
  enemy->RequestKill();
  world.Frames(1);
}

}  // namespace
