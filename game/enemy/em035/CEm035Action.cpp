// The swordsman boss's action layer: actions to motion-table entries and action words, the
// Dreadfire form change, the sword attachments, root motion and the turn windows.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/enemy/em035/CEm035.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm035";
constexpr int kSoundSet = 35;

// An attachment: offset position and rotation (radians) on a bone of the current body.
struct SAttachRecord {
  float pos[3];
  float rot[3];
  int bone;
};
// In the forms other than EM035_FORM_DREAD0 the katana and the scabbard both rest on this record,
// so at rest they share one place on bone 13.
constexpr SAttachRecord kRestKatana{{19.0f, -0.5f, 11.0f}, {0.0f, 3.83972f, 0.0f}, 13};
constexpr SAttachRecord kRestSunder{{-14.5f, 32.0f, -14.0f}, {-1.65806f, 0.0f, 3.40339f}, 3};
constexpr SAttachRecord kRestKatanaForm0{{12.0f, 0.0f, -9.7f}, {0.0f, -1.65806f, 0.0f}, 1};  // on part C
constexpr SAttachRecord kHeld{{-7.5f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 9};
constexpr SAttachRecord kState2{{15.0f, 10.0f, 20.0f}, {-3.05433f, -0.872665f, -1.5708f}, 14};
constexpr SAttachRecord kThrowGrip{{9.0f, 0.0f, -1.0f}, {0.0f, 0.523599f, 0.0f}, 13};

// A turn window: frames [start, end) turn by at most `step` a frame step.
struct STurnWindow {
  float start;
  float end;
  // 16-bit angle, 65536 to a full turn: 3641 is about 20 degrees, 1820 about 10, 7282 about 40 and
  // 16384 a quarter turn.
  int16_t step;
};
// Marks an action that is known but does not turn. TurnStep sees step 0 and skips the turn, while
// an action unknown to the table trips its assert instead.
constexpr STurnWindow kNoTurn{0.0f, 0.0f, 0};

bool InList(int action, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), action) != list.end();
}

// The turn window of an action; false for an action the table does not hold.
bool TurnWindowOf(int action, int fight, STurnWindow* out) {
  if (InList(action, {2, 4, 17})) {
    *out = {0.0f, 8.0f, 3641};
  } else if (InList(action, {24, 25, 39, 81, 84, 85, 91, 92, 93, 105, 106, 107, 115, 116, 117})) {
    *out = {0.0f, 30.0f, 1820};
  } else if (InList(action, {27, 43})) {
    *out = {0.0f, 1.0f, 16384};
  } else if (action == 40) {
    *out = fight == 0 ? STurnWindow{0.0f, 1.0f, 16384} : STurnWindow{0.0f, 5.0f, 7282};
  } else if (action == 102) {
    *out = {0.0f, 30.0f, 16384};
  } else if (action == 103 || InList(action, {0, 1, 3, 5, 18, 19, 20, 21, 26, 28, 41, 42, 44, 45, 61, 71, 82, 86, 87,
                                               88, 89, 90, 94, 95, 96, 97, 98, 101, 104, 108, 109, 110, 111, 112, 113,
                                               114, 118, 119, 120})) {
    *out = kNoTurn;
  } else {
    return false;
  }
  return true;
}

// The attribute byte of the ground under the boss (probed from 130 above); -1 where none is found.
int GroundAttributeUnder(const CEm035* boss) {
  CGameMediator* mediator = GetGameMediator();
  CStage* stage = mediator != nullptr ? mediator->mpStage : nullptr;
  CCollisionScr* scenery = stage != nullptr && stage->IsCollisionEnabled() ? stage->GetCollisionScr() : nullptr;
  if (scenery == nullptr) return -1;
  // The probe starts above the feet, so ground level with the boss or slightly higher still lies
  // below the start point.
  const FVECTOR from{boss->mPos.x, boss->mPos.y + 130.0f, boss->mPos.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  if (!scenery->CheckGround(&from, &ground, &poly, UtilCollisionMaskByKind(boss))) return -1;
  return poly.attribute & 0xFF;
}

constexpr int kWaterAttribute = 11;

// A cloth that shows again after hanging unseen starts from the body's present pose, not from where
// it was left.
void SettleCloth(CEm035* boss, int draw, CCnsChain* chain) {
  // The chain is reset only when its draw is set up; a zero mDrawSet entry leaves it alone.
  if (boss->mDrawSet[draw] != 0) chain->ResetPose(&boss->mDraw[draw], &boss->mBodyMatrix, nullptr, 1);
}

}  // namespace

