// The attack dispatcher of the second character and the conventions its routines share.
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CGameMediator.h"
#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/effect/Efc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/ParamToInt.h"
#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "game/core/CSystemData.h"
#include "low/KernelAssert.h"

namespace {

// Maps the current attack id to the member function that performs the move and supplies the
// helpers those functions are built from. A move keeps its place in mActStep: its first step
// starts the turn, motion and effects, and later frames advance the motion, test for its end,
// react to event numbers and then move the character. The uint32_t arguments of the helpers are
// byte offsets into the character's parameter block, read through Param, not the values
// themselves. A move can pass control to another by changing the attack id with ChainAttack.
constexpr const char* SOURCE = "game/CPlNewKesrin";
constexpr int16_t kTurnSpeed = 3641;  // 20 degrees a frame
constexpr uint64_t kBonusKey = 318;
constexpr int kSwordId = 11;

using Routine = void (CPlNewKesrin::*)();

// Built at compile time and indexed directly by attack id; an id without an assignment stays null,
// which AttackDispatch tests for. Where two ids share a routine, the routine itself has to tell
// them apart, as BladeAirStrike does by comparing mAttackId with 35.
struct SRoutineTable {
  Routine routine[256] = {};
  constexpr SRoutineTable() {
    routine[1] = &CPlNewKesrin::SwordCombo1;
    routine[2] = &CPlNewKesrin::SwordCombo2;
    routine[3] = &CPlNewKesrin::SwordComboSheathe;
    routine[4] = routine[5] = &CPlNewKesrin::SwordDash;
    routine[6] = &CPlNewKesrin::SwordDashFall;
    routine[7] = &CPlNewKesrin::SwordSheatheSlash1;
    routine[8] = &CPlNewKesrin::SwordSheatheSlash2;
    routine[9] = routine[10] = &CPlNewKesrin::SwordRangedCut;
    routine[11] = &CPlNewKesrin::SwordAirSlash1;
    routine[12] = &CPlNewKesrin::SwordAirSlash2;
    routine[20] = &CPlNewKesrin::FistCombo1;
    routine[21] = &CPlNewKesrin::FistCombo2;
    routine[22] = &CPlNewKesrin::FistCombo3;
    routine[23] = routine[24] = &CPlNewKesrin::FistDiveKick;
    routine[25] = &CPlNewKesrin::FistRisingKick;
    routine[26] = routine[27] = &CPlNewKesrin::FistRisingSpin;
    routine[30] = &CPlNewKesrin::BladeCombo1;
    routine[31] = &CPlNewKesrin::BladeCombo2;
    routine[32] = &CPlNewKesrin::BladeCombo3;
    routine[33] = &CPlNewKesrin::BladeCombo4;
    routine[34] = routine[35] = &CPlNewKesrin::BladeAirStrike;
    routine[36] = &CPlNewKesrin::BladeRising;
    routine[37] = &CPlNewKesrin::BladeRisingJump;
    routine[38] = routine[39] = &CPlNewKesrin::BladeDash;
    routine[40] = &CPlNewKesrin::BladeThrow;
    routine[41] = &CPlNewKesrin::BladeTurnSlash;
    routine[70] = &CPlNewKesrin::ExSwordCombo1;
    routine[71] = &CPlNewKesrin::ExSwordCombo2;
    routine[72] = &CPlNewKesrin::ExSwordCombo3;
    routine[73] = &CPlNewKesrin::ExSwordAirStrike;
    routine[74] = &CPlNewKesrin::ExSwordRising;
    routine[75] = &CPlNewKesrin::ExSwordRisingJump;
    routine[76] = &CPlNewKesrin::ExSwordSlide;
    routine[77] = routine[96] = &CPlNewKesrin::ExVolley;
    routine[90] = &CPlNewKesrin::ExCombo1;
    routine[91] = &CPlNewKesrin::ExCombo2;
    routine[92] = &CPlNewKesrin::ExCombo3;
    routine[93] = &CPlNewKesrin::ExDive;
    routine[94] = &CPlNewKesrin::ExStrike;
    routine[95] = &CPlNewKesrin::ExBurst;
  }
};
constexpr SRoutineTable kRoutines;

}  // namespace

