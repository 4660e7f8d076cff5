#include "sample/SampleOptions.h"

#include "formats/LayoutFile.h"
#include "sample/SampleLayout.h"
#include "sample/SampleSheet.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLanguages = 11;
constexpr uint32_t kWhite = 0x80808080u;
// A part the screen hides or never shows: empty, out of sight.
constexpr float kUnseen[4] = {-600.0f, -600.0f, -599.0f, -599.0f};

SampleLine Line(const std::string& words, const float box[4], int scale = 2) {
  SampleLine line{words, {box[0], box[1], box[2], box[3]}, scale, 0};
  return line;
}

SampleLine Unseen() { return Line("", kUnseen); }

// `count` parts, each unseen until given words.
std::vector<SampleLine> Parts(int count) { return std::vector<SampleLine>(static_cast<size_t>(count), Unseen()); }

// A screen's file: layout k's texture package in chunk 2k, its model in chunk 2k + 1.
Bytes LayoutsFile(const std::vector<std::vector<SampleLine>>& layouts, const std::vector<bool>& panels,
                  const std::vector<uint32_t>& panelColours) {
  std::vector<Bytes> chunks(2 * layouts.size());
  for (size_t k = 0; k < layouts.size(); ++k) {
    const SampleTextLayout text = SampleLines(layouts[k], panels[k], 1, 0, panelColours[k]);
    chunks[2 * k] = text.texture;
    chunks[2 * k + 1] = text.model;
  }
  return formats::PackageOfItems(chunks);
}

// The option list: layout 0 the heading, 1 the rows' labels and values (the label parts of the
// items, the subtitles' ON and OFF in parts 14 and 15, the sound's types 0 and 1 in parts 16 and
// 9), 2 the keys' line, 3 the volume's eight bars (parts 8 to 15).
Bytes OptionListFile() {
  constexpr int kLabelPart[11] = {26, 19, 2, 1, 21, 3, 4, 5, 6, 7, 8};
  constexpr float kValueLeft = 20.0f;
  std::vector<SampleLine> heading = {Line("OPTIONS", SAMPLE_OPTION_HEADING_BOX, 3)};
  std::vector<SampleLine> rows = Parts(27);
  for (int item = 0; item < 11; ++item) {
    if (SAMPLE_OPTION_WORDS[item][0] == '\0') continue;
    float box[4];
    SampleOptionLabelBox(item, box);
    rows[kLabelPart[item]] = Line(SAMPLE_OPTION_WORDS[item], box);
  }
  const auto value = [&](int item, float width, const std::string& words) {
    const float bottom = SAMPLE_OPTION_ROW_BOTTOM[item];
    const float box[4] = {kValueLeft, bottom, kValueLeft + width, bottom + SAMPLE_OPTION_ROW_HEIGHT};
    return Line(words, box);
  };
  rows[14] = value(2, 30.0f, "ON");
  rows[15] = value(2, 44.0f, "OFF");
  rows[16] = value(3, 60.0f, "MONO");
  rows[9] = value(3, 90.0f, "STEREO");
  std::vector<SampleLine> keys = {Line(SAMPLE_OPTION_KEYS_WORDS, SAMPLE_OPTION_KEYS_BOX)};
  std::vector<SampleLine> bars = Parts(16);
  for (int bar = 0; bar < 8; ++bar) {
    const float left = kValueLeft + 20.0f * static_cast<float>(bar);
    const float box[4] = {left, SAMPLE_OPTION_ROW_BOTTOM[4] + 2.0f, left + 14.0f, SAMPLE_OPTION_ROW_BOTTOM[4] + 18.0f};
    bars[static_cast<size_t>(8 + bar)] = Line("", box);
  }
  return LayoutsFile({heading, rows, keys, bars}, {false, false, false, true}, {kWhite, kWhite, kWhite, kWhite});
}

