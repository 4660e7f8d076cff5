#pragma once
// What the action-handler tests share: the effect engine, a room with character type 0's movement rows, the main
// tables bound to a rig for every bank (entry n plays rig motion n % 3: 0 ends after 10 frames, 1
// loops, 2 ends after 4), the form's bones on their own matrices, and the stick set straight into the
// player's pad state and the buttons held on the scripted pad.
#include <gtest/gtest.h>

#include "tests/game/player/PlayerFixture.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayer.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "rigs/EffectEnv.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/TestBones.h"

namespace fake {

class PlayerActTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gEfcPubStop.Clear();
    // Character type 0: walk 3.5, run 8.5, turn 2048, run start 8, acceleration 6, run-up 4; with a
    // form kind the run is 11.0755.
    data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Move(1, {3.5f, 11.0755f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Give(&player_);
    player_.mDamageResult.hp = 100.0f;
    for (int i = 0; i < PL_FORM_BONES; ++i) player_.mpBone[i] = &bones_.bones[static_cast<size_t>(i)];
    test::SettlePad(pad_);
  }
  void TearDown() override { gEfcPubStop.Clear(); }

  void BindTables() { tables_.Bind(&player_, PlayerTables::Spec(34, 56)); }
  // The left stick toward a world yaw (the camera looks along 0) with a deflection.
  void Stick(int16_t worldYaw, uint16_t power = 127) {
    player_.mCameraYaw = 0;
    player_.mInput.mStickAngle[1] = static_cast<uint16_t>(worldYaw + 0x8000);
    player_.mInput.mStickPower[1] = power;
  }
  // The buttons held from now on, his pad words made over two frames of his input step (so none
  // reads as just pressed or released).
  void Buttons(uint16_t held) {
    test::PadFrameKeepingStick(pad_, player_, held);
    test::PadFrameKeepingStick(pad_, player_, held);
  }
  void Frame() { player_.DispatchAction(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // The game heaps and the effect engine for the effects the handlers start, before the rig's
  // model; it ends every work when the test does.
  rigs::ScriptedPad pad_;
  rigs::EffectEnv effects_;
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  PlayerData data_;
  PlayerTables tables_;
  test::TestBones<PL_FORM_BONES> bones_;
};

}  // namespace fake
