// The archer's action-state machine: the start rules, the layer operations, the layer dispatch
// and the ordinary states (appearance, stand, the arm volleys, dodges, turns, the fall).
#include "game/enemy/EmSub.h"
#include "game/enemy/em013/CEm013.h"

#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEmShl001.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm013";
// StartState skips these cells, so the value the previous state left stays in force: the plain
// death keeps the air flag it was entered with.
constexpr int8_t U = -1;  // a reaction switch the start leaves as it is

// START_SPECIAL still takes all five layers, since only START_BODY narrows the count. What is
// special is handled by state number inside StartState, mostly the choice of table or start frame.
enum : uint8_t {
  START_NONE = 0,     // not a state
  START_WHOLE = 1,    // all five layers
  START_BODY = 2,     // layers 0 and 1
  START_ARM = 3,      // one arm layer
  START_SPECIAL = 4,  // started by its own rule
};

// StartState writes the five sw cells in this order to mAir, mPosture, mHitClass, mActionCount1
// and mActionCount2.
struct SStateStart {
  uint8_t kind;
  int8_t group;
  int8_t number;
  int8_t sw[5];  // air flag, reaction parameters 1 and 2, damage modes of hit kinds 0 and 1
};

// Indexed by state number, so the rows must stay in the order of the enum and a gap needs a
// START_NONE row, which StartState refuses. Row 10, for example, plays group 1, number 2 in all
// five layers and sets air 1, posture 3 and hit class 3.
constexpr SStateStart kStarts[SET_STATE_NUM] = {
    {START_WHOLE, 0, 0, {0, 0, 0, 1, 1}},   // 0 appear wait
    {START_WHOLE, 0, 1, {0, 0, 0, 0, 0}},   // 1 stand
    {START_ARM, 3, 0, {U, U, U, U, U}},     // 2 arm shoot
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 3
    {START_WHOLE, 0, 3, {0, 0, 0, 0, 0}},   // 4 dodge A
    {START_WHOLE, 0, 4, {0, 0, 0, 0, 0}},   // 5 dodge B
    {START_WHOLE, 0, 5, {0, 0, 0, 0, 0}},   // 6 dodge C
    {START_ARM, 3, 2, {U, U, U, U, U}},     // 7 arm shoot 2
    {START_WHOLE, 1, 1, {0, 3, 2, 0, 0}},   // 8 light A
    {START_WHOLE, 1, 0, {0, 3, 2, 0, 0}},   // 9 light B
    {START_WHOLE, 1, 2, {1, 3, 3, 0, 0}},   // 10 blow A
    {START_WHOLE, 1, 3, {1, 3, 3, 0, 0}},   // 11 blow B
    {START_WHOLE, 1, 4, {0, 3, 4, 0, 0}},   // 12 blow C
    {START_WHOLE, 1, 5, {1, 3, 3, 0, 0}},   // 13 blow D
    {START_WHOLE, 1, 6, {1, 3, 3, 0, 0}},   // 14 blow E
    {START_WHOLE, 1, 7, {0, 3, 4, 0, 0}},   // 15 blow F
    {START_WHOLE, 1, 8, {0, 3, 2, 0, 0}},   // 16 down A
    {START_WHOLE, 1, 9, {1, 3, 6, 0, 0}},   // 17 down B
    {START_SPECIAL, 1, 10, {1, 3, 4, 0, 0}},  // 18 get-up A
    {START_SPECIAL, 1, 11, {0, 3, 2, 0, 0}},  // 19 get-up B
    {START_WHOLE, 1, 12, {1, 3, 3, 0, 0}},  // 20 spin A
    {START_WHOLE, 1, 13, {1, 3, 3, 0, 0}},  // 21 spin B
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 22
    {START_WHOLE, 1, 15, {1, 3, 8, 0, 0}},  // 23 air A
    {START_SPECIAL, 1, 16, {1, 3, 3, 0, 0}},  // 24 air B
    {START_WHOLE, 1, 17, {0, 3, 4, 0, 0}},  // 25 air C
    {START_WHOLE, 1, 18, {1, 3, 8, 0, 0}},  // 26 air D
    {START_SPECIAL, 1, 19, {1, 3, 3, 0, 0}},  // 27 air E
    {START_WHOLE, 1, 20, {1, 3, 4, 0, 0}},  // 28 air F
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 29
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 30
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 31
    {START_SPECIAL, 0, 13, {1, 0, 0, 0, 0}},  // 32 fall
    {START_SPECIAL, 0, 14, {0, 0, 0, 0, 0}},  // 33 land
    {START_BODY, 0, 11, {0, 0, 0, 0, 0}},   // 34 turn
    {START_WHOLE, 1, 25, {U, U, U, U, U}},  // 35 die
    {START_WHOLE, 1, 23, {U, 3, 3, 0, 0}},  // 36 stun
    {START_WHOLE, 1, 24, {U, 3, 7, 0, 0}},  // 37 knock
    {START_WHOLE, 1, 26, {0, 3, 2, 0, 0}},  // 38 slam
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 39
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 40
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 41
    {START_WHOLE, 1, 27, {U, U, U, U, U}},  // 42 lying death
    {START_WHOLE, 1, 28, {0, 3, 2, 0, 0}},  // 43 fall death
    {START_WHOLE, 1, 29, {1, 3, 3, 0, 0}},  // 44 fall death, falling
    {START_NONE, 0, 0, {U, U, U, U, U}},    // 45
    {START_WHOLE, 0, 15, {0, 0, 0, 0, 0}},  // 46 dodge D
    {START_WHOLE, 0, 16, {0, 0, 0, 0, 0}},  // 47 dodge E
    {START_BODY, 0, 17, {0, 0, 0, 0, 0}},   // 48 shoot turn
    {START_WHOLE, 1, 31, {0, 3, 2, 0, 0}},  // 49 light C
    {START_WHOLE, 2, 0, {0, 0, 0, 0, 0}},   // 50 appear
    {START_WHOLE, 0, 10, {0, 0, 0, 1, 1}},  // 51 entrance
};

