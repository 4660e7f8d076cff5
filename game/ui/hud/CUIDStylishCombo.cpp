/*
 * Shows the emblem of the current style rank with a pulsing points bar, driven by the counter
 * given to SetStylishCount. Each Move compares the rank and points with those of the call before:
 * a gain can restart the emblem's motion, and a lower rank fades the emblem or swaps it. mShown
 * selects one of the seven layouts and may differ from the real rank during a fade. Move works out
 * the alpha, flash, pulse and ratio that Draw relies on.
 */
#include "game/ui/hud/CUIDStylishCombo.h"

#include <cmath>

#include "game/player/CStylishCount.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStylishCombo";
constexpr int kTextureChunk = 9;
constexpr int kFirstModelChunk = 10;
constexpr int kMotionChunk = 17;
constexpr int kFrontLevel = 0;
constexpr float kPointsPerRank = 700.0f;
constexpr float kFlashFrame = 10.0f;
constexpr float kBarFrame = 20.0f;
constexpr float kFadeFrames = 30.0f;
constexpr int kFullAlpha = 128;
constexpr float kDegree = 3.14159265358979f / 180.0f;
// The bar: in a 640-wide layout, its colour red to orange below this ratio, yellow above.
constexpr float kYellowRatio = 0.45f;
constexpr int kBarX = 520;
constexpr int kBarY = 47;
constexpr int kBarWidth = 64;
constexpr int kBarHeight = 2;
constexpr int kBarAlphaMode = 4;

}  // namespace

CUIDStylishCombo* CUIDStylishCombo::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDStylishCombo* screen = pull.Start<CUIDStylishCombo>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  // The bones of all seven emblems are requested before End, and Setup then attaches each set to
  // its own layout.
  for (auto& bones : screen->mBones) pull.AllocBones(bones, kBonesPerRank);
  if (!pull.End()) return nullptr;
  if (!screen->Setup()) {
    KernelAssert(false, "false", kSource, 127);
    screen->RequestKill();
    return nullptr;
  }
  return screen;
}

bool CUIDStylishCombo::Setup() {
  for (int i = 0; i < kRanks; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetModel(mpFile, kFirstModelChunk + i, kTextureChunk, kBonesPerRank)) return false;
    layout.SetFrontLevel(kFrontLevel);
    if (!layout.AttachMotion(mpFile, kMotionChunk, mBones[i])) return false;
  }
  return true;
}

// Rank r uses layout and motion r - 1, so rank 0 has nothing to play. The bar is hidden until the
// restarted motion has passed frame 20.
void CUIDStylishCombo::Restart(int rank) {
  if (rank <= 0) return;
  mLayout[rank - 1].PlayMotionIndex(rank - 1);
  mBarShown = 0;
}