void CEm035::PlaySe(int number) { gMseGrm.PlayEnemySe3d(number, mPos, kSoundSet, 0); }

// Returns an array: entry 0 is the main table and entry 1 the sub table, as ChangeForm takes them.
// Both non-dread looks share mTblBody. The cases must match those of BodyDraw, or the tables would
// drive one body while root motion is read from another.
CCharTblMgr* CEm035::FormTables(int form) {
  switch (form) {
    case EM035_FORM_DREAD0:
      return mTblForm0;
    case EM035_FORM_DREAD1:
      return mTblForm1;
    default:
      return mTblBody;
  }
}

CDraw* CEm035::BodyDraw() {
  switch (mFormState) {
    case EM035_FORM_DREAD0:
      return &mDraw[EM035_DRAW_FORM0_BODY];
    case EM035_FORM_DREAD1:
      return &mDraw[EM035_DRAW_FORM1_BODY];
    default:
      return &mDraw[EM035_DRAW_BODY];
  }
}

// The pointer belongs to the body of the current form, so one kept across a form change still
// follows the old body. A bad index or an absent bone gives null, which SpawnEffect and SetAttach
// both accept.
const FMATRIX* CEm035::BodyBoneMatrix(int bone) {
  if (bone < 0 || bone >= GetBodyBoneCount()) return nullptr;
  CBone* b = GetBodyBones()[bone];
  return b != nullptr ? b->mpWorld : nullptr;
}

// Returns null without creating anything when there is no matrix to hang on, so callers can pass
// the result of a bone lookup unchecked.
CEffectBase* CEm035::SpawnEffect(int kind, int number, const FMATRIX* at, int linkMode, float rate) {
  if (at == nullptr) return nullptr;
  CEffectBase* effect = CEffectBase::Create(kind, number, nullptr, 0x10);
  if (effect == nullptr) return nullptr;
  effect->SetParent(nullptr, at, linkMode);
  effect->mOwnRate = rate;
  return effect;
}

// Effect 320 from the boss's own record when the game tables give one, else from the effect data.
CEffectBase* CEm035::SpawnFlash(const FMATRIX* at) {
  uint8_t* record = Em035Effect320Record();
  if (record == nullptr) return SpawnEffect(EFFECT_KIND_EFFECT, 320, at, EFFECT_LINK_UNSCALED);
  if (at == nullptr) return nullptr;
  CEffect* effect = CEffect::CreateData(nullptr, nullptr, record, at, EFFECT_LINK_UNSCALED, 0.0f, 0);
  if (effect == nullptr) return nullptr;
  effect = CEffectBase::Numbered(effect, EFFECT_KIND_EFFECT, 320);
  effect->mRateMask |= 0x10;
  return effect;
}

// ---- Form change ----

