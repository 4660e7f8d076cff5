#include "sample/SampleHud.h"

#include <cmath>
#include <string>

#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// A texel window of a picture: left, top, right, bottom.
using Window = int[4];

// ---- the sheet ----

// The sheet: 256 x 256 texels. Digit d lies in the 24 x 40 cell the display reads it from, its
// letter pixels 4 texels square, centred; the colon and the slash in two more cells beside them;
// below them an orb's ring and disc; the white block fills the gauges' quads.
constexpr int kSheetSize = 256;
constexpr int kDigitCellWidth = SAMPLE_DIGIT_CELL_WIDTH;
constexpr int kDigitCellHeight = SAMPLE_DIGIT_CELL_HEIGHT;
constexpr int kDigitScale = SAMPLE_DIGIT_SCALE;
constexpr int kColonCell[2] = {120, 0};
constexpr int kSlashCell[2] = {144, 0};
constexpr int kOrbCell = 32;
constexpr int kRingCell[2] = {0, 96};
constexpr int kDiscCell[2] = {32, 96};

// The middle of the white block, clear of the texture filter's reach into the clear texels.
constexpr Window kWhiteUv = {160, 160, 224, 224};

// A disc (inner 0) or a ring of the cell's size about its middle, radii in texels.
void DrawRound(SamplePicture* picture, int left, int top, float outer, float inner) {
  const float middle = kOrbCell / 2.0f;
  for (int v = 0; v < kOrbCell; ++v) {
    for (int u = 0; u < kOrbCell; ++u) {
      const float r = std::hypot(static_cast<float>(u) + 0.5f - middle, static_cast<float>(v) + 0.5f - middle);
      if (r <= outer && r >= inner) picture->Fill(left + u, top + v, left + u + 1, top + v + 1, SAMPLE_INK);
    }
  }
}

Bytes Sheet() {
  SamplePicture sheet(kSheetSize, kSheetSize);
  SampleWriteDigitCells(&sheet);
  SampleWriteInCell(&sheet, kColonCell[0], kColonCell[1], ':');
  SampleWriteInCell(&sheet, kSlashCell[0], kSlashCell[1], '/');
  // The ring's outer edge reaches the quad's edge; the disc fills the ring's inside.
  DrawRound(&sheet, kRingCell[0], kRingCell[1], 15.5f, 11.0f);
  DrawRound(&sheet, kDiscCell[0], kDiscCell[1], 15.5f, 0.0f);
  sheet.Fill(128, 128, 256, 256, SAMPLE_INK);
  return SampleTexture(sheet);
}

// A part's blend mode in its file flags (low four bits): 1 mixes by the part's alpha, which the
// display changes to fade its pieces.
constexpr uint32_t kBlendByAlpha = 1;

void SetQuad(formats::MdlSpec* model, int part, float x0, float y0, float x1, float y1, int joint, const int uv[4],
             int width = kSheetSize, int height = kSheetSize) {
  const float box[4] = {x0, y0, x1, y1};
  SampleQuad(model, part, box, joint, uv, width, height);
  model->parts[static_cast<size_t>(part)].flags |= kBlendByAlpha;
}

// A quad of `width` x `height` units about (x, y).
void SetQuadAt(formats::MdlSpec* model, int part, float x, float y, float width, float height, int joint, const int uv[4],
               int pictureWidth = kSheetSize, int pictureHeight = kSheetSize) {
  SetQuad(model, part, x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f, joint, uv, pictureWidth,
          pictureHeight);
}

// A digit of the sheet's size about (x, y), showing digit 0's cell, which the display moves to
// the digit's.
void SetDigitQuad(formats::MdlSpec* model, int part, float x, float y, int joint) {
  const Window cell = {0, 0, kDigitCellWidth, kDigitCellHeight};
  SetQuadAt(model, part, x, y, SAMPLE_HUD_DIGIT_WIDTH, SAMPLE_HUD_DIGIT_HEIGHT, joint, cell);
}

