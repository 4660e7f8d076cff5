/*
 * Checks reading and writing of profile-style INI files on real files in a temporary folder that
 * each test makes for itself. Two tests start from the same sample text, the third from no file at
 * all. Writes are checked by reading keys back through IniReadInt and by comparing the raw text,
 * since only the text shows line endings, blank lines and the place of a section.
 */
#include "host/IniFile.h"

#include "rigs/TempDir.h"

#include <gtest/gtest.h>

namespace {

// START appears in two sections with different values, so a lookup that runs past the end of its
// section is noticed. The "#" line repeats a section name without being a header, and the ";" line
// holds a "=" without being a key.
constexpr const char* kInstalled =
    "[WINDOW_STATE]\r\n"
    "ScreenWidth= 640\r\n"
    "# JC-U1012F\r\n"
    "[JC-U1012F]\r\n"
    "START = 11\r\n"
    "SELECT=10\r\n"
    "; a comment = 5\r\n"
    "CIRCLE =  -3\r\n"
    "CROSS = 0x1F\r\n"
    "L1 = 4abc\r\n"
    "L2 = abc\r\n"
    "NAME = \"quoted text\"\r\n"
    "\r\n"
    "[Other]\r\n"
    "START = 1\r\n";

TEST(IniFile, ReadsIntegersWithTheProfileRules) {
  rigs::TempDir dir;
  const std::string path = dir.Write("GRM3SE.ini", kInstalled);
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    int expected;
  };
  // The fallback passed below is 9, which no key in the sample holds, so 9 means "not found". L2
  // gives 0 instead: the key exists, but its value has no leading digits.
  const Case cases[] = {
      {"plain", "JC-U1012F", "START", 11},
      {"no blanks", "JC-U1012F", "SELECT", 10},
      {"negative", "JC-U1012F", "CIRCLE", -3},
      {"hex", "JC-U1012F", "CROSS", 0x1F},
      {"digits then text", "JC-U1012F", "L1", 4},
      {"text only", "JC-U1012F", "L2", 0},
      {"names ignore case", "jc-u1012f", "start", 11},
      {"missing key", "JC-U1012F", "R3", 9},
      {"commented key", "JC-U1012F", "; a comment", 9},
      {"missing section", "Nothing", "START", 9},
      {"other section", "Other", "START", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::IniReadInt(path, c.section, c.key, 9), c.expected) << c.name;
  }
  EXPECT_EQ(host::IniReadInt(dir.File("missing.ini"), "JC-U1012F", "START", 42), 42);
  EXPECT_EQ(host::IniReadString(path, "JC-U1012F", "NAME", ""), "quoted text");
  EXPECT_EQ(host::IniReadString(path, "JC-U1012F", "NOPE", "dflt"), "dflt");
}

TEST(IniFile, WritingASectionReplacesOnlyThatSection) {
  rigs::TempDir dir;
  const std::string path = dir.Write("GRM3SE.ini", kInstalled);
  ASSERT_TRUE(host::IniWriteSection(path, "jc-u1012f", {"START = 3", "L<->R = 1"}));
  EXPECT_EQ(host::IniReadInt(path, "JC-U1012F", "START", -1), 3);
  EXPECT_EQ(host::IniReadInt(path, "JC-U1012F", "L<->R", -1), 1);
  // SELECT was 10 in the old section and is not among the new lines. Getting the fallback shows
  // that the old keys are dropped, not merged.
  EXPECT_EQ(host::IniReadInt(path, "JC-U1012F", "SELECT", -1), -1);
  EXPECT_EQ(host::IniReadInt(path, "Other", "START", -1), 1);
  EXPECT_EQ(host::IniReadInt(path, "WINDOW_STATE", "ScreenWidth", -1), 640);
  const std::string text = dir.Read("GRM3SE.ini");
  // The blank line ending the old section stays before the next one.
  EXPECT_NE(text.find("# JC-U1012F\r\n[JC-U1012F]\r\nSTART = 3\r\nL<->R = 1\r\n\r\n[Other]"), std::string::npos)
      << text;
}

TEST(IniFile, WritingCreatesTheFileAndSection) {
  rigs::TempDir dir;
  const std::string path = dir.File("new.ini");
  ASSERT_TRUE(host::IniWriteSection(path, "Pad", {"START = -1"}));
  EXPECT_EQ(dir.Read("new.ini"), "[Pad]\r\nSTART = -1\r\n");
  ASSERT_TRUE(host::IniWriteString(path, "Pad", "SELECT", "4"));
  // START is already there as -1, so reading 2 back below shows that the lower-case name replaced
  // its value.
  ASSERT_TRUE(host::IniWriteString(path, "Pad", "start", "2"));
  EXPECT_EQ(host::IniReadInt(path, "Pad", "START", 0), 2);
  EXPECT_EQ(host::IniReadInt(path, "Pad", "SELECT", 0), 4);
  // Missing parent folders are not created; the write reports failure.
  EXPECT_FALSE(host::IniWriteSection(dir.File("no/such/folder/x.ini"), "Pad", {"A=1"}));
}

}  // namespace