void CEm035::ChangeForm() {
  mDreadToggle = 0;
  CBone** oldBones = GetBodyBones();
  const int oldCount = GetBodyBoneCount();
  CGameMediator* mediator = GetGameMediator();
  bool entering = false;
  switch (mFormState) {
    case EM035_FORM_LOOK0:
    case EM035_FORM_LOOK1:
      // Entering adds 2 and leaving takes 2 off, so the boss comes back to the same look it left.
      mFormState += 2;
      mDreadDamage = 0.0f;
      entering = true;
      if (mediator != nullptr) mediator->mBossTransformed = 1;
      break;
    case EM035_FORM_DREAD0:
    case EM035_FORM_DREAD1:
      mFormState -= 2;
      if (mediator != nullptr) mediator->mBossTransformed = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, 6719);
      return;
  }
  CCharTblMgr* tables = FormTables(mFormState);
  mpTblMain = &tables[0];
  mpTblSub = &tables[1];
  mLockOn.mpMatrix = BodyBoneMatrix(2);
  mHitMark.Init(this, GetBodyBones(), EnemyHitMarkEffects(EM035_CLASS_CODE), nullptr);
  // The damage sets lie in two groups of three, one set per fight: fight 1 uses set 1 in its
  // normal look and set 4 in Dreadfire.
  BindDamage(mFightNo + (IsDreadfire() ? 3 : 0));
  CBone** newBones = GetBodyBones();
  // The smallest of the two skeletons and EM035_BODY_BONES bounds the copy, as the bodies may
  // differ in bone count.
  const int shared = std::min({oldCount, GetBodyBoneCount(), EM035_BODY_BONES});
  for (int b = 0; b < shared; ++b) {
    if (oldBones[b] != nullptr && newBones[b] != nullptr && oldBones[b]->mpWorld != nullptr &&
        newBones[b]->mpWorld != nullptr) {
      *newBones[b]->mpWorld = *oldBones[b]->mpWorld;
    }
  }
  // Constraints hold raw pointers to bone matrices, so they must be rebuilt on the new skeleton.
  // This also moves a resting katana on to part C, or back off it, when EM035_FORM_DREAD0 is
  // entered or left.
  ReapplyAttach();
  SelectThinkTables();
  const FMATRIX* bone14 = BodyBoneMatrix(14);
  CPlayer* player = EmMainPlayer();
  // Against character type 3 the aura is effect 247 in place of 60, and the flash is left out.
  const bool rival = player != nullptr && player->GetCharType() == 3;
  if (entering) {
    // This burst is kept in no slot, so a later KillEffect does not cut it short; the auras below
    // are kept because they must end with the form.
    SpawnEffect(3, 220, bone14, 1);
    KillEffect(EM035_EFFECT_FORM_AURA);
    mEffect[EM035_EFFECT_FORM_AURA] = SpawnEffect(3, rival ? 247 : 60, bone14, 3);
    if (!rival) {
      KillEffect(EM035_EFFECT_FORM_FLASH);
      mEffect[EM035_EFFECT_FORM_FLASH] = SpawnFlash(bone14);
    }
    if (mSpecialMode != 0) {
      KillEffect(EM035_EFFECT_SPECIAL_AURA);
      mEffect[EM035_EFFECT_SPECIAL_AURA] = SpawnEffect(3, 920, bone14, 1);
    }
    PlaySe(92);
  } else {
    SpawnEffect(3, 233, bone14, 1);
    KillEffect(EM035_EFFECT_FORM_AURA);
    KillEffect(EM035_EFFECT_FORM_FLASH);
    KillEffect(EM035_EFFECT_SPECIAL_AURA);
    PlaySe(93);
  }
}

void CEm035::KillEffect(int slot) {
  mEffect[slot].Kill();
}

// ---- Actions ----

void CEm035::ChangeAction(int32_t action) {
  if (action != EM035_ACT_END && mDreadToggle != 0) ChangeForm();
  SetActionMotion(action, -1);
}

// `which` picks the tables: 0 main, 1 sub, -1 both. The group and number are stored as well,
// because SetActionMotion later gives the same entry to the sword and to part C.
void CEm035::SetMotion(int group, int number, int which) {
  mMotionGroup = group;
  mMotionNumber = number;
  switch (which) {
    case 0:
      mpTblMain->SetTable(group, number);
      break;
    case 1:
      mpTblSub->SetTable(group, number);
      break;
    case -1:
      mpTblMain->SetTable(group, number);
      mpTblSub->SetTable(group, number);
      break;
    default:
      KernelAssert(false, "false", kSource, 7713);
      break;
  }
}

