/*
 * Feeds scripted input to the pad layer and checks what it reports for held buttons, sticks,
 * ports, menu masks and motor requests. A ScriptedPad holds the input: a button or stick stays as
 * it was set until the test changes it. CPad takes the input up in pad.Frame(), so a test changes
 * the input, runs a frame and then reads the getters. The number of frames run matters, since
 * presses show for one frame and repeats are counted in frames. The CPad calls are static and
 * share one state between tests.
 */
#include "low/CPad.h"

#include "host/Keyboard.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempDir.h"
#include "win32/WinPad.h"
#include "win32/WinSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Frames (from the press at frame 0) at which GetRep pulsed, up to the last frame.
std::vector<int> RepeatFrames(rigs::ScriptedPad& pad, int lastFrame, int secondPressFrame, uint16_t expectedBits) {
  // The caller presses CROSS but runs no frame before calling, because frame 0 of this loop has to
  // be the one that reports the press.
  std::vector<int> frames;
  for (int frame = 0; frame <= lastFrame; ++frame) {
    // A secondPressFrame of -1 matches no frame and so means no second press. The button goes down
    // before pad.Frame(), so the same frame already reports it in GetTrg.
    if (frame == secondPressFrame) {
      pad.Button(3, true);  // CIRCLE
    }
    pad.Frame();
    if (frame == 0) {
      EXPECT_EQ(CPad::GetTrg(0), PAD_CROSS);
    } else if (frame == secondPressFrame) {
      EXPECT_EQ(CPad::GetTrg(0), PAD_CIRCLE);
    } else {
      EXPECT_EQ(CPad::GetTrg(0), 0) << frame;
    }
    if (CPad::GetRep(0) != 0) {
      // With a second press at frame 10, a pulse before frame 10 must carry CROSS alone and a
      // later one expectedBits. With -1 no frame lies below it, so expectedBits applies to the
      // whole run.
      EXPECT_EQ(CPad::GetRep(0), frame < secondPressFrame ? uint16_t{PAD_CROSS} : expectedBits) << frame;
      frames.push_back(frame);
    }
  }
  return frames;
}

TEST(CPad, HeldButtonRepeatsAfter30ThenEvery5) {
  rigs::ScriptedPad pad;
  pad.Frame();
  pad.Button(2, true);  // CROSS
  // Frame 0 is missing from the list because GetRep leaves the press itself to GetTrg.
  EXPECT_EQ(RepeatFrames(pad, 41, -1, PAD_CROSS), (std::vector<int>{30, 35, 40}));
  EXPECT_EQ(CPad::GetOn(0), PAD_CROSS);
  EXPECT_EQ(CPad::GetOld(0), PAD_CROSS);
  pad.Release();
  pad.Frame();
  EXPECT_EQ(CPad::GetOn(0), 0);
  // GetOld holds the buttons of the frame before, so it trails GetOn by one frame after the
  // release.
  EXPECT_EQ(CPad::GetOld(0), PAD_CROSS);
  EXPECT_EQ(CPad::GetRep(0), 0);
}

TEST(CPad, SecondPressKeepsTheShortRhythm) {
  rigs::ScriptedPad pad;
  pad.Frame();
  pad.Button(2, true);
  // The second press replaces the long wait with the short one: pressed at frame 10, the pulses
  // come at 15 and 20, not at 30 or 40. They carry both held buttons.
  EXPECT_EQ(RepeatFrames(pad, 21, 10, PAD_CROSS | PAD_CIRCLE), (std::vector<int>{15, 20}));
}

TEST(CPad, RepWithStickCountsPressesAndTheLeftStick) {
  rigs::ScriptedPad pad;
  pad.Frame();
  pad.LeftStick(-127, 0);
  pad.Frame();
  // Unlike GetRep, GetRepWithStick also pulses on the press frame. It is then silent for frames 1
  // to 29 and pulses again on frame 30.
  EXPECT_EQ(CPad::GetRepWithStick(0), PAD_LEFT);
  EXPECT_EQ(CPad::GetTrgWithStick(0), PAD_LEFT);
  EXPECT_EQ(CPad::GetStickTrg(0, PAD_STICK_LEFT), PAD_LEFT);
  for (int frame = 1; frame < 30; ++frame) {
    pad.Frame();
    EXPECT_EQ(CPad::GetRepWithStick(0), 0) << frame;
  }
  pad.Frame();
  EXPECT_EQ(CPad::GetRepWithStick(0), PAD_LEFT);
  EXPECT_EQ(CPad::GetStickRep(0, PAD_STICK_LEFT), PAD_LEFT);
  EXPECT_EQ(CPad::GetOnWithStick(0), PAD_LEFT);
  // Stick directions stay out of the plain button getters; only the WithStick and Stick forms show
  // them.
  EXPECT_EQ(CPad::GetOn(0), 0);
}

