// The boss's cart: it follows its boss, spins its wheels, carries a ram, passes its hits to the
// boss and fires the volleys of its attack requests.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em029/CEm029Shl01.h"
#include "game/enemy/em029/CEm029Shl02.h"
#include "game/enemy/em029/CEm029Shl04.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Runs the cart as a separate work that takes its position, rotation, speed and vitality from the
// boss it is linked to. Create obtains the memory, and the first Move builds model, ram, collision
// and character table before step 1 hands later frames to MoveCart. Attacks are small state
// machines: RequestAttack sets a bit in mAttackReq, UpdateAttacks runs the handler of a set bit
// once a frame, and EndAttack clears the bit with its step, timer and counts. The boss's
// mAboveBits is shared state: MoveCart writes its high byte, while Draw and Damage read it.
constexpr const char* kSource = "game/CEm029Cart";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;
// The position in this table is the slot used in mWheelAngle and mWheelRef, so slot 0 belongs to
// bone 4 and slot 3 to bone 10.
constexpr int kWheelBones[4] = {4, 6, 8, 10};

CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

// Returns null when no work is free or when the memory for the two bone sets cannot be had. The
// fields are filled in after End succeeds. A null record is accepted and leaves mEnemyCreateData
// as it was. The model is not built here but in the first Move, through SetupCart.
CEm029Cart* CEm029Cart::Create(SEnemyCreateData* record, void* package, CEm029* owner) {
  CWorkPull pull;
  CEm029Cart* cart = pull.Start<CEm029Cart>(EM029_WORK_LIST);
  if (cart == nullptr) return nullptr;
  pull.UseBoneFrames(&cart->mBoneFrames);
  pull.AllocBones(cart->mpBones, EM029_BODY_BONES);
  pull.AllocBones(cart->mpMotionBones, EM029_BODY_BONES);
  if (!pull.End()) return nullptr;
  cart->mBoneFrameNum = pull.GetUsed();
  if (record != nullptr) cart->mEnemyCreateData = *record;
  cart->mpPackage = package;
  cart->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  cart->mBossLink = owner;
  cart->mRateMask |= kRate;
  return cart;
}

// The links are refreshed before Boss() is asked, because a cart without a boss has nothing to
// follow and requests its own removal. The pose is copied ahead of the step switch, so set-up and
// normal running both start from the boss's values of this frame.
void CEm029Cart::Move() {
  UpdateLinks();
  CEm029* boss = Boss();
  if (boss == nullptr) {
    RequestKill();
    return;
  }
  UpdateSpeed();
  // Taken before the boss's position overwrites mPos, so that it still holds the previous frame's
  // place.
  mOldPos = mPos;
  mStatusFlags = 0;
  Velocity() = boss->Velocity();
  mPos = boss->mPos;
  Rotation() = boss->Rotation();
  SetYaw16(boss->Yaw16());
  switch (CWork::mStep[0]) {
    case 0:
      if (!SetupCart()) RequestKill();
      break;
    case 1:
      MoveCart();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 121);
      break;
  }
}

