// The simple-enemy base: life cycle, the move, post-move and draw steps, the motion tables, the
// hit swings and the timed death and vanish sequences.
#include "game/enemy/CNonPlayerDeath.h"

#include <bit>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CGameLoader.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeathEffect.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/enemy/com/ICom.h"
#include "game/player/CPlayer.h"
#include "game/world/CStage.h"
#include "game/world/CCollisionScr.h"
#include "high/collision/CCollisionGrid.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/Vu0Rows.h"

namespace {

// Runs a simple enemy through its frame and its timed deaths. Move lets the AI think and move the
// body, builds the world and joint matrices from the result, then advances the sequences, swings
// and collision. PostMove shifts position and joints by the collision's correction, and Draw
// relies on those corrected matrices. A sequence is started by Arm and fires its events when its
// timer, advanced by mSpeed, crosses their times; the shatter counts calls instead. Part alphas
// set during Move are kept in a list that Draw replays, because drawing resets them.
constexpr const char* kSource = "game/CNonPlayerDeath";
// About a fifth of a turn (65536 units), so the swing's side target completes one sway in roughly
// five moves.
constexpr uint16_t kSwingPhaseStep = 0x3333;
// About 10 degrees. From its start at 0x4000 a swing passes the half turn on the tenth step, where
// the sine turns negative and UpdateSwings ends it.
constexpr uint16_t kSwingStep = 0x71C;
// The joints that swing when hit; the position in this array is also the index into mSwing.
constexpr int kSwingJoint[2] = {2, 14};
constexpr int kDeathTicks = 64;

// The parts of each part group.
constexpr int kPartGroup[NPD_PART_GROUPS][8] = {
    {6, 9, 15, -1}, {7, 1, 10, 17, 8, 2, 11, 18}, {0, 16, -1}, {3, 12, 19, -1}, {4, 13, 20, -1}, {5, 14, 21, -1},
};

constexpr SDeathTint kBurstTint{{0x22242B, 0x546777}, {128, 110}};

// Whether an event at time t falls in the step that runs from `from` to `to`.
bool At(float t, float from, float to) { return from <= t && t < to; }

}  // namespace

CNonPlayerDeath::CNonPlayerDeath() {
  // Both matrices start as identity so that a use before the first Move works with defined values.
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mExtraMatrix);
  mLockOn.Init();
  mpDamageParam = &mDamageParam;
  // The calculator runs every move: bound to the enemy's own records until its class binds it.
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  for (SSwing& swing : mSwing) swing.cns.Init();
  for (CCnsChain& chain : mChain) chain.Init();
  mDirPos.Init();
  for (CCnsMatrix& cns : mMatrixCns) cns.Init();
  // The joint array is bound now, but the effect and rate tables stay null until SetUpHitMark
  // supplies them.
  mHitMark.Init(this, mpJointWork, nullptr, nullptr);
}

CNonPlayerDeath::~CNonPlayerDeath() { mBoneFrames.Release(); }

uint32_t CNonPlayerDeath::LoadedPackageSize(const void* package, const SEnemyCreateData* record) {
  const CGameMediator* context = GetGameMediator();
  CGameLoader* loader = context != nullptr && context->mpGameW != nullptr ? context->mpGameW->mpGameLoader : nullptr;
  if (loader == nullptr || package == nullptr || record == nullptr) return 0;
  uint32_t size = 0;
  const void* held = loader->GetData(GAME_LOAD_ENEMY, CFactoryEnemy::GetLoadGroup(record->EnemyID), &size);
  // A size is given when the loader's data for this enemy's load group is the very block passed
  // in. 0 means the size is not known, not that the package is empty.
  return held == package ? size : 0;
}

// Lets go of the two death effects without killing them. OnKillRequest kills whatever is still
// kept, so calling this first lets the effects outlive the enemy. The bits in mKeptHeld are
// cleared by the next DropGoneKept.
int CNonPlayerDeath::ForgetDeathWorks() {
  mKept[NPD_KEPT_DEATH_EFFECT].Clear();
  mKept[NPD_KEPT_DEATH_SECOND].Clear();
  return 0;
}

// Gives null for an index outside the reachable range as well as for an empty joint, so callers
// test the result and not the index.
CBone* CNonPlayerDeath::GetJointWork(int index) {
  return index >= 0 && index < NPD_JOINT_REACHABLE ? mpJointWork[index] : nullptr;
}

bool CNonPlayerDeath::AttachToBones(CDraw& draw, const SMotionBank* bank, CBone** group, int bones,
                                    const char* source, int line) {
  const CModel* model = draw.GetModel();
  // `group` has room for `bones` entries, so a model with more joints is refused before the motion
  // is attached to it.
  if (!KernelAssert(model != nullptr && model->GetJointNum() <= bones, "joints <= bones", source, line)) return false;
  draw.AttachMotion(bank, group);
  return true;
}

