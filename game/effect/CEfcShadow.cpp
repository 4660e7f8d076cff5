/*
 * Keeps blob effects lying on the ground under an actor, a matrix or a set of bones. The create
 * functions all end in EfcShadowCreateFull; Setup then builds one matrix per blob and creates an
 * effect that points at it, and Update rewrites those matrices so that the effects follow without
 * being told. The matrices must therefore stay at their addresses while the effects use them. Each
 * height is remembered between frames, because ground probes are spread out and a failed probe
 * leaves the old value. Hiding is decided last, from the heights just placed.
 */
#include "game/effect/CEfcShadow.h"

#include <cstring>
#include <new>

#include "game/world/CActor.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CDraw.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/world/CStage.h"
#include "game/core/UtilityFunc.h"
#include "high/motion/CBone.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEfcShadow";
// Effect numbers for CEffectBase::Create: the first serves type 0, the second type 4, the third
// the main and extra blobs of types 1 to 3.
constexpr int16_t kBlobOwner = 272;
constexpr int16_t kBlobMatrix = 254;
constexpr int16_t kBlobBones = 193;
constexpr int kProbeInterval = 6;
constexpr float kLift = 2.0f;
// An extra blob is hidden when its ground differs from the main blob's by more than this, up or
// down; a difference of exactly 20 still shows.
constexpr float kExtraHeightLimit = 20.0f;
constexpr uint8_t kFadeHidden = 7;

// Type 3 already reaches EFC_SHADOW_EXTRA_MAX, the last index of both tables. A larger count needs
// longer tables first, as Setup cuts it back to 20.
int ExtraBlobs(int type) {
  switch (type) {
    case 1: return 12;
    case 2: return 16;
    case 3: return 20;
    default: return 0;
  }
}

// Null without a mediator or a stage; Ground then reports a miss and the blobs keep their heights.
CCollisionScr* Scenery() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

CPlayer* PlayerOf(IActor* actor) {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || actor == nullptr) return nullptr;
  for (CPlayer* player : mediator->mpPlayer) {
    if (player != nullptr && player->GetActor() == actor) return player;
  }
  return nullptr;
}

}  // namespace

// Entry i is the bone of blob i, used when the creator supplies no bones of its own. Without an
// override, types 1, 2 and 3 read the first 13, 17 and 21 entries, so moving an entry forward or
// back can change which bones the smaller types cover.
const uint8_t ShadowBoneTable[EFC_SHADOW_EXTRA_MAX + 1] = {2, 3, 5, 7, 11, 8, 12, 15, 19, 16, 20,
                                                           17, 21, 9, 13, 18, 22, 22, 22, 22, 22};
// Factors on the shadow's own scale: with mScale 2.0 the main blob gets 2.0 and blob 2 gets 1.0.
const float ShadowScaleTable[EFC_SHADOW_EXTRA_MAX + 1] = {1.0f, 0.8f, 0.5f, 0.6f, 0.6f, 0.6f, 0.6f,
                                                          0.6f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.6f,
                                                          0.6f, 0.6f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f};

CEfcShadow* EfcShadowCreate(int type, IActor* owner, float scale) {
  return EfcShadowCreateFull(type, owner, nullptr, scale, 0, 0.0f);
}

CEfcShadow* EfcShadowCreateEx(int type, IActor* owner, float scale, uint8_t fixed, float height) {
  return EfcShadowCreateFull(type, owner, nullptr, scale, fixed, height);
}

CEfcShadow* EfcShadowCreateAt(int type, const FMATRIX* target, float scale, uint8_t fixed, float height) {
  return EfcShadowCreateFull(type, nullptr, target, scale, fixed, height);
}

CEfcShadow* EfcShadowCreateFull(int type, IActor* owner, const FMATRIX* target, float scale, uint8_t fixed,
                                float height) {
  CEfcShadow* shadow = CWork::Create<CEfcShadow>(EFC_WORK_LIST, -1, type, owner, target, scale);
  if (shadow == nullptr) return nullptr;
  // These fields are set after construction, which is early enough because Setup reads them from
  // the first Move. Only the value 1 fixes the height; with any other value the height argument is
  // dropped and the ground is probed.
  shadow->mFixed = fixed;
  if (fixed == 1) shadow->mFixedHeight = height;
  return shadow;
}