// Builds the cart once, in step 0. It returns false if the model or the shadow cannot be set up,
// and Move then requests removal. mStep[0] becomes 1 near the end, so a failed set-up does not
// reach MoveCart.
bool CEm029Cart::SetupCart() {
  CEm029* boss = Boss();
  ResolveItems();
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM029_CART_CLASS_CODE;
  mpAttackTbl = kEm029AttackStatus;
  mDamageParam = EmDamageParam(kEm029CartDamage);
  InitWork();
  mLevel = boss->mLevel;
  std::fill(std::begin(mWheelAngle), std::end(mWheelAngle), 0);
  std::fill(std::begin(mWheelRef), std::end(mWheelRef), 0);
  // Clears the request bits together with their steps, counts and timers, so a handler's first run
  // begins at step 0.
  for (int i = 0; i < 16; ++i) EndAttack(i);
  mAttackNo = 0;

  if (mpItem[EM029_ITEM_EFFECTS] != nullptr) {
    EffectSystemLoadPack(mpItem[EM029_ITEM_EFFECTS], mItemSize[EM029_ITEM_EFFECTS], 2);
  }
  if (!SetupModel(0, EM029_ITEM_CART_MODEL, EM029_ITEM_CART_MOTIONS, mpBones, EM029_BODY_BONES)) return false;
  // Bones past the model's count, or missing ones, get a null matrix; users of these pointers have
  // to test for it.
  for (int i = 0; i < EM029_BODY_BONES; ++i) {
    mpBoneMatrix[i] = i < mBoneCount && mpBones[i] != nullptr ? mpBones[i]->mpWorld : nullptr;
  }
  if (mpItem[EM029_ITEM_CART_SHADOW] == nullptr ||
      !mShadow.Setup(mDraw[0].GetModel(), mpItem[EM029_ITEM_CART_SHADOW])) {
    KernelAssert(false, "shadow", kSource, __LINE__);
    return false;
  }
  mDraw[0].GetModel()->SetCalcAlways();  // its shadow follows it while it is hidden

  // Mounted on the boss's bone 3.
  if (mBoneCount > 16) {
    mMount.mMode = CNS_MATRIX_EXTERNAL;
    CBone* seat = boss->GetBone(3);
    mMount.mpMatrix = seat != nullptr ? seat->mpWorld : nullptr;
    Vu0UnitMatrix(&mMount.mOffset);
    mMount.mEnable = mMount.mpMatrix != nullptr ? 1 : 0;
    mpBones[16]->mpConstraint = &mMount;
  }
  const float ramCentre[3] = {0.0f, 140.0f, -50.0f};
  const float ramSize[3] = {180.0f, 190.0f, 260.0f};
  SetupRam(ramCentre, ramSize);

  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM029_ITEM_CART_COLLISION]), mItemSize[EM029_ITEM_CART_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM029_ITEM_CART_SHAPES]), mItemSize[EM029_ITEM_CART_SHAPES], 2,
                  mpAttackTbl, 9, this, &mDamage);
  // The table is handed the motion bank, the draw object and the collision prepared above, so it
  // is set up after them. It is optional: a cart without one still runs.
  if (mpItem[EM029_ITEM_CART_TABLE] != nullptr) {
    mCharTbl[0].Init(mpItem[EM029_ITEM_CART_TABLE], mItemSize[EM029_ITEM_CART_TABLE], 0, 1, &mMotionBank[0], 1,
                     &mDraw[0], nullptr, 0, &mTableSpeed, &mCollision);
  }
  // The cart's marks come from its table alone: no material marks.
  BindParts(kEm029CartHitMarks, nullptr, 17, 3.0f);
  mEffect[0] = FollowEffect(3, 467, BoneMatrix(17));

  CWork::mStep[0] = 1;
  // The cart is set to the origin for this first transform. The next Move copies the boss's
  // position over it before MoveCart runs.
  mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // A 16-bit yaw covers a full turn in 65536 units, so 16384 gives 16384 * 2pi / 65536, a quarter
  // turn in radians.
  Rotation() = FVECTOR{0.0f, static_cast<float>(Yaw16()) * kTwoPi / 65536.0f, 0.0f, 1.0f};
  mHpMax = mDamageResult.hp;
  BuildTransform();
  return true;
}

