// The mirror ring: the lit mirror's switches, blows, shatters and the finished ring's kills.
#include "game/stage/arena/CStageSetMirror.h"

#include <cstring>

#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/stage/StageSetRead.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a ring of eight mirrors of which one at a time is lit and carries the single hit volume.
// Start, Stop and the damage calls mostly just set request flags, and Move acts on them on its
// next active frame, so the mode changes in one place. The first active Move runs Setup; while
// running, Running handles a shatter first, then a reel, then the change of lit mirror. mLit ties
// these steps together: blows, shatters and the volume refer to that mirror.
constexpr char SOURCE[] = "game/CStageSetMirror";
constexpr uint32_t kRateBits = 0x40;
constexpr uint32_t kHitRateBits = 0x20;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 41;
constexpr int kMirrorEffect = 736;
constexpr int kShatterEffect = 490;
constexpr int kHitEffect = 28;
constexpr int kBlowEffect = 1395;
constexpr int kShatterSound = 10;
constexpr int kBlowSound = 11;
constexpr uint8_t kPushGroup = 13;

// Mirror i links to set 445 + i. The yaw drops by 45 degrees from one mirror to the next; the last
// would be -202.5 and is written as the equal 157.5.
constexpr SSMirrorPlace kPlaces[SSMIRROR_NUM] = {
    {{1679.0f, 0.0f, 2784.0f}, 112.5f, 445},  {{1679.0f, 0.0f, 2137.0f}, 67.5f, 446},
    {{2136.0f, 0.0f, 1679.0f}, 22.5f, 447},   {{2783.0f, 0.0f, 1679.0f}, -22.5f, 448},
    {{3241.0f, 0.0f, 2136.0f}, -67.5f, 449},  {{3241.0f, 0.0f, 2783.0f}, -112.5f, 450},
    {{2784.0f, 0.0f, 3241.0f}, -157.5f, 451}, {{2137.0f, 0.0f, 3241.0f}, 157.5f, 452},
};

// The colour of each look (the lit mirror glows green-white).
constexpr uint8_t kLookColour[3][3] = {{128, 128, 128}, {175, 255, 223}, {128, 128, 128}};
// The model's special texture effect: the dim mirror takes its flag bit, every look restarts it.
constexpr uint8_t kLookHighlight[3] = {0, 0, 1};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

FVECTOR PlacePos(int i) { return FVECTOR{kPlaces[i].pos[0], kPlaces[i].pos[1], kPlaces[i].pos[2], 1.0f}; }

}  // namespace

const SSMirrorPlace& CStageSetMirror::Place(int i) { return kPlaces[i]; }