void CNonPlayerDeath::SetUpDamageAndLockOn(IHitState* actionState, int calcMode, CBone* lockBone) {
  mpDamage = &mDamage;
  SetDamageParam(&mDamageParam);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  // The hit marks read the material rates from the same parameters as the damage record.
  SetUpHitMark(actionState, EnemyHitMarkEffects(mClass), mDamageParam.damage.rates.classRate);
  // Replaces the constructor's provisional binding; what changes is the mode, from 1 to the
  // class's own.
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, calcMode);

  mLockOn.Init();
  mLockOn.mpOwner = this;
  if (lockBone != nullptr) {
    // The target keeps a pointer to the bone's world matrix and not a copy, so it follows the
    // joint. The bone's matrix must stay in place as long as the target is in use.
    mLockOn.mpMatrix = lockBone->mpWorld;
    Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);
  }
}

bool CNonPlayerDeath::LookAtPlayerHead(CCnsDirPos* look, CBone* bone) {
  CGameMediator* context = GetGameMediator();
  CPlayer* player = context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
  // The checks come before anything is written, so a failed call leaves both the constraint and
  // the bone as they were.
  if (player == nullptr || bone == nullptr) return false;
  const FMATRIX* head = player->GetBoneMatrix(5);
  if (head == nullptr) return false;
  look->Init();
  look->mAimMode = CNS_DIR_EXTERNAL_POS;
  // Points at the translation row inside the player's matrix, so the aim follows the head without
  // further calls. The matrix has to outlive the constraint.
  look->mpAim = reinterpret_cast<const FVECTOR*>(&head->m[3][0]);
  look->mAimLimit = 1;
  // Cosine and sine of 40 degrees; the two must be changed together.
  look->mAimLimitCos = 0.76604444f;
  look->mAimLimitSin = 0.64278761f;
  look->mAimThreshold = 0.5f;
  look->mAimWeight = 1.0f;
  bone->mAxis = BONE_AXIS_Z;  // the face turns to the player, the top of the head stays up
  bone->mAxis2 = BONE_AXIS_Y;
  bone->mpConstraint = look;
  return true;
}

// `aim` must hold two points and stay alive, since the constraint keeps pointers to them and reads
// their current values.
void CNonPlayerDeath::AimAtPoints(CCnsDirPos* look, CBone* bone, const FVECTOR* aim, float threshold) {
  look->Init();
  look->mAimMode = CNS_DIR_EXTERNAL_POS;
  look->mUpMode = CNS_DIR_EXTERNAL_POS;
  look->mpAim = &aim[0];
  look->mpUp = &aim[1];
  look->mAimLimit = look->mUpLimit = 1;
  // Cosine and sine of 60 degrees, shared by the aim and the up direction.
  look->mAimLimitCos = look->mUpLimitCos = 0.5f;
  look->mAimLimitSin = look->mUpLimitSin = 0.8660254f;
  look->mAimThreshold = look->mUpThreshold = threshold;
  // The constraint is attached switched off; it has to be enabled elsewhere before it can turn the
  // bone.
  look->mEnable = 0;
  if (bone == nullptr) return;
  bone->mAxis = BONE_AXIS_Y;  // its y turns to the first point, its z to the second
  bone->mAxis2 = BONE_AXIS_Z;
  bone->mpConstraint = look;
}

// May be called again with other tables. The marks are set up before the damage record receives
// their address, so the record does not see them half bound.
void CNonPlayerDeath::SetUpHitMark(IHitState* actionState, const SHitMarkEffect* effects, const float* rates) {
  mHitMark.Init(this, mpJointWork, effects, rates);
  mDamage.SetComHitMark(actionState, &mHitMark);
}

// A count is the number of entries, and each entry takes two bytes: a count of 3 needs a table of
// 6 bytes. The tables are kept by pointer. A null table gets count 0, so every request on it is
// rejected.
void CNonPlayerDeath::SetMotionTables(const uint8_t* tableA, int countA, const uint8_t* tableB, int countB) {
  mpMotionTableA = tableA;
  mMotionCountA = tableA != nullptr ? countA : 0;
  mpMotionTableB = tableB;
  mMotionCountB = tableB != nullptr ? countB : 0;
}

// ---- The work ----