// The game options: layout 2 holds the rows (labels in parts 1, 6 and 11, the values on and off
// in parts 4 and 5, 9 and 10); layout 0 the heading, layout 1 the keys' line.
Bytes GameOptionsFile() {
  std::vector<SampleLine> heading = {Line("GAME OPTIONS", SAMPLE_OPTION_HEADING_BOX, 3)};
  std::vector<SampleLine> keys = {Line("W S CHOOSE  A D CHANGE  K DECIDE  J EXIT", SAMPLE_OPTION_KEYS_BOX)};
  std::vector<SampleLine> rows = Parts(12);
  const auto row = [](float y, float left, float width, const std::string& words) {
    const float box[4] = {left, y, left + width, y + SAMPLE_OPTION_ROW_HEIGHT};
    return Line(words, box);
  };
  rows[1] = row(80.0f, -220.0f, 120.0f, "FAST PLAY");
  rows[4] = row(80.0f, 20.0f, 30.0f, "ON");
  rows[5] = row(80.0f, 20.0f, 44.0f, "OFF");
  rows[6] = row(40.0f, -220.0f, 170.0f, "LOCK-ON MARKS");
  rows[9] = row(40.0f, 20.0f, 30.0f, "ON");
  rows[10] = row(40.0f, 20.0f, 44.0f, "OFF");
  rows[11] = row(0.0f, -220.0f, 56.0f, "EXIT");
  return LayoutsFile({heading, keys, rows}, {false, false, false}, {kWhite, kWhite, kWhite});
}

// The keyboard's assignment: layout 0 the heading and the keys' line, 1 the left column's rows
// (parts 0 to 7), 2 the right column's (parts 0 to 6), 3 the two rows below (parts 30 and 31),
// 4 nothing, 5 the warning on its panel (parts 0 and 1).
Bytes KeyboardFile() {
  const float keysBox[4] = {-160.0f, -176.0f, 160.0f, -162.0f};
  std::vector<SampleLine> heading = {Line("KEYBOARD", SAMPLE_KEYBOARD_HEADING_BOX, 3), Line(SAMPLE_KEYBOARD_KEYS_WORDS, keysBox)};
  std::vector<SampleLine> left;
  std::vector<SampleLine> right;
  std::vector<SampleLine> below = Parts(32);
  for (int row = 0; row < 17; ++row) {
    float box[4];
    SampleKeyboardRowBox(row, box);
    const SampleLine line = Line(SAMPLE_KEYBOARD_ROW_WORDS[row], box);
    if (row < 8) {
      left.push_back(line);
    } else if (row < 15) {
      right.push_back(line);
    } else {
      below[static_cast<size_t>(30 + row - 15)] = line;
    }
  }
  const float panelBox[4] = {-230.0f, -60.0f, 230.0f, 0.0f};
  const float warningBox[4] = {-220.0f, -40.0f, 220.0f, -20.0f};
  std::vector<SampleLine> warning = {Line("", panelBox), Line("EVERY BUTTON NEEDS A KEY OF ITS OWN", warningBox)};
  return LayoutsFile({heading, left, right, below, {Unseen()}, warning}, {false, false, false, false, false, true},
                     {kWhite, kWhite, kWhite, kWhite, kWhite, 0x80502010u});
}

std::string EveryLanguage(int logical, int file) {
  std::string ids = std::to_string(logical) + " row";
  for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(file);
  return ids + "\n";
}

}  // namespace

void SampleKeyboardRowBox(int row, float box[4]) {
  // The key's name is drawn in text coordinates (512 x 448 over the screen) from (220, 94 + 31 r)
  // for the left column and from (438, ...) for the right one, 27 high: each row's button stands
  // before it on the same line, the line's middle 100 - 26.57 r layout units up.
  constexpr float kFirstMiddle = 100.0f;
  constexpr float kRowStep = 31.0f * 480.0f / 448.0f / 1.25f;
  constexpr float kHalfHigh = 10.0f;
  if (row >= 15) {
    const float left = row == 15 ? -150.0f : 30.0f;
    const float width = row == 15 ? 60.0f : 120.0f;
    box[0] = left;
    box[1] = -132.0f;
    box[2] = left + width;
    box[3] = -132.0f + 2.0f * kHalfHigh;
    return;
  }
  const int line = row < 8 ? row : row - 8;
  const float middle = kFirstMiddle - kRowStep * static_cast<float>(line);
  box[0] = row < 8 ? -210.0f : 10.0f;
  box[1] = middle - kHalfHigh;
  box[2] = row < 8 ? -60.0f : 160.0f;
  box[3] = middle + kHalfHigh;
}

