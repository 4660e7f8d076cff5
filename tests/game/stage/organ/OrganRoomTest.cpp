// The organ room run headless: the heart with its nine companions, a draining and an orb-drawing
// lungs, the crawler on its route and a needle trap, read from the room's set text, started by the
// event script's command 55 and fought with a player's attack volume in the collision frame to the
// heart's death.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/event/CEventMission.h"
#include "game/item/CItem.h"
#include "game/stage/organ/CHeartShl00.h"
#include "game/stage/organ/CHeartShl01.h"
#include "game/stage/organ/CHeartShl02.h"
#include "game/stage/organ/CStageSetEye.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "game/stage/organ/CStageSetNausika.h"
#include "game/stage/trap/CStageSetNeedle.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/EnemyRig.h"
#include "formats/EventScriptWriter.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoom = 302;
constexpr int kDrainLungs = 1;
constexpr int kOrbLungs = 2;
constexpr int kCrawler = 1200;
constexpr int kNeedles = 1300;
// Where a collapsing draining lungs drops its orbs.
const FVECTOR kDrainDrop{5710.0f, 100.0f, 3354.0f, 1.0f};

// 0 the heart, 1 the crawler, 2 the needle, 3 the lungs (six joints, eight motions), 4 and 5 the
// eye's models, 6 its scene model (an opening of 120 frames).
std::vector<uint8_t> OrganModels() {
  return rigs::SetModelPackage({
      {0, rigs::SetModel(9), rigs::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})},
      {1, rigs::SetModel(NAUSIKA_BONE_NUM), rigs::SetMotions({20.0f, 100.0f, 20.0f, 20.0f, 400.0f, 60.0f}, 16)},
      {2, rigs::SetModel(1, "SCM "), {}},
      {3, rigs::SetModel(6), rigs::SetMotions(std::vector<float>(8, 10.0f))},
      {4, rigs::SetModel(3), rigs::SetMotions({120.0f})},
      {5, rigs::SetModel(3), rigs::SetMotions({120.0f})},
      {6, rigs::SetModel(1, "SCM "), rigs::SetMotions({120.0f})},
  });
}

const char kOrganRoom[] =
    "# GAME "
    "# SET 1000 HEART model 0 pos 0 0 3000 "
    "# SET 1 LUNGS model 3 type 0 pos -1500 0 3000 "
    "# SET 2 LUNGS model 3 type 1 pos 3000 0 3000 "
    "# SET 1200 NAUSIKA model 1 num 4 root -2000 0 0 -2000 0 800 -2000 0 1600 -2000 0 2400 "
    "# SET 1300 NEEDLE model 2 type 0 "
    "#";

template <class T>
T* Find(int number) {
  return dynamic_cast<T*>(CStageSet::SearchStageSet(number, SSTYPE_ANY));
}

template <class T>
int Alive(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    n += dynamic_cast<T*>(w) != nullptr && !w->IsGone() ? 1 : 0;
  }
  return n;
}

int OrbsWorth() {
  int worth = 0;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CItemOrb*>(w); orb != nullptr && !w->IsGone()) worth += ItemRedOrbWorth(orb->mEntry.kind);
  }
  return worth;
}

FVECTOR At(const FMATRIX* m) { return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f}; }

FVECTOR PosOf(IActor* actor) {
  FVECTOR at{};
  actor->GetPos(&at);
  return at;
}

