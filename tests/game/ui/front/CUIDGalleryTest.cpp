/*
 * Walks the gallery screen through its list, its picture viewer and its zoom, and checks which
 * pictures are open and which file stands for them. mStep[0] tells the part, 1 for the list, 2 for
 * the viewer and 3 for the zoom, and mStep[1] the stage within it; input counts from stage 2 in
 * the first two and stage 4 in the zoom. Tests therefore tick until the stage is reached before
 * pressing. What is open depends on progress flags, to be set before the press that needs them.
 */
#include "game/ui/front/CUIDGallery.h"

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

enum : int { CROSS = 2, L1 = 4, R1 = 5 };
constexpr uint32_t kDown = 18000;

Bytes GalleryFile() {
  std::vector<Bytes> chunks;
  for (int parts : {4, 3, 1, 3}) {
    chunks.push_back(formats::LayoutModel(1, parts));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return formats::PackageOfItems(chunks);
}
Bytes PictureFile() { return formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}); }

class CUIDGalleryTest : public test::PadScreenFixture {
 protected:
  void SetUp() override {
    // File 7196 is the picture shown for locked entries. File 7140, the first picture of category
    // 0, is left out on purpose for the zoom test.
    std::vector<File> files = {{831, 9831, GalleryFile()}, {7196, 9196, PictureFile()}};
    for (int p = 0; p < 16; ++p) files.push_back({7170 + p, 9170 + p, PictureFile()});
    Install(files);
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    LoadScreenFile(831);
  }
  // Made at a position and run until its list takes input.
  CUIDGallery* Open(int category, int row) {
    // The start position is packed into one number, the category in the upper 16 bits and the row
    // in the lower: category 3, row 3 is 0x30003.
    CUIDGallery* screen = CUIDGallery::Create(file_, category << 16 | row);
    EXPECT_NE(screen, nullptr);
    for (int i = 0; i < 40 && !(screen->mStep[0] == 1 && screen->mStep[1] == 2); ++i) Tick();
    env_.TakeSounds();
    return screen;
  }
};

TEST_F(CUIDGalleryTest, ACategoryOpensWithItsFirstPictureAndShowsTheLockedPictureForTheRest) {
  CUIDGallery* screen = Open(0, 0);
  Press(CROSS);
  // A closed category answers with sound 19 and the list stays; no viewer opens.
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{19}) << "all of set 0 locked";
  EXPECT_EQ(screen->mStep[0], 1);
  UidSetProgressFlag(48);
  EXPECT_TRUE(CUIDGallery::IsCategoryOpen(0));
  EXPECT_EQ(CUIDGallery::PictureFile(0, 0), 7140);
  // One open picture opens the category, but its neighbours still show the locked picture.
  EXPECT_EQ(CUIDGallery::PictureFile(0, 1), 7196);
  EXPECT_EQ(CUIDGallery::PictureFile(1, 0), 7196) << "category 1 is set 2";
  UidSetProgressFlag(91);
  EXPECT_EQ(CUIDGallery::PictureFile(1, 0), 3800);
  EXPECT_EQ(CUIDGallery::PictureCount(3), 16);
}

TEST_F(CUIDGalleryTest, TheViewerStopsAtTheLastPictureOfTheSet) {
  // One flag for each of the 16 pictures of category 3.
  for (int flag = 32; flag <= 47; ++flag) UidSetProgressFlag(flag);
  CUIDGallery* screen = Open(3, 3);
  Press(CROSS);
  for (int i = 0; i < 60 && !(screen->mStep[0] == 2 && screen->mStep[1] == 2); ++i) Tick();
  ASSERT_EQ(screen->mStep[0], 2) << "the viewer";
  // Fifteen steps reach the last picture from the first, so the five more show that the cursor
  // neither runs on nor wraps.
  for (int i = 0; i < 20; ++i) Press(R1);
  EXPECT_EQ(screen->mPictureCursor, 15) << "16 of 16";
  EXPECT_FALSE(screen->ShowsNextMark());
  EXPECT_TRUE(screen->ShowsPreviousMark());
  // The picture loads some ticks after the cursor has come to rest.
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(screen->mLoadedPicture, 15);
  EXPECT_EQ(screen->mPictureShown, 1);
}

TEST_F(CUIDGalleryTest, APictureWhoseFileCannotBeRequestedStillZoomsAndComesBack) {
  UidSetProgressFlag(48);  // picture 0 of set 0, whose file the installation lacks
  CUIDGallery* screen = Open(0, 0);
  Press(CROSS);
  for (int i = 0; i < 60 && !(screen->mStep[0] == 2 && screen->mStep[1] == 2); ++i) Tick();
  ASSERT_EQ(screen->mStep[0], 2) << "the viewer";
  Tick();
  // Nothing can be shown, but the viewer must not wait for the file, or the player would be stuck
  // in it.
  EXPECT_EQ(screen->mPictureShown, 0);
  Press(CROSS);
  for (int i = 0; i < 60 && !(screen->mStep[0] == 3 && screen->mStep[1] == 4); ++i) Tick();
  ASSERT_EQ(screen->mStep[0], 3);
  ASSERT_EQ(screen->mStep[1], 4) << "the zoom takes input";
  env_.TakeSounds();
  Press(CROSS);
  Tick();
  EXPECT_EQ(screen->mStep[0], 2) << "back in the viewer";
  // Leaving the zoom has to bring the scale back to the viewer's 0.5.
  EXPECT_EQ(screen->mScale, 0.5f);
}

TEST_F(CUIDGalleryTest, DownMovesCategoryAndRowAndStopsAtTheLast) {
  struct Case {
    int category, row;
    int toCategory, toRow;
    // Category and row step together, as from 8, 3 to 9, 4. At the last category nothing moves and
    // there is no sound.
    std::vector<int> sounds;
  } cases[] = {{9, 4, 9, 4, {}}, {8, 3, 9, 4, {2}}, {5, 0, 6, 1, {2}}, {2, 2, 3, 3, {2}}};
  for (const Case& c : cases) {
    CUIDGallery* screen = Open(c.category, c.row);
    Press(-1, kDown);
    EXPECT_EQ(screen->mChoice[0], c.toCategory) << c.category;
    EXPECT_EQ(screen->mChoice[1], c.toRow) << c.category;
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds) << c.category;
    screen->RequestKill();
    Tick();
  }
}

TEST_F(CUIDGalleryTest, AMovieEntryAnswersWithItsNumberAndASetUpFailureGoesBack) {
  UidSetProgressFlag(25);
  CUIDGallery* screen = Open(4, 2);
  Press(CROSS);
  for (int i = 0; i < 10 && screen->GetResult() == 0; ++i) Tick();
  EXPECT_EQ(screen->GetResult(), 1);
  // A movie ends the screen with result 1 and leaves its number in mMovie, while mChoice keeps the
  // position, which is what Create takes to open there again.
  EXPECT_EQ(screen->mMovie, 13);
  EXPECT_EQ(screen->mChoice[0], 4);
  EXPECT_EQ(screen->mChoice[1], 2);

  AssertRecorder asserts;
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDGallery* broken = CUIDGallery::Create(empty.get(), 0);
  ASSERT_NE(broken, nullptr);
  Tick();
  EXPECT_EQ(broken->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
}

}  // namespace
