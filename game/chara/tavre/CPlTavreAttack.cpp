/*
 * Turns the current attack id into a call of its member routine and holds the helpers those
 * routines share. AttackDispatch looks the id up in a table built at compile time and runs the
 * routine, while ChainAttack is how a running attack hands over to another id. The hold window is
 * a small timer kept in mHoldWindow: StartHoldWindow must fill it before UpdateHoldWindow is
 * polled, and each poll asks HoldWindowBit which command has to be held at the present rank and
 * stage. The remaining helpers cover turning, target distance, input checks, effects on bones and
 * the switch to a fall at a ledge.
 */
#include <cmath>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/effect/Efc.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";
// A full turn is 65536 units, so 20 degrees is 20 * 65536 / 360 = 3640.9, rounded to 3641.
constexpr int16_t kTurnSpeed = 3641;  // 20 degrees a frame

using Routine = void (CPlTavre::*)();

// The routine of each attack id; ids without one are refused. The ids whose routines come with
// the other weapons stay refused until those land.
struct SRoutineTable {
  // One slot for each uint8_t value, so an id cast to that type cannot index past the end. The
  // empty initializer leaves unassigned slots null, which is what AttackDispatch tests for.
  Routine routine[256] = {};
  constexpr SRoutineTable() {
    for (int id = 1; id <= 5; ++id) routine[id] = &CPlTavre::SwordCombo;
    routine[6] = &CPlTavre::SwordPlunge;
    routine[7] = routine[8] = &CPlTavre::SwordLunge;
    // Id 9 has no row in the attack data; DropCheck enters it directly.
    routine[9] = &CPlTavre::SwordLungeFall;
    routine[10] = &CPlTavre::SwordRisingSlash;
    routine[11] = &CPlTavre::SwordRisingJump;
    routine[12] = &CPlTavre::SwordTurnSlash;
    // The data rows start 13 from the released charge and 25 from the held one.
    // TavreLearnedAttacks clears bit 25 when bit 13 is set, so a learned set never offers both.
    routine[13] = routine[25] = &CPlTavre::SwordChargeWave;
    routine[14] = &CPlTavre::SwordRapidThrust;
    routine[15] = &CPlTavre::SwordThrow;
    routine[16] = &CPlTavre::SwordStyleSlash;
    routine[17] = &CPlTavre::SwordStyleAirDive;
    routine[18] = &CPlTavre::SwordStyleStrike;
    routine[19] = &CPlTavre::SwordStyleAirStrike1;
    routine[20] = &CPlTavre::SwordStyleAirStrike2;
    routine[21] = &CPlTavre::SwordStyleAirStrike3;
    routine[22] = &CPlTavre::SwordStyleAirStrike4;
    routine[23] = &CPlTavre::SwordCatch;
    routine[24] = &CPlTavre::SwordStyleSpinHold;
    for (int id = 30; id <= 35; ++id) routine[id] = &CPlTavre::NunchakuCombo;
    routine[36] = &CPlTavre::NunchakuComboFinish;
    routine[37] = &CPlTavre::NunchakuHoldCombo;
    routine[38] = routine[39] = &CPlTavre::NunchakuLeapAttack;
    routine[40] = &CPlTavre::NunchakuLauncher;
    routine[41] = &CPlTavre::NunchakuSpinAttack;
    routine[42] = &CPlTavre::NunchakuStyleHoldCombo;
    routine[43] = &CPlTavre::NunchakuStyleRising;
    routine[44] = &CPlTavre::NunchakuStyleIceWave;
    routine[45] = &CPlTavre::NunchakuStyleGroundStrike;
    routine[46] = &CPlTavre::NunchakuStyleSpin;
    for (int id = 50; id <= 56; ++id) routine[id] = &CPlTavre::DualSwordCombo;
    routine[57] = &CPlTavre::DualSwordComboFinish;
    routine[58] = routine[59] = routine[60] = &CPlTavre::DualSwordRush;
    routine[61] = &CPlTavre::DualSwordLauncher;
    routine[62] = &CPlTavre::DualSwordUpperSlash;
    routine[63] = &CPlTavre::DualSwordRisingSlash;
    routine[64] = &CPlTavre::DualSwordHoldCombo;
    routine[65] = &CPlTavre::DualSwordStyleStrike;
    routine[66] = &CPlTavre::DualSwordStyleWave;
    routine[67] = &CPlTavre::DualSwordStyleCross;
    routine[68] = routine[69] = &CPlTavre::DualSwordStyleAirStrike;
    routine[70] = &CPlTavre::DualSwordStyleDive;
    routine[71] = &CPlTavre::DualSwordStyleAirSpin;
    routine[80] = &CPlTavre::GuitarCombo1;
    routine[81] = routine[82] = &CPlTavre::GuitarStrum;
    routine[83] = &CPlTavre::GuitarHoldCombo;
    routine[84] = routine[85] = &CPlTavre::GuitarRush;
    routine[86] = routine[87] = &CPlTavre::GuitarDashSlash;
    routine[88] = &CPlTavre::GuitarAirStrum;
    routine[89] = &CPlTavre::GuitarStyleStrike;
    routine[90] = &CPlTavre::GuitarStyleAirStrike1;
    routine[91] = &CPlTavre::GuitarStyleAirStrike2;
    routine[92] = &CPlTavre::GuitarStyleRepeat;
    routine[93] = &CPlTavre::GuitarStyleSlam;
    routine[94] = &CPlTavre::GuitarStyleChargeWave;
    routine[95] = &CPlTavre::GuitarAirDive;
    routine[96] = &CPlTavre::GuitarAirShot;
    routine[99] = &CPlTavre::GuitarRest;
    for (int id = 110; id <= 114; ++id) routine[id] = &CPlTavre::FightCombo;
    routine[115] = &CPlTavre::FightComboFinish;
    routine[116] = &CPlTavre::FightAirDive;
    routine[117] = routine[118] = &CPlTavre::FightRisingCharge;
    routine[119] = &CPlTavre::FightRisingKick;
    routine[120] = &CPlTavre::FightAirKick;
    routine[121] = routine[122] = &CPlTavre::FightDashKick;
    routine[123] = &CPlTavre::FightStyleBlast;
    routine[124] = &CPlTavre::FightStyleRush;
    routine[125] = &CPlTavre::FightStyleAirStrike;
    routine[126] = &CPlTavre::FightStyleDive;
    routine[127] = &CPlTavre::FightStyleAirRise;
    routine[128] = &CPlTavre::FightStyleAirDive;
    routine[130] = routine[131] = &CPlTavre::GunShot;
    routine[132] = routine[133] = &CPlTavre::GunAirShot;
    routine[134] = &CPlTavre::GunStyleShot;
    routine[135] = &CPlTavre::GunStyleAirRain;
    routine[136] = &CPlTavre::GunHoldShot;
    routine[140] = routine[141] = &CPlTavre::ShotGunShot;
    routine[142] = routine[143] = &CPlTavre::ShotGunAirShot;
    routine[144] = &CPlTavre::ShotGunStyleSpinFire;
    routine[145] = &CPlTavre::ShotGunStyleAirSpinFire;
    routine[146] = &CPlTavre::ShotGunStyleDashShot;
    routine[147] = &CPlTavre::ShotGunStyleBlast;
    routine[150] = routine[152] = &CPlTavre::LaserMultiLockShot;
    routine[151] = routine[153] = &CPlTavre::LaserAirMultiLockShot;
    routine[154] = &CPlTavre::LaserStyleMuzzleFlash;
    routine[155] = &CPlTavre::LaserStyleRain;
    routine[160] = &CPlTavre::RifleShot;
    routine[161] = &CPlTavre::RifleStyleShot;
    routine[162] = &CPlTavre::RifleStyleSkyShot;
    routine[170] = &CPlTavre::VexaGunShot;
    routine[171] = &CPlTavre::VexaGunStyleMissiles;
    routine[172] = &CPlTavre::VexaGunStyleThrow;
    // The first four ids are the ground releases and the next four their air counterparts,
    // matching the Air() rows of the attack data.
    for (int id = 190; id <= 193; ++id) routine[id] = &CPlTavre::GuardRelease;
    for (int id = 194; id <= 197; ++id) routine[id] = &CPlTavre::GuardReleaseAir;
    routine[200] = &CPlTavre::SwordStyleLunge;
    for (int id = 201; id <= 206; ++id) routine[id] = &CPlTavre::SwordExtraSlash;
    routine[207] = &CPlTavre::SwordExtraThrust;
    routine[208] = &CPlTavre::SwordStyleSpin;
    routine[209] = &CPlTavre::SpinAroundPoint;
  }
};
// Being constexpr, the table is filled before any code runs and does not depend on the order of
// static initialization.
constexpr SRoutineTable kRoutines;

