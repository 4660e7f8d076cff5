/*
 * Checks the item page of CUIDStatusItem: which items it lists, how the list scrolls, what using
 * an item changes, how tabs are left, and how the item's picture is loaded and faded. Open runs
 * frames until mStep[0] is 2, the step that takes input, and then lets the picture come to rest.
 * The page works on custom_ through a pointer, so tests set counts and vitality there beforehand
 * and read the effects back from it. The cases within a test share custom_, so each one first sets
 * the values it depends on.
 */
#include "game/ui/status/CUIDStatusItem.h"

#include <gtest/gtest.h>

#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"

namespace {

using Pad = test::MenuPad;

class CUIDStatusItemTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    // Pictures of every listed item: the consumables come with the fixture, the key items here.
    std::vector<File> pictures;
    // Picture files are numbered 500 plus the item, so these are files 536 to 557.
    for (int item = 36; item <= 57; ++item) pictures.push_back({500 + item, 0, test::ItemPicture()});
    InstallStatus(pictures);
    custom_.mStatus.hp = 5000.0f;
    custom_.mStatus.hpMax = 8000.0f;
    custom_.mStatus.dtGauge = 1000.0f;
    custom_.mStatus.dtGaugeMax = 3000.0f;
    for (int item = 16; item <= 19; ++item) custom_.SetItemNum(item, 3);
  }

  // Opens the page and runs it until the list takes input.
  CUIDStatusItem* Open() {
    CUIDStatusItem* page = CUIDStatusItem::Create(file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    // The frame limit makes a page that never becomes ready fail the check below instead of
    // hanging the run.
    for (int i = 0; i < 100 && page->mStep[0] != 2; ++i) RunFrames(1);
    EXPECT_EQ(page->mStep[0], 2) << "the first picture has come";
    Settle(page);
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) {
    // This Press hides the one in StatusFixture, so the base has to be named; the empty callback
    // is the extra argument it takes.
    test::StatusFixture::Press(button, [] {});
  }
  void Settle(CUIDStatusItem* page) {
    // The picture is at rest when its state is 0 and no request is waiting. State 0 alone is not
    // enough, since a new request may not have been picked up yet. Reaching the limit is not
    // reported here.
    for (int i = 0; i < 60 && !(page->mPictureState == 0 && page->mPictureRequest == 0); ++i) RunFrames(1);
  }

  test::LayoutRecord file_{test::ItemLayouts()};
  CCustomizeData custom_;
};

TEST_F(CUIDStatusItemTest, TheListShowsTheConsumablesAndTheKeyItemsHeldAndPagesThroughThem) {
  struct Case {
    const char* name;
    std::vector<int> keyItems;  // held once each
    std::vector<Pad::Button> presses;
    int cursor;
    int top;
    // Rows minus the seven that fit: 9 - 7 = 2 for nine rows, and 4 - 7 = -3 for four, so a
    // negative value means that the list cannot scroll.
    int lastTop;
    std::vector<int> sounds;
  } cases[] = {
      {"four rows: right stops on the last", {}, {Pad::RIGHT, Pad::RIGHT}, 3, 0, -3, {2}},
      {"nine rows: down scrolls to the last top, then silently stops",
       {36, 37, 39, 40, 57},
       {Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN, Pad::DOWN},
       6, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}},
      {"left from row 2 of top 2 goes to the first row",
       {36, 37, 39, 40, 57},
       {Pad::RIGHT, Pad::RIGHT, Pad::UP, Pad::UP, Pad::UP, Pad::UP, Pad::LEFT},
       0, 0, 2, {2, 2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case held, since custom_ outlives each page.
    for (int item = 36; item <= 57; ++item) custom_.SetItemNum(item, 0);
    for (int item : c.keyItems) custom_.SetItemNum(item, 1);
    CUIDStatusItem* page = Open();
    // The selected row is mTop + mCursor. In the second case eight presses go from row 0 to row 8,
    // which is cursor 6 at top 2, and the ninth makes no sound. In the third, four ups from row 8
    // give row 4, cursor 2 at top 2, and LEFT then returns to row 0.
    for (Pad::Button button : c.presses) {
      Press(button);
      Settle(page);
    }
    EXPECT_EQ(page->mCursor, c.cursor) << c.name;
    EXPECT_EQ(page->mTop, c.top) << c.name;
    EXPECT_EQ(page->mLastTop, c.lastTop) << c.name;
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds) << c.name;
    page->RequestKill();
    RunFrames(2);
  }
  // Nine slots at most: the list is 0..3 then the held key items in entry order.
  for (int item = 36; item <= 57; ++item) custom_.SetItemNum(item, item == 38 ? 0 : 1);
  AssertRecorder asserts;
  CUIDStatusItem* page = CUIDStatusItem::Create(file_.get(), &custom_);
  RunFrames(1);
  EXPECT_TRUE(asserts.From("game/CUIDStatusItem")) << "a tenth item is reported";
  // The four consumables and the first five key items held fill the nine slots, and these keep
  // their places although more items are held.
  EXPECT_EQ(std::vector<int>(page->mList, page->mList + 9), (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11, 12}));
}

