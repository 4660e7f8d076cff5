// The gunner boss's wire.
#include "game/enemy/em034/CEm034Shl03.h"

#include <cmath>

#include "game/enemy/em034/CEm034.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Shoots a wire head in a straight line and stretches a jointed wire model between it and the
// boss. Flight moves the head until it meets scenery, after which EndStep holds it there; both go
// on only while the boss's action is one that keeps the wire. PostMove rebuilds the wire from the
// boss's weapon bone to mPos, writing one matrix per joint into mSegment, which the bones use as
// constraints. Create must therefore obtain the bones, and Setup must link them, before the wire
// can be posed.
constexpr const char* kSource = "game/CEm034Shl03";
constexpr SEm034ShellCollision kWireHead{1, -1, false, 30.0f, {18.0f, 30.0f}, 5};

}  // namespace

CEm034Shl03::CEm034Shl03() {
  for (CCnsMatrix& s : mSegment) {
    s.Init();
    // Each segment uses its own matrix, the one PostMove writes.
    s.mMode = CNS_MATRIX_OWN;
    Vu0UnitMatrix(&s.mOffset);
    Vu0UnitMatrix(&s.mMatrix);
  }
}

CEm034Shl03* CEm034Shl03::Create(const FVECTOR& position, const FVECTOR& velocity, const CEmItems& items,
                                 CEm034* owner) {
  CWorkPull pull;
  CEm034Shl03* shell = pull.Start<CEm034Shl03>(EM034_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  pull.UseBoneFrames(&shell->mBoneFrames);
  pull.AllocBones(shell->mpBones, EM034_WIRE_SEGMENTS);
  // End is checked before any field is written: when the pull fails there is no shell to fill in.
  if (!pull.End()) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mVelocity = velocity;
  shell->mItems = items;
  shell->mOwner = CWorkRef::Of(owner);
  for (FVECTOR& p : shell->mPoint) p = shell->mPos;
  return shell;
}

bool CEm034Shl03::KeepsWire(int32_t action) {
  return action == 94 || action == 95 || action == 96 || action == 98 || action == 99 || action == EM034_ACT_NONE;
}

CEm034* CEm034Shl03::Owner() const { return static_cast<CEm034*>(mOwner.Get()); }

void CEm034Shl03::Setup() {
  uint32_t headTexSize = 0;
  uint32_t wireTexSize = 0;
  void* headTex = mItems.Get(EM034_ITEM_WEAPON_TEXTURES, &headTexSize);
  void* wireTex = mItems.Get(EM034_ITEM_WIRE_TEXTURES, &wireTexSize);
  void* head = mItems.Get(EM034_ITEM_WIRE_HEAD);
  void* wire = mItems.Get(EM034_ITEM_WIRE);
  // The order matters: GetModel is used only after SetModel succeeded. The joint limit protects
  // mpBones and mSegment, which are indexed by joint number.
  const bool ok = head != nullptr && wire != nullptr && mHead.SetModel(head, headTex, headTexSize) &&
                  mWire.SetModel(wire, wireTex, wireTexSize) &&
                  mWire.GetModel()->GetJointNum() <= EM034_WIRE_SEGMENTS;
  if (!KernelAssert(ok, "wire models", kSource, __LINE__)) {
    KillSelf();
    return;
  }
  // Static because the motion is attached by address and must outlive this call.
  static const SMotionBank kNoMotion{};
  mWire.AttachMotion(&kNoMotion, mpBones);
  for (int j = 0; j < mWire.GetModel()->GetJointNum(); ++j) mpBones[j]->mpConstraint = &mSegment[j];
  CommonSetup(kWireHead);
  // Replaces the matrix that CommonSetup aimed, since the head uses a different axis builder.
  HeadMatrix(false);
}

void CEm034Shl03::HeadMatrix(bool anchored) {
  if (anchored) {
    AxisMatrix(Vu0AxisMatrixXY, mVelocity, FVECTOR{0.0f, 0.0f, 1.0f, 0.0f});
  } else {
    AxisMatrix(Vu0AxisMatrixXZ, mVelocity, FVECTOR{0.0f, 1.0f, 0.0f, 0.0f});
  }
}

// On false the step is already set to removal, so the caller must return without moving or
// drawing.
bool CEm034Shl03::OwnerKeepsWire() {
  CEm034* owner = Owner();
  // A gone owner cannot be read: the wire ends with it.
  if (owner == nullptr || !KeepsWire(owner->mActionNo)) {
    mStep[0] = 3;
    return false;
  }
  return true;
}

void CEm034Shl03::Flight() {
  // Only scenery stops the head; other results are ignored and it flies on. Setting mStep[1] to 1
  // skips BeginEnd, whose timer is not used here: the anchored wire lasts until the owner's action
  // changes or the owner is gone.
  if ((AttackResult() & EM034_HIT_SCENERY) != 0) {
    mStep[0] = 2;
    mStep[1] = 1;
    return;
  }
  if (!OwnerKeepsWire()) return;
  mPos.x += mVelocity.x * mSpeed;
  mPos.y += mVelocity.y * mSpeed;
  mPos.z += mVelocity.z * mSpeed;
  HeadMatrix(false);
  // The steps of Orient are done singly, because Orient would overwrite the head matrix through
  // AimMatrix.
  YawFromVelocity();
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CEm034Shl03::EndStep() {
  if (!OwnerKeepsWire()) return;
  HeadMatrix(true);
  CWorkTrans::RequestDraw(this);
}

void CEm034Shl03::SetPos(const FVECTOR* position) {
  if (position == nullptr) return;
  mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  // Only the position row is written, so the head keeps its orientation.
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
}

void CEm034Shl03::PostMove() {
  CEm034* owner = Owner();
  // The model is missing before Setup has run or when it failed, and the joint count below depends
  // on it.
  if (owner == nullptr || mWire.IsModelSet() == 0) return;
  const FVECTOR from = owner->BonePos(kEm034BoneRun[EM034_MODEL_WEAPON0].first + 2);
  mPoint[0] = from;
  mPoint[EM034_WIRE_POINTS - 1] = mPos;
  for (int i = 1; i < EM034_WIRE_POINTS - 1; ++i) {
    // Spaces the points evenly between the two ends: with five points, i = 1 would give t = 0.25.
    const float t = static_cast<float>(i) / (EM034_WIRE_POINTS - 1);
    mPoint[i] = FVECTOR{from.x + (mPos.x - from.x) * t, from.y + (mPos.y - from.y) * t,
                        from.z + (mPos.z - from.z) * t, 1.0f};
  }
  // All points lie on one line at equal distances, so the first gap gives the direction and length
  // for every segment.
  FVECTOR dir{mPoint[1].x - mPoint[0].x, mPoint[1].y - mPoint[0].y, mPoint[1].z - mPoint[0].z, 0.0f};
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
  const int joints = mWire.GetModel()->GetJointNum();
  for (int j = 0; j < joints; ++j) {
    FMATRIX& m = mSegment[j].mMatrix;
    Vu0UnitMatrix(&m);
    if (length > 0.0f) {
      Vu0AxisMatrixXY(&m, &dir, &hint);
      // Stretches only the x axis, along the wire: a gap twice EM034_WIRE_SEGMENT_LENGTH scales it
      // by 2. With both ends at the same place the segment keeps the unit axes.
      for (int c = 0; c < 3; ++c) m.m[0][c] *= length / EM034_WIRE_SEGMENT_LENGTH;
    }
    m.m[3][0] = mPoint[j].x;
    m.m[3][1] = mPoint[j].y;
    m.m[3][2] = mPoint[j].z;
    m.m[3][3] = 1.0f;
  }
  FMATRIX identity;
  // The segment matrices already hold world positions, so the root adds nothing; Draw passes the
  // identity for the same reason.
  Vu0UnitMatrix(&identity);
  mWire.CalcMatrix(&identity);
}

void CEm034Shl03::Draw() {
  mHead.Draw(&mMatrix);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  mWire.Draw(&identity);
}

void CEm034Shl03::OnExit() {
  mHead.Release();
  mWire.Release();
  mBoneFrames.Release();
}
