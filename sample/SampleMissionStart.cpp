#include "sample/SampleMissionStart.h"

#include <algorithm>

#include "sample/SampleLayout.h"
#include "tests/support/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLanguages = 11;
constexpr int kMinPictureWidth = 256;
constexpr int kLetterScale = 3;  // texels a letter pixel
constexpr int kBandHeight = 64;  // each line of words has its own band of the picture (two at most)

struct Line {
  std::string words;
  float box[4];  // left, bottom, right, top
};

// One picture holding each line's words (on the panel colour, or clear) and a layout model whose
// part i shows line i in its box; the file's texture package in chunk `texture`, the model in the
// next one.
void AddLines(std::vector<Bytes>* chunks, size_t texture, const std::vector<Line>& lines, bool panel) {
  // The picture is as wide as its widest line needs, in powers of two.
  int pictureWidth = kMinPictureWidth;
  for (const Line& line : lines) {
    const float aspect = (line.box[2] - line.box[0]) / (line.box[3] - line.box[1]);
    const int wide = static_cast<int>(line.words.size()) * 6 * kLetterScale + kLetterScale;
    const int needed = std::max(wide, static_cast<int>(static_cast<float>(9 * kLetterScale) * aspect));
    while (pictureWidth < needed) pictureWidth *= 2;
  }
  const int pictureHeight = lines.size() > 1 ? 2 * kBandHeight : kBandHeight;
  SamplePicture picture(pictureWidth, pictureHeight, panel ? SAMPLE_PANEL : SAMPLE_CLEAR);
  test::MdlSpec model = SampleBlankLayout(1, static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const float aspect = (line.box[2] - line.box[0]) / (line.box[3] - line.box[1]);
    // The shown area: the words with a letter's margin, widened to the box's shape.
    const int wide = static_cast<int>(line.words.size()) * 6 * kLetterScale + kLetterScale;
    int height = 9 * kLetterScale;
    int width = std::max(wide, static_cast<int>(static_cast<float>(height) * aspect));
    height = static_cast<int>(static_cast<float>(width) / aspect);
    const int left = (pictureWidth - width) / 2;
    const int top = static_cast<int>(i) * kBandHeight + (kBandHeight - height) / 2;
    picture.Write(left + (width - wide) / 2 + kLetterScale, top + (height - 7 * kLetterScale) / 2, line.words, kLetterScale);
    const int uv[4] = {left, top, left + width, top + height};
    SampleQuad(&model, static_cast<int>(i), line.box, 0, uv, pictureWidth, pictureHeight);
  }
  (*chunks)[texture] = SampleTexture(picture);
  (*chunks)[texture + 1] = test::WriteModel(model).bytes;
}

// The card: "MISSION 1" on its panel.
Bytes CardFile() {
  std::vector<Bytes> chunks(2);
  AddLines(&chunks, 0, {{"MISSION 1", {-180.0f, 50.0f, 180.0f, 110.0f}}}, true);
  return test::LayoutPackage(chunks);
}

// The name below it, with its opening motion.
Bytes NameFile() {
  std::vector<Bytes> chunks(3);
  AddLines(&chunks, 0, {{"THE SAMPLE ROOMS", {-200.0f, -10.0f, 200.0f, 30.0f}}}, false);
  chunks[2] = test::LayoutPackage({test::LayoutMotion(30.0f)});
  return test::LayoutPackage(chunks);
}

// The prompt: one way (chunks 0 and 1), or two (chunks 2 and 3): part 0 the second way, the shop,
// part 1 the first, the start.
Bytes PromptFile() {
  std::vector<Bytes> chunks(4);
  AddLines(&chunks, 0, {{"START", {-60.0f, SAMPLE_PROMPT_START_BOX[1], 60.0f, SAMPLE_PROMPT_START_BOX[3]}}}, false);
  const auto box = [](const float b[4]) { return Line{"", {b[0], b[1], b[2], b[3]}}; };
  Line shop = box(SAMPLE_PROMPT_SHOP_BOX);
  shop.words = "SHOP";
  Line start = box(SAMPLE_PROMPT_START_BOX);
  start.words = "START";
  AddLines(&chunks, 2, {shop, start}, false);
  return test::LayoutPackage(chunks);
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleMissionStartFiles() {
  return {{SAMPLE_MISSION_CARD_FILE, CardFile()}, {SAMPLE_MISSION_NAME_FILE, NameFile()}, {SAMPLE_MISSION_PROMPT_FILE, PromptFile()}};
}

std::string SampleMissionStartFileIds() {
  // The card of mission 1 is a file for each language; the name and the prompt serve all.
  std::string ids = "201 row";
  for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(SAMPLE_MISSION_CARD_FILE);
  ids += "\n230 fixed 0:" + std::to_string(SAMPLE_MISSION_NAME_FILE) + "\n";
  ids += "231 fixed 0:" + std::to_string(SAMPLE_MISSION_PROMPT_FILE) + "\n";
  return ids;
}

}  // namespace sample
