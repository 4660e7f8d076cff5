/*
 * Runs the ring effect as a state machine: Start takes an idle object into the spread, Update
 * carries it through cover, shrink and end back to idle, and Draw paints the circle from the
 * radius and centre they leave. While it spreads or covers, a slow motion or time stop requests
 * its work rates again in each update; the end state requests 1.0 for both. A time stop leaves the
 * cover by its own timer, the other types only through End or a Start of another type.
 */
#include "game/core/CTimeControl.h"

#include "game/core/CAppli.h"
#include "game/enemy/em029/CEm029.h"
#include "game/core/CGameMediator.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/screen/LetterBox.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CTimeControl";
constexpr float kStartSpeed = 10.0f;
constexpr float kAcceleration = 2.0f;
constexpr float kDarkeningMax = 32.0f;
constexpr uint32_t kRingDepth = 0xFFFFF0;
constexpr uint32_t kRingColour = 0x40404040u;
constexpr int kRingMode = 5;
constexpr int kStopSoundSet = 29;

CPlayer* MainPlayer() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}

// Rates 3 and 4 for the next move pass.
void RequestRates(float rate3, float rate4) {
  gWorkRate.mPending[3] = CWorkRate::Pending{rate3, 1};
  gWorkRate.mPending[4] = CWorkRate::Pending{rate4, 1};
}

}  // namespace

void CTimeControl::Reset() {
  mType = 0;
  mState = TIME_STATE_IDLE;
  mRadius = 0.0f;
  mFullScreen = 0;
  mDuration = 0.0f;
  mActive = 0;
  mActor.Clear();
}

// The cast holds because only Start fills mActor, and it does so from a CEm029.
CEm029* CTimeControl::GetActor() const { return static_cast<CEm029*>(mActor.Get()); }

bool CTimeControl::Start(int type, const FVECTOR* centre, float duration, float timer, CEm029* actor, bool freeze) {
  if (CPlayer* player = MainPlayer()) {
    // Tested before the state, so a refused call does not disturb a running effect of another type
    // either.
    if (player->GetHoldFlag() == 1 || player->GetActionKind() == TIME_CONTROL_BLOCKING_ACTION) return false;
  }
  if (mState == TIME_STATE_IDLE) {
    mType = type;
    mState = TIME_STATE_SPREAD;
    mRadius = 0.0f;
    mFullScreen = 0;
    mSpeed = type == TIME_CONTROL_STOP ? kStartSpeed * 0.7f : kStartSpeed;
    mDuration = duration;
    mTimer = timer;
    // Except for a slow motion, the pointer itself is kept, so the point must stay valid while
    // Draw can project it.
    mpCentre = centre;
    if (type == TIME_CONTROL_SLOW && centre != nullptr) {
      // The caller's point may not outlive the call; the player's bone takes over at the update.
      mBoneCentre = *centre;
      mpCentre = &mBoneCentre;
    }
    mFreeze = freeze ? 1 : 0;
    mDarkening = 0.0f;
    mActive = 1;
    mSwitched = 0;
    if (type == TIME_CONTROL_STOP) {
      gMseGrm.PlayEnemySe(70, 0, kStopSoundSet);
      if (actor != nullptr) {
        mActor = CWorkRef::Of(actor);
        actor->SetBrightDraw(1);
      }
    }
    return true;
  }
  if (type != mType) {
    // Another type runs: its ring shrinks away and the new one does not start.
    gWorkRate.mRate[3] = 1.0f;
    gWorkRate.mRate[4] = 1.0f;
    RequestRates(1.0f, 1.0f);
    mType = type;
    mState = TIME_STATE_SHRINK;
    mRadius = TIME_CONTROL_COVER_RADIUS;
    mSpeed = kStartSpeed;
    mSwitched = 1;
    mFreeze = 0;
    mDuration = 0.0f;
    mTimer = 0.0f;
    mActive = 1;
  }
  return false;
}

void CTimeControl::End() {
  // Calls while idle, shrinking or ending do nothing, so a repeated End cannot restart the shrink.
  if (mState != TIME_STATE_SPREAD && mState != TIME_STATE_COVER) return;
  mState = TIME_STATE_SHRINK;
  mRadius = TIME_CONTROL_COVER_RADIUS;
  mSpeed = kStartSpeed;
  mFullScreen = 0;
  mActive = 1;
}

void CTimeControl::WriteRates() {
  if (mType == TIME_CONTROL_SLOW) {
    // mFreeze decides only whether rate 3 also stands still during the spread; the cover rates do
    // not depend on it.
    if (mState == TIME_STATE_SPREAD) RequestRates(mFreeze != 0 ? 0.0f : 1.0f, 0.0f);
    if (mState == TIME_STATE_COVER) RequestRates(1.05f, 0.33f);
  } else if (mType == TIME_CONTROL_STOP) {
    if (mState == TIME_STATE_SPREAD) RequestRates(0.0f, 0.0f);
    if (mState == TIME_STATE_COVER) RequestRates(0.2f, 1.0f);
  }
}

