#include "game/enemy/em037/CEm037Ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em037/CEm037.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "high/collision/CCollision.h"
#include "high/model/CModel.h"
#include "high/work/CWorkRef.h"
#include "tests/game/enemy/em037/Em037Fixture.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/TestActor.h"

namespace {

using em037::Em037;
using em037::Record;
using rigs::Em037Package;
using rigs::Em037PackageSpec;

SAttackStatus Hit(uint8_t type, float damage) {
  SAttackStatus s{};
  s.hitType = type;
  s.attackClass = 0;
  s.damage = damage;
  s.playerReaction = 255;
  return s;
}

// The boss of a fight with its orb; false when either is missing.
struct Em037Ball : Em037 {
  // The player's style rank raised from its restart to `rank` by fresh special actions of 401
  // points each (a rank is 700, the restart 300).
  void RaiseStyleRank(int rank) {
    CStylishCount* count = room.player->GetStylishCount();
    count->Reset();
    for (int i = 0; i < rank; ++i) count->AddHitPoint(0x3700u + static_cast<uint64_t>(i), 0.0f, 401.0f);
  }
  bool SpawnWithOrb(CEm037** boss, CEm037Ball** ball, SEnemyCreateData record = Record()) {
    *boss = Spawn(record);
    *ball = *boss != nullptr ? (*boss)->Ball() : nullptr;
    return *ball != nullptr;
  }
};

// A player-side attacker that keeps the feedback factors it was given.
struct FeedbackActor : rigs::TestActor {
  FeedbackActor() : rigs::TestActor(ACTOR_KIND_PLAYER) {}
  void HitFeedback(const SAttackStatus* s, float damage, float a, float b, uint8_t killed) override {
    rigs::TestActor::HitFeedback(s, damage, a, b, killed);
    factors.push_back(a);
    factors.push_back(b);
  }
  std::vector<float> factors;
};

TEST_F(Em037Ball, IsCreatedBySetUpAndRefusesAnOrbModelThatDoesNotFit) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(boss->Ball(), nullptr);
  EXPECT_EQ(boss->Ball()->Owner(), boss);
  EXPECT_EQ(boss->Ball()->mClass, EM037_CLASS_CODE);
  EXPECT_EQ(boss->Ball()->mId, EM037_ENEMY_ID);
  EXPECT_EQ(boss->Ball()->GetJointWork(4), nullptr);
  EXPECT_NE(boss->Ball()->GetJointWork(1), nullptr);
  gWorkMove.KillAll();
  world.Frames(1);
  for (int joints : {17, 1}) {
    Em037PackageSpec spec;
    spec.ballJoints = joints;
    Em037Package other(spec);
    CEm037* b = Spawn(Record(), other);
    ASSERT_NE(b, nullptr) << joints;
    EXPECT_EQ(b->Ball(), nullptr) << joints;
    for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
      EXPECT_TRUE(dynamic_cast<CEm037Ball*>(w) == nullptr || w->IsGone()) << joints << ": no orb stays linked";
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// An orb that ended is let go: the boss's orb calls reach no later orb made in its memory.
TEST_F(Em037Ball, AnOrbThatEndedIsLetGoAndTheNextOrbIsLeftAlone) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball));
  ball->RequestKill();
  world.Frames(3);
  ASSERT_TRUE(CWorkRef::Of(ball).IsEmpty()) << "the orb's work is freed";
  CEm037Ball* stranger = CEm037Ball::Create(boss, &boss->mBodyMatrix);
  ASSERT_NE(stranger, nullptr);
  world.Frames(1);
  EXPECT_EQ(boss->Ball(), nullptr);
  boss->BallScale(2.0f, 3.0f, 4.0f);
  EXPECT_EQ(stranger->mScale[0], 1.0f) << "the boss does not scale another's orb";
  stranger->RequestKill();
  world.Frames(2);
}

