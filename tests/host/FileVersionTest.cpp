/*
 * Writes byte strings to a temporary file and checks which version numbers are read back from it.
 * A record counts only when it is complete and its inverted copy agrees with its numbers; a magic
 * followed by garbage must not stop the search for a real record further on.
 */
#include "host/FileVersion.h"

#include "tests/support/FileVersionWriter.h"
#include "rigs/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(FileVersion, RecordIsReadWithItsChecks) {
  rigs::TempDir dir;
  const std::string good = test::ProgramWithVersion(1, 3, 0, 0);
  std::string badCheck = good;
  // The record starts at byte 100 and its inverted numbers 16 bytes later, so this flips one bit
  // of the copy and leaves the magic and the major itself intact.
  badCheck[100 + 16] ^= 1;  // the inverted major no longer matches
  const std::string magicOnly(host::FILE_VERSION_MAGIC, sizeof host::FILE_VERSION_MAGIC);
  const struct Case {
    const char* name;
    std::string bytes;
    bool found;
    uint16_t expected[4];
  } cases[] = {
      {"whole record", good, true, {1, 3, 0, 0}},
      {"from the About text", std::string(reinterpret_cast<const char*>(host::MakeFileVersionRecord("1, 40000, 7, 65535").bytes), 24),
       true, {1, 40000, 7, 65535}},
      {"no record", std::string(4000, 'a'), false, {}},
      {"empty file", "", false, {}},
      {"cut by the end of the file", good.substr(0, 100 + 20), false, {}},
      {"check does not match", badCheck, false, {}},
      {"a stray magic before the record", "zz" + magicOnly + "garbage!!garbage!" + good, true, {1, 3, 0, 0}},
      // The record straddles the scanner's first chunk.
      {"across a chunk boundary", test::ProgramWithVersion(2, 0, 1, 9, (1u << 20) - 10), true, {2, 0, 1, 9}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write("program", c.bytes);
    // Starts at 9 so that an expected 0 must really have been written.
    uint16_t numbers[4] = {9, 9, 9, 9};
    ASSERT_EQ(host::ReadFileVersion(path.c_str(), numbers), c.found) << c.name;
    if (c.found) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(numbers[i], c.expected[i]) << c.name << " number " << i;
    }
  }
  uint16_t numbers[4];
  EXPECT_FALSE(host::ReadFileVersion(dir.File("missing").c_str(), numbers));
  EXPECT_FALSE(host::ReadFileVersion(dir.path().c_str(), numbers));  // a folder
}

}  // namespace
