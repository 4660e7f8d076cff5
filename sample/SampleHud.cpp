#include "sample/SampleHud.h"

#include <array>

#include "sample/SampleFont.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The sheet: 256 x 256 texels of two colours, transparent (0) and white (1). Digit d lies in the
// 24 x 40 cell the display reads it from; the white block below them fills the gauge's quads.
constexpr int kSheetSize = 256;
constexpr int kDigitCells[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 40}, {24, 40}, {48, 40}, {72, 40}, {96, 40}};
constexpr int kDigitCellWidth = 24;
constexpr int kDigitCellHeight = 40;
constexpr int kBlock[4] = {128, 128, 256, 256};  // left, top, right, bottom
constexpr uint32_t kWhite = 0x80808080u;         // 0xAABBGGRR, alpha 0x80 opaque

Bytes Sheet() {
  test::Tim2Spec picture;
  picture.width = kSheetSize;
  picture.height = kSheetSize;
  picture.imageType = 5;
  picture.clutType = 3;
  picture.clutColours = 256;
  picture.image.assign(static_cast<size_t>(kSheetSize * kSheetSize), 0);
  picture.clut.assign(256 * 4, 0);
  for (int i = 0; i < 4; ++i) picture.clut[4 + i] = static_cast<uint8_t>(kWhite >> (8 * i));
  const auto set = [&picture](int x, int y) { picture.image[static_cast<size_t>(y * kSheetSize + x)] = 1; };
  // A digit's letter pixels are 4 x 4 texels, the letter centred in its cell.
  constexpr int kScale = 4;
  for (int digit = 0; digit < 10; ++digit) {
    const uint8_t* rows = SampleLetterRows(static_cast<uint8_t>('0' + digit));
    const int left = kDigitCells[digit][0] + (kDigitCellWidth - 5 * kScale) / 2;
    const int top = kDigitCells[digit][1] + (kDigitCellHeight - 7 * kScale) / 2;
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if ((rows[row] >> (4 - column) & 1) == 0) continue;
        for (int t = 0; t < kScale * kScale; ++t) set(left + column * kScale + t % kScale, top + row * kScale + t / kScale);
      }
    }
  }
  for (int y = kBlock[1]; y < kBlock[3]; ++y) {
    for (int x = kBlock[0]; x < kBlock[2]; ++x) set(x, y);
  }
  test::PtxSpec package;
  package.pictures.push_back(test::WriteTim2(picture));
  return test::WritePtx(package);
}

// Texture coordinates are 4096 to the sheet's side: 16 a texel.
constexpr int16_t kTexel = 16;

// A quad of part `part`, from (x0, y0) at the bottom left to (x1, y1), on `joint`, showing the
// sheet's texels from (u0, v0) at the top left to (u1, v1).
void SetQuad(test::MdlSpec* model, int part, float x0, float y0, float x1, float y1, int joint, const int uv[4]) {
  test::MdlPartSpec& p = model->parts[static_cast<size_t>(part)];
  p.sphere[0] = (x0 + x1) / 2.0f;
  p.sphere[1] = (y0 + y1) / 2.0f;
  test::MdlMaterialSpec& m = p.materials[0];
  m.positionList = {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}};
  const auto u = [](int texels) { return static_cast<int16_t>(texels * kTexel - (texels == kSheetSize ? 1 : 0)); };
  m.uvList = {{u(uv[0]), u(uv[3])}, {u(uv[2]), u(uv[3])}, {u(uv[0]), u(uv[1])}, {u(uv[2]), u(uv[1])}};
  m.skinList.assign(4, {0, static_cast<uint8_t>(joint * 4), 0, 0});
}

// The middle of the white block, clear of the texture filter's reach into the transparent texels.
constexpr int kWhiteUv[4] = {160, 160, 224, 224};

// A layout model of `joints` joints and `parts` parts, every quad empty and on joint 0.
test::MdlSpec Blank(int joints, int parts) {
  test::MdlSpec model = test::LayoutModelSpec(joints, parts, 0.0f);
  for (int j = 1; j < joints; ++j) model.joints[static_cast<size_t>(j)].translation[0] = 0.0f;
  return model;
}

// The gauge's frame: ten segments on joint 0 and the end cap (part 10) on joint 1, which the
// display moves left by a segment for each missing one. A segment is a thin white rule under the
// bar.
Bytes GaugeFrame() {
  test::MdlSpec model = Blank(2, 11);
  constexpr float kRule = 3.0f;
  const float y = SAMPLE_HUD_GAUGE_Y - 8.0f - kRule;
  for (int part = 0; part < 10; ++part) {
    const float x = SAMPLE_HUD_GAUGE_X + SAMPLE_HUD_SEGMENT * static_cast<float>(part);
    SetQuad(&model, part, x + 1.0f, y, x + SAMPLE_HUD_SEGMENT - 1.0f, y + kRule, 0, kWhiteUv);
  }
  const float end = SAMPLE_HUD_GAUGE_X + SAMPLE_HUD_SEGMENT * 10.0f;
  SetQuad(&model, 10, end, y, end + 4.0f, SAMPLE_HUD_GAUGE_Y + 8.0f, 1, kWhiteUv);
  return test::WriteModel(model).bytes;
}

// A bar of the gauge (the vitality and its lag): joint 1 at the gauge's left end, whose x scale is
// the share of a row of 10,000; the quad a full row long.
Bytes GaugeBar() {
  test::MdlSpec model = Blank(2, 1);
  model.joints[1].translation[0] = SAMPLE_HUD_GAUGE_X;
  model.joints[1].translation[1] = SAMPLE_HUD_GAUGE_Y;
  SetQuad(&model, 0, SAMPLE_HUD_GAUGE_X, SAMPLE_HUD_GAUGE_Y - 6.0f, SAMPLE_HUD_GAUGE_X + 10.0f * SAMPLE_HUD_SEGMENT,
          SAMPLE_HUD_GAUGE_Y + 6.0f, 1, kWhiteUv);
  return test::WriteModel(model).bytes;
}

// The orb count: six digits from the last (part 0) leftwards, each showing digit 0's cell, which
// the display moves to the digit's.
Bytes OrbDigits() {
  test::MdlSpec model = Blank(2, 6);
  const int cell[4] = {0, 0, kDigitCellWidth, kDigitCellHeight};
  for (int part = 0; part < 6; ++part) {
    const float x = SAMPLE_HUD_ORB_X - SAMPLE_HUD_DIGIT_WIDTH * static_cast<float>(part);
    SetQuad(&model, part, x - SAMPLE_HUD_DIGIT_WIDTH / 2.0f, SAMPLE_HUD_ORB_Y - SAMPLE_HUD_DIGIT_HEIGHT / 2.0f,
            x + SAMPLE_HUD_DIGIT_WIDTH / 2.0f, SAMPLE_HUD_ORB_Y + SAMPLE_HUD_DIGIT_HEIGHT / 2.0f, 0, cell);
  }
  return test::WriteModel(model).bytes;
}

}  // namespace

std::vector<uint8_t> SampleHudFile() {
  // Every chunk the display screens read, with empty quads; then the sample's own pieces.
  std::vector<Bytes> chunks = test::HudChunks(-1, 0.0f);
  chunks[0] = Sheet();
  chunks[1] = OrbDigits();
  chunks[4] = GaugeFrame();
  chunks[5] = GaugeBar();
  return test::LayoutPackage(chunks);
}

}  // namespace sample
