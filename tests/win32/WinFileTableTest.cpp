/*
 * Checks the lookup from numeric ids to loose files in data2, and the name rules for files in the
 * installation folder. The table comes from filetable.txt, and a lookup succeeds only if the id is
 * listed and its file is on disk at that moment. Each test builds its own temporary install before
 * calling the lookup functions.
 */
#include "win32/WinFileTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rigs/TempInstall.h"
#include "win32/WinInstallFiles.h"

namespace {

// The list mixes a comment line, LF and CR LF endings, and an id listed twice, leaving six usable
// names.
constexpr const char* kList =
    "# id name\n"
    "121 em010.pac\n"
    "263 i001_90.tm2\r\n"
    "2085 id430f.pac\n"
    "14176 id7020vck.pac\n"
    "14176 id7020vr.pac\n"
    "9001 m01_v00_msg_frn.txt\n";

TEST(WinFileTableTest, FindsAnIdOnlyWhenItsFileExists) {
  rigs::TempInstall install;
  install.WriteText("data2/filetable.txt", kList);
  // 7 is a marker: a failed lookup must leave the caller's status alone, while a successful one
  // sets it to 0.
  uint8_t status = 7;
  char name[FILE_TABLE_NAME_SIZE] = {};
  unsigned size = 0;
  EXPECT_FALSE(WinFileTableFind(0, 121, &status, name, &size));
  EXPECT_EQ(status, 7);

  install.WriteFile("data2/em010.pac", std::vector<uint8_t>(3000, 1));
  ASSERT_TRUE(WinFileTableFind(0, 121, &status, name, &size));
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(name, "em010.pac");
  EXPECT_EQ(size, 3000u);
  // Filled slots count listed names, not files present: only em010.pac exists here.
  EXPECT_EQ(WinFileTableFilledCount(), 6);
}

TEST(WinFileTableTest, MatchesNamesWithoutRegardToCase) {
  rigs::TempInstall install;
  install.WriteText("DATA2/FileTable.TXT", kList);
  install.WriteFile("DATA2/ID430F.PAC", std::vector<uint8_t>(5, 0));
  char name[FILE_TABLE_NAME_SIZE] = {};
  unsigned size = 0;
  ASSERT_TRUE(WinFileTableFind(0, 2085, nullptr, name, &size));
  EXPECT_STREQ(name, "id430f.pac");  // the table's spelling, not the disk's
  EXPECT_EQ(size, 5u);
}

TEST(WinFileTableTest, MissesAndDuplicates) {
  rigs::TempInstall install;
  install.WriteText("data2/filetable.txt", kList);
  install.WriteFile("data2/id7020vck.pac", {1});
  install.WriteFile("data2/id7020vr.pac", {1, 2});
  install.WriteFile("data2/other.pac", {1});
  char name[FILE_TABLE_NAME_SIZE] = {};
  // Of two names for one id, the one listed first is the one looked up.
  ASSERT_TRUE(WinFileTableFind(0, 14176, nullptr, name, nullptr));
  EXPECT_STREQ(name, "id7020vck.pac");
  EXPECT_FALSE(WinFileTableFind(0, 122, nullptr, name, nullptr));  // between two ids
  EXPECT_FALSE(WinFileTableFind(0, 0, nullptr, name, nullptr));    // the unused slots
  EXPECT_FALSE(WinFileTableFind(0, -5, nullptr, name, nullptr));
}

TEST(WinFileTableTest, RefusesUnsafeAndMalformedLines) {
  rigs::TempInstall install;
  // Exactly as long as the name buffer, so no room is left for the terminating zero.
  const std::string overlong(FILE_TABLE_NAME_SIZE, 'a');
  install.WriteText("data2/filetable.txt",
                    "300 ../save0.sav\n"
                    "301 sub/x.pac\n"
                    "302 ..\\x.pac\n"
                    "303 " + overlong + "\n"
                    "0 zero.pac\n"
                    "abc name.pac\n"
                    "304 two names.pac\n"
                    "305\n"
                    "306 fine.pac\n");
  // This file exists, so looking up id 300 must fail because its line was refused, not because the
  // file is missing.
  install.WriteFile("save0.sav", {1});
  install.WriteFile("data2/fine.pac", {1});
  EXPECT_EQ(WinFileTableFilledCount(), 1);
  EXPECT_EQ(WinFileTableRefusedCount(), 8);
  EXPECT_FALSE(WinFileTableFind(0, 300, nullptr, nullptr, nullptr));
  EXPECT_TRUE(WinFileTableFind(0, 306, nullptr, nullptr, nullptr));
}

TEST(WinFileTableTest, KeepsAtMostTheTableCapacity) {
  rigs::TempInstall install;
  std::string list;
  // Three ids more than the table holds. Both edge files are created, so 2178, the last id to fit,
  // is found and 2179 is missed only for lack of a slot.
  for (int id = 1; id <= FILE_TABLE_SLOT_COUNT + 3; ++id) {
    list += std::to_string(id) + " f" + std::to_string(id) + ".pac\n";
  }
  install.WriteText("data2/filetable.txt", list);
  install.WriteFile("data2/f2178.pac", {1});
  install.WriteFile("data2/f2179.pac", {1});
  EXPECT_EQ(WinFileTableFilledCount(), FILE_TABLE_SLOT_COUNT);
  EXPECT_EQ(WinFileTableRefusedCount(), 3);
  EXPECT_TRUE(WinFileTableFind(0, 2178, nullptr, nullptr, nullptr));
  EXPECT_FALSE(WinFileTableFind(0, 2179, nullptr, nullptr, nullptr));
}

TEST(WinFileTableTest, AFolderIsNotAFileAndTheData2PathIsReported) {
  rigs::TempInstall install;
  install.WriteText("data2/filetable.txt", "121 em010.pac\n");
  install.MakeFolder("data2/em010.pac");
  EXPECT_FALSE(WinFileTableFind(0, 121, nullptr, nullptr, nullptr));
  char folder[512];
  EXPECT_EQ(WinGetData2Folder(folder, sizeof folder), 1);
  EXPECT_EQ(std::string(folder), install.Path() + "data2");
  // Four bytes take three characters and the terminator, so a long path is cut but still ends
  // properly.
  char small[4];
  WinGetData2Folder(small, sizeof small);
  EXPECT_EQ(std::strlen(small), 3u);
}

TEST(WinInstallFilesTest, NamesStayInsideTheInstallationFolder) {
  rigs::TempInstall install;
  install.WriteFile("Data/GData.PAK", {1});
  std::string path;
  // Case and backslashes are forgiven, but empty, "." and ".." parts are not, even where the path
  // would lead back to the existing pack.
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"data/gdata.pak", true},   {"data\\GDATA.pak", true},   {"/data/gdata.pak", false},
      {"data/../data/gdata.pak", false}, {"./data/gdata.pak", false}, {"data//gdata.pak", false},
      {"", false},                {"data/gdata.pak/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinFindInstallFile(c.name, &path), c.found) << c.name;
  }
  ASSERT_TRUE(WinFindInstallFile("DATA/gdata.pak", &path));
  EXPECT_EQ(path, install.Path() + "Data/GData.PAK");
  // A path for writing may name a file that does not exist yet, but its folder must already be
  // there.
  ASSERT_TRUE(WinInstallPathForWrite("save0.sav", &path));
  EXPECT_EQ(path, install.Path() + "save0.sav");
  EXPECT_FALSE(WinInstallPathForWrite("missing/save0.sav", &path));
}

}  // namespace
