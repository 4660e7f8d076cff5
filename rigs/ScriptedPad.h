#pragma once
// A scripted game controller and keyboard behind the real input stack: the controller service
// answers with the script, the game opens it through WinInitInput with its main window shown
// (so the program is active), and each Frame() runs the keyboard snapshot and the pad layer's
// update as a frame step does.
#include "host/GameController.h"

#include <cstdint>
#include <initializer_list>

namespace rigs {

class ScriptedPad {
 public:
  // The common four-axis pad: X, Y (left stick), Z, Rz (right stick), one hat, 12 buttons.
  // A null name stands for a product name that cannot be read.
  explicit ScriptedPad(const char* productName = "Test Pad", bool withHat = true);
  // A controller with the given object list. The pad reads through the program's main window: the
  // one standing (a fixture's), else one of its own, which it closes with the platform's state.
  ScriptedPad(const char* productName, const host::ControllerObjectType* objects, int objectCount);
  // The common pad and the keyboard scripted only: the program's own start opens them (its main
  // window and input), and its frame steps read them; Frame() is not used then.
  struct OpenedByTheGame {};
  explicit ScriptedPad(OpenedByTheGame);
  ~ScriptedPad();
  ScriptedPad(const ScriptedPad&) = delete;
  ScriptedPad& operator=(const ScriptedPad&) = delete;

  // Controller state, taken at the next read.
  void Button(int index, bool down);
  void Hat(uint32_t value);
  // -127..127: left stick x/y, right stick x/y.
  void LeftStick(int x, int y);
  void RightStick(int x, int y);
  void Release();  // everything back to rest

  // The keys held from now on (virtual-key codes).
  void Keys(std::initializer_list<uint8_t> keys);

  // One frame: keyboard snapshot, then the pad layer reads both ports.
  void Frame();

 private:
  void Apply();
  host::ControllerState state_;
  bool openedHere_ = true;   // the input was opened by this object
  bool ownsWindow_ = false;  // and the main window too (else it borrowed the one standing)
};

}  // namespace rigs