// Bone pairs of the arrows and the hand bones the arm effects follow, by arm.
constexpr int kArrowBones[EM013_ARMS][2] = {{9, 15}, {20, 26}, {31, 37}};
constexpr int kHandBones[EM013_ARMS] = {8, 19, 30};
// The two foot bones the turn effects follow.
constexpr int kFootBones[2] = {40, 41};

// An arm's index is its layer minus EM013_FIRST_ARM, so this must hold before a layer is turned
// into an index for the arrays of three.
bool IsArmLayer(int layer) { return layer >= EM013_FIRST_ARM && layer < EM013_LAYERS; }

}  // namespace

// A state number outside the table gives 0, which permits nothing. The layer itself is not
// checked.
uint32_t CEm013::StateFlags(int layer) const {
  const int32_t state = mLayerState[layer];
  return state >= 0 && state < DEF_SET_STATE_NUM ? kEm013StateFlags[state] : 0;
}

bool CEm013::IsShootingLayer(int layer) const {
  return mLayerState[layer] == EM013_AS_ARM_SHOOT || mLayerState[layer] == EM013_AS_ARM_SHOOT2;
}

// Must run while layer 0 still holds the old state, so StartState calls it before its layer loop.
// Nothing may follow the plain or the lying death, and the fall death may only go on falling or
// end lying.
void CEm013::CheckStateChange(int32_t state) {
  switch (mLayerState[0]) {
    case EM013_AS_DMG_DIE:
    case EM013_AS_DMG_NEKOROBI_DIE:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
    case EM013_AS_DMG_FALL_DIE:
      KernelAssert(state == EM013_AS_DMG_FALL_DIE_FALL || state == EM013_AS_DMG_NEKOROBI_DIE,
                   "(ActState == EM013_AS_DMG_FALL_DIE_FALL) || (ActState == EM013_AS_DMG_NEKOROBI_DIE)", kSource,
                   __LINE__);
      break;
    case EM013_AS_DMG_FALL_DIE_FALL:
      KernelAssert(state == EM013_AS_DMG_FALL_DIE_END || state == EM013_AS_DMG_NEKOROBI_DIE,
                   "(ActState == EM013_AS_DMG_FALL_DIE_END) || (ActState == EM013_AS_DMG_NEKOROBI_DIE)", kSource,
                   __LINE__);
      break;
    default:
      break;
  }
}

