#pragma once
// Drives the gamepad tool's window as a user would: a scripted controller, the mouse through
// the window's events, and a clock that the test moves on. The installation folder is a
// temporary one holding the tool (and the game's settings file, "grm3se.ini").
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/GameController.h"
#include "host/MessageBox.h"
#include "padtool/CPadConfigDialog.h"
#include "padtool/CPadDevice.h"
#include "rigs/FakeClock.h"
#include "rigs/TempInstall.h"

namespace test {

// Four axes, the buttons, one hat.
std::vector<host::ControllerObjectType> PadToolObjects(int buttons);

class PadToolDriver {
 public:
  explicit PadToolDriver(const char* productName = "JC-U1012F", int buttons = 12);
  ~PadToolDriver();

  // Opens the window (loading the settings file).
  void Start();
  CPadConfigDialog& Dialog() const { return *dialog_; }
  rigs::TempInstall& Install() { return install_; }
  std::string SettingsPath() const { return install_.Path() + "grm3se.ini"; }

  // Mouse actions at window pixels; each is followed by one pass of the window's messages.
  void Click(int x, int y, int clicks = 1);
  void DoubleClick(int x, int y);
  void RightClick(int x, int y);
  void Move(int x, int y);
  void ClickSlot(int slot);
  void ClickIcon(int icon);
  // Holds exactly these inputs (0-15 buttons, 16-19 hat up, right, down, left).
  void Press(std::initializer_list<int> inputs);
  void Release() { Press({}); }
  // Moves the clock on and runs one pass.
  void Wait(uint32_t milliseconds);
  // Assigns an input to a slot through the window: click, press, one read, release.
  void Assign(int slot, int input);

  // The message boxes shown so far.
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  static void Record(void* context, host::MessageKind kind, const char* caption, const char* text);
  void Post(const host::PictureEvent& event);

  rigs::TempInstall install_;
  rigs::FakeClock clock_;
  std::vector<host::ControllerObjectType> objects_;
  CPadDevice device_;
  std::unique_ptr<CPadConfigDialog> dialog_;
  std::vector<std::string> messages_;
};

}  // namespace test
