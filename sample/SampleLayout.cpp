/*
 * Draws words into pictures of colour indices and turns those pictures into texture packages and
 * layout models. SampleLines sizes a patch for each line, sets the patches out in rows, then draws
 * them and points one quad at each. Drawing ends in Fill, which overwrites what is there, so a
 * panel has to go in before its words. Picture rows run down while layout y runs up; SampleQuad
 * makes the turn between them.
 */
#include "sample/SampleLayout.h"

#include <algorithm>

#include "sample/SampleFont.h"
#include "formats/LayoutFile.h"
#include "formats/Tim2Writer.h"

namespace sample {

// A character without letter rows is skipped but keeps its place, as the position comes from i.
// Nine rows are drawn, two more than the seven that callers centre on.
void SamplePicture::Write(int x, int y, const std::string& text, int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = SampleLetterRows(static_cast<uint8_t>(text[i]));
    if (rows == nullptr) continue;
    const int left = x + static_cast<int>(i) * 6 * scale;
    for (int row = 0; row < 9; ++row) {
      for (int column = 0; column < 5; ++column) {
        if ((rows[row] >> (4 - column) & 1) == 0) continue;
        Fill(left + column * scale, y + row * scale, left + (column + 1) * scale, y + (row + 1) * scale, SAMPLE_INK);
      }
    }
  }
}

// right and bottom are exclusive. A box partly or wholly outside is cut to the picture, so callers
// need no bounds checks.
void SamplePicture::Fill(int left, int top, int right, int bottom, uint8_t index) {
  for (int v = std::max(top, 0); v < std::min(bottom, height); ++v) {
    for (int u = std::max(left, 0); u < std::min(right, width); ++u) pixels[static_cast<size_t>(v * width + u)] = index;
  }
}

void SampleWriteInCell(SamplePicture* picture, int left, int top, char letter) {
  // A letter body of 5 x 7 pixels is 20 x 28 texels here, so it starts 2 in and 6 down.
  picture->Write(left + (SAMPLE_DIGIT_CELL_WIDTH - 5 * SAMPLE_DIGIT_SCALE) / 2, top + (SAMPLE_DIGIT_CELL_HEIGHT - 7 * SAMPLE_DIGIT_SCALE) / 2,
                 std::string(1, letter), SAMPLE_DIGIT_SCALE);
}

void SampleWriteDigitCells(SamplePicture* picture) {
  for (int digit = 0; digit < 10; ++digit) {
    SampleWriteInCell(picture, SAMPLE_DIGIT_CELL_WIDTH * (digit % 5), SAMPLE_DIGIT_CELL_HEIGHT * (digit / 5), static_cast<char>('0' + digit));
  }
}

std::vector<uint8_t> SampleTexture(const SamplePicture& picture, uint32_t panel, uint32_t clear) {
  // The order must match SAMPLE_CLEAR, SAMPLE_INK and SAMPLE_PANEL.
  return SampleTexture(picture, std::vector<uint32_t>{clear, 0x80808080u, panel});
}

std::vector<uint8_t> SampleTexture(const SamplePicture& picture, const std::vector<uint32_t>& colours) {
  formats::Tim2Spec tim;
  tim.width = static_cast<uint16_t>(picture.width);
  tim.height = static_cast<uint16_t>(picture.height);
  tim.imageType = 5;
  tim.clutType = 3;
  tim.clutColours = 256;
  tim.image = picture.pixels;
  tim.clut.assign(256 * 4, 0);
  for (size_t c = 0; c < colours.size() && c < 256; ++c) {
    // Low byte first: 0x80502010 is stored as 10 20 50 80. Entries without a colour stay zero, and
    // colours past 256 are dropped.
    for (size_t i = 0; i < 4; ++i) tim.clut[4 * c + i] = static_cast<uint8_t>(colours[c] >> (8 * i));
  }
  formats::PtxSpec package;
  package.pictures.push_back(formats::WriteTim2(tim));
  return formats::WritePtx(package);
}

formats::MdlSpec SampleBlankLayout(int joints, int parts) {
  formats::MdlSpec model = formats::LayoutModelSpec(joints, parts, 0.0f);
  for (int j = 1; j < joints; ++j) model.joints[static_cast<size_t>(j)].translation[0] = 0.0f;
  return model;
}

