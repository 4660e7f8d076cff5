/*
 * Drives a two-exit gate set through its start countdown, fades and switches, and checks the doors
 * it enables, its alphas, sounds and texture scroll. The gate adds its doors to the fixture's own
 * door table when its block is read and remembers their indices, through which the tests look them
 * up. Start and Stop calls change the state and the following frames play the fades, so the frame
 * counts in the tests are exact. The camera's distance matters too, since it changes the alpha of
 * the models.
 */
#include "game/stage/passage/CStageSetGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/event/CEvent.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

// Sounds of other banks are left out of what the tests compare.
constexpr int kRoomBank = 8;

std::vector<uint8_t> Models() {
  return rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}},
                                {1, rigs::SetModel(1, "SCM "), {}},
                                {2, rigs::SetModel(1, "SCM "), {}},
                                {3, rigs::SetModel(1, "SCM "), {}}});
}

// The extra keys come last, so a key given again there, such as rot, replaces the default before
// it. A next key holds the room, the position in it and two map models.
std::string Block(const std::string& extra = "next00 7 1 2 3 next01 8 4 5 6") {
  return "# GAME # SET 3 GATE model 0 1 2 3 pos 1000 0 0 rot 0 0 0 uv 0 0 16 0 " + extra + " #";
}

class CStageSetGateTest : public ::testing::Test {
 protected:
  // The door table has to be linked before a block is read, because the gate adds its doors during
  // the read. The eye stands 2000 from the gate, far enough that distance does not dim the models.
  void SetUp() override {
    rig.room->mediator.mpDoorEvent = &doors;
    camera.Init();
    camera.mEye = FVECTOR{1000.0f, 0.0f, -2000.0f, 1.0f};
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
  }
  // The current view is global and would otherwise point at this fixture's view after it is
  // destroyed.
  void TearDown() override { CView::SetCurrent(nullptr); }

  // Null when the read fails or when the rig does not hold exactly one set that is a gate.
  CStageSetGate* Read(const std::string& text = Block()) {
    if (!rig.Read(text, Models())) return nullptr;
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    return sets.size() == 1 ? dynamic_cast<CStageSetGate*>(sets[0]) : nullptr;
  }
  // Takes the gate's exit number, not the table index, which can differ. An exit without a door
  // counts as off.
  bool DoorOn(const CStageSetGate* gate, int exit) const {
    const SDoorEvent* door = doors.GetDoor(gate->GetDoor(exit));
    return door != nullptr && door->active != 0;
  }
  // Hands back the room bank's entries in the order played and empties the whole capture, so each
  // call covers only the time since the last one. A call with its result unused throws away the
  // sounds of the set-up.
  std::vector<int> Sounds() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  CEvent doors;
  CCamera camera;
  CView view;
};

TEST_F(CStageSetGateTest, EachExitAddsADoorWhoseAreasAreTurnedXThenYThenZAndMoved) {
  CStageSetGate* gate = Read(Block("rot 90 90 0 next00 7 1 2 3 next01 8 4 5 6"));
  ASSERT_NE(gate, nullptr);
  // The table starts empty, so here the exits and the table indices happen to agree.
  ASSERT_EQ(doors.GetDoorNum(), 2);
  EXPECT_EQ(gate->GetDoor(0), 0);
  EXPECT_EQ(gate->GetDoor(1), 1);
  const SDoorEvent* exit1 = doors.GetDoor(1);
  EXPECT_EQ(exit1->nextRoom, 8);
  EXPECT_EQ(exit1->nextPos, 4);
  EXPECT_EQ(exit1->mapModel[0], 5);
  EXPECT_EQ(exit1->mapModel[1], 6);
  EXPECT_EQ(exit1->btnType, 1);
  // (-150, -200, -120) about X by 90: (-150, 120, -200); about Y by 90: (-200, 120, 150); moved.
  const FVECTOR& c = exit1->boxIn.corner[0];
  // The turned corner's x of -200 plus the gate's x of 1000.
  EXPECT_NEAR(c.x, 800.0f, 1e-3f);
  EXPECT_NEAR(c.y, 120.0f, 1e-3f);
  EXPECT_NEAR(c.z, 150.0f, 1e-3f);
  EXPECT_EQ(exit1->boxIn.height, 400.0f);
  EXPECT_EQ(exit1->boxLoad.height, 1000.0f);
  // Both wait, disabled, until the gate's start countdown runs out.
  EXPECT_FALSE(DoorOn(gate, 0));
  EXPECT_FALSE(DoorOn(gate, 1));
}

