// The pillar arena as a room: seven stations with a boss standing by, the stake fence, a portal
// gate on the room's door table and a style trial statue with its reward, read from one set text
// and run headless over a scripted player: blows land through the collision frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/GameTables.h"
#include "game/event/CEvent.h"
#include "game/item/CItem.h"
#include "game/stage/arena/CStageSetFence.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "game/stage/passage/CStageSetGate.h"
#include "game/stage/puzzle/CStageSetCombo.h"
#include "high/work/CView.h"
#include "rigs/StageSetRig.h"
#include "rigs/ArenaSetModels.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/CollisionShapes.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FakeStationBoss.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"
#include "rigs/TempInstall.h"

namespace {

using rigs::StageSetRig;

constexpr int kRewardNo = 7;
constexpr int kFenceStake = 21;  // falls near station 0

std::vector<uint8_t> ArenaModels() {
  std::vector<rigs::SetModelEntry> models = rigs::PillarArenaModels();
  for (int n = 20; n <= 23; ++n) models.push_back({n, rigs::SetModel(1, "SCM "), {}});  // the gate
  models.push_back({24, rigs::SetModel(1, "SCM "), {}});                                // the fence
  models.push_back({25, rigs::SetModel(1), {}});
  models.push_back(rigs::StatueModel(26));
  return rigs::SetModelPackage(models);
}

std::string ArenaText() {
  return "# GAME " + rigs::PillarBlocks() +
         "# SET 40 FENCE fence 24 stream 25 "
         "# SET 41 GATE model 20 21 22 23 pos 1000 0 0 rot 0 0 0 uv 0 0 16 0 next00 7 1 2 3 next01 8 4 5 6 "
         "# SET 42 COMBO model 26 rank b weapon sword pos 2500 0 2500 item " + std::to_string(kRewardNo) +
         " ex -1 1 #";
}

class PillarArenaRoomTest : public ::testing::Test {
 protected:
  PillarArenaRoomTest() {
    world.RegisterEffects({{3, 28}, {3, 29}, {2, 485}, {2, 270}, {2, 271}, {3, 560}, {3, 559}, {3, 586}});
    install.WriteText("data2/gametables.txt", "[pickup-keys]\n0 " + std::to_string(9 << 24 | kRewardNo) + "\n");
    GameTablesReset();
    rig.room->world.mpDifficult = &difficult;
    rig.room->mediator.mpDoorEvent = &doors;
    camera.Init();
    camera.mEye = FVECTOR{2500.0f, 400.0f, 0.0f, 1.0f};
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
    for (int t = 0; t < VURAZED_CENTRE; ++t) lights.push_back(std::make_unique<rigs::RecordingSet>(10 + t, SSTYPE_LIGHT));
    striker.status.damage = 30.0f;
  }
  ~PillarArenaRoomTest() override {
    CView::SetCurrent(nullptr);
    if (boss != nullptr) boss->End();
    lights.clear();
    rig.room->world.mpDifficult = nullptr;
    rig.room->mediator.mpDoorEvent = nullptr;
    GameTablesReset();
  }

  // One game frame: the sets, the items and the player's swing (when one is due) in a collision
  // frame.
  void Frame() {
    rig.room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    gWorkMove.MoveList(ITEM_WORK_LIST);
    gWorkMove.MoveList(9);
    striker.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
  }
  // The player walks to a point and swings its sword there (a one-frame attack volume).
  void SwingAt(float x, float z, float height = 60.0f) {
    rig.room->player->mPos = FVECTOR{x, 0.0f, z, 1.0f};
    striker.manager.NewAttackNo();
    striker.Place(0, x, height, z);
    striker.Activate(0, 0);
    Frame();
    Frame();
  }
  void SwingAtStation(int n) { SwingAt(kEm031Stations[n].outerX, kEm031Stations[n].outerZ); }

  rigs::TempInstall install;
  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
  test::FixedDifficult difficult;
  CEvent doors;
  CCamera camera;
  CView view;
  std::vector<std::unique_ptr<rigs::RecordingSet>> lights;
  test::FakeStationBoss* boss = nullptr;
  test::CollisionActor striker{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(40)}}, ACTOR_KIND_PLAYER_WEAPON};
};

