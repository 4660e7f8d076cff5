#include "sample/SamplePause.h"

#include <array>
#include <map>
#include <string>

#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPictureSize = 256;
constexpr int kLetterScale = 2;     // texels a letter pixel
constexpr int kMargin = 3;          // clear texels around a line's letters
constexpr float kUnitsPerTexel = 1.5f;
constexpr int kPanelTexels = 32;    // the panel's block of the picture; its middle is shown
constexpr int kPanelInset = 8;
constexpr uint32_t kPanelColour = 0x80502010u;  // a dark blue (0xAABBGGRR)
constexpr uint32_t kClearWhite = 0x00808080u;   // clear, of the ink's colour

// The menu's parts: the panel and its heading, the entries, the questions.
constexpr int kPanelPart = 0;
constexpr int kHeadingPart = 1;
constexpr int kEntryPart[SAMPLE_PAUSE_ENTRIES] = {2, 3, 4, 5, 7, 6};
constexpr int kKeysPart = 15;
constexpr int kParts = 16;

// Rows of the column, in layout units: the heading, then one entry every 40 below it.
constexpr float kHeadingY = 130.0f;
constexpr float kFirstEntryY = 80.0f;
constexpr float kEntryStep = 40.0f;
constexpr float kAnswerX = 60.0f;  // yes on the left of the middle, no on the right
constexpr float kAnswerY = kFirstEntryY - 6.0f * kEntryStep;  // a row below the last entry
constexpr float kPanel[4] = {-190.0f, -185.0f, 190.0f, 188.0f};
constexpr float kKeysY = 167.0f;  // the keys' line above the heading
constexpr int kKeysScale = kLetterScale;

struct Line {
  int part;
  std::string words;
  float x;  // the middle of the line
  float y;
  int scale = kLetterScale;
};

// The lines of the menu. Confirmation 1 (leaving the mission) keeps its entry (part 4) in place
// and asks below it (13); confirmation 2 repeats its entry (12) in place and asks below it (14).
// Both put yes and no on the bottom row.
std::vector<Line> Lines() {
  std::vector<Line> lines;
  lines.push_back({kHeadingPart, "PAUSE", 0.0f, kHeadingY});
  lines.push_back({kKeysPart, SAMPLE_PAUSE_KEYS_WORDS, 0.0f, kKeysY, kKeysScale});
  for (int cursor = 0; cursor < SAMPLE_PAUSE_ENTRIES; ++cursor) {
    lines.push_back({kEntryPart[cursor], SAMPLE_PAUSE_WORDS[cursor], 0.0f, kFirstEntryY - kEntryStep * static_cast<float>(cursor)});
  }
  const float quitY = kFirstEntryY - 2.0f * kEntryStep;
  const float retryY = kFirstEntryY - 3.0f * kEntryStep;
  lines.push_back({13, SAMPLE_PAUSE_QUIT_QUESTION, 0.0f, quitY - kEntryStep});
  lines.push_back({8, "YES", -kAnswerX, kAnswerY});
  lines.push_back({9, "NO", kAnswerX, kAnswerY});
  lines.push_back({12, SAMPLE_PAUSE_WORDS[3], 0.0f, retryY});
  lines.push_back({14, "START IT AGAIN?", 0.0f, retryY - kEntryStep});
  lines.push_back({10, "YES", -kAnswerX, kAnswerY});
  lines.push_back({11, "NO", kAnswerX, kAnswerY});
  return lines;
}

// The texels a line of words takes: its letters and a clear margin around them.
int LineWidth(const std::string& words, int scale = kLetterScale) {
  return static_cast<int>(words.size()) * 6 * scale - scale + 2 * kMargin;
}
constexpr int LineHeight(int scale = kLetterScale) { return 9 * scale + 2 * kMargin; }
constexpr int kLineHeight = LineHeight();