// These are the starting values for an action; RunAttackTriggers may change mGuardMelee while the
// action runs.
void CEm035::SetWords(int airborne, int react1, int react2, int melee, int shot) {
  mAirborne = airborne;
  mReactParam1 = react1;
  mReactParam2 = react2;
  mGuardMelee = melee;
  mGuardShot = shot;
}

// Starts an action: picks the motion entry and words, spawns its effects, sets the attachments,
// then restarts the frame count. An action that no branch holds asserts and leaves mActionNo as it
// was, though the old action's effects are already gone.
void CEm035::SetActionMotion(int32_t action, int which) {
  // The effects of the action before end with it.
  KillEffect(EM035_EFFECT_ACTION_A);
  KillEffect(EM035_EFFECT_ACTION_B);
  // These two change only the action numbers. Motion, words, attachments and mActionFrame stay as
  // the last action left them.
  if (action == EM035_ACT_END || action == EM035_ACT_HELD) {
    mPrevAction = mActionNo;
    mActionNo = action;
    return;
  }
  const auto group3 = [&](int number) { SetMotion(3, number, which); };
  bool swordTable = true;
  // Group 3 entries are numbered from action 21, so action 24 plays entry 3. The literal numbers
  // further down follow the same rule: 81 gives 60, 85 gives 64, 102 gives 81 and 112 gives 91.
  const int number3 = action - 21;
  if (action == 0 || action == 1) {
    SetMotion(0, action, which);
    SetWords(0, 0, 0, 0, 0);
    ResetAttach();
  } else if ((action >= 2 && action <= 5) || (action >= 17 && action <= 19)) {
    // Group 1 counts from action 2, so 2 to 5 play entries 0 to 3 and 17 to 19 play entries 15 to
    // 17.
    SetMotion(1, action - 2, which);
    SetWords(0, 3, 2, 0, 0);
    ResetAttach();
  } else if (action == 20) {
    SetMotion(2, 0, which);
    SetWords(0, 0, 0, 0, 0);
    ResetAttach();
  } else if (InList(action, {21, 24, 25, 40, 43, 45, 61, 82, 84, 86, 87, 88, 89, 90, 97, 98, 105, 106, 107, 114, 26,
                             27, 101, 42})) {
    group3(number3);
    const int g = InList(action, {86, 87, 97, 98}) ? 2 : 0;
    SetWords(0, 0, 0, g, g);
    ResetAttach();
    if (action == 26) SpawnBodyEffect(764, 0);
    if (action == 27) SpawnBodyEffect(765, 0);
    if (action == 101) SpawnBodyEffect(805, 0);
    if (action == 42) {
      SpawnBodyEffect(768, 0);
      SpawnActionEffect(3, 814, SwordBoneMatrix());
    }
  } else if (InList(action, {28, 71, 41, 44, 108, 109, 110, 116, 117, 118})) {
    group3(number3);
    const int b = action == 117 ? 1 : 0;
    SetWords(0, 0, 0, b, b);
    if (action == 28) SpawnBodyEffect(766, 0);
    if (action == 71) SpawnActionEffect(3, 767, SwordBoneMatrix());
    // The reset must come first: it puts the katana at rest, and the next call then moves it to
    // the held grip. In the other order the sword would end up at rest.
    ResetAttach();
    SetAttach(EM035_PART_KATANA, 1);
  } else if (InList(action, {39, 91, 92, 93, 94, 95, 96, 115})) {
    group3(number3);
    SetWords(action == 39 || action == 95 ? 1 : 0, 0, 0, 0, 0);
    if (action == 39 || action == 95) SettleCloth(this, EM035_DRAW_FORM1_PART, &mFormChain[2]);
    if (action == 39) SpawnBodyEffect(847, 0);
    ResetAttach();
    SetAttach(EM035_PART_KATANA, 2);
    SetAttach(EM035_PART_SCABBARD, 2);
    // The sword's own table is left on the entry it had; these actions skip the block at the end
    // that would set it to the body's motion.
    swordTable = false;
  } else if (action == 81) {
    group3(60);
    SetWords(0, 0, 0, 0, 0);
    ResetAttach();
  } else if (action == 85) {
    group3(64);
    // There is no ResetAttach here, so the swords stay wherever the action before had put them.
    SetWords(0, 0, 0, 0, 0);
  } else if (action == 102) {
    group3(81);
    SetWords(0, 0, 0, 0, 0);
    SpawnBodyEffect(808, 1);
    // The wind-up's sword light is the one the rival's colour goes to.
    KeepSwordEffect(static_cast<CEffectBase*>(mEffect[EM035_EFFECT_ACTION_A].Get()));
    SpawnActionEffect(2, 95, &mBodyMatrix);
    // The result is not stored, so this ground effect is outside the slots that the next action
    // clears.
    SpawnEffect(3, GroundAttributeUnder(this) == kWaterAttribute ? 213 : 123, &mBodyMatrix, 1);
    ResetAttach();
    SetAttach(EM035_PART_SUNDER, 1);
  } else if (InList(action, {103, 104, 111, 113})) {
    group3(number3);
    SetWords(action == 111 ? 1 : 0, 0, 0, 0, 0);
    // Part A hangs in place of part B while airborne.
    if (action == 111) SettleCloth(this, EM035_DRAW_FORM0_PART_A, &mFormChain[0]);
    if (action == 104) SpawnBodyEffect(823, 1);
    ResetAttach();
    SetAttach(EM035_PART_SUNDER, 1);
  } else if (action == 112) {
    group3(91);
    SetWords(0, 0, 0, 0, 0);
    const bool water = GroundAttributeUnder(this) == kWaterAttribute;
    SpawnActionEffect(3, 807, &mBodyMatrix);
    // Both the kind and the number depend on the ground: kind 3, number 242 on water, otherwise
    // kind 0, number 44.
    SpawnEffect(water ? 3 : 0, water ? 242 : 44, &mBodyMatrix, 1);
    ResetAttach();
    SetAttach(EM035_PART_SUNDER, 1);
  } else {
    KernelAssert(false, "false", kSource, 7360);
    return;
  }
  mPrevAction = mActionNo;
  mActionNo = action;
  // The turn windows and the frame tests in RunAttackTriggers count from this zero.
  mActionFrame = 0.0f;
  if (swordTable) {
    // The sword plays the same group and number as the body, which keeps the two in step. In
    // EM035_FORM_DREAD0 part C does so too.
    mTblSword.SetTable(mMotionGroup, mMotionNumber);
    mTblSwordOn = 1;
    if (mFormState == EM035_FORM_DREAD0) {
      mTblFormPartC.SetTable(mMotionGroup, mMotionNumber);
      mTblPartCOn = 1;
    }
  }
}