void CPlNewKesrin::AttackDispatch(int phase) {
  // The unsigned cast keeps the index inside the 256 entries: an id of -1 becomes 255, which is an
  // empty entry.
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  const Routine routine = kRoutines.routine[id];
  // An id without a routine drops the character back to neutral and returns, so the null member
  // pointer is never called. This test runs in whatever phase is passed, not just in phase 1.
  if (!KernelAssertMsg(routine != nullptr, "false", "AtckId=0", SOURCE, __LINE__)) {
    SetActionNeutral(10);
    return;
  }
  // The weapon moves keep the model form their motions start in.
  if (id <= 41 && mCostumeSpecial != 0 && mFormKind != 0) mBlendAllowed = 0;
  if (phase == 1) (this->*routine)();
}

// ---- Conventions ----

int32_t CPlNewKesrin::AngleUnits(float degrees) { return ParamToInt(degrees * 65536.0f / 360.0f + 0.5f); }

// The offset selects how long the turn may last; the speed is fixed. The turn is only started
// here, so the move has to keep it going on its later frames.
void CPlNewKesrin::Turn(uint32_t timeOffset) { StartTurn(kTurnSpeed, Param(timeOffset), false, false); }

// Holds the character in place for this frame when the locked target is at or inside the reach,
// measured horizontally. Without a lock the movement is never held back.
void CPlNewKesrin::GroundMoveStopNear(uint32_t reachOffset) {
  if (mLockFlag != 0 && Vu0DistanceXZ(&mPos, &mLockOnPos) <= Param(reachOffset)) return;
  GroundMove();
}

// This also advances the motion, so a step calls either this or UpdateMotion once per frame;
// calling both would update the motion twice.
bool CPlNewKesrin::MotionEnded() { return UpdateMotion() == MOTION_STATE_END; }

void CPlNewKesrin::Motion(int bank, int number, bool accessory, float start) {
  SetMotion(static_cast<uint8_t>(bank), static_cast<uint8_t>(number), start);
  if (accessory) SetAccessoryTable(bank, number);
}

// In automatic mode, an attack started by that mode counts as holding the button, so moves that
// branch on a held button work there too.
bool CPlNewKesrin::HeldAttack() const {
  if (IsHeld(PAD_TRIANGLE)) return true;
  return gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 1 && mAutoAttackStarted == 1;
}

bool CPlNewKesrin::PressedAttack() const { return IsPressed(PAD_TRIANGLE); }

// Gives 10000 as "out of range" when there is no lock or the heights differ by 200 or more. A
// target 50 away but 250 higher therefore gives 10000, not 50.
float CPlNewKesrin::TargetDistance() const {
  if (mLockFlag == 0 || std::fabs(mLockOnPos.y - mPos.y) >= 200.0f) return 10000.0f;
  return Vu0DistanceXZ(&mPos, &mLockOnPos);
}

// The old id is saved before it is overwritten. The new routine is not run here: a caller that
// wants it to begin in the same frame calls it itself, as DropCheck and BladeRising do.
void CPlNewKesrin::ChainAttack(int id, int8_t notify) {
  mPrevAttackId = mAttackId;
  mAttackId = static_cast<int8_t>(id);
  SetActionAttack(eActAttack, notify, -1);
}

void CPlNewKesrin::EndEffect(int number) { gEfcPubStop.Raise(number); }

void CPlNewKesrin::StopEffect(int number) { gEfcPubRemoval.Raise(number); }

CWork* CPlNewKesrin::EffectOnBone(int number, int bone, bool withLight) {
  const FMATRIX* matrix = GetBoneMatrix(bone);
  if (withLight) return EfcCreateEx(number, matrix, &mLight, this);
  return EfcCreate(number, matrix, this);
}

// The bone belongs to weapon 11 whichever weapon the move uses. Returns null without creating
// anything when the bone or its world matrix is missing.
CWork* CPlNewKesrin::EffectAtSwordBone(int number) {
  const CBone* bone = GetWeaponBone(kSwordId, 1);
  if (bone == nullptr || bone->mpWorld == nullptr) return nullptr;
  return EfcCreate(number, bone->mpWorld, this);
}

