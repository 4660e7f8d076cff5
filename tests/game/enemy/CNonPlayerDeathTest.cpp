#include "game/enemy/CNonPlayerDeath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/FakeRoom.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"

namespace {

// A rig enemy of 39 joints in a room with a FakePlayer, the reactions' effect data registered,
// after its first frame.
class CNonPlayerDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.RegisterEffects({{2, 75},   {3, 105}, {1, 42},  {3, 42},  {3, 499}, {3, 389}, {3, 672}, {3, 346},
                           {3, 412},  {0, 32},  {3, 15},  {2, 13},  {3, 132}, {3, 315}, {3, 317}, {3, 220},
                           {3, 712},  {3, 713}, {3, 233}, {3, 26},  {3, 290}, {3, 319}, {0, 302}});
    record = rigs::EnemyRecord(0, 100.0f, 0.0f, 200.0f);
    enemy = rigs::RigEnemy::Create(&record, &package);
    ASSERT_NE(enemy, nullptr);
    room.enemySets.AddEnemy(enemy);
    world.Frames(1);
  }

  const FMATRIX* Joint(int j) const { return enemy->mpJointWork[j]->mpWorld; }
  // The frames until the predicate holds (at most `limit`); -1 when it never does.
  template <class Pred>
  int FramesUntil(Pred done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      world.Frames(1);
      if (done()) return n;
    }
    return -1;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage package{rigs::PackageOf(39)};
  SEnemyCreateData record{};
  rigs::RigEnemy* enemy = nullptr;
};

FVECTOR Row(const FMATRIX& m, int r) {
  FVECTOR v{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f};
  Vu0Normalize(&v, &v);
  return v;
}
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
void ExpectSameMatrix(const FMATRIX& a, const FMATRIX& b, const char* what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-3f) << what << " [" << r << "][" << c << "]";
  }
}

// The collision frame's carry turns the facing by its own rotation: none leaves every yaw
// exactly as it was, a quarter turn about the vertical adds a quarter turn.
TEST_F(CNonPlayerDeathTest, TheCarryTurnsTheYawByItsRotationOnly) {
  FMATRIX quarter{};
  quarter.m[0][2] = -1.0f;  // x goes to -z
  quarter.m[1][1] = 1.0f;
  quarter.m[2][0] = 1.0f;   // z goes to +x
  quarter.m[3][3] = 1.0f;
  for (const uint16_t yaw : {uint16_t{256}, uint16_t{1792}, uint16_t{0x4100}, uint16_t{0x8000}, uint16_t{0xC0FF}}) {
    enemy->SetYaw16(yaw);
    Vu0UnitMatrix(&enemy->mCollision.mCorrection[0]);
    enemy->PostMove();
    EXPECT_EQ(GetEnemyYaw(enemy), yaw) << "no rotation, yaw " << yaw;
    enemy->mCollision.mCorrection[0] = quarter;
    enemy->PostMove();
    EXPECT_EQ(GetEnemyYaw(enemy), static_cast<uint16_t>(yaw + 0x4000)) << "quarter turn, yaw " << yaw;
  }
}

// The post-move step carries every joint by the product with the carry matrix, to the bit,
// whatever the carry (none, a pure move, a turn) and whatever the joint holds (+0, -0, a
// subnormal, an infinity, a row with a w).
TEST_F(CNonPlayerDeathTest, TheCarryTakesEveryJointByTheFullProductToTheBit) {
  FMATRIX none;
  Vu0UnitMatrix(&none);
  FMATRIX move = none;
  move.m[3][0] = 12.5f;
  move.m[3][1] = -0.0f;
  move.m[3][2] = 3.0e-3f;
  FMATRIX far = move;
  far.m[3][1] = std::numeric_limits<float>::infinity();
  FMATRIX turn{};
  turn.m[0][2] = -1.0f;
  turn.m[1][1] = 1.0f;
  turn.m[2][0] = 1.0f;
  turn.m[3][0] = 4.0f;
  turn.m[3][3] = 1.0f;
  const float specials[] = {0.1f, -0.0f, 1.0e-40f, std::numeric_limits<float>::infinity(), -7.0f};
  const FMATRIX* carries[] = {&none, &move, &far, &turn};
  for (int k = 0; k < 4; ++k) {
    const FMATRIX* carry = carries[k];
    for (const float special : specials) {
      std::vector<FMATRIX> expected(NPD_JOINT_MAX);
      for (int j = 0; j < NPD_JOINT_MAX; ++j) {
        FMATRIX world{};
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) world.m[r][c] = static_cast<float>(r * 4 + c + 1) * 0.25f - 1.5f;
        }
        world.m[3][0] = 100.0f + static_cast<float>(j);
        world.m[3][1] = 50.0f;
        world.m[3][2] = -20.0f;
        world.m[3][3] = 1.0f;
        world.m[(j % 15) / 4][(j % 15) % 4] = special;
        *enemy->mpJointWork[j]->mpWorld = world;
        Vu0MulMatrix(&expected[static_cast<size_t>(j)], carry, &world);
        expected[static_cast<size_t>(j)].m[3][3] = 1.0f;
      }
      enemy->mCollision.mCorrection[0] = *carry;
      enemy->PostMove();
      for (int j = 0; j < NPD_JOINT_MAX; ++j) {
        EXPECT_EQ(std::memcmp(Joint(j), &expected[static_cast<size_t>(j)], sizeof(FMATRIX)), 0)
            << "joint " << j << ", special " << special << ", carry " << k;
      }
    }
  }
}

