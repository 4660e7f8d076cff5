#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/core/CSystemData.h"
#include "game/player/PlayerDataIndex.h"
#include "game/player/SPlayerReactData.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EffectEnv.h"
#include "rigs/GameHeaps.h"
#include "formats/PackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/ScriptedPad.h"
#include "formats/SoundWriter.h"
#include "tests/support/StepRecorder.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

class CPlayerMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rigs::StartGameHeaps());
    gWorkRate = CWorkRate();
    data_.Give(&player_);
    player_.mDamageResult.hp = 100.0f;
    player_.mStep[0] = 1;
  }

  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerMoveTest, TheMainMoveRunsItsStepsInOrder) {
  StepRecorder steps;
  player_.Move();
  const std::vector<std::string> order = {
      "CPlayer::UpdatePadInput", "CPlayer::DecrementTimers",   "CPlayer::UpdateStyle",    "CPlayer::UpdateTransformation",
      "CPlayer::CalcDamageRate", "CPlayer::RunMode",           "CPlayer::SetDamageParam", "CPlayer::UpdateDelayedBurst",
      "CPlayer::UpdateCommand",  "OnInput",                    "CPlayer::CheckInput",     "CLockOnTarget::Select(0)",
      "CPlayer::DispatchAction", "CPlayer::UpdateDrawEffect",  "MoveCharacter",           "CLockOnTarget::BeginFrame(0)",
      "CPlayer::UpdateCaught",   "CPlayer::PlaceFeet",         "CPlayer::BuildWorldMatrix", "CPlayer::UpdatePose",
      "CStylishCount::Update"};
  EXPECT_EQ(steps.steps, order);

  // Without vitality (and neither held nor protected) the death starts after the mode step.
  player_.mDamageResult.hp = 0.0f;
  player_.mStartKind = 2;
  steps.steps.clear();
  player_.Move();
  std::vector<std::string> dying = order;
  dying.insert(dying.begin() + 6, "CPlayer::Die");
  EXPECT_EQ(steps.steps, dying);
  EXPECT_EQ(player_.mStartKind, 0);
  player_.mNoDeathFlag = 1;
  steps.steps.clear();
  player_.Move();
  EXPECT_EQ(steps.steps, order);
}

TEST_F(CPlayerMoveTest, HitStopHoldsTheHandlersButNotTimersInputOrTables) {
  player_.SetActionAttack(eActAttack, 0, 0);
  player_.mHitStop = 2.0f;
  player_.mRecoverTimer = 10.0f;
  StepRecorder steps;
  player_.Move();
  EXPECT_EQ(player_.mHitStop, 1.0f);
  EXPECT_EQ(player_.mRecoverTimer, 9.0f);
  const auto has = [&steps](const std::string& step) {
    return std::find(steps.steps.begin(), steps.steps.end(), step) != steps.steps.end();
  };
  EXPECT_TRUE(has("CPlayer::UpdateCommand"));
  EXPECT_TRUE(has("CPlayer::CheckInput"));
  EXPECT_FALSE(has("AttackDispatch(0)"));
  EXPECT_FALSE(has("AttackDispatch(1)"));
  steps.steps.clear();
  player_.Move();
  EXPECT_EQ(player_.mHitStop, 0.0f);
  player_.Move();
  EXPECT_TRUE(has("AttackDispatch(0)")) << "the main layer, then the upper body";
  EXPECT_TRUE(has("AttackDispatch(1)"));
}

TEST_F(CPlayerMoveTest, TheFrameCounterStopsAtAHundred) {
  for (int i = 0; i < 99; ++i) player_.Move();
  EXPECT_EQ(player_.mFrameCounter, 99);
  for (int i = 0; i < 5; ++i) player_.Move();
  EXPECT_EQ(player_.mFrameCounter, 100);
}