// Takes the first empty action slot. When both are in use nothing is spawned, so an action can
// hold at most two such effects; SetActionMotion empties both when the next one begins.
void CEm035::SpawnActionEffect(int kind, int number, const FMATRIX* at, float rate) {
  for (int slot : {EM035_EFFECT_ACTION_A, EM035_EFFECT_ACTION_B}) {
    if (mEffect[slot].IsEmpty()) {
      mEffect[slot] = SpawnEffect(kind, number, at, 1, rate);
      return;
    }
  }
}

const FMATRIX* CEm035::SwordBoneMatrix() {
  if (mBoneCount[EM035_BONES_SWORD] <= 0) return nullptr;
  CBone* b = Bones(EM035_BONES_SWORD)[0];
  return b != nullptr ? b->mpWorld : nullptr;
}

// ---- Attachments ----

void CEm035::SetAttach(int part, int state) {
  if (part < 0 || part >= EM035_PARTS || state < 0 || state > 3) {
    KernelAssert(false, "false", kSource, __LINE__);
    return;
  }
  if (state == 3 && !KernelAssert(part == EM035_PART_SUNDER, "TarSword == SUNDER_BLADE", kSource, 8510)) return;
  // Stored so that ReapplyAttach can rebuild the same binding after a form change.
  mAttachState[part] = state;
  if (part == EM035_PART_EXTRA) return;  // bound through its own matrix constraints
  const SAttachRecord* record = nullptr;
  const FMATRIX* on = nullptr;
  switch (state) {
    case 0:
      if (part == EM035_PART_SUNDER) {
        record = &kRestSunder;
      } else if (part == EM035_PART_KATANA && mFormState == EM035_FORM_DREAD0) {
        record = &kRestKatanaForm0;
        const int partC = EM035_BONES_FORM0_PART_C;
        // Part C may lack the bone. Then `on` stays null and the fallback below uses the body bone
        // of the same number.
        if (mBoneCount[partC] > record->bone && Bones(partC)[record->bone] != nullptr) {
          on = Bones(partC)[record->bone]->mpWorld;
        }
      } else {
        record = &kRestKatana;
      }
      break;
    case 1:
      record = &kHeld;
      break;
    case 2:
      record = &kState2;
      break;
    default:
      record = &kThrowGrip;
      break;
  }
  if (on == nullptr) on = BodyBoneMatrix(record->bone);
  const int list = part == EM035_PART_KATANA ? EM035_BONES_SWORD
                   : part == EM035_PART_SCABBARD ? EM035_BONES_SCABBARD
                                                 : EM035_BONES_SUNDER;
  CCnsMatrix& cns = mAttach[part];
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  const FVECTOR rotation{record->rot[0], record->rot[1], record->rot[2], 0.0f};
  const FVECTOR position{record->pos[0], record->pos[1], record->pos[2], 1.0f};
  // The rotation is built from a unit matrix first and the position added afterwards, so the
  // offset is measured along the bone's axes, not the part's turned ones.
  Vu0RotMatrix(&cns.mOffset, &unit, &rotation);
  Vu0TransMatrix(&cns.mOffset, &cns.mOffset, &position);
  cns.mMode = CNS_MATRIX_EXTERNAL;
  cns.mpMatrix = on;
  // Without a bone matrix the constraint is switched off, so it is never enabled with a null
  // pointer.
  cns.mEnable = on != nullptr ? 1 : 0;
  if (mBoneCount[list] > 0 && Bones(list)[0] != nullptr) Bones(list)[0]->mpConstraint = &cns;
}

