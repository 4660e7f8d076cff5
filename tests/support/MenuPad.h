#pragma once
// Menu input for the screen tests: a scripted controller behind the real pad layer, in the
// default language (decide cross, cancel triangle), and frames that read it before the screens
// move.
#include "rigs/ScriptedPad.h"
#include "tests/support/ScreenEnv.h"

namespace test {

class MenuPad {
 public:
  enum Button { DECIDE, CANCEL, START, UP, DOWN, LEFT, RIGHT, L3, L1, R1, L2, R2, INFO };

  explicit MenuPad(ScreenEnv& env) : env_(env) {}

  // One frame with the button held (a new press), then one with everything released.
  void Press(Button button) {
    Hold(button, true);
    Frame();
    Hold(button, false);
    Frame();
  }
  void Hold(Button button, bool down);
  // The left stick, -127..127 each way, held until changed.
  void LeftStick(int x, int y) { pad_.LeftStick(x, y); }
  // The pad read, then the screens' frame.
  void Frame() {
    pad_.Frame();
    env_.Frame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

 private:
  ScreenEnv& env_;
  rigs::ScriptedPad pad_;
};

inline void MenuPad::Hold(Button button, bool down) {
  switch (button) {
    case DECIDE: pad_.Button(2, down); break;   // cross
    case CANCEL: pad_.Button(1, down); break;   // triangle
    case START: pad_.Button(11, down); break;
    case L3: pad_.Button(8, down); break;
    case L1: pad_.Button(4, down); break;
    case R1: pad_.Button(5, down); break;
    case L2: pad_.Button(6, down); break;
    case R2: pad_.Button(7, down); break;
    case INFO: pad_.Button(0, down); break;   // square
    case UP: pad_.Hat(down ? 0 : host::CONTROLLER_HAT_CENTRED); break;
    case RIGHT: pad_.Hat(down ? 9000 : host::CONTROLLER_HAT_CENTRED); break;
    case DOWN: pad_.Hat(down ? 18000 : host::CONTROLLER_HAT_CENTRED); break;
    case LEFT: pad_.Hat(down ? 27000 : host::CONTROLLER_HAT_CENTRED); break;
  }
}

}  // namespace test