TEST_F(CPlayerMoveTest, EnteringARoomSnapsOntoAFloorLessThanThirtyBelow) {
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(100.0f)));
  for (const auto& [height, landed] : {std::pair{125.0f, 100.0f}, std::pair{135.0f, 135.0f}, std::pair{80.0f, 100.0f}}) {
    const FVECTOR at{500.0f, height, 500.0f, 1.0f};
    player_.SetStartPosition(&at, 0.0f, 0);
    player_.Move();
    EXPECT_EQ(player_.mStep[1], 1) << "the enter step's first frame";
    EXPECT_NEAR(player_.mPos.y, landed, 1e-3f) << height;
    EXPECT_EQ(player_.mFloorHeight, player_.mPos.y) << "the stored floor height is the player's height";
    EXPECT_EQ(player_.mPrevPos.y, player_.mPos.y);
    player_.Move();
    EXPECT_EQ(player_.mStep[0], 1) << "running after the second frame";
    EXPECT_EQ(player_.mAction, eActNeutral);
    EXPECT_EQ(player_.mDrawMode, 1);
  }
}

// The double of the splitting style, made by the first character's set-up in style 5 from a
// status whose gauge is full at 10000; the split drains 10 of it a frame (status parameter 93).
class CPlayerSplitMoveTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    Mount(CPlKesrin::kEntry11Size, {{93, 10.0f}});
    MakeTavre(SplittingStatus());
  }
};

TEST_F(CPlayerSplitMoveTest, AHiddenSplitPlayerOnlyKeepsItsLockOnRegistry) {
  CPlayer* const split = tavre_->mSplitPlayer.Get();
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(tavre_->mSplitHold, 0) << "not split off yet: the double stays hidden";
  const FVECTOR at = split->mPos;
  const float hitStop = split->mHitStop;
  StepRecorder steps;
  split->Move();
  EXPECT_EQ(split->mDrawMode, 0) << "hidden while the main player's split hold is off";
  EXPECT_EQ(steps.steps, (std::vector<std::string>{"CLockOnTarget::BeginFrame(1)", "CLockOnTarget::Select(1)"}));
  EXPECT_EQ(split->mHitStop, hitStop);
  EXPECT_EQ(split->mPos.x, at.x);
  EXPECT_EQ(split->mPos.z, at.z);
}

TEST_F(CPlayerSplitMoveTest, TheSplitPlayerReplaysTheInputOfOneThirtyOrSixtyFramesBefore) {
  CPlayer* const split = tavre_->mSplitPlayer.Get();
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(tavre_->mDtGauge, 10000.0f) << "the set-up takes the status's gauge";
  ASSERT_EQ(StartSplit(), split);
  Pad(0);
  for (const auto& [level, delay] : {std::pair{0, 1}, std::pair{1, 30}, std::pair{2, 60}}) {
    ASSERT_EQ(tavre_->mKeyDelayLevel, level);
    // Each frame holds the buttons of the frame number's bits, and he turns a little.
    std::vector<uint16_t> faces;
    for (uint16_t frame = 1; frame <= 130; ++frame) {
      tavre_->mYaw = static_cast<int16_t>(frame * 16);
      Pad(frame);
      faces.push_back(tavre_->mInput.mFaceToCamera);
      tavre_->SplitInputStep(true);
      if (frame > 70) {
        ASSERT_EQ(split->mInput.mPadOn, frame - delay) << level;
        ASSERT_EQ(split->mInput.mFaceToCamera, faces[static_cast<size_t>(frame - delay - 1)]) << "the whole record";
      }
    }
    // L1 sets the next delay.
    Pad(0);
    Pad(PAD_L1);
    tavre_->CheckKeyDelay();
    Pad(0);
  }
  // The gauge runs out: the split player is recalled.
  // He holds Square meanwhile, which the split player replays up to the recall.
  Pad(PAD_SQUARE);
  for (int i = 0; i < 1000 && tavre_->mStyleState == 1; ++i) tavre_->SplitInputStep(true);
  EXPECT_EQ(tavre_->mStyleState, 2);
  EXPECT_EQ(tavre_->mDtGauge, 0.0f);
  ASSERT_EQ(split->mInput.mPadOn, PAD_SQUARE);
  tavre_->SplitInputStep(true);
  EXPECT_EQ(split->mInput.mPadOn, 0) << "recalled: no input";
  AssertRecorder asserts;
  tavre_->mStyleState = 7;
  tavre_->SplitInputStep(true);
  EXPECT_TRUE(asserts.From("game/CPlayerMove"));
}