void CNonPlayerDeath::Move() {
  UpdateSpeed();
  mStarted = 1;
  // The list belongs to one move: UpdatePartFades refills it further down and Draw replays it.
  // Without the reset old alphas would be put back on parts that no longer fade.
  mFadeAlphaNum = 0;
  // The bones are usually out of the cache by the enemy's turn: the swing joints' constraint
  // links, which AttachSwings reads after the think, are asked for now.
  for (const int index : kSwingJoint) {
    if (const CBone* joint = mpJointWork[index]) __builtin_prefetch(&joint->mpConstraint);
  }
  CCollisionScr* scenery = EmScenery();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // An enemy that has left the room's grid, with 1000 passed as the margin, is removed. The rest
  // of the move is skipped, including its thinking, sequences and draw request.
  if (grid != nullptr && !grid->IsInside(&mPos, 1000.0f)) {
    Remove();
    return;
  }
  if (mpCom != nullptr) mpCom->Think();
  mHitMark.Update();
  mDamageCalc.Update();

  // The body moves after the think, so it carries out what was decided this frame, and before the
  // matrices below, which are built from the new position.
  if (mpCom != nullptr) mpCom->MoveBody();

  mMatrixPos = mPos;
  mMatrixPos.w = 1.0f;
  const FVECTOR& rotation = EnemyRotation(this);
  Vu0UnitRotMatrixXYZ(&mWorldMatrix, rotation.x, rotation.y, rotation.z);
  // The translation is added to the finished rotation and the scale is applied last. The w of 1
  // set above belongs to the position row.
  Vu0TransMatrix(&mWorldMatrix, &mWorldMatrix, &mMatrixPos);
  Vu0ScaleMatrix(&mWorldMatrix, &mWorldMatrix, &mScale);
  if (CBone* root = mpJointWork[0]) {
    // The root's scale channels: the walk that builds the world matrices reads them.
    for (int k = 0; k < 3; ++k) root->SetCurveValue(BONE_CURVE_SX + k, mBodyScale[k]);
  }

  // Between think and matrix walk on purpose: a constraint the think has just set on a swing joint
  // is respected, and a swing attached here already acts in this move's CalcMatrix.
  AttachSwings();
  if (mDrawBody.IsModelSet() != 0) mDrawBody.CalcMatrix(&mWorldMatrix);
  const int id = mEnemyCreateData.EnemyID;
  // For enemy ids 16 to 19 an extra model hangs on joint 9. Its matrix needs the joint's world
  // matrix, so this must follow the body's CalcMatrix.
  if (id >= 16 && id <= 19 && mDrawExtra.IsModelSet() != 0 && mpJointWork[9] != nullptr &&
      mpJointWork[9]->mpWorld != nullptr) {
    FMATRIX at;
    Vu0MulMatrix(&at, mpJointWork[9]->mpWorld, &mExtraMatrix);
    mDrawExtra.CalcMatrix(&at);
  }

  PreMove();
  // The sequences run after the joints are built, because the death effect is handed the joint
  // array and brings the sub models up to it.
  UpdateDeathA();
  UpdateDeathB();
  // The swing targets are taken from the matrices of this move, so the weights and points set here
  // take effect in the next move's CalcMatrix.
  UpdateSwings();
  if (mpCom != nullptr) mpCom->UpdateCollision();
  // A request still pending is not repeated, so the enemy is not queued twice.
  if (mDrawBody.IsModelSet() != 0 && !IsDrawRequested()) CWorkTrans::RequestDraw(this);
}

void CNonPlayerDeath::AttachSwings() {
  for (int i = 0; i < 2; ++i) {
    CBone* joint = mpJointWork[kSwingJoint[i]];
    // Fills a free place and leaves another constraint alone. Once attached, the swing stays on
    // the joint and is controlled through its weight.
    if (joint != nullptr && joint->mpConstraint == nullptr) joint->mpConstraint = &mSwing[i].cns;
  }
}

void CNonPlayerDeath::UpdateSub(int i) {
  CBone* joint = GetJoint(mSubJoint[i]);
  if (mSubPresent[i] == 0 || mDrawSub[i].IsModelSet() == 0 || joint == nullptr) return;
  // The chain's rate has to be set before CalcMatrix for it to use the current speed.
  mChain[i].mRate = mSpeed;
  mDrawSub[i].CalcMatrix(joint->mpWorld);
}