// One running frame: effects and attacks first, then the wheels and matrices, then ram and
// collision, and last the visibility. The character table is read here but not advanced; during
// the boss's death, for example, CEm029::MoveDeath advances it.
void CEm029Cart::MoveCart() {
  CEm029* boss = Boss();
  mStatusFlags |= EM029_STATUS_RUNNING;
  // The hit-stop its own landed attacks ask for holds its volumes' lifetimes only while it lasts:
  // it counts game frames, as the boss's does.
  if (mHitStop > 0.0f && EmSubCountDown(EmSubGlobalStep(), &mHitStop)) mHitStop = 0.0f;
  UpdateCartEffects();
  UpdateAttacks();
  mDrawUV[0].Update(mSpeed);
  // The wheels write their local matrices before CalcMatrix, so the world matrices below them are
  // built from this frame's angles.
  for (int i = 0; i < 4; ++i) SpinWheel(i, kWheelBones[i]);
  BuildTransform();
  mMount.mEnable = mMount.mpMatrix != nullptr ? 1 : 0;
  // The bones are calculated under the boss's transform, which keeps the cart rigidly with it,
  // even though the cart has a transform of its own for Draw.
  if (mDraw[0].IsModelSet() != 0) mDraw[0].CalcMatrix(&boss->mTrans.matrix);
  const uint32_t owner = boss->mFlag;
  // Release comes before arming, so a frame with both flags set ends with the ram armed. Both are
  // handled even while the collision updates below are skipped.
  if ((owner & EM029_FLAG_RAM_RELEASE) != 0) mRam.ReleaseAll();
  if ((owner & EM029_FLAG_RAM_ARM) != 0) ArmRam();
  if ((owner & (EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN)) == 0) {
    const uint32_t stop = mHitStop > 0.0f ? 1u : 0u;
    mCollision.Update(stop, mSpeed);
    mRam.Update(stop, mSpeed);
  }
  // The high byte of the owner's history: the player above the cart's ram (400).
  uint16_t high = static_cast<uint16_t>((boss->mAboveBits << 1) & 0xFE00);
  if (RamTouching()) {
    CPlayer* player = MainPlayer();
    if (player != nullptr && player->mPos.y - mPos.y > 400.0f) high |= 0x100;
  }
  // The low byte is put back unchanged, because this function owns just the high one.
  boss->mAboveBits = static_cast<uint16_t>(high | (boss->mAboveBits & 0xFF));
  if ((owner & EM029_FLAG_HIDDEN) != 0) {
    ShowEffects(false);
    // Triggered effects are hidden instead of killed, so they come back when the flag clears.
    // UpdateCartEffects has already run, so one started in a hidden frame is hidden in that same
    // frame.
    for (const CEffectRef& e : mEffectTrigger) {
      if (CEffectBase* effect = e.Get()) effect->mHide = 1;
    }
  } else {
    ShowEffects(true);
    for (const CEffectRef& e : mEffectTrigger) {
      if (CEffectBase* effect = e.Get()) effect->mHide = 0;
    }
    CWorkTrans::RequestDraw(this);
  }
}

// The trigger byte holds a start bit and a stop bit for three effect slots. A value of 36 is 4 +
// 32: it starts slot 1 and stops slot 2. The trigger is cleared after reading so it acts once, and
// a start is ignored while its slot is occupied, which prevents a second copy.
void CEm029Cart::UpdateCartEffects() {
  const uint8_t t = mCharTbl[0].GetTrigger(1, 0);
  mCharTbl[0].ClearTrigger(1, 0);
  if ((t & 1) != 0 && mEffectTrigger[0].IsEmpty()) mEffectTrigger[0] = FollowEffect(2, 402, BoneMatrix(1));
  if ((t & 2) != 0) mEffectTrigger[0].Kill();
  if ((t & 4) != 0 && mEffectTrigger[1].IsEmpty()) mEffectTrigger[1] = FollowEffect(3, 280, BoneMatrix(0));
  if ((t & 8) != 0) mEffectTrigger[1].Kill();
  if ((t & 16) != 0 && mEffectTrigger[2].IsEmpty()) mEffectTrigger[2] = FollowEffect(2, 414, BoneMatrix(1));
  if ((t & 32) != 0) mEffectTrigger[2].Kill();
}

int16_t CEm029Cart::WheelAngleOf(int bone) const {
  if (bone >= mBoneCount || mpBones[bone] == nullptr) return 0;
  const float rx = mpBones[bone]->CurveValue(BONE_CURVE_RX);
  return static_cast<int16_t>(static_cast<int32_t>(rx * 65536.0f * 0.15915495f + 0.5f));
}

