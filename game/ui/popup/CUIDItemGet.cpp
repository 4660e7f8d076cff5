/*
 * Shows one item as an animated emblem with its message, driven by the step that Move keeps in
 * mStep[0]. The emblem's motion advances only while opening and closing, so it stands still from
 * the frame that started the message until a close request is seen. Items listed in FadesIn and
 * FadesOut also fade part 0 alongside the motion. Draw relies on the step Move left behind, and
 * OnExit gives back the layout, the picture texture and the bone frames.
 */
#include "game/ui/popup/CUIDItemGet.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDItemGet";
constexpr int kFrontLevel = 3;
constexpr float kMessageFrame = 50.0f;
constexpr int kMessageBase = 11000;
constexpr int kCaptionMessage = 11059;
constexpr int kCaptionX = 144;
constexpr int kCaptionY = 184;
constexpr int kOpenSound = 8;
constexpr int kCloseSound = 15;
constexpr int kCloseSoundPan = 64;
constexpr int kFullAlpha = 64;
constexpr int kAlphaStep = 8;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_OPENING = 1,
  STEP_SHOWN = 2,
  STEP_CLOSING = 3,
  STEP_END = 4,
};

bool FadesIn(int item) { return item == 34 || item == 35; }

bool FadesOut(int item) {
  switch (item) {
    case 23: case 24: case 26: case 27: case 33: case 34: case 35: return true;
    default: return false;
  }
}

}  // namespace

CUIDItemGet* CUIDItemGet::Create(SLoadOne* file, int item, int pictureFlag) {
  CWorkPull pull;
  CUIDItemGet* screen = pull.Start<CUIDItemGet>(UID_WORK_LIST, file, item, pictureFlag);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

// A message the installation lacks counts as shown: the owner reads the press and goes on.
bool CUIDItemGet::IsMessageShown() const {
  return mStep[0] >= STEP_SHOWN && (mMessageMissing != 0 || UidIsMessageShown());
}

void CUIDItemGet::FadePartIn() {
  // mPartFade stays 0 for items without a fade-in, so their part is left alone. Otherwise the
  // alpha climbs from 0 in steps of 8 and reaches 64 on the eighth call.
  if (mPartFade == 0) return;
  if (mPartAlpha < kFullAlpha) mPartAlpha += kAlphaStep;
  mLayout.mDraw.SetPartAlpha(0, mPartAlpha, 1);
  if (mPartAlpha >= kFullAlpha) {
    mLayout.mDraw.ResetPartAlpha(0);
    mPartFade = 0;
  }
}

void CUIDItemGet::FadePartOut() {
  if (mPartFade == 0) return;
  // Testing before subtracting keeps the unsigned alpha from wrapping below 0.
  mPartAlpha = mPartAlpha >= kAlphaStep ? mPartAlpha - kAlphaStep : 0;
  mLayout.mDraw.SetPartAlpha(0, mPartAlpha, 1);
}

void CUIDItemGet::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      if (!mLayout.SetModel(mpFile, 1, 0, kBones) || !mLayout.AttachMotion(mpFile, 2, mBones)) {
        KernelAssert(false, "false", kSource, 304);
        mStep[0] = STEP_END;
        mEnded = 1;
        return;
      }
      mLayout.PlayAttachedMotion();
      mLayout.Pose();
      mLayout.SetFrontLevel(kFrontLevel);
      if (mPictureFlag != 0) {
        uint32_t size = 0;
        void* picture = mpFile->GetChunk(3, &size);
        if (picture != nullptr) mpPicture = Tim2LoadTexture(picture, size);
      }
      // A close requested before this point is dropped; one that comes during the opening is kept
      // and acted on in the first shown move.
      mCloseRequest = 0;
      mEnded = 0;
      UidPlaySe(kOpenSound);
      if (FadesIn(mItem)) {
        mPartAlpha = 0;
        // Part 0 is made transparent before the first draw is requested, or it would show at full
        // strength for a frame.
        mLayout.mDraw.SetPartAlpha(0, 0, 1);
        mPartFade = 1;
      }
      mStep[0] = STEP_OPENING;
      break;
    case STEP_OPENING: {
      const int state = mLayout.Advance(1.0f);
      mLayout.Pose();
      FadePartIn();
      // An emblem whose motion ends short of the message frame starts the message at its end:
      // the item-get sequence waits for the message and would otherwise hold the game.
      if (mLayout.GetFrame() >= kMessageFrame || state == MOTION_STATE_END) {
        mMessageMissing = UidStartMessage(kMessageBase + mItem, "item-get popup") ? 0 : 1;
        mStep[0] = STEP_SHOWN;
      }
      break;
    }
    case STEP_SHOWN:
      if (mCloseRequest != 1) break;
      // Items outside FadesOut leave mPartAlpha at 0, so closing waits for their motion alone. The
      // others start from 64 and need eight moves, the first of them in this same move through the
      // fallthrough.
      if (FadesOut(mItem)) {
        mPartAlpha = kFullAlpha;
        mPartFade = 1;
      }
      UidPlaySe(kCloseSound, kCloseSoundPan);
      UidCloseMessage();
      mStep[0] = STEP_CLOSING;
      [[fallthrough]];
    case STEP_CLOSING: {
      FadePartOut();
      const int state = mLayout.Advance(1.0f);
      mLayout.Pose();
      if (state == MOTION_STATE_END && mPartAlpha == 0) {
        mStep[0] = STEP_END;
        mEnded = 1;
        return;
      }
      break;
    }
    case STEP_END:
      return;
    default:
      KernelAssert(false, "false", kSource, 297);
      return;
  }
  CWorkTrans::RequestDraw(this);
}

void CUIDItemGet::Draw() {
  mLayout.Draw();
  if (mStep[0] == STEP_SHOWN && mPictureFlag != 0) {
    UidDrawMessageOnBox(kCaptionMessage, kCaptionX, kCaptionY, mpPicture);
  }
}

void CUIDItemGet::OnExit() {
  mLayout.Release();
  if (mpPicture != nullptr) gVram.Free(mpPicture);
  mpPicture = nullptr;
  mBoneFrames.Release();
}