TEST_F(CNonPlayerDeathTest, EffectReactionsMakeTheirEffectOnTheirJointInTheirSlot) {
  enum How { FREE, ON, FOLLOW };
  struct Effect {
    int kind, no;
    How how;
    int joint;
    int mode;  // 0 whole matrix, 1 position only
  };
  const struct {
    int type;
    std::vector<Effect> effects;
    int slot;  // the kept slot of the last effect, -1 none
  } cases[] = {
      {0, {{2, 75, FOLLOW, 5, 0}}, 1},
      {1, {{3, 105, FREE, -1, 0}}, -1},
      {3, {{1, 42, ON, 1, 1}, {3, 42, ON, 1, 1}}, -1},
      {21, {{3, 499, ON, 1, 0}}, -1},
      {24, {{3, 389, FOLLOW, 9, 0}}, 3},
      {30, {{3, 672, FOLLOW, 36, 0}}, 6},
      {36, {{3, 346, FOLLOW, 36, 1}}, 7},
      {38, {{3, 346, FOLLOW, 36, 1}}, 9},
      {43, {{3, 412, FOLLOW, 1, 0}}, -1},
      {102, {{0, 32, FREE, -1, 0}}, -1},
      {104, {{3, 15, ON, 2, 0}, {2, 13, FOLLOW, 2, 0}}, -1},
      {105, {{3, 132, ON, 9, 0}}, -1},
      {200, {{3, 315, ON, 4, 0}, {0, 32, ON, 5, 1}, {0, 32, ON, 21, 1}}, -1},
      {202, {{3, 317, ON, 7, 0}, {3, 317, ON, 8, 0}, {0, 32, ON, 7, 1}, {0, 32, ON, 8, 1}, {0, 32, ON, 9, 1}}, -1},
  };
  const FVECTOR arg{7.0f, 8.0f, 9.0f, 1.0f};
  for (const auto& c : cases) {
    rigs::EffectEnv::EndAllWorks();
    SetUp();
    enemy->SetReaction(c.type, &arg);
    const rigs::MadeEffect* last = nullptr;
    std::vector<rigs::MadeEffect> made = rigs::EnemyWorld::Effects();
    for (const rigs::MadeEffect& m : made) {
      if (c.slot >= 0 && enemy->GetKept(c.slot) == m.work) last = &m;
    }
    if (c.slot >= 0) {
      EXPECT_NE(last, nullptr) << "type " << c.type << " keeps its effect";
    }
    // Works of different kinds live in different lists: compare in one order.
    auto order = [](int kind, int no, const FMATRIX* a, const FMATRIX* b) { return std::tuple(kind, no, a, b); };
    std::sort(made.begin(), made.end(), [&](const rigs::MadeEffect& x, const rigs::MadeEffect& y) {
      return order(x.kind, x.no, x.follows, x.startsOn) < order(y.kind, y.no, y.follows, y.startsOn);
    });
    std::vector<Effect> expected = c.effects;
    auto matrixOf = [&](const Effect& e, How how) { return e.how == how && e.joint >= 0 ? Joint(e.joint) : nullptr; };
    std::sort(expected.begin(), expected.end(), [&](const Effect& x, const Effect& y) {
      return order(x.kind, x.no, matrixOf(x, FOLLOW), matrixOf(x, ON)) < order(y.kind, y.no, matrixOf(y, FOLLOW), matrixOf(y, ON));
    });
    ASSERT_EQ(made.size(), c.effects.size()) << "type " << c.type;
    for (size_t i = 0; i < made.size(); ++i) {
      const Effect& e = expected[i];
      EXPECT_EQ(made[i].kind, e.kind) << "type " << c.type << " #" << i;
      EXPECT_EQ(made[i].no, e.no) << "type " << c.type << " #" << i;
      const FMATRIX* joint = e.joint >= 0 ? Joint(e.joint) : nullptr;
      EXPECT_EQ(made[i].follows, e.how == FOLLOW ? joint : nullptr) << "type " << c.type << " #" << i;
      EXPECT_EQ(made[i].startsOn, e.how == ON ? joint : nullptr) << "type " << c.type << " #" << i;
      if (e.how == FOLLOW) {
        EXPECT_EQ(made[i].followMode, e.mode) << "type " << c.type;
      }
      if (e.how == ON) {
        EXPECT_EQ(made[i].startMode, e.mode) << "type " << c.type;
      }
    }
  }
}

// The dust of reaction 11 is kept in slot 2 until reaction 12 (the skid's puff, itself not kept)
// or reaction 18 ends it. The parameter: the ending reaction and the 3/274 puffs it leaves.
class CNonPlayerDustEndTest : public CNonPlayerDeathTest,
                              public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CNonPlayerDustEndTest, TheDustKeptInSlotTwoEnds) {
  const auto [end, puffs] = GetParam();
  world.RegisterEffects({{2, 152}, {3, 274}});
  enemy->SetReaction(11, nullptr);
  CWork* dust = enemy->GetKept(2);
  ASSERT_NE(dust, nullptr);
  enemy->SetReaction(end, nullptr);
  EXPECT_EQ(enemy->GetKept(2), nullptr);
  EXPECT_EQ(dust->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  int made = 0;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) made += e.kind == 3 && e.no == 274 ? 1 : 0;
  EXPECT_EQ(made, puffs);
}

INSTANTIATE_TEST_SUITE_P(Reactions, CNonPlayerDustEndTest, ::testing::Values(std::pair{12, 1}, std::pair{18, 0}));

TEST_F(CNonPlayerDeathTest, TheAuraIsKeptOnceAndItsEndLeavesTheShortOffEffect) {
  auto count = [](int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.no == no;
    return n;
  };
  enemy->SetReaction(5000, nullptr);
  enemy->SetReaction(5000, nullptr);
  EXPECT_EQ(count(712), 1) << "one aura";
  EXPECT_EQ(count(220), 1) << "one flash";
  EXPECT_NE(enemy->GetKept(4), nullptr);
  enemy->SetReaction(5001, nullptr);
  EXPECT_EQ(count(712), 0);
  EXPECT_EQ(count(233), 1) << "the off effect";
  EXPECT_EQ(enemy->GetKept(4), nullptr);
  enemy->SetReaction(5001, nullptr);
  EXPECT_EQ(count(233), 1) << "no aura: nothing";

  enemy->mId = 24;
  enemy->SetReaction(5000, nullptr);
  EXPECT_EQ(count(713), 1) << "enemy id 24's aura";
}