// Adds the change of the curve since the last frame to the wheel's own angle, so the wheel rolls
// on when a motion loops or changes. The local matrix is then rebuilt with that angle about X,
// while the other two rotations and the position still come from the curves.
void CEm029Cart::SpinWheel(int slot, int bone) {
  if (bone >= mBoneCount || mpBones[bone] == nullptr) return;
  const int16_t a = WheelAngleOf(bone);
  // The inner cast to 16 bits takes the short way across the wrap. From a reference of 32000 to an
  // angle of -32000 the difference is -64000, which becomes 1536, a small step forward.
  mWheelAngle[slot] = static_cast<int16_t>(mWheelAngle[slot] + static_cast<int16_t>(a - mWheelRef[slot]));
  mWheelRef[slot] = a;
  CBone* b = mpBones[bone];
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixX(&m, &m, static_cast<float>(mWheelAngle[slot]) * kTwoPi / 65536.0f);
  Vu0RotMatrixY(&m, &m, b->CurveValue(BONE_CURVE_RY));
  Vu0RotMatrixZ(&m, &m, b->CurveValue(BONE_CURVE_RZ));
  m.m[3][0] = b->CurveValue(BONE_CURVE_TX);
  m.m[3][1] = b->CurveValue(BONE_CURVE_TY);
  m.m[3][2] = b->CurveValue(BONE_CURVE_TZ);
  b->mLocal = m;
}

void CEm029Cart::ResetWheels() {
  for (int i = 0; i < 4; ++i) mWheelRef[i] = WheelAngleOf(kWheelBones[i]);
}

// The references are taken again after the table switch, so that the jump from one motion's curve
// to another's is not added as rolling. mWheelAngle is left alone and the wheels keep their
// visible angle.
void CEm029Cart::SetCartMotion(int n) {
  if (mCharTbl[0].GetGroupCount() > 0) mCharTbl[0].SetTable(0, n);
  ResetWheels();
}

void CEm029Cart::Draw() {
  CEm029* boss = Boss();
  if (mDraw[0].IsModelSet() == 0 || boss == nullptr) return;
  CModel* model = mDraw[0].GetModel();
  // While the boss is drawn bright, the mode chosen by SetBrightDraw must stay, so the camera fade
  // does not touch the model.
  if (boss->mBrightDraw == 0) {
    uint8_t fade = 0;
    float t = 0.0f;
    bool fading = false;
    if (boss->Velocity().z < 3.0f) {
      FVECTOR at = mPos;
      if (const FMATRIX* bone1 = BoneMatrix(1)) Vu0GetMatrixTrans(&at, bone1);
      fading = UtilCalcCameraFadeXZ(&fade, &t, &at, 700.0f, 0.0f, 80, 30);
    }
    // Both bytes of the history must be zero: with somebody recently above, the cart goes back to
    // opaque drawing even if the camera is close.
    if (fading && boss->mAboveBits == 0) {
      model->SetOtTrans();
    } else {
      model->ResetAlpha();
      model->ClearOtMode();
    }
  }
  mDraw[0].Draw(&mTrans.matrix);
  mShadow.Draw();
}

// Reduces the boss's vitality, not the cart's. The position falls back to the cart's when no hit
// point is given. The early returns come before anything on the boss changes, so the gauges need
// no restoring there.
void CEm029Cart::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  CEm029* boss = Boss();
  if (status == nullptr || boss == nullptr) return;
  // The two words after the owner's vitality are the owner's own gauges: hits on the cart keep them.
  const float keep[2] = {boss->mDamageResult.gauge1, boss->mDamageResult.gauge2};
  if (mState == COM_STATE_FINAL || !(boss->mDamageResult.hp > 0.0f)) return;
  mJitter.mEnable = 1;
  mJitter.mDuration = 5.0f;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  switch (status->hitType) {
    case 0:
    case 1: {
      UtilPlayEnemySe(status->hitSound + 10, &at, static_cast<int8_t>(mId), 0, 1);
      mHitMark.SetMarkLink(0, &at, status, attacker, &boss->mTrans.matrix);
      if (status->hitType == 0 && status->enemyReaction > 7) KernelAssert(false, "false", kSource, 797);
      // The damage falls on the owner's vitality, with the cart's rates.
      boss->mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) {
        const CPlayer* player = MainPlayer();
        // A bounce needs a hit of type 0, an empty above history, a forward speed of at least 5
        // and bit 2 in the main player's state. It replaces OnDamageGiven, so the attacker
        // receives one answer or the other.
        const bool repel = status->hitType == 0 && boss->mAboveBits == 0 && boss->Velocity().z >= 5.0f &&
                           player != nullptr && (player->GetStateFlags() & 2) != 0;
        if (repel) {
          attacker->OnRepel(status, this);
        } else {
          attacker->OnDamageGiven(status, this);
        }
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 841);
      break;
  }
  boss->mDamageResult.gauge1 = keep[0];
  boss->mDamageResult.gauge2 = keep[1];
}