// ---- vitality and red orbs ----

// The gauge's frame: ten segments on joint 0 and the end cap (part 10) on joint 1, which the
// display moves left by a segment for each missing one. A segment is a thin white rule under the
// bar.
Bytes GaugeFrame() {
  formats::MdlSpec model = SampleBlankLayout(2, 11);
  constexpr float kRule = 3.0f;
  const float y = SAMPLE_HUD_GAUGE_Y - 8.0f - kRule;
  for (int part = 0; part < 10; ++part) {
    const float x = SAMPLE_HUD_GAUGE_X + SAMPLE_HUD_SEGMENT * static_cast<float>(part);
    SetQuad(&model, part, x + 1.0f, y, x + SAMPLE_HUD_SEGMENT - 1.0f, y + kRule, 0, kWhiteUv);
  }
  const float end = SAMPLE_HUD_GAUGE_X + SAMPLE_HUD_SEGMENT * 10.0f;
  SetQuad(&model, 10, end, y, end + 4.0f, SAMPLE_HUD_GAUGE_Y + 8.0f, 1, kWhiteUv);
  return formats::WriteModel(model).bytes;
}

// A bar of the gauge (the vitality and its lag): joint 1 at the gauge's left end, whose x scale is
// the share of a row of 10,000; the quad a full row long.
Bytes GaugeBar() {
  formats::MdlSpec model = SampleBlankLayout(2, 1);
  model.joints[1].translation[0] = SAMPLE_HUD_GAUGE_X;
  model.joints[1].translation[1] = SAMPLE_HUD_GAUGE_Y;
  SetQuad(&model, 0, SAMPLE_HUD_GAUGE_X, SAMPLE_HUD_GAUGE_Y - 6.0f, SAMPLE_HUD_GAUGE_X + 10.0f * SAMPLE_HUD_SEGMENT,
          SAMPLE_HUD_GAUGE_Y + 6.0f, 1, kWhiteUv);
  return formats::WriteModel(model).bytes;
}

// The orb count: six digits from the last (part 0) leftwards.
Bytes OrbDigits() {
  formats::MdlSpec model = SampleBlankLayout(2, 6);
  for (int part = 0; part < 6; ++part) {
    SetDigitQuad(&model, part, SAMPLE_HUD_ORB_X - SAMPLE_HUD_DIGIT_WIDTH * static_cast<float>(part), SAMPLE_HUD_ORB_Y, 0);
  }
  return formats::WriteModel(model).bytes;
}

// ---- transformation gauge ----

float OrbX(int orb) { return SAMPLE_HUD_DF_X + SAMPLE_HUD_DF_PITCH * static_cast<float>(orb); }

// Part 0 the decoration, parts 1-10 the orbs' discs, parts 11-20 their rings.
Bytes DreadfireGauge() {
  formats::MdlSpec model = SampleBlankLayout(1, 21);
  SetQuad(&model, 0, SAMPLE_HUD_DF_RULE_X - 1.5f, SAMPLE_HUD_DF_Y - SAMPLE_HUD_DF_SIZE / 2.0f, SAMPLE_HUD_DF_RULE_X + 1.5f,
          SAMPLE_HUD_DF_Y + SAMPLE_HUD_DF_SIZE / 2.0f, 0, kWhiteUv);
  const Window ring = {kRingCell[0], kRingCell[1], kRingCell[0] + kOrbCell, kRingCell[1] + kOrbCell};
  // The disc's quad is cut to its size so that its picture's edge stays inside the ring.
  const Window disc = {kDiscCell[0], kDiscCell[1], kDiscCell[0] + kOrbCell, kDiscCell[1] + kOrbCell};
  for (int orb = 0; orb < 10; ++orb) {
    SetQuadAt(&model, 1 + orb, OrbX(orb), SAMPLE_HUD_DF_Y, SAMPLE_HUD_DF_FILL, SAMPLE_HUD_DF_FILL, 0, disc);
    SetQuadAt(&model, 11 + orb, OrbX(orb), SAMPLE_HUD_DF_Y, SAMPLE_HUD_DF_SIZE, SAMPLE_HUD_DF_SIZE, 0, ring);
  }
  return formats::WriteModel(model).bytes;
}

