/*
 * Drives the key binding screen frame by frame with a scripted pad and keyboard. The screen edits
 * its own copy of the bindings, and only an accepted confirm puts that copy into the table in use.
 * The tests therefore look at both tables, and at the screen's waiting and error flags, after each
 * press.
 */
#include "win32/CUIDKeybord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/Keyboard.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/ScriptedPad.h"
#include "win32/WinKeyboard.h"

namespace {

using formats::Bytes;

enum : int { TRIANGLE = 1, CROSS = 2, SELECT = 10 };
constexpr uint32_t kRest = host::CONTROLLER_HAT_CENTRED;
constexpr uint32_t kDown = 18000;

// Builds six pairs, each a texture package followed by a layout model, and the numbers are the
// part counts of the models.
std::vector<Bytes> KeyboardChunks() {
  std::vector<Bytes> chunks;
  for (int parts : {2, 8, 7, 32, 2, 2}) {
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
    chunks.push_back(formats::LayoutModel(1, parts));
  }
  return chunks;
}

class CUIDKeybordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinKeySetDefaultBindings();
    screen_ = CUIDKeybord::Create(file_.get());
    ASSERT_NE(screen_, nullptr);
    Frame();
  }
  void TearDown() override {
    // Ends the works while the layout record and the environment still exist, since the fixture's
    // members are destroyed only after TearDown. The default bindings are restored because the
    // table in use outlives the test.
    test::ScreenEnv::EndAllWorks();
    WinKeySetDefaultBindings();
  }
  void Frame() {
    pad_.Frame();
    env_.Frame();
  }
  // Runs one frame with the input held and one with it released, so that the next call is a new
  // press. A negative button moves only the hat.
  void Press(int button, uint32_t hat = kRest) {
    if (button >= 0) pad_.Button(button, true);
    pad_.Hat(hat);
    Frame();
    pad_.Release();
    Frame();
  }
  void Key(uint8_t key) {
    pad_.Keys({key});
    Frame();
    pad_.Keys({});
    Frame();
  }
  // Binds a key to an item through the screen.
  void Bind(int item, uint8_t key) {
    screen_->mCursor = static_cast<int8_t>(item);
    Press(CROSS);
    EXPECT_EQ(screen_->mWaiting, 1);
    Key(key);
    EXPECT_EQ(screen_->mWaiting, 0);
  }

  test::ScreenEnv env_;
  rigs::ScriptedPad pad_;
  test::LayoutRecord file_{KeyboardChunks()};
  CUIDKeybord* screen_ = nullptr;
};

TEST_F(CUIDKeybordTest, InvalidBindingsAreRefusedWithTheErrorAndNothingIsStored) {
  struct Case {
    const char* name;
    uint8_t key;  // bound to L2 (item 0)
  } cases[] = {
      {"a key another slot holds", 'E'},
      {"Enter, the second key of circle", host::KEY_RETURN},
      {"A, the fixed move-left key", 'A'},
  };
  for (const Case& c : cases) {
    // Binding itself succeeds even for these keys, as the helper checks that waiting ends. The
    // refusal comes only at confirm, which judges the copy.
    Bind(0, c.key);
    screen_->mCursor = CUIDKeybord::kConfirmItem;
    Press(CROSS);
    EXPECT_EQ(screen_->mErrorShown, 1) << c.name;
    EXPECT_EQ(screen_->mValue, -1) << c.name;
    EXPECT_EQ(WinKeyBindings()[KEY_SLOT_L2], static_cast<uint32_t>('Q')) << c.name << ": the table in use is kept";
    // Any press only closes the error.
    Press(-1, kDown);
    EXPECT_EQ(screen_->mErrorShown, 0) << c.name;
    EXPECT_EQ(screen_->mCursor, CUIDKeybord::kConfirmItem) << c.name;
    // Puts the defaults back into the copy, so the next case does not inherit this invalid key.
    Press(SELECT);
  }
}

TEST_F(CUIDKeybordTest, WhileWaitingNavigationAndKeypadKeysDoNothing) {
  screen_->mCursor = 3;
  Press(CROSS);
  ASSERT_EQ(screen_->mWaiting, 1);
  Press(-1, kDown);
  EXPECT_EQ(screen_->mCursor, 3);
  Press(CROSS);
  EXPECT_EQ(screen_->mWaiting, 1) << "a pad decide keeps waiting";
  Key(host::KEY_NUMPAD0 + 5);
  EXPECT_EQ(screen_->mWaiting, 1) << "keypad keys cannot be bound";
  EXPECT_FALSE(CUIDKeybord::IsBindable(host::KEY_NUMPAD0 + 5));
  Key('Y');
  EXPECT_EQ(screen_->mWaiting, 0);
  EXPECT_EQ(screen_->mCopy[CUIDKeybord::ItemSlot(3)], static_cast<uint32_t>('Y'));
}

TEST_F(CUIDKeybordTest, SelectRestoresTheDefaultsInTheCopyAndConfirmPutsTheCopyInUse) {
  Bind(0, 'Y');
  Press(SELECT);
  EXPECT_EQ(std::memcmp(screen_->mCopy, WinKeyDefaultBindings(), sizeof screen_->mCopy), 0);
  EXPECT_EQ(screen_->mStep[0], 1) << "the screen stays";
  // SELECT has just undone the first binding, so the key must be bound again before confirm can
  // carry it over.
  Bind(0, 'Y');
  screen_->mCursor = CUIDKeybord::kConfirmItem;
  Press(CROSS);
  EXPECT_EQ(WinKeyBindings()[KEY_SLOT_L2], static_cast<uint32_t>('Y'));
  EXPECT_EQ(screen_->mValue, 15);
  EXPECT_EQ(screen_->mCursor, CUIDKeybord::kConfirmItem);
}

}  // namespace