TEST_F(CStageSetGateTest, ExitZeroIsShownAndItsDoorOpensThirtyFramesAfterTheFirstFrame) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  rig.Frame();  // the first frame sets the gate up
  rig.Frames(30);
  EXPECT_FALSE(DoorOn(gate, 0));
  // The collision shapes wait for the same countdown as the door.
  EXPECT_EQ(gate->GetCollisionMgr().GetActiveCount(), 0);
  rig.Frame();
  EXPECT_TRUE(DoorOn(gate, 0));
  EXPECT_FALSE(DoorOn(gate, 1));
  EXPECT_EQ(gate->GetCollisionMgr().GetActiveCount(), SSGATE_SHAPES);
  EXPECT_EQ(gate->GetAlphaA(), 128.0f);
  EXPECT_EQ(gate->GetShown(), SSGATE_EXIT0);
  // Start 0 shows exit 0 at once and leaves the doors alone.
  doors.DisableDoor(0);
  gate->Start(0);
  rig.Frame();
  EXPECT_FALSE(DoorOn(gate, 0));
}

TEST_F(CStageSetGateTest, WithoutNext00ThereIsNoExitZeroDoor) {
  CStageSetGate* gate = Read(Block("next01 8 4 5 6"));
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->GetDoor(0), -1);
  // With no exit 0 door, exit 1 takes table index 0. Opening exit 0 must therefore not enable
  // index 0, which would turn on the wrong exit.
  EXPECT_EQ(gate->GetDoor(1), 0);
  rig.Frames(40);
  gate->Start(1);
  rig.Frames(70);
  EXPECT_EQ(gate->GetAlphaA(), 128.0f);
  EXPECT_FALSE(DoorOn(gate, 1)) << "opening exit 0 enables nothing";
}

TEST_F(CStageSetGateTest, OpeningFadesExitZeroInByTwoAFrameThenEnablesItsDoor) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  // 40 frames outlast the set-up frame and the countdown, so the gate is at rest with exit 0 open
  // before the fade is asked for.
  rig.Frames(40);
  Sounds();
  gate->Start(1);
  EXPECT_EQ(gate->GetAlphaA(), 0.0f);
  rig.Frame();  // the fade's first frame: doors off, the flash
  EXPECT_FALSE(DoorOn(gate, 0));
  EXPECT_EQ(Sounds(), std::vector<int>{86});
  rig.Frames(10);
  // The fade's first frame leaves alpha at 0 and the steps of two begin with the next: 10 steps
  // give 20, and 63 give 126 with the door still off.
  EXPECT_EQ(gate->GetAlphaA(), 20.0f);
  EXPECT_TRUE(gate->IsFading());
  rig.Frames(53);
  EXPECT_EQ(gate->GetAlphaA(), 126.0f);
  EXPECT_FALSE(DoorOn(gate, 0));
  rig.Frame();  // 64 frames of 2
  EXPECT_EQ(gate->GetAlphaA(), 128.0f);
  EXPECT_TRUE(DoorOn(gate, 0));
  EXPECT_EQ(gate->HasFadeRequest(), 0);
}