CEfcShadow::CEfcShadow(int type, IActor* owner, const FMATRIX* target, float scale)
    : mType(type), mpOwner(owner), mpTarget(target), mScale(scale) {
  // An owner in a work list is held through a checked reference: once it ends, its memory may
  // serve another work and is never read again. One outside the lists is asked itself.
  mOwnerRef = CWorkRef::Of(dynamic_cast<const CWork*>(owner));
}

// An empty reference means the owner is not a linked work, so the owner itself is asked; otherwise
// the reference decides without touching the owner. Clearing mpOwner makes the answer final, and
// lets code after this call in the same frame read mpOwner directly.
IActor* CEfcShadow::LiveOwner() {
  if (mpOwner == nullptr) return nullptr;
  const bool gone = mOwnerRef.IsEmpty() ? ActorWorkGone(mpOwner) : mOwnerRef.Get() == nullptr;
  if (gone) mpOwner = nullptr;
  return mpOwner;
}

CEfcShadow::~CEfcShadow() { mMemory.Release(); }

CEffectBase* CEfcShadow::GetBlobEffect(int i) const {
  if (i == 0) return mEffect[0].GetLinked();
  return i > 0 && i <= mBlobCount && mpBlobs != nullptr ? mpBlobs[i - 1].effect.GetLinked() : nullptr;
}

// Gives null until Setup has reserved the block. The object is built in place inside heap frame
// memory, so it must never be deleted; OnExit runs its destructor by hand.
CDraw* CEfcShadow::MakeDraw() {
  if (mpDraw == nullptr && mpDrawBlock != nullptr) mpDraw = new (mpDrawBlock) CDraw();
  return mpDraw;
}

void CEfcShadow::OnKillRequest() {
  EndEffects(false);
  // The extra blobs are held in mpBlobs, not in mEffect, so they need a loop of their own.
  for (int i = 0; i < mBlobCount && mpBlobs != nullptr; ++i) EndEffect(&mpBlobs[i].effect, false);
}

void CEfcShadow::OnExit() {
  // Only a drawing object that was built has a model to release.
  if (mpDraw != nullptr) {
    mpDraw->Release();
    mpDraw->~CDraw();
    mpDraw = nullptr;
  }
  // mBlobCount keeps its value, so it is the null mpBlobs that stops later loops and GetBlobEffect
  // from reaching released memory.
  mpBlobs = nullptr;
  mpDrawBlock = nullptr;
  mMemory.Release();
}

void CEfcShadow::Move() { EfcRunSteps(this, kSource, __LINE__); }

// Scales the x and y axes only and puts the position in row 3. Callers add kLift themselves:
// ground at 10 arrives here as 12.
void CEfcShadow::Place(FMATRIX* m, float x, float height, float z, float scale) const {
  Vu0UnitMatrix(m);
  m->m[0][0] = scale;
  m->m[1][1] = scale;
  m->m[3][0] = x;
  m->m[3][1] = height;
  m->m[3][2] = z;
}

// Reads mpOwner directly, so LiveOwner must have run earlier in the frame. An enemy gets its mask
// on both paths, a player only on the bone path.
uint32_t CEfcShadow::OwnerMask(bool bones) const {
  if (mpOwner == nullptr) return 0;
  if (mpOwner->mKind == ACTOR_KIND_ENEMY) return 0x10;
  if (bones && mpOwner->mKind == ACTOR_KIND_PLAYER) return 0x40;
  return 0;
}

// Writes *height only on a hit, so callers may ignore the result and keep the last known ground.
// Starting higher than the point lets the probe find ground that lies slightly above it.
bool CEfcShadow::Ground(const FVECTOR& point, float above, uint32_t mask, float* height) const {
  CCollisionScr* scenery = Scenery();
  if (scenery == nullptr) return false;
  const FVECTOR from{point.x, point.y + above, point.z, 1.0f};
  FVECTOR ground;
  SCollisionPoly poly{};
  if (!scenery->CheckGround(&from, &ground, &poly, mask)) return false;
  *height = ground.y;
  return true;
}