// Puts one layer in stand without the checks and the mWork switches of StartState. The steps and
// the done flag are cleared so that the next routine on this layer begins at step 0.
void CEm013::SetStandLayer(int layer, int16_t startFrame, uint8_t interpolation, uint8_t loop, uint8_t frames) {
  mTbl[layer].SetTableEx(0, 1, startFrame, interpolation, loop, frames);
  mLayerState[layer] = EM013_AS_STAND;
  mArmDone[layer] = 0;
  for (uint8_t& step : mLayerStep[layer]) step = 0;
}

// Arms in a volley are skipped, so a light hit that left them shooting does not cut them off when
// it ends.
void CEm013::ResetLayersToStand() {
  for (int layer = 0; layer < EM013_LAYERS; ++layer) {
    if (IsArmLayer(layer) && IsShootingLayer(layer)) continue;
    SetStandLayer(layer, 0, 0, 2, 8);
  }
}

// Unlike ResetLayersToStand this stops running volleys too, and it returns the whole mWork block
// to its defaults first.
void CEm013::SetStandAll(int16_t startFrame, uint8_t interpolation, uint8_t loop, uint8_t frames) {
  mWork = SComActionWork{};
  for (int layer = 0; layer < EM013_LAYERS; ++layer) SetStandLayer(layer, startFrame, interpolation, loop, frames);
}

// Starts a state at once, without the queue. The refusals come first, then the check against the
// old state, the mWork switches, the layers and last the state's own extras. Anything that depends
// on the old state has to be read before the layer loop overwrites it.
void CEm013::StartState(int32_t state, int armFlag) {
  if (state < 0 || state >= SET_STATE_NUM || kStarts[state].kind == START_NONE) {
    KernelAssert(false, "false", kSource, __LINE__);
    return;
  }
  const SStateStart& start = kStarts[state];
  if (start.kind == START_ARM) return;  // arm states start on one layer (StartArmState)
  // The turn is dropped without an assert when the present state does not allow it: from stand
  // (0x1f) it starts, from a dodge (0x0b) bit 16 is missing and nothing changes.
  if (state == EM013_AS_TURN && (StateFlags() & EM013_SF_TURN_START) == 0) return;
  CheckStateChange(state);
  int32_t* switches[5] = {&mWork.mAir, &mWork.mPosture, &mWork.mHitClass, &mWork.mActionCount1, &mWork.mActionCount2};
  for (int i = 0; i < 5; ++i) {
    if (start.sw[i] != U) *switches[i] = start.sw[i];
  }
  const int layers = start.kind == START_BODY ? 2 : EM013_LAYERS;
  // Saved here because the first pass of the loop overwrites layer 0, and the later layers must
  // still see whether the body came from a spin.
  const int32_t previous = mLayerState[0];
  int group = start.group;
  int number = start.number;
  if (!mVisible && (state == EM013_AS_FALL || state == EM013_AS_LAND)) number += 6;  // (0, 19) and (0, 20)
  // The fall's flag only stops its velocity: a shooting arm falls with the body.
  const bool keepShooting = armFlag != 0 && state != EM013_AS_FALL;
  for (int layer = 0; layer < layers; ++layer) {
    if (keepShooting && IsArmLayer(layer) && IsShootingLayer(layer)) continue;
    switch (state) {
      case EM013_AS_DMG_GETUP_A:
        // After a spin the motion is entered at frame 47 instead of its beginning; from down B it
        // plays from the start.
        if (previous == EM013_AS_DMG_SPIN_A || previous == EM013_AS_DMG_SPIN_B) {
          mTbl[layer].SetTableEx(group, number, 47, 1, CHARTBL_FROM_TABLE, 3);
        } else {
          mTbl[layer].SetTable(group, number);
        }
        break;
      case EM013_AS_DMG_GETUP_B:
        if (mTbl[0].IsEnd()) {
          mTbl[layer].SetTable(group, number);
        } else {
          mTbl[layer].SetTableEx(group, number, 48, 1, CHARTBL_FROM_TABLE, 2);
        }
        break;
      case EM013_AS_DMG_AIR_B:
        mTbl[layer].SetTableEx(group, number, 0x7fff, 0, 1, 5);
        break;
      case EM013_AS_DMG_AIR_E:
        mTbl[layer].SetTableEx(group, number, -1, 0, 1, 5);
        break;
      default:
        mTbl[layer].SetTable(group, number);
        break;
    }
    mLayerState[layer] = state;
    mArmDone[layer] = 0;
    // Only the layers that take the state start over: an arm that keeps shooting keeps its volley.
    for (uint8_t& step : mLayerStep[layer]) step = 0;
  }

  // What each start adds.
  switch (state) {
    // The offsets are 16-bit angles added to the body's yaw: half a turn for A, 90 degrees either
    // way for B and C, and 135 degrees either way for D and E.
    case EM013_AS_DODGE_A: StartTurnEffects(static_cast<int16_t>(0x8000), 138); break;
    case EM013_AS_DODGE_B: StartTurnEffects(0x4000, 138); break;
    case EM013_AS_DODGE_C: StartTurnEffects(-0x3fff, 138); break;
    case EM013_AS_DODGE_D: StartTurnEffects(0x6000, 158); break;
    case EM013_AS_DODGE_E: StartTurnEffects(-0x5fff, 158); break;
    case EM013_AS_FALL:
      // Without the flag the body carries its present velocity into the fall.
      if (armFlag != 0) Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    case EM013_AS_DMG_DOWN_A:
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    // The fall of get-up A begins at rest; UpdateReaction then applies this gravity each frame.
    case EM013_AS_DMG_GETUP_A:
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      Acceleration() = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
      break;
    case EM013_AS_DMG_AIR_A:
    case EM013_AS_DMG_AIR_D:
      gMseGrm.PlayEnemySe3d(39, mPos, 13, 0);
      break;
    // The falling part of the fall death needs no case of its own, because it is entered from
    // state 43, which has already switched the aims off.
    case EM013_AS_DMG_DIE:
    case EM013_AS_DMG_NEKOROBI_DIE:
    case EM013_AS_DMG_FALL_DIE:
      SetAimsOn(false);
      break;
    default:
      break;
  }
}

