/*
 * Enters texture packages built in memory into gPtxManager and checks the tables, the reference
 * counts and the video memory entries they take. The package's address identifies it: entering the
 * same buffer again returns the same table and adds a reference, and the entries are freed when
 * the last reference is released. Tables point into the package's own bytes. Most checks therefore
 * pair the returned table with EntriesInUse, which shows whether a refused or released package
 * left entries behind.
 */
#include "low/CPtxManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "formats/Tim2Writer.h"
#include "win32/WinDebugLog.h"

namespace {

class CPtxManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  // Builds a 16 by 16 picture with 32-bit pixels. The pixel data covers one or two levels: 256
  // pixels, plus 64 for the 8 by 8 level. A higher count would declare level sizes with no pixels
  // behind them.
  static std::vector<uint8_t> Picture(int levels = 1) {
    formats::Tim2Spec spec;
    spec.width = 16;
    spec.height = 16;
    spec.levels = static_cast<uint8_t>(levels);
    for (int i = 0; i < levels; ++i) {
      // Sizes are in bytes: level 0 takes 16 * 16 * 4 = 1024 and level 1 takes 8 * 8 * 4 = 256.
      spec.levelSizes[i] = static_cast<uint32_t>((16 >> i) * (16 >> i) * 4);
    }
    spec.image = formats::SolidPixels32(1, 16 * 16 + (levels > 1 ? 8 * 8 : 0), 0x80808080);
    return formats::WriteTim2(spec);
  }

  static std::vector<uint8_t> Package(int pictures, int levels = 1) {
    formats::PtxSpec spec;
    for (int i = 0; i < pictures; ++i) {
      spec.pictures.push_back(Picture(levels));
    }
    return formats::WritePtx(spec);
  }

  // The vector must outlive the use of the table, because the entries point at its bytes and its
  // address is the key for Release and ReferenceCount.
  static SPtxTable* Enter(const std::vector<uint8_t>& package) {
    return gPtxManager.Entry(package.data(), static_cast<uint32_t>(package.size()));
  }

  static int EntriesInUse() {
    int n = 0;
    for (int i = 0; i < VRAM_ENTRY_COUNT; ++i) {
      n += gVram.entry(i)->inUse != 0 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(CPtxManagerTest, PackageBecomesATableOfEntries) {
  const std::vector<uint8_t> package = Package(3, 2);
  SPtxTable* table = Enter(package);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->pictureCount, 3);
  EXPECT_EQ(table->levels, 2);
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(table->entries[i], nullptr) << i;
    // Entries are laid out picture by picture with the levels together, so with two levels picture
    // 1 starts at entry 2. A null entry follows the last one.
    EXPECT_EQ(table->entries[i]->level, i % 2);
  }
  EXPECT_EQ(table->entries[6], nullptr);
  // Picture 1 starts one picture size after byte 2048; its image follows the 80-byte headers.
  const size_t pictureBytes = (package.size() - 2048) / 3;
  // The pictures are the same size, so dividing by 3 gives the size of one. The extra 16 bytes are
  // the header at the start of the picture file, ahead of the 80. The pointer leads into the
  // package itself, so the pixels weren't copied.
  EXPECT_EQ(table->entries[2]->pixels, package.data() + 2048 + pictureBytes + 16 + 80);
  EXPECT_EQ(EntriesInUse(), 6);
}

TEST_F(CPtxManagerTest, SamePackageEnteredTwiceNeedsTwoReleases) {
  const std::vector<uint8_t> package = Package(2);
  SPtxTable* first = Enter(package);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Enter(package), first);
  EXPECT_EQ(gPtxManager.ReferenceCount(package.data()), 2);
  EXPECT_EQ(EntriesInUse(), 2);

  // Release returns true only when it drops the last reference and frees the entries. A package
  // that is still referenced, one already gone and a null pointer all give false.
  EXPECT_FALSE(gPtxManager.Release(package.data()));
  EXPECT_EQ(EntriesInUse(), 2);
  EXPECT_TRUE(gPtxManager.Release(package.data()));
  EXPECT_EQ(EntriesInUse(), 0);
  EXPECT_FALSE(gPtxManager.Release(package.data()));
  EXPECT_FALSE(gPtxManager.Release(nullptr));
  EXPECT_EQ(gPtxManager.Entry(nullptr, 0), nullptr);
}

TEST_F(CPtxManagerTest, EmptyPackageGivesAnEmptyTable) {
  const std::vector<uint8_t> package = Package(0);
  SPtxTable* table = Enter(package);
  // An empty package still gets a table, so a caller can tell it from a refused one, which gives
  // null.
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->pictureCount, 0);
  EXPECT_EQ(table->entries[0], nullptr);
}

