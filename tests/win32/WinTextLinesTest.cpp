/*
 * Checks the line reader used for text tables and the two field helpers beside it. Next steps to
 * the following line that has content, and LineNo, Text, Fits and Section then describe that line,
 * so Next must succeed before they are asked. WinTextInt works on its own and turns a complete
 * field into a number within a range.
 */
#include "win32/WinTextLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "rigs/TempDir.h"

namespace {

struct Line {
  int number;
  std::string text;
  bool operator==(const Line&) const = default;
};

// Copies number and text on each step, so the result stays valid after the reader is gone and can
// be compared as a whole.
std::vector<Line> ReadAll(const std::string& path, WinTextLines::Comments comments) {
  WinTextLines lines(path, comments);
  std::vector<Line> out;
  while (lines.Next()) out.push_back({lines.LineNo(), lines.Text()});
  return out;
}

// Line 1 comment, 2 blank, 3 blanks only, 4 CRLF, 5 indented comment, 6 "#" inside the text,
// 7 a comment that is only CR, 8 the last line without its newline.
constexpr char kFile[] =
    "# heading\n"
    "\n"
    " \t \n"
    "12 one.txt\r\n"
    "   # indented comment\n"
    "7 a#b  # note\n"
    "#\r\n"
    "\t3 last";

TEST(WinTextLinesTest, PassesOverBlankLinesAndCommentsAndKeepsLineNumbers) {
  rigs::TempDir dir;
  const std::string path = dir.Write("table.txt", kFile);
  struct Case {
    const char* name;
    WinTextLines::Comments comments;
    std::vector<Line> expected;
  };
  const Case cases[] = {
      {"whole-line comments", WinTextLines::Comments::WholeLine,
       {{4, "12 one.txt"}, {6, "7 a#b  # note"}, {8, "\t3 last"}}},
      {"trailing comments", WinTextLines::Comments::Trailing, {{4, "12 one.txt"}, {6, "7 a"}, {8, "\t3 last"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(path, c.comments), c.expected) << c.name;
}

TEST(WinTextLinesTest, AMissingOrEmptyFileHasNoLines) {
  rigs::TempDir dir;
  EXPECT_TRUE(ReadAll(dir.File("absent.txt"), WinTextLines::Comments::WholeLine).empty());
  EXPECT_TRUE(ReadAll(dir.Write("empty.txt", ""), WinTextLines::Comments::WholeLine).empty());
}

TEST(WinTextLinesTest, AnOverlongOrBinaryLineDoesNotFitAndTheNextLineIsReadWhole) {
  rigs::TempDir dir;
  const std::string longLine(5000, 'x');
  // The explicit length 5 keeps the zero byte and the "b" after it; without it the string would
  // end at "1 a".
  const std::string binary("1 a\0b", 5);
  const std::string path = dir.Write("table.txt", longLine + "\n" + binary + "\n" + std::string(16, 'y') + "\n");
  WinTextLines lines(path);
  ASSERT_TRUE(lines.Next());
  EXPECT_EQ(lines.Text().size(), 5000u);
  // The limit is inclusive: 5000 characters fit 5000 but not 4999.
  EXPECT_FALSE(lines.Fits(4999));
  EXPECT_TRUE(lines.Fits(5000));
  ASSERT_TRUE(lines.Next());
  EXPECT_EQ(lines.LineNo(), 2);
  // Only five characters long, so the zero byte is the reason it does not fit.
  EXPECT_FALSE(lines.Fits(5000));
  ASSERT_TRUE(lines.Next());
  EXPECT_EQ(lines.LineNo(), 3);
  EXPECT_EQ(lines.Text(), std::string(16, 'y'));
  EXPECT_TRUE(lines.Fits(16));
  // The newline at the end of the file does not produce a further, empty line.
  EXPECT_FALSE(lines.Next());
}

TEST(WinTextLinesTest, RecognisesSectionHeadersWithBlanksAroundThem) {
  struct Case {
    const char* text;
    bool section;
    const char* name;
  };
  const Case cases[] = {
      {"[file-ids]", true, "file-ids"}, {" \t[a b]\t ", true, "a b"}, {"[]", true, ""},
      {"[open", false, ""},             {"[x] 1", false, ""},          {"x [y]", false, ""},
  };
  rigs::TempDir dir;
  std::string file;
  for (const Case& c : cases) file += std::string(c.text) + "\n";
  WinTextLines lines(dir.Write("table.txt", file));
  for (const Case& c : cases) {
    ASSERT_TRUE(lines.Next()) << c.text;
    // A line that is no header must leave the caller's string alone. "[]" is a header, and its
    // empty name does replace the string.
    std::string name = "unchanged";
    EXPECT_EQ(lines.Section(&name), c.section) << c.text;
    EXPECT_EQ(name, c.section ? c.name : "unchanged") << c.text;
  }
}

TEST(WinTextLinesTest, ReadsAWholeNumberFieldWithinItsRange) {
  struct Case {
    const char* text;
    long min;
    long max;
    bool ok;
    long value;
  };
  // 2147483648 is one above INT32_MAX. The twenty-digit number is refused although the range is
  // all of long, so a value clamped to LONG_MAX must not pass.
  const Case cases[] = {
      {"12", 0, 100, true, 12},
      {"-5", -10, 10, true, -5},
      {"100", 0, 100, true, 100},
      {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
      {"101", 0, 100, false, 0},
      {"-1", 0, 100, false, 0},
      {"2147483648", INT32_MIN, INT32_MAX, false, 0},
      {"99999999999999999999", LONG_MIN, LONG_MAX, false, 0},
      {"", 0, 100, false, 0},
      {"+", 0, 100, false, 0},
      {"12x", 0, 100, false, 0},
      {"1.5", 0, 100, false, 0},
  };
  for (const Case& c : cases) {
    // 77 is expected from no case, so finding it again proves that a refused field wrote nothing.
    long value = 77;
    EXPECT_EQ(WinTextInt(c.text, c.min, c.max, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 77) << c.text;
  }
}

}  // namespace