// Puts the three swords parts at rest; EM035_PART_EXTRA goes to state 1 instead. Branches that
// want a part in hand call SetAttach after this.
void CEm035::ResetAttach() {
  SetAttach(EM035_PART_KATANA, 0);
  SetAttach(EM035_PART_SCABBARD, 0);
  SetAttach(EM035_PART_SUNDER, 0);
  SetAttach(EM035_PART_EXTRA, 1);
}

void CEm035::ReapplyAttach() {
  // The loop relies on EM035_PART_EXTRA coming after the katana, scabbard and sunder parts in the
  // numbering.
  for (int part = 0; part < EM035_PART_EXTRA; ++part) SetAttach(part, mAttachState[part]);
  SetAttach(EM035_PART_EXTRA, 1);
}

// ---- Per frame ----

void CEm035::RootMotion() {
  if (mpTblMain->IsLoop() || mpTblMain->IsEnd()) return;
  mRootMove = BodyDraw()->GetRootDelta();
  // The scale serves one update: it is cleared once used, and the caller must set it again each
  // time.
  if (mKnockScaled != 0) {
    mRootMove.x *= mKnockScale;
    mRootMove.y *= mKnockScale;
    mRootMove.z *= mKnockScale;
    mKnockScaled = 0;
  }
  const float yaw = EnemyRotation(this).y;
  const float c = std::cos(yaw);
  const float s = std::sin(yaw);
  // Turns the local step by the yaw into world axes. At a yaw of 90 degrees a forward step of z 10
  // becomes x 10, z 0; height is not affected.
  mRootMoveWorld = FVECTOR{mRootMove.x * c + mRootMove.z * s, mRootMove.y, -mRootMove.x * s + mRootMove.z * c, 0.0f};
  mPos.x += mRootMoveWorld.x;
  mPos.y += mRootMoveWorld.y;
  mPos.z += mRootMoveWorld.z;
  mPos.w = 1.0f;
}