void CUIDStylishCombo::Move() {
  UpdateSpeed();
  if (mpCount == nullptr || mStep[0] > 1) return;
  if (mStep[0] == 0) {
    Vu0UnitMatrix(&mRoot);
    mShown = 0;
    mPrevRank = 0;
    mState = 0;
    mFlash = 0;
    mBarShown = 0;
    mStep[0] = 1;
  }
  const int32_t rank = mpCount->mRank;
  const float points = mpCount->mPoints;
  // The previous rank starts at 0, so a counter handed over at rank 3 counts as a rise and shows
  // its emblem at once.
  if (mPrevRank < rank) {
    mShown = rank;
    Restart(rank);
    mState = 1;
  } else if (mPrevRank == rank && mPrevPoints < points && !(mState == 1 && mShown == rank)) {
    // Points gained at an unchanged rank bring back an emblem that was fading or gone. One already
    // showing is excluded by the condition, as each gain would otherwise restart its motion.
    mShown = rank;
    Restart(rank);
    mState = 1;
  }
  mPrevRank = rank;
  mPrevPoints = points;

  switch (mState) {
    case 0:
      // The rank is followed here, but Draw shows nothing in this state; a gain has to set state 1
      // first.
      mShown = rank;
      mFlash = 0;
      mBarShown = 0;
      break;
    case 1:
      mAlpha = kFullAlpha;
      if (mShown > 0) {
        const float frame = mLayout[mShown - 1].GetFrame();
        if (frame == kFlashFrame) mFlash = 255;
        if (frame > kBarFrame) mBarShown = 1;
      }
      if (rank < mShown) {
        mFlash = 0;
        // A drop from 5 to 4 or from 7 to 3 fades, while 7 to 5 swaps the emblem.
        if (rank <= 3 || mShown < 6) {
          mState = 2;
          mAlpha = kFullAlpha;
          mFadeTimer = kFadeFrames;
        } else {
          // From rank 6 or 7 down to 4 or more: the lower emblem at once, without fading.
          CUIDLayout& layout = mLayout[mShown - 1];
          layout.SetFrame(layout.mDraw.GetEndFrame());
          mShown = rank;
        }
      }
      break;
    case 2: {
      mFadeTimer -= mSpeed;
      mFlash = 0;
      mBarShown = 0;
      // At speed 1 the alpha loses 4 a call. The timer falls below 0 on the 31st call, when 128
      // has come down to 4, and Draw then stops.
      const int alpha = static_cast<int>(static_cast<float>(mAlpha) - mSpeed * 4.0f);
      mAlpha = static_cast<int16_t>(alpha > 0 ? alpha : 0);
      if (mFadeTimer < 0.0f) mState = 0;
      break;
    }
    default:
      break;
  }

  if (mShown >= 1 && mShown <= kRanks) {
    CUIDLayout& layout = mLayout[mShown - 1];
    layout.Advance(mSpeed);
    layout.Pose(&mRoot);
    layout.mDraw.SetAlpha(mAlpha, 1);
    layout.SetPartsAlphaValue(mAlpha);
    // The flash falls by 6 a call whatever the speed, from 255 until it is no longer above 128;
    // the constant colour then takes over.
    if (mFlash > 128) {
      mFlash = static_cast<int16_t>(mFlash - 6);
      const auto f = static_cast<uint32_t>(mFlash);
      layout.mDraw.SetPartsLightColor(f << 16 | f << 8 | f);
    } else {
      layout.mDraw.SetPartsLightColor(0x808080);
    }
  }

  mPulseAngle += mSpeed * 6.0f;
  if (mPulseAngle > 360.0f) mPulseAngle = 0.0f;
  mRatio = points / kPointsPerRank;
  const float wave = (std::sin(mPulseAngle * kDegree) + 1.0f) * 0.5f;
  // The wave runs from 0 to 1, giving a pulse of 0 to 80 below the limit and 190 to 255 from it
  // on, which still fits the byte.
  mPulse = static_cast<uint8_t>(mRatio < kYellowRatio ? wave * 80.0f : wave * 65.0f + 190.0f);
  CWorkTrans::RequestDraw(this);
}

void CUIDStylishCombo::Draw() {
  if (mpCount == nullptr || UidIsHudHidden() || mState == 0) return;
  if (mShown >= 1 && mShown <= kRanks) mLayout[mShown - 1].Draw(&mRoot);
  if (mState != 1 || mBarShown == 0) return;
  const uint32_t base = mRatio < kYellowRatio ? 0x800000ffu : 0x803200ffu;
  // The pulse goes into the second lowest byte, which is 0 in both bases, so even 255 cannot carry
  // into the next one.
  const uint32_t colour = base + static_cast<uint32_t>(mPulse) * 0x100u;
  const uint32_t colours[4] = {colour, colour, colour, colour};
  // The width is proportional to the ratio: 350 points give 0.5 and a bar of 32.
  CDrawPrim::DrawBox(kBarX, kBarY, UID_DEPTH_BOX, static_cast<int>(mRatio * kBarWidth), kBarHeight, colours, kBarAlphaMode);
}

void CUIDStylishCombo::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  mBoneFrames.Release();
}