TEST_F(CPlayerMoveTest, ImpossibleModesAndKindsAreReported) {
  {
    AssertRecorder asserts;
    player_.mMode = 4;
    player_.Move();
    std::vector<int> lines;
    for (const AssertReport& report : asserts.reports) {
      if (report.file == "game/CPlayerMove") lines.push_back(report.line);
    }
    EXPECT_EQ(lines, std::vector<int>{928});
  }
  player_.mMode = 0;
  AssertRecorder asserts;
  player_.mActionKind = 48;
  player_.DispatchAction();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1278);
}

TEST_F(CPlayerMoveTest, TheMainPlayerSetsThePlayerRateByItsStyleRank) {
  for (const auto& [rank, rate] : {std::pair{4, 1.0f}, std::pair{5, 1.05f}, std::pair{7, 1.05f}}) {
    gWorkRate.mPending[3] = CWorkRate::Pending{0.0f, 0};
    player_.mStylishCount.mRank = rank;
    player_.mStylishCount.mPoints = 400.0f;
    player_.Move();
    EXPECT_EQ(gWorkRate.mPending[3].value, rate) << rank;
    EXPECT_EQ(gWorkRate.mPending[3].set, 1);
  }
}

}  // namespace

// ---- A player in a room ----

namespace {

using formats::CharProgram;

// The synthetic main file of character type 0: item 0 the form model (24 joints), item 2 motion
// bank 0 (motion 0 loops in place), item 5 the character table (entry (0, 0) plays it and switches
// a body sphere on), items 6 and 7 the collision list and shape of that body (it also takes hits).
std::vector<uint8_t> MainFile() {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (int i = 1; i < 24; ++i) model.joints[static_cast<size_t>(i)].translation[1] = 2.0f;
  formats::MotionSpec idleMotion;
  idleMotion.end = idleMotion.loopEnd = 10.0f;
  idleMotion.loop = true;
  idleMotion.boneFlags.assign(24, 0);
  idleMotion.boneFlags[0] = formats::MOTION_TX;
  idleMotion.channels = {formats::FloatChannel({{0, 0.0f}, {10, 0.0f}})};
  const std::vector<uint8_t> bank = formats::WritePackage({formats::WriteMotion(idleMotion)});
  formats::CharTableSpec table;
  table.mode = 0;
  CharProgram idle;
  idle.Motion(0, 0, 0).Volumes(1, -1, {0}).End(fake::OWN, 0);
  table.groups = {{idle}};
  table.motionSets = {{formats::MotionSet{{{0, 1, 1, 0}, {1, 1, 1, 0}}, {}}}};
  const std::vector<uint8_t> list = {COLLISION_ENTRY_PUSH | COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  const std::vector<uint8_t> shape = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 60.0f, 0.0f, 1.0f, 40.0f});
  return formats::WritePackage({formats::WriteModel(model).bytes, {}, bank, {}, {}, formats::WriteCharTable(table), list, shape});
}

// Buttons of the scripted pad.
enum : int { BTN_TRIANGLE = 1, BTN_CROSS = 2, BTN_L1 = 4 };

class CPlayerRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinAfsReset();
    formats::PackWriter pack;
    pack.AddEntry(MainFile());
    for (int i = 1; i < 200; ++i) pack.AddEntry(100);
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    ASSERT_TRUE(rigs::StartGameHeaps());
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gLoadCtrl.Init();
    gLoadCtrl.InitPlayerHeap();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(100.0f)));
    for (int i = 0; i < 3; ++i) pad_.Frame();
  }
  void TearDown() override {
    if (player_ != nullptr) player_->Kill();
    // The effects the player started end before the game memory they live in is reset.
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    // The queued reads finish before their records are released.
    test::EndPlayerLoad();
    rigs::ResetGameMemory();
  }

  // The main file through the load control, then the player created and set up from it.
  void MakePlayer() {
    ASSERT_TRUE(gLoadCtrl.PlayerReq(0, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 0));
    player_ = static_cast<rigs::FakePlayer*>(CPlayer::Create(0, 0, 0));
    ASSERT_NE(player_, nullptr);
    room_->mediator.mpPlayer[PL_MAIN] = player_;
    data_.Refills(1, 1, 1);
    player_->onInit = [this](rigs::FakePlayer& p) {
      // As a character binds its data: the form model, motion bank 0 and the motion data.
      uint32_t size = 0;
      SLoadOne* main = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, 0);
      void* model = PackageItem(main->data, main->GetDataSize(), 0, &size);
      ASSERT_TRUE(p.mForm[0].SetModel(model, nullptr, 0));
      const void* bank = PackageItem(main->data, main->GetDataSize(), 2, &size);
      p.mMotionBank[0] = SMotionBank{bank, size};
      data_.Give(&p);
      p.mStatusBlock.calc.hp = 1000.0f;
      p.SetMotionData(0);
      p.SetMotionData(3);
    };
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = status.weaponId[3] = status.weaponId[4] = 255;
    status.weaponId[2] = 5;
    status.gunSlot = 2;
    status.hp = status.hpMax = 1000.0f;
    player_->Setup(&status);
    const FVECTOR start{500.0f, 120.0f, 500.0f, 1.0f};
    player_->SetStartPosition(&start, 0.0f, 0);
  }

  // One frame of the room: the pad, the collision frame around the moves, the post-move pass.
  void Frame(test::CollisionActor* body = nullptr) {
    pad_.Frame();
    room_->collisionGame.BeginFrame();
    player_->Move();
    if (body != nullptr) body->manager.Update(0, 1.0f);
    room_->collisionGame.EndFrame();
    player_->PostMove();
  }

  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  fake::PlayerData data_;
  rigs::FakePlayer* player_ = nullptr;
  rigs::FakePlayerClassScope class_{0};
};

TEST_F(CPlayerRoomTest, AFakeCharacterEntersPlaysCommandsIsPushedAndDrainsItsStyle) {
  MakePlayer();
  ASSERT_NE(player_, nullptr);
  Frame();
  EXPECT_NEAR(player_->mPos.y, 100.0f, 1e-3f) << "the enter step lands on the floor 20 below";
  EXPECT_EQ(player_->mForm[0].GetEndFrame(0), 10.0f) << "the idle motion plays through the character table";
  Frame();
  EXPECT_EQ(player_->mStep[0], 1);
  EXPECT_EQ(player_->mAction, eActNeutral);
  EXPECT_EQ(player_->mCollision.GetActiveCount(), 1) << "the table switched the body on";

  // Stick pushed away with Triangle in one frame: forward + Triangle and any direction + Triangle.
  player_->mStylishCount.mRank = 2;
  player_->mStylishCount.mPoints = 500.0f;
  pad_.LeftStick(0, -127);
  pad_.Button(1, true);
  Frame();
  EXPECT_TRUE(player_->IsCommand(5));
  EXPECT_TRUE(player_->IsCommand(6));
  EXPECT_FALSE(player_->IsCommand(0)) << "the lock-on button is not held";
  pad_.Release();
  Frame();
  EXPECT_FALSE(player_->IsCommand(5));

  // An immovable body (weight 13) overlapping the player's body sphere by 20 pushes it back.
  test::CollisionActor wall(2, {{COLLISION_ENTRY_PUSH, formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 60, 0, 1, 40})}});
  wall.manager.mPushWeight = 13;
  wall.Activate(0);
  // Level with the player's body: each frame the fall check sets the player back on the floor and
  // the frame presses it 10 down again, to where it stands now.
  wall.Place(0, player_->mPos.x + 60.0f, player_->mPos.y, player_->mPos.z);
  const float x = player_->mPos.x;
  const FMATRIX* root = player_->GetBoneMatrix(0);
  ASSERT_NE(root, nullptr);
  Frame(&wall);
  EXPECT_NEAR(player_->mPos.x, x - 20.0f, 0.01f);
  EXPECT_NEAR(root->m[3][0], player_->mPos.x, 0.01f) << "the bones move with the player";
  EXPECT_NEAR(player_->mCollision.mCorrection[0].m[3][0], -20.0f, 0.01f);

  // Rank 2 drains 1.7 a frame over the three frames since the points were set.
  EXPECT_FLOAT_EQ(player_->mStylishCount.mPoints, 500.0f - 3.0f * 1.7f);
}

