#include "sample/SampleContinue.h"

#include <array>
#include <string>

#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 128;
// The count's digits: digit d in the 24 x 40 cell from (24 (d mod 5), 76 (d div 5)), the cells the
// dialog moves its digits' windows to.
constexpr int kDigitRowStep = 76;
// A block of one colour, shown from its middle so that the texture filter never reaches the
// texels around it.
constexpr int kBlockLeft = 160;
constexpr int kBlockSide = 32;
constexpr int kBlockInset = 8;
// The panel's half-clear dark blue (0xAABBGGRR); the dialog fades it in up to half its alpha.
constexpr uint32_t kBackdropColour = 0x80502010u;
constexpr uint32_t kOrbColour = 0x8010A0E0u;  // a yellow orb

// The texels of the block from `top`, its margin left out.
std::array<int, 4> BlockUv(int top) {
  return {kBlockLeft + kBlockInset, top + kBlockInset, kBlockLeft + kBlockSide - kBlockInset, top + kBlockSide - kBlockInset};
}

void Quad(formats::MdlSpec* model, int part, const std::array<float, 4>& box, const std::array<int, 4>& uv) {
  SampleQuad(model, part, box.data(), 0, uv.data(), kPictureWidth, kPictureHeight);
}

// Layout 0: the backdrop (part 0) and the count's tens and ones (parts 1 and 2), each showing
// digit 0's cell.
void Backdrop(std::vector<Bytes>* chunks) {
  SamplePicture picture(kPictureWidth, kPictureHeight);
  for (int digit = 0; digit < 10; ++digit) {
    SampleWriteInCell(&picture, SAMPLE_DIGIT_CELL_WIDTH * (digit % 5), kDigitRowStep * (digit / 5), static_cast<char>('0' + digit));
  }
  picture.Fill(kBlockLeft, 0, kBlockLeft + kBlockSide, kBlockSide, SAMPLE_PANEL);
  formats::MdlSpec model = SampleBlankLayout(1, 3);
  Quad(&model, 0, {-240.0f, -150.0f, 240.0f, 100.0f}, BlockUv(0));
  const std::array<int, 4> zero = {0, 0, SAMPLE_DIGIT_CELL_WIDTH, SAMPLE_DIGIT_CELL_HEIGHT};
  Quad(&model, 1, {SAMPLE_CONTINUE_TENS_BOX[0], SAMPLE_CONTINUE_TENS_BOX[1], SAMPLE_CONTINUE_TENS_BOX[2], SAMPLE_CONTINUE_TENS_BOX[3]}, zero);
  Quad(&model, 2, {SAMPLE_CONTINUE_ONES_BOX[0], SAMPLE_CONTINUE_ONES_BOX[1], SAMPLE_CONTINUE_ONES_BOX[2], SAMPLE_CONTINUE_ONES_BOX[3]}, zero);
  (*chunks)[0] = formats::WriteModel(model).bytes;
  (*chunks)[1] = SampleTexture(picture, kBackdropColour);
}

// Layout 1, on five joints: the orb panel: a dark block (part 0) with the orb (part 1), the
// count's caption (part 2) and the white flash of the panel closing (part 3). The panel draws in
// front of the backdrop's layout, which holds the count's digits: its block stays left of them.
void OrbPanel(std::vector<Bytes>* chunks) {
  constexpr uint8_t kOrb = 3;
  SamplePicture picture(kPictureWidth, kPictureHeight);
  picture.Fill(kBlockLeft, 0, kBlockLeft + kBlockSide, kBlockSide, SAMPLE_PANEL);
  picture.Fill(kBlockLeft, 40, kBlockLeft + kBlockSide, 40 + kBlockSide, kOrb);
  picture.Fill(kBlockLeft, 80, kBlockLeft + kBlockSide, 80 + kBlockSide, SAMPLE_INK);
  picture.Write(4, 4, "ORBS", 3);
  formats::MdlSpec model = SampleBlankLayout(5, 4);
  Quad(&model, 0, {-100.0f, 35.0f, -24.0f, 85.0f}, BlockUv(0));
  Quad(&model, 1, {-80.0f, 42.0f, -44.0f, 78.0f}, BlockUv(40));
  const float* caption = SAMPLE_CONTINUE_ORBS_CAPTION_BOX;
  Quad(&model, 2, {caption[0], caption[1], caption[2], caption[3]}, {0, 0, 4 + 4 * 6 * 3, 4 + 9 * 3});
  Quad(&model, 3, {-80.0f, 42.0f, -44.0f, 78.0f}, BlockUv(80));
  (*chunks)[2] = formats::WriteModel(model).bytes;
  (*chunks)[3] = SampleTexture(picture, {0, 0x80808080u, 0x80301810u, kOrbColour});
}