// The aura's picture: slanted stripes of the panel colour, a whole number of them across, so the
// display's scroll of the texture wraps without a seam.
constexpr int kAuraSize = 32;
constexpr uint32_t kAuraColour = 0x80104080u;

Bytes AuraTexture() {
  SamplePicture picture(kAuraSize, kAuraSize);
  for (int v = 0; v < kAuraSize; ++v) {
    for (int u = 0; u < kAuraSize; ++u) {
      if ((u + v) % 8 < 3) picture.Fill(u, v, u + 1, v + 1, SAMPLE_PANEL);
    }
  }
  return SampleTexture(picture, kAuraColour);
}

// The aura: a glow over each orb (parts 0-9), drawn from the striped picture.
Bytes Aura() {
  formats::MdlSpec model = SampleBlankLayout(1, 10);
  const Window all = {0, 0, kAuraSize, kAuraSize};
  for (int orb = 0; orb < 10; ++orb) {
    SetQuadAt(&model, orb, OrbX(orb), SAMPLE_HUD_DF_Y, SAMPLE_HUD_DF_PITCH, SAMPLE_HUD_DF_SIZE + 6.0f, 0, all, kAuraSize,
              kAuraSize);
  }
  return formats::WriteModel(model).bytes;
}

// The charge overlay: a ring over each orb (parts 0-9) on joint 1 in the middle of the row, which
// the display scales for its burst; joints 2-7 follow it and carry nothing.
Bytes ChargeOverlay() {
  formats::MdlSpec model = SampleBlankLayout(8, 10);
  model.joints[1].translation[0] = (OrbX(0) + OrbX(9)) / 2.0f;
  model.joints[1].translation[1] = SAMPLE_HUD_DF_Y;
  const Window ring = {kRingCell[0], kRingCell[1], kRingCell[0] + kOrbCell, kRingCell[1] + kOrbCell};
  for (int orb = 0; orb < 10; ++orb) {
    SetQuadAt(&model, orb, OrbX(orb), SAMPLE_HUD_DF_Y, SAMPLE_HUD_DF_SIZE + 4.0f, SAMPLE_HUD_DF_SIZE + 4.0f, 1, ring);
  }
  return formats::WriteModel(model).bytes;
}

// ---- style icon ----

// An icon's picture: the framed digit (icon + 1) in the top 64 x 64, a white block below.
constexpr int kIconSize = 64;
constexpr int kIconHeight = 80;
constexpr Window kIconWhiteUv = {16, 68, 48, 76};
// The panel behind the digit: a dark grey (0xAABBGGRR), apart from the sword blade's blue.
constexpr uint32_t kIconPanel = 0x80303030u;

Bytes StyleIconTexture(int icon) {
  SamplePicture picture(kIconSize, kIconHeight);
  constexpr int kFrame = 4;
  picture.Fill(0, 0, kIconSize, kIconSize, SAMPLE_INK);
  picture.Fill(kFrame, kFrame, kIconSize - kFrame, kIconSize - kFrame, SAMPLE_PANEL);
  constexpr int kScale = 5;
  // The digit in ink on the panel.
  picture.Write((kIconSize - 5 * kScale) / 2, (kIconSize - 7 * kScale) / 2, std::string(1, static_cast<char>('1' + icon)),
                kScale);
  picture.Fill(0, kIconSize, kIconSize, kIconHeight, SAMPLE_INK);
  return SampleTexture(picture, kIconPanel);
}