TEST_F(CPlayerRoomTest, HoldingL1FromGauge5000ChargesTwoUnitsAndTheReleaseTransforms) {
  // Charge display: 400 a frame up to 4000, then 100 a frame; rates A and B of 10 frames.
  data_.Status(PL_PARAM_CHARGE_RATE_A, 10.0f).Status(PL_PARAM_CHARGE_RATE_B, 10.0f);
  MakePlayer();
  ASSERT_NE(player_, nullptr);
  Frame();
  Frame();
  player_->mCostumeExtra = 1;
  player_->mDtGaugeMax = 10000.0f;
  player_->mDtGauge = 5000.0f;
  pad_.Button(BTN_L1, true);
  std::vector<int> states;
  std::vector<int> units;
  for (int frame = 0; frame < 20; ++frame) {
    Frame();
    ASSERT_TRUE(player_->IsHeld(PAD_L1));
    states.push_back(player_->mDtChargeState);
    units.push_back(player_->mDtChargeUnits);
  }
  // 400, 800 .. 4000 in state 0; 4400 (state 1) .. 5000; above the gauge: state 2, held at 5000.
  EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(units, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(player_->mDtChargeDisplay, 5000.0f);
  EXPECT_EQ(player_->mTransformedFlag, 0) << "nothing while L1 is held";

  pad_.Button(BTN_L1, false);
  Frame();
  EXPECT_EQ(player_->mTransformedFlag, 1);
  EXPECT_EQ(player_->mDtGauge, 3000.0f) << "two committed units cost 2000";
  EXPECT_EQ(player_->mDtChargeDisplay, 0.0f);
  EXPECT_EQ(player_->mCurForm, 1) << "the form of melee slot 0";
  EXPECT_EQ(player_->mAction, eActTransform);
}

TEST_F(CPlayerRoomTest, TrianglePressesWalkTheAttackTable) {
  MakePlayer();
  ASSERT_NE(player_, nullptr);
  // A three-hit combo: each row chains from the one before it.
  std::vector<SAttackData> table(4);
  for (int i = 0; i < 3; ++i) {
    SAttackData& row = table[static_cast<size_t>(i)];
    row.kind = ATTACK_KIND_MELEE;
    row.form = -1;
    row.id = static_cast<uint8_t>(11 + i);
    row.level = static_cast<uint8_t>(1 + i);
    row.flags = i == 0 ? ATTACK_FLAG_FREE : ATTACK_FLAG_CHAIN;
    row.weapon = 255;
    row.air = ATTACK_GROUND;
    if (i > 0) row.chain[0] = COND_ATTACK | static_cast<uint32_t>(10 + i);
    player_->SetLearned(row.id, true);
  }
  table[3].kind = ATTACK_KIND_END;
  player_->mpAttackData = table.data();
  Frame();
  Frame();
  std::vector<int> attacks;
  for (int press = 0; press < 4; ++press) {
    pad_.Button(BTN_TRIANGLE, true);
    Frame();
    attacks.push_back(player_->mAttackId);
    EXPECT_EQ(player_->mAction, eActAttack);
    pad_.Button(BTN_TRIANGLE, false);
    Frame();
  }
  EXPECT_EQ(attacks, (std::vector<int>{11, 12, 13, 13})) << "the last row chains into nothing";
  EXPECT_EQ(player_->mPrevAttackId, 12);
}

TEST_F(CPlayerRoomTest, PlayerDataRequestsReachTheLoadControl) {
  SPlayerStatus status{};
  status.weaponId[0] = 0;
  status.weaponId[1] = status.weaponId[3] = status.weaponId[4] = 255;
  status.weaponId[2] = 5;
  status.costume = 3;
  RequestPlayerData(0, &status);
  const SLoadOne* sword = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, 0);
  ASSERT_NE(sword->desc, nullptr);
  EXPECT_EQ(sword->desc->fileNo, 97 + 16) << "weapon 0 in mode 2";
  EXPECT_NE(gLoadCtrl.GetLoadOne(LD_KIND_FORM, 5)->state, LD_STATE_FREE);
  EXPECT_NE(gLoadCtrl.GetLoadOne(LD_KIND_MOTION, 8)->state, LD_STATE_FREE) << "the gun's motion file";
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_FORM, 0)->state, LD_STATE_FREE);
  status.style = 1;
  RequestStyleData(0, &status);
  EXPECT_NE(gLoadCtrl.GetLoadOne(LD_KIND_MOTION, 18)->state, LD_STATE_FREE);
  EXPECT_NE(gLoadCtrl.GetLoadOne(LD_KIND_MOTION, 19)->state, LD_STATE_FREE) << "an empty gun slot: file 19";
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_MOTION, 20)->state, LD_STATE_FREE);
}