TEST(CPad, StickDirectionsAnglesAndStrength) {
  struct Case {
    const char* name;
    int x;
    int y;
    uint16_t directions;
    // Angles start at 0 for straight down and grow through right (16392) to up (32784), so the
    // down-right diagonal is half of a quarter turn, 8196. Left may come out as either of two
    // neighbouring values, hence a low and a high bound.
    int angleLow;
    int angleHigh;
    // Strength is the distance from the centre, and it is reported even where no direction is. For
    // 127, 127 that distance is about 179, which is cut to 127.
    uint16_t power;
  };
  // Stick bytes are 128 + value; 191 and 64 are the last values without a direction.
  const Case cases[] = {
      {"byte 191: no direction", 63, 0, 0, 16392, 16392, 63},
      {"byte 192: right", 64, 0, PAD_RIGHT, 16392, 16392, 64},
      {"byte 64: no direction", -64, 0, 0, 49143, 49144, 64},
      {"byte 63: left", -65, 0, PAD_LEFT, 49143, 49144, 65},
      {"straight down", 0, 127, PAD_DOWN, 0, 0, 127},
      {"straight right", 127, 0, PAD_RIGHT, 16392, 16392, 127},
      {"straight up", 0, -127, PAD_UP, 32784, 32784, 127},
      {"diagonal capped at 127", 127, 127, PAD_RIGHT | PAD_DOWN, 8196, 8196, 127},
  };
  rigs::ScriptedPad pad;
  for (const Case& c : cases) {
    pad.LeftStick(c.x, c.y);
    pad.Frame();
    EXPECT_EQ(CPad::GetStickOn(0, PAD_STICK_LEFT), c.directions) << c.name;
    EXPECT_GE(CPad::GetStickAngle(0, PAD_STICK_LEFT), c.angleLow) << c.name;
    EXPECT_LE(CPad::GetStickAngle(0, PAD_STICK_LEFT), c.angleHigh) << c.name;
    EXPECT_EQ(CPad::GetStickPower(0, PAD_STICK_LEFT), c.power) << c.name;
    EXPECT_EQ(CPad::GetStickOn(0, PAD_STICK_RIGHT), 0) << c.name;
  }
  // The left stick goes back to the centre first, so the 127 at axis 0 can only come from the
  // right stick.
  pad.LeftStick(0, 0);
  pad.RightStick(127, 0);
  pad.Frame();
  EXPECT_EQ(CPad::GetStickOn(0, PAD_STICK_RIGHT), PAD_RIGHT);
  EXPECT_EQ(CPad::GetAnalog(0, 0), 127);
  EXPECT_EQ(CPad::GetAnalog(0, 2), 0);
  EXPECT_EQ(CPad::GetAnalog(0, 4), 0);
}

// A stick held still over frames, or moved away and back, reads as it did.
TEST(CPad, AStickHeldStillOrMovedBackReadsTheSameAngleAndStrength) {
  struct Step {
    int x;
    int y;
    uint16_t angle;
    uint16_t power;
  };
  // The repeated rows hold the stick still, and the fourth comes back from straight up. At 63 the
  // stick gives no direction, yet it keeps the angle of straight right.
  const Step steps[] = {{127, 0, 16392, 127}, {127, 0, 16392, 127}, {0, -127, 32784, 127},
                        {127, 0, 16392, 127}, {63, 0, 16392, 63},   {63, 0, 16392, 63}};
  rigs::ScriptedPad pad;
  int frame = 0;
  for (const Step& s : steps) {
    pad.LeftStick(s.x, s.y);
    pad.Frame();
    EXPECT_EQ(CPad::GetStickAngle(0, PAD_STICK_LEFT), s.angle) << frame;
    EXPECT_EQ(CPad::GetStickPower(0, PAD_STICK_LEFT), s.power) << frame;
    ++frame;
  }
}

