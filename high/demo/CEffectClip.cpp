// The effect clip.
#include "high/demo/CEffectClip.h"

#include "high/motion/CBone.h"
#include "high/demo/CDemo.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CValueMgr.h"
#include "low/KernelAssert.h"

namespace {
// Start composes a spawn matrix from a bone and the clip's own placement, creates the effect work
// there and keeps a reference to it, through which End later asks it to stop. GetLength does not
// need that work: it asks the registry that belongs to the kind for the resource number.
constexpr char SOURCE[] = "high/CEffectClip";
}  // namespace

bool CEffectClip::Start() {
  if (!ScaleUsable()) return false;
  if (!KernelAssert(mKind <= EFFECT_CLIP_VALUE, "false", SOURCE, __LINE__)) return false;
  CDemo* demo = GetDemo();
  if (demo == nullptr) return false;

  FMATRIX parent;
  Vu0UnitMatrix(&parent);
  const FMATRIX* follow = nullptr;
  int linkMode = EFFECT_LINK_WHOLE;
  if (mAttachMode != EFFECT_ATTACH_NONE) {
    // When the bone is not found, the parent stays the unit matrix and nothing is followed, so the
    // effect still starts, at the clip's own placement.
    if (const CBone* bone = demo->GetModelBone(mAttachTrack, mBone)) {
      switch (mAttachMode) {
        case EFFECT_ATTACH_MATRIX:
          parent = *bone->mpWorld;
          break;
        case EFFECT_ATTACH_POSITION:
          // Row 3 holds the translation; the bone's rotation and scale are left out.
          for (int k = 0; k < 3; ++k) parent.m[3][k] = bone->mpWorld->m[3][k];
          break;
        case EFFECT_ATTACH_FOLLOW:
          // The parent stays the unit matrix in the follow modes: the spawn matrix is then only
          // the offset, and the bone's matrix is passed separately by pointer.
          follow = bone->mpWorld;
          break;
        case EFFECT_ATTACH_FOLLOW_POSITION:
          follow = bone->mpWorld;
          linkMode = EFFECT_LINK_POSITION;
          break;
        default:
          KernelAssert(false, "false", SOURCE, __LINE__);
          break;
      }
    }
  }

  FMATRIX local;
  Vu0UnitMatrix(&local);
  const FVECTOR rotation{mRot[0], mRot[1], mRot[2], 0.0f};
  const FVECTOR position{mPos[0], mPos[1], mPos[2], 1.0f};
  const FVECTOR scale{mSca[0], mSca[1], mSca[2], 1.0f};
  Vu0RotMatrix(&local, &local, &rotation);
  Vu0TransMatrix(&local, &local, &position);
  Vu0ScaleMatrix(&local, &local, &scale);
  FMATRIX spawn;
  Vu0MulMatrix(&spawn, &parent, &local);

  CEffectBase* work = CEffectBase::CreateChild(mKind, &spawn, nullptr, mNo, follow, linkMode, mWaitTimer, mIsChain);
  if (work == nullptr) return false;
  // A clip stretched to twice its length has scale 2 and gives a rate of 0.5. ScaleUsable has to
  // be checked before this division.
  work->mOwnRate = 1.0f / mScale;
  // Owned by the cutscene: at the end of its life it waits for the clip to end it.
  work->mLinger = 1;
  mWork = CWorkRef::Of(work);
  return true;
}

void CEffectClip::End() {
  // The work may already be gone, in which case there is nothing to ask.
  if (CWork* work = mWork.Get()) work->RequestKill();
  mWork.Clear();
}

float CEffectClip::GetLength() {
  switch (mKind) {
    case EFFECT_CLIP_PARTICLE: return gPtclMgr.GetLength(mNo);
    case EFFECT_CLIP_EFFECT: return gEffectMgr.GetLength(mNo);
    case EFFECT_CLIP_GENERATOR: return gGeneratorMgr.GetLength(mNo);
    case EFFECT_CLIP_VALUE: return gValueMgr.GetLength(mNo);
    default: return -1.0f;
  }
}
