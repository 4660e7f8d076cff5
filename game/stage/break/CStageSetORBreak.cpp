// The orb crystal.
#include "game/stage/break/CStageSetORBreak.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/world/SAttackStatus.h"
#include "game/stage/StageSetRead.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a stage object that turns damage into orb drops for a limited time and then removes itself.
// Factory reads the block and calls Create, which pulls the object, its model and its collision
// volume; the first enabled Move calls Setup, which resets the state and starts the idle effect.
// Damage takes mPhase from waiting to counting, and Move takes it to gone once mTimer runs out.
// The two share mAccumulated and mOrbCooldown: Damage adds up the hits and starts the cooldown,
// Move lets it run down.
constexpr char SOURCE[] = "game/CStageSetORBreak";
constexpr uint32_t kRateBits = 0x40;
constexpr uint32_t kSetupRateBits = 0x20;
constexpr uint32_t kHitEffectRateBits = 0x20;
constexpr int kValueEffect = 3;
constexpr int kIdleEffect = 156;
constexpr int kHitEffect = 157;
constexpr int kCountEffect = 158;
constexpr int kVanishEffect = 164;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 33;
constexpr int kHitSound = 20;
constexpr int kVanishSound = 21;
constexpr float kCountEffectStep = 100.0f;
// The single-precision number nearest to 1/750 lies just below it: 750 still gives step 0.
constexpr float kStepPerDamage = 0.0013333333f;
// Indexed by the step OrbFactor works out, whose clamp to 0..6 has to match these seven entries.
// Steps 4 and 5 share the factor 5, so the rate stays the same from just above 3000 damage up to
// 4500.
constexpr float kFactor[7] = {1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 5.0f, 8.0f};
constexpr float kOrbRaise = 70.0f;
constexpr float kOrbSpread = 120.0f;
constexpr float kOrbHeight = 50.0f;
constexpr float kFloorBelow = 100.0f;
constexpr uint32_t kBodyHitMask = 0xF001;
constexpr uint8_t kBodyPushWeight = 13;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// endOnKill is true for the effects kept in mEffect, which KillEffects ends, and false for the
// vanish effect, which nobody holds and which outlives the crystal.
CEffectBase* Spawn(int no, const FMATRIX& at, uint32_t rateBits, bool endOnKill) {
  CEffectBase* effect = CEffectBase::Create(kValueEffect, no, &at, rateBits);
  if (effect != nullptr && endOnKill) effect->mEndFlag = 1;
  return effect;
}

}  // namespace

// Returns the plain stage index, or -1 when there is no room event or the index is outside 0..255.
// Both callers take -1 as no record: Factory then makes the crystal and Damage records nothing.
int CStageSetORBreak::RoomMarker() {
  CEventMissionLight* event = RoomEvent();
  if (event == nullptr) return -1;
  const int index = GetStageIndex(event->GetRoomNo());
  if (!KernelAssert(index >= 0 && index < 256, "GetStageIndex(RoomNo) < 256", SOURCE, __LINE__)) return -1;
  return index;
}

