/*
 * Drives the pad dialog with clicks, pressed inputs and passing time, then checks its state, its
 * messages, the settings file and the pixels it draws. Timing matters throughout: the controller
 * is read every 100 ms, while a 500 ms tick moves the blink count, the offer to save and the exit
 * countdown. The plain tests build their own driver; the picture tests share a fixture that starts
 * one and works out the expected colours from the background and overlay pictures.
 */
#include "padtool/CPadConfigDialog.h"

#include "host/PictureWindow.h"
#include "host/TextFont.h"
#include "padtool/PadArtwork.h"
#include "tests/support/PadToolDriver.h"
#include "tests/support/ProcessLimits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Dialog = CPadConfigDialog;

// Inputs 0 to 15 are the buttons; the four hat directions follow, up first.
constexpr int kInputHatUp = 16;

host::PictureRect SlotRect(int slot) { return kPadSlotShapes[slot].rect; }

TEST(CPadConfigDialog, AssigningTakesTheLowestPressedInputFromItsOldSlot) {
  test::PadToolDriver pad;
  pad.Start();
  Dialog& dialog = pad.Dialog();
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) EXPECT_EQ(dialog.GetSlot(slot), -1);  // no file
  // Gives input 7 an owner, so that the assignment below has a slot to take it from.
  dialog.SetSlot(PAD_SLOT_R1, 7);

  pad.ClickSlot(PAD_SLOT_L2);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_ASSIGNING);
  EXPECT_EQ(dialog.GetAssignedSlot(), PAD_SLOT_L2);
  pad.ClickSlot(PAD_SLOT_R2);  // only an idle click starts an assignment
  EXPECT_EQ(dialog.GetAssignedSlot(), PAD_SLOT_L2);
  // The order of the list does not matter: 7 is taken because it is lower than 9.
  pad.Press({9, 7});
  pad.Wait(99);
  EXPECT_EQ(dialog.GetSlot(PAD_SLOT_L2), -1);  // the controller is read every 100 ms
  pad.Wait(1);
  EXPECT_EQ(dialog.GetSlot(PAD_SLOT_L2), 7);
  EXPECT_EQ(dialog.GetSlot(PAD_SLOT_R1), -1);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_IDLE);
  EXPECT_EQ(dialog.GetAssignedSlot(), -1);

  // A hat held at 4500 is up and right: up, the lower input, wins.
  pad.ClickSlot(PAD_SLOT_TRIANGLE);
  // No time passes between the click and this release, so buttons 9 and 7, still held from before,
  // are not read as the new assignment.
  pad.Press({});
  host::ControllerState state = host::NeutralControllerState();
  state.hats[0] = 4500;
  host::SetScriptedControllerState(state);
  pad.Wait(100);
  EXPECT_EQ(dialog.GetSlot(PAD_SLOT_TRIANGLE), kInputHatUp);

  // A right click off the slots cancels; on a slot it does not.
  pad.Release();
  pad.ClickSlot(PAD_SLOT_L1);
  pad.RightClick(SlotRect(PAD_SLOT_R2).left, SlotRect(PAD_SLOT_R2).top);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_ASSIGNING);
  pad.RightClick(10, 150);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_IDLE);
  EXPECT_EQ(dialog.GetAssignedSlot(), -1);
  // After the cancel a pressed button must no longer reach L1, even once the next controller read
  // has passed.
  pad.Press({3});
  pad.Wait(100);
  EXPECT_EQ(dialog.GetSlot(PAD_SLOT_L1), -1);
}

// Each point goes through both hit tests, and -1 means nothing was hit. Pairs of neighbouring
// points pin down the inclusive edges: x 153 still belongs to L2 and 154 does not, and x 74 still
// belongs to EDIT and 75 does not.
TEST(CPadConfigDialog, HitTestsIncludeEveryEdgeAndCirclesAreDiscs) {
  const struct Case {
    int x, y, slot, icon;
  } cases[] = {
      {116, 116, PAD_SLOT_L2, -1},       {153, 126, PAD_SLOT_L2, -1},  {154, 126, -1, -1},
      {146, 128, PAD_SLOT_L1, -1},       {236, 141, PAD_SLOT_TRIANGLE, -1},
      {228, 141, -1, -1},                // the corner of the triangle's square is off its disc
      {228, 162, PAD_SLOT_SQUARE, -1},   // on both the square's and the triangle's edge: first in order
      {27, 65, -1, PAD_ICON_EDIT},       {74, 112, -1, PAD_ICON_EDIT}, {75, 112, -1, -1},
      {301, 64, -1, PAD_ICON_REVERSE},   {50, 281, -1, PAD_ICON_EXIT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dialog::HitTestButton(c.x, c.y), c.slot) << c.x << "," << c.y;
    EXPECT_EQ(Dialog::HitTestIcon(c.x, c.y), c.icon) << c.x << "," << c.y;
  }
}

