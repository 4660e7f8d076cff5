#include "sample/SampleTitle.h"

#include <string>

#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The screen's nine layouts, each a texture package and a layout model in the chunks the screen
// reads; the two character pictures (layouts 4 and 5) have two joints and a motion package each.
constexpr int kLayouts = 9;
constexpr int kTextureChunk[kLayouts] = {0, 2, 4, 6, 8, 11, 14, 16, 18};
constexpr int kPictureMotionChunk[2] = {10, 13};
constexpr int kPictureJoints = 2;
constexpr float kPictureMotionFrames = 20.0f;

// The row the menu and the questions that take its place are drawn in.
constexpr float kRowBottom = -80.0f;
constexpr float kRowTop = -56.0f;
// The variant question's row, below it: the items mode's answers stay shown above it.
constexpr float kVariantBottom = -110.0f;
constexpr float kVariantTop = -86.0f;

SampleLine Line(const std::string& words, float left, float bottom, float right, float top, int scale = 3) {
  SampleLine line{words, {left, bottom, right, top}, scale, 0};
  return line;
}

SampleLine Boxed(const std::string& words, const float box[4], int scale = 3) { return Line(words, box[0], box[1], box[2], box[3], scale); }

// Every layout's lines, and whether they stand on the panel colour.
struct LayoutLines {
  std::vector<SampleLine> lines;
  bool panel;
  int parts;
};

std::vector<LayoutLines> Layouts() {
  std::vector<LayoutLines> layouts(kLayouts);
  // 0: the backdrop, the program's name and its edition, drawn behind everything.
  layouts[0] = {{Boxed("GRAVEMOURN 3", SAMPLE_TITLE_NAME_BOX), Line("SPECIAL EDITION", -110.0f, 60.0f, 110.0f, 80.0f, 2)}, true, 2};
  // 1: the main menu, part k the entry k.
  for (int entry = 0; entry < 4; ++entry) {
    layouts[1].lines.push_back(Boxed(SAMPLE_TITLE_MENU_WORDS[entry], SAMPLE_TITLE_MENU_BOXES[entry]));
  }
  layouts[1].parts = 4;
  // 2: the items mode: part 0 the items earned in play (value 1), part 1 every item owned (0).
  layouts[2] = {{Line("EARN ITEMS", -180.0f, kRowBottom, -28.0f, kRowTop), Line("ALL ITEMS", 30.0f, kRowBottom, 167.0f, kRowTop)}, false, 2};
  // 3: parts 0 and 1 the difficulty modes 0 and 1; part 2 the assist question's heading, parts
  // 3 and 4 its answers on and off; parts 5 and 6 the variants 0 and 1.
  layouts[3] = {{Line("EASY", -120.0f, kRowBottom, -50.0f, kRowTop), Line("NORMAL", 30.0f, kRowBottom, 130.0f, kRowTop),
                 Line("AUTOMATIC", -50.0f, -50.0f, 50.0f, -34.0f, 2), Line("ON", -100.0f, kRowBottom, -64.0f, kRowTop),
                 Line("OFF", 40.0f, kRowBottom, 92.0f, kRowTop), Line("STANDARD", -190.0f, kVariantBottom, -56.0f, kVariantTop),
                 Line("VARIANT", 40.0f, kVariantBottom, 157.0f, kVariantTop)},
                false, 7};
  // 4 and 5: the main character's and the rival's pictures.
  layouts[4] = {{Line("HERO", -200.0f, -30.0f, -60.0f, 40.0f, 4)}, true, 1};
  layouts[5] = {{Line("RIVAL", 60.0f, -30.0f, 200.0f, 40.0f, 4)}, true, 1};
  // 6: part 0 the keys' line, always shown; parts 2 and 3 the marks under the main character and
  // the rival while one is chosen.
  layouts[6] = {{Boxed(SAMPLE_TITLE_GUIDE_WORDS, SAMPLE_TITLE_GUIDE_BOX, 2), Line("", 0.0f, 0.0f, 1.0f, 1.0f),
                 Line("^", -138.0f, -50.0f, -122.0f, -34.0f, 2), Line("^", 122.0f, -50.0f, 138.0f, -34.0f, 2)},
                false, 4};
  // 7 and 8: the rival's and the main character's captions, in the menu's row.
  layouts[7] = {{Line("PLAY THE RIVAL", -130.0f, kRowBottom, 130.0f, kRowTop)}, false, 1};
  layouts[8] = {{Line("PLAY THE HERO", -121.0f, kRowBottom, 121.0f, kRowTop)}, false, 1};
  return layouts;
}

}  // namespace

std::vector<uint8_t> SampleTitleFile() {
  std::vector<Bytes> chunks(20);
  const std::vector<LayoutLines> layouts = Layouts();
  for (int layout = 0; layout < kLayouts; ++layout) {
    const bool picture = layout == 4 || layout == 5;
    const SampleTextLayout text =
        SampleLines(layouts[layout].lines, layouts[layout].panel, picture ? kPictureJoints : 1, layouts[layout].parts);
    chunks[kTextureChunk[layout]] = text.texture;
    chunks[kTextureChunk[layout] + 1] = text.model;
    if (picture) chunks[kPictureMotionChunk[layout - 4]] = formats::PackageOfItems({formats::LayoutMotion(kPictureMotionFrames)});
  }
  return formats::PackageOfItems(chunks);
}

}  // namespace sample
