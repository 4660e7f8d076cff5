/*
 * Checks a switch that is charged by hits through three linked charges, called A, B and C here and
 * read as GetCharge(0) to GetCharge(2). Strikes fill A first, then B, then C; the next frame
 * lights lamps by C and turns the switch on once C is full, which sets its event flag. Left alone,
 * a partly charged switch drains again, and one that is on goes off when its flag is cleared or
 * its duration runs out. Tests strike between frames and then run frames, because lamps, sounds
 * and the on state are updated there and not in Damage.
 */
#include "game/stage/puzzle/CStageSetSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/event/EventScript.h"
#include "game/event/CEventMission.h"
#include "game/world/SAttackStatus.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EventScriptWriter.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFlag = 5;
const std::string kBlock = "# GAME # SET 3 SWITCH model 0 type 1 pos 0 100 0 #";

std::vector<uint8_t> Models(int joints = SSSW_BONES) { return rigs::SetModelPackage({{0, rigs::SetModel(joints), {}}}); }

// Gives nullptr unless exactly one set exists, so a test that makes a second switch has to call
// rig.Reset() first.
CStageSetSwitch* Switch() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetSwitch*>(sets[0]) : nullptr;
}

// The frames (counted from 1) at which the bank played the entry.
std::vector<int> FramesOf(const std::vector<std::vector<int>>& perFrame, int entry) {
  std::vector<int> out;
  for (size_t f = 0; f < perFrame.size(); ++f) {
    for (int e : perFrame[f]) {
      if (e == entry) out.push_back(static_cast<int>(f) + 1);
    }
  }
  return out;
}

class CStageSetSwitchTest : public ::testing::Test {
 protected:
  CStageSetSwitch* Make(const std::vector<uint8_t>& models = Models()) {
    EXPECT_TRUE(rig.Read(kBlock, models));
    CStageSetSwitch* set = Switch();
    // The flag number is given before the first frame runs, so a flag that is already set can turn
    // the switch on in that frame.
    if (set != nullptr) set->SetFlagNo(kFlag);
    return set;
  }
  void Strike(CStageSetSwitch* set, float damage) {
    SAttackStatus s{};
    s.damage = damage;
    set->Damage(&s, &attacker, &at);
  }
  // Taking the entries clears the capture. Tests call this just before Run so that sounds from the
  // strikes are not counted in frame 1.
  std::vector<int> Entries() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  // n frames, the room-bank entries of each.
  std::vector<std::vector<int>> Run(int n) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) {
      rig.Frame();
      out.push_back(Entries());
    }
    return out;
  }
  CEventMission& Event() { return rig.room->event; }
  // Packs the lamps into a mask with lamp i at bit i, so 0b111 means lamps 0 to 2 are lit.
  static int LitLamps(const CStageSetSwitch* set) {
    int n = 0;
    for (int i = 0; i < SSSW_LAMPS; ++i) n += set->IsLampLit(i) ? 1 << i : 0;
    return n;
  }

  // Members are built in this order and destroyed in reverse, so the capture exists for the whole
  // life of the rig.
  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  rigs::TestActor attacker{ACTOR_KIND_PLAYER};
  const FVECTOR at{0.0f, 100.0f, 0.0f, 1.0f};
};

