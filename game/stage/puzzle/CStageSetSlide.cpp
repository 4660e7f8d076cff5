// The slide block.
#include "game/stage/puzzle/CStageSetSlide.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "game/world/SAttackStatus.h"
#include "game/stage/StageSetRead.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Builds and runs a block that is knocked along one axis. Factory parses the set's text and Create
// turns it into a registered actor with a model, one collision volume and a lock-on point. Damage
// only adds distance to mPending; Move spends it a little each frame, takes the same amount off
// mRemaining and calls Finish once nothing remains. Finish can also be reached through Stop(1) or
// an event flag that is already set, and it leaves the block in the same arrived state whichever
// way it came.
constexpr char SOURCE[] = "game/CStageSetSlide";
constexpr uint32_t kRateBits = 0x40;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 18;
constexpr float kStep = 10.0f;
constexpr float kSlowRate = 0.95f;
constexpr float kSlowStep = 0.3f;
constexpr uint8_t kArrivedListMask = 0xFD;
constexpr const char* kDirWords[6] = {"+x", "+y", "+z", "-x", "-y", "-z"};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

CStageSet* CStageSetSlide::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSSlideParam param;
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (CStageSetSetup::ReadModelParam(&model, key, scan) || CStageSetSetup::ReadHitShape(&param.hit, key, scan) ||
        CStageSetSetup::ReadHitAttr(&param.attr, key, scan)) {
      return true;
    }
    if (Is(key, "zure")) {
      param.zure = scan->GetFloat();
    } else if (Is(key, "dist")) {
      param.dist = scan->GetFloat();
    } else if (Is(key, "dir")) {
      char word[SS_WORD_SIZE];
      scan->GetWord(word);
      // A word that matches none of the six leaves the direction as it was, +x by default.
      for (int i = 0; i < 6; ++i) {
        if (Is(word, kDirWords[i])) param.dir = i;
      }
    } else {
      return false;
    }
    return true;
  });
  if (!read) return nullptr;
  CStageSetSlide* set = Create(packages, model, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetSlide::CStageSetSlide() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mLockOnMatrix);
  mLockOnTarget.Init();
}

CStageSetSlide::~CStageSetSlide() = default;

CStageSetSlide* CStageSetSlide::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                       const SSSlideParam& param) {
  if (packages.textures == nullptr || model.model == 255) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(model.model, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetSlide* set = pull.Start<CStageSetSlide>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End() ||
      !StageSetAttachModel(set, &set->mDrawFrame, &set->mpDraw, file, size, packages)) {
    return nullptr;
  }
  StageSetApplyLook(set->mpDraw, model);
  model.MakeMatrix(&set->mWorldMatrix);
  set->mStart = model.pos;
  set->mPos = model.pos;

  SSHitShape hit = param.hit;
  if (hit.shape == SS_HIT_NONE) {
    hit.shape = SS_HIT_BOX;
    const float box[6] = {0.0f, 100.0f, 0.0f, 50.0f, 100.0f, 50.0f};
    std::memcpy(hit.value, box, sizeof box);
  }
  CStageSetSetup::MakeHitShape(set->mShape, &hit);
  set->mEntry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  set->mMatrices[0] = &set->mWorldMatrix;
  StageSetBodyVolume(c.SetCollision(0, -1, set->mMatrices, 1), param.attr.hitMask | 1u, param.attr.offFlags,
                     param.attr.material);
  set->mMaterial = param.attr.material;
  set->mDir = param.dir;
  // Directions 0 to 2 point up their axis and 3 to 5 down it; the remainder by 3 names the axis.
  // "-y" is 4, so the sign is -1 and 4 % 3 = 1 picks y.
  const float sign = param.dir < 3 ? 1.0f : -1.0f;
  set->mDirection = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  (&set->mDirection.x)[param.dir % 3] = sign;
  set->mZure = param.zure;
  set->mDist = param.dist;
  set->PlaceLockOn();
  set->mLockOnTarget.mpOwner = set;
  set->mLockOnTarget.mpMatrix = &set->mLockOnMatrix;
  set->mState = SSSLIDE_SETUP;
  set->mActive = 1;
  set->mRateMask |= kRateBits;
  set->Register();
  return set;
}

// The lock-on matrix is a copy, so this must run again after each change of mWorldMatrix or the
// target point stays behind.
void CStageSetSlide::PlaceLockOn() {
  mLockOnMatrix = mWorldMatrix;
  Vu0TransMatrixLocal(&mLockOnMatrix, 0.0f, 100.0f, 0.0f);
}