// A kept effect may end on its own while the enemy does not run (its list paused): the enemy
// forgets it without reading its memory, and leaves the next effect made there alone.
TEST_F(CNonPlayerDeathTest, AKeptEffectThatEndsFirstIsForgottenAndItsMemorysNextEffectIsLeftAlone) {
  enemy->SetReaction(5000, nullptr);
  CWork* aura = enemy->GetKept(4);
  ASSERT_NE(aura, nullptr);
  const int list = enemy->GetListIndex();
  ASSERT_NE(aura->GetListIndex(), list);
  struct Paused {
    explicit Paused(int l) : list(l) { gWorkMove.SetPause(list, false); }
    ~Paused() { gWorkMove.ClearPause(list); }
    int list;
  };
  CEffectBase* stranger = nullptr;
  {
    Paused paused(list);
    aura->RequestKill();
    world.Frames(2);
    ASSERT_TRUE(CWorkRef::Of(aura).IsEmpty()) << "the aura's work is freed";
    stranger = CEffectBase::CreateLink(EFFECT_KIND_VALUE, 712, nullptr, EFFECT_LINK_WHOLE, 0);
    ASSERT_NE(stranger, nullptr);
    world.Frames(1);
  }
  world.Frames(1);
  EXPECT_EQ(enemy->GetKept(4), nullptr);
  enemy->SetReaction(5001, nullptr);
  EXPECT_FALSE(stranger->IsGone()) << "the off reaction finds no aura to end";
  stranger->RequestKill();
}

// Reaction 8 faces the camera: its effect 100 from the enemy toward the camera's eye and 100 up,
// its Z axis along the camera's line of sight. The enemy stands at the eye's height, the eye
// (0, 100, -1000) looks along +z.
TEST_F(CNonPlayerDeathTest, Reaction8PutsItsEffectBetweenTheEnemyAndTheCamera) {
  world.RegisterEffects({{3, 70}});
  enemy->mPos = FVECTOR{100.0f, 100.0f, 200.0f, 1.0f};
  enemy->SetReaction(8, nullptr);
  const std::vector<rigs::MadeEffect> made = rigs::EnemyWorld::Effects();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(std::make_pair(made[0].kind, made[0].no), std::make_pair(3, 70));
  EXPECT_EQ(made[0].follows, nullptr);
  EXPECT_EQ(made[0].startsOn, nullptr);
  const FMATRIX& m = made[0].work->mMatrix;
  // toward the eye: (-100, 0, -1200) / 1204.16
  EXPECT_NEAR(m.m[3][0], 100.0f - 8.3045f, 1e-3f);
  EXPECT_NEAR(m.m[3][1], 200.0f, 1e-3f);
  EXPECT_NEAR(m.m[3][2], 200.0f - 99.6546f, 1e-3f);
  const FVECTOR z = Row(m, 2);
  EXPECT_NEAR(z.x, 0.0f, 1e-5f);
  EXPECT_NEAR(z.y, 0.0f, 1e-5f);
  EXPECT_NEAR(z.z, 1.0f, 1e-5f);
}

// The ground probe picks each reaction's water effect over a floor of attribute 11 and its dry one
// over any other floor or without scenery; reaction 11 keeps its dry generator in rooms 2 and 11;
// reactions 10 to 12 show nothing for enemy ids 24 and 25.
TEST_F(CNonPlayerDeathTest, TheGroundProbeChoosesTheWaterEffectsOverWater) {
  world.RegisterEffects({{3, 273}, {3, 283}, {3, 274}, {3, 284}, {3, 281}, {3, 285}, {0, 44},  {3, 210}, {3, 288},
                         {3, 289}, {3, 282}, {2, 152}, {2, 153}, {3, 623}, {3, 846}, {3, 848}, {3, 849}});
  enum Ground { NONE, DRY, WATER };
  auto ground = [&](Ground g) {
    if (g == NONE) return;  // the room starts without scenery: the first case
    formats::GridSpec grid;  // 0..1000 on every axis, the enemy at (100, 0, 200)
    grid.polygons = formats::FloorQuad(0, 0, 1000, 1000, 0, 0, g == WATER ? 11 : 3);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  };
  using Made = std::pair<int, int>;
  auto made = [](const std::vector<rigs::MadeEffect>& before) {
    std::vector<Made> out;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
      const bool old = std::any_of(before.begin(), before.end(), [&](const rigs::MadeEffect& b) { return b.work == e.work; });
      if (!old) out.emplace_back(e.kind, e.no);
    }
    return out;
  };
  const struct {
    int type;
    Made dry, water;
  } rows[] = {
      {10, {3, 273}, {3, 283}}, {11, {2, 152}, {2, 153}}, {12, {3, 274}, {3, 284}}, {13, {3, 281}, {3, 285}},
      {14, {0, 44}, {3, 210}},  {15, {3, 288}, {3, 289}}, {17, {3, 282}, {3, 285}}, {19, {2, 152}, {2, 153}},
      {27, {3, 623}, {3, 846}}, {35, {3, 848}, {3, 849}},
  };
  const struct {
    Ground ground;
    int room;
    bool water11;  // reaction 11 takes its water number
  } grounds[] = {{NONE, 3, false}, {DRY, 3, false}, {WATER, 3, true}, {WATER, 2, false}, {WATER, 11, false}};
  for (const auto& g : grounds) {
    ground(g.ground);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, g.room);
    for (const auto& r : rows) {
      const bool water = g.ground == WATER && (r.type != 11 || g.water11);
      const auto before = rigs::EnemyWorld::Effects();
      enemy->SetReaction(r.type, nullptr);
      EXPECT_EQ(made(before), std::vector<Made>{water ? r.water : r.dry})
          << "type " << r.type << " ground " << g.ground << " room " << g.room;
    }
  }
  ground(WATER);
  for (const int id : {24, 25}) {
    enemy->mId = static_cast<uint8_t>(id);
    for (const int type : {10, 11, 12}) {
      const auto before = rigs::EnemyWorld::Effects();
      enemy->SetReaction(type, nullptr);
      EXPECT_TRUE(made(before).empty()) << "type " << type << " id " << id;
    }
  }
}