void SampleQuad(formats::MdlSpec* model, int part, const float box[4], int joint, const int uv[4], int width, int height) {
  formats::MdlPartSpec& p = model->parts[static_cast<size_t>(part)];
  p.sphere[0] = (box[0] + box[2]) / 2.0f;
  p.sphere[1] = (box[1] + box[3]) / 2.0f;
  formats::MdlMaterialSpec& m = p.materials[0];
  m.positionList = {{box[0], box[1], 0.0f}, {box[2], box[1], 0.0f}, {box[0], box[3], 0.0f}, {box[2], box[3], 0.0f}};
  // Texture coordinates are 4096 to the picture's side; its far edge is the last one below.
  const auto at = [](int texels, int side) { return static_cast<int16_t>(std::min(texels * 4096 / side, 4095)); };
  // Half of a 256 texel side gives 2048; the full side gives 4096, cut to 4095.
  const int16_t u0 = at(uv[0], width);
  const int16_t u1 = at(uv[2], width);
  const int16_t v0 = at(uv[1], height);
  const int16_t v1 = at(uv[3], height);
  // Same corner order as the positions, bottom pair first, so v1, the patch's lower edge in the
  // picture, comes before v0.
  m.uvList = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
  // joint * 4 is kept in a byte, which holds joints up to 63.
  m.skinList.assign(4, {0, static_cast<uint8_t>(joint * 4), 0, 0});
}

SampleTextLayout SampleLines(const std::vector<SampleLine>& lines, bool panel, int joints, int parts, uint32_t panelColour) {
  // Each line's patch has the shape of its box and holds its words with a letter's margin; the
  // patches lie in rows across the picture, a few texels apart so that the filter keeps them apart.
  constexpr int kGap = 4;
  struct Patch {
    int left, top, width, height;
  };
  std::vector<Patch> patches;
  int pictureWidth = 256;
  for (const SampleLine& line : lines) {
    // The box needs a width and a height above zero, as this line and the patch height below
    // divide by them.
    const float aspect = (line.box[2] - line.box[0]) / (line.box[3] - line.box[1]);
    const int wide = static_cast<int>(line.words.size()) * 6 * line.scale + line.scale;
    int height = 9 * line.scale;
    // Four letters at scale 3 need 75 texels; in a box twice as wide as high, 27 rows ask for only
    // 54, so the patch becomes 75 x 37.
    const int width = std::max(wide, static_cast<int>(static_cast<float>(height) * aspect));
    height = std::max(1, static_cast<int>(static_cast<float>(width) / aspect));
    patches.push_back({0, 0, width, height});
    while (pictureWidth < width + 2 * kGap) pictureWidth *= 2;
  }
  int x = kGap;
  int y = kGap;
  int rowHeight = 0;
  for (Patch& patch : patches) {
    // A fresh row has room for any patch, since the picture was widened to the widest one and two
    // gaps.
    if (x + patch.width + kGap > pictureWidth) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    patch.left = x;
    patch.top = y;
    x += patch.width + kGap;
    rowHeight = std::max(rowHeight, patch.height);
  }
  int pictureHeight = 8;
  while (pictureHeight < y + rowHeight + kGap) pictureHeight *= 2;

  SamplePicture picture(pictureWidth, pictureHeight);
  formats::MdlSpec model = SampleBlankLayout(joints, std::max(parts, static_cast<int>(lines.size())));
  for (size_t i = 0; i < lines.size(); ++i) {
    const SampleLine& line = lines[i];
    const Patch& p = patches[i];
    if (panel) picture.Fill(p.left, p.top, p.left + p.width, p.top + p.height, SAMPLE_PANEL);
    const int wide = static_cast<int>(line.words.size()) * 6 * line.scale + line.scale;
    const int indent = line.flushLeft ? 0 : (p.width - wide) / 2;
    // The added scale is the left margin; the last letter's blank sixth column makes the right
    // one.
    picture.Write(p.left + indent + line.scale, p.top + (p.height - 7 * line.scale) / 2, line.words, line.scale);
    const int uv[4] = {p.left, p.top, p.left + p.width, p.top + p.height};
    SampleQuad(&model, static_cast<int>(i), line.box, line.joint, uv, pictureWidth, pictureHeight);
    model.parts[i].flags |= line.partFlags;
  }
  return {SampleTexture(picture, panelColour), formats::WriteModel(model).bytes};
}

}  // namespace sample