TEST_F(Em037Ball, HitsOnlyWhileTheBossHoversEachFromItsFixedVitality) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball, Record(2)));
  boss->mThinkNo = 100;
  boss->mActionNo = 1;
  const SAttackStatus hit = Hit(1, 1000.0f);
  boss->mFloat = 0;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), 10000.0f) << "on the ground the orb takes nothing";
  boss->mFloat = 1;
  ball->Damage(&hit, nullptr, &ball->mPos);
  const float first = 10000.0f - boss->Hp();
  EXPECT_GT(first, 0.0f);
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(10000.0f - boss->Hp(), 2.0f * first) << "every hit measured from the orb's own vitality";
  float orb = 0.0f;
  ball->GetHp(&orb);
  EXPECT_FLOAT_EQ(orb, 10000.0f);

  // In the vanish a hit that would kill is not applied; elsewhere it kills.
  boss->mDamageResult.hp = first * 0.5f;
  boss->mActionNo = 56;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), first * 0.5f);
  boss->mActionNo = 1;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_LE(boss->Hp(), 0.0f);
  room.event.TakeSignal(2);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 46) << "the boss dies hovering";
  EXPECT_TRUE(room.event.TakeSignal(2));
}

// The orb opens itself to the player's blows and shots alone and touches the player's body
// alone: another enemy's blow and a gimmick's body on the same spot do not meet it.
TEST_F(Em037Ball, TheOrbMeetsThePlayerSideAlone) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball, Record(2)));
  boss->mFloat = 1;  // the orb takes part while its boss hovers
  world.Frames(1);
  const CCollision* volume = ball->mCollision.GetVolume(0);
  ASSERT_NE(volume, nullptr);
  const FVECTOR at = volume->mCentre;
  test::CollisionActor blade{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
  test::CollisionActor enemyBlow{2, {{COLLISION_ENTRY_ATTACK, test::Sphere(100.0f)}}, ACTOR_KIND_ENEMY};
  test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
  test::CollisionActor gimmick{4, {{COLLISION_ENTRY_PUSH, test::Sphere(100.0f)}}, ACTOR_KIND_STAGE};
  for (test::CollisionActor* a : {&blade, &enemyBlow, &player, &gimmick}) {
    a->manager.mPushWeight = 0;  // probes: a touch is reported, nobody pushed
    a->Place(0, at.x, at.y, at.z);
    ASSERT_NE(a->Activate(0), nullptr);
  }
  uint32_t met = 0;
  test::EnemyRoomFrame(room, world, {&blade, &enemyBlow, &player, &gimmick}, [&] {
    if (const CCollision* v = ball->mCollision.GetVolume(0)) met = v->mResult;
  });
  EXPECT_NE(met & 0x1u, 0u) << "the player's blow";
  EXPECT_EQ(met & 0x4u, 0u) << "no enemy's blow";
  EXPECT_NE(met & 0x1000u, 0u) << "the player's body";
  EXPECT_EQ(met & 0x10000u, 0u) << "no gimmick's body";
}

TEST_F(Em037Ball, BreaksInTheDownTimeAtThePlayersStyleRank) {
  struct Case {
    float level;
    int breakAt;
  } cases[] = {{0.0f, 4}, {300.0f, 4}, {500.0f, 5}, {800.0f, 5}};
  for (const Case& c : cases) {
    em037::SetDifficulty(&difficult, c.level);
    CEm037* boss = nullptr;
    CEm037Ball* ball = nullptr;
    ASSERT_TRUE(SpawnWithOrb(&boss, &ball, Record(2)));
    boss->mFloat = 1;
    boss->mThinkNo = 107;
    boss->mActionNo = 10;
    boss->mDownTime = 1;
    const SAttackStatus hit = Hit(0, 10.0f);
    RaiseStyleRank(c.breakAt - 1);
    ball->Damage(&hit, nullptr, &ball->mPos);
    EXPECT_NE(boss->mThinkNo, 126) << c.level;
    RaiseStyleRank(c.breakAt);
    ASSERT_EQ(room.player->GetStylishCount()->mRank, c.breakAt);
    ball->Damage(&hit, nullptr, &ball->mPos);
    EXPECT_EQ(boss->mThinkNo, 126) << c.level;
    EXPECT_EQ(boss->mActionNo, 59);
    EXPECT_EQ(boss->mFloat, 0);
    EXPECT_FLOAT_EQ(boss->mDownTimer, 500.0f);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037Ball, FollowsTheHoverAndGoesTheFrameAfterItsOwner) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball));
  world.Frames(1);
  EXPECT_FLOAT_EQ(ball->mPos.y, boss->BodyPos().y + 150.0f) << "hovering: raised by the hover height";
  boss->mFloat = 0;
  world.Frames(1);
  EXPECT_FLOAT_EQ(ball->mPos.y, boss->BodyPos().y - 10000.0f) << "on the ground: hidden below";
  boss->RequestKill();
  world.Frames(1);
  EXPECT_FALSE(em037::Alive(ball, ENEMY_WORK_LIST));
}

