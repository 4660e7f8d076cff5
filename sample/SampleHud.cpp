#include "sample/SampleHud.h"

#include <string>

#include "sample/SampleLayout.h"
#include "tests/support/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The sheet: 256 x 256 texels. Digit d lies in the 24 x 40 cell the display reads it from, its
// letter pixels 4 texels square, centred; the white block below them fills the gauge's quads.
constexpr int kSheetSize = 256;
constexpr int kDigitCells[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 40}, {24, 40}, {48, 40}, {72, 40}, {96, 40}};
constexpr int kDigitCellWidth = 24;
constexpr int kDigitCellHeight = 40;
constexpr int kDigitScale = 4;

Bytes Sheet() {
  SamplePicture sheet(kSheetSize, kSheetSize);
  for (int digit = 0; digit < 10; ++digit) {
    sheet.Write(kDigitCells[digit][0] + (kDigitCellWidth - 5 * kDigitScale) / 2,
                kDigitCells[digit][1] + (kDigitCellHeight - 7 * kDigitScale) / 2, std::string(1, static_cast<char>('0' + digit)),
                kDigitScale);
  }
  sheet.Fill(128, 128, 256, 256, SAMPLE_INK);
  return SampleTexture(sheet);
}

// The middle of the white block, clear of the texture filter's reach into the clear texels.
constexpr int kWhiteUv[4] = {160, 160, 224, 224};

void SetQuad(test::MdlSpec* model, int part, float x0, float y0, float x1, float y1, int joint, const int uv[4]) {
  const float box[4] = {x0, y0, x1, y1};
  SampleQuad(model, part, box, joint, uv, kSheetSize, kSheetSize);
}

// The gauge's frame: ten segments on joint 0 and the end cap (part 10) on joint 1, which the
// display moves left by a segment for each missing one. A segment is a thin white rule under the
// bar.
Bytes GaugeFrame() {
  test::MdlSpec model = SampleBlankLayout(2, 11);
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
  test::MdlSpec model = SampleBlankLayout(2, 1);
  model.joints[1].translation[0] = SAMPLE_HUD_GAUGE_X;
  model.joints[1].translation[1] = SAMPLE_HUD_GAUGE_Y;
  SetQuad(&model, 0, SAMPLE_HUD_GAUGE_X, SAMPLE_HUD_GAUGE_Y - 6.0f, SAMPLE_HUD_GAUGE_X + 10.0f * SAMPLE_HUD_SEGMENT,
          SAMPLE_HUD_GAUGE_Y + 6.0f, 1, kWhiteUv);
  return test::WriteModel(model).bytes;
}

// The orb count: six digits from the last (part 0) leftwards, each showing digit 0's cell, which
// the display moves to the digit's.
Bytes OrbDigits() {
  test::MdlSpec model = SampleBlankLayout(2, 6);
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