TEST_F(CNonPlayerDeathTest, UnlistedTypesDoNothing) {
  AssertRecorder asserts;
  for (const int type : {5, 7, 20, 32, 45, 60, 101, 107, 207, 3001, -2}) {
    enemy->SetReaction(type, nullptr);
    EXPECT_TRUE(rigs::EnemyWorld::Effects().empty()) << type;
  }
  EXPECT_EQ(asserts.Count(), 0u);
  for (int s = 0; s < NPD_SEQ_COUNT; ++s) EXPECT_FALSE(enemy->IsSequenceActive(s));
  EXPECT_TRUE(enemy->drops.empty());
}

TEST_F(CNonPlayerDeathTest, Reaction994RewardsAtRank4AndLeavesTheLiveListAtOnce) {
  room.player->GetStylishCount()->mRank = 1;
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  enemy->SetReaction(994, nullptr);
  ASSERT_EQ(enemy->drops.size(), 1u);
  EXPECT_EQ(enemy->drops[0].rank, 4);
  EXPECT_EQ(enemy->drops[0].amount, 100u) << "the maximum vitality";
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_RUNNING) << "it stays until its class removes it";
}

TEST_F(CNonPlayerDeathTest, DeathsRewardAndRemoveOnTheirFrameAtTheWorkRate) {
  const struct {
    int reaction;
    float rate;
    int rewardFrame, removeFrame;
  } cases[] = {{999, 1.0f, 21, 61}, {995, 1.0f, 31, 121}, {999, 0.5f, 41, 121}};
  for (const auto& c : cases) {
    rigs::EffectEnv::EndAllWorks();
    SetUp();
    rigs::EnemyWorld::SetRate(c.rate);
    enemy->SetReaction(c.reaction, nullptr);
    EXPECT_EQ(enemy->mAttacker, 0) << "the first player attacked";
    const int reward = FramesUntil([&] { return !enemy->drops.empty(); }, 400);
    EXPECT_EQ(reward, c.rewardFrame) << c.reaction << " at rate " << c.rate;
    const int removed = FramesUntil([&] { return enemy->GetLifeState() != WORK_STATE_RUNNING; }, 400);
    EXPECT_EQ(reward + removed, c.removeFrame) << c.reaction << " at rate " << c.rate;
    EXPECT_EQ(room.enemySets.GetLiveCount(), 0) << "removal leaves the live list";
    rigs::EnemyWorld::SetRate(1.0f);
  }
}

TEST_F(CNonPlayerDeathTest, APartGroupsFadeReachesTheDrawnModelThenHidesIt) {
  // The burst starts group 0 (parts 6, 9, 15) on its first frame: drawn at alpha 128, then 64,
  // then hidden; the draw's reset of the model's alpha does not undo the group's.
  enemy->SetReaction(999, nullptr);
  CModel* model = enemy->mDrawBody.GetModel();
  world.Frames(1);
  for (const int part : {6, 9, 15}) {
    EXPECT_EQ(model->GetPart(part)->alpha, 128) << part;
    EXPECT_NE(model->GetPart(part)->flags & MDL_PART_SEMI, 0u) << part;
  }
  EXPECT_EQ(model->GetPart(7)->flags & MDL_PART_SEMI, 0u) << "group 1 starts 5 frames later";
  world.Frames(1);
  for (const int part : {6, 9, 15}) EXPECT_EQ(model->GetPart(part)->alpha, 64) << part;
  world.Frames(1);
  for (const int part : {6, 9, 15}) EXPECT_FALSE(model->IsPartVisible(part)) << part;
}

TEST_F(CNonPlayerDeathTest, TheShatterDeathRewardsAtOnceAndEndsOnItsHundredthCall) {
  enemy->SetReaction(1000, nullptr);
  EXPECT_EQ(enemy->mFlyParam.options, 1u << 24);
  EXPECT_NEAR(enemy->mFlyTarget.y, 100.0f, 1e-3f);
  EXPECT_NEAR(enemy->mFlyTarget.z, 200.0f - 300.0f, 1e-2f) << "behind the player's back: yaw 0 + 0x8000";
  world.Frames(1);
  EXPECT_EQ(enemy->drops.size(), 1u);
  world.Frames(99);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_RUNNING);
  world.Frames(1);
  EXPECT_NE(enemy->GetLifeState(), WORK_STATE_RUNNING);
}

// The shatter death draws its pieces in their parts' places: the body stays drawn with the
// shattered parts shown while their pieces fly, and only the parts that could not start are hidden.
TEST_F(CNonPlayerDeathTest, TheShatterDeathsPiecesAreDrawnInTheirPartsPlaces) {
  enemy->SetReaction(1000, nullptr);
  world.Frames(4);  // prepared, started and stepping
  CModel* model = enemy->mDrawBody.GetModel();
  EXPECT_NE(model->mFlags & MDL_FLAG_DRAWN, 0u) << "the body is still drawn";
  int started = 0;
  for (int k = 0; k < NPD_CRUSH_PARTS; ++k) {
    SCOPED_TRACE(k);
    const uint32_t flags = model->GetPart(k)->flags;
    if (enemy->mCrushStarted[k] != 0) {
      ++started;
      EXPECT_NE(flags & MDL_PART_VISIBLE, 0u);
      EXPECT_NE(flags & MDL_PART_CRUSH, 0u) << "its pieces fly";
    } else {
      EXPECT_EQ(flags & MDL_PART_VISIBLE, 0u) << "a part that cannot break stays hidden";
    }
  }
  EXPECT_GT(started, 0);
  for (int k = NPD_CRUSH_PARTS; k < model->GetPartNum(); ++k) EXPECT_FALSE(model->IsPartVisible(k)) << k;
}