SampleBox BoxAt(const std::string& words, float x, float y, int scale = kLetterScale) {
  const float halfWidth = static_cast<float>(LineWidth(words, scale)) * kUnitsPerTexel / 2.0f;
  const float halfHeight = static_cast<float>(LineHeight(scale)) * kUnitsPerTexel / 2.0f;
  return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

// Places each different line of words once in the picture, row by row, and answers their texels.
class PictureRows {
 public:
  explicit PictureRows(SamplePicture* picture) : picture_(picture) {}
  // The texels (left, top, right, bottom) of `words`, written on first use.
  const std::array<int, 4>& Place(const std::string& words, int scale) {
    auto found = placed_.find(words);
    if (found != placed_.end()) return found->second;
    const int width = LineWidth(words, scale);
    if (x_ + width > picture_->width) {
      x_ = 0;
      y_ += kLineHeight;
    }
    picture_->Write(x_ + kMargin, y_ + kMargin, words, scale);
    const std::array<int, 4> uv = {x_, y_, x_ + width, y_ + LineHeight(scale)};
    x_ += width;
    return placed_.emplace(words, uv).first->second;
  }
  int NextRow() const { return y_ + kLineHeight; }

 private:
  SamplePicture* picture_;
  std::map<std::string, std::array<int, 4>> placed_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

SampleBox SamplePauseEntryBox(int cursor) {
  return BoxAt(SAMPLE_PAUSE_WORDS[cursor], 0.0f, kFirstEntryY - kEntryStep * static_cast<float>(cursor));
}
SampleBox SamplePauseHeadingBox() { return BoxAt("PAUSE", 0.0f, kHeadingY); }
SampleBox SamplePauseKeysBox() { return BoxAt(SAMPLE_PAUSE_KEYS_WORDS, 0.0f, kKeysY, kKeysScale); }
SampleBox SamplePauseQuitQuestionBox() { return BoxAt(SAMPLE_PAUSE_QUIT_QUESTION, 0.0f, kFirstEntryY - 3.0f * kEntryStep); }
SampleBox SamplePauseYesBox() { return BoxAt("YES", -kAnswerX, kAnswerY); }
SampleBox SamplePauseNoBox() { return BoxAt("NO", kAnswerX, kAnswerY); }

// The pause menu's file: chunk 0 the picture, chunk 1 the layout (one joint, sixteen parts: the
// last, the keys' line, is never hidden), chunk
// 2 its motion: opening over frames 1 to 12, closing over 20 to 30.
std::vector<uint8_t> SamplePauseFile() {
  SamplePicture picture(kPictureSize, kPictureSize);
  formats::MdlSpec model = SampleBlankLayout(1, kParts);
  PictureRows rows(&picture);
  for (const Line& line : Lines()) {
    const std::array<int, 4>& uv = rows.Place(line.words, line.scale);
    const SampleBox box = BoxAt(line.words, line.x, line.y, line.scale);
    const float corners[4] = {box.left, box.bottom, box.right, box.top};
    SampleQuad(&model, line.part, corners, 0, uv.data(), kPictureSize, kPictureSize);
  }
  // The panel: a block of the panel colour below the words, shown from its middle so the
  // texture filter never reaches the clear texels around it. Clear rows part it from the last row
  // of words, whose bottom edge the filter would otherwise draw as a line of the block under them.
  const int panelTop = rows.NextRow() + kMargin;
  picture.Fill(0, panelTop, kPanelTexels, panelTop + kPanelTexels, SAMPLE_PANEL);
  const int panelUv[4] = {kPanelInset, panelTop + kPanelInset, kPanelTexels - kPanelInset, panelTop + kPanelTexels - kPanelInset};
  SampleQuad(&model, kPanelPart, kPanel, 0, panelUv, kPictureSize, kPictureSize);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture, kPanelColour, kClearWhite);
  chunks[1] = formats::WriteModel(model).bytes;
  chunks[2] = formats::PackageOfItems({formats::LayoutMotion(30.0f)});
  return formats::PackageOfItems(chunks);
}

}  // namespace sample
