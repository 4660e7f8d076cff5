/*
 * Plays a style level-up announcement in one of three modes: one or two animated layouts with a
 * full-width colour band over them. Move sets up once, then hands each frame to MoveMode0 or
 * MoveMode12, which advance mSubStep as layout 0 passes the frame thresholds of its mode row.
 * Progress is kept in mPhase, from -1 up to 3, where 3 means the announcement is over. Mode 0 ends
 * by scaling up the shared mRoot, while modes 1 and 2 fade out single parts by table.
 */
#include "game/ui/popup/CUIDStyleLvup.h"

#include <cmath>

#include "game/ui/UIDCommon.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStyleLvup";
constexpr int kFrontLevel = 0;
constexpr int kOpenSound = 8;
constexpr int kLevelUpSound = 30;
constexpr int kBandMax = 16;
constexpr int kFlashFrames = 12;
constexpr uint32_t kSecondLayoutColour = 0x80000096;
constexpr float kDegree = 3.14159265358979f / 180.0f;
// The band's screen: 224 lines.
constexpr int kBandHeight = 224;
constexpr int kBandMiddle = 112;

enum : uint8_t {
  STEP_INIT = 0,
  STEP_SETUP = 1,
  STEP_RUN = 2,
  STEP_ENDING = 3,
  STEP_END = 4,
};

// Each row gives the number of layouts, three frame thresholds, the band kind and the fade table.
// Mode 0 never uses its table index of -1, since only MoveMode12 and RunPartFades read it; the
// first threshold counts in mode 0 alone.
constexpr CUIDStyleLvup::SModeRow kModeRows[UID_STYLE_LVUP_MODES] = {
    {2, {18, 70, 80}, 0, -1},
    {2, {1, 70, 127}, 1, 0},
    {1, {1, 60, 127}, 2, 1},
};

// Each row names the layout, the part, the frame after which it fades, the starting alpha and the
// divisor. The alpha falls by start / divisor a move, so 32 and 16 give steps of 2 over 16 moves.
// A frame of 0 waits for the end of the motion, and layout -1 marks an unused row.
constexpr CUIDStyleLvup::SPartFade kPartFadeTables[2][CUIDStyleLvup::kPartFades] = {
    {{0, 2, 35, 32, 16}, {0, 3, 60, 32, 16}, {0, 0, 0, 64, 32}, {0, 1, 0, 64, 32}, {1, 0, 0, 64, 32}, {1, 1, 0, 64, 32}},
    {{0, 2, 40, 32, 32}, {0, 3, 40, 32, 32}, {0, 0, 0, 64, 16}, {0, 1, 0, 64, 16}, {-1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1}},
};

uint32_t Grey(int level, int alpha) {
  const auto g = static_cast<uint32_t>(level & 0xFF);
  return static_cast<uint32_t>(alpha) << 24 | g << 16 | g << 8 | g;
}

uint32_t Rgba(int r, int g, int b, int alpha) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(b & 0xFF) << 16 | static_cast<uint32_t>(g & 0xFF) << 8 |
         static_cast<uint32_t>(r & 0xFF);
}

// One full-width quad from y0 to y1, the top corners in one colour and the bottom ones in another.
void DrawQuad(int y0, int y1, uint32_t top, uint32_t bottom, int alphaMode) {
  const uint32_t colours[4] = {top, bottom, top, bottom};
  CDrawPrim::DrawBox(0, y0, UID_DEPTH_BOX, 640, y1 - y0, colours, alphaMode);
}

}  // namespace

// An unknown mode borrows row 0 so that mRow is valid until the set-up refuses the mode; -1, for
// one, is stored in mMode as 255.
CUIDStyleLvup::CUIDStyleLvup(SLoadOne* file, int mode)
    : mpFile(file), mMode(static_cast<uint8_t>(mode)), mRow(kModeRows[mode >= 0 && mode < UID_STYLE_LVUP_MODES ? mode : 0]) {}

CUIDStyleLvup* CUIDStyleLvup::Create(SLoadOne* file, int mode) {
  CWorkPull pull;
  CUIDStyleLvup* screen = pull.Start<CUIDStyleLvup>(UID_WORK_LIST, file, mode);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  for (auto& bones : screen->mBones) pull.AllocBones(bones, kBonesPerLayout);
  return pull.End() ? screen : nullptr;
}