// Starts a volley on one arm and touches neither the other layers nor mWork, which is why
// StartState leaves arm states to it. A body layer or any other state is ignored without an
// assert.
void CEm013::StartArmState(int layer, int32_t state) {
  if (!IsArmLayer(layer) || (state != EM013_AS_ARM_SHOOT && state != EM013_AS_ARM_SHOOT2)) return;
  const int arm = layer - EM013_FIRST_ARM;
  CCnsDirPos& aim = mAim[arm];
  aim.mAimLimit = 1;
  // The limit is 85 degrees, stored as cosine and sine; the threshold is the cosine of 90 degrees,
  // practically 0.
  aim.mAimLimitCos = std::cos(1.4835298f);
  aim.mAimLimitSin = std::sin(1.4835298f);
  aim.mAimThreshold = std::cos(1.5707963f);
  mTbl[layer].SetTable(kStarts[state].group, kStarts[state].number);
  mLayerState[layer] = state;
  mArmDone[layer] = 0;
  for (uint8_t& step : mLayerStep[layer]) step = 0;
  // ArmVolley shoots while the loop count is at most this limit. State 2 gets 1 and so covers loop
  // counts 0 and 1; state 7 draws 0 to 3 from the low two bits, which at 3 covers counts 0 to 3.
  mArmShotLimit[arm] = state == EM013_AS_ARM_SHOOT ? 1 : static_cast<uint8_t>(gMtRandom.GetU32() & 3);
}

void CEm013::StartQueuedState() {
  if (mQueuedState == EM013_AS_NONE) return;
  const int32_t state = mQueuedState;
  // Emptied before the start, so a state that StartState refuses is not tried again on the next
  // frame.
  mQueuedState = EM013_AS_NONE;
  // Only light hits and the stun can leave an arm shooting, and only where the level allows it:
  // armFlag is 0 at level index 0 and 1 above it. Any other queued state starts with 0 and takes
  // the arm layers as well.
  const bool takesArmFlag = state == EM013_AS_DMG_LIGHT_A || state == EM013_AS_DMG_LIGHT_B ||
                            state == EM013_AS_DMG_STUN || state == EM013_AS_DMG_LIGHT_C;
  StartState(state, takesArmFlag ? kEm013Levels[mLevel].armFlag : 0);
}