void CNonPlayerDeath::UpdateSwings() {
  for (int i = 0; i < 2; ++i) {
    SSwing& swing = mSwing[i];
    // The sway runs on and the targets are refreshed even while no swing is active, so a new swing
    // starts with current points. The cast wraps the phase at a full turn.
    swing.phase = static_cast<uint16_t>(swing.phase + kSwingPhaseStep);
    const CBone* joint = mpJointWork[kSwingJoint[i]];
    if (joint != nullptr && joint->mpWorld != nullptr) {
      const FVECTOR up{0.0f, 400.0f, -50.0f, 1.0f};
      // The point sways 100 to each side at 400 ahead of the joint, a turn of up to about 14
      // degrees either way.
      const FVECTOR side{100.0f * Vu0CosAngle16(swing.phase), 0.0f, 400.0f, 1.0f};
      Vu0ApplyMatrix(&swing.target[0], joint->mpWorld, &up);
      Vu0ApplyMatrix(&swing.target[1], joint->mpWorld, &side);
    }
    if (swing.active == 0) continue;
    swing.swingPhase = static_cast<uint16_t>(swing.swingPhase + kSwingStep);
    float w = Vu0SinAngle16(swing.swingPhase);
    if (w < 0.0f) {
      // The ending move still writes a weight of 0 below, so the joint is released fully instead
      // of keeping the last small weight.
      w = 0.0f;
      swing.active = 0;
    }
    swing.cns.mAimMode = CNS_DIR_EXTERNAL_POS;
    swing.cns.mUpMode = CNS_DIR_EXTERNAL_POS;
    swing.cns.mpAim = &swing.target[0];
    swing.cns.mpUp = &swing.target[1];
    swing.cns.mAimWeight = w;
    swing.cns.mUpWeight = w;
    swing.cns.mEnable = 1;
  }
}

// 0 swings both joints, any other value the first one alone. A call during a swing restarts it.
void CNonPlayerDeath::StartHitSwing(int which) {
  const int count = which == 0 ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    mSwing[i].active = 1;
    // A quarter turn, where the sine peaks, so the swing starts strong and fades. UpdateSwings
    // steps before reading, so the first weight is about 0.98.
    mSwing[i].swingPhase = 0x4000;
  }
}

void CNonPlayerDeath::PostMove() {
  const FMATRIX& carry = mCollision.mCorrection[0];
  const FMATRIX& push = mCollision.mCorrection[1];
  // A copy, so that the result can be written to mPos while the old position is being read.
  FVECTOR position = mPos;
  position.w = 1.0f;
  Vu0ApplyMatrix(&mPos, &carry, &position);
  mPos.w = 1.0f;
  TurnByCarry(carry);
  mCarryOffset = FVECTOR{carry.m[3][0], carry.m[3][1], carry.m[3][2], 1.0f};
  // The push is kept for IsOnGround, IsWallHit and GetWallAngle, which thus answer from the last
  // PostMove. The position above is moved by the carry matrix alone.
  mPushBackOffset = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], 1.0f};
  // The joints are usually out of the cache after the frame's other works: their matrices are
  // asked for together, before the walk that waits on each in turn.
  for (const CBone* joint : mpJointWork) {
    if (joint != nullptr) __builtin_prefetch(joint->mpWorld);
  }
  for (CBone* joint : mpJointWork) {
    if (joint == nullptr || joint->mpWorld == nullptr) continue;
    // The joints were built in Move before the correction was known. Multiplying each by the same
    // carry keeps the skeleton with the moved position without walking it again.
    vu0rows::MulMatrix(joint->mpWorld, &carry, joint->mpWorld);
    joint->mpWorld->m[3][3] = 1.0f;
  }
  // The sub models hang on joints, so they are recomputed after all joints have been corrected.
  for (int i = 0; i < 2; ++i) UpdateSub(i);
  // Registered anew on each pass while the flag is set; clearing mLockOnOn, as StartDeath does, is
  // enough to stop it.
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
}

void CNonPlayerDeath::PreMove() {
  DropGoneKept();
}

void CNonPlayerDeath::DropGoneKept() {
  // Visits the set bits from the lowest up, each step clearing one: 0b0101 visits slot 0, then
  // slot 2. The walk uses a copy, so clearing bits in mKeptHeld does not disturb it.
  for (uint32_t held = mKeptHeld; held != 0; held &= held - 1) {
    const int slot = std::countr_zero(held);
    mKept[slot].DropGone();
    if (mKept[slot].IsEmpty()) mKeptHeld = static_cast<uint16_t>(mKeptHeld & ~(1u << slot));
  }
}

