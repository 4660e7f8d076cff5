#include "game/stage/puzzle/CStageSetHang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/event/CEventMission.h"
#include "game/player/CLockOnTarget.h"
#include "formats/ModelWriter.h"
#include "game/world/SAttackStatus.h"
#include "high/model/CLightMgr.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kTrigger = 40;
constexpr int kTrigger2 = 41;
constexpr int kBroken = 42;

// The pendulum's 12 joints and more, and its parts up to the last level part (14).
std::vector<uint8_t> PendulumModel() {
  formats::MdlSpec spec;
  spec.joints.assign(15, formats::MdlJointSpec{});
  spec.parts.assign(15, formats::MdlPartSpec{});
  return formats::WriteModel(spec).bytes;
}

// Model 0 the pendulum; model 1 one joint short; model 2 over 64 joints.
std::vector<uint8_t> Models() {
  return rigs::SetModelPackage(
      {{0, PendulumModel(), {}}, {1, rigs::SetModel(11), {}}, {2, rigs::SetModel(65), {}}});
}

// The level part shown among parts 10 to 14, -1 none, -2 more than one.
int ShownLevelPart(CStageSetHang* hang) {
  int shown = -1;
  for (int p = 10; p <= 14; ++p) {
    if (hang->GetDraw()->GetModel()->IsPartVisible(p)) shown = shown == -1 ? p : -2;
  }
  return shown;
}

template <class T>
T* Find() {
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* found = dynamic_cast<T*>(set)) return found;
  }
  return nullptr;
}

SAttackStatus Hit(float power, uint8_t type = 0) {
  SAttackStatus a{};
  a.damage = power;
  a.hitType = type;
  return a;
}

class CStageSetHangTest : public ::testing::Test {
 protected:
  ~CStageSetHangTest() override { gWorkRate.mRate[0] = rate0; }

  CStageSetHang* Make(const std::string& keys) {
    EXPECT_TRUE(rig.Read("# GAME # SET 7 HANG model 0 pos 0 0 0 " + keys + " #", Models()));
    CStageSetHang* hang = Find<CStageSetHang>();
    if (hang != nullptr) {
      hang->SetFlagNo(kTrigger);
      hang->SetFlagNo(kBroken);
    }
    return hang;
  }
  CStageSetHang2* MakePair(const std::string& keys = "") {
    EXPECT_TRUE(rig.Read("# GAME # SET 8 HANG2 model 0 pos 0 0 0 model2 0 pos2 400 0 0 " + keys + " #", Models()));
    CStageSetHang2* pair = nullptr;
    for (CStageSet* set : StageSetRig::Sets()) {
      auto* p = dynamic_cast<CStageSetHang2*>(set);
      if (p != nullptr && p->GetPairIndex() == 0) pair = p;
    }
    if (pair != nullptr) {
      pair->SetFlagNo(kTrigger);
      pair->SetFlagNo(kTrigger2);
      pair->SetFlagNo(kBroken);
    }
    return pair;
  }
  // Frames until the pendulum is in the state, at most n.
  void RunTo(CStageSetHang* hang, int state, int n) {
    for (int i = 0; i < n && hang->GetState() != state; ++i) rig.Frame();
  }
  // Lowered and at its post.
  void Lower(CStageSetHang* hang) {
    RunTo(hang, SSHANG_RAISED, 400);
    rig.room->event.SetFlag(kTrigger);
    RunTo(hang, SSHANG_LOWERED, 5);
    for (int i = 0; i < 200 && hang->GetAnchorY() > hang->GetPostY(); ++i) rig.Frame();
    rig.Frame();  // the kick at the post
  }
  int Played(int entry) {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == kRoomBank && p.entry == entry ? 1 : 0;
    return n;
  }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  float rate0 = gWorkRate.mRate[0];
};