TEST(CPad, PortsAndBadIndices) {
  rigs::ScriptedPad pad;
  pad.Button(2, true);
  pad.Frame();
  EXPECT_TRUE(CPad::IsPortReady(0));
  EXPECT_TRUE(CPad::IsPortReady(1));
  EXPECT_EQ(CPad::GetOn(1), 0);
  EXPECT_FALSE(CPad::IsPortReady(2));
  EXPECT_EQ(CPad::GetOn(2), 0);
  EXPECT_EQ(CPad::GetOn(-1), 0);
  EXPECT_EQ(CPad::GetStickOn(0, 2), 0);
  EXPECT_EQ(CPad::GetStickAngle(0, -1), 0);
  // The library reports digital at set-up and analog when read: the set-up starts again
  // every frame and never reaches ready, yet every frame is read.
  EXPECT_NE(CPad::GetSetupState(0), 99);
  EXPECT_EQ(CPad::GetOn(0), PAD_CROSS);
  // Closed ports read nothing, from the moment they close.
  CPad::Close();
  EXPECT_EQ(CPad::GetOn(0), 0);
  EXPECT_EQ(CPad::GetTrg(0), 0);
  // CROSS is still held in the script, so the zeros after this frame come from the ports being
  // closed and not from a release.
  pad.Frame();
  EXPECT_EQ(CPad::GetOn(0), 0);
  EXPECT_EQ(CPad::GetStickOn(0, PAD_STICK_LEFT), 0);
}

TEST(CPad, MenuMasksFollowTheLanguage) {
  struct Case {
    const char* name;
    const char* registry;  // the installer's "Language" line, or none
    uint32_t decide;
    uint32_t cancel;
    uint32_t third;
  };
  const Case cases[] = {
      {"no value: English", "", PAD_CROSS, PAD_TRIANGLE, PAD_SQUARE},
      {"Japanese", "Language=dword:00000001\n", PAD_CIRCLE, PAD_CROSS, PAD_TRIANGLE},
      {"German", "Language=dword:00000002\n", PAD_CROSS, PAD_TRIANGLE, PAD_SQUARE},
      {"traditional Chinese", "Language=dword:00000008\n", PAD_CIRCLE, PAD_CROSS, PAD_TRIANGLE},
      {"simplified Chinese", "Language=dword:00000009\n", PAD_CIRCLE, PAD_CROSS, PAD_TRIANGLE},
  };
  rigs::TempDir dir;
  setenv("GRM3SE_REGISTRY", dir.File("registry.ini").c_str(), 1);
  for (const Case& c : cases) {
    dir.Write("registry.ini", std::string("[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\n") + c.registry);
    // Settings are cleared before the rewritten file is read, so that a row doesn't inherit the
    // language of the row before. The masks are checked after Init.
    WinSettingsResetForTest();
    WinReadRegistry();
    CPad::Init(3);
    EXPECT_EQ(gPadDecideMask, c.decide) << c.name;
    EXPECT_EQ(gPadCancelMask, c.cancel) << c.name;
    EXPECT_EQ(gPadThirdMask, c.third) << c.name;
  }
  // Undoes what this test set up by hand; otherwise later tests would run with open ports and with
  // settings read from a folder that is gone.
  CPad::Close();
  unsetenv("GRM3SE_REGISTRY");
  WinSettingsResetForTest();
}

TEST(CPad, ActuatorRequests) {
  struct Case {
    const char* name;
    int smallMotor;
    int largeMotor;
    int frames;
    // The length kept is 1 to 180 frames while a motor is on: 0, -5 and 200 all become 180, and 5
    // stays 5. With both motors off it is 0, whatever was asked for.
    uint16_t storedFrames;
  };
  const Case cases[] = {
      {"0 frames with a motor on", 1, 0, 0, 180},
      {"200 frames", 0, 100, 200, 180},
      {"negative frames", 1, 10, -5, 180},
      {"within range", 1, 50, 5, 5},
      {"both motors off", 0, 0, 60, 0},
  };
  rigs::ScriptedPad pad;
  for (const Case& c : cases) {
    // Nothing takes the requests up, so a new one simply replaces the one before. Turning both
    // motors off is a request too and is marked pending.
    CPad::SetActuator(0, c.smallMotor, c.largeMotor, c.frames);
    const PadActuator a = CPad::GetActuator(0);
    EXPECT_EQ(a.pending, 1) << c.name;
    EXPECT_EQ(a.frames, c.storedFrames) << c.name;
    EXPECT_EQ(a.smallMotor, c.smallMotor) << c.name;
    EXPECT_EQ(a.largeMotor, c.largeMotor) << c.name;
  }
  // No port reaches the ready state here, so requests stay pending.
  pad.Frame();
  EXPECT_EQ(CPad::GetActuator(0).pending, 1);
  // A request for a port that doesn't exist is dropped, and reading such a port gives an empty
  // record.
  CPad::SetActuator(5, 1, 1, 1);
  EXPECT_EQ(CPad::GetActuator(5).pending, 0);
}

}  // namespace