// Kills the previous pair first, so that dodges in quick succession do not pile up effects. Each
// foot then gets its own effect, turned by the body's yaw plus the offset and set 65 units lower.
void CEm013::StartTurnEffects(int16_t offset, int number) {
  for (CEffectRef& effect : mTurnEffect) effect.Kill();
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  FMATRIX place;
  const float yaw = static_cast<float>(static_cast<int16_t>(Yaw16() + offset)) * (6.2831855f / 65536.0f);
  Vu0RotMatrixY(&place, &unit, yaw);
  place.m[3][1] = -65.0f;
  for (int i = 0; i < 2; ++i) {
    CEffectBase* effect = CEffectBase::Create(2, number, nullptr, 0x10);
    // A failed create leaves this foot without an effect, and the other foot is still tried.
    if (effect == nullptr) continue;
    const CBone* foot = mpBone[kFootBones[i]];
    effect->SetParent(&place, foot != nullptr ? foot->mpWorld : nullptr, 1);
    mTurnEffect[i] = effect;
  }
}

// The effects may live only while layer 0 is in a dodge. A new state that calls StartTurnEffects
// has to be added to this list, or the next call here ends its effects.
void CEm013::DropTurnEffects() {
  switch (mLayerState[0]) {
    case EM013_AS_DODGE_A:
    case EM013_AS_DODGE_B:
    case EM013_AS_DODGE_C:
    case EM013_AS_DODGE_D:
    case EM013_AS_DODGE_E:
      return;
    default:
      break;
  }
  for (CEffectRef& effect : mTurnEffect) effect.Kill();
}

// Ends an arm's draw effect as soon as trigger (0, 2) is no longer set in that arm's table, the
// same trigger ArmVolley starts it from.
void CEm013::CheckArmDrawEffects() {
  for (int arm = 0; arm < EM013_ARMS; ++arm) {
    CEffectRef& effect = mArmDrawEffect[arm];
    if (effect.IsEmpty() || mTbl[EM013_FIRST_ARM + arm].GetTrigger(0, 2) != 0) continue;
    effect.Kill();
  }
}

void CEm013::ArmEffect(int arm, int number, CEffectRef* slot) {
  // A held effect blocks a new one until the next pass lets it go, even once it has ended.
  if (!slot->IsEmpty()) return;
  CEffectBase* effect = CEffectBase::Create(3, number, nullptr, 0x10);
  if (effect == nullptr) return;
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  // Only arm 0 has its effect turned by half a turn about Y; the other two use the unit matrix.
  if (arm == 0) {
    FMATRIX unit;
    Vu0UnitMatrix(&unit);
    Vu0RotMatrixY(&turn, &unit, 3.1415925f);
  }
  const CBone* hand = mpBone[kHandBones[arm]];
  effect->SetParent(&turn, hand != nullptr ? hand->mpWorld : nullptr, 3);
  effect->mEndFlag = 1;
  if (mRedArrow != 0) {
    effect->mOverrideColour[0] = 255;
    effect->mOverrideColour[1] = 0;
    effect->mOverrideColour[2] = 0;
    effect->mOverrideMode = 2;
  }
  *slot = effect;
}

// The state of the layer picks the arrow class: CEmShl000 for state 2, CEmShl01 for state 7, both
// with the arm's own bone pair. The red arrow goes to the first as 2 or 0 and to the second as the
// flag itself. The layer must be an arm layer, which DispatchLayers has checked.
void CEm013::FireArrow(int layer) {
  const int arm = layer - EM013_FIRST_ARM;
  const SEmArrowModel model{mpItem[EM013_ITEM_ARROW], mpItem[EM013_ITEM_TEXTURES], mItemSize[EM013_ITEM_TEXTURES]};
  if (mLayerState[layer] == EM013_AS_ARM_SHOOT) {
    CEmShl000::Create(this, model, &mTbl[layer], kArrowBones[arm][0], kArrowBones[arm][1], this,
                      mRedArrow != 0 ? 2 : 0);
  } else {
    CEmShl01::Create(this, model, &mTbl[layer], kArrowBones[arm][0], kArrowBones[arm][1], arm == 0 ? 1 : 0,
                     mRedArrow);
  }
}

