// The swordsman boss's frame: the character tables, the body matrix, collision and lock-on.
#include <algorithm>
#include <cmath>

#include "game/core/CAppli.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/EnemyBody.h"
#include "game/core/UtilityFunc.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"

// Runs the boss's frame and readies it for drawing. MoveRun counts the timers down, then, unless a
// hit stop holds the boss, advances motion, action and think and sets it on the ground. Both
// MoveRun and the death's MoveEnd close with FinishFrame, which must build the body matrix first
// because the drawn models are computed from it. RunTrails turns motion triggers into sword trails
// and flashes in the second fight.
void CEm035::UpdateBodyMatrix() {
  const float scale = mFormState >= EM035_FORM_DREAD0 ? 1.03f : 1.0f;
  const float yaw = EnemyRotation(this).y;
  const float c = std::cos(yaw) * scale;
  const float s = std::sin(yaw) * scale;
  mBodyMatrix = FMATRIX{};
  mBodyMatrix.m[0][0] = c;
  mBodyMatrix.m[0][2] = -s;
  mBodyMatrix.m[1][1] = scale;
  mBodyMatrix.m[2][0] = s;
  mBodyMatrix.m[2][2] = c;
  mBodyMatrix.m[3][0] = mPos.x;
  mBodyMatrix.m[3][1] = mPos.y;
  mBodyMatrix.m[3][2] = mPos.z;
  mBodyMatrix.m[3][3] = 1.0f;
}

// Visibility is restored before Think runs, so a think that hides the boss has to do so again
// every frame.
void CEm035::MoveRun() {
  UpdateSpeed();
  if (mFightNo == 1) RunTrails();
  if (mFightNo == 2 && mThrownSword.IsEmpty()) ShowSunder(true);
  // What a vanishing dash hid shows again unless it vanishes again this frame.
  mLockOnActive = 1;
  mShowBody = 1;
  ShowAttached(true);
  if (mSpecialTime > 0.0f) mSpecialTime -= mSpeed;
  // The cooldown stands still during Dreadfire and runs only outside it.
  if (!IsDreadfire() && mDreadCooldown > 0.0f) mDreadCooldown -= mSpeed;
  mMotionStep = mSpeed;
  if (IsDreadfire()) {
    mEffectRate = 1.2f;
    mMotionStep = mSpeed * 1.2f;
  }
  // The hit stop falls by the global work rate, not by the boss's own speed. From 3 at rate 1 it
  // goes 2, 1, 0, and the boss moves again on the fourth frame, when it drops below zero.
  mHitStop -= gWorkRate.mRate[0];
  if (mHitStop < 0.0f) {
    mpTblMain->Update();
    mpTblSub->Update();
    if (mTblSwordOn != 0) mTblSword.Update();
    if (mTblPartCOn != 0 && mFormState == EM035_FORM_DREAD0) mTblFormPartC.Update();
    UpdatePowerUp();
    TurnStep();
    UpdateAction();
    // Think comes after UpdateAction, so it judges the action as this frame left it.
    Think();
    // The steady drop keeps the boss on falling ground; the ground test below lifts it back to the
    // surface. Action 85 and airborne moves are left out or they would be dragged down.
    if (mActionNo != 85 && mAirborne == 0) mPos.y -= 10.0f;
    SCollisionPoly poly{};
    FVECTOR ground = mPos;
    // The test works on a copy, and only the height is taken over, so finding the ground never
    // shifts the boss sideways.
    if (UtilSetOnGround(0.0f, &ground, &poly, this)) {
      mPos.y = ground.y;
      mGroundAttr = static_cast<uint8_t>((poly.attribute & 0xFF) + 100);
    } else {
      mGroundAttr = 0;
    }
    if (mLight.UpdateStep(mSpeed) && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  }
  mDamageCalc.Update();
  mHitMark.Update();
  FinishFrame();
}

void CEm035::FinishFrame() {
  UpdateBodyMatrix();
  int set[EM035_DRAWS];
  const int n = DrawnSet(set);
  for (int i = 0; i < n; ++i) {
    if (mDrawSet[set[i]] != 0) mDraw[set[i]].CalcMatrix(&mBodyMatrix);
  }
  mUvAnim.Update(mSpeed);
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  // A boss hidden by a dash is not registered, so it cannot be locked on to in that frame.
  if (mLockOnActive != 0 && mShowBody != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  EfcFootStep(this, mpTblMain, mGroundAttr);
  // A hit between this frame and the next that the boss cannot react to turns it back here.
  mYawBeforeHit = GetEnemyYaw(this);
  CWorkTrans::RequestDraw(this);
}

void CEm035::ShowAttached(bool shown) {
  for (const TWorkRef<CWork>& link : mEffect) {
    if (CWork* effect = link.Get()) static_cast<CEffectBase*>(effect)->mHide = shown ? 0 : 1;
  }
  // The blob shadow is a shadow work, not an effect: it hides its blobs itself.
  if (CEfcShadow* shadow = mShadow.Get()) shadow->mVisible = shown ? 1 : 0;
}

const FMATRIX* CEm035::TrailBone(int trail) {
  const int bone = kEm035TrailBones[std::clamp(trail, 0, 3)];
  // The extra skeleton may be too short or lack the bone; callers must expect null.
  if (mBoneCount[EM035_BONES_EXTRA] <= bone || Bones(EM035_BONES_EXTRA)[bone] == nullptr) return nullptr;
  return Bones(EM035_BONES_EXTRA)[bone]->mpWorld;
}

void CEm035::RunTrails() {
  SetLook1Parts();
  const uint8_t bits = mpTblMain->GetTrigger(1, 1);
  int highest = -1;
  for (int t = 0; t < 4; ++t) {
    if ((bits & (1u << t)) == 0) continue;
    // The highest set bit decides where the flash appears: bits 0101 restart trails 0 and 2, and
    // the flash sits at trail 2's bone.
    highest = t;
    if (CAfterImage* trail = mAfterImage[t].GetLinked()) trail->Restart();
  }
  const uint8_t flash = mpTblMain->GetTrigger(0, 4);
  if ((flash & 3u) == 0) return;
  // The trigger is cleared before the checks that follow, so a flash with no trail is dropped, not
  // kept for later.
  mpTblMain->ClearTrigger(0, 4);
  if (highest < 0) return;
  const FMATRIX* at = TrailBone(highest);
  if (at == nullptr) return;
  if ((flash & 1u) != 0) LightFlash(at);
  if ((flash & 2u) != 0) {
    if (CEffectBase* spark = CEffectBase::Create(3, 643, at, 0x10)) spark->mOwnRate = mEffectRate;
  }
}