CStageSet* CStageSetORBreak::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    // The block ends at "#", so the model is built from the keys read up to there. Running out of
    // words before it is a syntax error and gives no object.
    if (Is(key, "#")) {
      const int index = RoomMarker();
      CEventMissionLight* event = RoomEvent();
      // Struck in an earlier visit: no crystal.
      if (event != nullptr && index >= 0 && event->IsSpotVisited(index, EVENT_SPOT_CRYSTAL)) return nullptr;
      CStageSetORBreak* set = Create(packages, model);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (!CStageSetSetup::ReadModelParam(&model, key, scan)) {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetORBreak::CStageSetORBreak() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  mLockOnTarget.Init();
}

CStageSetORBreak::~CStageSetORBreak() = default;

// Missing packages, a model number of 255 or a missing model item are turned down before the pull,
// so nothing has to be undone for them.
CStageSetORBreak* CStageSetORBreak::Create(const SStageSetPackages& packages, const SSModelParam& model) {
  if (packages.textures == nullptr || packages.models == nullptr || model.model == 255) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(model.model, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetORBreak* set = pull.Start<CStageSetORBreak>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  CDrawBase* draw = StageSetPullModel(&set->mDrawFrame, file, size, packages);
  // The object is already in the work list by now, so it has to be removed by a kill request and
  // not just dropped.
  if (!KernelAssert(draw != nullptr, "false", SOURCE, __LINE__)) {
    set->RequestKill();
    return nullptr;
  }
  set->mpDraw = draw;
  CStageSetSetup::ApplyLight(draw, model.light);
  if (!CStageSetSetup::ApplyOt(draw, model.ot)) draw->GetModel()->SetOtLvStg();
  model.MakeMatrix(&set->mWorldMatrix);
  // The matrix keeps its translation in row 3. Sounds, orb drops and the lock-on target read mPos,
  // so it has to be taken after MakeMatrix.
  set->mPos = FVECTOR{set->mWorldMatrix.m[3][0], set->mWorldMatrix.m[3][1], set->mWorldMatrix.m[3][2], 1.0f};
  draw->GetModel()->SetWorldMatrix(&set->mWorldMatrix);
  if (model.lightCalc == 0) draw->LookUpLights();

  // A capsule from (0, 100, 0) to (0, -100, 0) of radius 80.
  SSHitShape hit;
  hit.shape = SS_HIT_CAPSULE;
  const float capsule[7] = {0.0f, 100.0f, 0.0f, 0.0f, -100.0f, 0.0f, 80.0f};
  std::memcpy(hit.value, capsule, sizeof capsule);
  CStageSetSetup::MakeHitShape(set->mShape, &hit);
  set->mEntry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  // The matrix list is a member and not a local, so it lives as long as the volume that is set up
  // with it.
  set->mMatrices[0] = &set->mWorldMatrix;
  CCollision* volume = c.SetCollision(0, -1, set->mMatrices, 1);
  if (KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) {
    volume->mPushWeight = kBodyPushWeight;
    volume->mHitMask = kBodyHitMask;
  }
  set->mEnabled = 1;
  set->Register();
  return set;
}

// Runs once, from the first Move that finds the crystal enabled; mSetUp guards it. A second run
// would put a struck crystal back to waiting and drop its damage total.
void CStageSetORBreak::Setup() {
  mPhase = SSORB_WAITING;
  mAccumulated = 0.0f;
  mTimer = 0.0f;
  mHidden = 0;
  // Below zero means ready, so the first hit bursts at once.
  mOrbCooldown = -1.0f;
  for (CEffectRef& e : mEffect) e.Clear();
  mEffect[0] = Spawn(kIdleEffect, mWorldMatrix, kRateBits, true);
  mKind = ACTOR_KIND_STAGE;
  mLockOnTarget.Init();
  mLockOnTarget.mOwnerFlags = LOCKON_BAND_300;
  mLockOnTarget.mpOwner = this;
  mLockOnTarget.mpMatrix = &mWorldMatrix;
  mLockOnTarget.mPos = mPos;
  mLockOnTarget.mDistance = 100000.0f;
  mRateMask |= kSetupRateBits;
}

// Empties the slots whose effect has ended by itself. Move tests IsEmpty to decide on a spawn, so
// this has to run before that test.
void CStageSetORBreak::ForgetEffects() {
  for (CEffectRef& e : mEffect) {
    if (e.IsOver()) e.Clear();
  }
}

void CStageSetORBreak::KillEffects() {
  for (CEffectRef& e : mEffect) e.Kill();
}

// 750 damage gives step 0 and factor 1, 751 gives step 1 and factor 1.5, and anything well above
// 4500 stays at step 6 and factor 8.
float CStageSetORBreak::OrbFactor(float accumulated) {
  // The step is the exact product truncated (a product rounded to float would make 750 a 1): the
  // float operands multiply exactly in double.
  int k = static_cast<int>(static_cast<double>(accumulated) * static_cast<double>(kStepPerDamage));
  if (k > 6) k = 6;
  if (k < 0) k = 0;
  return kFactor[k];
}

void CStageSetORBreak::Move() {
  UpdateSpeed();
  // A stopped crystal leaves here, so its countdown and cooldown stand still and it asks for no
  // drawing or lock-on until Start.
  if (mEnabled == 0) return;
  if (mSetUp == 0) {
    mSetUp = 1;
    Setup();
  }
  ForgetEffects();
  if (mPhase == SSORB_WAITING) {
    mCollision.Update(0, mSpeed);
    CLockOnTarget::RegisterTarget(&mLockOnTarget);
  } else if (mPhase == SSORB_COUNTING) {
    mTimer += mSpeed;
    // The vanish effect is spawned after KillEffects and is not stored in mEffect, so neither this
    // kill nor the one in OnKillRequest cuts it short. The object itself stays for one more Move,
    // which requests the kill in the last branch.
    if (mTimer >= SSORB_COUNTDOWN) {
      mHidden = 1;
      mTimer = 0.0f;
      mpDraw->GetModel()->HideAllPartsScm();
      KillEffects();
      Spawn(kVanishEffect, mWorldMatrix, kRateBits, false);
      mPhase = SSORB_GONE;
      gMseGrm.PlaySe3d(kRoomBank, kVanishSound, mPos, kSoundSet, 0, 0);
    } else {
      // Counts down until it is below zero and then rests there. At speed 1 it is back at 0 after
      // 30 frames, which Damage already accepts.
      if (mOrbCooldown >= 0.0f) mOrbCooldown -= mSpeed;
      // Slots 1 to 4 fill as the timer passes 100, 200, 300 and 400, so the glow grows in stages.
      // A slot emptied by ForgetEffects is filled again on this pass, because its time has already
      // passed.
      for (int k = 1; k < SSORB_EFFECTS; ++k) {
        if (mTimer > kCountEffectStep * static_cast<float>(k) && mEffect[k].IsEmpty()) {
          mEffect[k] = Spawn(kCountEffect, mWorldMatrix, kRateBits, true);
        }
      }
      mCollision.Update(static_cast<uint32_t>(mSpeed), 1.0f);
      CLockOnTarget::RegisterTarget(&mLockOnTarget);
    }
  } else {
    mTimer += mSpeed;
    RequestKill();
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetORBreak::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  // Hits of another type, or without a status or an attacker, neither start the countdown nor add
  // damage.
  if (status == nullptr || attacker == nullptr || status->hitType != 0) return;
  if (mPhase == SSORB_GONE) return;
  // The first accepted hit starts the countdown and records the room at that moment, so leaving
  // before the crystal vanishes still uses it up.
  if (mPhase == SSORB_WAITING) {
    mPhase = SSORB_COUNTING;
    mTimer = 0.0f;
    const int index = RoomMarker();
    CEventMissionLight* event = RoomEvent();
    // With every entry taken the room is not recorded and the crystal comes back.
    if (event != nullptr && index >= 0) event->AddSpot(index, EVENT_SPOT_CRYSTAL);
  }
  // Added before the cooldown test, so a hit during the cooldown still counts towards the next
  // burst.
  mAccumulated += status->damage * attacker->GetDamageRate();
  if (mOrbCooldown <= 0.0f) {
    // The total is not reset after a burst, so each burst pays for all the damage so far. A total
    // of 200 has factor 1 and gives 20 orbs; a total of 1000 has factor 1.5 and gives 150.
    const int orbs = static_cast<int>(mAccumulated * OrbFactor(mAccumulated) * 0.1f);
    const FVECTOR at{mPos.x, mPos.y + kOrbRaise, mPos.z, 1.0f};
    ItemDropOrbsFull(orbs, &at, kOrbSpread, kOrbHeight, false, true, mPos.y - kFloorBelow);
    mOrbCooldown = SSORB_ORB_COOLDOWN;
  }
  FMATRIX at;
  Vu0UnitMatrix(&at);
  if (hit != nullptr) Vu0TransMatrix(&at, &at, hit);
  CEffectBase::Create(kValueEffect, kHitEffect, &at, kHitEffectRateBits);
  gMseGrm.PlaySe3d(kRoomBank, kHitSound, mPos, kSoundSet, 0, 0);
}

void CStageSetORBreak::Draw() {
  if (mHidden == 0 && mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetORBreak::OnKillRequest() { KillEffects(); }

// Clearing mpDraw after the release makes a later Draw do nothing instead of using the freed
// model.
void CStageSetORBreak::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mCollision.ReleaseAll();
}