// The alpha value sets the brightness; the opacity is fixed for each kind. The factors rely on it
// staying within kBandMax: at 16 the middle of kind 0 is 12 x 16 = 192, but 22 would give 264 and
// wrap to 8 in the byte mask.
void CUIDStyleLvup::DrawBand(int kind, int alpha) {
  const int a = alpha;
  switch (kind) {
    case 0: {
      const uint32_t edge = Grey(a, 0x80);
      const uint32_t middle = Grey(12 * a, 0x80);
      DrawQuad(0, kBandMiddle, edge, middle, 2);
      DrawQuad(kBandMiddle, kBandHeight, middle, edge, 2);
      break;
    }
    case 1: {
      const uint32_t edge = Rgba(a, a, a, 0x40);
      const uint32_t middle = Rgba(a, 4 * a, 8 * a, 0x40);
      DrawQuad(0, kBandMiddle, edge, middle, 3);
      DrawQuad(kBandMiddle, kBandHeight, middle, edge, 3);
      break;
    }
    case 2: {
      const uint32_t colour = Rgba(6 * a, 6 * a, a, 0x40);
      DrawQuad(0, kBandHeight, colour, colour, 3);
      break;
    }
    default:
      break;
  }
}

bool CUIDStyleLvup::SetUpLayouts() {
  for (int i = 0; i < mRow.layouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    // Each layout takes three chunks in the order model, motion, textures: layout 0 reads chunks 0
    // to 2, layout 1 reads 3 to 5.
    if (!layout.SetModel(mpFile, 3 * i, 3 * i + 2, kBonesPerLayout) || !layout.AttachMotion(mpFile, 3 * i + 1, mBones[i])) {
      return false;
    }
    layout.PlayAttachedMotion();
    layout.Pose(&mRoot.mMatrix);
    layout.SetFrontLevel(kFrontLevel);
  }
  return true;
}

void CUIDStyleLvup::Fail() {
  // The owner waits for phase 3: the popup ends at once and draws nothing.
  mFailed = 1;
  mPhase = 3;
  mStep[0] = STEP_END;
}

bool CUIDStyleLvup::IsMotionDone() {
  const int state = mLayout[0].mDraw.GetMotion();
  return state == MOTION_STATE_END || state == MOTION_STATE_NONE;
}

void CUIDStyleLvup::Move() {
  // Cleared on every move and set again by the running mode, so the band goes away by itself after
  // the end.
  mBandShown = 0;
  switch (mStep[0]) {
    case STEP_INIT:
      mRoot.Reset();
      mPhase = -1;
      mStep[0] = STEP_SETUP;
      [[fallthrough]];
    case STEP_SETUP:
      if (mMode >= UID_STYLE_LVUP_MODES || !SetUpLayouts()) {
        KernelAssert(false, "false", kSource, 242);
        Fail();
        return;
      }
      mStep[0] = STEP_RUN;
      [[fallthrough]];
    case STEP_RUN:
      if (mMode == 0) {
        MoveMode0();
      } else {
        MoveMode12();
      }
      break;
    case STEP_ENDING:
      mPhase = 3;
      mStep[0] = STEP_END;
      break;
    case STEP_END:
      // A finished popup goes on being posed and drawn until it is removed; a failed one may have
      // no model to pose and must stop here.
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, 235);
      break;
  }
  for (int i = 0; i < mRow.layouts; ++i) mLayout[i].Pose(&mRoot.mMatrix);
  CWorkTrans::RequestDraw(this);
}

