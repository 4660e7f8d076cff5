// The light clip.
#include "high/demo/CLightClip.h"

#include "game/core/CAppli.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

// Start resets the light and Apply loads it with the clip's values; Update then steps it every
// frame and adds it to the light manager for as long as the step reports it alive. Once it has run
// out, the move type decides whether the clip stops or calls Apply again, in the same or the
// opposite direction. mRunning and mReversed carry that state between frames.
constexpr uint32_t kRateMask = 0x87;

struct LightEnd {
  const float* pos;
  float force;
  float range;
  const int16_t* rgb;
};

void Fill(float position[3], float* attenuation, float* selection, uint16_t color[3], const LightEnd& end) {
  for (int k = 0; k < 3; ++k) {
    position[k] = end.pos[k];
    color[k] = static_cast<uint16_t>(end.rgb[k]);
  }
  *attenuation = Vu0InvSquare(end.force);
  *selection = Vu0InvSquare(end.range);
}

}  // namespace

void CLightClip::Apply(bool reversed) {
  mRunning = 1;
  mReversed = reversed ? 1 : 0;
  SLightParam& p = mLight.mParam;
  p.type = mValidType;
  p.negative = mIsMinus;
  p.duration = mLife;
  p.mode = mType;
  const LightEnd source{mSrcPos, mSrcForce, mSrcRange, mSrcRgb};
  const LightEnd destination{mDstPos, mDstForce, mDstRange, mDstRgb};
  const LightEnd& from = reversed ? destination : source;
  const LightEnd& to = reversed ? source : destination;
  Fill(p.startPosition, &p.startAttenuation, &p.startSelection, p.startColor, from);
  Fill(p.endPosition, &p.endAttenuation, &p.endSelection, p.endColor, to);
  mLight.ApplyParam();
  // The first step is taken here, so a light that is restarted from Update is added again in that
  // same frame, without a gap.
  if (mLight.UpdateStep(gWorkRate.GetRate(kRateMask) * mScale) && gAppli.mpLightMgr != nullptr) {
    mLight.AddToMgr(gAppli.mpLightMgr);
  }
}

bool CLightClip::Start() {
  if (!ScaleUsable()) return false;
  mLight.Reset();
  // A copy, so that SetParam does not read from the very parameters it belongs to.
  const SLightParam cleared = mLight.mParam;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  mLight.SetParam(&cleared, &identity, false);
  Apply(false);
  return true;
}

void CLightClip::Update() {
  if (mRunning == 0) return;
  if (mLight.UpdateStep(gWorkRate.GetRate(kRateMask) * mScale)) {
    // A living light returns here; the move type matters only once it has run out.
    if (gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
    return;
  }
  switch (mMoveType) {
    case LIGHT_MOVE_ONCE:
      mRunning = 0;
      break;
    case LIGHT_MOVE_REPEAT:
      Apply(false);
      break;
    case LIGHT_MOVE_PINGPONG:
      // Turns the direction round on each run: after a forward run mReversed is 0 and the next
      // goes backwards, then forwards again.
      Apply(mReversed == 0);
      break;
    default:
      KernelAssert(false, "false", "high/CLightClip", __LINE__);
      break;
  }
}