// The movement actions through whole frames: the pad, the input checks, the handlers and the
// collision frame on the fixture floor.
TEST_F(CPlayerRoomTest, FullTiltRunsUpToTheRunSpeedAndR1RaisesTheGunStance) {
  MakePlayer();
  ASSERT_NE(player_, nullptr);
  fake::PlayerTables tables;
  tables.Bind(player_, fake::PlayerTables::Spec(34, 56));
  // Character type 0: walk 3.5, run 8.5, turn 2048, run start 8, acceleration 6, run-up 4.
  data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
  Frame();
  Frame();
  ASSERT_EQ(player_->mAction, eActNeutral);

  pad_.LeftStick(0, -127);
  std::vector<int> actions;
  std::vector<float> steps;
  for (int frame = 0; frame < 20; ++frame) {
    const FVECTOR before = player_->mPos;
    Frame();
    actions.push_back(player_->mAction);
    const float dx = player_->mPos.x - before.x;
    const float dz = player_->mPos.z - before.z;
    steps.push_back(std::sqrt(dx * dx + dz * dz));
  }
  // 8 frames of the run start and 4 of the run-up at 3.5, then 5/6 more a frame up to 8.5.
  std::vector<float> expected(12, 3.5f);
  for (int k = 1; k <= 4; ++k) expected.push_back(3.5f + 5.0f / 6.0f * static_cast<float>(k));
  expected.resize(20, 8.5f);
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    EXPECT_EQ(actions[frame], frame < 7 ? eActRunStart : eActRun) << frame;
    EXPECT_NEAR(steps[frame], expected[frame], 0.05f) << frame;
  }

  pad_.Release();
  for (int frame = 0; frame < 30 && player_->mAction != eActNeutral; ++frame) Frame();
  ASSERT_EQ(player_->mAction, eActNeutral);
  pad_.Button(5, true);  // R1
  Frame();
  EXPECT_EQ(player_->mAction, eActGunStance);
  EXPECT_EQ(player_->mAimRow, 5) << "a standing gun stance";
}