// A hit stop holds the orb's follow and scale only: its flash still fades and its turn still runs;
// an owner gone during the stop takes the orb with it on the next frame.
TEST_F(Em037Ball, AHitStopHoldsTheFollowButNotTheFlashOrTheTurn) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball));
  world.Frames(1);
  const float y = ball->mPos.y;
  ball->mHitStop = 5.0f;
  ball->mFlash[0] = ball->mFlash[1] = 160;
  ball->SetScale(1.5f, 0.5f, 1.5f);
  ball->AlignToOwner();
  boss->BodyPos().y += 100.0f;
  world.Frames(1);
  EXPECT_LT(ball->mHitStop, 5.0f);
  EXPECT_FLOAT_EQ(ball->mPos.y, y) << "the follow waits";
  EXPECT_FLOAT_EQ(ball->mScale[0], 1.5f) << "the scale waits";
  EXPECT_EQ(ball->mFlash[0], 144) << "the flash fades by 16";
  EXPECT_LT(ball->mTurnTimer, 60.0f) << "the turn counts on";
  boss->RequestKill();
  world.Frames(1);
  EXPECT_FALSE(em037::Alive(ball, ENEMY_WORK_LIST)) << "gone the frame after its owner, in the stop too";
}

TEST_F(Em037Ball, TheScaleSpringsBackToOne) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball));
  ball->SetScale(1.5f, 0.5f, 1.5f);
  ball->StepScale(1.0f);
  // v = (1.5 - 1) x -0.1 = -0.05; s = 1.45, lowered by 0.02 above 1.
  EXPECT_NEAR(ball->mScale[0], 1.43f, 1e-5f);
  EXPECT_NEAR(ball->mScale[1], 0.57f, 1e-5f);
  for (int i = 0; i < 600; ++i) ball->StepScale(1.0f);
  EXPECT_NEAR(ball->mScale[0], 1.0f, 0.03f);
  EXPECT_NEAR(ball->mScale[1], 1.0f, 0.03f);
}

