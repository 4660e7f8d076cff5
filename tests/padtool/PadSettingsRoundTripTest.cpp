// What the tool saves is what the game reads.
#include "host/IniFile.h"
#include "host/ProgramPath.h"
#include "padtool/CPadConfigDialog.h"
#include "padtool/PadArtwork.h"
#include "tests/support/ControllerSettingsWriter.h"
#include "tests/support/PadToolDriver.h"
#include "rigs/ScriptedPad.h"
#include "win32/WinInput.h"
#include "win32/WinPad.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kHatUp = 16;
constexpr int kHatRight = 17;
constexpr int kHatDown = 18;
constexpr int kHatLeft = 19;

// The pad buttons held in the record the game reads from the controller now.
uint16_t GamePadHeld() {
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  WinPollJoystick();
  WinReadJoystickPad(record);
  return static_cast<uint16_t>(~((record[2] << 8) | record[3]));
}

// The game, started in the tool's installation folder with the tool's controller.
struct Game {
  Game(test::PadToolDriver& pad, const char* name, int buttons) : objects(test::PadToolObjects(buttons)) {
    host::SetProgramPathForTest((pad.Install().Path() + "grm3se").c_str());
    pad_ = std::make_unique<rigs::ScriptedPad>(name, objects.data(), static_cast<int>(objects.size()));
  }
  rigs::ScriptedPad& Controller() { return *pad_; }
  std::vector<host::ControllerObjectType> objects;

 private:
  std::unique_ptr<rigs::ScriptedPad> pad_;
};

TEST(PadSettingsRoundTrip, TwelveSlotsHatDirectionsAndReverseReachTheGame) {
  test::PadToolDriver pad("JC-U1012F", 12);
  const std::string original = test::DefaultControllerSettings();
  pad.Install().WriteText("grm3se.ini", original);
  pad.Start();
  CPadConfigDialog& dialog = pad.Dialog();
  // The installed section: START 11, SELECT 10, CIRCLE 3, TRIANGLE 1, SQUARE 0, CROSS 2, L1 4,
  // R1 5, L2 6, R2 7, L3 8, R3 9.
  const int installed[PAD_SLOT_COUNT] = {6, 4, 7, 5, 10, 11, 1, 0, 3, 2, 8, 9};
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) EXPECT_EQ(dialog.GetSlot(slot), installed[slot]) << slot;

  const struct Assignment {
    int slot;
    int input;
    uint16_t padBits;  // what the game reads while the input is held
  } assignments[] = {
      {PAD_SLOT_L2, kHatUp, PAD_L2 | PAD_UP},         {PAD_SLOT_L1, kHatRight, PAD_L1 | PAD_RIGHT},
      {PAD_SLOT_R2, kHatDown, PAD_R2 | PAD_DOWN},     {PAD_SLOT_R1, kHatLeft, PAD_R1 | PAD_LEFT},
      {PAD_SLOT_SELECT, 0, PAD_SELECT},               {PAD_SLOT_START, 1, PAD_START},
      {PAD_SLOT_TRIANGLE, 2, PAD_TRIANGLE},           {PAD_SLOT_SQUARE, 3, PAD_SQUARE},
      {PAD_SLOT_CIRCLE, 10, PAD_CIRCLE},              {PAD_SLOT_CROSS, 11, PAD_CROSS},
      {PAD_SLOT_L3, 14, PAD_L3},                      {PAD_SLOT_R3, 15, PAD_R3},
  };
  for (const Assignment& a : assignments) pad.Assign(a.slot, a.input);
  for (const Assignment& a : assignments) EXPECT_EQ(dialog.GetSlot(a.slot), a.input) << a.slot;
  pad.ClickIcon(PAD_ICON_REVERSE);
  pad.Wait(500);
  ASSERT_TRUE(dialog.IsSaveAvailable());
  const host::PictureRect& save = kPadIconRects[PAD_ICON_SAVE];
  pad.DoubleClick(save.left + 10, save.top + 10);
  ASSERT_EQ(pad.Messages(), std::vector<std::string>{"save complete"});

  // Exactly the thirteen lines, in order; everything else as it was.
  const std::string section =
      "[JC-U1012F]\r\n"
      "START = 1\r\nSELECT = 0\r\nCIRCLE = 10\r\nTRIANGLE = 2\r\nSQUARE = 3\r\nCROSS = 11\r\n"
      "L1 = 17\r\nR1 = 19\r\nL2 = 16\r\nR2 = 18\r\nL3 = 14\r\nR3 = 15\r\nL<->R = 1\r\n";
  const size_t begin = original.find("[JC-U1012F]\r\n");
  const size_t end = original.find("\r\n# ELECOM");
  const std::vector<uint8_t> bytes = pad.Install().ReadFile("grm3se.ini");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), original.substr(0, begin) + section + original.substr(end));

  Game game(pad, "JC-U1012F", 12);
  for (const Assignment& a : assignments) {
    game.Controller().Release();
    if (a.input >= kHatUp) {
      game.Controller().Hat(static_cast<uint32_t>(a.input - kHatUp) * 9000u);
    } else {
      game.Controller().Button(a.input, true);
    }
    EXPECT_EQ(GamePadHeld(), a.padBits) << "input " << a.input;
  }
  // The old inputs of the moved buttons now do nothing.
  game.Controller().Release();
  for (int button : {4, 5, 6, 7, 8, 9, 12, 13}) game.Controller().Button(button, true);
  EXPECT_EQ(GamePadHeld(), 0);

  // Reverse swaps the sticks.
  EXPECT_TRUE(WinIsStickSwap());
  game.Controller().Release();
  game.Controller().LeftStick(127, 0);
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  WinPollJoystick();
  WinReadJoystickPad(record);
  EXPECT_EQ(record[4], 255);  // the right stick's bytes carry the left stick
  EXPECT_EQ(record[6], 128);
}

