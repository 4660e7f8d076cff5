/*
 * Checks the numbered name tables behind gListOpe, which are filled either by Load or by Build
 * from a file image, and then queried by GetCount, GetName and FindIndex. A refused or empty table
 * answers with a count of 0, an index of -1 and false. The tables are global and use the game
 * heaps, so each test starts with fresh heaps and releases every table at its end.
 */
#include "high/work/CListOpe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/NameTableWriter.h"
#include "rigs/GameHeaps.h"

namespace {

class CListOpeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rigs::StartGameHeaps()); }
  void TearDown() override {
    for (int table = 0; table < LIST_TABLE_COUNT; ++table) gListOpe.Release(table);
    // Releasing table 10 builds its empty table again: give that back too, so that nothing
    // points into heaps that later tests lay out afresh.
    gListOpe.ResetForTest();
  }
};

TEST_F(CListOpeTest, TheHostServiceReadsNothingSoLoadedTablesAreEmpty) {
  ASSERT_TRUE(gListOpe.Load(4));
  EXPECT_EQ(gListOpe.GetCount(4), 0);
  EXPECT_EQ(gListOpe.FindIndex(4, 0), -1);
  // The preset text shows that a failed GetName leaves the caller's buffer alone.
  char name[LIST_NAME_SIZE] = "untouched";
  EXPECT_FALSE(gListOpe.GetName(4, 0, name));
  EXPECT_STREQ(name, "untouched");
  EXPECT_TRUE(gListOpe.Load(10));  // never loaded from a file
  EXPECT_FALSE(gListOpe.Load(11));
  EXPECT_FALSE(gListOpe.Load(-1));
}

TEST_F(CListOpeTest, BuildsNumbersAndNamesFromAFile) {
  // Each name has a 16-byte slot, and the file's order gives the indices 0 to 2.
  const std::vector<uint8_t> file = formats::WriteNameTable({"ptcl_a.bin", "ptcl_b.bin", "ptcl_c.bin"}, 16);
  ASSERT_TRUE(gListOpe.Build(5, file.data(), static_cast<int>(file.size())));
  EXPECT_EQ(gListOpe.GetCount(5), 3);
  char name[LIST_NAME_SIZE] = "untouched";
  ASSERT_TRUE(gListOpe.GetName(5, 1, name));
  EXPECT_STREQ(name, "ptcl_b.bin");
  EXPECT_EQ(gListOpe.FindIndex(5, 2), 2);
  EXPECT_EQ(gListOpe.FindIndex(5, 3), -1);
  std::strcpy(name, "untouched");
  EXPECT_FALSE(gListOpe.GetName(5, 3, name));
  EXPECT_FALSE(gListOpe.GetName(5, -1, name));
  EXPECT_STREQ(name, "untouched");
}

TEST_F(CListOpeTest, RefusesCountsAndNamesThatDoNotFit) {
  struct Case {
    const char* name;
    int table;
    std::vector<uint8_t> file;
  } cases[] = {
      {"count beyond the file's slots", 0, formats::WriteNameTable({"a", "b"}, 32, 3)},
      {"count beyond the raw capacity", 1, formats::WriteNameTable(std::vector<std::string>(9, "m"), 32)},
      {"name without its terminator", 9, formats::WriteNameTable({"demo", std::string(16, 'x')}, 16)},
      {"no count at all", 2, {7}},
      {"the table that is never loaded", 10, formats::WriteNameTable({"a"}, 32)},
  };
  // Each file breaks one rule: a count of 3 over two slots, nine names for a buffer of eight, 16
  // characters that leave no room for the terminating zero, a single byte, and a table that takes
  // no file.
  for (const Case& c : cases) {
    std::vector<uint8_t> file = c.file;
    // 258 bytes are 8 names of 32 plus 2 bytes in front, so the file itself fits while its count
    // still says 9.
    if (c.table == 1) file.resize(258);  // the movie table's raw buffer holds 8 names
    EXPECT_FALSE(gListOpe.Build(c.table, file.data(), static_cast<int>(file.size()))) << c.name;
    EXPECT_EQ(gListOpe.GetCount(c.table), 0) << c.name;
  }
  gListOpe.Release(10);  // gives table 10 an empty built table
  EXPECT_EQ(gListOpe.GetCount(10), 0);
  EXPECT_EQ(gListOpe.FindIndex(10, 0), -1);
}

}  // namespace