// Icons 0-3: parts 0-9 the experience segments, part 10 the icon, parts 11-13 the level pips.
// Icons 4 and 5: part 0 the icon, parts 1 and 2 its two lamps (in the pips' places); the other
// parts are empty.
Bytes StyleIcon(int icon) {
  formats::MdlSpec model = SampleBlankLayout(1, 14);
  const Window face = {0, 0, kIconSize, kIconSize};
  const auto pip = [&](int part, int n) {
    SetQuadAt(&model, part, SAMPLE_HUD_PIP_X + SAMPLE_HUD_PIP_PITCH * static_cast<float>(n), SAMPLE_HUD_PIP_Y,
              SAMPLE_HUD_PIP_SIZE, SAMPLE_HUD_PIP_SIZE, 0, kIconWhiteUv, kIconSize, kIconHeight);
  };
  if (icon >= 4) {
    SetQuadAt(&model, 0, SAMPLE_HUD_STYLE_X, SAMPLE_HUD_STYLE_Y, SAMPLE_HUD_STYLE_SIZE, SAMPLE_HUD_STYLE_SIZE, 0, face, kIconSize,
              kIconHeight);
    pip(1, 0);
    pip(2, 1);
  } else {
    for (int segment = 0; segment < 10; ++segment) {
      const float x = SAMPLE_HUD_EXP_X + SAMPLE_HUD_EXP_PITCH * static_cast<float>(segment);
      SetQuad(&model, segment, x, SAMPLE_HUD_EXP_Y - 2.0f, x + SAMPLE_HUD_EXP_PITCH - 2.0f, SAMPLE_HUD_EXP_Y + 2.0f, 0, kIconWhiteUv,
              kIconSize, kIconHeight);
    }
    SetQuadAt(&model, 10, SAMPLE_HUD_STYLE_X, SAMPLE_HUD_STYLE_Y, SAMPLE_HUD_STYLE_SIZE, SAMPLE_HUD_STYLE_SIZE, 0, face, kIconSize,
              kIconHeight);
    for (int n = 0; n < 3; ++n) pip(11 + n, n);
  }
  return formats::WriteModel(model).bytes;
}

// ---- style rank ----

// The emblems' picture: rank r's digit framed in the 32 x 48 cell at x = 32 (r - 1); a white
// block below the cells.
constexpr int kRankCellWidth = 32;
constexpr int kRankCellHeight = 48;
constexpr int kRankWidth = 256;
constexpr int kRankHeight = 64;
constexpr Window kRankWhiteUv = {16, 52, 240, 60};

Bytes RankTexture() {
  SamplePicture picture(kRankWidth, kRankHeight);
  for (int rank = 1; rank <= 7; ++rank) {
    const int left = kRankCellWidth * (rank - 1);
    picture.Fill(left, 0, left + kRankCellWidth, kRankCellHeight, SAMPLE_INK);
    picture.Fill(left + 3, 3, left + kRankCellWidth - 3, kRankCellHeight - 3, SAMPLE_CLEAR);
    picture.Write(left + (kRankCellWidth - 5 * kDigitScale) / 2, (kRankCellHeight - 7 * kDigitScale) / 2,
                  std::string(1, static_cast<char>('0' + rank)), kDigitScale);
  }
  picture.Fill(0, kRankCellHeight + 2, kRankWidth, kRankHeight, SAMPLE_INK);
  return SampleTexture(picture);
}

// Rank r's emblem (seven joints at the origin): part 0 the framed digit, part 1 a rule over it.
Bytes RankEmblem(int rank) {
  formats::MdlSpec model = SampleBlankLayout(7, 2);
  const Window cell = {kRankCellWidth * (rank - 1), 0, kRankCellWidth * rank, kRankCellHeight};
  SetQuadAt(&model, 0, SAMPLE_HUD_RANK_X, SAMPLE_HUD_RANK_Y, SAMPLE_HUD_RANK_WIDTH, SAMPLE_HUD_RANK_HEIGHT, 1, cell, kRankWidth,
            kRankHeight);
  const float top = SAMPLE_HUD_RANK_Y + SAMPLE_HUD_RANK_HEIGHT / 2.0f;
  SetQuad(&model, 1, SAMPLE_HUD_RANK_X - SAMPLE_HUD_RANK_WIDTH, top + 2.0f, SAMPLE_HUD_RANK_X + SAMPLE_HUD_RANK_WIDTH, top + 4.0f, 1,
          kRankWhiteUv, kRankWidth, kRankHeight);
  return formats::WriteModel(model).bytes;
}