// Step 0 loops the shooting motion, step 1 pauses, and step 2 plays the closing motion and then
// raises mArmDone. The layer is not returned to stand here; the flag only reports that the volley
// is over.
void CEm013::ArmVolley(int layer) {
  const int arm = layer - EM013_FIRST_ARM;
  CCharTblMgr& table = mTbl[layer];
  uint8_t& step = mLayerStep[layer][0];
  switch (step) {
    case 0:
      if (table.GetLoopCount() <= mArmShotLimit[arm]) {
        // The trigger is cleared after the shot so that one trigger gives one arrow; left set, it
        // could fire again on the next frame.
        if (table.GetTrigger(0, 1) == 1) {
          FireArrow(layer);
          table.ClearTrigger(0, 1);
        }
        if (table.GetTrigger(0, 2) != 0) ArmEffect(arm, 295, &mArmDrawEffect[arm]);
      } else {
        ArmEffect(arm, 305, &mArmReleaseEffect[arm]);
        mArmPause[arm] = 20.0f;
        step = 1;
      }
      break;
    case 1:
      // Counted in work speed: at speed 1 the 20 runs down to 0 and falls below it on the 21st
      // frame; at half speed it takes about twice as long.
      mArmPause[arm] -= mSpeed;
      if (mArmPause[arm] < 0.0f) {
        // Set straight in the table, so the layer still counts as shooting during the closing
        // motion and a light hit with the arm flag leaves it alone.
        table.SetTable(3, 1);
        step = 2;
      }
      break;
    case 2:
      if (table.IsEnd()) mArmDone[layer] = 1;
      break;
    default:
      break;
  }
}

// The arms get their own turn only while layer 0 is in one of the listed states. A whole-body
// state sits in all five layers, so the dispatch stops after its first routine; otherwise the body
// would be moved and its phases advanced five times a frame.
void CEm013::DispatchLayers() {
  for (int layer = 0; layer < EM013_LAYERS; ++layer) {
    // Read afresh for each layer: if layer 0's routine has just started a whole-body state, layer
    // 1 already finds it and runs it in the same frame.
    const int32_t state = mLayerState[layer];
    switch (state) {
      case EM013_AS_STAND:
      case EM013_AS_DODGE_A:
      case EM013_AS_DODGE_B:
      case EM013_AS_DODGE_C:
      case EM013_AS_DODGE_D:
      case EM013_AS_DODGE_E:
      case EM013_AS_TURN:
      case EM013_AS_SHOOT_TURN:
      case EM013_AS_DMG_LIGHT_A:
      case EM013_AS_DMG_LIGHT_B:
      case EM013_AS_DMG_LIGHT_C:
        if (layer == 0) RunStateRoutine(layer, state);
        continue;  // per layer: the next layer runs
      case EM013_AS_ARM_SHOOT:
      case EM013_AS_ARM_SHOOT2:
        if (IsArmLayer(layer)) ArmVolley(layer);
        continue;
      case 3:
      case 22:
      case 29:
      case 30:
        KernelAssert(false, "false", kSource, 881);
        return;
      default:
        RunStateRoutine(layer, state);
        return;  // a whole-body state ends the dispatch
    }
  }
}