TEST_F(CStageSetHangTest, KeysAreWholeNumbersAndTheSpeedAndDifficultyAdjustThem) {
  // "time" by the difficulty value.
  const std::vector<std::pair<float, int>> steps = {{0.0f, 0},     {199.0f, 0},   {200.0f, -5},  {399.0f, -5},
                                                    {400.0f, -10}, {600.0f, -20}, {800.0f, -30}, {999.0f, -30},
                                                    {1000.0f, -40}};
  for (const auto& [value, change] : steps) EXPECT_EQ(CStageSetHang::TimeChange(value), change) << value;

  // Difficulty 450: 10 frames shorter, the second pendulum of a pair keeps the plain time.
  CDifficult difficult;
  MissionRankRecord rank{};
  rank.start = 450.0f;
  difficult.Set(&rank);
  rig.room->world.mpDifficult = &difficult;
  gWorkRate.mRate[0] = 1.2f;
  CStageSetHang* hang = Make("math 21.9 length 900.7 distance 500 time 700");
  ASSERT_NE(hang, nullptr);
  EXPECT_EQ(hang->GetMass(), 31.0f);  // 21 x 1.5, truncated
  EXPECT_EQ(hang->GetLoweredTime(), 690.0f);
  StageSetRig::EndWorks();

  gWorkRate.mRate[0] = 1.1f;
  CStageSetHang2* pair = MakePair("math 21");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GetMass(), 21.0f);
  EXPECT_EQ(pair->GetLoweredTime(), 2990.0f);
  EXPECT_EQ(pair->GetChild()->GetLoweredTime(), 3000.0f);
  rig.room->world.mpDifficult = nullptr;
}

TEST_F(CStageSetHangTest, ModelsShortOfTheRopeJointsOrOverSixtyFourAndCutBlocksMakeNothing) {
  AssertRecorder asserts;
  EXPECT_TRUE(rig.Read("# GAME # SET 1 HANG model 1 # SET 2 HANG model 2 # SET 3 HANG2 model 0 model2 1 "
                       "# SET 4 HANG bogus 3 model 0 ",
                       Models()));
  EXPECT_TRUE(asserts.Said("pendulum model needs 12 joints."));
  EXPECT_TRUE(asserts.Said("syntax error."));
  bool over = false;
  for (const AssertReport& r : asserts.reports) over = over || r.expr == std::string("FALSE");
  EXPECT_TRUE(over);
  // The pair whose second pendulum failed asked its first to end.
  rig.Frames(2);
  EXPECT_TRUE(StageSetRig::Sets().empty());
}

TEST_F(CStageSetHangTest, RaisedHitsDoNothingLoweredDamageBreaksPast1200) {
  CStageSetHang* hang = Make("distance 300 time 100000");
  ASSERT_NE(hang, nullptr);
  RunTo(hang, SSHANG_RAISED, 400);
  ASSERT_EQ(hang->GetState(), SSHANG_RAISED);
  EXPECT_EQ(hang->GetAnchorY(), hang->GetPostY() + 300.0f);
  const FVECTOR at{0.0f, -2000.0f, 100.0f, 1.0f};
  const SAttackStatus big = Hit(5000.0f);
  const FVECTOR v = hang->GetVelocity();
  sounds.played.clear();
  hang->Damage(&big, nullptr, &at);
  EXPECT_EQ(hang->GetVitality(), SSHANG_VITALITY);
  EXPECT_EQ(hang->GetVelocity().z, v.z);
  EXPECT_EQ(Played(61), 0);

  Lower(hang);
  ASSERT_EQ(hang->GetState(), SSHANG_LOWERED);
  EXPECT_EQ(hang->GetAnchorY(), hang->GetPostY());
  const SAttackStatus guarded = Hit(5000.0f, 1);
  hang->Damage(&guarded, nullptr, &at);
  EXPECT_EQ(hang->GetVitality(), SSHANG_VITALITY);
  EXPECT_EQ(Played(149), 1);

  const float vz = hang->GetVelocity().z;
  const SAttackStatus blow = Hit(1200.0f);
  hang->Damage(&blow, nullptr, &at);
  EXPECT_EQ(hang->GetVitality(), 0.0f);
  EXPECT_EQ(hang->GetState(), SSHANG_LOWERED);
  EXPECT_LT(hang->GetVelocity().z, vz);  // pushed away from the hit
  EXPECT_EQ(Played(61), 1);
  EXPECT_FALSE(rig.room->event.IsFlag(kBroken));
  // Spent to exactly 0 it hangs on, unbroken, showing the last damage level.
  rig.Frame();
  EXPECT_EQ(hang->GetState(), SSHANG_LOWERED);
  EXPECT_EQ(ShownLevelPart(hang), 14);

  const SAttackStatus last = Hit(1.0f);
  hang->Damage(&last, nullptr, &at);
  EXPECT_EQ(hang->GetState(), SSHANG_BROKEN);
  EXPECT_TRUE(rig.room->event.IsFlag(kBroken));
  EXPECT_EQ(Played(62), 1);
  // It rises out of sight and removes itself.
  rig.Frames(40);
  EXPECT_EQ(Find<CStageSetHang>(), nullptr);
}