TEST_F(CNonPlayerDeathTest, AHitSwingWeighsNineStepsAndStopsOnTheTenth) {
  enemy->StartHitSwing(1);
  std::vector<float> weights;
  for (int i = 0; i < 10; ++i) {
    world.Frames(1);
    weights.push_back(enemy->mSwing[0].cns.mAimWeight);
  }
  for (int i = 0; i < 9; ++i) EXPECT_GT(weights[i], 0.0f) << i;
  EXPECT_NEAR(weights[8], 0.0004f, 0.0002f);
  EXPECT_EQ(weights[9], 0.0f);
  EXPECT_EQ(enemy->mSwing[0].active, 0);
  EXPECT_EQ(enemy->mSwing[1].active, 0) << "which 1 starts only the first";
}

// The swing on joint 2 aims the joint at 400 along its own y and 50 back (its primary axis, x
// here, turns toward that point) by the swing's weight, and gives it back to its motion once the
// swing has stopped.
TEST_F(CNonPlayerDeathTest, TheSwingConstraintsSitOnJoints2And14AndBendThemOnlyWhileSwinging) {
  EXPECT_EQ(enemy->mpJointWork[2]->mpConstraint, &enemy->mSwing[0].cns);
  EXPECT_EQ(enemy->mpJointWork[14]->mpConstraint, &enemy->mSwing[1].cns);
  const FMATRIX rest2 = *Joint(2);
  FVECTOR target;
  const FVECTOR aim{0.0f, 400.0f, -50.0f, 1.0f};
  Vu0ApplyMatrix(&target, &rest2, &aim);
  FVECTOR toward{target.x - rest2.m[3][0], target.y - rest2.m[3][1], target.z - rest2.m[3][2], 0.0f};
  Vu0Normalize(&toward, &toward);
  ASSERT_NEAR(Dot(Row(rest2, 0), toward), 0.0f, 1e-4f) << "at rest the axis stands across the aim";

  // A move steps the swing after the motion: the bones take a step's weight on the next move.
  enemy->StartHitSwing(1);
  world.Frames(1);
  ExpectSameMatrix(*Joint(2), rest2, "joint 2 on the swing's first move");
  world.Frames(1);
  // Weight sin(0x4000 + 0x71C) = cos 10 degrees: the axis lies close to the aim.
  EXPECT_GT(Dot(Row(*Joint(2), 0), toward), 0.95f);
  world.Frames(8);
  ASSERT_EQ(enemy->mSwing[0].active, 0) << "stopped on its tenth step";
  world.Frames(1);
  ExpectSameMatrix(*Joint(2), rest2, "joint 2 after the swing");
}

// The player's enemy step off the enemy (its first step point, the position, within the radius
// 100) starts both hit swings: joints 2 and 14 turn toward their swing targets on the next moves.
TEST_F(CNonPlayerDeathTest, ThePlayersStepOffTheEnemySwingsJoints2And14) {
  fake::PlayerData data;
  data.Give(room.player.get());
  CPlayer& player = *room.player;
  // The swing's aim on each joint: 400 along the joint's own y and 50 back.
  FVECTOR toward[2];
  const int joints[2] = {2, 14};
  for (int i = 0; i < 2; ++i) {
    const FMATRIX& rest = *Joint(joints[i]);
    FVECTOR target;
    const FVECTOR aim{0.0f, 400.0f, -50.0f, 1.0f};
    Vu0ApplyMatrix(&target, &rest, &aim);
    toward[i] = FVECTOR{target.x - rest.m[3][0], target.y - rest.m[3][1], target.z - rest.m[3][2], 0.0f};
    Vu0Normalize(&toward[i], &toward[i]);
    ASSERT_NEAR(Dot(Row(rest, 0), toward[i]), 0.0f, 1e-4f) << "joint " << joints[i] << " at rest";
  }

  player.SetAction(eActAirborne);
  player.mPos = FVECTOR{enemy->mPos.x, enemy->mPos.y + 60.0f, enemy->mPos.z, 1.0f};
  test::PlayerPad().Press(player, PAD_CROSS);
  ASSERT_TRUE(player.CheckEnemyStep());
  ASSERT_EQ(player.mAction, eActEnemyStep);
  world.Frames(2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(enemy->mSwing[i].active, 1) << "joint " << joints[i];
    EXPECT_GT(Dot(Row(*Joint(joints[i]), 0), toward[i]), 0.95f) << "joint " << joints[i];
  }
}

// What the class binds stays bound: its aim constraint in place of the swing on joint 2, its
// matrix constraint putting joint 22 on a matrix of its own.
TEST_F(CNonPlayerDeathTest, TheClassesConstraintsKeepTheirBones) {
  for (const CCnsMatrix& cns : enemy->mMatrixCns) {
    EXPECT_EQ(cns.mEnable, 1);
    EXPECT_EQ(cns.mMode, CNS_MATRIX_NORMAL);
  }
  EXPECT_EQ(enemy->mDirPos.mEnable, 1);
  enemy->mpJointWork[2]->mpConstraint = &enemy->mDirPos;
  CCnsMatrix& hold = enemy->mMatrixCns[0];
  hold.mMode = CNS_MATRIX_OWN;
  hold.mMatrix.m[3][0] = 11.0f;
  hold.mMatrix.m[3][1] = 22.0f;
  hold.mMatrix.m[3][2] = 33.0f;
  enemy->mpJointWork[22]->mpConstraint = &hold;
  world.Frames(2);
  EXPECT_EQ(enemy->mpJointWork[2]->mpConstraint, &enemy->mDirPos);
  EXPECT_EQ(enemy->mpJointWork[14]->mpConstraint, &enemy->mSwing[1].cns);
  EXPECT_EQ(std::make_tuple(Joint(22)->m[3][0], Joint(22)->m[3][1], Joint(22)->m[3][2]),
            std::make_tuple(11.0f, 22.0f, 33.0f));
}

