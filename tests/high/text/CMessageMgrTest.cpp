/*
 * The tests register message texts through the global gMessageMgr and look them up by number,
 * covering the accepted format, repeated registration and the ways a text is refused. Entry works
 * in the caller's buffer: it joins and terminates the quoted segments and changes the registration
 * keyword, so that a second Entry on the same text skips the conversion. Errors raise reports,
 * which AssertRecorder counts, and messages read before the error stay registered. The heaps have
 * to exist before Init, and TearDown calls Exit before it resets the game memory.
 */
#include "high/text/CMessageMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "formats/MessageWriter.h"

namespace {

// A message file text in memory of exactly its size (no terminator), so that any read past it
// is caught.
struct FileText {
  explicit FileText(const std::string& text) : bytes(text.begin(), text.end()) {}
  // Not const, because Entry writes into the text.
  char* data() { return bytes.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
  std::string str() const { return std::string(bytes.begin(), bytes.end()); }
  std::vector<char> bytes;
};

class CMessageMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    ASSERT_TRUE(gMessageMgr.Init());
  }
  void TearDown() override {
    gMessageMgr.Exit();
    rigs::ResetGameMemory();
  }
};

TEST_F(CMessageMgrTest, RegistrationJoinsTheQuotedSegmentsInPlace) {
  FileText file(formats::WriteMessageFile({{1, {"Hello,", " world"}}, {2, {}}, {300, {"<FC 1 2 3>red; $"}}}));
  ASSERT_TRUE(gMessageMgr.Entry(file.data(), file.size()));
  EXPECT_STREQ(gMessageMgr.Find(1), "Hello, world");
  // A message without segments is an empty string, while a number that is not registered gives
  // null, so callers can tell the two apart.
  EXPECT_STREQ(gMessageMgr.Find(2), "");
  EXPECT_STREQ(gMessageMgr.Find(300), "<FC 1 2 3>red; $");
  EXPECT_EQ(gMessageMgr.Find(3), nullptr);
  EXPECT_EQ(gMessageMgr.Find(-1), nullptr);
  const std::string text = file.str();
  // Bytes 1 to 14 hold the mark: a blank, "Registered", CR, LF and another blank, 1 + 10 + 2 + 1 =
  // 14. Byte 15 is the LF left from the old line end.
  EXPECT_EQ(text.substr(0, 16), "# Registered\r\n \n") << "14 bytes over the keyword and the line end";
  FileText spaced("# NotRegistered #Msg 5 \"five\" #End # AllEnd");
  ASSERT_TRUE(gMessageMgr.Entry(spaced.data(), spaced.size())) << "\"#\" alone or against its keyword";
  EXPECT_STREQ(gMessageMgr.Find(5), "five");
  // After the joined text: its terminator, then blanks up to the item's "#".
  const size_t hello = text.find("Hello, world");
  ASSERT_NE(hello, std::string::npos);
  // The joined text has 12 characters, so its terminator sits at offset 12 and the blanks start at
  // 13, over what was left of the second quoted segment.
  EXPECT_EQ(text[hello + 12], '\0');
  const size_t end = text.find("# End", hello);
  EXPECT_EQ(text.substr(hello + 13, end - hello - 13), std::string(end - hello - 13, ' '));
}

TEST_F(CMessageMgrTest, ASecondRegistrationKeepsTheConvertedTextsAndTheirNumbers) {
  FileText first(formats::WriteMessageFile({{1, {"one"}}, {2, {"two"}}}));
  ASSERT_TRUE(gMessageMgr.Entry(first.data(), first.size()));
  const char* one = gMessageMgr.Find(1);
  const std::string converted = first.str();
  ASSERT_TRUE(gMessageMgr.Entry(first.data(), first.size()));
  EXPECT_EQ(first.str(), converted) << "not converted again";
  EXPECT_EQ(gMessageMgr.Find(1), one) << "a number registered already keeps its first text";
  EXPECT_STREQ(gMessageMgr.Find(2), "two");

  FileText other(formats::WriteMessageFile({{2, {"deux"}}, {3, {"trois"}}}));
  ASSERT_TRUE(gMessageMgr.Entry(other.data(), other.size()));
  // Number 2 is taken, so "deux" is passed over, but Entry still succeeds and goes on to register
  // 3.
  EXPECT_STREQ(gMessageMgr.Find(2), "two");
  EXPECT_STREQ(gMessageMgr.Find(3), "trois");
  // Both ends of the range are included: 2 and 3 go, 1 stays.
  EXPECT_EQ(gMessageMgr.ReleaseRange(2, 3), MESSAGE_ENTRY_COUNT);
  EXPECT_EQ(gMessageMgr.Find(2), nullptr);
  EXPECT_EQ(gMessageMgr.Find(3), nullptr);
  EXPECT_STREQ(gMessageMgr.Find(1), "one");
}