void CNonPlayerDeath::Draw() {
  uint8_t value = 0;
  float ratio = 0.0f;
  // The fade is measured from joint 3 when it has a matrix, else from the enemy's position.
  FVECTOR at = mPos;
  if (const CBone* joint = mpJointWork[3]; joint != nullptr && joint->mpWorld != nullptr) {
    at = FVECTOR{joint->mpWorld->m[3][0], joint->mpWorld->m[3][1], joint->mpWorld->m[3][2], 1.0f};
  }
  const bool fade = GetCameraFade(&value, &ratio, &at);
  // Prepares one model for drawing, translucent near the camera and in the normal object layer
  // otherwise. The part alphas are restored last, because the reset in the opaque case would undo
  // the fades set during Move.
  auto layer = [&](CDraw& draw) {
    if (fade) {
      draw.GetModel()->SetOtTrans();
      GraphSetTransAlpha(value);
    } else {
      draw.ResetAlpha();
      draw.GetModel()->SetOtLvObj();
    }
    RestoreFadeAlpha(draw);
  };
  if (mDrawBody.IsModelSet() == 0) return;
  layer(mDrawBody);
  mDrawBody.Draw(&mWorldMatrix);
  for (int i = 0; i < 2; ++i) {
    CBone* joint = GetJoint(mSubJoint[i]);
    if (mSubPresent[i] == 0 || mDrawSub[i].IsModelSet() == 0 || joint == nullptr) continue;
    layer(mDrawSub[i]);
    // One level below the body, read after the body's own layer has been chosen, so the order
    // holds in both the faded and the opaque case.
    mDrawSub[i].GetModel()->SetOtLevel(mDrawBody.GetModel()->GetOtLevel() - 1);
    mDrawSub[i].Draw(joint->mpWorld);
  }
  if (mExtraShown != 0 && mDrawExtra.IsModelSet() != 0 && mpJointWork[9] != nullptr &&
      mpJointWork[9]->mpWorld != nullptr) {
    FMATRIX m;
    // Computed again and not reused from Move, since PostMove has corrected joint 9 in the
    // meantime.
    Vu0MulMatrix(&m, mpJointWork[9]->mpWorld, &mExtraMatrix);
    mDrawExtra.Draw(&m);
  }
}

// Takes the enemy off its set's list and ends the works it still keeps. Effects that should go on
// must be let go before, as ForgetDeathWorks does.
void CNonPlayerDeath::OnKillRequest() {
  CGameMediator* context = GetGameMediator();
  if (context != nullptr && context->mpEnemySetCtrl != nullptr) context->mpEnemySetCtrl->RemoveEnemy(this);
  for (TWorkRef<CWork>& kept : mKept) kept.Kill();
}

// Releases the attached models before the body whose joints carry them.
void CNonPlayerDeath::OnExit() {
  mDrawExtra.Release();
  for (int i = 1; i >= 0; --i) mDrawSub[i].Release();
  mDrawBody.Release();
  for (CDrawCrush& crush : mCrush) crush.Release();
  mBoneFrames.Release();
}

// ---- Motions and the ground ----

bool CNonPlayerDeath::SetMotionFromTable(const uint8_t* table, int count, int index) {
  // A request beyond the class's table is reported and changes nothing.
  if (table == nullptr || index < 0 || index >= count) {
    KernelAssert(false, "index < table length", kSource, __LINE__);
    return false;
  }
  // Entries are pairs of bank and motion number: index 2 reads bytes 4 and 5. All character tables
  // are given the same motion, so they stay in step.
  mMotionBank = table[2 * index];
  mMotionNo = table[2 * index + 1];
  for (CCharTblMgr& t : mTable) t.SetTable(mMotionBank, mMotionNo);
  return true;
}

void CNonPlayerDeath::SetMotionA(int index) { SetMotionFromTable(mpMotionTableA, mMotionCountA, index); }
void CNonPlayerDeath::SetMotionB(int index) { SetMotionFromTable(mpMotionTableB, mMotionCountB, index); }

void CNonPlayerDeath::FollowGround() {
  if (CCollisionScr* scenery = EmScenery()) {
    FVECTOR from = mPos;
    // The search starts 100 above the position, so ground slightly higher than the enemy, such as
    // a slope or a step, is still found.
    from.y += 100.0f;
    FVECTOR ground{};
    SCollisionPoly poly{};
    if (scenery->CheckGround(&from, &ground, &poly, 0)) {
      // Stored in a member because the tables are given its address. When no ground is found, the
      // attribute and the ground last passed on stay in force.
      mGroundAttr = static_cast<uint8_t>(poly.attribute);
      for (CCharTblMgr& t : mTable) t.SetGroundInfo(&mPos, &ground, &mGroundAttr);
    }
  }
  // Runs with or without ground, since it advances the tables.
  for (CCharTblMgr& t : mTable) t.Update();
}

// Replaces the enemy's move with the motion's; it does not add to it.
void CNonPlayerDeath::ApplyRootMotion() { EnemyMove(this) = GetMotionMove(); }
float CNonPlayerDeath::GetMotionFrame() { return mDrawBody.IsMotionSet() != 0 ? mDrawBody.GetFrame() : 0.0f; }
// The second table alone decides the end.
bool CNonPlayerDeath::IsMotionEnd() { return mTable[1].IsEnd(); }