TEST_F(CPtxManagerTest, AfterResetTheSamePackageLoadsIntoNewEntries) {
  const std::vector<uint8_t> package = Package(1);
  SPtxTable* table = Enter(package);
  ASSERT_NE(table, nullptr);
  SVramTex* before = table->entries[0];
  EXPECT_TRUE(gVram.SetReserveBlocks(8));  // lays the area out again and forgets every package
  EXPECT_EQ(gPtxManager.ReferenceCount(package.data()), 0);
  table = Enter(package);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->entries[0], before);
  // One of the two entries is the picture's. The other has been in use since the SetReserveBlocks
  // call, as the same package on a fresh area takes a single entry.
  EXPECT_EQ(EntriesInUse(), 2);
}

TEST_F(CPtxManagerTest, The129thPackageIsRefusedWithALogLine) {
  std::vector<std::vector<uint8_t>> packages;
  for (int i = 0; i < PTX_MANAGER_ENTRIES + 1; ++i) {
    // The packages hold the same bytes in separate buffers, so they count as different packages
    // and take a place each.
    packages.push_back(Package(1));
  }
  for (int i = 0; i < PTX_MANAGER_ENTRIES; ++i) {
    ASSERT_NE(Enter(packages[i]), nullptr) << i;
  }
  EXPECT_EQ(WinDebugLogText(), "");
  EXPECT_EQ(Enter(packages.back()), nullptr);
  EXPECT_EQ(WinDebugLogText(), "CPtxManager: Entry limit is full");
  // The refused package took no video memory entry: the count equals the packages that got in.
  EXPECT_EQ(EntriesInUse(), PTX_MANAGER_ENTRIES);

  // The banked form refuses without a line; a package already entered still finds its table.
  WinDebugLogClear();
  SVramTex page8{}, page4{};
  SVramClutBank bank{&page8, &page4, 0, 0, 8, 32};
  EXPECT_EQ(gPtxManager.EntryEx(packages.back().data(), static_cast<uint32_t>(packages.back().size()), &bank), nullptr);
  EXPECT_EQ(WinDebugLogText(), "");
  // The full list matters only to new packages; this one is found by its address and gains a
  // reference.
  EXPECT_NE(Enter(packages[5]), nullptr);
}

TEST_F(CPtxManagerTest, LyingPackagesAreRefusedAndLeaveNoEntryTaken) {
  struct Case {
    const char* name;
    formats::PtxSpec spec;
  };
  std::vector<uint8_t> picture = Picture();
  std::vector<uint8_t> broken = picture;
  // Changes the fourth letter of the "TIM2" mark at the start of the picture, so it no longer
  // reads as a picture file.
  broken[3] = '3';
  std::vector<Case> cases;
  cases.push_back({"countPastTheSizeTable", {{picture}, 600, {}}});
  // The first size is left as written and only the second one lies, so the check has to reach past
  // a good picture.
  cases.push_back({"sizePastTheFile", {{picture, picture}, {}, {std::nullopt, 100000}}});
  cases.push_back({"negativeSize", {{picture, picture}, {}, {-16}}});
  // The first picture is good and has its entry by the time the second fails, so that entry has to
  // be given back.
  cases.push_back({"secondPictureBroken", {{picture, broken}, {}, {}}});
  cases.push_back({"moreThan64Entries", {std::vector<std::vector<uint8_t>>(65, picture), {}, {}}});
  // The limit counts entries, not pictures: 33 pictures of two levels need 66 entries.
  cases.push_back({"moreThan64EntriesWithLevels", {std::vector<std::vector<uint8_t>>(33, Picture(2)), {}, {}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> package = formats::WritePtx(c.spec);
    // Made anew for each row and before Enter, so a report from an earlier row can't satisfy this
    // one.
    AssertRecorder reports;
    EXPECT_EQ(Enter(package), nullptr);
    EXPECT_TRUE(reports.From("low/GraphTim2"));
    EXPECT_EQ(EntriesInUse(), 0);
  }
  // A package cut short of its size table.
  const std::vector<uint8_t> package = Package(1);
  EXPECT_EQ(gPtxManager.Entry(package.data(), 3), nullptr);
  // 2100 bytes reach past the first 2048 but end 52 bytes into the picture, inside its 96 bytes of
  // headers.
  EXPECT_EQ(gPtxManager.Entry(package.data(), 2100), nullptr);
  EXPECT_EQ(EntriesInUse(), 0);
}

TEST_F(CPtxManagerTest, PicturesKeepTheFirstPicturesLevelCount) {
  formats::PtxSpec spec;
  spec.pictures = {Picture(1), Picture(2), Picture(1)};
  const std::vector<uint8_t> package = formats::WritePtx(spec);
  SPtxTable* table = Enter(package);
  ASSERT_NE(table, nullptr);
  // The first picture sets one level for the whole table, so entry i is picture i, and the second
  // level of picture 1 isn't kept.
  EXPECT_EQ(table->levels, 1);
  EXPECT_EQ(table->pictureCount, 3);
  EXPECT_EQ(table->entries[1]->width, 16);
  EXPECT_EQ(table->entries[2]->index, table->entries[1]->index + 1);  // the extra level went back
  EXPECT_EQ(EntriesInUse(), 3);
}

}  // namespace