TEST(PadSettingsRoundTrip, AnUnassignedSlotIsStoredAsMinusOneAndStaysUnassigned) {
  // Eleven buttons: the layout is complete with R3 left unassigned.
  test::PadToolDriver pad("Eleven", 11);
  pad.Start();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) EXPECT_EQ(pad.Dialog().GetSlot(slot), -1);
  for (int slot = 0; slot < PAD_SLOT_R3; ++slot) pad.Assign(slot, slot);
  pad.Wait(500);
  pad.Dialog().SaveSettings();
  // No file before: saving made one with the one section.
  const std::vector<uint8_t> bytes = pad.Install().ReadFile("grm3se.ini");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "[Eleven]\r\nSTART = 5\r\nSELECT = 4\r\nCIRCLE = 8\r\nTRIANGLE = 6\r\nSQUARE = 7\r\nCROSS = 9\r\n"
            "L1 = 1\r\nR1 = 3\r\nL2 = 0\r\nR2 = 2\r\nL3 = 10\r\nR3 = -1\r\nL<->R = 0\r\n");

  // The tool reads it back unassigned.
  test::PadToolDriver again("Eleven", 11);
  again.Install().WriteFile("grm3se.ini", bytes);
  again.Start();
  EXPECT_EQ(again.Dialog().GetSlot(PAD_SLOT_R3), -1);
  EXPECT_EQ(again.Dialog().GetSlot(PAD_SLOT_L3), 10);
  EXPECT_FALSE(again.Dialog().IsReverse());

  // The game never sees R3.
  Game game(pad, "Eleven", 11);
  for (int button = 0; button < 16; ++button) game.Controller().Button(button, true);
  game.Controller().Hat(0);
  EXPECT_EQ(GamePadHeld() & PAD_R3, 0);
  EXPECT_NE(GamePadHeld() & PAD_L3, 0);
  EXPECT_FALSE(WinIsStickSwap());
}

TEST(PadSettingsRoundTrip, ANameWithTrailingBlanksFindsItsSavedLayout) {
  test::PadToolDriver pad("Pad Name  ", 12);
  pad.Start();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pad.Assign(slot, slot);
  pad.Wait(500);
  pad.Dialog().SaveSettings();

  // Started again, the tool finds the layout; a second save replaces the same one section.
  pad.Start();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) EXPECT_EQ(pad.Dialog().GetSlot(slot), slot);
  pad.Assign(PAD_SLOT_START, 15);
  pad.Wait(500);
  pad.Dialog().SaveSettings();
  EXPECT_EQ(pad.Messages(), (std::vector<std::string>{"save complete", "save complete"}));
  const std::vector<uint8_t> bytes = pad.Install().ReadFile("grm3se.ini");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("[Pad Name"), text.rfind("[Pad Name")) << text;
  // The game asks with the name as the controller reports it.
  EXPECT_EQ(host::IniReadInt(pad.SettingsPath(), "Pad Name  ", "START", -9), 15);
}

TEST(PadSettingsRoundTrip, AVeryLongProductNameNamesTheSameSectionInBothPrograms) {
  // Both programs keep the product name in a buffer of 260 characters.
  const std::string name = "Long Pad " + std::string(300, 'x');
  test::PadToolDriver pad(name.c_str(), 12);
  pad.Start();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pad.Assign(slot, slot);
  pad.Wait(500);
  pad.Dialog().SaveSettings();
  ASSERT_EQ(pad.Messages(), std::vector<std::string>{"save complete"});

  // Slot order: L2 0, L1 1, R2 2, R1 3, SELECT 4, START 5, TRIANGLE 6, SQUARE 7, CIRCLE 8, CROSS 9.
  Game game(pad, name.c_str(), 12);
  game.Controller().Button(5, true);
  EXPECT_EQ(GamePadHeld(), PAD_START);
  game.Controller().Release();
  game.Controller().Button(0, true);
  EXPECT_EQ(GamePadHeld(), PAD_L2);
}

TEST(PadSettingsRoundTrip, AControllerWithoutAReadableNameIsSavedWhereTheGameLooksForIt) {
  test::PadToolDriver pad(nullptr, 12);
  pad.Start();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pad.Assign(slot, slot);
  pad.Wait(500);
  pad.Dialog().SaveSettings();
  ASSERT_EQ(pad.Messages(), std::vector<std::string>{"save complete"});

  // Slot order: L2 0, L1 1, R2 2, R1 3, SELECT 4, START 5.
  Game game(pad, nullptr, 12);
  game.Controller().Button(5, true);
  EXPECT_EQ(GamePadHeld(), PAD_START);
  game.Controller().Release();
  game.Controller().Button(0, true);
  EXPECT_EQ(GamePadHeld(), PAD_L2);
}

}  // namespace