void CTimeControl::Update() {
  // The effect is timed by rate 0, which it never writes, so its own rates of 0 do not stop it.
  const float t = gWorkRate.mRate[0];
  CPlayer* player = MainPlayer();
  if (mType == TIME_CONTROL_SLOW && player != nullptr) {
    if (const FMATRIX* bone = player->GetBoneMatrix(0)) {
      mBoneCentre = FVECTOR{(*bone)[3][0], (*bone)[3][1], (*bone)[3][2], 1.0f};
      mpCentre = &mBoneCentre;
    }
  }
  switch (mState) {
    case TIME_STATE_SPREAD:
      if (mRadius >= TIME_CONTROL_COVER_RADIUS) {
        mRadius = TIME_CONTROL_FULL_RADIUS;
        mFullScreen = 1;
      } else {
        // The radius moves before the speed grows: from speed 10 with t at 1 it goes 10, 22, 36
        // and reaches 400 in the 16th update; the next one sets the full radius.
        mRadius += t * mSpeed;
        mSpeed += t * kAcceleration;
        mFullScreen = 0;
      }
      mDuration -= t;
      // The duration alone ends the spread: a short one jumps to full cover, a long one holds the
      // full radius under the spread rates. WriteRates follows, so the cover rates go out in the
      // same update.
      if (mDuration < 0.0f) {
        mState = TIME_STATE_COVER;
        mRadius = TIME_CONTROL_FULL_RADIUS;
        mFullScreen = 1;
      }
      WriteRates();
      return;
    case TIME_STATE_COVER:
      WriteRates();
      if (mType == TIME_CONTROL_STOP) {
        // With the timer at 0, the subtraction below ends the stop in this same update if t is
        // above 0.
        if (player != nullptr && player->GetActionKind() == TIME_CONTROL_BLOCKING_ACTION) mTimer = 0.0f;
        mTimer -= t;
        if (mTimer < 0.0f) {
          gMseGrm.PlayEnemySe(71, 0, kStopSoundSet);
          mRadius = TIME_CONTROL_COVER_RADIUS;
          mFullScreen = 0;
          mSpeed = kStartSpeed;
          mActive = 1;
          mState = TIME_STATE_SHRINK;
        }
      } else if (mType > TIME_CONTROL_RING) {
        KernelAssert(false, "false", kSource, 234);
      }
      return;
    case TIME_STATE_SHRINK:
      mRadius -= t * mSpeed;
      mSpeed += t * kAcceleration;
      mFullScreen = 0;
      // Zero itself does not end the shrink: from 400 at speed 10 with t at 1, the radius is 0
      // after 16 updates, the 17th enters the end state and the 18th cleans up.
      if (mRadius < 0.0f) {
        mState = TIME_STATE_END;
        mActive = 0;
      }
      return;
    case TIME_STATE_END:
      // An actor that ended meanwhile (its memory may hold another enemy now) is left alone.
      if (CEm029* actor = GetActor()) actor->SetBrightDraw(0);
      mActor.Clear();
      mSwitched = 0;
      mActive = 0;
      mState = TIME_STATE_IDLE;
      RequestRates(1.0f, 1.0f);
      return;
    default:
      return;
  }
}

void CTimeControl::Draw() {
  const CGameMediator* context = GetGameContext();
  if ((context != nullptr && context->mEventLock != 0) || mActive == 0) return;
  if (mType > TIME_CONTROL_RING) {
    KernelAssert(false, "false", kSource, 370);
    return;
  }
  int x = gGraphEnv.width / 2;
  int y = gGraphEnv.height / 2;
  if (mState == TIME_STATE_COVER || mFullScreen != 0) {
    if (mType == TIME_CONTROL_STOP) {
      mDarkening += gWorkRate.mRate[0] * 0.5f;
      if (mDarkening > kDarkeningMax) mDarkening = kDarkeningMax;
    }
  } else if (mpCentre != nullptr && CView::GetCurrent() != nullptr) {
    IVECTOR screen{};
    ProjectPoints(&screen, CView::GetCurrent()->GetWorldScreen(), mpCentre, 1);
    x = screen.x;
    y = screen.y;
  }
  if (mType == TIME_CONTROL_RING) return;
  uint32_t colour = kRingColour;
  // Only the second lowest byte darkens: the cap of 32 takes off at most 0x2000, giving
  // 0x40402040, so nothing is borrowed from the byte above.
  if (mType == TIME_CONTROL_STOP) colour -= static_cast<uint32_t>(mDarkening) * 256u;
  CDrawPrim::DrawCircle(x, y, kRingDepth, static_cast<int>(mRadius), colour, kRingMode);
}