// The hold-window bits by row group (kinds sharing a row), rank row (a: ranks 0-3, b: 4-5, c: 6-7)
// and stage.
constexpr uint8_t kHoldBits[8][3][6] = {
    {{16, 19, 20, 20, 20, 20}, {16, 17, 18, 19, 20, 20}, {16, 17, 17, 18, 19, 20}},
    {{28, 31, 32, 32, 32, 32}, {28, 29, 30, 31, 32, 32}, {28, 29, 29, 30, 31, 32}},
    {{19, 20, 20, 20, 20, 20}, {17, 18, 19, 20, 20, 20}, {17, 17, 18, 18, 19, 20}},
    {{43, 44, 44, 44, 44, 44}, {41, 42, 43, 44, 44, 44}, {41, 41, 42, 42, 43, 44}},
    {{40, 43, 44, 44, 44, 44}, {40, 41, 42, 43, 44, 44}, {40, 41, 41, 42, 43, 44}},
    {{21, 19, 20, 20, 20, 20}, {21, 17, 18, 19, 20, 20}, {21, 17, 17, 18, 19, 20}},
    {{31, 32, 32, 32, 32, 32}, {29, 30, 31, 32, 32, 32}, {29, 29, 30, 30, 31, 32}},
    {{45, 43, 44, 44, 44, 44}, {45, 41, 42, 43, 44, 44}, {45, 41, 41, 42, 43, 44}},
};
// The row group of window kinds 0..21.
constexpr uint8_t kHoldGroup[22] = {0, 1, 2, 3, 4, 0, 5, 4, 3, 3, 0, 4, 0, 6, 2, 0, 7, 4, 4, 3, 4, 4};