TEST(CPadConfigDialog, BlinkCountsWhileAssigning) {
  test::PadToolDriver pad;
  pad.Start();
  Dialog& dialog = pad.Dialog();
  pad.ClickSlot(PAD_SLOT_START);
  pad.Wait(500);
  EXPECT_EQ(dialog.GetBlinkCount(), 1);
  pad.Wait(500);
  EXPECT_EQ(dialog.GetBlinkCount(), 2);
  pad.RightClick(10, 150);
  // One more tick after the cancel shows that the count went back to 0 instead of stopping at 2.
  pad.Wait(500);
  EXPECT_EQ(dialog.GetBlinkCount(), 0);
}

TEST(CPadConfigDialog, TestModeLightsTheFirstSlotOfTheLowestPressedInput) {
  test::PadToolDriver pad;
  pad.Start();
  Dialog& dialog = pad.Dialog();
  // SetSlot does not take an input away from another slot as an assignment does, so SELECT and
  // CROSS now share input 3.
  dialog.SetSlot(PAD_SLOT_SELECT, 3);
  dialog.SetSlot(PAD_SLOT_CROSS, 3);
  dialog.SetSlot(PAD_SLOT_R3, 6);
  pad.ClickIcon(PAD_ICON_TEST);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_TESTING);
  // With 6 and 3 pressed, 3 is the lower and SELECT comes before CROSS. With 5 and 6 pressed, 5 is
  // the lower and has no slot, so the result is -1: the search does not go on to 6, although R3
  // holds it.
  const struct Case {
    std::initializer_list<int> pressed;
    int tested;
  } cases[] = {{{6, 3}, PAD_SLOT_SELECT}, {{6}, PAD_SLOT_R3}, {{}, -1}, {{5}, -1}, {{5, 6}, -1}};
  for (const Case& c : cases) {
    pad.Press(c.pressed);
    pad.Wait(100);
    EXPECT_EQ(dialog.GetTestedSlot(), c.tested);
  }
  // EDIT goes back to idle, except while assigning.
  pad.ClickIcon(PAD_ICON_EDIT);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_IDLE);
  pad.ClickSlot(PAD_SLOT_L1);
  pad.ClickIcon(PAD_ICON_EDIT);
  EXPECT_EQ(dialog.GetMode(), Dialog::MODE_ASSIGNING);
}

TEST(CPadConfigDialog, SavingIsOfferedAfterTimerTwoSawAChangeOnACompleteLayout) {
  test::PadToolDriver pad;
  pad.Start();
  Dialog& dialog = pad.Dialog();
  // Slot n gets input n, and only the last slot stays empty.
  for (int slot = 0; slot < PAD_SLOT_COUNT - 1; ++slot) dialog.SetSlot(slot, slot);
  pad.Wait(500);
  EXPECT_FALSE(dialog.IsSaveAvailable());  // one slot still unassigned
  dialog.SetSlot(PAD_SLOT_COUNT - 1, 11);
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());

  // One click does nothing; a double click saves.
  pad.ClickIcon(PAD_ICON_SAVE);
  EXPECT_TRUE(pad.Messages().empty());
  const host::PictureRect& save = kPadIconRects[PAD_ICON_SAVE];
  pad.DoubleClick(save.left + 5, save.top + 5);
  ASSERT_EQ(pad.Messages().size(), 1u);
  EXPECT_EQ(pad.Messages()[0], "save complete");
  // Saving withdraws the offer at once, without waiting for a tick.
  EXPECT_FALSE(dialog.IsSaveAvailable());
  pad.Wait(500);
  EXPECT_FALSE(dialog.IsSaveAvailable());  // nothing changed since

  // A change back to the saved layout still counts as a change.
  dialog.SetSlot(0, 15);
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());
  dialog.SetSlot(0, 0);
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());  // no change, still complete: left as it was
  // An empty slot withdraws the offer at the next tick, although this is a change too.
  dialog.SetSlot(0, -1);
  pad.Wait(500);
  EXPECT_FALSE(dialog.IsSaveAvailable());
  dialog.SetSlot(0, 0);
  pad.Wait(500);
  // Saves once more, so that the offer is down again and the reverse flag alone has to bring it
  // back.
  pad.DoubleClick(save.left + 5, save.top + 5);
  pad.ClickIcon(PAD_ICON_REVERSE);  // the reverse flag counts too
  EXPECT_TRUE(dialog.IsReverse());
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());
}