TEST_F(CPlayerRoomTest, CrossTakesOffAndAShortHopLandsOnTheFrameItsArcGives) {
  data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
  // Forward jumps with Cross held as the rise starts (air kind 1): vy 12, gravity -1, speed 2.
  data_.Jump(1, 0, 16, 12.0f).Jump(1, 0, 19, -1.0f).Jump(1, 0, 13, 2.0f);
  MakePlayer();
  ASSERT_NE(player_, nullptr);
  fake::PlayerTables tables;
  tables.Bind(player_, fake::PlayerTables::Spec(34, 56));
  Frame();
  Frame();
  // Standing, the stick is read before Cross: push it a frame earlier (the run start).
  pad_.LeftStick(0, -127);
  Frame();
  ASSERT_EQ(player_->mAction, eActRunStart);
  const FVECTOR start = player_->mPos;

  // Frame 1 Cross: take-off (0, 5); frames 2-3 its motion runs; frame 4 it passes frame 2, trigger 4.
  // Frame 5 the rise, Cross held: air kind 1, timer 5; y 100 + 12 = 112, vy 11.
  // Cross let go from frame 6; frames 6-10 run the timer: y 123, 133, 142, 150, and on frame 10
  // gravity -10 before the move: y 157, vy 7 - 10 = -3.
  // Frames 11-16 fall with gravity -1.5 (vy below 18.5): y 154, 149.5, 143.5, 136, 127, 116.5.
  // Frame 17: vy -12 < 0 and floor 100 + 10 >= 116.5 - 12: the landing.
  // On the ground (take-off and landing) the end of each frame presses the player 10 into the floor.
  pad_.Button(BTN_CROSS, true);
  std::vector<int> actions;
  std::vector<float> heights;
  for (int frame = 1; frame <= 30 && player_->mAction != eActLand; ++frame) {
    if (frame == 6) pad_.Button(BTN_CROSS, false);
    Frame();
    actions.push_back(player_->mAction);
    heights.push_back(player_->mPos.y);
  }
  std::vector<int> expected(3, eActJump);
  expected.resize(16, eActJumpRise);
  expected.push_back(eActLand);
  EXPECT_EQ(actions, expected);
  EXPECT_EQ(player_->mMainMotionId, 32) << "the landing (0, 32) after a forward jump";
  const std::vector<float> arc = {90.0f,  90.0f,  90.0f,  100.0f, 112.0f, 123.0f, 133.0f, 142.0f, 150.0f,
                                  157.0f, 154.0f, 149.5f, 143.5f, 136.0f, 127.0f, 116.5f, 90.0f};
  ASSERT_EQ(heights.size(), arc.size());
  for (size_t frame = 0; frame < arc.size(); ++frame) EXPECT_NEAR(heights[frame], arc[frame], 1e-3f) << frame + 1;
  // Twelve moves (frames 5-16) at speed 2 along the stick.
  EXPECT_NEAR(std::hypot(player_->mPos.x - start.x, player_->mPos.z - start.z), 12 * 2.0f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(CPlayerRoomTest, AnEnemyAttackThroughTheCollisionFrameHurtsAndPicksTheReactionGroup) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);  // enemies hurt the player at rate 1.0
  MakePlayer();
  // The character's status block 0: full rates, first gauge 100, second gauge 10.
  SPlayerStatusBlock block{};
  block.calc = SDamageCalcParam{0.0f, 100.0f, 10.0f};
  for (float& rate : block.rates.classRate) rate = 100.0f;
  block.rates.typeRate[0] = block.rates.typeRate[1] = 100.0f;
  player_->mpStatusBlocks = reinterpret_cast<const uint8_t*>(&block);
  player_->mStatusBlockCount = 1;
  Frame();
  Frame();
  player_->mDamageResult.gauge1 = 100.0f;
  player_->mDamageResult.gauge2 = 10.0f;
  ASSERT_EQ(player_->mAction, eActNeutral);

  // An enemy's attack sphere over the player's body: 50 damage, 20 off the second gauge, which
  // runs out (the medium reaction: the record's kind 1, on the ground the heavy stagger, group 2).
  test::CollisionActor enemy(2, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}});
  enemy.actor.mPos = FVECTOR{player_->mPos.x, player_->mPos.y, player_->mPos.z + 100.0f, 1.0f};
  enemy.status.damage = 50.0f;
  enemy.status.gauge1Damage = 1.0f;
  enemy.status.gauge2Damage = 20.0f;
  enemy.status.playerReaction = 1;
  enemy.status.sparkDirection = -1;
  enemy.status.guardKind = 255;
  enemy.manager.NewAttackNo();
  enemy.Activate(0);
  enemy.Place(0, player_->mPos.x, player_->mPos.y + 50.0f, player_->mPos.z);
  Frame(&enemy);
  EXPECT_FLOAT_EQ(player_->mDamageResult.hp, 950.0f);
  EXPECT_FLOAT_EQ(room_->world.mDamageTotal, 50.0f);
  EXPECT_EQ(player_->mAction, eActDown);
  EXPECT_EQ(player_->mReactionGroup, 2);
  EXPECT_FLOAT_EQ(player_->mDamageResult.gauge2, 10.0f) << "refilled";

  // The same attack number hits once; a new one emptying the first gauge gives the heavy
  // reaction: kind 3 for a record kind below 4, knocked away (group 3).
  Frame(&enemy);
  EXPECT_FLOAT_EQ(player_->mDamageResult.hp, 950.0f);
  enemy.status.gauge1Damage = 150.0f;
  enemy.manager.NewAttackNo();
  enemy.Activate(0);
  EXPECT_EQ(player_->mCollision.GetActiveCount(), 1) << "the body still takes hits";
  Frame(&enemy);
  EXPECT_FLOAT_EQ(player_->mDamageResult.hp, 900.0f);
  EXPECT_EQ(player_->mReactionGroup, 3);
  EXPECT_EQ(player_->mReactionKind, 3);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
}

