// The player's motion: the character tables of the forms' two main layers and of the two sub
// layers over the shared motion player, the trigger bytes they set, the world matrix and the
// per-frame pose.
#include <algorithm>

#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerAttackStatus.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerMotion";

// Items of the player's main file.
constexpr int MAIN_ITEM_CHAR_TABLE = 5;
constexpr int MAIN_ITEM_COLLISION_LIST = 6;
constexpr int MAIN_ITEM_COLLISION_SHAPES = 7;

// The left and right limbs swapped by the mirrored pose.
constexpr int kLinkedBones[8][2] = {{10, 6}, {11, 7}, {12, 8}, {13, 9}, {19, 15}, {20, 16}, {21, 17}, {22, 18}};

// Packs the bank into the high byte and the number into the low one: bank 2, number 5 gives 2 *
// 256 + 5 = 517.
uint16_t MotionId(uint8_t bank, uint8_t number) { return static_cast<uint16_t>(bank * 256 + number); }

// Drops the fraction: a start of 12.9 begins at frame 12.
int16_t StartFrame(float start) { return static_cast<int16_t>(start); }

// The callers' loop 2 leaves the choice to the table, as 255 does.
uint8_t Loop(uint8_t loop) { return loop <= 1 ? loop : CHARTBL_FROM_TABLE; }

// Item n of the loaded main file of a character type; null (size 0) when it is not there.
const uint8_t* MainFileItem(int type, int item, uint32_t* size) {
  *size = 0;
  SLoadOne* one = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, type);
  if (one == nullptr || one->data == nullptr) return nullptr;
  return PackageItem(one->data, one->GetDataSize(), static_cast<uint32_t>(item), size);
}

// Turns degrees into 65536ths of a circle: 90 gives 16384. The step through int32_t lets larger
// angles wrap instead of overflowing the float conversion: 270 gives 49152, which as int16_t is
// -16384, the same direction.
int16_t Degrees16(float degrees) { return static_cast<int16_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f + 0.5f)); }

// Writes the scale to the base and to the current value of the three scale curves, so both agree
// whichever one the pose starts from. A null root is skipped.
void SetRootScale(CBone* root, float scale) {
  if (root == nullptr) return;
  for (int curve = BONE_CURVE_SX; curve <= BONE_CURVE_SZ; ++curve) {
    root->mCurve[curve].mBase = scale;
    root->SetCurveValue(curve, scale);
  }
}

}  // namespace

// Connects one character table to the motion it drives. Without the main file the table is left as
// it was. The address of mMotionSpeed is handed over, not a number; among the callers only layer 1
// of a form passes the collision.
void CPlayer::BindTable(CCharTblMgr* table, int layer, IDrawOperate* motion, CModel** models, bool withCollision) {
  uint32_t size = 0;
  const uint8_t* data = MainFileItem(GetCharType(), MAIN_ITEM_CHAR_TABLE, &size);
  if (data == nullptr) return;
  table->Init(data, size, layer, 0, mMotionBank, PL_MOTION_BANK_NUM, motion, models, 1, &mMotionSpeed,
              withCollision ? &mCollision : nullptr);
}