TEST_F(CStageSetSwitchTest, CGrowsOnlyOnceAIs300AndItTurnsOnAt560) {
  CStageSetSwitch* set = Make();
  ASSERT_NE(set, nullptr);
  rig.Frame();
  Strike(set, 90.0f);  // A 90: B waits for A above 100
  EXPECT_EQ(set->GetCharge(0), 90.0f);
  EXPECT_EQ(set->GetCharge(1), 0.0f);
  // A is raised before B looks at it: this hit takes A from 90 to 240, past 100, and so already
  // gives B its 150.
  Strike(set, 150.0f);  // A 240, B 150
  EXPECT_EQ(set->GetCharge(1), 150.0f);
  // A goes from 240 to its cap of 301 and B from 150 to 201. C gets nothing from the hit that
  // fills A and grows only from the next one.
  Strike(set, 100.0f);  // A and B at their caps, C untouched
  EXPECT_EQ(set->GetCharge(0), 301.0f);
  EXPECT_EQ(set->GetCharge(1), 201.0f);
  EXPECT_EQ(set->GetCharge(2), 0.0f);
  Strike(set, 210.0f);
  EXPECT_EQ(set->GetCharge(2), 210.0f);
  rig.Frame();
  EXPECT_EQ(LitLamps(set), 0b111);  // lamps 0 to 2: 70 i below 210
  Strike(set, 349.0f);              // C 559
  rig.Frame();
  EXPECT_EQ(set->IsOn(), 0);
  // Lamp 7 stays dark at 559 although 70 x 7 is only 490; it is lit in the frame that turns the
  // switch on.
  EXPECT_EQ(LitLamps(set), 0b1111111);
  Strike(set, 100.0f);  // C capped at 561
  EXPECT_EQ(set->GetCharge(2), 561.0f);
  rig.Frame();
  EXPECT_EQ(set->IsOn(), 1);
  EXPECT_TRUE(Event().IsFlag(kFlag));
  EXPECT_EQ(LitLamps(set), 0xFF);
  EXPECT_EQ(set->GetLightPreset(), 0);  // the flash of switching on
  // Hits while on change nothing.
  Strike(set, 500.0f);
  // Turning on has settled the charges from their caps of 301 and 561 to 300 and 560, and the
  // strike of 500 leaves them there.
  EXPECT_EQ(set->GetCharge(0), 300.0f);
  EXPECT_EQ(set->GetCharge(2), 560.0f);
}

TEST_F(CStageSetSwitchTest, AfterHundredTwentyQuietFramesItDrainsAndLampsGoOutOnlyBelowA100) {
  CStageSetSwitch* set = Make();
  rig.Frame();
  // One hit of 301 fills both A and B, since A is past 100 when B is checked. The second hit then
  // goes to C.
  Strike(set, 301.0f);
  Strike(set, 210.0f);
  Entries();
  std::vector<std::vector<int>> played = Run(120);
  EXPECT_EQ(set->GetCharge(0), 301.0f);
  EXPECT_TRUE(FramesOf(played, 26).empty());
  // Frame 121 is the first to drain, by 2: A goes from 301 to 299 and B from 201 to 199. A hundred
  // more frames take A to 99.
  played = Run(1);
  EXPECT_EQ(set->GetCharge(0), 299.0f);
  EXPECT_EQ(set->GetCharge(1), 199.0f);
  EXPECT_EQ(FramesOf(played, 26), std::vector<int>{1});  // the drain sound, once
  played = Run(100);                                    // A falls to 99: C still whole
  EXPECT_TRUE(FramesOf(played, 26).empty());
  EXPECT_EQ(set->GetCharge(0), 99.0f);
  EXPECT_EQ(set->GetCharge(2), 210.0f);
  EXPECT_EQ(LitLamps(set), 0b111);
  played = Run(1);
  EXPECT_EQ(set->GetCharge(2), 208.0f);
  // Lamps go out by another limit than they light by: lamp 2 lights with C above 140, yet goes out
  // here as C drops from 210 to 208.
  EXPECT_EQ(LitLamps(set), 0b11);
  EXPECT_EQ(FramesOf(played, 22), std::vector<int>{1});  // lamp 2 out
}

TEST_F(CStageSetSwitchTest, TheHumQuickensWithA) {
  struct Case {
    float a;
    int entry;
    int gap;  // reloaded with 25, 15 or 5 once the timer fell below 0
  };
  for (const Case& c : {Case{50.0f, 23, 26}, Case{150.0f, 24, 16}, Case{250.0f, 25, 6}}) {
    rig.Reset();
    CStageSetSwitch* set = Make();
    rig.Frame();
    Strike(set, c.a);
    Entries();
    // Sixty frames hold at least two hums even at the longest gap (frames 1, 27 and 53) and end
    // before the 120 quiet frames after which A would drain and change the sound.
    const std::vector<int> frames = FramesOf(Run(60), c.entry);
    ASSERT_GE(frames.size(), 2u) << c.a;
    EXPECT_EQ(frames[0], 1) << c.a;
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], c.gap) << c.a;
  }
  rig.Reset();
  CStageSetSwitch* idle = Make();
  ASSERT_NE(idle, nullptr);
  const std::vector<std::vector<int>> quiet = Run(60);
  for (int e : {23, 24, 25}) EXPECT_TRUE(FramesOf(quiet, e).empty());
}

