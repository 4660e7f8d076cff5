/*
 * Checks the file helpers against real files in a temporary directory, so results come from the
 * disk and not only from return values. The cases cover existence tests, moves and deletes, then
 * block writes through a path or an open stream, then path building and version lookup. Every test
 * makes its own directory, so none depends on files left by another.
 */
#include "updater/FileOperations.h"

#include "tests/support/FileVersionWriter.h"
#include "rigs/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

namespace {

TEST(FileOperations, ExistenceDeletionAndMovesThatNeverReplace) {
  rigs::TempDir dir;
  const std::string file = dir.Write("a.pac", "old");
  const std::string other = dir.Write("b.pac", "other");
  mkdir(dir.File("folder").c_str(), 0755);
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.File("folder")));
  EXPECT_TRUE(IsDirectory(dir.File("folder")));
  EXPECT_FALSE(FileExists(dir.File("missing")));

  // Both names exist here, so the refusal must leave both files as they were. The read of b.pac
  // below shows that the target kept its content.
  EXPECT_FALSE(FileMove(file, other));  // taken
  EXPECT_FALSE(FileMove(file, dir.File("folder")));
  EXPECT_FALSE(FileMove(file, ""));
  EXPECT_FALSE(FileMove(dir.File("missing"), dir.File("c.pac")));
  EXPECT_FALSE(FileMove(dir.File("folder"), dir.File("d")));  // folders are not files
  EXPECT_EQ(dir.Read("b.pac"), "other");
  ASSERT_TRUE(FileMove(file, dir.File("_a.pac")));
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(dir.Read("_a.pac"), "old");

  // The file is made read-only first, so a delete that gave up on write-protected files would fail
  // here.
  chmod(dir.File("_a.pac").c_str(), 0444);
  EXPECT_TRUE(FileDelete(dir.File("_a.pac")));
  EXPECT_FALSE(FileExists(dir.File("_a.pac")));
  EXPECT_TRUE(FileDelete(dir.File("missing")));  // nothing to delete is deleted
}

TEST(FileOperations, WritesGrowTheFileWithZerosAndKeepThePosition) {
  rigs::TempDir dir;
  const std::string path = dir.File("out.bin");
  ASSERT_TRUE(FileWriteBlock(path, 0, 3, "abc"));
  // The file holds 3 bytes and the write starts at offset 6, so bytes 3 to 5 become zeros and the
  // length becomes 6 + 2 = 8. The expected strings need an explicit length, because a plain
  // literal would end at the first zero.
  ASSERT_TRUE(FileWriteBlock(path, 6, 2, "yz"));
  EXPECT_EQ(dir.Read("out.bin"), std::string("abc\0\0\0yz", 8));
  ASSERT_TRUE(FileWriteBlock(path, 1, 1, "B"));
  EXPECT_EQ(dir.Read("out.bin"), std::string("aBc\0\0\0yz", 8));
  EXPECT_FALSE(FileWriteBlock(path, 0, 0, "x"));
  EXPECT_FALSE(FileWriteBlock(path, 0, 1, nullptr));
  EXPECT_FALSE(FileWriteBlock(dir.File("no/such/folder"), 0, 1, "x"));

  std::FILE* file = std::fopen(path.c_str(), "rb+");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 2, SEEK_SET);
  // The stream stands at 2 and the file is 8 bytes long. Writing one byte at 10 fills 8 and 9 with
  // zeros, gives 11 bytes, and must put the position back to 2.
  EXPECT_TRUE(FileWriteAt(file, 10, 1, "!"));
  EXPECT_EQ(std::ftell(file), 2);
  std::fclose(file);
  EXPECT_EQ(dir.Read("out.bin"), std::string("aBc\0\0\0yz\0\0!", 11));
}

TEST(FileOperations, Paths) {
  EXPECT_EQ(MakeBackupPath("/opt/game/data2/st413.pac", '/'), "/opt/game/data2/_st413.pac");
  EXPECT_EQ(MakeBackupPath("grm3se", '/'), "_grm3se");
  EXPECT_EQ(AddTrailingSeparator("/opt/game", '/'), "/opt/game/");
  EXPECT_EQ(AddTrailingSeparator("/opt/game/", '/'), "/opt/game/");
  EXPECT_EQ(AddTrailingSeparator("", '/'), "/");
}

TEST(FileOperations, TheGameProgramCarriesItsFileVersion) {
  const SFileVersion* version = FileGetFixedVersion(GRM3SE_BINARY);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->major, 1);
  EXPECT_EQ(version->minor, 3);
  EXPECT_EQ(version->build, 0);
  EXPECT_EQ(version->revision, 0);

  rigs::TempDir dir;
  const std::string program = test::ProgramWithVersion(0x1234, 0x5678, 0x9ABC, 0xDEF0);
  const SFileVersionInfo* info = FileGetVersionInfo(dir.Write("a", program));
  ASSERT_NE(info, nullptr);
  // Each half packs two 16-bit parts with the first in the high word: 0x1234 and 0x5678 give
  // 0x12345678.
  EXPECT_EQ(info->fileVersionMS, 0x12345678u);
  EXPECT_EQ(info->fileVersionLS, 0x9ABCDEF0u);
  // A failed read gives nothing, never the last block read.
  EXPECT_EQ(FileGetFixedVersion(dir.Write("b", program.substr(0, 110))), nullptr);
  EXPECT_EQ(FileGetVersionInfo(dir.File("missing")), nullptr);
}

}  // namespace