// The block has no settings: words are skipped up to the closing "#", and a block that ends
// without one gives null.
CStageSet* CStageSetMirror::Factory(CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    if (Is(word, "#")) {
      CStageSetMirror* set = Create();
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetMirror::CStageSetMirror() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  for (FMATRIX& m : mMatrix) Vu0UnitMatrix(&m);
}

CStageSetMirror::~CStageSetMirror() = default;

CStageSetMirror* CStageSetMirror::Create() {
  CWorkPull pull;
  CStageSetMirror* set = pull.Start<CStageSetMirror>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->Register();
  return set;
}

CEffectBase* CStageSetMirror::Effect(int i) const { return static_cast<CEffectBase*>(mEffect[i].Get()); }

// The look is noted even when the effect is gone, so GetLook stays usable for a shattered mirror.
// The colour fields belong to the base class, while the texture effect needs a real CEffect, hence
// the cast.
void CStageSetMirror::SetLook(int i, uint8_t look) {
  mLook[i] = look;
  CEffectBase* e = Effect(i);
  if (e == nullptr) return;
  e->mOverrideMode = 2;
  for (int c = 0; c < 3; ++c) e->mOverrideColour[c] = kLookColour[look][c];
  if (auto* effect = dynamic_cast<CEffect*>(e)) {
    effect->mStxBit = kLookHighlight[look];
    effect->mStxPending = 1;
  }
}

void CStageSetMirror::Setup() {
  mMode = SSMIRROR_WAITING;
  for (int i = 0; i < SSMIRROR_NUM; ++i) {
    Vu0UnitMatrix(&mMatrix[i]);
    Vu0RotMatrixY(&mMatrix[i], &mMatrix[i], kPlaces[i].yaw * kDegToRad);
    const FVECTOR at = PlacePos(i);
    Vu0SetMatrixTrans(&mMatrix[i], &at);
    // The effect is handed the address of the matrix held in this set, so the matrix must be
    // filled first and must stay in place.
    CEffectBase* effect = CEffectBase::Create(1, kMirrorEffect, &mMatrix[i], kRateBits);
    KernelAssert(effect != nullptr, "false", SOURCE, __LINE__);
    mEffect[i] = CWorkRef::Of(effect);
    SetLook(i, SSMIRROR_CALM);
    mVitality[i] = SSMIRROR_VITALITY;
    // Linked sets are held back here and released by StartLinked, when their mirror shatters or
    // the whole ring is ended.
    if (CStageSet* linked = SearchStageSet(kPlaces[i].linkedSet, SSTYPE_ANY)) linked->Stop(0);
  }
  mRateMask |= kRateBits;
  mStep = 1;
}

void CStageSetMirror::CollisionOn(int i) {
  // The entry and shape buffers are shared by all mirrors, so the old volume is let go before they
  // are rewritten for the new one.
  mCollision.Release(0);
  SSHitShape box;
  box.shape = SS_HIT_BOX;
  const float values[6] = {0.0f, 325.0f, 60.0f, 150.0f, 325.0f, 100.0f};
  std::memcpy(box.value, values, sizeof values);
  CStageSetSetup::MakeHitShape(mShape, &box);
  mEntry[0] = COLLISION_ENTRY_DEFENCE;
  mEntry[1] = 0;
  mEntry[2] = 0;
  mEntry[3] = 0;
  mCollision.Init(mEntry, sizeof mEntry, mShape, sizeof mShape, 4, nullptr, 0, this, nullptr);
  mCollision.mPushWeight = kPushGroup;
  mCollision.NewAttackNo();
  mMatrices[0] = &mMatrix[i];
  if (CCollision* volume = mCollision.SetCollision(0, -1, mMatrices, 1)) volume->mHitMask = 3;
}

void CStageSetMirror::StartLinked(int i) {
  if (CStageSet* linked = SearchStageSet(kPlaces[i].linkedSet, SSTYPE_ANY)) linked->Start(0);
}

// Value 0 resumes the set and 1 asks for the ring to run. A request made while the set is stopped
// stays pending, because Move returns before reading it.
void CStageSetMirror::Start(int value) {
  if (value == 0) {
    mActive = 1;
  } else if (value == 1) {
    mStartRequest = 1;
  } else {
    KernelAssert(false, "false", SOURCE, __LINE__);
  }
}

// Value 0 pauses the set, 1 ends the ring with the mirrors hidden, and 2 ends it with all of them
// shattering.
void CStageSetMirror::Stop(int value) {
  if (value == 0) {
    mActive = 0;
  } else if (value == 1) {
    mEndRequest = 1;
  } else if (value == 2) {
    mShatterAllRequest = 1;
  } else {
    KernelAssert(false, "false", SOURCE, __LINE__);
  }
}

// Carries out a break asked for by Hurt and returns true only if it finished the ring, which tells
// Running to stop there. After the first shatter the timer runs on, so no mirror can be struck
// until Switch lights another.
bool CStageSetMirror::ShatterCheck() {
  if (mBreakRequest == 0) return false;
  mBreakRequest = 0;
  const int i = mLit;
  CEffectBase::Create(3, kShatterEffect, &mMatrix[i], kRateBits);
  if (CEffectBase* e = Effect(i)) e->RequestKill();
  gMseGrm.PlaySe3d(kRoomBank, kShatterSound, PlacePos(i), kSoundSet, 0, 0);
  mBroken[i] = 1;
  StartLinked(i);
  mCollision.Release(0);
  UtilDamageLockOnTargets(nullptr);
  ++mShatterCount;
  if (mShatterCount < 2) {
    for (int k = 0; k < SSMIRROR_NUM; ++k) {
      // The first shatter wipes out damage done to the other mirrors: one worn down to 200 is back
      // at 1000.
      if (mBroken[k] == 0) mVitality[k] = SSMIRROR_VITALITY;
    }
    return false;
  }
  for (int k = 0; k < SSMIRROR_NUM; ++k) {
    if (mBroken[k] == 0) SetLook(k, SSMIRROR_CALM);
  }
  mMode = SSMIRROR_FINISHED;
  return true;
}

void CStageSetMirror::Switch() {
  mTimer -= mSpeed;
  if (mTimer >= 0.0f) return;
  SetLook(mLit, SSMIRROR_DIM);
  int whole = 0;
  for (uint8_t b : mBroken) whole += b == 0 ? 1 : 0;
  KernelAssert(whole >= 4, "false", SOURCE, __LINE__);
  // With eight whole mirrors the draw gives 0 to 6. If it hits the lit or a broken mirror, the
  // highest whole one is taken instead: with 3 lit, a draw of 3 becomes 7.
  const int n = whole >= 4 ? whole - 1 : whole;
  int index = n > 0 ? static_cast<int>(gMtRandom.GetU32() % static_cast<uint32_t>(n)) : 0;
  if (index == mLit || mBroken[index] != 0) {
    for (int k = SSMIRROR_NUM - 1; k >= 0; --k) {
      if (mBroken[k] == 0) {
        index = k;
        break;
      }
    }
  }
  mLit = static_cast<uint8_t>(index);
  SetLook(mLit, SSMIRROR_LIT);
  CollisionOn(mLit);
  mTimer = SSMIRROR_SWITCH;
}

void CStageSetMirror::Running() {
  if (mSubStep == 0) {
    for (int i = 0; i < SSMIRROR_NUM; ++i) SetLook(i, SSMIRROR_DIM);
    // The mask gives 0 to 7 because there are eight mirrors; another count would need another way
    // to draw.
    mLit = static_cast<uint8_t>(gMtRandom.GetU32() & 7u);
    SetLook(mLit, SSMIRROR_LIT);
    CollisionOn(mLit);
    mSubStep = 1;
    return;
  }
  // A finished ring must not go on to Switch, which would light a mirror and put its volume back.
  if (ShatterCheck()) return;
  if (mReelRequest != 0) {
    mReelRequest = 0;
    UtilDamageLockOnTargetsType(nullptr, 2);
  }
  Switch();
}

void CStageSetMirror::Move() {
  UpdateSpeed();
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    return;
  }
  if (!KernelAssert(mStep == 1, "false", SOURCE, __LINE__)) return;
  if (mStartRequest != 0) {
    mStartRequest = 0;
    mMode = SSMIRROR_RUNNING;
    // Makes Running dim all mirrors and draw a new lit one, even if the ring was running already.
    mSubStep = 0;
  }
  if (mEndRequest != 0) {
    mEndRequest = 0;
    for (int i = 0; i < SSMIRROR_NUM; ++i) {
      StartLinked(i);
      if (CEffectBase* e = Effect(i)) e->mHide = 1;
    }
    mMode = SSMIRROR_FINISHED;
  }
  // Checked after the start and end requests, so when several are pending in one frame this one
  // decides the mode.
  if (mShatterAllRequest != 0) {
    mShatterAllRequest = 0;
    for (int i = 0; i < SSMIRROR_NUM; ++i) {
      StartLinked(i);
      if (CEffectBase* e = Effect(i)) e->mHide = 1;
      CEffectBase::Create(3, kShatterEffect, &mMatrix[i], kRateBits);
      mBroken[i] = 1;
    }
    mCollision.Release(0);
    mMode = SSMIRROR_FINISHED;
  }
  if (mMode == SSMIRROR_RUNNING) {
    Running();
  } else if (mMode == SSMIRROR_FINISHED) {
    // Repeated on each active frame, so enemies that become lockable later are struck as well.
    UtilDamageLockOnTargets(nullptr);
  }
  mCollision.Update(0, mSpeed);
}