// The emblems' motions, one a rank and one spare: 40 frames, past the flash (frame 10) and the
// bar (after frame 20); the joints keep their places.
Bytes RankMotions() {
  std::vector<Bytes> motions;
  for (int i = 0; i < 8; ++i) motions.push_back(formats::LayoutMotion(40.0f));
  return formats::PackageOfItems(motions);
}

// ---- timer and counter ----

// Parts 0-5 the digits from the last, parts 6 and 7 the colons from the right.
Bytes TimerDigits() {
  formats::MdlSpec model = SampleBlankLayout(1, 8);
  for (int part = 0; part < 6; ++part) SetDigitQuad(&model, part, SampleHudTimerX(part), SAMPLE_HUD_TIMER_Y, 0);
  const Window colon = {kColonCell[0], kColonCell[1], kColonCell[0] + kDigitCellWidth, kColonCell[1] + kDigitCellHeight};
  for (int part = 6; part < 8; ++part) {
    SetQuadAt(&model, part, SampleHudTimerX(part), SAMPLE_HUD_TIMER_Y, SAMPLE_HUD_DIGIT_WIDTH, SAMPLE_HUD_DIGIT_HEIGHT, 0, colon);
  }
  return formats::WriteModel(model).bytes;
}

// Parts 0-2 the target, 3-5 the value, each from its last digit; part 6 the slash.
Bytes CounterDigits() {
  formats::MdlSpec model = SampleBlankLayout(1, 7);
  for (int part = 0; part < 6; ++part) SetDigitQuad(&model, part, SampleHudCounterX(part), SAMPLE_HUD_COUNTER_Y, 0);
  const Window slash = {kSlashCell[0], kSlashCell[1], kSlashCell[0] + kDigitCellWidth, kSlashCell[1] + kDigitCellHeight};
  SetQuadAt(&model, 6, SampleHudCounterX(6), SAMPLE_HUD_COUNTER_Y, SAMPLE_HUD_DIGIT_WIDTH, SAMPLE_HUD_DIGIT_HEIGHT, 0, slash);
  return formats::WriteModel(model).bytes;
}

// ---- lock-on cursors ----

// The cursors' picture: magenta corner brackets in the top left 48 x 48, a magenta block and a
// white block at the right.
constexpr int kCursorSize = 64;
constexpr int kBracketSize = 48;
constexpr Window kCursorMagentaUv = {52, 2, 62, 12};
constexpr Window kCursorWhiteUv = {52, 18, 62, 28};

Bytes CursorTexture() {
  SamplePicture picture(kCursorSize, kCursorSize);
  constexpr int kArm = 14;
  constexpr int kThick = 4;
  constexpr int e = kBracketSize;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{e - kArm, 0}, std::pair{0, e - kArm}, std::pair{e - kArm, e - kArm}}) {
    // The arm along the edge the corner sits on, each way.
    const int top = y == 0 ? 0 : e - kThick;
    const int left = x == 0 ? 0 : e - kThick;
    picture.Fill(x, top, x + kArm, top + kThick, SAMPLE_PANEL);
    picture.Fill(left, y, left + kThick, y + kArm, SAMPLE_PANEL);
  }
  picture.Fill(50, 0, 64, 14, SAMPLE_PANEL);
  picture.Fill(50, 16, 64, 30, SAMPLE_INK);
  return SampleTexture(picture, SAMPLE_HUD_CURSOR_COLOUR);
}

