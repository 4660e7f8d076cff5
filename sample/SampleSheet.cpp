/*
 * Draws words, panels and digit cells into one picture while quads in a model pick out the texels
 * to show; the free functions repeat this for whole menu pages. Words, Text and Panel take their
 * room from one shared cursor that runs left to right and then down. Cells paints at fixed places
 * and leaves that cursor alone, so ReserveRows has to come before the first words on a sheet with
 * cells. SampleLayoutFile finally turns the finished sheets into the chunks of one package.
 */
#include "sample/SampleSheet.h"

#include <algorithm>

#include "formats/LayoutFile.h"
#include "formats/Tim2Writer.h"

namespace sample {

namespace {

constexpr int kGap = 2;  // texels between two written lines, so the filter keeps them apart

}  // namespace

SampleSheet::SampleSheet(int joints, int parts, int width, int height)
    : picture_(width, height), model_(SampleBlankLayout(joints, parts)) {
  // Every joint hangs from joint 0, which is itself marked 255 as having no parent. As joint 0
  // stays at the origin, PlaceJoint can take layout coordinates directly.
  model_.parents.assign(static_cast<size_t>(joints), 0);
  model_.parents[0] = 255;
}

void SampleSheet::PlaceJoint(int joint, float x, float y) {
  model_.joints[static_cast<size_t>(joint)].translation[0] = x;
  model_.joints[static_cast<size_t>(joint)].translation[1] = y;
}

void SampleSheet::Quad(int part, const float box[4], const std::array<int, 4>& uv, int joint) {
  SampleQuad(&model_, part, box, joint, uv.data(), picture_.width, picture_.height);
}

// Flags are added to those the part already has; none are cleared.
void SampleSheet::Flags(int part, uint32_t flags) { model_.parts[static_cast<size_t>(part)].flags |= flags; }

// Fills rows from the left: on a fresh sheet a 12 x 12 panel block takes x 0 to 12, and a 50-wide
// heading after it starts at 14.
std::array<int, 4> SampleSheet::Allocate(int width, int height) {
  if (x_ + width > picture_.width) {
    x_ = 0;
    // The next row starts below the tallest block of the finished one, not the last.
    y_ += rowHeight_ + kGap;
    rowHeight_ = 0;
  }
  const std::array<int, 4> uv = {x_, y_, x_ + width, y_ + height};
  x_ += width + kGap;
  rowHeight_ = std::max(rowHeight_, height);
  return uv;
}

std::array<int, 4> SampleSheet::Words(const std::string& words, int scale, bool panel) {
  // Each letter advances 6 letter pixels, plus one for the left margin; 9 rows are 7 of letter and
  // a margin above and below. "SHOP" at scale 2 takes 50 x 18 texels.
  const std::array<int, 4> uv = Allocate((static_cast<int>(words.size()) * 6 + 1) * scale, 9 * scale);
  if (panel) picture_.Fill(uv[0], uv[1], uv[2], uv[3], SAMPLE_PANEL);
  picture_.Write(uv[0] + scale, uv[1] + scale, words, scale);
  return uv;
}

void SampleSheet::Text(int part, const std::string& words, const float box[4], int joint, bool flushLeft) {
  const std::array<int, 4> uv = Words(words, 2);
  // The words keep their shape: as high as the box, unless that makes them wider than it.
  const float boxWidth = box[2] - box[0];
  const float boxHeight = box[3] - box[1];
  const float aspect = static_cast<float>(uv[2] - uv[0]) / static_cast<float>(uv[3] - uv[1]);
  // "YELLOW ORBS" is 134 x 18 texels, so in a 100 x 16 box the width decides: the words become
  // about 13.4 high and are centred vertically.
  const float height = std::min(boxHeight, boxWidth / aspect);
  const float width = height * aspect;
  const float left = flushLeft ? box[0] : (box[0] + box[2] - width) / 2.0f;
  const float bottom = (box[1] + box[3] - height) / 2.0f;
  const float shown[4] = {left, bottom, left + width, bottom + height};
  Quad(part, shown, uv, joint);
}

void SampleSheet::Panel(int part, const float box[4], int joint) {
  // A block of the panel colour, shown from its middle so that the filter never reaches its edge.
  const std::array<int, 4> block = Allocate(12, 12);
  picture_.Fill(block[0], block[1], block[2], block[3], SAMPLE_PANEL);
  const std::array<int, 4> middle = {block[0] + 4, block[1] + 4, block[2] - 4, block[3] - 4};
  Quad(part, box, middle, joint);
}

void SampleSheet::Cells(int left, int top, int width, int height, const std::string& letters, int scale, bool panel) {
  for (size_t i = 0; i < letters.size(); ++i) {
    const std::array<int, 4> cell = Cell(left, top, width, height, static_cast<int>(i));
    // One texel stays clear on each side, so the panels of neighbouring cells never touch.
    if (panel) picture_.Fill(cell[0] + 1, cell[1] + 1, cell[2] - 1, cell[3] - 1, SAMPLE_PANEL);
    // A space still uses up its index and keeps its panel, which lets a list counted from 1 leave
    // cell 0 blank.
    if (letters[i] == ' ') continue;
    picture_.Write(cell[0] + (width - 5 * scale) / 2, cell[1] + (height - 7 * scale) / 2, std::string(1, letters[i]), scale);
  }
}

// With 32 x 48 cells from (0, 0), index 7 is the third cell of the second row: {64, 48, 96, 96}.
std::array<int, 4> SampleSheet::Cell(int left, int top, int width, int height, int index) {
  const int x = left + width * (index % 5);
  const int y = top + height * (index / 5);
  return {x, y, x + width, y + height};
}

// The cursor only moves down; a call for rows already passed changes nothing.
void SampleSheet::ReserveRows(int rows) {
  if (y_ < rows) {
    y_ = rows;
    x_ = 0;
    rowHeight_ = 0;
  }
}

std::vector<uint8_t> SampleSheet::Texture(uint32_t panelColour) const { return SampleTexture(picture_, panelColour); }

std::vector<uint8_t> SampleSheet::Model() const { return formats::WriteModel(model_).bytes; }

void SampleBackdrop(SampleSheet* sheet, const std::string& heading, const float headingBox[4]) {
  const float panel[4] = {-250.0f, -215.0f, 250.0f, 220.0f};
  sheet->Panel(0, panel);
  sheet->Text(1, heading, headingBox, 0, true);
}

void SampleRowBars(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, float left, float right,
                   const std::string& caption, int captionX, int scale, const float captionBox[4]) {
  // Has to precede Words, or the white block would land on the caption painted in rows 66 to 88.
  sheet->ReserveRows(96);
  sheet->Picture().Fill(2, 66, 126, 88, SAMPLE_PANEL);
  sheet->Picture().Write(captionX, 69, caption, scale);
  const std::array<int, 4> white = sheet->Words("", 4, false);
  sheet->Picture().Fill(white[0], white[1], white[2], white[3], SAMPLE_INK);
  // One texel inside the ink, so filtering at the bar's edge picks up no clear texels.
  const std::array<int, 4> barUv = {white[0] + 1, white[1] + 1, white[2] - 1, white[3] - 1};
  for (int row = 0; row < rows; ++row) {
    const float box[4] = {left, rowMiddle[row] - rowHalf, right, rowMiddle[row] + rowHalf};
    // The joint sits at the bar's middle, so scaling it grows the bar evenly to both sides.
    sheet->PlaceJoint(row + 1, (left + right) / 2.0f, rowMiddle[row]);
    sheet->Quad(row, box, barUv, row + 1);
  }
  sheet->Quad(rows, captionBox, {0, 0, 124, 22});
}

std::vector<uint8_t> SampleWindowPicture() {
  formats::Tim2Spec tim;
  tim.width = 16;
  tim.height = 16;
  tim.imageType = 3;
  // Image type 3 holds four bytes a texel, so the loop appends 1024 bytes for 16 x 16.
  for (int i = 0; i < 16 * 16; ++i) tim.image.insert(tim.image.end(), {0x20, 0x28, 0x60, 0x80});
  return formats::WriteTim2(tim);
}

std::vector<uint8_t> SampleLayoutFile(const std::vector<const SampleSheet*>& layouts, bool modelFirst,
                                      const std::vector<SampleChunk>& extra) {
  size_t count = 2 * layouts.size();
  // An extra chunk may lie past the layouts: five layouts fill chunks 0 to 9, and an extra at 10
  // makes the count 11. Indexes nobody fills stay as empty chunks.
  for (const SampleChunk& chunk : extra) count = std::max(count, chunk.index + 1);
  std::vector<std::vector<uint8_t>> chunks(count);
  for (size_t i = 0; i < layouts.size(); ++i) {
    // With modelFirst the model takes the even chunk 2i and its texture 2i + 1; otherwise they
    // change places.
    chunks[2 * i + (modelFirst ? 0 : 1)] = layouts[i]->Model();
    chunks[2 * i + (modelFirst ? 1 : 0)] = layouts[i]->Texture();
  }
  // Written last, so an extra with a layout's index replaces that chunk.
  for (const SampleChunk& chunk : extra) chunks[chunk.index] = chunk.bytes;
  return formats::PackageOfItems(chunks);
}

void SampleRowMarks(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, float left, float right,
                    const std::array<int, 4>& uv) {
  for (int row = 0; row < rows; ++row) {
    const float box[4] = {left, rowMiddle[row] - rowHalf, right, rowMiddle[row] + rowHalf};
    sheet->PlaceJoint(row + 1, (left + right) / 2.0f, rowMiddle[row]);
    sheet->Quad(row, box, uv, row + 1);
  }
}

void SampleRowDigits(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, int places, float firstLeft,
                     float step, float jointX) {
  for (int row = 0; row < rows; ++row) {
    // All digits of a row share one joint, so the number scales as a whole about jointX.
    sheet->PlaceJoint(row + 1, jointX, rowMiddle[row]);
    for (int place = 0; place < places; ++place) {
      const float left = firstLeft + step * static_cast<float>(place);
      const float box[4] = {left, rowMiddle[row] - rowHalf, left + 12.0f, rowMiddle[row] + rowHalf};
      // With six places, row 1 and place 2 give part 8. Each digit starts on the first cell until
      // the screen moves its window.
      sheet->Quad(places * row + place, box, {0, 0, 32, 48}, row + 1);
    }
  }
}

void SampleOrbsHeld(SampleSheet* sheet, const float caption[4], const float tens[4], const float ones[4]) {
  // Ten digits, five to a row and 40 texels high, fill exactly 80 rows; the caption goes below
  // them.
  sheet->ReserveRows(80);
  sheet->Cells(0, 0, 24, 40, "0123456789", 3);
  sheet->Quad(0, ones, {0, 0, 24, 40});
  sheet->Quad(1, tens, {0, 0, 24, 40});
  sheet->Text(2, "YELLOW ORBS", caption, 0, true);
}

void SampleFragmentsHeld(SampleSheet* sheet, const float caption[4], const float count[4], const float stroke[4],
                         const float of[4]) {
  sheet->ReserveRows(80);
  sheet->Cells(0, 0, 24, 40, "0123456789", 3);
  sheet->Quad(0, of, {0, 0, 24, 40});
  sheet->Text(1, "/", stroke);
  sheet->Quad(2, count, {0, 0, 24, 40});
  sheet->Text(3, "FRAGMENTS", caption, 0, true);
}

std::vector<uint8_t> SampleTextChunk(const std::vector<formats::MessageItem>& items) {
  const std::string text = formats::WriteMessageFile(items);
  // The text's bytes are copied as they are, with no terminator added.
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string SampleFixedFileId(int logical, int file) {
  // Logical 600 and file 3900 give "600 fixed 0:3900"; the line break at the end lets callers
  // simply join several lines.
  return std::to_string(logical) + " fixed 0:" + std::to_string(file) + "\n";
}

}  // namespace sample