class OrganRoomTest : public ::testing::Test {
 protected:
  OrganRoomTest() : rig(kRoom, false) {
    world.RegisterEffects({{3, 921}, {1, 185}, {3, 880}, {3, 881}, {3, 837}, {3, 29}});
    // The room's orbs and the beams keep their effects as long as they live.
    loopEffect.Loop(true);
    gEffectMgr.Register(loopEffect.bytes.data(), 532, kLoopChild);
    formats::ValueEntry entry;
    entry.no = static_cast<uint16_t>(kLoopChild);
    loopValue = formats::WriteValue({entry});
    for (int no : {45, 186, 187, 188, 189, 726}) {
      gValueMgr.Register(loopValue.data(), static_cast<uint32_t>(loopValue.size()), static_cast<int16_t>(no));
    }
    rig.room->world.mpDifficult = &difficult;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, kRoom);
    OrbCollector = SOrbCollector{};
    rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
  }
  ~OrganRoomTest() override {
    companions.clear();
    StageSetRig::EndWorks();
    rig.room->world.mpDifficult = nullptr;
    OrbCollector = SOrbCollector{};
  }
  // Event command 55: Start (value) of every set of the number.
  void Start(int number, int value) {
    formats::EventScriptWriter line;
    line.Line(55, {number, value});
    std::vector<uint8_t> bytes = line.Bytes();
    rig.room->event.ExecCommand(bytes.data());
  }
  bool Called(int number, std::pair<int, int> call) const {
    const auto& calls = companions[static_cast<size_t>(number - 1100)]->calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // A game frame: the move pass with the player's swing (when one is due) in a collision frame,
  // then the post-move and draw passes (drawing poses the organs' joints, which carry their body
  // spheres).
  void Frame() {
    rig.room->collisionGame.BeginFrame();
    world.MovePass();
    striker.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    world.PostMoveAndDraw();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  template <class F>
  bool RunUntil(F done, int n) {
    for (int i = 0; i < n && !done(); ++i) Frame();
    return done();
  }
  // The player's blow of that damage at the point: a one-frame attack volume with a new attack
  // number.
  void Swing(const FVECTOR& at, float damage) {
    striker.status.damage = damage;
    striker.manager.NewAttackNo();
    striker.Place(0, at.x, at.y, at.z);
    striker.Activate(0, 0);
    Frame();
  }

  static constexpr int16_t kLoopChild = 901;
  // Before the world: the effect works still alive when it ends read these.
  formats::EffectRecord loopEffect;
  std::vector<uint8_t> loopValue;
  rigs::EnemyWorld world;
  StageSetRig rig;
  test::FixedDifficult difficult;
  std::vector<std::unique_ptr<rigs::RecordingSet>> companions;
  test::CollisionActor striker{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
};

TEST_F(OrganRoomTest, TheLungsFeedTheHeartUntilBlowsThroughTheCollisionFrameKillItAndTheCrawler) {
  AssertRecorder asserts;
  difficult.value = 529.0f;  // level 2, first half: index 4
  ASSERT_TRUE(rig.Read(kOrganRoom, OrganModels()));
  for (int n = 1100; n <= 1108; ++n) companions.push_back(std::make_unique<rigs::RecordingSet>(n));
  auto* heart = Find<CStageSetHeart>(HEART_SET_NO);
  auto* drain = Find<CStageSetLungs>(kDrainLungs);
  auto* orbs = Find<CStageSetLungs>(kOrbLungs);
  auto* crawler = Find<CStageSetNausika>(kCrawler);
  auto* needles = Find<CStageSetNeedle>(kNeedles);
  ASSERT_NE(heart, nullptr);
  ASSERT_NE(drain, nullptr);
  ASSERT_NE(orbs, nullptr);
  ASSERT_NE(crawler, nullptr);
  ASSERT_NE(needles, nullptr);
  EXPECT_EQ(drain->GetType(), 0);
  EXPECT_EQ(orbs->GetType(), 1);

  for (int n : {HEART_SET_NO, kDrainLungs, kOrbLungs}) Start(n, 1);
  Frame();
  EXPECT_TRUE(heart->IsStarted());
  EXPECT_TRUE(drain->IsStarted() && orbs->IsStarted());
  EXPECT_TRUE(Called(1104, {1, 0}));
  for (int n : {HEART_SET_NO, kDrainLungs, kOrbLungs}) Start(n, 2);
  Start(kCrawler, 0);
  Frame();
  ASSERT_TRUE(heart->IsFighting());
  ASSERT_TRUE(drain->IsFighting() && orbs->IsFighting());
  EXPECT_EQ(drain->GetHeart(), heart);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 4);
  EXPECT_EQ(crawler->mKind, ACTOR_KIND_ENEMY);
  ASSERT_EQ(heart->TableIndex(), 4);
  EXPECT_EQ(OrbCollector.actor, orbs) << "the type 1 lungs draw the room's orbs";

  // The draining lungs inhale (their 500-frame rest cut short): every pulse takes 400 of the
  // gauge and sends a particle from the player; the charge past 500 (40 a particle) fires the
  // heart's volley of five orbs.
  CPlayer* player = rig.room->player.get();
  player->mDtGauge = 100000.0f;
  drain->SetTimer(1.0f);
  ASSERT_TRUE(RunUntil([&] { return drain->GetMode() == LUNGS_MODE_INHALE; }, 5));
  int particlesSeen = 0;
  int volley = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        particlesSeen = std::max(particlesSeen, Alive<CHeartShl02>(9));
        volley = std::max(volley, Alive<CHeartShl01>(9));
        return volley > 0;
      },
      500));
  EXPECT_GT(particlesSeen, 0);
  EXPECT_EQ(static_cast<int>(100000.0f - player->mDtGauge) % 400, 0);
  EXPECT_GE(100000.0f - player->mDtGauge, 13 * 400.0f) << "13 particles of 40 pass 500";
  EXPECT_LT(drain->GetDrainCharge(), 500u) << "the charge was spent on the volley";
  ASSERT_TRUE(RunUntil([&] { return heart->GetMode() == HEART_MODE_REST; }, 400));
  volley = std::max(volley, Alive<CHeartShl01>(9));
  EXPECT_EQ(volley, 5);

  // A blow through the collision frame collapses the draining lungs: 500 orbs at their drop
  // point, drawn by the orb lungs; their charge equal to the threshold of 600 fires nothing.
  const float style = player->mStyleExp;
  Swing(At(drain->JointMatrix(1)), 2000.0f);  // its body sphere on joint 1
  Frame();
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_COLLAPSE);
  EXPECT_FLOAT_EQ(player->mStyleExp - style, 210.0f);
  EXPECT_EQ(OrbsWorth(), 500);
  ASSERT_TRUE(RunUntil([&] { return OrbsWorth() == 0; }, 300));
  EXPECT_EQ(orbs->GetRedCharge(), 500u);
  FVECTOR near = At(orbs->JointMatrix(4));
  near.x += 300.0f;
  ItemCreateAt(3, &near, false);  // 100
  ASSERT_TRUE(RunUntil([&] { return OrbsWorth() == 0; }, 100));
  Frame();
  EXPECT_EQ(orbs->GetRedCharge(), 600u);
  EXPECT_EQ(Alive<CHeartShl00>(9), 0);
  ItemCreateAt(0, &near, false);  // 1 more fires both beams
  ASSERT_TRUE(RunUntil([&] { return Alive<CHeartShl00>(9) == 2; }, 800)) << "the beams wait for the heart's rest";
  EXPECT_EQ(orbs->GetRedCharge(), 0u);
  EXPECT_EQ(heart->GetMode(), HEART_MODE_ATTACK);
  Frame();
  EXPECT_EQ(orbs->GetMode(), LUNGS_MODE_SUPPORT);

  // The collapse exposed the heart; struck whenever weak, the crawler struck on its way.
  int blows = 0;
  int crawlerBlows = 0;
  for (int frames = 0; frames < 1500 && heart->GetMode() != HEART_MODE_DEATH; ++frames) {
    if (heart->IsWeak() && frames % 10 == 0) {
      Swing(At(heart->JointMatrix(5)), 1700.0f);
      ++blows;
    } else if (crawler->GetMode() != NAUSIKA_MODE_DEATH && frames % 20 == 5 && frames > 40) {
      Swing(PosOf(crawler), 1000.0f);
      ++crawlerBlows;
    } else if (heart->GetMode() == HEART_MODE_REST && orbs->GetMode() == LUNGS_MODE_REST && !heart->IsWeak() &&
               heart->mExposureRequest == 0) {
      Swing(At(orbs->JointMatrix(3)), 3000.0f);  // the orb lungs collapse and expose it again
    } else {
      Frame();
    }
  }
  ASSERT_EQ(heart->GetMode(), HEART_MODE_DEATH);
  EXPECT_GE(blows, 4);
  EXPECT_EQ(heart->GetHalf(), 1);
  EXPECT_TRUE(Called(1108, {1, 0}));  // exposure shown
  EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH);
  EXPECT_GE(crawlerBlows, 3);
  Frames(2);
  // The heart's death lays both lungs down for good and lets the orbs go.
  for (CStageSetLungs* lungs : {drain, orbs}) {
    EXPECT_EQ(lungs->GetMode(), LUNGS_MODE_COLLAPSE);
    EXPECT_FALSE(lungs->IsFighting());
  }
  EXPECT_EQ(OrbCollector.active, 0);
  Frames(30);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
  // Room 302 pays the heart's orbs through the event.
  EXPECT_EQ(rig.room->event.mRewardOrb, static_cast<int32_t>(heart->ScaleOrbAmount(6500)));
  EXPECT_TRUE(Called(1104, {2, 0}));  // the body sets stop once the death has played
  EXPECT_GE(crawler->GetRouteIndex(), 1);
  Frames(100);
  for (CStageSetLungs* lungs : {drain, orbs}) EXPECT_EQ(lungs->GetMode(), LUNGS_MODE_COLLAPSE);
  // The needle trap kept running beside them.
  EXPECT_TRUE(needles->IsGroupBusy(0) || needles->IsGroupBusy(2) || needles->IsGroupBusy(4) || needles->IsGroupBusy(6));
  // (The rig has no effect data for every effect: the effects' own reports are not the room's.)
  for (const char* source : {"game/CStageSetHeart", "game/CStageSetLungs", "game/CStageSetNausika",
                             "game/CStageSetNeedle", "game/CHeartShl00", "game/CHeartShl01", "game/CHeartShl02",
                             "game/OrbCollector"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
}

// The crawler of the eye's room, struck down, drops its orbs; the eye draws them in, each buying
// frames of its opening, until it is satisfied: its flag set, the orbs left over no longer drawn.
TEST_F(OrganRoomTest, TheCrawlersOrbsFeedTheEyeUntilItIsSatisfied) {
  AssertRecorder asserts;
  rig.room->player->mPos = FVECTOR{6000.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(rig.Read("# GAME # SET 5 EYE model 4 5 6 pos 0 0 2000 "
                       "# SET 1200 NAUSIKA model 1 num 4 root 0 0 0 0 0 800 0 0 1600 0 0 2400 #",
                       OrganModels()));
  auto* eye = Find<CStageSetEye>(5);
  auto* crawler = Find<CStageSetNausika>(kCrawler);
  ASSERT_NE(eye, nullptr);
  ASSERT_NE(crawler, nullptr);
  eye->SetFlagNo(7);
  Start(kCrawler, 0);
  Frame();
  EXPECT_EQ(OrbCollector.actor, eye);
  Frames(20);
  EXPECT_EQ(eye->GetStoredTime(), 0.0f) << "no orbs, no opening";
  for (int blow = 0; blow < 20 && crawler->GetMode() != NAUSIKA_MODE_DEATH; ++blow) {
    Swing(PosOf(crawler), 1000.0f);
    Frames(19);
  }
  ASSERT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH);
  ASSERT_TRUE(RunUntil([&] { return OrbsWorth() > 0; }, 300));
  EXPECT_EQ(OrbsWorth(), NAUSIKA_ORB_REWARD);
  float stored = 0.0f;
  ASSERT_TRUE(RunUntil(
      [&] {
        stored = std::max(stored, eye->GetStoredTime());
        return eye->GetState() == EYE_SATISFIED;
      },
      400));
  EXPECT_GT(stored, 0.0f);
  EXPECT_TRUE(rig.room->event.IsFlag(7));
  EXPECT_EQ(OrbCollector.active, 0);
  EXPECT_EQ(OrbsWorth(), 0) << "the eye took the crawler's orbs";
  // An orb that falls now beside the eye stays where it fell.
  FVECTOR beside = PosOf(eye);
  beside.x += 500.0f;
  ASSERT_NE(ItemCreateAt(1, &beside, false), nullptr);
  Frames(60);
  EXPECT_EQ(OrbsWorth(), 5);
  for (const char* source : {"game/CStageSetEye", "game/CStageSetNausika", "game/OrbCollector"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
}

// The room's script starts the crawler, and once no enemy lives (condition 25) starts the sets
// again with command 55 (on the crawler's number, or on every set), as a room does after a fight;
// a later event waits for the room to be clear. The crawler struck down stays dead: it does not
// join the live enemies again, and the later event goes on.
TEST_F(OrganRoomTest, ADeadCrawlerStartedAgainStaysOutOfTheLiveEnemies) {
  rig.room->player->mPos = FVECTOR{6000.0f, 0.0f, 0.0f, 1.0f};
  std::vector<uint8_t> file;
  for (const int again : {kCrawler, -1}) {
    rig.Reset(kRoom);
    ASSERT_TRUE(rig.Read("# GAME # SET 1200 NAUSIKA model 1 num 4 root 0 0 0 0 0 800 0 0 1600 0 0 2400 #",
                         OrganModels()));
    auto* crawler = Find<CStageSetNausika>(kCrawler);
    ASSERT_NE(crawler, nullptr);
    formats::EventScriptWriter mission;
    mission.Line(3, {kRoom, 0}).Line(7, {kRoom}).Line(13, {1, -1}).Line(55, {kCrawler, 0}).Line(14)
        .Line(13, {1, -1}).Line(25).Line(44, {0}).Line(55, {again, 0}).Line(101, {40, 1}).Line(61, {1}).Line(49)
        .Line(61, {0}).Line(14)
        .Line(13, {1, -1}).Line(16, {40}).Line(44, {1}).Line(25).Line(44, {0}).Line(101, {41, 1}).Line(61, {1})
        .Line(49).Line(49).Line(61, {0}).Line(14)
        .Line(8).Line(1);
    file = formats::EventScriptWriter::File({mission.Bytes()});
    CEventMission& event = rig.room->event;
    ASSERT_TRUE(event.AttachEventFile(file.data(), static_cast<uint32_t>(file.size())));
    event.SetLinks(nullptr, &rig.room->enemySets, nullptr);
    event.SetScene(EVS_ROOM, kRoom);
    event.EnterBlock();
    EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 1) << again;
    for (int blow = 0; blow < 20 && crawler->GetMode() != NAUSIKA_MODE_DEATH; ++blow) {
      Swing(PosOf(crawler), 1000.0f);
      Frames(19);
    }
    ASSERT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH) << again;
    // The room's frames: the script, then the works.
    for (int i = 0; i < 10 && !event.IsFlag(41); ++i) {
      event.RunScript();
      Frame();
    }
    EXPECT_TRUE(event.IsFlag(40)) << again << ": the sets were started again";
    EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0) << again;
    EXPECT_TRUE(event.IsFlag(41)) << again << ": the room is clear";
    EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH) << again;
    event.ClearLinks();
  }
}

}  // namespace