// Pays the bonus only when the nearest enemy is strictly closer than the reach, height included.
// With no mediator, enemy set or enemy in range nothing is added.
void CPlNewKesrin::StyleBonus(uint32_t reach, uint32_t memory, uint32_t points, uint32_t gauge) {
  const CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  const CNonPlayer* enemy = sets != nullptr ? sets->GetNearEnemy(&mPos, 10000.0f) : nullptr;
  if (enemy == nullptr || Vu0Distance(&enemy->mPos, &mPos) >= Param(reach)) return;
  mStylishCount.AddHitPoint(kBonusKey, Param(memory), Param(points));
  ChargeDreadfireGauge(Param(gauge));
}

bool CPlNewKesrin::DropCheck() {
  // Work flag 0 arms the check, so a move can allow the fall during just part of its motion.
  if (mWorkFlag[0] == 0 || !CheckDropAhead(mYaw, false)) return false;
  ChainAttack(6, -1);
  // The fall runs at once, so when this returns true the id is already 6 and the calling move must
  // return without touching the action further.
  SwordDashFall();
  return true;
}

void CPlNewKesrin::Blade(int hide) {
  if (CPlayerWeapon* sword = WeaponOf(kSwordId)) sword->SetPartFlag(0, hide);
}

void CPlNewKesrin::StartEffectMatrix() {
  // The two matrices alternate, so a new start leaves the previously selected one untouched;
  // KeepEffectMatrix writes only to the one selected here.
  mEfcMatrixSel ^= 1;
  const FMATRIX* bone0 = GetBoneMatrix(0);
  FMATRIX& m = mEfcMatrix[mEfcMatrixSel];
  if (bone0 != nullptr) {
    m = *bone0;
  } else {
    Vu0UnitMatrix(&m);
  }
  // The position is kept separately because KeepEffectMatrix overwrites the whole matrix.
  mEfcMatrixPos = FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

void CPlNewKesrin::KeepEffectMatrix() {
  FMATRIX& m = mEfcMatrix[mEfcMatrixSel];
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  // Only the facing follows the character; the position stays where StartEffectMatrix took it. The
  // factor turns 16-bit angles into radians, so a yaw of 16384 gives about 1.5708. The translation
  // must be written after this call.
  Vu0RotMatrixY(&m, &unit, static_cast<float>(mYaw) * 6.2831855f / 65536.0f);
  m.m[3][0] = mEfcMatrixPos.x;
  m.m[3][1] = mEfcMatrixPos.y;
  m.m[3][2] = mEfcMatrixPos.z;
  m.m[3][3] = 1.0f;
}

CPlayerWeapon* CPlNewKesrin::WeaponOf(int weaponId) const {
  const int slot = SlotOf(weaponId);
  return slot >= 0 ? mpWeapon[slot] : nullptr;
}

// Returns the first matching slot, or -1 when the weapon is not carried; test for that before
// indexing the slot arrays.
int CPlNewKesrin::SlotOf(int weaponId) const {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == weaponId) return slot;
  }
  return -1;
}

int16_t CPlNewKesrin::DivePitch(uint32_t fixed, uint32_t low, uint32_t high) {
  int32_t pitch = AngleUnits(Param(fixed));
  if (mLockFlag != 0) {
    const FMATRIX* bone2 = GetBoneMatrix(2);
    const FVECTOR b = bone2 != nullptr ? FVECTOR{bone2->m[3][0], bone2->m[3][1], bone2->m[3][2], 1.0f} : mPos;
    const float d = Vu0DistanceXZ(&mLockOnPos, &b);
    // The height difference loses its sign, so a target above gives the same pitch as one equally
    // far below.
    const float h = std::fabs(mLockOnPos.y - b.y);
    pitch = Vu0Atan2Angle16(h, d);
    // The low bound is applied first, so the high one wins if they ever cross. With equal height
    // and distance the pitch is 8192 (45 degrees); a band of 50 to 70 degrees raises it to 9102.
    pitch = std::max(pitch, AngleUnits(Param(low)));
    pitch = std::min(pitch, AngleUnits(Param(high)));
  }
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(pitch)));
}
