/*
 * Opens the theatre screen on made-up progress data and checks which entries are open, how the
 * cursor moves and when preview pictures load. SetUp installs the layout and seven picture files
 * and marks all results as not cleared; a test then calls Clear or sets a progress flag before
 * Open, which creates the screen and runs its first tick. The screen has two rows: row 0 reports
 * the number of open entries through GetChoice, and row 1 reports the entry under the cursor.
 */
#include "game/ui/front/CUIDDemoDigest.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "tests/game/scene/MenuFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::Bytes;

enum : int { CROSS = 2 };
constexpr uint32_t kRight = 9000;
constexpr uint32_t kDown = 18000;
constexpr uint32_t kLeft = 27000;

Bytes TheatreFile() {
  std::vector<Bytes> chunks;
  for (int parts : {1, 1, 1, 1, 2, 2}) {
    chunks.push_back(formats::LayoutModel(1, parts));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return formats::PackageOfItems(chunks);
}
Bytes PictureFile() { return formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}); }

class CUIDDemoDigestTest : public test::PadScreenFixture {
 protected:
  void SetUp() override {
    std::vector<File> files = {{5020, 9020, TheatreFile()}};
    for (int u = 0; u <= 6; ++u) files.push_back({5030 + u, 9030 + u, PictureFile()});
    Install(files);
    // 0xff stands for a mission without a result, while Clear writes 2.
    for (int i = 0; i < SYSTEM_DATA_RESULT_ROWS * SYSTEM_DATA_RESULT_COLUMNS; ++i) gSystemData.SetU8(SYSTEM_DATA_RESULTS + i, 0xff);
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    LoadScreenFile(5020);
  }
  CUIDDemoDigest* Open(int startKey, uint8_t row) {
    CUIDDemoDigest* screen = CUIDDemoDigest::Create(file_, startKey, row);
    EXPECT_NE(screen, nullptr);
    Tick();
    env_.TakeSounds();
    return screen;
  }
  // A row takes 21 bytes, one for each mission, so row 4, mission 2 is byte 21 * 4 + 2 = 86.
  void Clear(int row, int mission) { gSystemData.SetU8(SYSTEM_DATA_RESULTS + 21 * row + mission, 2); }
};

TEST_F(CUIDDemoDigestTest, EntriesOpenByTheHighestMissionClearedInAnyRowAndTheRivalHasTwo) {
  struct Case {
    const char* name;
    int clearedRow;  // -1 none
    int clearedMission;
    bool theatreFlag;
    uint8_t character;
    int count;
    std::vector<int> open;    // entries that must be open
    std::vector<int> closed;  // and closed
  } cases[] = {
      {"nothing cleared", -1, 0, false, 0, 1, {0}, {1, 62, 63, 64}},
      {"mission 2 cleared in row 4", 4, 2, false, 0, 6, {0, 1, 2, 5}, {6}},
      {"mission 20 cleared", 3, 20, false, 0, 63, {61, 62}, {63, 64, 65}},
      {"progress flag 31 alone", -1, 0, true, 0, 2, {0, 63}, {62}},
      {"the rival", 3, 20, true, 3, 2, {64, 65}, {0, 63}},
  };
  for (const Case& c : cases) {
    if (c.clearedRow >= 0) Clear(c.clearedRow, c.clearedMission);
    if (c.theatreFlag) UidSetProgressFlag(31);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, c.character);
    CUIDDemoDigest* screen = Open(0, 0);
    EXPECT_EQ(screen->mUnlockedCount, c.count) << c.name;
    EXPECT_EQ(screen->GetChoice(), c.count) << c.name << ": row 0 reports the count";
    for (int entry : c.open) EXPECT_TRUE(screen->IsUnlocked(entry)) << c.name << " " << entry;
    for (int entry : c.closed) EXPECT_FALSE(screen->IsUnlocked(entry)) << c.name << " " << entry;
    // Run by hand so that the next case starts from empty results and flags. The last SetUp is
    // matched by the TearDown of the test framework.
    TearDown();
    SetUp();
  }
}

TEST_F(CUIDDemoDigestTest, TheCursorStaysOnTheLastOpenEntryWithoutWrapping) {
  CUIDDemoDigest* screen = Open(0, 0);
  Press(-1, kDown);
  EXPECT_EQ(screen->mFlag, 1);
  env_.TakeSounds();
  Press(-1, kRight);
  Press(-1, kLeft);
  // With a single open entry both moves end where they began, yet each makes its sound.
  EXPECT_EQ(screen->mCursor, 0);
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{2, 2}));
  // In row 1 the choice is 318 plus the entry here: entry 0 gives 318, and entry 1 gives 319
  // further down.
  EXPECT_EQ(screen->GetChoice(), 318);
  // The first screen has to go before the second opens, since both would read the same pad; the
  // tick carries out the request.
  screen->RequestKill();
  Tick();

  Clear(0, 1);  // entries 0 to 2
  CUIDDemoDigest* second = Open(2, 1);
  EXPECT_EQ(second->mCursor, 2) << "the entry of key 2";
  Press(-1, kRight);
  EXPECT_EQ(second->mCursor, 2);
  Press(-1, kLeft);
  EXPECT_EQ(second->mCursor, 1);
  EXPECT_EQ(second->GetChoice(), 319);
}

TEST_F(CUIDDemoDigestTest, HoldingRightLoadsNoPictureUntilThePlayerStops) {
  Clear(0, 5);
  CUIDDemoDigest* screen = Open(0, 1);
  // Time for the preview of the first entry to load, so that the hold starts from a settled
  // picture.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(screen->mLoadedPicture, 0);
  EXPECT_EQ(screen->mPreviewShown, 1);
  pad_.Hat(kRight);
  for (int i = 0; i < 60; ++i) {
    Tick();
    EXPECT_EQ(screen->mPreviewWanted, 0);
    // State 6 is the load. Checking on every tick catches one that starts and ends within the
    // hold.
    ASSERT_NE(screen->mPreviewState, 6) << "no load while held";
  }
  const int stopped = screen->mCursor;
  // Makes sure the hold really repeated and passed several entries; otherwise the checks in the
  // loop would prove little.
  EXPECT_GT(stopped, 3);
  pad_.Release();
  for (int i = 0; i < 30; ++i) Tick();
  // The picture goes by the entry's mission, not by the entry's own number, so entries of one
  // mission share it.
  EXPECT_EQ(screen->mLoadedPicture, CUIDDemoDigest::Entry(stopped).mission);
  EXPECT_EQ(screen->mPreviewShown, 1);
  EXPECT_EQ(screen->mPreviewState, 0);
}

TEST_F(CUIDDemoDigestTest, AnUnknownStartKeyStartsOnEntryZeroAndASetUpFailureGoesBack) {
  CUIDDemoDigest* screen = Open(12345, 1);
  EXPECT_EQ(screen->mCursor, 0);
  Press(CROSS);
  // The answer comes some ticks after the press; the limit keeps a failure from looping forever.
  for (int i = 0; i < 40 && screen->GetResult() == 0; ++i) Tick();
  EXPECT_EQ(screen->GetResult(), 1);

  AssertRecorder asserts;
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDDemoDigest* broken = CUIDDemoDigest::Create(empty.get(), 0, 0);
  ASSERT_NE(broken, nullptr);
  Tick();
  // 2 is the answer for going back, against 1 for a choice, so a screen that could not be set up
  // returns the player to where they were.
  EXPECT_EQ(broken->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
}

}  // namespace