// Per-frame step of the current action: upkeep first, then root motion and triggers by action
// group, and last the change to EM035_ACT_END when the main table has finished. The sub table is
// not asked.
void CEm035::UpdateAction() {
  // The cooldown runs down only below 73 percent health; above that it stands still.
  if (GetHpPercent() < 73.0f && mSuperCooldown > 0.0f) mSuperCooldown -= mSpeed;
  if ((mpTblMain->GetTrigger(1, 2) & 1) != 0) {
    mDraw[EM035_DRAW_BODY].HidePart(2);
  } else {
    mDraw[EM035_DRAW_BODY].ShowPart(2);
  }
  // In fight 0 the parts change below 50 percent health, but only out of the player's view; below
  // 10 percent it no longer waits. At 30 percent on screen nothing happens yet.
  if (mFightNo == 0 && ((GetHpPercent() < 50.0f && !IsOnScreen()) || GetHpPercent() < 10.0f)) SetBodyParts(0);
  mMotionRate = IsDreadfire() ? 1.2f : 1.0f;
  const int a = mActionNo;
  if (a == 0 || a == 1) {
    RootMotion();
  } else if ((a >= 2 && a <= 5) || (a >= 17 && a <= 19)) {
    // Must be set before RootMotion, which uses it up: a root step of 10 moves the boss 5.
    mKnockScaled = 1;
    mKnockScale = 0.5f;
    RootMotion();
    if (mpTblMain->IsEnd()) ChangeAction(EM035_ACT_END);
    // The local `a` still holds the old action, so running on to the last line would end it twice
    // and leave EM035_ACT_END in mPrevAction in place of the real action.
    return;
  } else if (a == 20) {
    RootMotion();
    if (mpTblMain->GetTrigger(1, 0) != 0) {
      // Clearing the trigger makes the sound play once; the clamp keeps the number within 36 to
      // 38.
      mpTblMain->ClearTrigger(1, 0);
      PlaySe(36 + std::clamp(mFightNo, 0, 2));
    }
  } else if (a == 21 || (a >= 24 && a <= 28) || (a >= 39 && a <= 45) || a == 61 || a == 71 || a == 81 || a == 82 ||
             (a >= 84 && a <= 98) || (a >= 101 && a <= 118)) {
    RootMotion();
    RunAttackTriggers();
  } else if (a != EM035_ACT_END && a != EM035_ACT_HELD) {
    KernelAssert(false, "false", kSource, 6496);
  }
  if (a != EM035_ACT_END && a != EM035_ACT_HELD && mpTblMain->IsEnd()) ChangeAction(EM035_ACT_END);
}