TEST_F(CStageSetSwitchTest, AFlagSetAtEntryStartsItFullyOn) {
  Event().SetFlag(kFlag);
  CStageSetSwitch* set = Make();
  rig.Frame();
  EXPECT_EQ(set->IsOn(), 1);
  EXPECT_EQ(set->GetCharge(0), 300.0f);
  EXPECT_EQ(set->GetCharge(1), 200.0f);
  EXPECT_EQ(set->GetCharge(2), 560.0f);
  EXPECT_EQ(LitLamps(set), 0xFF);
  const float rotor = set->GetRotor(0);
  rig.Frame();
  EXPECT_NE(set->GetRotor(0), rotor);
  // The script clears the flag: the switch drains to nothing and can be charged again.
  Event().ClearFlag(kFlag);
  // Clearing the flag empties all of C in a single frame, unlike the slow drain of 2 a frame after
  // quiet.
  rig.Frame();
  EXPECT_EQ(set->IsOn(), 0);
  EXPECT_EQ(set->GetCharge(2), 0.0f);
  EXPECT_EQ(LitLamps(set), 0);
}

TEST_F(CStageSetSwitchTest, AnOnDurationOf300ResetsItInIts301stOnUpdate) {
  CStageSetSwitch* set = Make();
  set->mTimer = 300.0f;
  rig.Frame();
  Strike(set, 301.0f);
  // The first strike only fills A and B, so it takes this second one to bring C to 561 and turn
  // the switch on in the next frame.
  Strike(set, 561.0f);
  rig.Frame();
  ASSERT_EQ(set->IsOn(), 1);
  rig.Frames(300);
  EXPECT_EQ(set->IsOn(), 1);
  EXPECT_TRUE(Event().IsFlag(kFlag));
  rig.Frame();
  EXPECT_EQ(set->IsOn(), 0);
  EXPECT_FALSE(Event().IsFlag(kFlag));
  EXPECT_EQ(set->GetCharge(0), 0.0f);
  // Without a duration it stays on.
  rig.Reset();
  set = Make();
  rig.Frame();
  Strike(set, 301.0f);
  Strike(set, 561.0f);
  // 400 frames is longer than both the 301 of the timed case and the 120 quiet frames that start a
  // drain, so neither applies to a switch that is on without a duration.
  rig.Frames(400);
  EXPECT_EQ(set->IsOn(), 1);
}

TEST_F(CStageSetSwitchTest, LampGlowsAreBlueInFourRoomsAndRedElsewhere) {
  for (int room : {202, 212, 226, 227}) EXPECT_EQ(CStageSetSwitch::LampColour(room), 0x803030u) << room;
  // Rooms next to the four are included to show that the numbers are matched one by one and not as
  // a range.
  for (int room : {100, 201, 203, 225, 228}) EXPECT_EQ(CStageSetSwitch::LampColour(room), 0x303080u) << room;
}

TEST_F(CStageSetSwitchTest, AModelOfAnotherJointCountMakesNoSwitch) {
  for (int joints : {1, 13, 15}) {
    // A new recorder for each joint count keeps the message of one round from satisfying the check
    // of the next.
    AssertRecorder asserts;
    rig.Reset();
    ASSERT_TRUE(rig.Read(kBlock, Models(joints)));
    EXPECT_TRUE(StageSetRig::Sets().empty()) << joints;
    EXPECT_TRUE(asserts.Said("switch model needs 14 joints.")) << joints;
  }
}

TEST_F(CStageSetSwitchTest, EventCommands50And53GiveTheFlagAndTheOnDuration) {
  AssertRecorder asserts;  // no switch 9
  // Make is not used here because it would set the flag number itself; command 50 has to supply
  // it.
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  CStageSetSwitch* set = Switch();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->mTimer, -1.0f);
  formats::EventScriptWriter script;
  script.Line(50, {3, kFlag}).Line(53, {3, 300}).Line(53, {9, 20});
  std::vector<uint8_t> lines = script.Bytes();
  uint8_t* line = lines.data();
  // Next() gives the address of the following line, so the loop must run exactly as many times as
  // lines were written.
  for (int i = 0; i < 3; ++i, line = CEventLine(line).Next()) Event().ExecCommand(line);
  EXPECT_EQ(set->mTimer, 300.0f);  // no switch 9: nothing stored
  rig.Frame();
  Strike(set, 301.0f);
  Strike(set, 561.0f);
  rig.Frame();
  EXPECT_TRUE(Event().IsFlag(kFlag));
  // The frame that turns the switch on loads the countdown without using any of it, which is why a
  // duration of 300 ends in the 301st frame after.
  EXPECT_EQ(set->GetOnCountdown(), 300.0f);
}

}  // namespace
