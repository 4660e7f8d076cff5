/*
 * Checks the memory card screen against a save image built in memory, from decoding a slot header
 * to the slot list, the mission pictures and the messages. The card layer, gMcAppli, and the
 * screen are separate: Start sets the card sequence going, Create makes the screen, and Tick runs
 * both in one frame. Two inputs feed them, the static flags of CardInput for the card layer and
 * the scripted pad for the screen, and Tick keeps Right the same in both. The flags outlive a
 * test, so TearDown clears them.
 */
#include "game/ui/front/CUIDMemoryCard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "tests/game/scene/MenuFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuScreenFiles.h"
#include "rigs/ModelFixture.h"
#include "formats/SaveImageWriter.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::Bytes;

// A slot header (56 bytes): the date 2000-01-01 00:20:00 universal time, play time 5:03:09,
// mission 7 cleared, difficulty 1, style 2 at level 3.
std::vector<uint8_t> SlotHeader() {
  std::vector<uint8_t> h(56, 0);
  h[0] = 1;
  h[1] = 0x00;
  h[2] = 0x01;
  // The month and the day are packed decimal, one digit in each half byte. That is why the refusal
  // table below can use 0x13 for a month past 12 and 0x0A for a day whose low digit is not a
  // decimal one.
  h[3] = 0x01;
  h[4] = 5;
  h[5] = 3;
  h[6] = 9;
  h[7] = 1;
  h[12] = 7;
  h[20] = 1;
  h[24] = 2;
  h[28] = 3;
  h[32] = 0x00;
  h[33] = 0x20;
  h[34] = 0x00;
  h[35] = 1;
  return h;
}

Bytes CardFile() { return formats::PackageOfItems(test::MemoryCardChunks()); }
Bytes PictureFile() { return formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}); }

// The card input: Left or Right held as the test says; a decision only when the test presses
// it, for one frame.
struct CardInput {
  // The flags are static because Read is handed to the card layer as a plain function, with no
  // object to carry them.
  static bool& Left() {
    static bool held = false;
    return held;
  }
  static bool& Right() {
    static bool held = false;
    return held;
  }
  static bool& Decide() {
    static bool pressed = false;
    return pressed;
  }
  static McAppliInput Read() {
    const McAppliInput input{Left(), Right(), Decide(), false};
    // Reading uses the decision up, so one press cannot also answer the next question. Left and
    // Right stay held until the test lets them go.
    Decide() = false;
    return input;
  }
};

// Sets the TZ variable for the life of the object and then puts back the old value, or removes the
// variable if there was none. tzset is needed after each change for the C library to take it up.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* before = std::getenv("TZ");
    had_ = before != nullptr;
    // The text is copied because setenv may make the pointer from getenv invalid.
    if (had_) before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", before_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string before_;
};

class CUIDMemoryCardTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    // Slot 0 is good, 1 has a damaged header, 3 holds a value out of range and 4 is valid but
    // names a mission without a picture. Slot 2 is not written, so it stands for an empty slot.
    formats::SaveImageWriter image;
    image.SetSlot(0, SlotHeader(), std::vector<uint8_t>(1800, 0));
    image.SetSlot(1, SlotHeader(), std::vector<uint8_t>(1800, 0));
    image.DamageSlotHeader(1);
    std::vector<uint8_t> outOfRange = SlotHeader();
    outOfRange[20] = 9;  // no such difficulty
    image.SetSlot(3, outOfRange, std::vector<uint8_t>(1800, 0));
    std::vector<uint8_t> noPicture = SlotHeader();
    noPicture[12] = 8;  // the fixture has no picture of mission 8
    image.SetSlot(4, noPicture, std::vector<uint8_t>(1800, 0));
    install_.WriteFile("save0.sav", image.Build());
    Install({{7008, 9008, CardFile()}, {7037, 9037, PictureFile()}});
    // The reader must be in place before a test starts the card sequence, which takes its input
    // from it.
    CMcAppli::SetInputReader(&CardInput::Read);
    file_ = gLoadCtrl.LoadFileById(7008, 0, LANGUAGE_CURRENT);
    // Loading takes several frames, so the loop runs up to 20 and the assertion after it catches a
    // file that did not arrive.
    for (int i = 0; i < 20 && file_->state != LD_STATE_LOADED; ++i) Frame([] {});
    ASSERT_EQ(file_->state, LD_STATE_LOADED);
  }
  void TearDown() override {
    CardInput::Left() = false;
    CardInput::Right() = false;
    CardInput::Decide() = false;
    MenuFixture::TearDown();
  }
  // The pad holds Right while the card input does.
  void Tick() {
    pad_.Hat(CardInput::Right() ? 9000 : host::CONTROLLER_HAT_CENTRED);
    pad_.Frame();
    Frame([] { gMcAppli.RunLoad(); });
  }
  // Runs until the slot list shows the slot.
  void ToSlot(int slot) {
    // Holds Right only while the card layer asks for a slot and the cursor is elsewhere, so the
    // cursor stops on the wanted slot. The loop also waits for step 2 of the screen, as the card
    // layer can be on the slot before the list is up. The limit of 200 frames turns a stuck
    // sequence into a failed assertion.
    for (int i = 0; i < 200 && !(gMcAppli.GetSlotCursor() == slot && screen_->mStep[0] == 2); ++i) {
      CardInput::Right() = gMcAppli.GetStateWord() == MCS_STATUS_CHOOSE_SLOT && gMcAppli.GetSlotCursor() != slot;
      Tick();
    }
    CardInput::Right() = false;
    Tick();
    ASSERT_EQ(gMcAppli.GetSlotCursor(), slot);
  }

  rigs::ScriptedPad pad_;
  // Five hours west of universal time with no summer time, whatever the machine's own zone. The
  // header's 00:20 on 2000-01-01 becomes 19:20 on 1999-12-31, so year, month and day all differ
  // from the stored bytes.
  TimeZone zone_{"EST5"};
  SLoadOne* file_ = nullptr;
  CUIDMemoryCard* screen_ = nullptr;
};

