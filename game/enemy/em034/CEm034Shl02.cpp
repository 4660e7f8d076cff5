// The gunner boss's large shot.
#include "game/enemy/em034/CEm034Shl02.h"

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em034/CEm034.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Flies a model that chases the player, can be shot down and ends in a blast. Setup loads the
// model before anything else is registered, then prepares collision, trail, damage and movement.
// Flight steers until contact or until homing stops, while Damage can end the shot from outside;
// both go through EnterEnd, so BeginEnd starts the same blast. EndStep keeps that blast's volume
// updated until the timer runs out.
constexpr const char* kSource = "game/CEm034Shl02";
constexpr SEm034ShellCollision kLargeShot{2, 6, true, 30.0f, {18.0f, 30.0f}, 5};
constexpr SShellMoveParam kMove{30.0f, 0.0f, 0.0f, 120.0f, 10.0f, 1200, 100.0f, 2000};
constexpr uint32_t kRateBits = 16;
const SEnemyDamageParam kShotDamage{
    SDamageParam{SDamageRates{{100, 100, 100, 100, 100, 100, 100, 4}, {100, 100}}, {0, 0}, SDamageRates{}},
    SDamageCalcParam{50.0f, 150.0f, 60.0f}, 7000.0f};

}  // namespace

CEm034Shl02* CEm034Shl02::Create(const FVECTOR& position, const FVECTOR& direction, const CEmItems& items,
                                 uint8_t ally) {
  CEm034Shl02* shell = Em034MakeShell<CEm034Shl02>();
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mVelocity = direction;
  shell->mItems = items;
  shell->mAlly = ally;
  return shell;
}

void CEm034Shl02::Setup() {
  // A fixed shift along the world axes, not turned with the direction. It comes before CommonSetup
  // so that the first matrix already contains it.
  mPos.x += 18.6f;
  mPos.z += 12.0f;
  uint32_t texSize = 0;
  void* textures = mItems.Get(EM034_ITEM_WEAPON_TEXTURES, &texSize);
  void* model = mItems.Get(EM034_ITEM_LARGE_SHOT);
  // On failure the shell is killed before CommonSetup, so it has no volumes or trail and never
  // leaves step 0.
  if (!KernelAssert(model != nullptr && mDraw.SetModel(model, textures, texSize), "model", kSource, __LINE__)) {
    KillSelf();
    return;
  }
  CommonSetup(kLargeShot);
  MakeTrail(377, kRateBits);
  // Every shot takes its own copy of the shared table, and the Init calls below receive addresses
  // inside this object.
  mDamageParam = kShotDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  SetMoveParam(&kMove);
  mMove.velocity = mVelocity;
}

void CEm034Shl02::Flight() {
  SoundWhenNear(43, 900.0f);
  if (AttackResult() != 0) {
    EnterEnd();
    return;
  }
  CPlayer* player = EmMainPlayer();
  // The target is the player's bone if there is one, else the player's position, else the shot's
  // own position.
  FVECTOR target = mPos;
  if (player != nullptr) {
    target = player->mPos;
    const int bone = player->GetBoneTop() + 3;
    const CBone* b = bone < PL_BONE_TABLE ? player->mpBone[bone] : nullptr;
    if (b != nullptr && b->mpWorld != nullptr) {
      target = FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
    }
  }
  MoveConstSpeed(&target, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
  // Steering aims at the bone, but arrival is measured against the player's position.
  const FVECTOR at = player != nullptr ? player->mPos : target;
  // Reached and timed out are treated alike: any state but SHELL_HOMING_ON explodes the shot.
  if (CheckHoming(&at) != SHELL_HOMING_ON) {
    EnterEnd();
    return;
  }
  mVelocity = mMove.velocity;
  Orient();
  CWorkTrans::RequestDraw(this);
}

void CEm034Shl02::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR*) {
  // Hits count only in flight. Before that the damage objects are not set up, and during the blast
  // another hit would start the ending and pay the style again.
  if (status == nullptr || mStep[0] != 1) return;
  mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
  if (mDamageResult.hp <= 0.0f) {
    EnterEnd();
    PayStyle(true);
  }
}

void CEm034Shl02::BeginEnd() {
  // At mSpeed 1 the timer goes 2, 1, 0, -1, so the fourth EndStep selects removal.
  mEndTimer = 3.0f;
  CEffectBase::Create(3, 543, &mMatrix, kRateBits);
  Blast(300.0f);
  PlaySe(44);
}

void CEm034Shl02::EndStep() {
  mEndTimer -= mSpeed;
  if (mEndTimer < 0.0f) mStep[0] = 3;
  // The base version does not update the collision, which the blast sphere needs. mMatrix is left
  // alone, so the blast stays where the flight ended, and no draw is requested for the model.
  mCollision.Update(0, mSpeed);
}

void CEm034Shl02::Draw() { mDraw.Draw(&mMatrix); }