// A hit on the orb that kills its boss gives the attacker the feedback of the boss's id (1.0 and
// 1.0 for every id); with every hit killing, any hit on the hovering orb ends the boss.
TEST_F(Em037Ball, AKillingHitGivesItsFeedbackAndTheEveryHitKillsSwitchEndsTheBoss) {
  for (int everyHitKills = 0; everyHitKills < 2; ++everyHitKills) {
    CEm037* boss = nullptr;
    CEm037Ball* ball = nullptr;
    ASSERT_TRUE(SpawnWithOrb(&boss, &ball, Record(2)));
    const CCollision* body = ball->mCollision.GetVolume(0);
    EXPECT_TRUE(body != nullptr && body->mSingleTarget == 1) << "the orb's body reports its last target";
    boss->mThinkNo = 100;
    boss->mActionNo = 1;
    boss->mFloat = 1;
    FeedbackActor attacker;
    const SAttackStatus hit = Hit(1, 1000.0f);
    ball->Damage(&hit, &attacker, &ball->mPos);
    const int living = attacker.Count("HitFeedback");
    const float taken = 10000.0f - boss->Hp();
    ASSERT_GT(taken, 0.0f);
    if (everyHitKills != 0) gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
    if (everyHitKills == 0) boss->mDamageResult.hp = taken * 0.5f;
    ball->Damage(&hit, &attacker, &ball->mPos);
    EXPECT_EQ(attacker.Count("HitFeedback"), 2 * living + 1) << everyHitKills << ": one more for the kill";
    for (float f : attacker.factors) EXPECT_FLOAT_EQ(f, 1.0f);
    world.Frames(1);
    EXPECT_EQ(boss->mActionNo, 46) << everyHitKills << ": the boss dies hovering";
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// The eyes (bones 0 and 1) aim at the smoothed look target within 20 degrees at 0.8; a close
// camera thins the orb.
TEST_F(Em037Ball, TheEyesFollowTheLookTargetAndTheCameraThinsTheOrb) {
  CEm037* boss = nullptr;
  CEm037Ball* ball = nullptr;
  ASSERT_TRUE(SpawnWithOrb(&boss, &ball));
  world.Frames(2);
  for (int i = 0; i < 2; ++i) {
    const CCnsDirPos& eye = ball->mEye[i];
    const CBone* bone = ball->mpBones[i];
    EXPECT_EQ(bone->mpConstraint, &eye) << i;
    EXPECT_EQ(bone->mAxis, BONE_AXIS_Z) << i;
    EXPECT_EQ(bone->mAxis2, BONE_AXIS_Y) << i;
    // The eye's Z axis is turned from its animated direction toward the target.
    FMATRIX animated;
    if (bone->mpParent != nullptr) {
      Vu0MulMatrix(&animated, bone->mpParent->mpWorld, &bone->mLocal);
    } else {
      animated = bone->mLocal;
    }
    const FMATRIX& world = *bone->mpWorld;
    const FVECTOR to{eye.mAim.x - world.m[3][0], eye.mAim.y - world.m[3][1], eye.mAim.z - world.m[3][2], 0.0f};
    auto cosTo = [&](const FMATRIX& m) {
      const FVECTOR row{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
      return (row.x * to.x + row.y * to.y + row.z * to.z) / (Vu0Length(&row) * Vu0Length(&to));
    };
    // Beyond the 20-degree cone the aim is held on the cone, and the weight 0.8 then blends it
    // with the animated axis: a turn of atan(0.8 sin 20 / (0.2 + 0.8 cos 20)) in the plane of the
    // axis and the target.
    const float before = std::acos(cosTo(animated));
    ASSERT_GT(before, 0.35f) << i << ": the target lies within the cone";
    const float cone = 20.0f * 3.14159265f / 180.0f;
    const float turn = std::atan(0.8f * std::sin(cone) / (0.2f + 0.8f * std::cos(cone)));
    EXPECT_NEAR(std::acos(cosTo(world)), before - turn, 0.002f) << i;
    EXPECT_EQ(eye.mAimMode, CNS_DIR_STORED_POS);
    EXPECT_EQ(eye.mAimLimit, 1);
    EXPECT_FLOAT_EQ(eye.mAimLimitCos, 0.9396926f);
    EXPECT_FLOAT_EQ(eye.mAimWeight, 0.8f);
    EXPECT_FLOAT_EQ(eye.mAim.x, ball->mLook.x);
    EXPECT_FLOAT_EQ(eye.mAim.y, ball->mLook.y);
    EXPECT_FLOAT_EQ(eye.mAim.w, 1.0f);
  }
  const CModel* model = ball->mDraw.GetModel();
  ASSERT_NE(model, nullptr);
  ball->SetCameraFade(1.0e7f, 1.0e6f, 100, 40);
  ball->ApplyCameraFade();
  EXPECT_NE(model->mFlags & MDL_FLAG_ALPHA, 0u);
  EXPECT_EQ(model->GetPart(0)->alpha, 40);
  ball->SetCameraFade(0.0f, 0.0f, 100, 40);
  ball->ApplyCameraFade();
  EXPECT_EQ(model->mFlags & MDL_FLAG_ALPHA, 0u);
}

}  // namespace