// Modes below PL_FORM_NUM set up one form and its two main layers. Mode 3 sets up the two sub
// layers over the model of the current form, so that form has to be set up before it.
void CPlayer::SetMotionData(int mode) {
  if (mode >= 0 && mode < PL_FORM_NUM) {
    CDraw& form = mForm[mode];
    // A form model of more joints than the form's block of bones would move bones past the block
    // (a damaged file whose joint tables still lie inside it): it is refused, the form stays bare.
    if (form.IsModelSet() &&
        !KernelAssert(form.GetModel()->GetJointNum() <= PL_FORM_BONES, "model joints within the form's bones", SOURCE,
                      __LINE__)) {
      WinDebugLog("model file refused: more joints than a player form's bones");
      form.Release();
    }
    // The bones of the forms lie one block after another in mpBone: form 1 starts at 1 *
    // PL_FORM_BONES. This is why a model with more joints than a block was refused above.
    if (form.IsModelSet()) form.AttachMotion(&mMotionBank[0], &mpBone[mode * PL_FORM_BONES]);
    if (CBone* bone = mpBone[mode + 1]) bone->mpConstraint = &mSway[mode];
    mSway[mode] = CCnsRandom{};
    mSway[mode].mEnable = 0;
    mpFormModel[mode] = form.GetModel();
    BindTable(&mMainTbl[mode][1], 1, &form, &mpFormModel[mode], true);
    BindTable(&mMainTbl[mode][0], 0, &form, &mpFormModel[mode], false);
    if (form.IsMotionSet()) form.GetMotionPlayer()->SetBasePose();
    return;
  }
  if (!KernelAssert(mode == 3, "false", SOURCE, 195)) return;
  CDraw& form = mForm[mCurForm];
  // The sub layers pose the same model on bones of their own, from PL_SHARED_BONE_TOP on. The
  // form's bones keep the main pose, and UpdatePose can blend the two.
  if (form.IsModelSet()) mSharedMotion.SetModel(form.GetModel(), &mpBone[PL_SHARED_BONE_TOP]);
  mpSharedModel = form.GetModel();
  BindTable(&mSubTbl[1], 1, &mSharedMotion, &mpSharedModel, false);
  BindTable(&mSubTbl[0], 0, &mSharedMotion, &mpSharedModel, false);
  mSubTbl[1].SetTable(0, 0);
  mSubTbl[0].SetTable(0, 0);
}

void CPlayer::InitCollision() {
  for (int bank = 0; bank < PL_MOTION_BANK_NUM; ++bank) {
    mpAttackTable[bank] = PlayerAttackStatus(GetCharType(), bank);
    // A bank without attack records gets a count of 0 beside its null pointer, so the pair handed
    // to the collision stays consistent.
    mAttackTableCount[bank] = mpAttackTable[bank] != nullptr ? PL_ATTACK_STATUS_ROWS : 0;
  }
  mpBurstStatus = PlayerBurstStatus();
  mBurstStatusCount = PL_BURST_STATUS_ROWS;
  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const uint8_t* list = MainFileItem(GetCharType(), MAIN_ITEM_COLLISION_LIST, &listSize);
  const uint8_t* shapes = MainFileItem(GetCharType(), MAIN_ITEM_COLLISION_SHAPES, &shapesSize);
  // Starts with the records of bank 0; SetAttackTableOfBank exchanges them as motions of other
  // banks begin. When the main file is absent, both lists arrive here as null with size 0.
  mCollision.Init(list, listSize, shapes, shapesSize, 0, mpAttackTable[0], mAttackTableCount[0], this, nullptr);
  // The split player of the double style has no defence volumes: it cannot be hit.
  if (GetCharType() <= 2 && mStyle == 5 && IsSplitPlayer()) mCollision.mListMask = 5;
}

// ---- Motion requests ----

bool CPlayer::MatchFormToMotion(uint8_t bank, uint8_t number) {
  // Answers true only when ApplyForm reports a change; callers then drop their loop and frames
  // arguments, which were meant for the form that was left.
  if (mBlendAllowed == 0 || ApplyForm(0, bank, number) == 0) return false;
  // Stays set until the next MoveMain clears it, so layer 0 and sub-layer requests later in the
  // same frame also drop their frames argument.
  mFormSwitched = 1;
  return true;
}

void CPlayer::SetAttackTableOfBank(uint8_t bank) {
  // A bank out of range leaves the previous records in force.
  if (bank < PL_MOTION_BANK_NUM) mCollision.SetAttackTable(mpAttackTable[bank], mAttackTableCount[bank]);
}

