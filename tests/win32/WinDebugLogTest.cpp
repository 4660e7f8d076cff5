/*
 * Checks that the debug log keeps its newest hundred lines as one text joined by CR LF, and how it
 * drops the oldest.
 */
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WinDebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override { WinDebugLogClear(); }
  void TearDown() override { WinDebugLogClear(); }
};

TEST_F(WinDebugLogTest, KeepsTheLastHundredLines) {
  for (int i = 1; i <= 150; ++i) {
    WinDebugLog(std::to_string(i).c_str());
  }
  const std::string& text = WinDebugLogText();
  // Of 150 lines, 51 to 150 remain; a hundred lines need 99 separators, with none at the end.
  EXPECT_EQ(text.rfind("51\r\n52\r\n", 0), 0u);
  EXPECT_TRUE(text.ends_with("\r\n149\r\n150"));
  size_t separators = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++separators;
  }
  EXPECT_EQ(separators, 99u);
}

TEST_F(WinDebugLogTest, EmbeddedLineBreakCountsOnceButLeavesInTwoSteps) {
  WinDebugLog("a\r\nb");
  for (int i = 0; i < 99; ++i) {
    WinDebugLog("");
  }
  // This is the 101st call, and removal cuts only up to the first line break.
  WinDebugLog("x");  // the first removal takes "a" only
  EXPECT_EQ(WinDebugLogText().rfind("b\r\n", 0), 0u);
  WinDebugLog("y");  // the second takes "b"
  EXPECT_NE(WinDebugLogText().rfind("b", 0), 0u);
}

}  // namespace