void CEfcShadow::Setup() {
  if (mType < 0 || mType >= EFC_SHADOW_TYPES) {
    KernelAssert(false, "false", kSource, __LINE__);
    RequestKill();
    return;
  }
  mStep[0] = 1;
  FVECTOR start{0.0f, 0.0f, 0.0f, 1.0f};
  // A target matrix takes precedence over the owner; with neither, the blob starts at the origin.
  if (mpTarget != nullptr) {
    start = FVECTOR{mpTarget->m[3][0], mpTarget->m[3][1], mpTarget->m[3][2], 1.0f};
  } else if (LiveOwner() != nullptr) {
    start = mpOwner->mPos;
  }
  // Until the first successful probe the height is the source's own y; type 0 does not probe
  // before its sixth Update.
  mHeight = mFixed == 1 ? mFixedHeight : start.y;
  switch (mType) {
    case 0:
    case 4: {
      Place(&mMatrix, start.x, mHeight + kLift, start.z, mScale);
      CEffectBase* blob = CEffectBase::Create(EFFECT_KIND_EFFECT, mType == 0 ? kBlobOwner : kBlobMatrix, nullptr, 0);
      if (blob == nullptr) {
        RequestKill();
        return;
      }
      blob->mpParentMatrix = &mMatrix;
      mEffect[0] = blob;
      return;
    }
    case 1:
    case 2:
    case 3: {
      // With its own scale table a shadow accepts owners other than players. Such a table needs
      // one entry more than the extra blobs, since entry 0 scales the main blob.
      if (mOwnTable == 0) {
        if (mpOwner == nullptr || mpOwner->mKind != ACTOR_KIND_PLAYER) {
          RequestKill();
          return;
        }
        mpScaleTable = ShadowScaleTable;
      } else if (mpScaleTable == nullptr) {
        mpScaleTable = ShadowScaleTable;
      }
      // An override of 0 is valid and leaves just the main blob.
      int extra = mOverride != EFC_SHADOW_NO_OVERRIDE ? mOverride : ExtraBlobs(mType);
      if (!KernelAssert(extra <= EFC_SHADOW_EXTRA_MAX, "false", kSource, __LINE__)) extra = EFC_SHADOW_EXTRA_MAX;
      mBlobCount = static_cast<uint8_t>(extra);
      if (extra > 0) {
        mpBlobs = static_cast<SShadowBlob*>(MemAlloc(&mMemory, sizeof(SShadowBlob) * static_cast<unsigned>(extra), -1));
        if (mpBlobs == nullptr) {
          mBlobCount = 0;
          RequestKill();
          return;
        }
        // A set-up that stops at a blob ends only the blobs made before it.
        for (int i = 0; i < extra; ++i) new (&mpBlobs[i].effect) CEffectRef();
      }
      for (int i = 0; i <= extra; ++i) {
        FMATRIX* matrix = i == 0 ? &mMatrix : &mpBlobs[i - 1].matrix;
        Place(matrix, start.x, mHeight + kLift, start.z, mScale * mpScaleTable[i]);
        if (i > 0) mpBlobs[i - 1].height = mHeight;
        CEffectBase* blob = CEffectBase::Create(EFFECT_KIND_EFFECT, kBlobBones, nullptr, 0);
        if (blob == nullptr) {
          RequestKill();
          return;
        }
        blob->mpParentMatrix = matrix;
        if (i == 0) {
          mEffect[0] = blob;
        } else {
          mpBlobs[i - 1].effect = blob;
        }
      }
      return;
    }
    case 6: {
      const uint32_t size = sizeof(CDraw) > EFC_SHADOW_DRAW_BLOCK ? sizeof(CDraw) : EFC_SHADOW_DRAW_BLOCK;
      // Only the memory is reserved here. Until MakeDraw builds the object, OnExit finds nothing
      // to destroy.
      mpDrawBlock = MemAlloc(&mMemory, size, -1);
      if (mpDrawBlock == nullptr) {
        RequestKill();
        return;
      }
      std::memset(mpDrawBlock, 0, size);
      return;
    }
    default:
      return;
  }
}