void CNonPlayerDeath::DrawOverEffects() {
  mDrawBody.GetModel()->SetOtLvPostStx();
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0) mDrawSub[i].GetModel()->SetOtLvPostStx();
  }
  mDrawExtra.GetModel()->SetOtLvPostStx();
}

void CNonPlayerDeath::DrawNormal() {
  mDrawBody.GetModel()->SetOtLvObj();
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0) mDrawSub[i].GetModel()->SetOtLvObj();
  }
  mDrawExtra.GetModel()->SetOtLvObj();
}

void CNonPlayerDeath::HideModels() {
  mDrawBody.GetModel()->HideAllParts();
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0) mDrawSub[i].GetModel()->HideAllParts();
  }
  mDrawExtra.GetModel()->HideAllParts();
}

void CNonPlayerDeath::ShowModels() {
  mDrawBody.GetModel()->ShowAllParts();
  for (int i = 0; i < 2; ++i) {
    if (mSubPresent[i] != 0) mDrawSub[i].GetModel()->ShowAllParts();
  }
  mDrawExtra.GetModel()->ShowAllParts();
}

// Index 1 is joint 3 and index 2 is joint 20; a joint without a matrix gives false with the
// outputs unwritten. The radius is the mean body scale times 100: scales of 1, 1 and 1.3 give 110.
bool CNonPlayerDeath::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index == 0) {
    *point = mPos;
  } else if (index == 1 || index == 2) {
    const CBone* joint = mpJointWork[index == 1 ? 3 : 20];
    if (joint == nullptr || joint->mpWorld == nullptr) return false;
    *point = FVECTOR{joint->mpWorld->m[3][0], joint->mpWorld->m[3][1], joint->mpWorld->m[3][2], 1.0f};
  } else {
    return false;
  }
  *radius = (mBodyScale[0] + mBodyScale[1] + mBodyScale[2]) / 3.0f * 100.0f;
  return true;
}

void CNonPlayerDeath::OnStepPointUsed(int32_t) { StartHitSwing(0); }

// ---- Sequences ----

void CNonPlayerDeath::Arm(int sequence, int state) {
  // Restarts the sequence even if it is running. The timer must be exactly 0 for the events at
  // time 0 to fire on the next update, and the shatter uses the state as its call number.
  mSequence[sequence].active = 1;
  mSequence[sequence].state = state;
  mSequence[sequence].timer = 0.0f;
}

void CNonPlayerDeath::RemoveKept(int slot) {
  mKept[slot].Kill();
}

// Writes one mask to every existing volume, and with `listMask` to the manager as well; empty
// slots are skipped.
void CNonPlayerDeath::CloseCollision(uint32_t stateWord, bool listMask) {
  if (listMask) {
    mCollision.mListMask = 0xFD;
    mCollision.mHitMask = stateWord;
  }
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    if (CCollision* volume = mCollision.GetVolume(slot)) volume->mHitMask = stateWord;
  }
}

void CNonPlayerDeath::StartDeath() {
  // A vanish or blink may have hidden the models. The next line stops those sequences, so their
  // own step that shows the models again would not come.
  ShowModels();
  // Relies on the enum order: whatever lies between these two values is stopped as well.
  for (int s = NPD_SEQ_DEATH_EFFECT; s <= NPD_SEQ_BLINK; ++s) mSequence[s].active = 0;
  CGameMediator* context = GetGameMediator();
  // Credits the first player with the kill, so that the reward calls in the sequences have an
  // attacker and a current rank.
  SetAttacker(context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr, &mDamageParam);
  CloseCollision(0x30000, true);
  mLockOnOn = 0;
}

void CNonPlayerDeath::SetTint(const SDeathTint& tint) {
  if (mDrawBody.IsModelSet() == 0) return;
  // Both colour layers of the body take the tint.
  for (int layer = 0; layer < 2; ++layer) {
    mDrawBody.SetMaterialColorA(layer, tint.color[0]);
    mDrawBody.SetMaterialColorB(layer, tint.color[1]);
    mDrawBody.SetMaterialAlphaA(layer, tint.alpha[0]);
    mDrawBody.SetMaterialAlphaB(layer, tint.alpha[1]);
  }
}

void CNonPlayerDeath::StartPartFade(int group) {
  // The value runs 128, 64, then 0: two moves with falling alpha, and on the third UpdatePartFades
  // hides the parts and clears the flag.
  mPartFadeOn[group] = 1;
  mPartFadeValue[group] = 128;
}