// An optional model of three joints on joint 5 (bones of the class's own) with a cloth chain on
// its last two: the post-move step puts the model on its joint and runs the chain at the enemy's
// work speed.
TEST_F(CNonPlayerDeathTest, AnOptionalModelRidesItsJointAndItsChainRunsAtTheWorkSpeed) {
  rigs::EnemyPackage sub(rigs::PackageOf(3, false));
  ASSERT_TRUE(enemy->mDrawSub[0].SetModel(sub.Item(rigs::ENEMY_ITEM_MODEL), nullptr, 0));
  std::vector<CBone> own(3);
  CBone* bones[3] = {&own[0], &own[1], &own[2]};
  enemy->mDrawSub[0].AttachMotion(sub.Motions(), bones);
  // A slack chain in a sideways pull: it swings out along +x.
  const char* cloth = "ClothNum 1\nClothNo 0\nStiffness 0\nGravity 1 0 0\nBone 1 Y\nBone 2 Y\nEnd\n";
  EXPECT_EQ(enemy->mChain[0].LoadParam(bones, 3, cloth, 0), 0);
  enemy->mSubPresent[0] = 1;
  enemy->mSubJoint[0] = 5;

  rigs::EnemyWorld::SetRate(0.5f);
  world.Frames(1);
  EXPECT_EQ(enemy->mChain[0].mRate, 0.5f);
  const FMATRIX* root = bones[0]->mpWorld;
  EXPECT_EQ(std::make_tuple(root->m[3][0], root->m[3][1], root->m[3][2]),
            std::make_tuple(Joint(5)->m[3][0], Joint(5)->m[3][1], Joint(5)->m[3][2]))
      << "the model's root on joint 5";
  rigs::EnemyWorld::SetRate(1.0f);
  world.Frames(20);
  EXPECT_EQ(enemy->mChain[0].mRate, 1.0f);
  EXPECT_GT(bones[2]->mpWorld->m[3][0], Joint(5)->m[3][0] + 5.0f) << "the chain swung out";
  enemy->mSubPresent[0] = 0;
  enemy->mDrawSub[0].Release();
}

TEST_F(CNonPlayerDeathTest, MotionRequestsBeyondTheTableAreReportedAndChangeNothing) {
  AssertRecorder asserts;
  enemy->SetMotionA(2);
  EXPECT_EQ(enemy->mMotionNo, 2);
  for (const int index : {4, -1, 1000}) {
    enemy->SetMotionA(index);
    enemy->SetMotionB(index);
  }
  EXPECT_EQ(asserts.Count(), 6u);
  EXPECT_EQ(enemy->mMotionNo, 2);

  const float far[2] = {4.0f, 0.0f};
  enemy->SetReaction(3000, far);
  EXPECT_EQ(asserts.Count(), 7u);
  const float pair[2] = {3.9f, 5.0f};
  enemy->SetReaction(3000, pair);
  EXPECT_EQ(enemy->mMotionNo, 3) << "index truncated";
}

TEST_F(CNonPlayerDeathTest, ModelsShowAndHideByStateReactions) {
  enemy->SetReaction(902, nullptr);
  EXPECT_EQ(enemy->IsModelShown(), 0);
  enemy->SetReaction(903, nullptr);
  EXPECT_EQ(enemy->IsModelShown(), 1);
  enemy->SetReaction(2004, nullptr);
  EXPECT_EQ(enemy->IsModelShown(), 0);
  enemy->SetReaction(2000, nullptr);
  enemy->SetReaction(2001, nullptr);
  EXPECT_EQ(enemy->hook1, 1);
  EXPECT_EQ(enemy->hook2, 1);
  enemy->SetReaction(900, nullptr);
  EXPECT_EQ(enemy->mLockOnOn, 1);
  enemy->SetReaction(6009, nullptr);
  EXPECT_EQ(enemy->mLockOnOn, 0) << "death start";
  EXPECT_EQ(enemy->mCollision.mListMask, 0xFD);
  EXPECT_EQ(enemy->mCollision.mHitMask, 0x30000u);
}

TEST_F(CNonPlayerDeathTest, AnEnemyMoreThan1000BeyondTheSceneryRemovesItselfOnItsNextMove) {
  formats::GridSpec grid;  // 0..1000 on every axis
  grid.polygons = formats::FloorQuad(0, 0, 1000, 1000, 0);
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  enemy->mPos = FVECTOR{1999.0f, 500.0f, 500.0f, 1.0f};
  world.Frames(1);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_RUNNING);
  enemy->mPos = FVECTOR{2001.0f, 500.0f, 500.0f, 1.0f};
  world.Frames(1);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(enemy->com.Count("Think"), 2) << "the first two moves thought; the removing one does not";
}

// Reaction 27 over water also splashes: one enemy sound (52 of the enemy's kind 6) at the enemy;
// over dry ground it is silent.
TEST(CNonPlayerDeathSound, Reaction27SplashesOnlyOverWater) {
  rigs::SoundCapture sounds;  // before the world: the sound engine takes the game memory first
  rigs::EnemyWorld world;
  rigs::Room room;
  world.RegisterEffects({{3, 623}, {3, 846}});
  rigs::EnemyPackage package(rigs::PackageOf(23));
  const SEnemyCreateData record = rigs::EnemyRecord(0, 100.0f, 0.0f, 200.0f);
  rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
  ASSERT_NE(enemy, nullptr);
  for (const int attribute : {3, 11}) {
    formats::GridSpec grid;
    grid.polygons = formats::FloorQuad(0, 0, 1000, 1000, 0, 0, static_cast<uint16_t>(attribute));
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
    sounds.played.clear();
    enemy->SetReaction(27, nullptr);
    std::vector<int> banks;
    for (const rigs::PlayedSound& p : sounds.played) banks.push_back(p.bank);
    EXPECT_EQ(banks, attribute == 11 ? std::vector<int>{SND_BANK_ENEMY} : std::vector<int>{}) << "attribute " << attribute;
  }
  enemy->Kill();
}