TEST_F(CUIDMemoryCardTest, AHeaderShowsItsLocalDateMissionAndPlayTimeAndOutOfRangeFieldsAreRefused) {
  SCardSlotView view{};
  ASSERT_TRUE(CUIDMemoryCard::ReadSlotHeader(SlotHeader().data(), &view));
  EXPECT_EQ(std::vector<int>(view.yearDigits, view.yearDigits + 4), (std::vector<int>{1, 9, 9, 9})) << "west of universal time";
  EXPECT_EQ(std::vector<int>(view.month, view.month + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(view.day, view.day + 2), (std::vector<int>{3, 1}));
  EXPECT_EQ(std::vector<int>(view.mission, view.mission + 2), (std::vector<int>{0, 7}));
  EXPECT_EQ(std::vector<int>(view.time, view.time + 6), (std::vector<int>{0, 5, 0, 3, 0, 9}));
  struct Case {
    const char* name;
    int offset;
    uint8_t value;
  } cases[] = {
      {"difficulty", 20, 5}, {"difficulty flag", 21, 2}, {"month", 2, 0x13}, {"day digit", 3, 0x0A},
      {"minutes", 5, 60},    {"mark", 23, 6},            {"style", 24, 6},   {"mission", 12, 22},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header = SlotHeader();
    // One byte of a valid header is changed in each case, so a refusal can only come from that
    // byte.
    header[c.offset] = c.value;
    EXPECT_FALSE(CUIDMemoryCard::ReadSlotHeader(header.data(), &view)) << c.name;
  }
}

TEST_F(CUIDMemoryCardTest, TheSlotListShowsDetailsDamageAndEmptySlotsAndLoadsNoPictureWhileScrolling) {
  gMcAppli.Start(6);
  screen_ = CUIDMemoryCard::Create(file_, 6);
  ASSERT_NE(screen_, nullptr);
  ToSlot(0);
  // Gives the picture of mission 7 time to load once the cursor has come to rest.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(screen_->mCentreMessage, -1);
  EXPECT_EQ(screen_->mNoDetails, 0);
  EXPECT_EQ(screen_->mLoadedMission, 7);
  EXPECT_EQ(screen_->mPictureReady, 1);

  struct Case {
    int slot;
    // A damaged header and one with a value out of range share message 20098, while the empty slot
    // has its own, 20099.
    int message;
  } cases[] = {{1, 20098}, {2, 20099}, {3, 20098}};
  for (const Case& c : cases) {
    ToSlot(c.slot);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(screen_->mCentreMessage, c.message) << c.slot;
    EXPECT_EQ(screen_->mNoDetails, 1) << c.slot;
    EXPECT_EQ(screen_->mPictureReady, 0) << c.slot << ": the picture is taken down";
  }

  // A picture that cannot be requested is asked for again each frame.
  ToSlot(4);
  for (int i = 0; i < 5; ++i) Tick();
  // The header itself is valid, so there is no message in the centre even though the picture of
  // mission 8 cannot be had.
  EXPECT_EQ(screen_->mCentreMessage, -1);
  EXPECT_EQ(screen_->mPictureState, 3);
  EXPECT_EQ(screen_->mRequest, 1);

  // Back on slot 0 with Right held: no picture loads until it is let go.
  CardInput::Right() = true;
  // ToSlot would let go of Right on arrival, so the loop is written out here. Going right from
  // slot 4 leads round to slot 0.
  for (int i = 0; i < 40 && gMcAppli.GetSlotCursor() != 0; ++i) Tick();
  ASSERT_EQ(gMcAppli.GetSlotCursor(), 0);
  EXPECT_EQ(screen_->mRequest, 0);
  EXPECT_EQ(screen_->mPictureReady, 0);
  CardInput::Right() = false;
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(screen_->mPictureReady, 1);
}

// The card layer's state word is the library's status: only the slot question (0x10000000) and
// the port question (0x20000000) switch the view, so the question whether to load the chosen
// slot is asked over the slot list with the slot's details still shown.
TEST_F(CUIDMemoryCardTest, TheLoadQuestionIsAskedOverTheSlotListWithTheSlotsDetails) {
  gMcAppli.Start(6);
  screen_ = CUIDMemoryCard::Create(file_, 6);
  ASSERT_NE(screen_, nullptr);
  ToSlot(0);
  for (int i = 0; i < 20; ++i) Tick();
  ASSERT_EQ(screen_->mNoDetails, 0);
  // The first of the five ticks that reads the input uses this up, and the rest let the question
  // come up without answering it.
  CardInput::Decide() = true;
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(gMcAppli.GetMessage(), 20062);
  EXPECT_EQ(gMcAppli.GetStateWord(), MCS_STATUS_ASK_LOAD);
  EXPECT_EQ(screen_->mStep[0], 2);
  EXPECT_EQ(screen_->mNoDetails, 0);
  EXPECT_EQ(screen_->mLoadedMission, 7);
}

TEST_F(CUIDMemoryCardTest, TheWindowShowsTheMessagesThatWaitForAPressButNotTheCardsProgress) {
  struct Case {
    int message;
    bool shown;
  };
  // The value -1 means no message, as on a slot whose details are shown, so it must not open the
  // window.
  const Case cases[] = {{20051, true}, {20060, true}, {20062, true}, {20048, true},
                        {20020, false}, {20046, false}, {20000, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(CUIDMemoryCard::ShowsCardMessage(c.message), c.shown) << c.message;
}

TEST_F(CUIDMemoryCardTest, ASetUpFailureStopsTheDrawingButNotTheCardSequence) {
  // Made before the screen so that it is there to record the assertion raised during set-up.
  AssertRecorder asserts;
  // A single chunk of 16 bytes holds no layout, which makes the screen's set-up fail.
  test::LayoutRecord empty({Bytes(16, 1)});
  gMcAppli.Start(6);
  CUIDMemoryCard* broken = CUIDMemoryCard::Create(empty.get(), 6);
  ASSERT_NE(broken, nullptr);
  Tick();
  EXPECT_EQ(broken->mStep[0], 4);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
  EXPECT_TRUE(asserts.Saw("false"));
}

}  // namespace