// Ranks above 7 also land in the last row, so the result is a valid row index for any input.
int RankRow(int rank) { return rank <= 3 ? 0 : rank <= 5 ? 1 : 2; }

}  // namespace

// Only phase 1 runs an attack. An id whose slot is null trips the assertion and drops the
// character back to neutral instead of calling through a null member pointer.
void CPlTavre::AttackDispatch(int phase) {
  if (phase != 1) return;
  // mAttackId is stored signed, so ids above 127 are negative there. The cast restores them: 200
  // is kept as -56 and becomes 200 again, where a plain widening would index before the table.
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  const Routine routine = kRoutines.routine[id];
  if (!KernelAssertMsg(routine != nullptr, "false", "AtckId=0", SOURCE, __LINE__)) {
    SetActionNeutral(10);
    return;
  }
  (this->*routine)();
}

// ---- Hold window ----

int CPlTavre::HoldWindowBit(int type, int kind, int rank, int stage) {
  if (type < 0 || type > 2 || kind < 0 || kind > 21) return -1;
  const int row = RankRow(rank < 0 ? 0 : rank);
  const int at = stage < 0 ? 0 : stage > 5 ? 5 : stage;
  return kHoldBits[kHoldGroup[kind]][row][at];
}

// The interval is stored twice because one copy counts down and reload refills it. A negative kind
// wraps to a large uint8_t, which HoldWindowBit refuses, so such a window ends at the first check
// after its delay.
void CPlTavre::StartHoldWindow(int kind, float delay, float total, float interval) {
  mHoldWindow.kind = static_cast<uint8_t>(kind);
  mHoldWindow.delay = delay;
  mHoldWindow.total = total;
  mHoldWindow.interval = interval;
  mHoldWindow.reload = interval;
  mHoldWindow.stage = 0;
}

// Returns true while the window is open. The total also runs during the delay, but is not tested
// until the delay is over. With delay 10, total 60, interval 15 and a rate of 1, input is first
// checked on call 10, the stage rises on call 24, and the window closes on call 61 even if the
// command is still held.
bool CPlTavre::UpdateHoldWindow() {
  SHoldWindow& w = mHoldWindow;
  const float rate = TimeRate();
  w.total -= rate;
  w.delay -= rate;
  if (w.delay > 0.0f) return true;
  w.delay = 0.0f;
  const int bit = HoldWindowBit(GetCharType(), w.kind, mStylishCount.mRank, w.stage);
  if (bit < 0 || !IsCommand(bit) || w.total < 0.0f) {
    // Zeroing the total keeps a closed window closed: the next call with a positive rate takes it
    // below zero, so holding the command again cannot reopen it without StartHoldWindow.
    w.total = 0.0f;
    return false;
  }
  w.interval -= rate;
  if (w.interval > 0.0f) return true;
  // The refill discards any overshoot, so a step never lasts less than a full interval. The stage
  // moves after the input test, so the new stage's bit is first asked for on the next call.
  w.interval = w.reload;
  if (w.stage < 5) ++w.stage;
  return true;
}