TEST_F(CStageSetGateTest, SwitchingTurnsTheDoorsAtOnceAndCrossFades) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  rig.Frames(40);
  Sounds();
  gate->Start(3);
  // No frame has run since Start, so the doors change in the call itself, while the alphas wait
  // for the frames.
  EXPECT_FALSE(DoorOn(gate, 0));
  EXPECT_TRUE(DoorOn(gate, 1));
  EXPECT_EQ(gate->GetShown(), SSGATE_SWITCHING);
  rig.Frame();
  EXPECT_EQ(Sounds(), (std::vector<int>{86, 96}));
  rig.Frames(10);
  EXPECT_EQ(gate->GetAlphaA(), 108.0f);
  EXPECT_EQ(gate->GetAlphaB(), 20.0f);
  // 10 and 54 frames make the 64 steps of two that carry one alpha from 128 to 0 and the other
  // from 0 to 128.
  rig.Frames(54);
  EXPECT_EQ(gate->GetAlphaA(), 0.0f);
  EXPECT_EQ(gate->GetAlphaB(), 128.0f);
  EXPECT_EQ(gate->GetShown(), SSGATE_EXIT1);
  EXPECT_EQ(gate->HasFadeRequest(), 0);
  EXPECT_TRUE(DoorOn(gate, 1));
}

TEST_F(CStageSetGateTest, ACloseStaysFadedOutAndAReopenOfExitOneEndsEnablingDoorZero) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  rig.Frames(40);
  gate->Start(2);
  EXPECT_EQ(gate->GetAlphaB(), 128.0f);
  gate->Stop(1);
  rig.Frames(100);
  EXPECT_EQ(gate->GetAlphaA(), 0.0f);
  EXPECT_FALSE(DoorOn(gate, 0));
  EXPECT_FALSE(DoorOn(gate, 1));
  // The fade out needs only 64 steps, so 100 frames are well past its end. The request still
  // stands, whereas a finished opening or switch clears it.
  EXPECT_EQ(gate->HasFadeRequest(), 1);
  EXPECT_TRUE(gate->IsFading());
  gate->Start(4);
  EXPECT_EQ(gate->GetShown(), SSGATE_EXIT1);
  // One first frame without a step, then 64 steps of two.
  rig.Frames(65);
  EXPECT_EQ(gate->GetAlphaA(), 128.0f);
  EXPECT_EQ(gate->GetAlphaB(), 128.0f);
  EXPECT_TRUE(DoorOn(gate, 0));
  EXPECT_FALSE(DoorOn(gate, 1));
}

TEST_F(CStageSetGateTest, ACameraNearerThan300GivesAlphaZeroWhileFadingElse16) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  // The gate stands at z 0, so this eye is 200 away from it.
  camera.mEye = FVECTOR{1000.0f, 0.0f, -200.0f, 1.0f};
  rig.Frames(40);
  for (int m = 0; m < SSGATE_MODELS; ++m) EXPECT_EQ(gate->GetModelAlpha(m), 16) << m;
  gate->Start(1);
  rig.Frames(5);
  for (int m = 0; m < SSGATE_MODELS; ++m) EXPECT_EQ(gate->GetModelAlpha(m), 0) << m;
  // At 350 the factor is one half of alpha A; far away the override goes.
  camera.mEye = FVECTOR{1000.0f, 0.0f, -350.0f, 1.0f};
  rig.Frame();
  // This is the sixth frame of the fade: alpha A has made five steps to 10, and half of that gives
  // 5.
  EXPECT_EQ(gate->GetModelAlpha(1), static_cast<int>(0.5f * gate->GetAlphaA()));
  camera.mEye = FVECTOR{1000.0f, 0.0f, -2000.0f, 1.0f};
  rig.Frame();
  EXPECT_EQ(gate->GetModelAlpha(1), static_cast<int>(gate->GetAlphaA()));
  // Enough frames to finish the fade; with the eye far away and no fade running, -1 stands for no
  // override.
  rig.Frames(70);
  EXPECT_EQ(gate->GetModelAlpha(1), -1);
}

