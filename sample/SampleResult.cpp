#include "sample/SampleResult.h"

#include <string>

#include "sample/SampleLayout.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLayouts = 14;
constexpr int kRanks = 5;
constexpr int kStampJoints = 6;
// The result picture: 128 x 64 texels.
constexpr int kPictureWidth = 128;
constexpr int kPictureHeight = 64;

// The digits' sheet: 256 x 256 texels, the digits in their cells (SampleWriteDigitCells).
constexpr int kSheetSize = 256;
constexpr int kDigitCellWidth = SAMPLE_DIGIT_CELL_WIDTH;
constexpr int kDigitCellHeight = SAMPLE_DIGIT_CELL_HEIGHT;
// The rank letters' sheet: the letter of each rank in a 48 x 48 cell (rank 4 at the origin, 3 and 2
// to its right, 1 and 0 below those), from where the screen moves each letter's window.
constexpr int kLetterCell = 48;
constexpr int kLetterScale = 5;
constexpr const char* kRankLetters = "DCBAS";  // rank 0 to 4
constexpr int kLetterCells[kRanks][2] = {{96, 48}, {48, 48}, {96, 0}, {48, 0}, {0, 0}};

// A digit's quad and a row's measures.
constexpr float kDigitWidth = 14.0f;
constexpr float kDigitPitch = 16.0f;
constexpr float kDigitsLeft = -80.0f;
constexpr float kLetterLeft = 60.0f;
constexpr float kRowHeight = 22.0f;
constexpr float kRankBonusBottom = -40.0f;
constexpr float kMissionBonusBottom = -70.0f;

Bytes DigitSheet() {
  SamplePicture sheet(kSheetSize, kSheetSize);
  SampleWriteDigitCells(&sheet);
  return SampleTexture(sheet);
}

Bytes LetterSheet() {
  SamplePicture sheet(kSheetSize, kSheetSize);
  for (int rank = 0; rank < kRanks; ++rank) {
    const int x = kLetterCells[rank][0] + (kLetterCell - 5 * kLetterScale) / 2;
    const int y = kLetterCells[rank][1] + (kLetterCell - 7 * kLetterScale) / 2;
    sheet.Write(x, y, std::string(1, kRankLetters[rank]), kLetterScale);
  }
  return SampleTexture(sheet);
}

// Digit quads showing digit 0's cell, one a part from the left at the given lefts, in a row.
Bytes Digits(const std::vector<float>& lefts, float bottom) {
  formats::MdlSpec model = SampleBlankLayout(1, static_cast<int>(lefts.size()));
  const int cell[4] = {0, 0, kDigitCellWidth, kDigitCellHeight};
  for (size_t part = 0; part < lefts.size(); ++part) {
    const float box[4] = {lefts[part], bottom, lefts[part] + kDigitWidth, bottom + kRowHeight};
    SampleQuad(&model, static_cast<int>(part), box, 0, cell, kSheetSize, kSheetSize);
  }
  return formats::WriteModel(model).bytes;
}

Bytes CountDigits(int count, float bottom) {
  std::vector<float> lefts;
  for (int part = 0; part < count; ++part) lefts.push_back(kDigitsLeft + kDigitPitch * static_cast<float>(part));
  return Digits(lefts, bottom);
}

// The time: hours, minutes and seconds, two digits each, a colon's room between them.
constexpr float kColonRoom = 8.0f;
constexpr float TimeDigitLeft(int part) {
  return kDigitsLeft + kDigitPitch * static_cast<float>(part) + kColonRoom * static_cast<float>(part / 2);
}
static_assert(TimeDigitLeft(0) == SAMPLE_RESULT_TIME_BOX[0] && TimeDigitLeft(5) + kDigitWidth == SAMPLE_RESULT_TIME_BOX[2] &&
                  SAMPLE_RESULT_LABEL_BOXES[0][1] == SAMPLE_RESULT_TIME_BOX[1],
              "the time's box holds its digits");

Bytes TimeDigits(float bottom) {
  std::vector<float> lefts;
  for (int part = 0; part < 6; ++part) lefts.push_back(TimeDigitLeft(part));
  return Digits(lefts, bottom);
}

// The colon between the time's pairs (`colon` 1 or 2) in the middle of their gap. Its line is
// kColonWidth wide; the colon's dots are the second and third of the letter's five columns, after
// a letter pixel's margin: their middle lies 3 of the line's 7 letter pixels from its left.
constexpr float kColonWidth = 8.0f;
constexpr float GapMiddle(int colon) { return (TimeDigitLeft(2 * colon - 1) + kDigitWidth + TimeDigitLeft(2 * colon)) / 2.0f; }
static_assert(GapMiddle(1) == SAMPLE_RESULT_TIME_COLONS[0] && GapMiddle(2) == SAMPLE_RESULT_TIME_COLONS[1],
              "the colons stand in the middle of their gaps");
SampleLine Colon(int colon, float bottom) {
  const float left = GapMiddle(colon) - kColonWidth * 3.0f / 7.0f;
  return SampleLine{":", {left, bottom, left + kColonWidth, bottom + kRowHeight}, 2, 0};
}


// The criteria's rank letters, one a row, each showing rank 4's cell.
Bytes RankLetters() {
  formats::MdlSpec model = SampleBlankLayout(1, kRanks);
  const int cell[4] = {0, 0, kLetterCell, kLetterCell};
  for (int row = 0; row < kRanks; ++row) {
    const float bottom = SAMPLE_RESULT_LABEL_BOXES[row][1];
    const float box[4] = {kLetterLeft, bottom, kLetterLeft + kRowHeight, bottom + kRowHeight};
    SampleQuad(&model, row, box, 0, cell, kSheetSize, kSheetSize);
  }
  return formats::WriteModel(model).bytes;
}