TEST(CPadConfigDialog, AControllerWithFewerButtonsIsCompleteWhenEachOfThemIsAssigned) {
  test::PadToolDriver pad("Small Pad", 10);
  pad.Start();
  Dialog& dialog = pad.Dialog();
  for (int slot = 0; slot < 10; ++slot) dialog.SetSlot(slot, slot);
  pad.Wait(500);
  EXPECT_TRUE(dialog.IsSaveAvailable());
  // The pad has buttons 0 to 9. An eleventh assigned slot, on input 10, makes the layout count as
  // not complete, and the offer is withdrawn.
  dialog.SetSlot(10, 10);
  pad.Wait(500);
  EXPECT_FALSE(dialog.IsSaveAvailable());
}

// SaveSettings is called directly, so these cases need neither a complete layout nor an offer to
// save.
TEST(CPadConfigDialog, SaveErrors) {
  {
    // A name that cannot stand as a section header.
    test::PadToolDriver pad("Bad]Pad");
    pad.Start();
    pad.Dialog().SaveSettings();
    ASSERT_EQ(pad.Messages().size(), 1u);
    EXPECT_EQ(pad.Messages()[0], "save error");
    EXPECT_FALSE(pad.Install().Exists("grm3se.ini"));
  }
  {
    // A settings file that cannot be replaced.
    test::PadToolDriver pad;
    // Makes grm3se.ini a folder with something in it, which a file cannot replace. It has to exist
    // before the dialog starts.
    pad.Install().MakeFolder("grm3se.ini/x");
    pad.Start();
    pad.Dialog().SaveSettings();
    ASSERT_EQ(pad.Messages().size(), 1u);
    EXPECT_EQ(pad.Messages()[0], "save error");
  }
}

TEST(CPadConfigDialog, AnUnreadableSettingsFileIsNeverReplaced) {
  test::PadToolDriver pad;
  // The second section belongs to another controller; a file rewritten from this pad alone would
  // lose it.
  const std::string original = "[JC-U1012F]\r\nSTART = 11\r\n[Other Pad]\r\nSTART = 3\r\n";
  const std::string path = pad.Install().WriteText("grm3se.ini", original);
  // Mode 0 blocks reading the file, but in a writable folder it could still be replaced by a new
  // one. Only the dialog's own refusal keeps the contents.
  chmod(path.c_str(), 0);
  chmod(pad.Install().Path().c_str(), 0777);  // the folder itself is open to the player
  {
    // File modes do not hold back root, so the part that must fail to read runs as another user.
    // The block ends before the modes are restored and the file is read back.
    test::AsOtherUser player;
    pad.Start();
    // Nothing could be loaded, so all slots are assigned by hand to reach a complete layout that
    // can be offered for saving.
    for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pad.Assign(slot, slot);
    pad.Wait(500);
    ASSERT_TRUE(pad.Dialog().IsSaveAvailable());
    const host::PictureRect& save = kPadIconRects[PAD_ICON_SAVE];
    pad.DoubleClick(save.left + 10, save.top + 10);
  }
  EXPECT_EQ(pad.Messages(), std::vector<std::string>{"save error"});
  chmod(path.c_str(), 0644);
  const std::vector<uint8_t> bytes = pad.Install().ReadFile("grm3se.ini");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), original);
}