void CUIDStyleLvup::MoveMode0() {
  const int frame = LayoutFrame();
  const bool done = IsMotionDone();
  switch (mSubStep) {
    case 0:
      UidPlaySe(kOpenSound);
      mBandAlpha = 0;
      mSubStep = 1;
      [[fallthrough]];
    case 1:
      // When the motion ends early, each further move still passes just one sub-step, so no phase
      // is skipped.
      if (frame > mRow.threshold[0] || done) {
        UidPlaySe(kLevelUpSound);
        mPhase = 0;
        mCounter = 0;
        mSubStep = 2;
      }
      break;
    case 2:
      if (mBandAlpha < kBandMax) mBandAlpha += 2;
      mBandShown = 1;
      if (mCounter < kFlashFrames) {
        // One full sine turn in twelve moves of 30 degrees: about 128 at count 0, 192 at 3 and 64
        // at 9.
        const int grey = static_cast<int>(std::sin(static_cast<float>(mCounter) * 30.0f * kDegree) * 64.0f + 128.0f);
        mLayout[0].mDraw.SetPartsColor(Grey(grey, 0x80));
        ++mCounter;
      } else {
        mLayout[0].mDraw.SetPartsColor(UID_GREY_NEUTRAL);
      }
      if (frame > mRow.threshold[1] || done) {
        mPhase = 1;
        mCounter = 0;
        mSubStep = 3;
      }
      break;
    case 3:
      if (mBandAlpha > 0) --mBandAlpha;
      mBandShown = 1;
      ++mCounter;
      // The scale is worked out from the count, not from its last value: 1.5 by 1.25 on the first
      // move, 6 by 3.5 on the tenth. CalcMatrix must follow, as Move then poses the layouts with
      // mRoot.mMatrix.
      mRoot.SetScale(1.0f + 0.5f * static_cast<float>(mCounter), 1.0f + 0.25f * static_cast<float>(mCounter), 0.0f);
      mRoot.CalcMatrix(0);
      if (frame > mRow.threshold[2] || done) {
        mPhase = 2;
        mSubStep = 4;
      }
      break;
    case 4:
      if (mBandAlpha > 0) --mBandAlpha;
      mBandShown = 1;
      if (mBandAlpha == 0) {
        mPhase = 3;
        mStep[0] = STEP_END;
      }
      break;
    default:
      break;
  }
  for (int i = 0; i < mRow.layouts; ++i) mLayout[i].Advance(1.0f);
}

void CUIDStyleLvup::MoveMode12() {
  const int frame = LayoutFrame();
  const bool done = IsMotionDone();
  switch (mSubStep) {
    case 0:
      if (mRow.layouts == 2) mLayout[1].mDraw.SetPartsColor(kSecondLayoutColour);
      for (int i = 0; i < kPartFades; ++i) mPartAlpha[i] = kPartFadeTables[mRow.fadeTable][i].start;
      mFadeRunning = 1;
      mPhase = 0;
      mBandAlpha = 0;
      mSubStep = 1;
      [[fallthrough]];
    case 1:
      if (mBandAlpha < kBandMax) ++mBandAlpha;
      // An emblem whose motion ends before the threshold would hold the announcement for ever.
      if (frame > mRow.threshold[1] || done) {
        mPhase = 1;
        mSubStep = 2;
      }
      break;
    case 2:
      if (mBandAlpha > 0) --mBandAlpha;
      if (frame > mRow.threshold[2] || done) {
        mPhase = 2;
        mSubStep = 3;
      }
      break;
    case 3:
      if (mBandAlpha > 0) --mBandAlpha;
      // mFadeRunning holds the previous move's answer here, because the part fades run after this
      // switch.
      if (mBandAlpha < 1 && mFadeRunning == 0) {
        mPhase = 3;
        mStep[0] = STEP_END;
      }
      break;
    default:
      break;
  }
  for (int i = 0; i < mRow.layouts; ++i) mLayout[i].Advance(mSpeed);
  mFadeRunning = RunPartFades(frame, done) ? 1 : 0;
  mBandShown = 1;
}

bool CUIDStyleLvup::RunPartFades(int frame, bool motionDone) {
  // Each row with a layout overwrites this, so the result is the state of the last such row. In
  // table 0 that is part 1 of layout 1, which takes 32 moves from the end of the motion.
  bool running = mFadeRunning != 0;
  for (int i = 0; i < kPartFades; ++i) {
    const SPartFade& fade = kPartFadeTables[mRow.fadeTable][i];
    if (fade.layout < 0) continue;
    // The end of the motion starts each row still waiting, even if its frame was never reached.
    if ((fade.threshold == 0 || frame <= fade.threshold) && !motionDone) {
      running = true;
      continue;
    }
    uint8_t& alpha = mPartAlpha[i];
    if (alpha != 0) {
      const int step = fade.start / fade.divisor;
      alpha = static_cast<uint8_t>(alpha > step ? alpha - step : 0);
    }
    CUIDLayout& layout = mLayout[fade.layout];
    if (alpha == 0) {
      layout.mDraw.ResetPartAlpha(fade.part);
      layout.GetModel()->HidePart(fade.part);
      running = false;
    } else {
      layout.mDraw.SetPartAlpha(fade.part, alpha, 1);
      running = true;
    }
  }
  return running;
}

void CUIDStyleLvup::Draw() {
  if (mFailed != 0) return;
  for (int i = 0; i < mRow.layouts; ++i) mLayout[i].Draw(&mRoot.mMatrix);
  if (mBandShown != 0) DrawBand(mRow.bandKind, mBandAlpha);
}

void CUIDStyleLvup::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  mBoneFrames.Release();
}