// The routines work on layer 0's table and steps, so the layer argument is not used. States that
// want root motion set mMotionSpeed here for RootMotion, and anything not listed goes on to
// UpdateReaction.
void CEm013::RunStateRoutine(int, int32_t state) {
  CCharTblMgr& body = mTbl[0];
  switch (state) {
    case EM013_AS_APPEAR_WAIT:
      if (mPlayerDist < 200.0f) CWork::mStep[1] = 1;
      break;
    case EM013_AS_STAND:
      // The mode also selects the damage block (level + 3 x mode), so at level index 2 leaving
      // mode 1 moves from block 5 to block 2.
      if (mAppeared != 0 && mLifeTimer > 10800.0f && (mMode == 1 || mMode == 2)) mMode = 0;
      // Param[1] is a one-time request: it is set back to 0 here so that the appearance does not
      // start again when stand returns.
      if (mEnemyCreateData.Param[1] == 1) {
        mAppeared = 1;
        mEnemyCreateData.Param[1] = 0;
        StartState(EM013_AS_APPEAR);
        ShowAll();
        SetDeadParts(0);
        mMotionSpeed = 1.0f;
      }
      break;
    case EM013_AS_DODGE_A:
    case EM013_AS_DODGE_B:
    case EM013_AS_DODGE_C:
    case EM013_AS_DODGE_D:
    case EM013_AS_DODGE_E:
      if (body.IsEnd()) {
        // Only the two body layers return to stand here; an arm layer keeps what it holds, which
        // may be a volley the dodge left running.
        SetStandLayer(0, -1, 0, 1, 16);
        SetStandLayer(1, -1, 0, 1, 16);
      } else {
        mMotionSpeed = kEm013Levels[mLevel].dodgeSpeed;
      }
      break;
    case EM013_AS_FALL:
      // Only the gravity is set on the first frame. The velocity stays as the start left it, so a
      // moving body falls in an arc.
      if (mLayerStep[0][0] == 0) {
        Acceleration() = FVECTOR{0.0f, -1.5f, 0.0f, 1.0f};
        mLayerStep[0][0] = 1;
      }
      IntegrateMove();
      if (CheckLanding(0.0f)) {
        CEffectBase::CreateStd(3, 335, &mBodyMatrix);
        StartState(EM013_AS_LAND);
      }
      break;
    case EM013_AS_LAND:
      if (body.GetMotionStatus() == 4 || body.IsEnd()) StartState(EM013_AS_STAND);
      break;
    case EM013_AS_TURN:
      // The turn is given to layers 0 and 1 together, so both report done after the first full
      // loop. The state itself stays until something else replaces it.
      if (body.GetLoopCount() > 0) mArmDone[0] = mArmDone[1] = 1;
      break;
    case EM013_AS_SHOOT_TURN:
      if (body.GetLoopCount() > 0) mArmDone[0] = mArmDone[1] = 1;
      mMotionSpeed = 1.0f;
      break;
    case EM013_AS_APPEAR:
    case EM013_AS_ENTRANCE:
      mMotionSpeed = 1.0f;
      if (body.IsEnd()) {
        mThinkStep = 0;
        mThinkMode = EM013_THINK_IDLE;
        StartState(EM013_AS_STAND);
        if (state == EM013_AS_ENTRANCE) mCollision.mPushWeight = 11;
      }
      break;
    default:
      UpdateReaction(state);
      break;
  }
}

// The position moves by the old velocity before the acceleration is added. A fall from rest with
// -1.5 at work speed 1 therefore moves 0, then 1.5, then 3 units down. The scale applies to all
// three axes of the acceleration.
bool CEm013::IntegrateMove(float gravityScale) {
  FVECTOR& v = Velocity();
  const FVECTOR& a = Acceleration();
  mPos.x += v.x * mSpeed;
  mPos.y += v.y * mSpeed;
  mPos.z += v.z * mSpeed;
  v.x += a.x * mSpeed * gravityScale;
  v.y += a.y * mSpeed * gravityScale;
  v.z += a.z * mSpeed * gravityScale;
  return true;
}

// A success also changes the body: mPos.y is set to the ground. Call it only when a landing may
// really take effect, which is why callers test speed, trigger or motion end first.
bool CEm013::CheckLanding(float lift) {
  const FVECTOR probe{mPos.x, mPos.y + 130.0f, mPos.z, 1.0f};
  FVECTOR ground{};
  CCollisionScr* scenery = EmScenery();
  // Without scenery or ground a floor 1000 below the probe is assumed. That is 870 below the body,
  // so the test fails and the fall goes on.
  if (scenery == nullptr || !scenery->CheckGround(&probe, &ground, nullptr, 16)) {
    ground = probe;
    ground.y -= 1000.0f;
  }
  // The body lands from up to 10 units above: with ground at 100 and no lift, a height of 105 is
  // set to 100 while 111 keeps falling. A positive lift makes the test stricter.
  if (ground.y + 10.0f >= mPos.y + lift) {
    mPos.y = ground.y;
    return true;
  }
  return false;
}

// Turns the motion's root delta from body space into world space by the yaw in radians. At a
// quarter turn (s = 1, c = 0) a forward z becomes world x. mMotionSpeed scales all axes, so a
// dodge at level index 2 covers 1.4 times the motion's own distance.
void CEm013::RootMotion() {
  if (mDraw[0].IsModelSet() == 0 || mMotionSpeed == 0.0f) return;
  const FVECTOR delta = mDraw[0].GetRootDelta();
  const float yaw = mVector[0].y;
  const float s = std::sin(yaw);
  const float c = std::cos(yaw);
  const float x = delta.x * mMotionSpeed;
  const float z = delta.z * mMotionSpeed;
  mPos.x += x * c + z * s;
  mPos.y += delta.y * mMotionSpeed;
  mPos.z += -x * s + z * c;
}