void CEfcShadow::Update() {
  UpdateSpeed();
  ForgetEffects(true);
  // A blob whose effect has ended is not created again; its matrix is still updated, but nothing
  // follows it.
  for (int i = 0; i < mBlobCount && mpBlobs != nullptr; ++i) {
    CEffectRef& effect = mpBlobs[i].effect;
    if (effect.IsOver()) effect.Clear();
  }
  if (mType > 4) return;
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  KernelAssert(camera != nullptr, "pCam != NULL", kSource, __LINE__);
  // Without a camera the eye counts as immensely high, so the height test hides nothing.
  const float eye = camera != nullptr ? camera->mEye.y : 1e30f;

  if (mType == 0 || mType == 4) {
    UpdateOne();
    if (GetLifeState() == WORK_STATE_KILL_REQUESTED) return;
  } else {
    UpdateBones();
    if (GetLifeState() == WORK_STATE_KILL_REQUESTED) return;
  }

  const bool fadedOut = mType == 0 && mFade != 0 && mFadeAlpha <= kFadeHidden;
  if (CEffectBase* main = mEffect[0].GetLinked()) {
    // The test is strict: ground at 98 puts the blob at 100, which is hidden for an eye at 100 and
    // shown for one at 101.
    main->mHide = mVisible == 0 || fadedOut || !(mMatrix.m[3][1] < eye) ? 1 : 0;
  }
  for (int i = 0; i < mBlobCount && mpBlobs != nullptr; ++i) {
    CEffectBase* effect = mpBlobs[i].effect.GetLinked();
    if (effect == nullptr) continue;
    const float height = mpBlobs[i].matrix.m[3][1];
    const bool apart = mpBlobs[i].height - mHeight > kExtraHeightLimit || mHeight - mpBlobs[i].height > kExtraHeightLimit;
    effect->mHide = mVisible == 0 || apart || !(height < eye) ? 1 : 0;
  }
}

void CEfcShadow::UpdateOne() {
  CEffectBase* blob = mEffect[0].GetLinked();
  if (mType == 0) {
    if (mFade != 0) {
      // The step is cut to a whole number: at speed 1 the alpha falls by 8 a frame, from 128 to 0
      // in 16 frames, while at speed 0.1 the step is 0 and the fade stands still.
      mFadeAlpha = static_cast<uint8_t>(UtilSubLimitInt(mFadeAlpha, 0, static_cast<int32_t>(8.0f * mSpeed)));
      if (blob != nullptr) {
        blob->mOverrideMode = 3;
        blob->mOverrideColour[3] = mFadeAlpha;
      }
    }
    if (LiveOwner() == nullptr) {
      RequestKill();
      return;
    }
  }
  FVECTOR at = mpOwner != nullptr ? mpOwner->mPos : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  if (mpTarget != nullptr) at = FVECTOR{mpTarget->m[3][0], mpTarget->m[3][1], mpTarget->m[3][2], 1.0f};
  if (mFixed == 1) {
    mHeight = mFixedHeight;
  } else if (mType == 4) {
    Ground(at, 0.0f, 0, &mHeight);
  } else if (++mProbe >= kProbeInterval) {
    // The owner's ground, every sixth frame.
    mProbe = 0;
    // x and z follow the owner every frame, but the height may be up to five frames old.
    Ground(at, 100.0f, OwnerMask(false), &mHeight);
  }
  Place(&mMatrix, at.x, mHeight + kLift, at.z, mScale);
}

void CEfcShadow::UpdateBones() {
  if (LiveOwner() == nullptr) {
    RequestKill();
    return;
  }
  CPlayer* player = mpOwner->mKind == ACTOR_KIND_PLAYER ? PlayerOf(mpOwner) : nullptr;
  // Without bones to follow the blobs stay where they were last placed; the shadow is not ended.
  if (mOwnBones == 0 && player == nullptr) return;
  // One blob a frame probes its ground, in turn.
  const int total = mBlobCount + 1;
  if (mProbe >= total) mProbe = 0;
  // The main blob goes first, so blob 3 is probed on the fourth pass. A type 1 shadow with its 13
  // blobs needs 13 frames for a full round.
  const int probed = mProbe++;
  for (int i = 0; i < total; ++i) {
    const FMATRIX* bone = nullptr;
    if (mOwnBones != 0) {
      if (mppBones != nullptr && mpBoneIndex != nullptr && mppBones[mpBoneIndex[i]] != nullptr) {
        bone = mppBones[mpBoneIndex[i]]->mpWorld;
      }
    } else {
      bone = player->GetBoneMatrix(ShadowBoneTable[i]);
    }
    // The blob keeps its last matrix, and if this was its turn to probe, the turn is spent.
    if (bone == nullptr) continue;
    // A reference to the stored height, so the blobs that do not probe this frame reuse their last
    // ground.
    float& height = i == 0 ? mHeight : mpBlobs[i - 1].height;
    const FVECTOR at{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f};
    if (mFixed == 1) {
      height = mFixedHeight;
    } else if (i == probed) {
      Ground(at, 50.0f, OwnerMask(true), &height);
    }
    FMATRIX* matrix = i == 0 ? &mMatrix : &mpBlobs[i - 1].matrix;
    Place(matrix, at.x, height + kLift, at.z, mScale * mpScaleTable[i]);
  }
}