TEST_F(CPlayerRoomTest, TheLockOnButtonGivesTheLockYawAndTheCandidateOrder) {
  MakePlayer();
  SPlayerReactData data{};
  data.lockOn[0] = {3000.0f, 45.0f};
  player_->mpReactData = &data;
  Frame();
  // Two enemies ahead of the player: one to its left-front, a nearer one to its right-front.
  const FVECTOR& at = player_->mPos;
  rigs::LockOnEnemy left(at.x - 300.0f, at.y, at.z + 300.0f), right(at.x + 200.0f, at.y, at.z + 200.0f);
  // Each frame the enemies register (the player's move of the frame before emptied the
  // registrations); the player's input check then runs the lock-on update.
  const auto frame = [&] {
    left.Register();
    right.Register();
    Frame();
  };
  frame();
  pad_.Button(5, true);  // R1
  frame();
  frame();
  EXPECT_EQ(player_->mGunStance, 1);
  EXPECT_EQ(player_->mLockFlag, 1);
  EXPECT_EQ(player_->mpLockActor, &right) << "the nearest first";
  EXPECT_EQ(player_->mLockYaw, 0x2000);
  EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, 0), &right);
  EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, 1), &left);
  // The stance keeps its target: the stick toward the left-front (pushed up and right: the camera
  // looks along -z) does not take the other one. L3 steps to the next candidate.
  pad_.LeftStick(90, -90);
  frame();
  EXPECT_EQ(player_->mpLockActor, &right);
  pad_.LeftStick(0, 0);
  pad_.Button(8, true);  // L3
  frame();
  pad_.Button(8, false);
  frame();
  EXPECT_EQ(player_->mpLockActor, &left);
  EXPECT_NEAR(player_->mLockYaw, -0x2000, 0x100) << "toward it from where the stance walk went";
  left.End();
  right.End();
}

}  // namespace