SampleLine Line(const std::string& words, float left, float bottom, float right, float top, int scale = 3) {
  return SampleLine{words, {left, bottom, right, top}, scale, 0};
}

SampleLine Label(const std::string& words, float left, float bottom, float right, float top) {
  SampleLine line = Line(words, left, bottom, right, top);
  line.flushLeft = true;
  return line;
}

void Put(std::vector<Bytes>* chunks, int layout, const SampleTextLayout& text) {
  (*chunks)[static_cast<size_t>(2 * layout)] = text.texture;
  (*chunks)[static_cast<size_t>(2 * layout + 1)] = text.model;
}

// The overall rank's letters, part p the letter of rank 4 - p, on the right; on joint p + 1 for the
// stamp, whose bones 1 to 5 carry it.
SampleTextLayout OverallLetters(bool stamp) {
  std::vector<SampleLine> lines;
  for (int part = 0; part < kRanks; ++part) {
    SampleLine line = Line(std::string(1, kRankLetters[4 - part]), 150.0f, 20.0f, 230.0f, 100.0f, 6);
    if (stamp) line.joint = part + 1;
    lines.push_back(line);
  }
  return SampleLines(lines, false, stamp ? kStampJoints : 1);
}

}  // namespace

std::vector<std::vector<uint8_t>> SampleResultChunks() {
  std::vector<Bytes> chunks(2 * kLayouts);
  // 0: the frame: the heading (part 0), the rows' labels and the time's colons.
  std::vector<SampleLine> frame = {Line("MISSION RESULT", -150.0f, 150.0f, 150.0f, 176.0f)};
  for (int row = 0; row < 5; ++row) {
    const float* box = SAMPLE_RESULT_LABEL_BOXES[row];
    frame.push_back(Label(SAMPLE_RESULT_LABELS[row], box[0], box[1], box[2], box[3]));
  }
  const float timeBottom = SAMPLE_RESULT_LABEL_BOXES[0][1];
  for (int colon = 1; colon <= 2; ++colon) frame.push_back(Colon(colon, timeBottom));
  Put(&chunks, 0, SampleLines(frame, false));
  // 1 to 5: the rows' digits, 8 and 9 the bonuses'.
  const Bytes digits = DigitSheet();
  chunks[2] = digits;
  chunks[3] = TimeDigits(timeBottom);
  for (int row = 1; row < 5; ++row) {
    chunks[static_cast<size_t>(2 * (row + 1))] = digits;
    chunks[static_cast<size_t>(2 * (row + 1) + 1)] = CountDigits(7, SAMPLE_RESULT_LABEL_BOXES[row][1]);
  }
  chunks[16] = digits;
  chunks[17] = CountDigits(5, kRankBonusBottom);
  chunks[18] = digits;
  chunks[19] = CountDigits(5, kMissionBonusBottom);
  // 6: the criteria's rank letters.
  chunks[12] = LetterSheet();
  chunks[13] = RankLetters();
  // 7: the captions: the overall rank's (0), the rank bonus's (1, 2) and the mission bonus's (3, 4):
  // each bonus named before its digits and counted in orbs after them.
  const auto unit = [](int bonus) {
    const float* box = SAMPLE_RESULT_BONUS_UNIT_BOXES[bonus];
    return Label(SAMPLE_RESULT_BONUS_UNIT, box[0], box[1], box[2], box[3]);
  };
  Put(&chunks, 7,
      SampleLines({Line("RANK", 160.0f, 104.0f, 220.0f, 126.0f), Label("RANK BONUS", -230.0f, kRankBonusBottom, -90.0f, kRankBonusBottom + kRowHeight),
                   unit(0), Label("MISSION BONUS", -230.0f, kMissionBonusBottom, -90.0f, kMissionBonusBottom + kRowHeight),
                   unit(1)},
                  false));
  // 10: the overall rank's letter; 13: its stamp.
  Put(&chunks, 10, OverallLetters(false));
  Put(&chunks, 13, OverallLetters(true));
  // 11: the menu's frame, a rule above its items; 12: the items.
  Put(&chunks, 11, SampleLines({Line("", -240.0f, -98.0f, 244.0f, -94.0f)}, true));
  std::vector<SampleLine> items;
  for (int item = 0; item < 3; ++item) {
    const float* box = SAMPLE_RESULT_MENU_BOXES[item];
    items.push_back(Line(SAMPLE_RESULT_MENU_WORDS[item], box[0], box[1], box[2], box[3]));
  }
  Put(&chunks, 12, SampleLines(items, false));
  return chunks;
}

std::vector<std::vector<uint8_t>> SampleResultPictureChunks() {
  SamplePicture picture(kPictureWidth, kPictureHeight, SAMPLE_PANEL);
  picture.Write(22, 8, "MISSION", 2);
  picture.Write(19, 30, "CLEAR", 3);
  formats::MdlSpec model = SampleBlankLayout(1, 1);
  const int whole[4] = {0, 0, kPictureWidth, kPictureHeight};
  SampleQuad(&model, 0, SAMPLE_RESULT_PICTURE_BOX, 0, whole, kPictureWidth, kPictureHeight);
  return {SampleTexture(picture, 0x80304060u), formats::WriteModel(model).bytes};
}

}  // namespace sample