void CNonPlayerDeath::SetFadePartAlpha(CDraw& draw, int part, int alpha) {
  if (draw.IsModelSet() == 0) return;
  // Set at once and also noted in the list, since Draw may reset the model's alphas before
  // drawing.
  draw.SetPartAlpha(part, alpha, 1);
  // A part given twice in a frame keeps its last alpha.
  for (int i = 0; i < mFadeAlphaNum; ++i) {
    if (mFadeAlpha[i].draw == &draw && mFadeAlpha[i].part == part) {
      mFadeAlpha[i].alpha = static_cast<int16_t>(alpha);
      return;
    }
  }
  if (mFadeAlphaNum < kFadeAlphaMax) {
    mFadeAlpha[mFadeAlphaNum++] = SFadeAlpha{&draw, static_cast<int16_t>(part), static_cast<int16_t>(alpha)};
  }
}

// The list mixes the parts of several models, so entries are matched by the address of their draw
// object.
void CNonPlayerDeath::RestoreFadeAlpha(CDraw& draw) {
  for (int i = 0; i < mFadeAlphaNum; ++i) {
    if (mFadeAlpha[i].draw == &draw) draw.SetPartAlpha(mFadeAlpha[i].part, mFadeAlpha[i].alpha, 1);
  }
}

void CNonPlayerDeath::UpdateDeathA() {
  const float step = mSpeed;
  SSequence& effect = mSequence[NPD_SEQ_DEATH_EFFECT];
  if (effect.active != 0) {
    const float t = effect.timer;
    // The timer equals 0 on the first update after Arm alone, so the effect is created once. An
    // event belongs to the step that includes its start and excludes its end, which keeps
    // neighbouring steps from both firing it.
    if (At(0.0f, t, t + step)) {
      // The sub models are brought up to their joints before the effect is created.
      for (int i = 0; i < 2; ++i) UpdateSub(i);
      SDeathEffectParam param{};
      param.owner = this;
      param.model = CNonPlayerDeathEffect::PackageItem(mpPackage, mPackageSize, 4);
      param.textures = mDeathParam[0];
      param.texturesSize = mDeathTexturesSize;
      param.motion = static_cast<const SMotionBank*>(mDeathParam[1]);
      param.joints = mpJointWork;
      param.jointCount = NPD_JOINT_MAX;
      CNonPlayerDeathEffect* ghost = CNonPlayerDeathEffect::Create(&param);
      if (ghost != nullptr) {
        // Kept so that the effect ends with the enemy unless ForgetDeathWorks has released it. A
        // failed creation leaves the sequence running without an effect.
        Keep(NPD_KEPT_DEATH_EFFECT, ghost);
        ghost->Start();
      }
      DrawNormal();
    }
    if (At(static_cast<float>(kDeathTicks), t, t + step)) {
      DrawNormal();
      effect.active = 0;
    }
    effect.timer += step;
  }
  SSequence& vanish = mSequence[NPD_SEQ_VANISH];
  if (vanish.active != 0) {
    const float t = vanish.timer;
    if (At(0.0f, t, t + step)) {
      // The reaction starts at the moment the models disappear; they return at 40.
      SetReaction(8, &mPos);
      HideModels();
    }
    if (At(40.0f, t, t + step)) {
      ShowModels();
      vanish.active = 0;
    }
    vanish.timer += step;
  }
  SSequence& blink = mSequence[NPD_SEQ_BLINK];
  if (blink.active != 0) {
    const float t = blink.timer;
    if (At(0.0f, t, t + step)) HideModels();
    // Visible again from 30, but the sequence stays active until 60, so its flag covers a pause
    // after the return.
    if (At(30.0f, t, t + step)) ShowModels();
    if (At(60.0f, t, t + step)) blink.active = 0;
    blink.timer += step;
  }
}

// The part-group bursts every 5 frames from `from`: 200 (group 0), 202/203 (1), 201 (2), 205 (3),
// 204 (4, with the burst death's reward), 206 (5).
void CNonPlayerDeath::RunBurst(float from, float t, bool reward) {
  const float step = mSpeed;
  struct {
    int a, b, group;
  } static constexpr kSteps[6] = {{200, -1, 0}, {202, 203, 1}, {201, -1, 2}, {205, -1, 3}, {204, -1, 4}, {206, -1, 5}};
  for (int k = 0; k < 6; ++k) {
    // Each entry is tested on its own, so a long step can fire several bursts in one move without
    // losing any. With `from` at 90 the entry k = 4 falls at 110 and fires for t = 109 and a step
    // of 2.
    if (!At(from + 5.0f * static_cast<float>(k), t, t + step)) continue;
    SetReaction(kSteps[k].a, nullptr);
    if (kSteps[k].b >= 0) SetReaction(kSteps[k].b, nullptr);
    StartPartFade(kSteps[k].group);
    // Just the caller that passes `reward` is paid here; the burn pays earlier and passes false.
    if (k == 4 && reward) GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
  }
}

