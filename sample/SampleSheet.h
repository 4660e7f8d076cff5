#pragma once
// A screen layout of the sample built part by part over one picture: words in the sample's
// letters, panels, digit and icon cells that the screens step through by moving a part's texture
// window, each shown by a quad of the layout model in layout units (the 512 x 448 drawing area
// about its centre, y up) on a joint placed where the screen scales it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sample/SampleLayout.h"
#include "formats/MessageWriter.h"

namespace sample {

class SampleSheet {
 public:
  // A layout of `joints` joints (joint 0 at the origin, the others its children at the origin
  // until placed) and `parts` empty parts over a picture of width x height texels; the screens
  // move texture windows by texels of a 256-texel picture, so the cells keep that size.
  SampleSheet(int joints, int parts, int width = 256, int height = 256);

  // Places joint j at (x, y): a screen that scales its bone scales the parts on it about there.
  void PlaceJoint(int joint, float x, float y);
  // Part `part`: a quad over the box (left, bottom, right, top) on `joint` showing the texels
  // (left, top, right, bottom) of the picture.
  void Quad(int part, const float box[4], const std::array<int, 4>& uv, int joint = 0);
  // The part's file flags (MDL_FILE_LIGHT_COLOR lets a screen light it with its own colour).
  void Flags(int part, uint32_t flags);

  // Words written once into the free rows of the picture (below the cells), `scale` texels a
  // letter pixel with a one-letter margin, on the panel colour or clear: their texels.
  std::array<int, 4> Words(const std::string& words, int scale, bool panel = false);
  // Part `part` showing words centred in the box (at its left end when flushLeft), the letters as
  // high as the box allows without stretching them.
  void Text(int part, const std::string& words, const float box[4], int joint = 0, bool flushLeft = false);
  // Part `part` a plain panel over the box.
  void Panel(int part, const float box[4], int joint = 0);

  // Cells from (left, top), `width` x `height` texels each, five to a row: cell i holds the letter
  // letters[i] centred, `scale` texels a letter pixel, on the panel colour when `panel`. A part
  // showing the first cell steps to cell i when the screen moves its window by
  // (width (i mod 5), height (i div 5)).
  void Cells(int left, int top, int width, int height, const std::string& letters, int scale, bool panel = false);
  // The texels of a cell of that grid.
  static std::array<int, 4> Cell(int left, int top, int width, int height, int index);
  // Marks the texels above `rows` as cells: words are written below them.
  void ReserveRows(int rows);

  SamplePicture& Picture() { return picture_; }
  std::vector<uint8_t> Texture(uint32_t panelColour = 0x80502010u) const;
  std::vector<uint8_t> Model() const;

 private:
  // A free block of the picture below the cells: its texels.
  std::array<int, 4> Allocate(int width, int height);

  SamplePicture picture_;
  formats::MdlSpec model_;
  int x_ = 0;
  int y_ = 0;
  int rowHeight_ = 0;
};

// The layout y of the middle of a line of text that a screen writes at text row `row` in size 16:
// the screens lay texts out on the display's 224 rows, over the window's 384 layout units; a
// size-16 line is 8 rows high there.
constexpr float SampleTextRowMiddle(float row) { return 192.0f - (row + 4.0f) * 384.0f / 224.0f; }
// The middles of a list's lines of text, one a text row.
template <size_t N>
constexpr std::array<float, N> SampleTextRowMiddles(const float (&rows)[N]) {
  std::array<float, N> middles{};
  for (size_t i = 0; i < N; ++i) middles[i] = SampleTextRowMiddle(rows[i]);
  return middles;
}

// The whole screen behind a menu page: part 0 a dark panel, part 1 the page's heading in the box.
void SampleBackdrop(SampleSheet* sheet, const std::string& heading, const float headingBox[4]);
// A list page's row bars on a sheet of rows + 2 joints and rows + 1 parts: part r a bar of white
// ink from `left` to `right` around rowMiddle[r] on joint r + 1, part `rows` the caption under the
// list in `captionBox`, its panel and words (from `captionX`, `scale` texels a letter pixel) drawn
// 64 texels below the part's own cell, where the screen shows it from.
void SampleRowBars(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, float left, float right,
                   const std::string& caption, int captionX, int scale, const float captionBox[4]);
// A list page's mark before each row: part r a quad over (left, right) around rowMiddle[r] on joint
// r + 1, placed at the quad's middle, showing the texels `uv`.
void SampleRowMarks(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, float left, float right,
                    const std::array<int, 4>& uv);
// A list page's digits in each row: parts places r to places r + places - 1 on joint r + 1 (placed at
// jointX), 12 units wide from firstLeft every `step` units, showing the first 32 x 48 digit cell.
void SampleRowDigits(SampleSheet* sheet, const float* rowMiddle, int rows, float rowHalf, int places, float firstLeft,
                     float step, float jointX);
// The menu pages' counters of what is held: the yellow (or gold) orbs, tens in part 1 and ones in
// part 0, part 2 their caption; the blue fragments, part 2 the count over part 0's fixed 4, part 1
// the stroke between, part 3 their caption. Small digits of 24 x 40 texels, on sheets of one joint
// and three or four parts.
void SampleOrbsHeld(SampleSheet* sheet, const float caption[4], const float tens[4], const float ones[4]);
void SampleFragmentsHeld(SampleSheet* sheet, const float caption[4], const float count[4], const float stroke[4],
                         const float of[4]);
// The bytes of a message file of these items: a layout file's text chunk.
std::vector<uint8_t> SampleTextChunk(const std::vector<formats::MessageItem>& items);
// The [file-ids] line that gives a logical file number one pack file in every language.
std::string SampleFixedFileId(int logical, int file);
// The menu pages' message boxes' picture: a dark blue TIM2 picture of its own.
std::vector<uint8_t> SampleWindowPicture();

// A layout file of layouts each given by its sheet: layout i's model in chunk 2i + modelFirst and
// its textures in chunk 2i + (1 - modelFirst), followed by `extra` chunks (message texts,
// pictures) at their places.
struct SampleChunk {
  size_t index;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> SampleLayoutFile(const std::vector<const SampleSheet*>& layouts, bool modelFirst,
                                      const std::vector<SampleChunk>& extra = {});

}  // namespace sample