TEST(CNonPlayerDeathBare, AnEnemyMovesAndDrawsBeforeItsClassBindsAnything) {
  rigs::EnemyWorld world;
  rigs::Room room;
  struct Bare : CNonPlayerDeath {};
  const SEnemyCreateData record = rigs::EnemyRecord(3);
  Bare* bare = CNonPlayerDeath::CreatePooled<Bare>(NPD_JOINT_REACHABLE, &record, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->mEnemyCreateData.EnemyID, 3);
  world.Frames(3);
  EXPECT_EQ(bare->GetLifeState(), WORK_STATE_RUNNING);
  bare->SetReaction(999, nullptr);
  world.Frames(61);
  EXPECT_EQ(bare->GetLifeState(), WORK_STATE_KILL_REQUESTED) << "no model: the burst still ends it";
}

// The burst and burn deaths tint colour layers 0 and 1 of the body alike (0xAABBGGRR words after
// the death's first frame); a third layer keeps its own.
TEST(CNonPlayerDeathTint, TheBurstAndBurnDeathsTintColourLayers0And1) {
  const struct {
    int reaction;
    uint32_t from, to;
  } cases[] = {
      {999, 0x8022242Bu, 0x6E546777u},  // 22 24 2B and 54 67 77, alphas 128 and 110
      {995, 0x003C4241u, 0x00617175u},  // 3C 42 41 and 61 71 75, alphas rising from 0
  };
  for (const auto& c : cases) {
    rigs::EnemyWorld world;
    rigs::Room room;
    rigs::EnemyPackageSpec spec = rigs::PackageOf(39);
    spec.palettes = 3;
    rigs::EnemyPackage package(spec);
    const SEnemyCreateData record = rigs::EnemyRecord(0, 100.0f, 0.0f, 200.0f);
    rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
    ASSERT_NE(enemy, nullptr);
    room.enemySets.AddEnemy(enemy);
    world.Frames(1);
    const CModel* model = enemy->mDrawBody.GetModel();
    ASSERT_NE(model->mpCluts, nullptr);
    ASSERT_EQ(model->mTextureNum, 3);
    const SMdlClut third = model->mpCluts[2];
    enemy->SetReaction(c.reaction, nullptr);
    world.Frames(1);
    for (int layer = 0; layer < 2; ++layer) {
      EXPECT_EQ(model->mpCluts[layer].from, c.from) << c.reaction << ", layer " << layer;
      EXPECT_EQ(model->mpCluts[layer].to, c.to) << c.reaction << ", layer " << layer;
    }
    EXPECT_EQ(model->mpCluts[2].from, third.from) << c.reaction;
    EXPECT_EQ(model->mpCluts[2].to, third.to) << c.reaction;
  }
}

TEST_F(CNonPlayerDeathTest, JointWorksBeyond22AreOnlyForTheReactions) {
  EXPECT_NE(enemy->GetJointWork(22), nullptr);
  EXPECT_EQ(enemy->GetJointWork(23), nullptr);
  EXPECT_EQ(enemy->GetJointWork(-1), nullptr);
  EXPECT_NE(enemy->GetJoint(36), nullptr);
}

TEST_F(CNonPlayerDeathTest, RootMotionFillsTheMoveVectorAndLeavesTheHeading) {
  EnemyRotation(enemy) = FVECTOR{0.0f, 1.25f, 0.0f, 0.0f};
  EnemyMove(enemy) = FVECTOR{9.0f, 9.0f, 9.0f, 9.0f};
  enemy->ApplyRootMotion();
  EXPECT_EQ(EnemyRotation(enemy).y, 1.25f);
  const FVECTOR root = enemy->GetMotionMove();
  EXPECT_EQ(std::make_tuple(EnemyMove(enemy).x, EnemyMove(enemy).y, EnemyMove(enemy).z),
            std::make_tuple(root.x, root.y, root.z));
}

}  // namespace

// ---- A life: made by the factory, hit through the collision frame, dead, rewarded, gone ----

rigs::EnemyPackage* gLifePackage = nullptr;

class EnemyLifeTest : public ::testing::Test {
 protected:
  static rigs::EnemyPackageSpec WithBody() {
    rigs::EnemyPackageSpec spec;
    spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};  // a defence sphere on joint 0
    spec.shapes = test::Sphere(50.0f);
    return spec;
  }
  void SetUp() override {
    gLifePackage = &package;
    classes.create[0] = [](SEnemyCreateData* r, void*) -> CNonPlayer* { return rigs::RigEnemy::Create(r, gLifePackage); };
  }
  void TearDown() override { gLifePackage = nullptr; }
  // One room frame: the collision frame opens, the player's attack and the works move, it
  // resolves, the works' post-move and draw.
  void Frame() {
    room.collisionGame.BeginFrame();
    player.manager.Update(0, 1.0f);
    world.MovePass();
    room.collisionGame.EndFrame();
    world.PostMoveAndDraw();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage package{WithBody()};
  SEnemyClassTable classes{};
  rigs::EnemyClassScope scope{classes};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(5.0f)}}, ACTOR_KIND_PLAYER};
};

// A slash of attack type 2 in material 3 (its rate above 100) on a body that takes hits: the slash
// spark and the material's first effect placed once on joint 1, its second effect and the turned
// mark of the class's table following joint 1.
TEST_F(EnemyLifeTest, AHitShowsItsMarksOnTheEnemysJoint) {
  world.RegisterEffects({{3, 28}, {3, 18}, {3, 303}, {3, 900}});
  SEnemyCreateData record = rigs::EnemyRecord(0, 0.0f, 0.0f, 0.0f);
  auto* enemy = dynamic_cast<rigs::RigEnemy*>(CFactoryEnemy().Create(&record, package.data()));
  ASSERT_NE(enemy, nullptr);
  enemy->markEffects[0] = {3, 0, 900};
  enemy->markRates[3] = 101.0f;
  const uint32_t quiet = enemy->mHitMark.GetCount();
  Frame();
  EXPECT_EQ(enemy->mHitMark.GetCount(), quiet + 1) << "one count a move";

  player.status.damage = 10.0f;
  player.status.attackClass = 3;
  player.status.sparkDirection = 2;
  player.Activate(0);
  Frame();
  ASSERT_EQ(enemy->com.Count("OnDeath"), 0);
  const FMATRIX* joint1 = enemy->jointMatrices[1];
  using Made = std::tuple<int, int, const FMATRIX*, const FMATRIX*>;  // kind, number, follows, starts on
  std::vector<Made> made;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) made.emplace_back(e.kind, e.no, e.follows, e.startsOn);
  EXPECT_EQ(made, (std::vector<Made>{{3, 28, nullptr, joint1},
                                     {3, 18, nullptr, joint1},
                                     {3, 303, joint1, nullptr},
                                     {3, 900, joint1, nullptr}}));
}