// Starts the same motion on both main layers of the current form. A request for one layer goes
// through SetMotionLayer1 or SetMotionLayer0.
void CPlayer::SetMotion(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                        uint8_t frames) {
  // Comes before everything else because the tables below are picked by mCurForm, which must
  // already be the form that suits the motion. The loop becomes 0 here, which Loop passes on as 0,
  // whereas 2 would leave the choice to the table.
  if (MatchFormToMotion(bank, number)) loop = frames = 0;
  // The bank's attack records first: the tables select theirs as they start.
  SetAttackTableOfBank(bank);
  for (CCharTblMgr& table : mMainTbl[mCurForm]) table.SetTableEx(bank, number, StartFrame(start), interpolation, Loop(loop), frames);
  mLayer0MotionId = mMainMotionId = MotionId(bank, number);
  // The clear has to come before the reads. It also zeroes mPrevTrigger2, so an event of the new
  // motion acts even when it equals the last one of the old motion.
  ClearMotionTriggers();
  ReadMotionTriggers(0);
  ReadMotionTriggers(1);
  // A form that changed this frame is placed and posed at once, without waiting for the pose at
  // the end of MoveMain.
  if (mFormChanged != 0) {
    BuildWorldMatrix();
    UpdatePose(&mWorldMatrix);
  }
}

void CPlayer::SetMotionLayer1(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                              uint8_t frames) {
  if (MatchFormToMotion(bank, number)) loop = frames = 0;
  SetAttackTableOfBank(bank);
  mMainTbl[mCurForm][1].SetTableEx(bank, number, StartFrame(start), interpolation, Loop(loop), frames);
  mMainMotionId = MotionId(bank, number);
  // Layer 0 is not read again here, and ClearMotionTriggers leaves mSubState alone, so the
  // mirrored or plain pose chosen by layer 0 stays in force.
  ClearMotionTriggers();
  ReadMotionTriggers(1);
}

void CPlayer::SetMotionLayer0(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                              uint8_t frames) {
  // Neither the form nor the attack records are chosen here; that is left to SetMotion and
  // SetMotionLayer1. When both layers get different motions, request layer 1 first, or this one
  // lands on the table of the old form.
  if (mFormSwitched != 0) frames = 0;
  mMainTbl[mCurForm][0].SetTableEx(bank, number, StartFrame(start), interpolation, Loop(loop), frames);
  mLayer0MotionId = MotionId(bank, number);
  ReadMotionTriggers(0);
}

void CPlayer::SetSubLayers(int first, int last, uint8_t bank, uint8_t number, float start, uint8_t interpolation,
                           uint8_t loop, uint8_t frames) {
  // The split player has no sub motion: requests are ignored here, and the updates below report
  // the end at once.
  if (IsSplitPlayer()) return;
  if (mFormSwitched != 0) frames = 0;
  for (int layer = first; layer <= last; ++layer) {
    mSubTbl[layer].SetTableEx(bank, number, StartFrame(start), interpolation, Loop(loop), frames);
  }
  // State 2 makes the next UpdatePose blend the shared motion in. It replaces a mirrored pose
  // chosen earlier in the frame.
  mSubState = 2;
}

void CPlayer::SetSubMotion(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                           uint8_t frames) {
  SetSubLayers(0, 1, bank, number, start, interpolation, loop, frames);
}

void CPlayer::SetSubMotionLayer1(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                                 uint8_t frames) {
  SetSubLayers(1, 1, bank, number, start, interpolation, loop, frames);
}

void CPlayer::SetSubMotionLayer0(uint8_t bank, uint8_t number, float start, uint8_t interpolation, uint8_t loop,
                                 uint8_t frames) {
  SetSubLayers(0, 0, bank, number, start, interpolation, loop, frames);
}

// ---- Advancing ----

int CPlayer::UpdateMotion() {
  // Both layers advance before either is read. The status returned is that of layer 1, which also
  // supplies all triggers but the mirror bit.
  for (CCharTblMgr& table : mMainTbl[mCurForm]) table.Update();
  ReadMotionTriggers(0);
  ReadMotionTriggers(1);
  return mMainTbl[mCurForm][1].GetMotionStatus();
}

int CPlayer::UpdateMotionLayer1() {
  mMainTbl[mCurForm][1].Update();
  ReadMotionTriggers(1);
  return mMainTbl[mCurForm][1].GetMotionStatus();
}