TEST_F(CStageSetGateTest, ADoorTheFullTableRefusedStaysMinusOneAndIsNeverTouched) {
  const SQuadPrism box{};
  // One place is left free, so exit 0 gets the last index and exit 1 is refused.
  for (int i = 0; i < DOOR_EVENT_MAX - 1; ++i) ASSERT_TRUE(doors.AddDoor(&box, &box, 1, 0, 0, 0));
  AssertRecorder asserts;
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->GetDoor(0), DOOR_EVENT_MAX - 1);
  EXPECT_EQ(gate->GetDoor(1), -1);
  EXPECT_GE(asserts.Count(), 1u);
  // Index 0 belongs to one of the filler doors. It would be switched off if the gate used an exit
  // number as a table index, or took its missing door for index 0.
  doors.EnableDoor(0);
  rig.Frames(40);
  gate->Start(3);
  gate->Stop(1);
  rig.Frame();
  EXPECT_TRUE(doors.GetDoor(0)->active) << "another door of the room";
}

TEST_F(CStageSetGateTest, Start100GivesDoorZeroItsCutsceneValues) {
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  // The block gave this door room 7 and position 1; the call replaces both without a frame being
  // run.
  gate->Start(100);
  const SDoorEvent* door = doors.GetDoor(0);
  EXPECT_EQ(door->demo, 1);
  EXPECT_EQ(door->nextRoom, 50);
  EXPECT_EQ(door->nextPos, 0);
}

// The swirl (model 3) scrolls by its speeds times the frame step, and the model scales that once
// more by its time rate, which the gate sets to the step: u speed 16 at step 1.2 moves
// trunc(trunc(16 x 1.2) x 1.2) = 22 a frame.
TEST_F(CStageSetGateTest, TheSwirlScrollsBySpeedTimesStepScaledAgainByItsTimeRate) {
  // The rate is global, so it is put back on leaving the test, also when an ASSERT returns early.
  struct RateGuard {
    float saved = gWorkRate.mRate[0];
    ~RateGuard() { gWorkRate.mRate[0] = saved; }
  } guard;
  gWorkRate.mRate[0] = 1.2f;  // a 50 Hz game's compensation
  CStageSetGate* gate = Read();
  ASSERT_NE(gate, nullptr);
  rig.Frame();  // the set-up puts the swirl's offset at (0, 0)
  // Kept as a reference, so the checks after the later frames read the scrolled values.
  const SMdlMaterial& swirl = gate->GetDraw(3)->GetModel()->GetPart(0)->materials[0];
  EXPECT_EQ(swirl.u, 0);
  rig.Frames(3);
  // 66 in all; scaling by the step only once would give 19 a frame, 57 in all.
  EXPECT_EQ(swirl.u, 3 * 22);
  EXPECT_EQ(swirl.v, 0);
}

TEST_F(CStageSetGateTest, BadBlocksMakeNoGate) {
  AssertRecorder asserts;
  EXPECT_EQ(Read("# GAME # SET 3 GATE model 0 1 2 9 pos 0 0 0 #"), nullptr) << "model 9 is missing";
  EXPECT_EQ(doors.GetDoorNum(), 0);
  // Without the reset the gate of an earlier block could still be among the sets and spoil the
  // check for exactly one.
  rig.Reset();
  // Drops the reports of the first block, so the syntax error seen below comes from the unknown
  // key.
  asserts.Clear();
  EXPECT_NE(Read("# GAME # SET 3 GATE model 0 1 2 3 door 1 #"), nullptr) << "an unknown key is skipped";
  EXPECT_TRUE(asserts.Said("syntax error."));
  rig.Reset();
  EXPECT_EQ(Read("# GAME # SET 3 GATE model 0 1 2 3 pos 0 0 0"), nullptr) << "no end";
}

}  // namespace