TEST_F(EnemyLifeTest, AHitThroughTheCollisionFrameKillsRewardsAndRemovesAFactoryEnemy) {
  SEnemyCreateData record = rigs::EnemyRecord(0, 0.0f, 0.0f, 0.0f);
  auto* enemy = dynamic_cast<rigs::RigEnemy*>(CFactoryEnemy().Create(&record, package.data()));
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1);
  Frame();
  EXPECT_EQ(enemy->com.Count("OnDeath"), 0) << "no attack yet";

  player.status.damage = 1000.0f;
  player.Activate(0);
  Frame();
  EXPECT_EQ(enemy->com.Count("OnDeath"), 1);
  EXPECT_TRUE(enemy->IsSequenceActive(NPD_SEQ_BURST)) << "the death reaction armed the burst";
  EXPECT_EQ(enemy->mCollision.mListMask, 0xFD) << "closed to further hits";

  for (int i = 0; i < 25 && enemy->drops.empty(); ++i) Frame();
  ASSERT_EQ(enemy->drops.size(), 1u) << "the kill reward";
  EXPECT_EQ(enemy->drops[0].amount, 100u);
  for (int i = 0; i < 60 && enemy->GetLifeState() == WORK_STATE_RUNNING; ++i) Frame();
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0) << "off the live list";
  EXPECT_EQ(enemy->com.Count("OnDeath"), 1);
}

namespace {

// ---- Character-table triggers, end to end ----

// An entry that plays a 20-frame motion and raises trigger set 0 once the motion passes frame 5:
// the class's move runs the tables (FollowGround), so the bytes appear on the move that steps past
// frame 5 - the sixth at rate 1, the eleventh at rate 0.5 - and the motion stands at that frame.
TEST(CNonPlayerDeathTable, TheMoveStepsTheMotionAndRaisesTheTablesTriggersOnTheirFrame) {
  const struct {
    float rate;
    int frame;
    float motionFrame;
  } cases[] = {{1.0f, 6, 6.0f}, {0.5f, 11, 5.5f}};
  for (const auto& c : cases) {
    rigs::EnemyWorld world;
    rigs::Room room;
    rigs::EnemyPackageSpec spec;
    spec.motions = {formats::EnemyMotion(spec.joints, 20.0f)};
    spec.table.groups = {{rigs::TriggerProgram(0, 0, 0, {1, 2, 3, 4, 5}, 5)}};
    spec.table.motionSets = {{formats::BothLayers(0)}};
    rigs::EnemyPackage package(spec);
    const SEnemyCreateData record = rigs::EnemyRecord(0);
    AssertRecorder asserts;
    rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
    ASSERT_NE(enemy, nullptr);
    enemy->SetMotionA(0);
    rigs::EnemyWorld::SetRate(c.rate);
    int raised = -1;
    for (int n = 1; n <= 30 && raised < 0; ++n) {
      world.Frames(1);
      if (enemy->mTable[0].GetTrigger(0, 0) != 0) raised = n;
    }
    EXPECT_EQ(raised, c.frame) << "rate " << c.rate;
    EXPECT_FLOAT_EQ(enemy->GetMotionFrame(), c.motionFrame) << "rate " << c.rate;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(enemy->mTable[0].GetTrigger(0, i), i + 1) << "rate " << c.rate;
      EXPECT_EQ(enemy->mTable[1].GetTrigger(0, i), i + 1) << "the second layer's table too, rate " << c.rate;
    }
    EXPECT_EQ(asserts.Count(), 0u);
    enemy->Kill();
  }
}

// The move's ground probe hands both character tables the floor below it: a footstep key of type
// 1 raises key flag 3 and plays the room's footstep sound 2 or 3 over a floor whose surface
// attribute is 3, and is silent over a surface of 0.
TEST(CNonPlayerDeathTable, AFootstepKeyPlaysOverTheFloorsSurface) {
  for (const uint16_t surface : {3, 0}) {
    SCOPED_TRACE(testing::Message() << "surface " << surface);
    rigs::SoundCapture sounds;  // before the world: the sound engine takes the game memory first
    rigs::EnemyWorld world;
    rigs::Room room;
    formats::GridSpec grid;  // 0..1000 on every axis
    grid.polygons = formats::FloorQuad(0, 0, 1000, 1000, 0, 0, surface);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
    rigs::EnemyPackageSpec spec;
    spec.motions = {formats::EnemyMotion(spec.joints, 20.0f)};
    spec.table.groups = {{formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0)}};
    spec.table.motionSets = {{formats::BothLayers(0, {formats::CharKey{'3', 0, 1, 0, 2, 0}})}};
    rigs::EnemyPackage package(spec);
    const SEnemyCreateData record = rigs::EnemyRecord(0, 100.0f, 0.0f, 200.0f);
    rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
    ASSERT_NE(enemy, nullptr);
    enemy->SetMotionA(0);
    int stepped = 0;
    for (int n = 0; n < 6; ++n) {
      world.Frames(1);
      stepped += enemy->mTable[0].GetKeyFlag(3) ? 1 : 0;
    }
    std::vector<int> footsteps;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == SND_BANK_ROOM) footsteps.push_back(p.entry);
    }
    EXPECT_EQ(stepped, 1) << "the key fired once";
    if (surface == 0) {
      EXPECT_TRUE(footsteps.empty());
    } else {
      ASSERT_EQ(footsteps.size(), 1u);
      EXPECT_TRUE(footsteps[0] == 2 || footsteps[0] == 3) << footsteps[0];
    }
    enemy->Kill();
  }
}

}  // namespace
