// The reaction switch of the simple enemies: effects, body-part bursts, state changes and deaths
// by number.
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em006/CEm006.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint32_t kRateBits = 0x10;
constexpr int kWaterAttribute = 11;

// How a reaction's effect is put: at its spawn matrix only, carried once by a joint's matrix (or
// only its position), following the joint every frame (or only its position), or spawned at the
// joint's position.
enum : uint8_t {
  PUT_FREE = 0,
  PUT_ON_JOINT,
  PUT_ON_JOINT_POS,
  PUT_FOLLOW,
  PUT_FOLLOW_POS,
  PUT_AT_JOINT_POS,
};

enum : uint16_t {
  R_PROBE = 1,            // the ground below picks the water number on attribute 11
  R_NOT_24_25 = 2,        // nothing for enemy ids 24 and 25
  R_SLOT_EMPTY = 4,       // only while the kept slot is empty
  R_CLEAR_SLOT = 8,       // the kept slot is removed first
  R_AT_ARG = 16,          // at the position the argument points at
  R_YAW = 32,             // turned by the enemy's yaw
  R_SCALE2 = 64,          // scaled 2 on all axes
  R_DRY_IN_2_11 = 128,    // rooms 2 and 11 keep the dry number over water
  R_NOT_KEPT = 256,       // the slot is only emptied: the new effect is not kept there
};

// One effect of a reaction type. The water pair replaces kind and number when the probe finds
// water; -1 means no water variant, no joint or no kept slot. A type may have several rows, which
// run in table order.
struct SReactionRow {
  int16_t type;
  int8_t kind;
  int16_t no;
  int8_t waterKind;
  int16_t waterNo;
  int8_t joint;
  uint8_t put;
  int8_t slot;
  uint16_t flags;
};

// kind -1: no effect (the row only clears its slot).
constexpr SReactionRow kRows[] = {
    {0, 2, 75, -1, 0, 5, PUT_FOLLOW, 1, R_CLEAR_SLOT},
    {1, 3, 105, -1, 0, -1, PUT_FREE, -1, R_AT_ARG | R_YAW},
    {3, 1, 42, -1, 0, 1, PUT_ON_JOINT_POS, -1, R_SCALE2},
    {3, 3, 42, -1, 0, 1, PUT_ON_JOINT_POS, -1, R_SCALE2},
    {6, 3, 26, -1, 0, 0, PUT_ON_JOINT_POS, -1, 0},
    {10, 3, 273, 3, 283, -1, PUT_FREE, -1, R_PROBE | R_NOT_24_25},
    {11, 2, 152, 2, 153, 0, PUT_FOLLOW_POS, 2, R_CLEAR_SLOT | R_PROBE | R_NOT_24_25 | R_DRY_IN_2_11},
    {12, 3, 274, 3, 284, -1, PUT_FREE, 2, R_CLEAR_SLOT | R_NOT_KEPT | R_PROBE | R_NOT_24_25 | R_YAW},
    {13, 3, 281, 3, 285, 2, PUT_AT_JOINT_POS, -1, R_PROBE | R_YAW},
    {14, 0, 44, 3, 210, -1, PUT_FREE, -1, R_PROBE | R_YAW},
    {15, 3, 288, 3, 289, -1, PUT_FREE, -1, R_PROBE | R_YAW},
    {16, 3, 290, -1, 0, -1, PUT_FREE, -1, R_YAW},
    {17, 3, 282, 3, 285, -1, PUT_FREE, -1, R_PROBE | R_YAW},
    {18, -1, 0, -1, 0, -1, PUT_FREE, 2, R_CLEAR_SLOT},
    {19, 2, 152, 2, 153, 0, PUT_FOLLOW_POS, 2, R_CLEAR_SLOT | R_PROBE},
    {21, 3, 499, -1, 0, 1, PUT_ON_JOINT, -1, 0},
    {22, 3, 516, -1, 0, 0, PUT_ON_JOINT, -1, 0},
    {24, 3, 389, -1, 0, 9, PUT_FOLLOW, 3, R_SLOT_EMPTY},
    {25, 3, 532, -1, 0, 1, PUT_FOLLOW, -1, 0},
    {26, 3, 440, -1, 0, 1, PUT_ON_JOINT, -1, 0},
    {27, 3, 623, 3, 846, 0, PUT_ON_JOINT, -1, R_PROBE},
    {28, 3, 703, -1, 0, 0, PUT_ON_JOINT, -1, 0},
    {30, 3, 672, -1, 0, 36, PUT_FOLLOW, 6, R_SLOT_EMPTY},
    {31, 3, 702, -1, 0, 1, PUT_ON_JOINT, -1, 0},
    {33, 3, 620, -1, 0, 0, PUT_ON_JOINT, -1, 0},
    {35, 3, 848, 3, 849, 0, PUT_ON_JOINT, -1, R_PROBE},
    {36, 3, 346, -1, 0, 36, PUT_FOLLOW_POS, 7, 0},
    {37, 3, 346, -1, 0, 36, PUT_FOLLOW_POS, 8, 0},
    {38, 3, 346, -1, 0, 36, PUT_FOLLOW_POS, 9, 0},
    {43, 3, 412, -1, 0, 1, PUT_FOLLOW, -1, 0},
    {44, 3, 223, -1, 0, 5, PUT_FOLLOW, -1, 0},
    {102, 0, 32, -1, 0, -1, PUT_FREE, -1, R_AT_ARG},
    {103, 0, 35, -1, 0, -1, PUT_FREE, -1, 0},
    {104, 3, 15, -1, 0, 2, PUT_ON_JOINT, -1, R_NOT_24_25},
    {104, 2, 13, -1, 0, 2, PUT_FOLLOW, -1, R_NOT_24_25},
    {106, 3, 15, -1, 0, 3, PUT_ON_JOINT, -1, 0},
    {106, 2, 13, -1, 0, 3, PUT_FOLLOW, -1, 0},
};