// ---- Conventions ----

void CPlTavre::Turn(uint32_t timeOffset) { StartTurn(kTurnSpeed, Param(timeOffset), false, false); }

bool CPlTavre::HeldAttack() const { return IsHeld(PAD_TRIANGLE); }

bool CPlTavre::AutoContinue() const {
  return gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 1 && mAutoAttackStarted == 1;
}

// Measures on the ground plane only, so offsets of 300 and 400 give 500. With no lock-on, or a
// height gap of 200 or more, it returns 10000 so that range comparisons treat the target as far
// away.
float CPlTavre::TargetDistance() const {
  if (mLockFlag == 0 || std::fabs(mLockOnPos.y - mPos.y) >= 200.0f) return 10000.0f;
  const float dx = mLockOnPos.x - mPos.x;
  const float dz = mLockOnPos.z - mPos.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The old id must be saved before it is overwritten. Narrowing to int8_t makes ids above 127
// negative, so code comparing mAttackId with such an id has to cast it back as AttackDispatch
// does.
void CPlTavre::ChainAttack(int id, int8_t notify, int mode) {
  mPrevAttackId = mAttackId;
  mAttackId = static_cast<int8_t>(id);
  SetActionAttack(eActAttack, notify, mode);
}

// For the split copy both word and mask are ignored and splitMask is raised in its own fixed word;
// the caller must therefore supply the two masks separately.
void CPlTavre::TriggerA(int word, uint32_t mask, uint32_t splitMask) {
  // The split copy's effects are numbered 96..127: all of them sit in its first word.
  if (IsSplitPlayer()) {
    gEfcPubStop.RaiseMask(kSplitTriggerWord, splitMask);
  } else {
    gEfcPubStop.RaiseMask(word, mask);
  }
}

// Raises the given word whoever the caller is, with no redirection for the split copy.
void CPlTavre::TriggerA(int word, uint32_t mask) { gEfcPubStop.RaiseMask(word, mask); }

// The effect receives a pointer to the bone's matrix, not a copy of its values. The alternate flag
// chooses between the start-parent and the parent fields, and link counts only in the first case;
// otherwise the link mode is 0. If no effect can be created, nothing happens.
void CPlTavre::ScriptEffect(int number, int bone, bool alternate, int link) {
  CEffectBase* work = CEffectBase::Create(3, number, nullptr, 8);
  if (work == nullptr) return;
  const FMATRIX* matrix = GetBoneMatrix(bone);
  if (alternate) {
    work->mpStartParentMatrix = matrix;
    work->mStartLinkMode = link;
  } else {
    work->mpParentMatrix = matrix;
    work->mLinkMode = 0;
  }
}

void CPlTavre::Spark() {
  ScriptEffect(144, 1, false, 0);
  gMseGrm.PlaySe3d(0, 80, mPos, 0, 0, 0);
}

CWork* CPlTavre::EffectOnBone(int number, int bone, bool withLight) {
  const FMATRIX* matrix = GetBoneMatrix(bone);
  if (withLight) return EfcCreateEx(number, matrix, &mLight, this);
  return EfcCreate(number, matrix, this);
}

// On a drop ahead it switches to id 9 and runs that id's routine at once, so the fall begins in
// this same call. A true result means mAttackId has already changed and the fall routine has run,
// so the calling routine should not go on with its own step.
bool CPlTavre::DropCheck() {
  if (!CheckDropAhead(mYaw, false)) return false;
  ChainAttack(9, -1, -1);
  SwordLungeFall();
  return true;
}

// A Circle press counts only while mInteractUsed is 0, which keeps one press from serving both
// purposes.
bool CPlTavre::IsStylePressed() const {
  return IsPressed(PAD_CIRCLE) && mInteractUsed == 0;
}