void CNonPlayerDeath::UpdateDeathB() {
  const float step = mSpeed;
  SSequence& burst = mSequence[NPD_SEQ_BURST];
  if (burst.active != 0) {
    const float t = burst.timer;
    if (At(0.0f, t, t + step)) SetTint(kBurstTint);
    // The bursts fall at 0 to 25 and the reward at 20; the time left until 60 lets the parts fade
    // before the enemy is removed.
    RunBurst(0.0f, t, true);
    // The checks use the copy t, so advancing the timer before the end test does not shift the
    // event.
    burst.timer += step;
    if (At(60.0f, t, t + step)) {
      burst.active = 0;
      HideModels();
      Remove();
    }
  }
  if (mSequence[NPD_SEQ_SHATTER].active != 0) UpdateShatter();
  SSequence& burn = mSequence[NPD_SEQ_BURN];
  if (burn.active != 0) {
    const float t = burn.timer;
    // The tint builds up over 60: the two alphas reach about 32 and 56 at time 30, and about 64
    // and 112 at the end. Afterwards the last tint stays.
    if (t <= 60.0f) {
      SDeathTint tint{{0x3C4241, 0x617175},
                      {static_cast<int32_t>(t * 1.0666667f), static_cast<int32_t>(t * 1.8666667f)}};
      SetTint(tint);
    }
    if (At(30.0f, t, t + step)) GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
    // Starts at 90, so its last entry falls at 115, before the removal at 120.
    RunBurst(90.0f, t, false);
    burn.timer += step;
    if (At(120.0f, t, t + step)) {
      burn.active = 0;
      HideModels();
      Remove();
    }
  }
  // Runs after the sequences, so a part group started in this move already gets its first alpha
  // now, and outside their conditions, so a fade goes on after its sequence has ended.
  UpdatePartFades();
}

void CNonPlayerDeath::UpdatePartFades() {
  for (int g = 0; g < NPD_PART_GROUPS; ++g) {
    if (mPartFadeOn[g] == 0) continue;
    CModel* model = mDrawBody.GetModel();
    if (mPartFadeValue[g] > 0) {
      for (const int part : kPartGroup[g]) {
        if (part >= 0) SetFadePartAlpha(mDrawBody, part, mPartFadeValue[g]);
      }
      // Lowered after use: the parts get 128, then 64, and at 0 the other branch hides them.
      mPartFadeValue[g] -= 64;
    } else {
      for (const int part : kPartGroup[g]) {
        if (part >= 0 && mDrawBody.IsModelSet() != 0) model->HidePart(part);
      }
      mPartFadeOn[g] = 0;
    }
  }
}

void CNonPlayerDeath::UpdateShatter() {
  SSequence& s = mSequence[NPD_SEQ_SHATTER];
  // The call number drives this sequence, so its length is counted in moves and does not follow
  // mSpeed. Arm must have set the state to 0.
  const int call = s.state++;
  CModel* model = mDrawBody.GetModel();
  const bool modelSet = mDrawBody.IsModelSet() != 0;
  if (call == 0) {
    if (modelSet) {
      // Everything is hidden first, so that just the parts with a crush piece of the same number
      // remain visible.
      model->HideAllParts();
      for (int k = 0; k < NPD_CRUSH_PARTS; ++k) model->ShowPart(k);
    }
    for (int k = 0; k < NPD_CRUSH_PARTS; ++k) {
      // A piece that cannot start hides its part; the others fly, drawn in their part's place.
      mCrushStarted[k] = modelSet && mCrush[k].Setup(model, k, 0) ? 1 : 0;
      if (modelSet && mCrushStarted[k] == 0) model->HidePart(k);
    }
    // Paid on the first call, which happens once per Arm, whether or not the pieces could start.
    GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
  } else if (call == 1) {
    for (int k = 0; k < NPD_CRUSH_PARTS; ++k) {
      // The launch comes one call after the setup. mFlyTarget and mFlyParam must be filled by
      // then, and pieces that failed to set up are passed over.
      if (mCrushStarted[k] != 0) mCrush[k].StartAt(&mFlyTarget, mFlyParam.options, &mFlyParam);
    }
  } else if (call >= 3 && call < 100) {
    for (int k = 0; k < NPD_CRUSH_PARTS; ++k) {
      if (mCrushStarted[k] != 0) mCrush[k].Update();
    }
  }
  // Ends the flight whatever the pieces are doing: what is left is hidden, the sequence closed and
  // the enemy removed.
  if (call == 100) {
    if (modelSet) model->HideAllParts();
    s.active = 0;
    Remove();
  }
}
