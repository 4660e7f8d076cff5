/*
 * Flies a spinning blade out towards a target, keeps it striking an enemy it has hit, and brings
 * it back to its owner's hand. Each Move runs the one step held in mStep[0]; mStep[1] marks the
 * first-frame set-up of the stuck and return steps and is cleared by ChangeStep. Flight, Stuck and
 * Return set the position and velocity and then call Finish, which rebuilds the shared matrix that
 * the model, effect, trail and collision use. AttackHit links the blade to its owner: it hands
 * over the target, which UpdateAim and Stuck then read back through the owner's blade lock.
 */
#include "game/chara/newkesrin/CPl021Shl00.h"

#include <cmath>

#include "game/core/CLoadCtrl.h"
#include "game/effect/CAfterImage.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl021Shl00";
constexpr int kBladeEffect = 809;
constexpr int kBlockedEffect = 28;
constexpr int kTrailRecord = 18;
constexpr int kSpinSound = 15;
constexpr int kSpinSoundSet = 11;
constexpr uint32_t kMask = 0x3070C;
constexpr uint32_t kBlocked = 0x4;
constexpr int16_t kSpinStep = 5461;  // 30 degrees a frame
constexpr int16_t kStuckTurn = 10012;
constexpr float kHeightSnap = 10.0f;
constexpr float kHeightStep = 2.5f;

constexpr SShellMoveParam kMoveParam = {20.0f, 0.0f, 0.0f, 360.0f, 1.0f, 1200, 200.0f, 0};

enum : int { kItemModelTextures = 22, kItemModel = 23, kItemShadow = 24 };

}  // namespace

CWork* CPl021Shl00::Create(const FVECTOR& position, const FVECTOR& velocity, CPlayer* owner) {
  CPl021Shl00* shell = CreateOwned<CPl021Shl00>(owner, PL021_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mMove.velocity = FVECTOR{velocity.x, velocity.y, velocity.z, 0.0f};
  return shell;
}

void CPl021Shl00::Setup() {
  CPlayer* owner = GetPlayer();
  // The model and its shadow from the owner's main package.
  SLoadOne* package = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, owner->GetCharType());
  uint32_t texSize = 0;
  uint32_t modelSize = 0;
  uint32_t shadowSize = 0;
  void* textures = package != nullptr ? package->GetChunk(kItemModelTextures, &texSize) : nullptr;
  void* model = package != nullptr ? package->GetChunk(kItemModel, &modelSize) : nullptr;
  void* shadow = package != nullptr ? package->GetChunk(kItemShadow, &shadowSize) : nullptr;
  mModelBound = model != nullptr && modelSize != 0 && mDraw.SetModel(model, textures, texSize) ? 1 : 0;
  mShadowBound = mModelBound != 0 && shadow != nullptr && shadowSize != 0 && mShadow.Setup(mDraw.GetModel(), shadow) ? 1 : 0;
  // mShadowBound can be 1 only when the model is bound, so this one test covers both. A model that
  // loaded without its shadow is still released by OnExit.
  if (mShadowBound == 0) {
    mStep[0] = STEP_REMOVE;
    return;
  }
  mVector[0] = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  BuildDirectionMatrix(mMove.velocity);
  mBladeEffect = AttachEffect(EFFECT_KIND_VALUE, kBladeEffect, &mMatrix, EFFECT_LINK_UNSCALED, true);
  FVECTOR lockOn{};
  if (owner->GetLockOnPos(&lockOn)) {
    mAimPos = lockOn;
  } else {
    mAimPos = FVECTOR{owner->mPos.x + Vu0SinAngle16(owner->mYaw) * kAimAhead, mPos.y,
                      owner->mPos.z + Vu0CosAngle16(owner->mYaw) * kAimAhead, 1.0f};
  }
  mAimNow = mAimPos;
  mTrail = CAfterImage::CreateEx(kTrailRecord, &mMatrix, 1);

  // Entry n goes with shape n: attack, defence and push, with radii of 80, 90 and 20. RenewAttack
  // relies on the attack entry having number 0.
  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_DEFENCE, 0, 1);
  Pl000WriteEntry(&mList[2 * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_PUSH, 0, 2);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 80.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 90.0f);
  Pl000WriteSphere(&mShapes[2 * COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 20.0f);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, nullptr);
  mCollision.mHitMask = kMask;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  for (int entry = 0; entry < 3; ++entry) mCollision.SetCollision(entry, -1, follow, 1);

  SetMoveParam(&kMoveParam);
  mFlightTime = Param(0xAC) / 3.0f;
  mStep[0] = STEP_FLIGHT;
  mStep[1] = 0;
}