TEST_F(CMessageMgrTest, FormatErrorsStopWithAReportAndKeepWhatWasRegistered) {
  // One complete message without a closing "#AllEnd"; with nothing added, that omission is itself
  // the error in the "no AllEnd" case.
  const std::string good = "#NotRegistered\r\n#Msg 7\r\n\"seven\"\r\n# End\r\n";
  struct Case {
    const char* name;
    std::string rest;
  };
  const Case cases[] = {
      {"ending inside a keyword", "#Msg 8\r\n\"eight\"\r\n# En"},
      {"ending inside a quote", "#Msg 8\r\n\"eig"},
      {"no \"#\" \"End\"", "#Msg 8\r\n\"eight\"\r\n"},
      {"a number above 0x7FFF", "#Msg 32768\r\n\"x\"\r\n# End\r\n#AllEnd"},
      {"a negative number", "#Msg -1\r\n\"x\"\r\n# End\r\n#AllEnd"},
      {"no AllEnd", ""},
      {"an unknown keyword", "#Message 8\r\n"},
      {"a word that is not \"#\"", "Msg 8\r\n"},
  };
  for (const Case& c : cases) {
    // A registered number keeps its first text, so 7 has to be released for each pass to prove its
    // own registration.
    gMessageMgr.ReleaseRange(0, MESSAGE_NUMBER_MAX);
    FileText file(good + c.rest);
    AssertRecorder reports;
    EXPECT_FALSE(gMessageMgr.Entry(file.data(), file.size())) << c.name;
    EXPECT_GE(reports.Count(), 1u) << c.name;
    EXPECT_STREQ(gMessageMgr.Find(7), "seven") << c.name;
    // 32768 is 0x8000, whose low 15 bits are 0. A number cut down to 15 bits instead of refused
    // would turn up as message 0.
    EXPECT_EQ(gMessageMgr.Find(32768 & 0x7FFF), nullptr) << c.name;
  }
}

TEST_F(CMessageMgrTest, MessagesNeedARegistrationKeywordFirstAndTheTextsAFirstHash) {
  FileText noKeyword("#Msg 1\r\n\"x\"\r\n# End\r\n#AllEnd\r\n");
  AssertRecorder reports;
  EXPECT_FALSE(gMessageMgr.Entry(noKeyword.data(), noKeyword.size()));
  EXPECT_EQ(reports.Count(), 1u);
  FileText noHash("just words");
  EXPECT_FALSE(gMessageMgr.Entry(noHash.data(), noHash.size()));
  // Words before the first "#" are skipped, and a text without messages is accepted as long as it
  // has the keyword and "#AllEnd".
  FileText noMessages("; none\r\n#NotRegistered #AllEnd");
  EXPECT_TRUE(gMessageMgr.Entry(noMessages.data(), noMessages.size()));
}

TEST_F(CMessageMgrTest, TheRegisteredMarkIsNeverWrittenPastTheText) {
  std::vector<char> bytes = {'#', ' '};
  const std::string keyword = "NotRegistered";
  bytes.insert(bytes.end(), keyword.begin(), keyword.end());
  bytes.push_back('!');  // beyond the text's size
  AssertRecorder reports;
  // The size passed leaves out the "!". A full 14-byte mark written from byte 2 would end on it,
  // so the mark is cut to the 13 bytes that the keyword occupied.
  EXPECT_FALSE(gMessageMgr.Entry(bytes.data(), static_cast<uint32_t>(bytes.size() - 1)));
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end() - 1), " Registered\r\n");
  EXPECT_EQ(bytes.back(), '!');
}

TEST_F(CMessageMgrTest, AFullTableRefusesTheNextMessage) {
  // Replaces the table made by Init with one of two entries, so that the third message finds no
  // place.
  ASSERT_TRUE(gMessageMgr.Create(2, nullptr, 0));
  FileText file(formats::WriteMessageFile({{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}));
  AssertRecorder reports;
  EXPECT_FALSE(gMessageMgr.Entry(file.data(), file.size()));
  EXPECT_EQ(reports.Count(), 1u);
  EXPECT_STREQ(gMessageMgr.Find(2), "b");
  EXPECT_EQ(gMessageMgr.Find(3), nullptr);
}

TEST_F(CMessageMgrTest, AConvertedTextWithoutItsTerminatorIsRefused) {
  // The keyword says that the text is converted already, so message 4 is expected to run up to a
  // zero byte. None comes before the end of the buffer.
  FileText file("#Registered\r\n#Msg 4 never ended");
  AssertRecorder reports;
  EXPECT_FALSE(gMessageMgr.Entry(file.data(), file.size()));
  EXPECT_EQ(reports.Count(), 1u);
  EXPECT_EQ(gMessageMgr.Find(4), nullptr);
}

}  // namespace
