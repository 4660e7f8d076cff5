#pragma once
// A player's pad words made as the game makes them: the scripted controller holds the buttons
// that give the pad bits asked for (through the key configuration and the controller's default
// profile), the pad layer reads them, and the player's own input step writes its words.
#include <cstdint>

#include "game/player/CPlayer.h"
#include "host/GameController.h"
#include "low/KernelCConfigData.h"
#include "rigs/ScriptedPad.h"
#include "win32/WinPad.h"

namespace test {

// The pad bits the key configuration assigns to `buttons` (pad bits by their default meaning;
// Start is never reassigned).
inline uint16_t ConfiguredPadBits(uint16_t buttons) {
  uint16_t bits = 0;
  for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1)) {
    if ((buttons & bit) == 0) continue;
    bits |= bit == PAD_START ? static_cast<uint16_t>(PAD_START) : gConfigData.keys[gConfigData.GetKeyIndex(bit)];
  }
  return bits;
}

// Holds on the scripted controller the buttons (and hat) of `buttons`; every other one is let go.
inline void HoldPadButtons(rigs::ScriptedPad& pad, uint16_t buttons) {
  // Controller button of each pad bit in the default profile, from L2 (0x0001) to START (0x0800).
  static constexpr int kButtonOfBit[12] = {6, 7, 4, 5, 1, 3, 2, 0, 10, 8, 9, 11};
  const uint16_t bits = ConfiguredPadBits(buttons);
  for (int i = 0; i < 12; ++i) pad.Button(kButtonOfBit[i], (bits >> i & 1) != 0);
  const bool up = (bits & PAD_UP) != 0;
  const bool right = (bits & PAD_RIGHT) != 0;
  const bool down = (bits & PAD_DOWN) != 0;
  const bool left = (bits & PAD_LEFT) != 0;
  uint32_t hat = host::CONTROLLER_HAT_CENTRED;
  if (up) hat = right ? 4500 : left ? 31500 : 0;
  else if (down) hat = right ? 13500 : left ? 22500 : 18000;
  else if (right) hat = 9000;
  else if (left) hat = 27000;
  pad.Hat(hat);
}

// A newly opened port reports after a few reads.
inline void SettlePad(rigs::ScriptedPad& pad) {
  for (int i = 0; i < 3; ++i) pad.Frame();
}

// One frame of the player's pad words with `buttons` held: the pad read, then his input step.
inline void PadFrame(rigs::ScriptedPad& pad, CPlayer& player, uint16_t buttons) {
  HoldPadButtons(pad, buttons);
  pad.Frame();
  player.UpdatePadInput();
}

// PadFrame for a test that aims the left stick by hand (the scripted stick cannot give an exact
// 16-bit angle): the stick words and the camera yaw stay as they were.
inline void PadFrameKeepingStick(rigs::ScriptedPad& pad, CPlayer& player, uint16_t buttons) {
  const uint16_t angle = player.mInput.mStickAngle[1];
  const uint16_t power = player.mInput.mStickPower[1];
  const uint16_t cameraYaw = player.mCameraYaw;
  PadFrame(pad, player, buttons);
  player.mInput.mStickAngle[1] = angle;
  player.mInput.mStickPower[1] = power;
  player.mCameraYaw = cameraYaw;
}

// One frame of the player's input as his move runs it: the pad words, then his command step.
inline void CommandFrame(rigs::ScriptedPad& pad, CPlayer& player, uint16_t buttons) {
  PadFrame(pad, player, buttons);
  player.UpdateCommand();
}

// Command frames with nothing held, long enough for every rapid-press record to run out (the
// longest gap between presses is 13 frames) and a charge left unfinished to start over.
inline void LapseCommands(rigs::ScriptedPad& pad, CPlayer& player) {
  for (int i = 0; i < 14; ++i) CommandFrame(pad, player, 0);
}

// `button` pressed `presses` times, let go for `gap` frames between presses, through the command
// step (after the records have run out). It ends on the frame of the last press.
inline void MashCommand(rigs::ScriptedPad& pad, CPlayer& player, uint16_t button, int presses, int gap) {
  LapseCommands(pad, player);
  for (int press = 0; press < presses; ++press) {
    if (press != 0) {
      for (int i = 0; i < gap; ++i) CommandFrame(pad, player, 0);
    }
    CommandFrame(pad, player, button);
  }
}

// `button` pressed and held for `frames` frames in all through the command step (after the
// records have run out): the press-and-charge records count the frames held.
inline void ChargeCommand(rigs::ScriptedPad& pad, CPlayer& player, uint16_t button, int frames) {
  LapseCommands(pad, player);
  for (int i = 0; i < frames; ++i) CommandFrame(pad, player, button);
}

// A scripted pad of its own for a test that has none, settled, with the frames above.
class PlayerPad {
 public:
  PlayerPad() { SettlePad(pad_); }
  // A frame of the player's pad words with `buttons` held.
  void Frame(CPlayer& player, uint16_t buttons) { PadFrame(pad_, player, buttons); }
  // The frame `buttons` go down, after one with nothing held.
  void Press(CPlayer& player, uint16_t buttons) {
    PadFrame(pad_, player, 0);
    PadFrame(pad_, player, buttons);
  }

 private:
  rigs::ScriptedPad pad_;
};

}  // namespace test