// The body-part bursts: the burst effect on its joints (not for enemy id 26), then particles on
// further joints, position only.
struct SBurstRow {
  int16_t burstNo;  // 0: none
  int8_t burstJoint[2];
  int8_t particleJoint[4];
};
// Indexed by type - 200, with -1 for an unused joint. Type 201, for example, puts burst 316 on
// joint 3 and particles on joints 4, 3, 6 and 10, while type 205 has only a particle on joint 2.
constexpr SBurstRow kBursts[7] = {
    {315, {4, -1}, {5, 21, -1, -1}},  {316, {3, -1}, {4, 3, 6, 10}},   {317, {7, 8}, {7, 8, 9, -1}},
    {318, {11, 12}, {11, 12, 13, -1}}, {319, {1, -1}, {14, 15, 18, -1}}, {0, {-1, -1}, {2, -1, -1, -1}},
    {0, {-1, -1}, {16, 19, 17, 20}},
};

// The flight parameters of the shatter pieces: twelve floats, then four integers.
constexpr SMdlCrushParam kFly[3] = {
    {0.0f, 15.0f, 10.0f, 50.0f, 10.0f, 3.0f, 0.0f, 0.1f, 0.98f, 1.0f, 0.0f, 0.6f, 16, 0, 1, 1u << 24},
    {7.0f, 27.0f, 10.0f, 50.0f, 20.0f, 3.0f, 0.0f, 0.1f, 0.98f, 1.0f, 0.0f, 1.0f, 16, 0, 1, 1u << 24},
    {0.0f, 20.0f, 10.0f, 40.0f, 10.0f, 3.0f, 0.0f, 0.1f, 0.98f, 1.0f, 0.0f, 0.6f, 16, 0, 1, 1u << 24},
};