void CPl021Shl00::OnExit() {
  if (mModelBound != 0) mDraw.Release();
  if (mShadowBound != 0) mShadow.Release();
  mModelBound = mShadowBound = 0;
}

void CPl021Shl00::Draw() {
  if (mModelBound == 0) return;
  mDraw.Draw(&mMatrix);
  if (mShadowBound != 0) mShadow.Draw();
}

void CPl021Shl00::OnKillRequest() {
  ReleaseEffect(&mBladeEffect);
  mTrail.Kill();
  mCollision.ReleaseAll();
}

void CPl021Shl00::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  mPos.x += push[3][0];
  mPos.y += push[3][1];
  mPos.z += push[3][2];
}

void CPl021Shl00::Move() {
  // Setup and Return use the owner without a null test and count on this check.
  if (!KeepOwner()) return;
  UpdateSpeed();
  switch (mStep[0]) {
    case STEP_SETUP: Setup(); break;
    case STEP_FLIGHT: Flight(); break;
    case STEP_STUCK: Stuck(); break;
    case STEP_RETURN: Return(); break;
    case STEP_REMOVE: KillSelf(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl021Shl00::ChangeStep(uint8_t step) {
  mStep[0] = step;
  mStep[1] = 0;
}

// The blade's own target comes first, then the owner's lock-on, then the point fixed in Setup, so
// there is an aim even after both locks are lost.
void CPl021Shl00::UpdateAim() {
  const IPl021ShellOwner* face = Owner();
  const CPlayer* owner = GetPlayer();
  const CLockOnTarget* blade = face != nullptr ? face->GetBladeTargetLock() : nullptr;
  FVECTOR lockOn{};
  if (blade != nullptr) {
    mAimNow = blade->mPos;
  } else if (owner != nullptr && owner->GetLockOnPos(&lockOn)) {
    mAimNow = lockOn;
  } else {
    mAimNow = mAimPos;
  }
}

void CPl021Shl00::RenewAttack() {
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    // Releases only the volumes numbered 0, the attack entry, which is then set again under a new
    // attack number so that the blade can strike again. Defence and push stay as they are.
    if (mCollision.GetVolume(slot) != nullptr && mCollision.GetNumber(slot) == 0) mCollision.Release(slot);
  }
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
}

void CPl021Shl00::Finish() {
  const int16_t before = mSpin;
  mSpin = static_cast<int16_t>(static_cast<int32_t>(mSpin) + static_cast<int32_t>(kSpinStep * mSpeed));
  // The 16-bit angle wraps, so its sign changes twice a turn and the sound plays at each change.
  // From 0 at speed 1, six steps reach 32766; the seventh wraps to -27309 and sounds.
  if ((before < 0) != (mSpin < 0)) PlaySound(kSpinSound, kSpinSoundSet, mPos);
  BuildDirectionMatrix(mMove.velocity);
  FMATRIX spin;
  Vu0UnitMatrix(&spin);
  Vu0RotMatrixY(&spin, &spin, static_cast<float>(mSpin) * 6.2831853f / 65536.0f);
  FMATRIX turned;
  // The product goes to a temporary because mMatrix is one of its inputs. The position is written
  // afterwards, and the collision update must follow both, since its entries follow mMatrix.
  Vu0MulMatrix(&turned, &mMatrix, &spin);
  mMatrix = turned;
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
  mYaw = YawAngle(YawRadians(mMove.velocity));
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CPl021Shl00::Flight() {
  UpdateAim();
  MoveConstSpeed(&mAimNow, SHELL_MOVE_FLY, mSpeed);
  if (CAfterImage* trail = mTrail.Get()) trail->Restart();
  const int32_t homing = CheckHoming(&mAimNow);
  if (homing == SHELL_HOMING_TIMED_OUT) {
    ChangeStep(STEP_RETURN);
  } else if (homing == SHELL_HOMING_REACHED) {
    mMove.homing = 0;
  }
  mFlightTime -= mSpeed;
  if (mFlightTime < 0.0f) ChangeStep(STEP_RETURN);
  // The last ChangeStep wins, so these results overrule the timers above: an enemy hit on the
  // frame the flight time runs out still leads to STEP_STUCK. An enemy result ranks above a block,
  // and a block above other contact.
  const uint32_t result = ResultOf(0) | ResultOf(1) | ResultOf(2);
  if ((result & PL000_RESULT_ENEMY) != 0) {
    ChangeStep(STEP_STUCK);
    mMove.homing = 1;
  } else if ((result & kBlocked) != 0) {
    ChangeStep(STEP_RETURN);
    CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBlockedEffect, &mMatrix);
  } else if ((result & PL000_RESULT_CONTACT) != 0) {
    ChangeStep(STEP_RETURN);
  }
  Finish();
}

void CPl021Shl00::Stuck() {
  if (mStep[1] == 0) {
    mStickTime = Param(0xBC);
    mRehitTime = Param(0xB8);
    mMove.velocity.y = 0.0f;
    mMove.velocity.w = 1.0f;
    mMove.maxTurn = kStuckTurn;
    mStep[1] = 1;
  }
  mRehitTime -= mSpeed;
  if (mRehitTime < 0.0f) {
    mRehitTime = Param(0xB8);
    RenewAttack();
  }
  mStickTime -= mSpeed;
  const IPl021ShellOwner* face = Owner();
  // Any one of these ends the stay: time over, no hit reported through AttackHit, or no owner
  // interface or target left. The rest of the frame still runs, so the blade is moved and drawn as
  // usual.
  if (mStickTime < 0.0f || mStuck == 0 || face == nullptr || face->GetBladeTargetLock() == nullptr) {
    ChangeStep(STEP_RETURN);
  }
  UpdateAim();
  MoveAccel(&mAimNow, SHELL_MOVE_FLY, mSpeed);
  const float rise = mAimNow.y - mPos.y;
  // Height is corrected in fixed steps: a target 12 higher raises the blade by 2.5, while one 9
  // higher is within kHeightSnap and leaves it alone.
  if (std::fabs(rise) > kHeightSnap) mPos.y += rise > 0.0f ? kHeightStep : -kHeightStep;
  Finish();
}

void CPl021Shl00::Return() {
  CPlayer* owner = GetPlayer();
  if (mStep[1] == 0) {
    mRehitTime = Param(0xB8);
    mMove.velocity.y = 0.0f;
    mMove.velocity.w = 1.0f;
    // mStickTime serves a second time here, as the limit on the way back.
    mStickTime = kReturnBudget;
    mStep[1] = 1;
  }
  const FMATRIX* hand = owner->GetBoneMatrix(2);
  const FVECTOR to = hand != nullptr ? FVECTOR{(*hand)[3][0] - mPos.x, (*hand)[3][1] - mPos.y, (*hand)[3][2] - mPos.z, 0.0f}
                                     : FVECTOR{owner->mPos.x - mPos.x, owner->mPos.y - mPos.y, owner->mPos.z - mPos.z, 0.0f};
  // Holds the full offset to the hand so that Finish turns the blade that way; the distance itself
  // is covered below.
  mMove.velocity = to;
  mStickTime -= mSpeed;
  if (mStickTime <= 0.0f) {
    // Given up: the weapon's state is left to the owner's own timers.
    ChangeStep(STEP_REMOVE);
    Finish();
    return;
  }
  const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  if (distance >= kCatchDistance) {
    // Dividing by the distance makes the move Param(0xB4) * mSpeed long: with 40, speed 1 and 400
    // to go, step is 0.1 and the blade moves 40.
    const float step = Param(0xB4) * mSpeed / distance;
    mPos.x += to.x * step;
    mPos.y += to.y * step;
    mPos.z += to.z * step;
    mRehitTime -= mSpeed;
    if (mRehitTime < 0.0f) {
      mRehitTime = Param(0xB8);
      RenewAttack();
    }
  } else {
    // Caught: the blade is back in the hand.
    if (owner->GetWeaponState(kBladeId) != 0) {
      for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
        if (owner->mWeaponId[slot] != kBladeId) continue;
        owner->mWeaponState[slot] = 0;
        break;
      }
    }
    ChangeStep(STEP_REMOVE);
  }
  Finish();
}

void CPl021Shl00::AttackHit(const SAttackStatus*, IActor* target, const FVECTOR*) {
  mStuck = 1;
  if (IPl021ShellOwner* face = Owner()) face->SetBladeTarget(target);
}

void CPl021Shl00::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  BookStyle(status, damage, factorA, factorB, killed, PL021_STYLE_BLADE);
}