// Lowered, the pendulum offers its body as a lock-on target to a player within 500 of the bob
// (heights ignored); the target then counts at any distance the lock-on allows.
TEST_F(CStageSetHangTest, ALoweredPendulumIsALockOnTargetForAPlayerWithin500) {
  CStageSetHang* hang = Make("time 100000");
  ASSERT_NE(hang, nullptr);
  Lower(hang);
  ASSERT_EQ(hang->GetState(), SSHANG_LOWERED);
  struct Case {
    float away;  // along x from the bob, level with the body below it
    bool target;
  };
  for (const Case c : {Case{200.0f, true}, Case{400.0f, true}, Case{550.0f, false}}) {
    const FVECTOR bob = hang->GetBob();
    rig.room->player->mPos = FVECTOR{bob.x + c.away, bob.y - 120.0f, bob.z, 1.0f};
    CLockOnTarget::BeginFrame(PL_MAIN);
    rig.Frame();
    CLockOnTarget::Select(0, PL_MAIN);
    const CLockOnTarget* current = CLockOnTarget::GetCurrent(PL_MAIN, nullptr);
    EXPECT_EQ(current != nullptr && current->mpOwner == hang, c.target) << c.away;
  }
  CLockOnTarget::BeginFrame(PL_MAIN);
  CLockOnTarget::Select(0, PL_MAIN);
}

TEST_F(CStageSetHangTest, TheTopClearsTheTriggerAndItWaitsForTheFlagAnew) {
  CStageSetHang* hang = Make("distance 200 time 30");
  ASSERT_NE(hang, nullptr);
  Lower(hang);
  ASSERT_EQ(hang->GetState(), SSHANG_LOWERED);
  EXPECT_EQ(Played(163), 1);  // the kick at the post
  RunTo(hang, SSHANG_RISING, 60);
  RunTo(hang, SSHANG_RAISED, 200);
  EXPECT_EQ(hang->GetState(), SSHANG_RAISED);
  EXPECT_FALSE(rig.room->event.IsFlag(kTrigger));
  rig.Frames(100);
  EXPECT_EQ(hang->GetState(), SSHANG_RAISED);
  rig.room->event.SetFlag(kTrigger);
  rig.Frame();
  EXPECT_EQ(hang->GetState(), SSHANG_LOWERED);
}