int CPlayer::UpdateMotionLayer0() {
  CCharTblMgr& table = mMainTbl[mCurForm][0];
  table.Update();
  // Reads the mirror bit just as ReadMotionTriggers does for layer 0, so a sub-layer blend wanted
  // in this frame has to be asked for afterwards.
  mSubState = (table.GetTrigger(0, 2) & 0x80) ? 1 : 0;
  return table.GetMotionStatus();
}

int CPlayer::UpdateSubMotion() {
  if (IsSplitPlayer()) return MOTION_STATE_END;
  for (CCharTblMgr& table : mSubTbl) table.Update();
  // Written after the main layers were advanced, since their reading of layer 0 sets the state to
  // 0 or 1 and would cancel the blend.
  mSubState = 2;
  return mSubTbl[1].GetMotionStatus();
}

int CPlayer::UpdateSubMotionLayer1() {
  // Characters 1 and 3 get the end state without any advance, so an action that waits for the end
  // is not held up. The one-layer updates leave mSubState untouched.
  if (IsSplitPlayer() || GetCharType() == 1 || GetCharType() == 3) return MOTION_STATE_END;
  mSubTbl[1].Update();
  return mSubTbl[1].GetMotionStatus();
}

int CPlayer::UpdateSubMotionLayer0() {
  if (IsSplitPlayer() || GetCharType() == 1 || GetCharType() == 3) return MOTION_STATE_END;
  mSubTbl[0].Update();
  return mSubTbl[0].GetMotionStatus();
}

// ---- Triggers ----

void CPlayer::ReadMotionTriggers(int layer) {
  CCharTblMgr& table = mMainTbl[mCurForm][layer == 0 ? 0 : 1];
  if (layer == 0) {
    // Layer 0 supplies a single bit: 0x80 of byte 2 selects the mirrored pose, state 1, and
    // otherwise the plain one, state 0.
    mSubState = (table.GetTrigger(0, 2) & 0x80) ? 1 : 0;
    return;
  }
  mTrigger0 = table.GetTrigger(0, 0);
  // Zero means no new value, so the last one stays. Other bytes split into a six-bit value and two
  // flag bits: 0xC5 gives value 5 and flags 3. The value before is kept in mPrevTrigger1Value.
  if (const uint8_t trigger1 = table.GetTrigger(0, 1); trigger1 != 0) {
    mPrevTrigger1Value = mTrigger1Value;
    mTrigger1Value = trigger1 & 0x3F;
    mTrigger1Flags = trigger1 >> 6;
  }
  const uint8_t event = table.GetTrigger(0, 2);
  // With bit 0x40 the byte is only stored for others to read, and neither vibration below is
  // started, whatever its other bits are.
  if (event & 0x40) {
    mTrigger2 = event;
  } else if (event != mPrevTrigger2) {
    // Each new event value acts once; the table's byte is cleared after it acted.
    if (event & 0x20) {
      // The low four bits are the kind: 0x23 starts pad vibration 3, 0x15 sets view vibration 5.
      // The tests use the local copy, so 0x33 does both although the first clears the table's
      // byte.
      SetPadVibe(event & 0x0F);
      table.ClearTrigger(0, 2);
    }
    if (event & 0x10) {
      if (CView* view = CView::GetCurrent()) view->SetVibType(event & 0x0F);
      table.ClearTrigger(0, 2);
    }
  }
  // A zero is remembered too, so the same event acts again once a zero was read in between.
  mPrevTrigger2 = event;
  mTrigger3 = table.GetTrigger(0, 3);
  mTrigger4 = table.GetTrigger(0, 4);
  // Cleared as soon as it is taken, so mTrigger4 holds the byte for one read unless the table sets
  // it anew.
  table.ClearTrigger(0, 4);
  for (int n = 0; n < CHARTBL_TRIGGER_BYTES; ++n) {
    const uint8_t value = table.GetTrigger(1, n);
    mSet1Triggers[n] = value;
    // Values up to 15 are only stored. Above that the high half picks a state and the low half a
    // slot: 0x13 puts state 2 in slot 3, 0x23 state 0, 0x33 state 1. The slot can reach 15, so
    // mSlotState needs sixteen entries.
    if (value <= 15) continue;
    static constexpr int32_t kSlotState[4] = {-1, 2, 0, 1};
    const int high = value >> 4;
    if (!KernelAssert(high >= 1 && high <= 3, "false", SOURCE, 518)) continue;
    mSlotState[value & 15] = kSlotState[high];
  }
}