// The target cursor about its origin: parts 0 (the brackets) and 4 (the dot) the cursor, parts
// 1-3 the vitality pips from the left.
Bytes TargetCursor() {
  formats::MdlSpec model = SampleBlankLayout(1, 5);
  const Window brackets = {0, 0, kBracketSize, kBracketSize};
  SetQuadAt(&model, 0, 0.0f, 0.0f, SAMPLE_HUD_CURSOR_SIZE, SAMPLE_HUD_CURSOR_SIZE, 0, brackets, kCursorSize, kCursorSize);
  for (int pip = 1; pip <= 3; ++pip) {
    SetQuadAt(&model, pip, SAMPLE_HUD_CURSOR_PIP_PITCH * static_cast<float>(pip - 2), SAMPLE_HUD_CURSOR_PIP_Y, SAMPLE_HUD_PIP_SIZE,
              SAMPLE_HUD_PIP_SIZE, 0, kCursorWhiteUv, kCursorSize, kCursorSize);
  }
  SetQuadAt(&model, 4, 0.0f, 0.0f, SAMPLE_HUD_CURSOR_DOT, SAMPLE_HUD_CURSOR_DOT, 0, kCursorMagentaUv, kCursorSize, kCursorSize);
  return formats::WriteModel(model).bytes;
}

// The multi-lock cursors: part i on joint i + 1, whose world matrix the display places over the
// target of slot i.
Bytes MultiCursors() {
  formats::MdlSpec model = SampleBlankLayout(11, 10);
  const Window brackets = {0, 0, kBracketSize, kBracketSize};
  for (int slot = 0; slot < 10; ++slot) {
    SetQuadAt(&model, slot, 0.0f, 0.0f, SAMPLE_HUD_MULTI_SIZE, SAMPLE_HUD_MULTI_SIZE, slot + 1, brackets, kCursorSize, kCursorSize);
  }
  return formats::WriteModel(model).bytes;
}

}  // namespace

namespace {

// The middle of part `part` in a row of digit-wide places listed left to right, centred on 0.
template <size_t N>
float RowPlace(const int (&order)[N], int part) {
  for (size_t i = 0; i < N; ++i) {
    if (order[i] == part) return (static_cast<float>(i) - static_cast<float>(N - 1) / 2.0f) * SAMPLE_HUD_DIGIT_WIDTH;
  }
  return 0.0f;
}

}  // namespace

float SampleHudTimerX(int part) {
  // Digits 5 and 4, colon 7, digits 3 and 2, colon 6, digits 1 and 0.
  constexpr int kOrder[8] = {5, 4, 7, 3, 2, 6, 1, 0};
  return RowPlace(kOrder, part);
}

float SampleHudCounterX(int part) {
  // The value's digits 5, 4, 3, the slash, the target's 2, 1, 0.
  constexpr int kOrder[7] = {5, 4, 3, 6, 2, 1, 0};
  return RowPlace(kOrder, part);
}

std::vector<uint8_t> SampleHudFile() {
  // Every chunk the display screens read, with empty quads; then the sample's own pieces.
  std::vector<Bytes> chunks = formats::HudChunks(-1, 0.0f);
  const Bytes sheet = Sheet();
  chunks[0] = sheet;
  chunks[1] = OrbDigits();
  chunks[4] = GaugeFrame();
  chunks[5] = GaugeBar();
  chunks[6] = DreadfireGauge();
  chunks[7] = CursorTexture();
  chunks[8] = TargetCursor();
  chunks[9] = RankTexture();
  for (int rank = 1; rank <= 7; ++rank) chunks[static_cast<size_t>(9 + rank)] = RankEmblem(rank);
  chunks[17] = RankMotions();
  for (int icon = 0; icon < 6; ++icon) {
    chunks[static_cast<size_t>(18 + 2 * icon)] = StyleIconTexture(icon);
    chunks[static_cast<size_t>(19 + 2 * icon)] = StyleIcon(icon);
  }
  chunks[52] = TimerDigits();
  chunks[53] = AuraTexture();
  chunks[54] = Aura();
  chunks[55] = MultiCursors();
  chunks[56] = CounterDigits();
  chunks[57] = ChargeOverlay();
  return formats::PackageOfItems(chunks);
}

}  // namespace sample