TEST_F(CUIDStatusItemTest, UsingAnItemFollowsItsRule) {
  struct Case {
    const char* name;
    int row;
    float hp;
    int count;
    bool confirm;     // the prompt is answered yes
    int message;      // 0: none
    std::vector<int> sounds;
    float hpAfter;
    int countAfter;
    int score;
  } cases[] = {
      {"full vitality", 0, 8000.0f, 3, false, 20052, {19}, 8000.0f, 3, 0},
      {"the large potion fills vitality", 1, 5000.0f, 3, true, 20051, {4, 2, 25}, 8000.0f, 2, 400},
      {"the small potion adds 3000, limited", 0, 6000.0f, 3, true, 20051, {4, 2, 25}, 8000.0f, 2, 200},
      {"none left", 1, 5000.0f, 0, false, 0, {19}, 5000.0f, 0, 0},
  };
  for (const Case& c : cases) {
    custom_.mStatus.hp = c.hp;
    // The list order differs from the item numbers: row 0 is item 17 and row 1 is item 16.
    custom_.SetItemNum(c.row == 0 ? 17 : 16, c.count);
    room_.world.mItemUseTotal = 0;
    CUIDStatusItem* page = Open();
    for (int i = 0; i < c.row; ++i) Press(Pad::DOWN);
    Settle(page);
    // Drops the sounds of moving to the row, so the expected list starts with the first DECIDE.
    env_.TakeSounds();
    Press(Pad::DECIDE);
    RunFrames(1);
    EXPECT_EQ(page->mMessage, c.message) << c.name;
    if (c.confirm) {
      // The prompt does not open on yes, so LEFT has to come before DECIDE. The sounds in order
      // are 4 for opening it, 2 for the move and 25 for the use.
      Press(Pad::LEFT);
      Press(Pad::DECIDE);
      RunFrames(20);
    }
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds) << c.name;
    // The small potion would give 6000 + 3000 = 9000, which is cut to the maximum of 8000. A
    // refused use leaves vitality, count and score as they were.
    EXPECT_EQ(custom_.mStatus.hp, c.hpAfter) << c.name;
    EXPECT_EQ(custom_.GetItemNum(c.row == 0 ? 17 : 16), c.countAfter) << c.name;
    EXPECT_EQ(room_.world.mItemUseTotal, c.score) << c.name;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST_F(CUIDStatusItemTest, TheShoulderButtonsLeaveForTheNeighbouringTabsUnlessOpenedDirectly) {
  struct Case {
    int directTab;
    Pad::Button button;
    int result;
  } cases[] = {{0, Pad::L2, 3}, {0, Pad::R2, 4}, {1, Pad::L2, 0}, {1, Pad::R2, 0}};
  for (const Case& c : cases) {
    custom_.mDirectTab = c.directTab;
    CUIDStatusItem* page = Open();
    Press(c.button);
    RunFrames(1);
    EXPECT_EQ(page->GetResult(), c.result) << c.directTab << " " << c.button;
    // Leaving for another tab moves the page to step 6; an ignored button leaves it in step 2,
    // still taking input.
    EXPECT_EQ(page->mStep[0], c.result != 0 ? 6 : 2) << c.directTab << " " << c.button;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST_F(CUIDStatusItemTest, ThePictureFadesOutInFourFramesAndInInEight) {
  CUIDStatusItem* page = Open();
  EXPECT_EQ(page->mShownEntry, 0);
  Press(Pad::DOWN);
  std::vector<int> out;
  std::vector<int> in;
  for (int i = 0; i < 100; ++i) {
    // The state is read before the frame because the frame that writes the last alpha also leaves
    // the state. Reading it afterwards would lose the closing 0 of the fade out and the closing 64
    // of the fade in.
    const uint8_t before = page->mPictureState;
    RunFrames(1);
    if (before == 1) out.push_back(page->mPictureAlpha);
    if (before == 7) in.push_back(page->mPictureAlpha);
    if (before == 7 && page->mPictureState == 0) break;
  }
  // Fading out takes 16 a frame from 64, and fading in adds 8 a frame from 0.
  EXPECT_EQ(out, (std::vector<int>{48, 32, 16, 0}));
  EXPECT_EQ(in, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64}));
  EXPECT_EQ(page->mShownEntry, 1);
  // Entry 1 is item 16, hence file 516. File 517, the picture of row 0, must no longer be held.
  EXPECT_EQ(HeldFiles(), std::vector<int>{516}) << "the first picture's file was given back";
}

}  // namespace

namespace {

TEST_F(CUIDStatusItemTest, APictureThatGetsNoLoadRecordIsAskedForAgain) {
  // Every free general record taken before the page asks for its first picture.
  std::vector<SLoadOne*> taken;
  for (int i = LoadBaseTbl[LD_KIND_GENERAL]; i < LoadBaseTbl[LD_KIND_GENERAL] + LoadMaxTbl[LD_KIND_GENERAL]; ++i) {
    SLoadOne* record = gLoadCtrl.RecordAt(i);
    // Records already in use are skipped, so that the loop which frees them later touches only
    // those taken here.
    if (record->state != LD_STATE_FREE) continue;
    record->state = LD_STATE_LOADED;
    taken.push_back(record);
  }
  CUIDStatusItem* page = CUIDStatusItem::Create(file_.get(), &custom_);
  ASSERT_NE(page, nullptr);
  AssertRecorder asserts;
  RunFrames(20);
  // The request stays pending while the page waits in state 5, which is what lets it try again
  // once a record is free.
  EXPECT_EQ(page->mPictureState, 5) << "waiting for a record";
  EXPECT_EQ(page->mPictureRequest, 1);
  EXPECT_EQ(page->mStep[0], 1) << "the page waits for its first picture";
  for (SLoadOne* record : taken) record->state = LD_STATE_FREE;
  for (int i = 0; i < 40 && page->mStep[0] != 2; ++i) RunFrames(1);
  EXPECT_EQ(page->mStep[0], 2);
  EXPECT_EQ(page->mShownEntry, 0);
  // Running out of records counts as a wait, not an error, so the page must not have asserted.
  EXPECT_FALSE(asserts.From("game/CUIDStatusItem"));
}

}  // namespace