void CPlayer::ClearMotionTriggers() {
  mTrigger0 = mTrigger1Value = mTrigger1Flags = mPrevTrigger1Value = 0;
  mTrigger2 = mPrevTrigger2 = mTrigger3 = mTrigger4 = 0;
  for (uint8_t& trigger : mSet1Triggers) trigger = 0;
  for (int32_t& state : mSlotState) state = 0;
}

float CPlayer::GetMotionFrame(int layer) { return mMainTbl[mCurForm][layer == 0 ? 0 : 1].GetFrame(); }

int CPlayer::GetMotionState(int layer) { return mMainTbl[mCurForm][layer == 0 ? 0 : 1].GetMotionStatus(); }

// ---- World matrix and pose ----

void CPlayer::BuildWorldMatrix() {
  KernelStep("CPlayer::BuildWorldMatrix");
  // Set back to one on each build, so this matrix adds no size; the larger forms get theirs from
  // the root scale in UpdatePose.
  mScale = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrix(&m, &m, &Rotation());
  Vu0ScaleMatrix(&m, &m, &mScale);
  if (mMode == 2) {
    // The angle passes through 16-bit units before it becomes radians: 90 degrees gives 16384 and
    // then about 1.5708.
    Vu0RotMatrixX(&m, &m, static_cast<float>(Degrees16(mWallPitch)) * 6.2831855f / 65536.0f);
    Vu0RotMatrixZ(&m, &m, static_cast<float>(Degrees16(mWallRoll)) * 6.2831855f / 65536.0f);
  }
  // The position is written last, so the rotations above cannot turn it.
  m.m[3][0] = mPos.x;
  m.m[3][1] = mPos.y;
  m.m[3][2] = mPos.z;
  m.m[3][3] = 1.0f;
  mWorldMatrix = m;
}

uint8_t CPlayer::UpdatePose(const FMATRIX* matrix) {
  KernelStep("CPlayer::UpdatePose");
  float scale = 1.0f;
  // Forms other than 0 are drawn slightly larger, except during the appear action, which keeps the
  // scale at 1.
  if (mCurForm != 0 && mAction != eActAppear) scale = GetCharType() == 3 && mCostumeSpecial != 0 ? 1.08f : 1.03f;
  CDraw& form = mForm[mCurForm];
  SetRootScale(GetFormRootBone(), scale);
  switch (mSubState) {
    case 1: {
      // The mirrored pose: computed in a mirrored frame, the left and right limbs exchanged.
      CMotion* motion = form.GetMotionPlayer();
      if (form.IsMotionSet()) {
        motion->CalcMatrixMirrorX();
        motion->MirrorWorldMatrices(matrix);
        for (const auto& pair : kLinkedBones) motion->SwapWorldMatrix(pair[0], pair[1]);
      }
      break;
    }
    case 2:
      // The shared root gets the same scale as the form's, or the blended pose would change size
      // with the blend.
      SetRootScale(mpBone[PL_SHARED_BONE_TOP], scale);
      if (form.IsMotionSet() && mSharedMotion.mBoneNum > 0) {
        // The weight passed is the rest of mAimBlend: 0.25 gives 0.75. Without a shared motion
        // that has bones, the plain pose is used.
        form.GetMotionPlayer()->CalcBlendMatrix(matrix, &mSharedMotion, 1.0f - mAimBlend);
      } else {
        form.CalcMatrix(matrix);
      }
      break;
    default:
      form.CalcMatrix(matrix);
      break;
  }
  // The choice holds for one pose: mirroring and blending have to be chosen again by an update or
  // a request before the next one.
  mSubState = 0;
  return 1;
}