void CEm029Cart::OnKillRequest() {
  // A cart the factory made is in the live list like any enemy: it leaves it with its removal.
  LeaveLiveList();
  for (CEffectRef& e : mEffect) e.Kill();
  for (CEffectRef& e : mEffectTrigger) e.Kill();
}

void CEm029Cart::OnExit() {
  mStatusFlags = 0;
  mDraw[0].Release();
  mDrawUV[0].Release();
  mShadow.Release();
  mRam.Release(0);
  mBoneFrames.Release();
}

// ---- Attack requests ----

void CEm029Cart::RequestAttack(int i) {
  if (i < 0 || i > 15) return;
  mAttackReq |= 1u << i;
}

void CEm029Cart::EndAttack(int i) {
  if (i < 0 || i > 15) return;
  mAttackReq &= ~(1u << i);
  mAttackStep[i] = mAttackCount[i] = mAttackLimit[i] = 0;
  mAttackTimer[i] = 0.0f;
}

// Returns 0 when there is no player. This works as "too close": the tests for more than 600 fail,
// and the row and fan attacks end themselves.
float CEm029Cart::PlayerDistXZ() const {
  const CPlayer* player = MainPlayer();
  if (player == nullptr) return 0.0f;
  const float dx = player->mPos.x - mPos.x, dz = player->mPos.z - mPos.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Gathers new requests by fight mode, then runs the pending ones, so an attack requested here
// begins in the same frame. In the first fight level 3 needs no more than the distance and a boss
// that is not busy, while level 2 also needs difficulty 4 or a forward speed below 5.
void CEm029Cart::UpdateAttacks() {
  CEm029* boss = Boss();
  const bool difficulty4 = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4;
  switch (boss->mFightMode) {
    case EM029_FIGHT_FIRST:
      if (mLevel >= 2 && (boss->mFlag & EM029_FLAG_BUSY) == 0 &&
          (difficulty4 || mLevel == 3 || (mLevel == 2 && boss->Velocity().z < 5.0f)) && PlayerDistXZ() > 600.0f) {
        RequestAttack(1);
      }
      break;
    case EM029_FIGHT_SECOND: {
      const uint8_t v = mCharTbl[0].GetTrigger(0, 0);
      if (v == 0) break;
      // 255 leaves the choice to the state of the boss: the drop when its flag is set, otherwise
      // the burst if it is not busy. Values from 1 to 15 name the request directly.
      if (v == 255) {
        if (PlayerDistXZ() > 600.0f) {
          if ((boss->mFlag & EM029_FLAG_CART_DROP) != 0) {
            RequestAttack(5);
          } else if ((boss->mFlag & EM029_FLAG_BUSY) == 0) {
            RequestAttack(2);
          }
        }
      } else if (v < 16) {
        RequestAttack(v);
      } else if (mBadTriggerReported == 0) {
        // Only requests 0 to 15 exist: a larger value would shift past the request word.
        KernelAssert(false, "trigger < 16", kSource, __LINE__);
        mBadTriggerReported = 1;
      }
      mCharTbl[0].ClearTrigger(0, 0);
      break;
    }
    default:
      break;
  }
  for (int i = 0; i < 16; ++i) {
    if ((mAttackReq & (1u << i)) == 0) continue;
    // The handlers find their slot through mAttackNo, so it must be set before the call.
    mAttackNo = i;
    switch (i) {
      case 1:
        if (boss->mFightMode == EM029_FIGHT_FIRST) {
          AttackRow();
        } else {
          AttackFan();
        }
        break;
      case 2:
        AttackBurst();
        break;
      case 3:
        AttackSpread();
        break;
      case 5:
        AttackDrop();
        break;
      default:
        break;
    }
  }
}

bool CEm029Cart::Wait(int i) { return EmSubCountDown(mSpeed, &mAttackTimer[i]); }

void CEm029Cart::NextStep(int i, uint8_t next, float wait) {
  mAttackTimer[i] = wait;
  mAttackStep[i] = next;
}

void CEm029Cart::Lob(int type, int index) { Em029Spawn<CEm029Shl02>(Boss(), GetBone(17), type, index); }

// Lobs six shots, 15 apart, then waits 60 before the request is released. A player who comes
// closer than 600 cancels it at once, even between two shots.
void CEm029Cart::AttackRow() {
  const int i = mAttackNo;
  if (PlayerDistXZ() < 600.0f) {
    EndAttack(i);
    return;
  }
  switch (mAttackStep[i]) {
    case 0:
      mAttackCount[i] = 0;
      mAttackLimit[i] = 6;
      mAttackStep[i] = 1;
      [[fallthrough]];
    case 1:
      Lob(0, mAttackCount[i]);
      NextStep(i, 2, 15.0f);
      [[fallthrough]];
    case 2:
      // No refill is passed, since step 1 sets the 15 again with its next lob.
      NextInVolley(i, 1, 0.0f);
      break;
    case 3:
      if (Wait(i)) EndAttack(i);
      break;
    default:
      break;
  }
}

// Shared end of a shot: when the wait runs out it counts the shot and either returns to step
// "again" or moves one step on with a rest of 60. With a limit of 3, the counts 1 and 2 repeat and
// 3 moves on. The caller's resting step must therefore directly follow its waiting step.
void CEm029Cart::NextInVolley(int i, uint8_t again, float refill) {
  if (!Wait(i)) return;
  ++mAttackCount[i];
  if (mAttackCount[i] < mAttackLimit[i]) {
    if (refill > 0.0f) mAttackTimer[i] = refill;
    mAttackStep[i] = again;
  } else {
    mAttackTimer[i] = 60.0f;
    mAttackStep[i] = static_cast<uint8_t>(mAttackStep[i] + 1);
  }
}

// Level 0 throws nothing. Level 1 throws three fans with waits of 60 and ends at step 5; higher
// levels go on to five fans with waits of 30.
void CEm029Cart::AttackFan() {
  const int i = mAttackNo;
  if (mLevel == 0 || PlayerDistXZ() < 600.0f) {
    EndAttack(i);
    return;
  }
  // Even steps throw a fan of three from one group, odd steps wait; steps 6 to 9 only come at
  // level 2 and up, where the wait is always 30.
  static constexpr int kGroups[9] = {0, 0, 0x10, 0, 0x20, 0, 0x10, 0, 0x20};
  const float w = mLevel >= 2 ? 30.0f : 60.0f;
  switch (mAttackStep[i]) {
    case 0:
    case 2:
    case 4:
    case 6:
    case 8:
      // The low bits number the shot and the high bits its group, so step 2 passes 0x10, 0x11 and
      // 0x12.
      for (int k = 0; k < 3; ++k) Lob(2, k | kGroups[mAttackStep[i]]);
      NextStep(i, static_cast<uint8_t>(mAttackStep[i] + 1), w);
      break;
    case 1:
    case 3:
    case 7:
      if (Wait(i)) mAttackStep[i] = static_cast<uint8_t>(mAttackStep[i] + 1);
      break;
    case 5:
      if (!Wait(i)) break;
      if (mLevel >= 2) {
        mAttackStep[i] = 6;
      } else {
        EndAttack(i);
      }
      break;
    case 9:
      if (Wait(i)) EndAttack(i);
      break;
    default:
      break;
  }
}

// Lobs three bombs at level 0 and five above it. With the boss's vitality rate at 29 or less, an
// orb goes first and the bombs wait 30 instead of 1.
void CEm029Cart::AttackBurst() {
  const int i = mAttackNo;
  switch (mAttackStep[i]) {
    case 0:
      if (Boss()->mHpRate <= 29) {
        // The leading orb belongs to the cart itself.
        Em029Spawn<CEm029Shl04>(this, GetBone(5), 3, 0);
        mAttackTimer[i] = 30.0f;
      } else {
        mAttackTimer[i] = 1.0f;
      }
      mAttackStep[i] = 1;
      [[fallthrough]];
    case 1:
      if (!Wait(i)) break;
      mAttackTimer[i] = 6.0f;
      mAttackCount[i] = 0;
      mAttackLimit[i] = mLevel == 0 ? 3 : 5;
      mAttackStep[i] = 2;
      break;
    case 2:
      // Each bomb's count-down starts in the frame it is lobbed: one every 6 frames.
      Lob(1, mAttackCount[i]);
      mAttackStep[i] = 3;
      [[fallthrough]];
    case 3:
      NextInVolley(i, 2, 6.0f);
      break;
    case 4:
      if (Wait(i)) EndAttack(i);
      break;
    default:
      break;
  }
}

void CEm029Cart::AttackSpread() {
  static constexpr uint8_t kPatterns[4] = {0, 7, 1, 6};
  const int i = mAttackNo;
  switch (mAttackStep[i]) {
    case 0:
      // The 20 frames count from the request's first frame.
      NextStep(i, 1, 20.0f);
      [[fallthrough]];
    case 1: {
      if (!Wait(i)) break;
      // Bit k of the pattern decides whether shot k gets 128 or 0. Pattern 6 gives 0, 128, 128,
      // and pattern 1 gives 128, 0, 0.
      const uint8_t pattern = kPatterns[gMtRandom.GetU32() & 3];
      for (int k = 0; k < 3; ++k) {
        Em029Spawn<CEm029Shl01>(Boss(), GetBone(17), (pattern & (1 << k)) != 0 ? 128 : 0, k);
      }
      // The waits of 30, 20 and 180 that follow keep the request bit set, so new requests for the
      // spread have no effect until they are over.
      NextStep(i, 2, 30.0f);
      break;
    }
    case 2:
      if (Wait(i)) NextStep(i, 3, 20.0f);
      break;
    case 3:
      if (Wait(i)) NextStep(i, 4, 180.0f);
      break;
    case 4:
      if (Wait(i)) EndAttack(i);
      break;
    default:
      break;
  }
}

void CEm029Cart::AttackDrop() {
  CEm029* boss = Boss();
  const int i = mAttackNo;
  switch (mAttackStep[i]) {
    case 0:
      mAttackTimer[i] = 10.0f;
      mAttackCount[i] = 0;
      mAttackLimit[i] = 5;
      mAttackStep[i] = 1;
      [[fallthrough]];
    case 1: {
      if (!Wait(i)) break;
      if (CEm029Shl04* orb = Em029Spawn<CEm029Shl04>(boss, GetBone(5), 0, 0)) {
        if (const FMATRIX* six = boss->BoneMatrix(6)) Vu0GetMatrixTrans(&orb->mPos, six);
        orb->mPos.w = 1.0f;
      }
      UtilPlayEnemySe(74, &mPos, EM029_ENEMY_ID, 0, 1);
      FollowEffect(3, 802, boss->BoneMatrix(6));
      ++mAttackCount[i];
      mAttackTimer[i] = 180.0f;
      // The count is raised before this test, so a limit of 5 allows six drops: after the fifth 5
      // < 5 is false, after the sixth 5 < 6 is true. A drop counts even if no orb could be
      // spawned.
      if (mAttackLimit[i] < mAttackCount[i]) NextStep(i, 2, 600.0f);
      break;
    }
    case 2:
      if (Wait(i)) EndAttack(i);
      break;
    default:
      break;
  }
}