// Works from mStart rather than from the current place, so it gives the same end from any state,
// even before the first Move.
void CStageSetSlide::Finish() {
  mState = SSSLIDE_ARRIVED;
  // Whatever the last step was, it ends exactly at its distance.
  mWorldMatrix.m[3][0] = mStart.x + mDist * mDirection.x;
  mWorldMatrix.m[3][1] = mStart.y + mDist * mDirection.y;
  mWorldMatrix.m[3][2] = mStart.z + mDist * mDirection.z;
  mPos = FVECTOR{mWorldMatrix.m[3][0], mWorldMatrix.m[3][1], mWorldMatrix.m[3][2], 1.0f};
  PlaceLockOn();
  mCollision.mListMask = kArrivedListMask;
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEvent != nullptr && mFlagNo != -1) mediator->mpEvent->SetFlag(mFlagNo);
}

// With 1 the block jumps to its end and stays active; any other value freezes it where it is, and
// Move then requests no draw for it.
void CStageSetSlide::Stop(int value) {
  if (value == 1) {
    mActive = 1;
    Finish();
  } else {
    mActive = 0;
  }
}

void CStageSetSlide::Move() {
  if (mActive == 0) return;
  UpdateSpeed();
  const float s = mSpeed;
  // The first active frame arms the block and goes straight on into the movable code. Shift from
  // hits taken before it is dropped here.
  if (mState == SSSLIDE_SETUP) {
    mRemaining = mDist;
    mPending = 0.0f;
    mState = SSSLIDE_MOVABLE;
  }
  // An arrived block keeps its collision and its drawing but no longer registers as a lock-on
  // target.
  if (mState == SSSLIDE_ARRIVED) {
    mCollision.Update(0, 1.0f);
    CWorkTrans::RequestDraw(this);
    return;
  }
  CGameMediator* mediator = GetGameMediator();
  // A flag already set, by this block or by anything else, puts it at its end with no slide and no
  // arrival sound.
  if (mFlagNo != -1 && mediator != nullptr && mediator->mpEvent != nullptr && mediator->mpEvent->IsFlag(mFlagNo)) {
    Finish();
    CWorkTrans::RequestDraw(this);
    return;
  }
  mCollision.Update(0, 1.0f);
  CLockOnTarget::RegisterTarget(&mLockOnTarget);
  if (mPending > 0.0f) {
    float d = kStep * s;
    // While the rate for bit 0x40 is under 0.95 the step is cut again: at speed 1 it is 3 units,
    // not 10.
    if (gWorkRate.GetRate(64) < kSlowRate) d *= kSlowStep;
    mPending -= d;
    // The step must not pass what the hits have paid for: with 4 pending and a step of 10,
    // mPending becomes -6, d becomes 4 and mPending ends at 0.
    if (mPending < 0.0f) {
      d += mPending;
      mPending = 0.0f;
    }
    mRemaining -= d;
    // The same cut for the whole distance: with 3 left and d at 4, mRemaining is -1 and d becomes
    // 3. It is left at or below zero, which the test further down takes as arrival.
    if (mRemaining < 0.0f) d += mRemaining;
    mWorldMatrix.m[3][0] += mDirection.x * d;
    mWorldMatrix.m[3][1] += mDirection.y * d;
    mWorldMatrix.m[3][2] += mDirection.z * d;
    mPos = FVECTOR{mWorldMatrix.m[3][0], mWorldMatrix.m[3][1], mWorldMatrix.m[3][2], 1.0f};
    PlaceLockOn();
    if (mRemaining <= 0.0f) {
      gMseGrm.PlaySe3d(kRoomBank, 148, mPos, kSoundSet, 0, 0);
      Finish();
    }
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetSlide::Damage(const SAttackStatus* status, IActor*, const FVECTOR* hit) {
  if (status == nullptr) return;
  CGameMediator* mediator = GetGameMediator();
  const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
  if (player != nullptr) {
    const float d[3] = {mPos.x - player->mPos.x, mPos.y - player->mPos.y, mPos.z - player->mPos.z};
    // Positive when the player is on the lower side of the axis. For +x with the block at 100 and
    // the player at 40 it is 60, so the hit pushes. It is player 0's place that counts, not the
    // attacker's.
    const float along = d[mDir % 3];
    // The player stands behind the block in its direction.
    if (mDir < 3 ? along > 0.0f : along < 0.0f) {
      // A positive mZure scales the damage: 30 at 0.5 adds 15. Otherwise each hit adds a fixed
      // shift, so -20 adds 20 whatever the damage.
      mPending += mZure > 0.0f ? status->damage * mZure : std::fabs(mZure);
      CEffectBase::Create(0, 44, &mWorldMatrix, 0x20);
    }
  }
  // The sound and the hit effect come with a hit from any side, also one that adds no shift.
  gMseGrm.PlaySe3d(kRoomBank, 147, mPos, kSoundSet, 0, 0);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  if (hit != nullptr) Vu0TransMatrix(&at, &at, hit);
  CEffectBase::Create(3, 28, &at, 0x20);
}

void CStageSetSlide::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetSlide::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mCollision.ReleaseAll();
}
