/*
 * Feeds short literal texts to the scanner and checks the words, numbers, cursor and end state
 * that come back. AllWords drains a scanner until GetToken returns null, which gives the table
 * test a whole text to compare. The other tests read step by step, so each expectation depends on
 * the position left by the call before it. GetWord, checked last, works without a scanner: the
 * caller passes the returned pointer back in to go on.
 */
#include "high/work/CTextScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CommaDecimalLocale.h"

namespace {

// Leaves the scanner at its end. The check after the loop holds because the failing read also
// empties the buffer; otherwise the last word would still be in it.
std::vector<std::string> AllWords(CTextScan& scan) {
  std::vector<std::string> words;
  char word[TEXT_SCAN_WORD_MAX];
  while (scan.GetToken(word) != nullptr) words.emplace_back(word);
  EXPECT_STREQ(word, "");
  return words;
}

TEST(CTextScanTest, WordsSeparatorsCommentsAndTheEndMark) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"separators, comment and $", "A,B  C ;x\nD$E", {"A", "B", "C", "D"}},
      {"comment on the last line without a line feed", "A ;comment", {"A"}},
      {"comment at the very end", "A;", {"A"}},
      {"word ended by a comment", "key;value\nnext", {"key", "next"}},
      {"tabs and carriage returns", "\t1\r\n2,,3", {"1", "2", "3"}},
      {"empty text", "", {}},
      {"only the end mark", "$ignored", {}},
  };
  for (const Case& c : cases) {
    CTextScan scan;
    EXPECT_EQ(scan.SetText(c.text), c.text);
    // Setting a text never reports the end, even for an empty one: the read that finds no more
    // words does.
    EXPECT_FALSE(scan.IsEnd());
    EXPECT_EQ(AllWords(scan), c.words) << c.name;
    EXPECT_TRUE(scan.IsEnd()) << c.name;
    char word[8];
    EXPECT_EQ(scan.GetToken(word, sizeof(word)), nullptr) << c.name;  // stays at the end
  }
}

TEST(CTextScanTest, NewScannerIsAtTheEnd) {
  CTextScan scan;
  EXPECT_TRUE(scan.IsEnd());
  char word[8] = "junk";
  EXPECT_EQ(scan.GetToken(word, sizeof(word)), nullptr);
  EXPECT_STREQ(word, "");
  EXPECT_EQ(scan.FindLine("x"), -1);
}

TEST(CTextScanTest, KeptComments) {
  CTextScan scan;
  scan.SetText("A ;note\nB ;last");
  char word[TEXT_SCAN_WORD_MAX];
  std::vector<std::string> words;
  while (scan.GetTokenEx(word, true) != nullptr) words.emplace_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"A", ";note", "B", ";last"}));
}

TEST(CTextScanTest, NumbersAndLookups) {
  CTextScan scan;
  scan.SetText("12abc 1.5e2 -7 99999999999 ; comment\n");
  // The whole word "12abc" is consumed although only its leading digits count, so the next read
  // starts at "1.5e2".
  EXPECT_EQ(scan.GetInt(), 12);
  EXPECT_EQ(scan.GetFloat(), 150.0f);
  EXPECT_EQ(scan.GetInt(), -7);
  EXPECT_EQ(scan.GetInt(), 2147483647);  // clamped, not undefined
  EXPECT_EQ(scan.GetInt(), 0);           // the end: an empty word
  EXPECT_EQ(scan.GetFloat(), 0.0f);

  scan.SetText("X Y Z");
  char word[TEXT_SCAN_WORD_MAX];
  scan.GetToken(word);
  const char* cursor = scan.GetCursor();
  // The result is the zero-based position of the word counted from the start of the text, not from
  // the cursor: X is still found at 0 after it was read.
  EXPECT_EQ(scan.FindLine("Z"), 2);
  EXPECT_EQ(scan.FindLine("X"), 0);
  EXPECT_EQ(scan.FindLine("W"), -1);
  EXPECT_EQ(scan.GetCursor(), cursor);
  EXPECT_STREQ(scan.GetToken(word), "Y");

  // After X the cursor stands on the blank at offset 1, so adding 3 lands on Z at offset 4.
  scan.SetCursor(cursor + 3);
  EXPECT_STREQ(scan.GetToken(word), "Z");
}

// Parameter files are written with a decimal point, whatever the user's language says.
TEST(CTextScanTest, NumbersReadTheSameUnderAnyLocale) {
  test::CommaDecimalLocale comma;
  if (!comma.Active()) {
    GTEST_SKIP() << "no locale compiler to make a comma-decimal locale with";
  }
  CTextScan scan;
  scan.SetText("1.5 -0.25e1 12 2,5");
  EXPECT_EQ(scan.GetFloat(), 1.5f);
  EXPECT_EQ(scan.GetFloat(), -2.5f);
  EXPECT_EQ(scan.GetInt(), 12);
  EXPECT_EQ(scan.GetFloat(), 2.0f) << "a comma separates words";
}

TEST(CTextScanTest, LongWordsAreCutToTheBuffer) {
  const std::string longWord(400, 'w');
  const std::string text = longWord + " next ;" + std::string(300, 'c');
  CTextScan scan;
  scan.SetText(text.c_str());
  char word[16];
  ASSERT_NE(scan.GetToken(word, sizeof(word)), nullptr);
  // Fifteen characters and the terminator fill the buffer. The other 385 are skipped, not returned
  // as a further word.
  EXPECT_EQ(std::string(word), std::string(15, 'w'));
  EXPECT_STREQ(scan.GetToken(word, sizeof(word)), "next");
  char comment[16];
  EXPECT_NE(scan.GetTokenEx(comment, true, sizeof(comment)), nullptr);
  EXPECT_EQ(std::string(comment), ";" + std::string(14, 'c'));
  EXPECT_EQ(scan.GetToken(word, sizeof(word)), nullptr);

  // The number readers use a 256-byte buffer of their own.
  const std::string digits = "1" + std::string(500, '0');
  scan.SetText(digits.c_str());
  EXPECT_EQ(scan.GetInt(), 2147483647);
}

TEST(CTextScanTest, GetWordSplitsOnBlanks) {
  const char* text = "  first\tsecond,x\r\n  ";
  char word[TEXT_SCAN_WORD_MAX];
  const char* p = GetWord(text, word);
  EXPECT_STREQ(word, "first");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, '\t');
  p = GetWord(p, word);
  EXPECT_STREQ(word, "second,x");  // commas are not separators here
  p = GetWord(p, word);
  EXPECT_EQ(p, nullptr);
  EXPECT_STREQ(word, "");

  const std::string longWord(300, 'q');
  char small[10];
  p = GetWord(longWord.c_str(), small, sizeof(small));
  EXPECT_EQ(std::string(small), std::string(9, 'q'));
  // The pointer passes the whole word even though only nine characters were copied.
  EXPECT_EQ(p, longWord.c_str() + 300);
}

}  // namespace