// The pendulum's volumes are made carrying: lowered and swinging, the bob takes a body resting on
// it along with it. (The body pushes nothing, so only the carry moves it.)
TEST_F(CStageSetHangTest, TheSwingingBobCarriesABodyRestingOnIt) {
  CStageSetHang* hang = Make("");
  ASSERT_NE(hang, nullptr);
  Lower(hang);
  rig.Frames(120);  // hanging at the rope's length, still swinging from the kick
  const CCollision* sphere = hang->GetCollisionMgr().GetVolume(1);
  ASSERT_NE(sphere, nullptr);
  test::CollisionActor body{0, {{COLLISION_ENTRY_PUSH, test::Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
  body.manager.mPushWeight = 0;
  body.Activate(0);
  float swung = 0.0f;
  float carried = 0.0f;
  for (int f = 0; f < 10; ++f) {
    // Resting 1 deep on the top of the bob's sphere as it stood in the last frame.
    const SSphere& top = sphere->mWorld.sphere;
    body.Place(0, top.centre.x, top.centre.y + top.radius + 49.0f, top.centre.z);
    const FVECTOR before = hang->GetBob();
    rig.room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    body.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    swung += std::hypot(hang->GetBob().x - before.x, hang->GetBob().z - before.z);
    carried += std::hypot(body.Moved().x, body.Moved().z);
  }
  ASSERT_GT(swung, 2.0f) << "the bob swings";
  EXPECT_GT(carried, swung * 0.5f) << "the body rides along";
}

// While the bob hangs at the rope's length every rope link is held at 10 (the rope pulls
// straight); once broken, at 120 (it hangs loose); a slack rope keeps its links' own lengths.
TEST_F(CStageSetHangTest, TheRopeLinksFollowTheBob) {
  CStageSetHang* hang = Make("length 800 distance 300 time 100000");
  ASSERT_NE(hang, nullptr);
  Lower(hang);
  ASSERT_EQ(hang->GetState(), SSHANG_LOWERED);
  int taut = 0;
  for (int f = 0; f < 120; ++f) {
    rig.Frame();
    const FVECTOR bob = hang->GetBob();
    const float dy = bob.y - hang->GetAnchorY();
    const float d = std::sqrt(bob.x * bob.x + dy * dy + bob.z * bob.z);
    const bool held = std::fabs(d - 808.0f) < 0.05f;  // pulled back to 1.01 x the length
    const CClothSim1D& rope = hang->GetRope();
    taut += held ? 1 : 0;
    EXPECT_EQ(rope.mFixedLength, held ? 1 : 0) << f;
    if (held) {
      EXPECT_EQ(rope.mSpacing, 10.0f) << f;
    }
  }
  EXPECT_GT(taut, 0);

  const FVECTOR at{0.0f, -2000.0f, 100.0f, 1.0f};
  const SAttackStatus blow = Hit(5000.0f);
  hang->Damage(&blow, nullptr, &at);
  hang->Damage(&blow, nullptr, &at);
  ASSERT_EQ(hang->GetState(), SSHANG_BROKEN);
  rig.Frame();
  EXPECT_EQ(hang->GetRope().mFixedLength, 1);
  EXPECT_EQ(hang->GetRope().mSpacing, 120.0f);
}

// The lamp's light reaches farther the more it is damaged: its range (the distance within which
// the light manager takes it) is 1/(40000 level^2) as an inverse square, none at level 0.
TEST_F(CStageSetHangTest, TheLightGrowsWithTheDamageLevel) {
  CStageSetHang* hang = Make("color 10 20 30 time 100000");
  ASSERT_NE(hang, nullptr);
  const SLightParam& param = hang->GetLightParam();
  EXPECT_EQ(param.startColor[0], 10);
  EXPECT_EQ(param.startColor[1], 20);
  EXPECT_EQ(param.startColor[2], 30);
  EXPECT_EQ(param.endColor[0], 90);  // the rest of the block stays
  EXPECT_EQ(param.duration, 30.0f);

  // The room's light manager, its dynamic lights registered afresh every frame.
  CLightMgr lights;
  CLightMgr* const previous = gAppli.mpLightMgr;
  gAppli.mpLightMgr = &lights;
  auto frame = [&] {
    lights.mDynamicLights.RemoveAll();
    rig.Frame();
  };
  // The strength the objects' search gives the lamp `away` from its light along x (0: not taken).
  auto seen = [&](float away) {
    const float* light = hang->GetLight().mBlock.position;
    const FVECTOR at{light[0] + away, light[1], light[2], 1.0f};
    const SLightEntry* entries = lights.Search(&at, LIGHT_SEARCH_TYPE2 | LIGHT_SEARCH_DYNAMIC, nullptr);
    for (int i = 0; i < LIGHT_ENTRY_COUNT; ++i) {
      if (entries[i].color[0] == 10.0f && entries[i].color[1] == 20.0f && entries[i].color[2] == 30.0f) {
        return entries[i].strength;
      }
    }
    return 0.0f;
  };

  RunTo(hang, SSHANG_RAISED, 400);
  rig.room->event.SetFlag(kTrigger);
  for (int i = 0; i < 300 && !(hang->GetState() == SSHANG_LOWERED && hang->GetAnchorY() <= hang->GetPostY()); ++i) {
    frame();
  }
  frame();
  ASSERT_EQ(hang->GetState(), SSHANG_LOWERED);
  EXPECT_EQ(hang->GetLevel(), 0);
  EXPECT_EQ(hang->GetLight().mBlock.selection, std::numeric_limits<float>::infinity());
  EXPECT_EQ(seen(100.0f), 0.0f);

  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  const std::vector<std::pair<float, int>> levels = {{200.0f, 0}, {1.0f, 1}, {200.0f, 2}, {200.0f, 3}, {200.0f, 4}};
  for (const auto& [power, level] : levels) {
    const SAttackStatus blow = Hit(power);
    hang->Damage(&blow, nullptr, &at);
    frame();
    EXPECT_EQ(hang->GetLevel(), level) << hang->GetVitality();
  }
  EXPECT_FLOAT_EQ(hang->GetLight().mBlock.selection, 1.0f / 640000.0f);
  EXPECT_FLOAT_EQ(seen(500.0f), 1.0f - 500.0f * 500.0f / 640000.0f);
  EXPECT_EQ(seen(900.0f), 0.0f);

  lights.mDynamicLights.RemoveAll();
  gAppli.mpLightMgr = previous;
}


// The second pendulum of a pair ends first: the first forgets it, reads nothing of it, and at its
// own end leaves a later pendulum (perhaps in the second's memory) alone.
TEST_F(CStageSetHangTest, APartnerThatEndsFirstIsForgottenAndTheNextPendulumIsLeftAlone) {
  CStageSetHang2* first = MakePair();
  ASSERT_NE(first, nullptr);
  CStageSetHang2* second = first->GetChild();
  ASSERT_NE(second, nullptr);
  rig.Frames(2);
  second->RequestKill();
  rig.Frames(3);
  ASSERT_TRUE(CWorkRef::Of(second).IsEmpty()) << "the second pendulum's work is freed";
  EXPECT_EQ(first->GetChild(), nullptr);
  ASSERT_TRUE(rig.Read("# GAME # SET 7 HANG model 0 pos 0 0 0 #", Models()));
  CStageSetHang* stranger = nullptr;
  for (CStageSet* set : StageSetRig::Sets()) {
    if (dynamic_cast<CStageSetHang2*>(set) == nullptr && dynamic_cast<CStageSetHang*>(set) != nullptr) {
      stranger = dynamic_cast<CStageSetHang*>(set);
    }
  }
  ASSERT_NE(stranger, nullptr);
  rig.Frames(2);
  EXPECT_FALSE(first->IsGone()) << "the first swings on alone";
  first->RequestKill();
  rig.Frames(1);
  EXPECT_FALSE(stranger->IsGone()) << "the first's end leaves the later pendulum alone";
}

TEST_F(CStageSetHangTest, PairBreaksOnlyByContactWithBothLowered) {
  CStageSetHang2* first = MakePair("distance 200 time 100000");
  ASSERT_NE(first, nullptr);
  CStageSetHang2* second = first->GetChild();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetBob().y, -1000.0f);
  EXPECT_EQ(first->GetLightParam().startColor[0], 90);
  EXPECT_EQ(first->GetLightParam().startColor[2], 255);
  RunTo(first, SSHANG_RAISED, 400);
  RunTo(second, SSHANG_RAISED, 400);

  // Only the first lowered: contact does nothing.
  rig.room->event.SetFlag(kTrigger);
  rig.Frames(20);
  ASSERT_EQ(first->GetState(), SSHANG_LOWERED);
  EXPECT_EQ(second->GetState(), SSHANG_RAISED);
  const SAttackStatus blow = Hit(5000.0f);
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  first->Damage(&blow, nullptr, &at);
  EXPECT_EQ(first->GetVitality(), SSHANG_VITALITY);
  CCollision* body = first->GetCollisionMgr().GetVolume(0);
  ASSERT_NE(body, nullptr);
  body->mResult |= 0x10000;
  rig.Frame();
  EXPECT_EQ(first->GetState(), SSHANG_LOWERED);

  // Lowered too, the second swings into the first: both break at once.
  rig.room->event.SetFlag(kTrigger2);
  sounds.played.clear();
  for (int i = 0; i < 120 && first->GetState() != SSHANG_BROKEN; ++i) rig.Frame();
  ASSERT_EQ(first->GetState(), SSHANG_BROKEN);
  EXPECT_EQ(second->GetState(), SSHANG_BROKEN);
  EXPECT_EQ(first->GetAnchorY(), first->GetPostY() + 200.0f);
  EXPECT_TRUE(rig.room->event.IsFlag(kBroken));
  EXPECT_EQ(Played(62), 1);
  rig.Frames(20);
  EXPECT_EQ(Find<CStageSetHang2>(), nullptr);
}

TEST_F(CStageSetHangTest, RemovingTheFirstOfAPairRemovesTheSecond) {
  CStageSetHang2* first = MakePair();
  ASSERT_NE(first, nullptr);
  rig.Frames(3);
  first->RequestKill();
  rig.Frames(3);
  EXPECT_EQ(Find<CStageSetHang2>(), nullptr);
}

}  // namespace