CPlayer* FirstPlayer() {
  CGameMediator* context = GetGameMediator();
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

// Probes from 100 units above the enemy's position and compares the attribute of the ground
// polygon found. Without a stage, scenery or ground the answer is false, so the dry effect is
// used.
bool CNonPlayerDeath::OverWater() {
  CGameMediator* context = GetGameMediator();
  CCollisionScr* scenery =
      context != nullptr && context->mpStage != nullptr ? context->mpStage->GetCollisionScr() : nullptr;
  if (scenery == nullptr) return false;
  FVECTOR from = mPos;
  from.y += 100.0f;
  FVECTOR ground{};
  SCollisionPoly poly{};
  return scenery->CheckGround(&from, &ground, &poly, 0) && poly.attribute == kWaterAttribute;
}

// Creates the effect first and then links it to the joint as the put mode asks. A null return
// means that no effect was made and that the slot was not touched.
CEffectBase* CNonPlayerDeath::Spawn(int kind, int no, const FMATRIX* spawn, int joint, int put, int slot) {
  CEffectBase* effect = CEffectBase::CreateLink(kind, no, spawn, EFFECT_LINK_WHOLE, kRateBits);
  if (effect == nullptr) return nullptr;
  const CBone* bone = GetJoint(joint);
  const FMATRIX* matrix = bone != nullptr ? bone->mpWorld : nullptr;
  // Without the joint or its matrix the effect still exists, but stays unlinked at its spawn
  // matrix. The links store the address of the bone's matrix, not a copy, so the bone must outlast
  // their use.
  if (matrix != nullptr) {
    switch (put) {
      case PUT_ON_JOINT:
      case PUT_ON_JOINT_POS:
        effect->mpStartParentMatrix = matrix;
        effect->mStartLinkMode = put == PUT_ON_JOINT ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
        break;
      case PUT_FOLLOW:
      case PUT_FOLLOW_POS:
        effect->mpParentMatrix = matrix;
        effect->mLinkMode = put == PUT_FOLLOW ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
        break;
      default: break;
    }
  }
  if (slot >= 0) Keep(slot, effect);
  return effect;
}

// The effect rows of a type, in order: -1 when the type has none, 0 when the reaction stopped
// (an effect could not be made, or the row's condition ends it), 1 when every row ran.
int CNonPlayerDeath::ReactEffect(int32_t type, const void* arg) {
  int listed = -1;
  const int id = mId;
  for (const SReactionRow& row : kRows) {
    if (row.type != type) continue;
    listed = 1;
    // Clearing comes before the conditions below, so type 11 on enemy 24 still removes the effect
    // in slot 2 although no new one follows.
    if ((row.flags & R_CLEAR_SLOT) != 0 && row.slot >= 0) RemoveKept(row.slot);
    // This ends the whole type, not just the row: for type 104 the second row is skipped as well.
    if ((row.flags & R_NOT_24_25) != 0 && (id == 24 || id == 25)) return 0;
    // The slot is used as an index without a check, so a row with this flag must name a slot of 0
    // or more, as types 24 and 30 do.
    if ((row.flags & R_SLOT_EMPTY) != 0 && !mKept[row.slot].IsEmpty()) return 0;
    // The type already counts as listed, so type 18 returns 1 and SetReaction does not go on to
    // its switch.
    if (row.kind < 0) continue;
    int kind = row.kind;
    int no = row.no;
    // The ground query comes last, so rows without a water variant do not pay for it.
    if ((row.flags & R_PROBE) != 0 && row.waterKind >= 0 && OverWater()) {
      const int room = gSystemData.GetI32(SYSTEM_DATA_ROOM_NO);
      // Type 11 over water keeps number 152 in room 2 but takes 153 in room 3. Type 19 lacks the
      // flag and takes 153 in both.
      if ((row.flags & R_DRY_IN_2_11) == 0 || (room != 2 && room != 11)) {
        kind = row.waterKind;
        no = row.waterNo;
        if (type == 27) gMseGrm.PlayEnemySe3d(52, mPos, 6, 0);
      }
    }
    FMATRIX spawn;
    Vu0UnitMatrix(&spawn);
    const bool onJoint = row.put != PUT_FREE && row.put != PUT_AT_JOINT_POS;
    // Rows linked to a joint keep a unit spawn matrix, since the joint supplies the placement. The
    // others get a world position here; a missing joint for PUT_AT_JOINT_POS falls back to the
    // position chosen above.
    if (!onJoint) {
      FVECTOR at = mPos;
      if ((row.flags & R_AT_ARG) != 0 && arg != nullptr) at = *static_cast<const FVECTOR*>(arg);
      if (row.put == PUT_AT_JOINT_POS) {
        const CBone* bone = GetJoint(row.joint);
        if (bone != nullptr && bone->mpWorld != nullptr) {
          at = FVECTOR{bone->mpWorld->m[3][0], bone->mpWorld->m[3][1], bone->mpWorld->m[3][2], 1.0f};
        }
      }
      if ((row.flags & R_YAW) != 0) {
        // A full turn is 65536 steps, so a yaw of 16384 becomes about 1.5708 radians. The position
        // is written after the turn, so the turn cannot swing it round the origin.
        Vu0RotMatrixY(&spawn, &spawn, static_cast<float>(Yaw16()) * 6.2831855f / 65536.0f);
      }
      spawn.m[3][0] = at.x;
      spawn.m[3][1] = at.y;
      spawn.m[3][2] = at.z;
    }
    if ((row.flags & R_SCALE2) != 0) Vu0ScaleMatrixXYZ(&spawn, 2.0f, 2.0f, 2.0f);
    // Type 12 uses this to end the effect that type 11 kept in slot 2 and to leave the slot empty
    // afterwards.
    const int keep = (row.flags & R_NOT_KEPT) != 0 ? -1 : row.slot;
    // A failure stops the remaining rows, but effects made by earlier rows stay.
    if (Spawn(kind, no, &spawn, row.joint, row.put, keep) == nullptr) return 0;
  }
  return listed;
}

// Kind 0 aims 300 units from the enemy, opposite to the way the player faces, and adds the raise:
// with a player yaw of 0 the target is 300 lower in z. Other kinds aim 10 units towards the player
// in x and z but only one in y, and ignore the raise. Without a player they leave the target at
// the enemy's position.
void CNonPlayerDeath::SetFlyTarget(int kind, float raise) {
  CPlayer* player = FirstPlayer();
  mFlyTarget = mPos;
  mFlyTarget.w = 1.0f;
  if (kind == 0) {
    const int phi = (player != nullptr ? player->mYaw : 0) + 0x8000;
    mFlyTarget.x += 300.0f * Vu0SinAngle16(phi);
    mFlyTarget.z += 300.0f * Vu0CosAngle16(phi);
  } else if (player != nullptr) {
    FVECTOR toward{player->mPos.x - mPos.x, player->mPos.y - mPos.y, player->mPos.z - mPos.z, 0.0f};
    FVECTOR unit;
    Vu0UnitVector(&unit, &toward);
    mFlyTarget.x += unit.x * 10.0f;
    mFlyTarget.y += unit.y;
    mFlyTarget.z += unit.z * 10.0f;
  }
  if (kind == 0) mFlyTarget.y += raise;
}

// Runs a reaction in three stages: the effect table, the bursts 200 to 206, then the switch. A
// type found in the table ends there even when its effect failed, so a case added below for a
// listed type would not be reached. Some cases call this method again to reuse another type.
void CNonPlayerDeath::SetReaction(int32_t type, const void* arg) {
  const int effect = ReactEffect(type, arg);
  if (effect >= 0) {
    // The blink needs a result of 1, so it is not armed when the effect could not be made.
    if (type == 6 && effect == 1) Arm(NPD_SEQ_BLINK);
    return;
  }
  const int id = mId;
  if (type >= 200 && type <= 206) {
    const SBurstRow& row = kBursts[type - 200];
    // Enemy id 26 gets no burst effect, but still gets the particles below, with number 302 in
    // place of 32.
    if (row.burstNo != 0 && id != 26) {
      for (const int joint : row.burstJoint) {
        if (joint >= 0 && Spawn(EFFECT_KIND_VALUE, row.burstNo, nullptr, joint, PUT_ON_JOINT, -1) == nullptr) return;
      }
    }
    for (const int joint : row.particleJoint) {
      if (joint >= 0 && Spawn(EFFECT_KIND_PARTICLE, id == 26 ? 302 : 32, nullptr, joint, PUT_ON_JOINT_POS, -1) == nullptr) {
        return;
      }
    }
    return;
  }
  CGameMediator* context = GetGameMediator();
  switch (type) {
    case 2:
      // Joint 22's scale (the swell): its scale channels hold it through every motion step that
      // does not key them, and this frame's pose takes it at once.
      if (arg != nullptr && mpJointWork[22] != nullptr) {
        const auto* v = static_cast<const FVECTOR*>(arg);
        const float scale[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; ++k) {
          mpJointWork[22]->mCurve[BONE_CURVE_SX + k].mBase = scale[k];
          mpJointWork[22]->SetCurveValue(BONE_CURVE_SX + k, scale[k]);
        }
      }
      break;
    case 4: CEm000Shl00::Create(this, mpJointWork); break;
    case 8: {
      const CView* view = CView::GetCurrent();
      const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
      if (camera == nullptr) break;
      // The height is left out, so the offset is level: with the enemy at the origin and the eye
      // at (0, 50, 400), the effect appears at (0, 100, 100). It is turned along the camera's line
      // of sight, not towards the eye.
      FVECTOR toward{camera->mEye.x - mPos.x, 0.0f, camera->mEye.z - mPos.z, 0.0f};
      FVECTOR unit;
      Vu0UnitVector(&unit, &toward);
      const FVECTOR at{mPos.x + 100.0f * unit.x, mPos.y + 100.0f, mPos.z + 100.0f * unit.z, 1.0f};
      FVECTOR look{camera->mTarget.x - camera->mEye.x, camera->mTarget.y - camera->mEye.y,
                   camera->mTarget.z - camera->mEye.z, 0.0f};
      FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
      FMATRIX spawn;
      Vu0AxisMatrixZY(&spawn, &look, &up);
      spawn.m[3][0] = at.x;
      spawn.m[3][1] = at.y;
      spawn.m[3][2] = at.z;
      Spawn(EFFECT_KIND_VALUE, 70, &spawn, -1, PUT_FREE, -1);
      break;
    }
    case 9: {
      const FVECTOR at = arg != nullptr ? *static_cast<const FVECTOR*>(arg) : mPos;
      FMATRIX spawn;
      Vu0UnitMatrix(&spawn);
      Vu0RotMatrixY(&spawn, &spawn, static_cast<float>(Yaw16()) * 6.2831855f / 65536.0f);
      spawn.m[3][0] = at.x;
      spawn.m[3][1] = at.y;
      spawn.m[3][2] = at.z;
      // The blast goes off whether or not its effect could be made.
      Spawn(EFFECT_KIND_VALUE, 84, &spawn, -1, PUT_FREE, -1);
      CEm000Shl01::Create(this, mpJointWork);
      HideModels();
      break;
    }
    case 23:
    case 29:
      if (CActor* shell = CEm006Shl00::Create(this, mpJointWork, type == 23 ? 0 : 1)) shell->Setup();
      break;
    case 34:
      if (id == 24 || id == 25) Spawn(EFFECT_KIND_VALUE, id == 24 ? 771 : 752, nullptr, 0, PUT_ON_JOINT, -1);
      break;
    case 39:
      // Type 24 fills slot 3, so repeating this does nothing until type 40 empties the slot. Part
      // 1 is shown even if the effect could not be made.
      if (mKept[3].IsEmpty()) {
        SetReaction(24, arg);
        if (mDrawExtra.IsModelSet() != 0) mDrawExtra.ShowPart(1);
      }
      break;
    case 40:
      RemoveKept(3);
      if (mDrawExtra.IsModelSet() != 0) mDrawExtra.HidePart(1);
      break;
    case 41: SetReaction(30, arg); break;
    case 42:
      RemoveKept(5);
      // Slot 6 holds the effect of type 30, which type 41 also starts.
      RemoveKept(6);
      break;
    case 105: {
      FMATRIX spawn;
      Vu0UnitMatrix(&spawn);
      Vu0RotMatrixX(&spawn, &spawn, 0.207258f);
      Spawn(EFFECT_KIND_VALUE, id == 26 ? 838 : 132, &spawn, 9, PUT_ON_JOINT, -1);
      break;
    }
    // Ends the effect that type 0 keeps in slot 1.
    case -1: RemoveKept(1); break;
    case 900: mLockOnOn = 1; break;
    case 901: mLockOnOn = 0; break;
    case 902:
      HideModels();
      mModelShown = 0;
      break;
    case 903:
      ShowModels();
      mModelShown = 1;
      break;
    case 904: Remove(); break;
    case 905:
    case 907: {
      // The cast gives null both for no effect and for one of another class, so the restart is
      // skipped in either case.
      auto* image = dynamic_cast<CAfterImage*>(GetKept(type == 905 ? NPD_KEPT_AFTER_IMAGE_A : NPD_KEPT_AFTER_IMAGE_B));
      if (image != nullptr) image->Restart();
      break;
    }
    case 906:
      mFollower.Kill();
      // Cleared together with the follower, so that a later death does not write its flag through
      // the old pointer.
      mpFollowerOwnerDead = nullptr;
      break;
    case 992: SetAttacker(FirstPlayer(), &mDamageParam); break;
    case 993: GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL); break;
    case 994:
      SetAttacker(FirstPlayer(), &mDamageParam);
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_RANK4);
      if (context != nullptr && context->mpEnemySetCtrl != nullptr) context->mpEnemySetCtrl->RemoveEnemy(this);
      break;
    case 995:
    case 999:
    case 1000:
    case 1001:
    case 6009:
      StartDeath();
      // 1000, 1001 and 6009 all arm the shatter sequence. Only the first two set the flight here;
      // 6009 leaves it to its caller, as types 6000 to 6005 rely on.
      Arm(type == 995 ? NPD_SEQ_BURN : type == 999 ? NPD_SEQ_BURST : NPD_SEQ_SHATTER);
      if (mFollower.GetLinked() != nullptr && mpFollowerOwnerDead != nullptr) *mpFollowerOwnerDead = 1;
      if (type == 1000 || type == 1001) {
        mFlyParam = kFly[type - 1000];
        // Type 1000 gives kind 0 and uses the raise of 100; type 1001 gives kind 1, for which the
        // raise has no effect.
        SetFlyTarget(type - 1000, 100.0f);
      }
      break;
    case 996: mCollision.ReleaseAll(); break;
    case 997: Arm(NPD_SEQ_VANISH); break;
    case 998: Arm(NPD_SEQ_DEATH_EFFECT); break;
    case 1002:
      ShowModels();
      for (int s = NPD_SEQ_DEATH_EFFECT; s <= NPD_SEQ_BLINK; ++s) mSequence[s].active = 0;
      Arm(NPD_SEQ_CLASS);
      break;
    case 1003:
    case 1004:
    case 1005:
      StartDeath();
      // The sequence receives 0, 1 or 2 for types 1003, 1004 and 1005.
      Arm(NPD_SEQ_CLASS, type - 1003);
      break;
    case 2000: ClassHook1(); break;
    case 2001: ClassHook2(); break;
    case 2002:
      if (mDrawBody.IsModelSet() != 0) mDrawBody.GetModel()->HideAllParts();
      break;
    // Unlike 902 and 903, this and the next case change only the flag and do not call ShowModels
    // or HideModels.
    case 2003: mModelShown = 1; break;
    case 2004: mModelShown = 0; break;
    case 2005: CloseCollision(0x30000, true); break;
    case 2006: CloseCollision(0x30000, false); break;
    case 2007: CloseCollision(0x31000, false); break;
    case 3000: {
      if (arg == nullptr) break;
      const auto* values = static_cast<const float*>(arg);
      // The argument must point at two floats, index and frame. The index is truncated, so 2.9
      // selects entry 2.
      const int index = static_cast<int>(values[0]);
      // An index beyond the class's table is reported and changes nothing.
      if (mpMotionTableA == nullptr || index < 0 || index >= mMotionCountA) {
        KernelAssert(false, "index < table length", "game/CNonPlayerDeath", __LINE__);
        break;
      }
      // The table holds pairs of bank and motion number: index 3 reads elements 6 and 7, and the
      // count checked above is in pairs.
      mMotionBank = mpMotionTableA[2 * index];
      mMotionNo = mpMotionTableA[2 * index + 1];
      const auto frame = static_cast<int16_t>(values[1]);
      for (CCharTblMgr& t : mTable) {
        t.SetTableEx(mMotionBank, mMotionNo, frame, CHARTBL_FROM_TABLE, CHARTBL_FROM_TABLE, CHARTBL_FROM_TABLE);
      }
      break;
    }
    case 5000: {
      // Slot 4 marks the state as on, so a second 5000 does nothing until 5001 or 5002 empties it.
      if (!mKept[4].IsEmpty()) break;
      CEffectBase* flash = Spawn(EFFECT_KIND_VALUE, 220, nullptr, 1, PUT_ON_JOINT, -1);
      // If the flash fails, the lasting effect is not started either and slot 4 stays empty.
      if (flash == nullptr) break;
      flash->mOverrideMode = 2;
      flash->mOverrideColour[0] = 64;
      flash->mOverrideColour[1] = 32;
      flash->mOverrideColour[2] = 128;
      const int no = id == 24 ? 713 : id == 25 ? 714 : id == 26 ? 715 : 712;
      Spawn(EFFECT_KIND_VALUE, no, nullptr, 1, PUT_FOLLOW, 4);
      break;
    }
    case 5001:
      if (mKept[4].IsEmpty()) break;
      // Ends the lasting effect with a closing one, but only if it was on; 5002 removes it without
      // a closing effect.
      RemoveKept(4);
      Spawn(EFFECT_KIND_VALUE, 233, nullptr, 1, PUT_ON_JOINT, -1);
      break;
    case 5002: RemoveKept(4); break;
    case 6000:
    case 6001:
    case 6002:
    case 6003:
    case 6004:
    case 6005:
      // The shared death start runs first, then the flight is filled in. 6000 takes parameter row
      // 0, 6001 row 1 and 6002 to 6005 row 2.
      SetReaction(6009, arg);
      mFlyParam = kFly[type == 6000 ? 0 : type == 6001 ? 1 : 2];
      if (type == 6001) {
        SetFlyTarget(1, 0.0f);
      } else {
        // From a height of 0 the target is at -90 for types 6004 and 6005, and at 100 for 6000,
        // 6002 and 6003.
        SetFlyTarget(0, type >= 6004 ? -90.0f : 100.0f);
      }
      break;
    default: break;
  }
}
