/*
 * Checks the fallback to standard error and, separately, the picture drawn for a message box,
 * which needs no window. A text recorder set around DrawMessageBox collects each drawn string with
 * its position, the button's label last. Wrapping is judged from those strings, and dark pixels
 * are counted to see that the text really landed in the picture and clear of its edges.
 */
#include "host/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/TextFont.h"

namespace {

TEST(MessageBox, WithoutADisplayTheMessageGoesToStandardError) {
  testing::internal::CaptureStderr();
  host::ShowMessage(host::MessageKind::Error, "padbind Error", "The connected gamepad is not supported.");
  host::ShowMessage(host::MessageKind::Information, "padbind", "two lines\n");
  // Only the second message brings its own newline, yet both end in exactly one: it is added where
  // it is missing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "padbind Error: The connected gamepad is not supported.\npadbind: two lines\n");
}

// Dark pixels (text) in a column range of the picture.
int InkIn(const host::Picture& picture, int left, int right, int top, int bottom) {
  // right and bottom are excluded. Green alone stands for brightness, and a value below 0x80
  // counts as ink.
  int ink = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) ink += host::PixelGreen(picture.At(x, y)) < 0x80 ? 1 : 0;
  }
  return ink;
}

TEST(MessageBox, ALongMessageIsWrappedInsideABoxNoWiderThanTheScreen) {
  const std::string message =
      "the game data is missing in /home/player/games/a-rather-long-folder-name/another-level/grm3se/: "
      "data/GData.pak, data/SData.pak, data/MData1.pak, data/MData2.pak, data2/filetable.txt, file numbers 168, "
      "169, 170, 171, 2831; the game waits (quit to end it)";
  for (int screen : {1024, 640, 320}) {
    SCOPED_TRACE(screen);
    std::vector<host::DrawnText> drawn;
    host::SetTextRecorder(&drawn);
    host::PictureRect button{};
    const host::Picture box = host::DrawMessageBox(message.c_str(), screen, &button);
    // The recorder points at the local vector, so it is cleared before that vector goes away at
    // the end of the pass.
    host::SetTextRecorder(nullptr);
    ASSERT_FALSE(box.pixels.empty());
    EXPECT_LE(box.width, screen);
    // Every word is drawn, in order, on lines below one another; the last one is "it)".
    ASSERT_GE(drawn.size(), 3u);  // lines and the button's label
    std::string joined;
    // The last entry is the button's label, not part of the message, so the loop stops one short.
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
      joined += drawn[i].text;
      if (i > 0) {
        EXPECT_GT(drawn[i].y, drawn[i - 1].y);
      }
    }
    std::string words;
    // Blanks are dropped on both sides, so a line may break at a blank or inside a long path; what
    // remains must match character for character.
    for (char c : message) words += c == ' ' ? "" : std::string(1, c);
    std::string drawnWords;
    for (char c : joined) drawnWords += c == ' ' ? "" : std::string(1, c);
    EXPECT_EQ(drawnWords, words);
    EXPECT_EQ(drawn.back().text, "OK");
    // Text stands inside the box with a margin on either side: nothing is cut at its edges.
    const int textBottom = button.top;
    EXPECT_EQ(InkIn(box, 0, 8, 0, textBottom), 0);
    EXPECT_EQ(InkIn(box, box.width - 8, box.width, 0, textBottom), 0);
    EXPECT_GT(InkIn(box, 8, box.width - 8, 0, textBottom), 0);
    // Each line has ink of its own.
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
      EXPECT_GT(InkIn(box, 8, box.width - 8, drawn[i].y, drawn[i].y + 12), 0) << drawn[i].text;
    }
    EXPECT_GT(InkIn(box, button.left, button.right, button.top, button.bottom), 0) << "the button's label";
  }
}

TEST(MessageBox, AShortMessageTakesOneLineAndANarrowBox) {
  std::vector<host::DrawnText> drawn;
  host::SetTextRecorder(&drawn);
  host::PictureRect button{};
  const host::Picture box = host::DrawMessageBox("save complete", 1024, &button);
  host::SetTextRecorder(nullptr);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "save complete");
  // Far below the 1024 on offer: the width follows the text, and the screen is only an upper
  // limit.
  EXPECT_LT(box.width, 300);
  EXPECT_GT(button.left, 0);
  EXPECT_LE(button.right, box.width);
}

}  // namespace