// Layout 2: the gold orb's question (part 0) with its YES and NO (4, 5), the menu's rows (1 to 3)
// and the YES and NO of each row (6 and 7, 8 and 9, 10 and 11). The question stands on the first
// row's line: the dialog shows either.
void Words(std::vector<Bytes>* chunks) {
  const auto row = [](int r, const std::string& words, float left, float right) {
    SampleLine line{words, {}, 3, 0};
    const SampleContinueBox at = SampleContinueRowBox(r, left, right);
    for (int i = 0; i < 4; ++i) line.box[i] = at.box[i];
    line.flushLeft = true;
    return line;
  };
  const auto yes = [&row](int r) { return row(r, "YES", SAMPLE_CONTINUE_YES_LEFT, SAMPLE_CONTINUE_YES_RIGHT); };
  const auto no = [&row](int r) { return row(r, "NO", SAMPLE_CONTINUE_NO_LEFT, SAMPLE_CONTINUE_NO_RIGHT); };
  std::vector<SampleLine> lines = {row(0, "USE A GOLD ORB?", SAMPLE_CONTINUE_ROW_LEFT, SAMPLE_CONTINUE_ROW_RIGHT)};
  for (int r = 0; r < 3; ++r) lines.push_back(row(r, SAMPLE_CONTINUE_ROWS[r], SAMPLE_CONTINUE_ROW_LEFT, SAMPLE_CONTINUE_ROW_RIGHT));
  lines.push_back(yes(0));
  lines.push_back(no(0));
  for (int r = 0; r < 3; ++r) {
    lines.push_back(yes(r));
    lines.push_back(no(r));
  }
  // Part 12, which the dialog never hides: the keys' line.
  const float* keys = SAMPLE_CONTINUE_KEYS_BOX;
  lines.push_back(SampleLine{SAMPLE_CONTINUE_KEYS_WORDS, {keys[0], keys[1], keys[2], keys[3]}, 2, 0});
  const SampleTextLayout text = SampleLines(lines, true);
  (*chunks)[4] = text.model;
  (*chunks)[5] = text.texture;
}

}  // namespace

std::vector<uint8_t> SampleContinueSmokeFile() {
  // Soft grey bands across a picture that repeats as the dialog scrolls it, over the whole screen.
  constexpr int kSide = 64;
  SamplePicture picture(kSide, kSide, SAMPLE_INK);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if ((x + 2 * y) % 32 < 12) picture.pixels[static_cast<size_t>(y * kSide + x)] = SAMPLE_PANEL;
    }
  }
  formats::MdlSpec model = SampleBlankLayout(1, 1);
  const float screen[4] = {-256.0f, -224.0f, 256.0f, 224.0f};
  const int whole[4] = {0, 0, kSide, kSide};
  SampleQuad(&model, 0, screen, 0, whole, kSide, kSide);
  return formats::PackageOfItems({formats::WriteModel(model).bytes, SampleTexture(picture, {0, 0x80404040u, 0x80606060u})});
}

std::vector<uint8_t> SampleContinueFile() {
  std::vector<Bytes> chunks(7);
  Backdrop(&chunks);
  OrbPanel(&chunks);
  Words(&chunks);
  chunks[6] = formats::LayoutMotion(80.0f);
  return formats::PackageOfItems(chunks);
}

}  // namespace sample