TEST_F(PillarArenaRoomTest, ScriptedPlayerLightsTheArenaOpensTheGateAndTakesTheReward) {
  AssertRecorder asserts;
  difficult.value = 320.0f;  // level 1: three blows with the boss standing by
  ASSERT_TRUE(rig.Read(ArenaText(), ArenaModels()));
  CStageSetVurazed* station[7] = {};
  for (int n = 0; n < 7; ++n) station[n] = dynamic_cast<CStageSetVurazed*>(CStageSet::SearchStageSet(n, SSTYPE_VURAZED));
  auto* fence = dynamic_cast<CStageSetFence*>(CStageSet::SearchStageSet(40, SSTYPE_FENCE));
  auto* gate = dynamic_cast<CStageSetGate*>(CStageSet::SearchStageSet(41, SSTYPE_GATE));
  auto* statue = dynamic_cast<CStageSetCombo*>(CStageSet::SearchStageSet(42, SSTYPE_COMBO));
  for (CStageSetVurazed* s : station) ASSERT_NE(s, nullptr);
  ASSERT_NE(fence, nullptr);
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(statue, nullptr);
  boss = test::FakeStationBoss::Make();
  for (CStageSetVurazed* s : station) s->mBoss = boss;

  Frame();  // every set's first frame
  ASSERT_EQ(doors.GetDoorNum(), 2);
  EXPECT_NE(doors.GetDoor(1)->active, 0) << "the statue's extra door is the gate's exit 1";
  ASSERT_NE(statue->GetItem(), nullptr);
  EXPECT_EQ(statue->GetItem()->mHidden, 1);

  // Station 0: three sword blows, one a swing; the stake beside it drops as the player comes.
  EXPECT_EQ(fence->GetState(kFenceStake), SSFENCE_WAITING);
  for (int blow = 0; blow < 3; ++blow) SwingAtStation(0);
  EXPECT_EQ(station[0]->mLit, 1);
  EXPECT_EQ(lights[0]->calls.back(), (std::pair<int, int>{1, 0}));
  EXPECT_NE(fence->GetState(kFenceStake), SSFENCE_WAITING);

  // The other five outer stations, then the centre lights by itself.
  for (int n = 1; n < 6; ++n) {
    for (int blow = 0; blow < 3; ++blow) SwingAtStation(n);
    EXPECT_EQ(station[n]->mLit, 1) << n;
  }
  Frame();
  EXPECT_EQ(station[6]->mLit, 1);
  const float held = station[0]->GetLitTime();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(station[0]->GetLitTime(), held) << "all seven lit";

  // Exit 0's door opens 30 frames after the first frame (long since).
  EXPECT_NE(doors.GetDoor(gate->GetDoor(0))->active, 0);

  // The statue: a rising style rank with sword blows; the burst, the fragment, the pick-up.
  rigs::FakePlayer& player = *rig.room->player;
  player.mId = 0;
  player.mMeleeSlot = 0;
  player.mWeaponId[0] = COMBO_SWORD;
  for (int rank = 0; rank <= 3; ++rank) {
    player.GetStylishCount()->mRank = rank;
    SwingAt(2500.0f, 2500.0f - 30.0f);
    SwingAt(2500.0f, 2500.0f - 30.0f);
  }
  EXPECT_EQ(statue->GetPhase(), COMBO_PHASE_REWARD);
  CItemOrb* item = statue->GetItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->mHidden, 0);
  const int stage = GetStageIndex(100);
  EXPECT_FALSE(rig.room->event.IsSpotVisited(stage, COMBO_SPOT_MARKER));
  item->RequestKill();  // picked up
  for (int i = 0; i < 15; ++i) Frame();  // the burst motion runs out
  EXPECT_TRUE(rig.room->event.IsSpotVisited(stage, COMBO_SPOT_MARKER));
  EXPECT_EQ(CStageSet::SearchStageSet(42, SSTYPE_COMBO), nullptr) << "the statue removed itself";

  // The boss puts the centre out: every station goes dark with its light.
  station[6]->mLit = 0;
  Frame();
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(station[n]->mLit, 0) << n;
    EXPECT_EQ(lights[static_cast<size_t>(n)]->calls.back(), (std::pair<int, int>{2, 0})) << n;
  }
  // The player leaves the arena: the stake sinks (20 frames), fades (64 by 3) and waits again.
  rig.room->player->mPos = FVECTOR{-5000.0f, 0.0f, -5000.0f, 1.0f};
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(fence->GetState(kFenceStake), SSFENCE_WAITING);
  EXPECT_FALSE(fence->IsStakeShown(kFenceStake));
  // The room's sets report nothing (the effect system may: the gate's and fence's effects have no
  // data here).
  for (const AssertReport& r : asserts.reports) EXPECT_NE(r.file.rfind("game/", 0), 0u) << r.file << ":" << r.line;
}

}  // namespace