std::vector<std::pair<int, std::vector<uint8_t>>> SampleOptionFiles() {
  return {{SAMPLE_OPTION_LIST_FILE, OptionListFile()},
          {SAMPLE_GAME_OPTIONS_FILE, GameOptionsFile()},
          {SAMPLE_KEYBOARD_FILE, KeyboardFile()}};
}

std::string SampleOptionFileIds() {
  return EveryLanguage(430, SAMPLE_OPTION_LIST_FILE) + EveryLanguage(435, SAMPLE_GAME_OPTIONS_FILE) +
         EveryLanguage(445, SAMPLE_KEYBOARD_FILE);
}

std::vector<formats::MessageItem> SampleOptionTexts() {
  // Under the list's rows (the keyboard's under its two rows below), until the window closes.
  return {
      {12000, {"<PS 40 352><SZ 16>Mono or stereo sound.<NE>"}},
      {12002, {"<PS 40 352><SZ 16>Subtitles on or off.<NE>"}},
      {12004, {"<PS 40 352><SZ 16>Choose the key of each button.<NE>"}},
      {12007, {"<PS 40 352><SZ 16>Put every option back as it was at first.<NE>"}},
      {12008, {"<PS 40 352><SZ 16>Back to the title.<NE>"}},
      {12009, {"<PS 40 384><SZ 16>Press the key for this button.<NE>"}},
      {12011, {"<PS 40 384><SZ 16>The key of L2.<NE>"}},
      {12012, {"<PS 40 384><SZ 16>The key of R2.<NE>"}},
      {12013, {"<PS 40 384><SZ 16>The key of L1.<NE>"}},
      {12014, {"<PS 40 384><SZ 16>The key of R1.<NE>"}},
      {12015, {"<PS 40 384><SZ 16>The key of triangle: cancel.<NE>"}},
      {12016, {"<PS 40 384><SZ 16>The key of square.<NE>"}},
      {12017, {"<PS 40 384><SZ 16>The key of circle.<NE>"}},
      {12018, {"<PS 40 384><SZ 16>The key of cross: decide.<NE>"}},
      {12019, {"<PS 40 384><SZ 16>The key of up.<NE>"}},
      {12020, {"<PS 40 384><SZ 16>The key of right.<NE>"}},
      {12021, {"<PS 40 384><SZ 16>The key of down.<NE>"}},
      {12022, {"<PS 40 384><SZ 16>The key of left.<NE>"}},
      {12023, {"<PS 40 384><SZ 16>The key of L3.<NE>"}},
      {12024, {"<PS 40 384><SZ 16>The key of R3.<NE>"}},
      {12025, {"<PS 40 384><SZ 16>The key of select.<NE>"}},
      {12026, {"<PS 40 384><SZ 16>Every key back as it was at first.<NE>"}},
      {12027, {"<PS 40 384><SZ 16>Keep these keys and go back.<NE>"}},
      {12028, {"<PS 40 384><SZ 16>Every button needs a key of its own.<NE>"}},
      {12036, {"<PS 40 352><SZ 16>The volume of music and sounds.<NE>"}},
      {12037, {"<PS 40 352><SZ 16>Put every option back?<NE>"}},
      {12039, {"<PS 40 352><SZ 16>Back to the game.<NE>"}},
      {12040, {"<PS 40 352><SZ 16>Put every option back as it was at first.<NE>"}},
      {12041, {"<PS 40 352><SZ 16>Fast play and the lock-on marks.<NE>"}},
      {12042, {"<PS 40 352><SZ 16>The game runs faster.<NE>"}},
      {12043, {"<PS 40 352><SZ 16>Marks over the locked-on enemy.<NE>"}},
      {12044, {"<PS 40 352><SZ 16>Back to the options.<NE>"}},
  };
}

}  // namespace sample