// Turns the motion's trigger values into guard, counter and attachment changes. Actions 101, 105
// and 81 have their own handling and do not read the counter trigger; the attachment triggers at
// the end apply to all attack actions.
void CEm035::RunAttackTriggers() {
  const int a = mActionNo;
  if (a == 101) {
    // A range is tested because mActionFrame moves by mSpeed and may step over an exact frame. At
    // speed 1 the effect starts at 49, and the filled slot stops a second one at 50 and 51.
    if (mActionFrame > 48.0f && mActionFrame < 52.0f && mEffect[EM035_EFFECT_ACTION_B].IsEmpty()) {
      mEffect[EM035_EFFECT_ACTION_B] = SpawnEffect(3, 810, SwordBoneMatrix(), 1);
    }
  } else if (a == 105) {
    // A new sword is thrown only while mThrownSword is empty.
    if (mThrownSword.IsEmpty() && mpTblMain->GetTrigger(1, 4) == 3) {
      mpTblMain->ClearTrigger(1, 4);
      ThrowSword();
    }
  } else if (a == 81) {
    // In Dreadfire the guard value 5 holds for the whole action; otherwise only between frames 5
    // and 35.
    mGuardMelee = IsDreadfire() || (mActionFrame > 5.0f && mActionFrame < 35.0f) ? 5 : 0;
  } else {
    // Values 1 and 2 open a counter mode and 3 closes it. Any other value changes nothing, so the
    // mode lasts between triggers.
    switch (mpTblMain->GetTrigger(1, 3)) {
      case 1:
        mCounterMode = 1;
        mGuardMelee = 4;
        break;
      case 2:
        mCounterMode = 2;
        mGuardMelee = 4;
        break;
      case 3:
        mCounterMode = 0;
        mGuardMelee = 0;
        break;
      default:
        break;
    }
  }
  // Reads a group 0 trigger and clears it, so one trigger moves an attachment once.
  const auto take = [this](int n) {
    const uint8_t v = mpTblMain->GetTrigger(0, n);
    if (v != 0) mpTblMain->ClearTrigger(0, n);
    return v;
  };
  switch (take(0)) {
    case 1:
      SetAttach(EM035_PART_KATANA, 1);
      break;
    case 2:
      SetAttach(EM035_PART_KATANA, 0);
      // Back at rest, the sword leaves the attack motion and returns to entry 0 of group 0.
      mTblSword.SetTable(0, 0);
      break;
    default:
      break;
  }
  switch (take(1)) {
    case 1:
      // Action 105 needs the throw grip, state 3, where the others use the held one.
      SetAttach(EM035_PART_SUNDER, a == 105 ? 3 : 1);
      break;
    case 2:
      SetAttach(EM035_PART_SUNDER, 0);
      break;
    default:
      break;
  }
  const uint8_t scabbard = take(2);
  // Trigger values are not attachment states: 1 gives state 1, 2 gives rest and 3 gives state 2.
  if (scabbard >= 1 && scabbard <= 3) SetAttach(EM035_PART_SCABBARD, scabbard == 1 ? 1 : (scabbard == 2 ? 0 : 2));
}

// Turns the boss toward mTargetAngle plus `offset` by at most `step` scaled by mSpeed. The start
// frame is inside the window and the end frame outside.
void CEm035::TurnInWindow(float start, float end, int16_t step, int16_t offset) {
  if (!(mActionFrame >= start && mActionFrame < end)) return;
  const auto target = static_cast<uint16_t>(mTargetAngle + static_cast<uint16_t>(offset));
  const auto yaw = GetEnemyYaw(this);
  // The 16-bit wrap yields the shorter way round: target 100 and yaw 65500 differ by 136, not by
  // -65400.
  const auto diff = static_cast<int16_t>(static_cast<uint16_t>(target - yaw));
  const int limit = static_cast<int>(std::lround(static_cast<float>(step) * mSpeed));
  const int turn = std::clamp(static_cast<int>(diff), -limit, limit);
  SetEnemyYaw(this, static_cast<uint16_t>(yaw + turn));
}

void CEm035::TurnStep() {
  STurnWindow window;
  if (!TurnWindowOf(mActionNo, mFightNo, &window)) {
    KernelAssert(false, "false", kSource, 6191);
  } else if (window.step != 0) {
    const int16_t offset = mActionNo == 40 ? static_cast<int16_t>(-2731) : 0;  // 15 degrees aside
    TurnInWindow(window.start, window.end, window.step, offset);
  }
  // Counted after the turn, so a new action is first tested at frame 0. Counting before it would
  // make the windows that end at frame 1 miss at normal speed.
  mActionFrame += mSpeed;
}