// Takes damage off the lit mirror and requests a reel or a break, not both. Blows of 400 take 1000
// to 600, then 200, then below zero, which is stored as -1; exactly 0 still counts as whole. A
// non-lethal blow stops at 1, but the one-hit setting breaks the mirror even then.
void CStageSetMirror::Hurt(float damage, bool nonLethal) {
  float& v = mVitality[mLit];
  v -= damage;
  if (nonLethal && v < 1.0f) v = 1.0f;
  if (v >= 0.0f && gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) == 0) {
    mReelRequest = 1;
  } else {
    v = -1.0f;
    mBreakRequest = 1;
  }
}

void CStageSetMirror::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || attacker == nullptr || mMode != SSMIRROR_RUNNING || mBroken[mLit] != 0) return;
  // The attacker's own rate scales the blow here, whereas ApplyDamage below uses the plain value
  // and gives the attacker no feedback.
  const float damage = attacker->GetDamageRate() * status->damage;
  attacker->HitFeedback(status, damage, 1.0f, 1.0f, 0);
  attacker->OnDamageGiven(status, this);
  Hurt(damage, status->nonLethal != 0);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  if (hit != nullptr) Vu0SetMatrixTrans(&at, hit);
  CEffectBase::Create(3, kHitEffect, &at, kHitRateBits);
  CEffectBase::Create(1, kBlowEffect, &mMatrix[mLit], kRateBits);
  gMseGrm.PlaySe3d(kRoomBank, kBlowSound, hit != nullptr ? *hit : PlacePos(mLit), kSoundSet, 0, 0);
}

void CStageSetMirror::ApplyDamage(const SAttackStatus* status, IActor* other) {
  // The flag of the call is its second argument: none, no damage.
  if (status == nullptr || other == nullptr || mMode != SSMIRROR_RUNNING) return;
  Hurt(status->damage, false);
  CEffectBase::Create(1, kBlowEffect, &mMatrix[mLit], kRateBits);
  gMseGrm.PlaySe3d(kRoomBank, kBlowSound, PlacePos(mLit), kSoundSet, 0, 0);
}

void CStageSetMirror::OnKillRequest() {
  for (CWorkRef& ref : mEffect) {
    if (CEffectBase* e = static_cast<CEffectBase*>(ref.Get())) e->RequestKill();
    // With the references cleared, Effect returns null and a later SetLook touches no dying
    // effect.
    ref.Clear();
  }
}

void CStageSetMirror::OnExit() { mCollision.ReleaseAll(); }