TEST(CPadConfigDialog, NumbersOutsideTheInputsReadAsUnassigned) {
  test::PadToolDriver pad;
  // Inputs run from 0 to 19, so 19 is kept and 20 is the first number refused. Slots are drawn
  // counting from 1, and 2147483647 + 1 does not fit in an int, so such a number must be dropped
  // before drawing.
  pad.Install().WriteText("grm3se.ini",
                          "[JC-U1012F]\r\n"
                          "START = 2147483647\r\nSELECT = -2147483648\r\nCIRCLE = 20\r\nTRIANGLE = -2\r\n"
                          "SQUARE = 19\r\nCROSS = 0\r\nL1 = -1\r\n");
  pad.Start();  // draws the numbers too
  const struct Case {
    int slot;
    int expected;
  } cases[] = {
      {PAD_SLOT_START, -1}, {PAD_SLOT_SELECT, -1}, {PAD_SLOT_CIRCLE, -1}, {PAD_SLOT_TRIANGLE, -1},
      {PAD_SLOT_SQUARE, 19}, {PAD_SLOT_CROSS, 0},  {PAD_SLOT_L1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pad.Dialog().GetSlot(c.slot), c.expected) << c.slot;
}

TEST(CPadConfigDialog, ExitClosesAtTheSecondTickAndTheCloseBoxAtOnce) {
  {
    test::PadToolDriver pad;
    pad.Start();
    // The tick runs from the start and not from the click. A click at 300 ms meets the first tick
    // at 500 ms, which leaves the dialog open, and the second at 1000 ms, which ends it with
    // result 0.
    pad.Wait(300);
    pad.ClickIcon(PAD_ICON_EXIT);
    EXPECT_EQ(pad.Dialog().GetExitCountdown(), 1);
    pad.Wait(200);  // the first tick
    EXPECT_FALSE(pad.Dialog().IsEnded());
    pad.Wait(500);
    EXPECT_TRUE(pad.Dialog().IsEnded());
    EXPECT_EQ(pad.Dialog().GetResult(), 0);
  }
  {
    test::PadToolDriver pad;
    pad.Start();
    host::PostPictureEvent(pad.Dialog().Window(), {host::PictureEventType::Close});
    // The close event takes effect within this one call, without a tick, and gives result 2
    // instead of 0.
    EXPECT_FALSE(pad.Dialog().PumpMessages());
    EXPECT_EQ(pad.Dialog().GetResult(), 2);
  }
}

// The picture composition, pixel by pixel, from the two pictures it starts from.
class CPadConfigDialogPicture : public ::testing::Test {
 protected:
  // Adds to each channel and stops at 255. The amounts come in the order blue, green, red, while
  // PixelColour takes red first.
  static uint32_t Add(uint32_t p, int blue, int green, int red) {
    auto channel = [](int value, int add) { return std::min(255, value + add); };
    return host::PixelColour(static_cast<uint8_t>(channel(host::PixelRed(p), red)),
                             static_cast<uint8_t>(channel(host::PixelGreen(p), green)),
                             static_cast<uint8_t>(channel(host::PixelBlue(p), blue)));
  }
  // The background with the overlay's 40/256 where the overlay is drawn.
  uint32_t Faint(int x, int y) const {
    const uint32_t over = Over(x, y);
    const uint32_t back = pad_.Dialog().Background().At(x, y);
    // A blue value of 0 marks a place where the overlay has nothing, and the background passes
    // through unchanged.
    if (host::PixelBlue(over) == 0) return back;
    // The product is formed before the shift: an overlay channel of 255 adds 255 * 40 >> 8 = 39.
    return Add(back, host::PixelBlue(over) * 40 >> 8, host::PixelGreen(over) * 40 >> 8, host::PixelRed(over) * 40 >> 8);
  }
  uint32_t Lit(int x, int y) const {
    // The lit amounts come on top of the faint picture. For an overlay channel of 255 they are 15
    // in blue, 106 in green and 155 in red, which gives lit icons their warm colour.
    const uint32_t over = Over(x, y);
    return Add(Faint(x, y), host::PixelBlue(over) / 16, host::PixelGreen(over) * 107 >> 8,
               host::PixelRed(over) * 156 >> 8);
  }
  uint32_t Over(int x, int y) const { return pad_.Dialog().Overlay().At(x, y); }
  uint32_t Shown(int x, int y) const { return pad_.Dialog().Composed().At(x, y); }
  // A pixel of the icon's own drawing, away from the frame that the bevel covers.
  static std::pair<int, int> InsideIcon(int icon) {
    const host::PictureRect& r = kPadIconRects[icon];
    return {r.left + 3, (r.top + r.bottom) / 2};
  }

  void SetUp() override { pad_.Start(); }
  test::PadToolDriver pad_;
};

TEST_F(CPadConfigDialogPicture, FaintOverlayAndLitIcons) {
  // The window frame, outside every icon.
  ASSERT_NE(host::PixelBlue(Over(2, 150)), 0);
  EXPECT_EQ(Shown(2, 150), Faint(2, 150));
  EXPECT_NE(Shown(2, 150), pad_.Dialog().Background().At(2, 150));
  EXPECT_EQ(Shown(160, 60), pad_.Dialog().Background().At(160, 60));  // nothing drawn there

  const auto check = [&](int icon, bool lit) {
    // The overlay must have something at this point, or a faint icon could not be told from bare
    // background. A failed ASSERT here leaves only the lambda, and the test goes on.
    const auto [x, y] = InsideIcon(icon);
    ASSERT_NE(host::PixelBlue(Over(x, y)), 0) << icon;
    EXPECT_EQ(Shown(x, y), lit ? Lit(x, y) : Faint(x, y)) << "icon " << icon;
  };
  // Idle: EDIT is lit, nothing else.
  check(PAD_ICON_EDIT, true);
  for (int icon : {PAD_ICON_TEST, PAD_ICON_SAVE, PAD_ICON_REVERSE, PAD_ICON_EXIT}) check(icon, false);

  pad_.ClickIcon(PAD_ICON_TEST);
  pad_.ClickIcon(PAD_ICON_REVERSE);
  // No time passes after this click, so the countdown does not end the dialog before the icons are
  // checked.
  pad_.ClickIcon(PAD_ICON_EXIT);
  check(PAD_ICON_EDIT, false);
  for (int icon : {PAD_ICON_TEST, PAD_ICON_REVERSE, PAD_ICON_EXIT}) check(icon, true);
}

TEST_F(CPadConfigDialogPicture, SlotTints) {
  Dialog& dialog = pad_.Dialog();
  const int x = SlotRect(PAD_SLOT_L2).left + 2;
  const int y = SlotRect(PAD_SLOT_L2).top + 2;
  const uint32_t plain = Faint(x, y);
  ASSERT_EQ(Shown(x, y), plain);
  pad_.Move(x, y);  // idle: the slot under the cursor
  EXPECT_EQ(Shown(x, y), Add(plain, 40, 40, 40));
  // Circles are tinted on their disc only.
  const host::PictureRect circle = SlotRect(PAD_SLOT_CIRCLE);
  pad_.Move((circle.left + circle.right) / 2, (circle.top + circle.bottom) / 2);
  EXPECT_EQ(Shown(x, y), plain);
  // Eight pixels in from the corner lies on the disc and is tinted, while the corner of the
  // surrounding square is not.
  EXPECT_EQ(Shown(circle.left + 8, circle.top + 8), Add(Faint(circle.left + 8, circle.top + 8), 40, 40, 40));
  EXPECT_EQ(Shown(circle.left, circle.top), Faint(circle.left, circle.top));

  pad_.ClickSlot(PAD_SLOT_L2);  // assigning: red on even blink counts
  pad_.Move(0, 0);
  EXPECT_EQ(Shown(x, y), Add(plain, 10, 18, 70));
  pad_.Wait(500);
  EXPECT_EQ(dialog.GetBlinkCount(), 1);
  EXPECT_EQ(Shown(x, y), plain);
  pad_.Wait(500);
  EXPECT_EQ(Shown(x, y), Add(plain, 10, 18, 70));

  // Held input 4 first completes the assignment of L2. It is still held in test mode, so the slot
  // that just received it is the one that lights up.
  pad_.Press({4});
  pad_.Wait(100);
  pad_.ClickIcon(PAD_ICON_TEST);  // testing: green on the tested slot
  pad_.Wait(100);
  EXPECT_EQ(dialog.GetTestedSlot(), PAD_SLOT_L2);
  EXPECT_EQ(Shown(x, y), Add(plain, 10, 70, 38));
}

TEST_F(CPadConfigDialogPicture, IconBevels) {
  constexpr uint32_t kLight = host::PixelColour(0x50, 0x59, 0x47);
  constexpr uint32_t kDark = host::PixelColour(0x28, 0x2C, 0x23);
  // top, bottom, left, right edge colours of a region
  const auto edges = [&](int icon) {
    // The bevel is sampled one pixel inside the rectangle and at the middle of each side, away
    // from the corners where light and dark meet.
    const host::PictureRect& r = kPadIconRects[icon];
    const int mx = (r.left + r.right) / 2;
    const int my = (r.top + r.bottom) / 2;
    return std::array<uint32_t, 4>{Shown(mx, r.top + 1), Shown(mx, r.bottom - 1), Shown(r.left + 1, my),
                                   Shown(r.right - 1, my)};
  };
  // Light on the top and left reads as raised; the sunken form swaps both pairs.
  const std::array<uint32_t, 4> raised{kLight, kDark, kLight, kDark};
  const std::array<uint32_t, 4> sunken{kDark, kLight, kDark, kLight};
  EXPECT_EQ(edges(PAD_ICON_EDIT), sunken);
  EXPECT_EQ(edges(PAD_ICON_TEST), raised);
  for (int icon : {PAD_ICON_SAVE, PAD_ICON_REVERSE, PAD_ICON_EXIT}) EXPECT_EQ(edges(icon), raised) << icon;
  pad_.ClickIcon(PAD_ICON_TEST);
  pad_.ClickIcon(PAD_ICON_REVERSE);
  pad_.ClickIcon(PAD_ICON_EXIT);
  EXPECT_EQ(edges(PAD_ICON_EDIT), raised);
  for (int icon : {PAD_ICON_TEST, PAD_ICON_REVERSE, PAD_ICON_EXIT}) EXPECT_EQ(edges(icon), sunken) << icon;
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pad_.Dialog().SetSlot(slot, slot);
  // SAVE sinks when saving is offered, not by a click. One tick is enough for that; a second would
  // end the dialog, because EXIT was clicked above.
  pad_.Wait(500);
  EXPECT_EQ(edges(PAD_ICON_SAVE), sunken);
}

TEST_F(CPadConfigDialogPicture, NameAndNumbersAreDrawnWithTheirShadows) {
  std::vector<host::DrawnText> drawn;
  host::SetTextRecorder(&drawn);
  pad_.Dialog().SetSlot(PAD_SLOT_CROSS, 16);
  pad_.Dialog().SetSlot(PAD_SLOT_L1, 0);
  // This move causes the one drawing pass that is recorded. Its six entries are a shadow and a
  // text for the name, for L1 and for CROSS, in slot order and not in the order of the SetSlot
  // calls.
  pad_.Move(0, 0);
  host::SetTextRecorder(nullptr);
  ASSERT_EQ(drawn.size(), 6u);
  const struct Expected {
    const char* text;
    host::PictureRect centreOf;
    uint32_t colour;
  } expected[] = {
      {"JC-U1012F", {110, 25, 110, 25}, 0xD7D7D7}, {"1", SlotRect(PAD_SLOT_L1), 0xFAFAFA},
      {"17", SlotRect(PAD_SLOT_CROSS), 0xFAFAFA},  // counted from 1
  };
  for (int i = 0; i < 3; ++i) {
    const host::DrawnText& shadow = drawn[static_cast<size_t>(2 * i)];
    const host::DrawnText& text = drawn[static_cast<size_t>(2 * i + 1)];
    const Expected& e = expected[i];
    EXPECT_EQ(text.text, e.text);
    EXPECT_EQ(text.colour, e.colour);
    EXPECT_EQ(shadow.text, e.text);
    EXPECT_EQ(shadow.colour, 0x191919u);
    EXPECT_EQ(shadow.x, text.x + 1);
    EXPECT_EQ(shadow.y, text.y + 2);
    int width = 0;
    int height = 0;
    std::string error;
    // Measures the text with a font of its own, to turn the recorded top left corner into a
    // centre. Odd sizes leave half pixels, hence the tolerance of 1.
    host::TextFont* font = host::OpenTextFont(10, &error);
    host::MeasureText(font, e.text, &width, &height);
    host::CloseTextFont(font);
    EXPECT_NEAR(text.x + width / 2.0, (e.centreOf.left + e.centreOf.right) / 2.0, 1.0) << e.text;
    EXPECT_NEAR(text.y + height / 2.0, (e.centreOf.top + e.centreOf.bottom) / 2.0, 1.0) << e.text;
  }
  // Test mode shows no numbers.
  drawn.clear();
  host::SetTextRecorder(&drawn);
  pad_.ClickIcon(PAD_ICON_TEST);
  host::SetTextRecorder(nullptr);
  // Two entries are the name and its shadow, with no slot numbers.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].text, "JC-U1012F");
  // And the picture is what the window shows.
  EXPECT_EQ(host::ShownPicture(pad_.Dialog().Window()).pixels, pad_.Dialog().Composed().pixels);
}

}  // namespace
