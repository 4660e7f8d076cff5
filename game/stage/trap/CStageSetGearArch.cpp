// The gear arch.
#include "game/stage/trap/CStageSetGearArch.h"

#include <cstring>

#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetCollision.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Turns a gear with arms spaced 120 degrees apart and keeps collision boxes on them. Create only
// binds the model and stores the parameters; the first Move runs Setup, which places the gear and
// makes the boxes. From then on each Move turns the angle, rebuilds the arm matrices that the
// volumes point at, and updates the collision. A reported hit suspends those updates for the
// block's interval.
constexpr char SOURCE[] = "game/CStageSetGearArch";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr float kAngle16ToRad = VU0_TWO_PI / 65536.0f;
constexpr uint32_t kAttackMask = 0xC0;
// The arms' attack is the collision volumes' attack of 300.
constexpr int kAttackRow = 3;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Into (-180, 180].
float Wrap(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a <= -180.0f) a += 360.0f;
  // 190 comes out as -170, and -180 as 180, so the angle stays small however long the gear turns.
  return a;
}

void Box(uint8_t* record, float size) {
  SSHitShape box;
  box.shape = SS_HIT_BOX;
  // Only the two horizontal sizes vary: Setup passes 30 for an attack box and 20 for a body box,
  // so the attack box reaches out past the body it surrounds.
  const float values[6] = {0.0f, 685.0f, 0.0f, size, 570.0f, size};
  std::memcpy(box.value, values, sizeof values);
  CStageSetSetup::MakeHitShape(record, &box);
}

}  // namespace

int16_t CStageSetGearArch::Angle16(float degrees) {
  // A full turn is 65536 units and the half rounds: 120 degrees give 21845. 240 degrees give
  // 43691, which the 16-bit cast turns into -21845, the same direction.
  const int32_t units = static_cast<int32_t>(degrees * (65536.0f / 360.0f) + 0.5f);
  return static_cast<int16_t>(units);
}

CStageSet* CStageSetGearArch::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSGearParam param;
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (Is(key, "model")) {
      param.model = static_cast<int16_t>(scan->GetInt());
    } else if (Is(key, "pos")) {
      for (float& v : param.pos) v = scan->GetFloat();
    } else if (Is(key, "rot")) {
      for (float& v : param.rot) v = scan->GetFloat();
    } else if (Is(key, "fix")) {
      param.fix = scan->GetFloat();
    } else if (Is(key, "interval")) {
      param.interval = static_cast<float>(scan->GetInt());
    } else {
      return false;
    }
    return true;
  });
  if (!read) return nullptr;
  CStageSetGearArch* set = Create(packages, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetGearArch::CStageSetGearArch() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  for (FMATRIX& m : mArm) Vu0UnitMatrix(&m);
}

CStageSetGearArch::~CStageSetGearArch() = default;

CStageSetGearArch* CStageSetGearArch::Create(const SStageSetPackages& packages, const SSGearParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(param.model, 0, &size);
  if (file == nullptr) return nullptr;
  // The gear writes joint 1.
  const int bones = SStageSetPackages::BoneCount(file, size);
  // UpdateMatrices writes joints[1] without a check of its own, so a model with fewer joints has
  // to be turned away here.
  if (bones < 0 ||
      !KernelAssertMsg(bones >= SSGEAR_BONES_MIN, "false", "gear model needs 2 joints.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetGearArch* set = pull.Start<CStageSetGearArch>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End() ||
      !StageSetAttachModel(set, &set->mDrawFrame, &set->mpDraw, file, size, packages)) {
    return nullptr;
  }
  CDrawBase* draw = set->mpDraw;
  draw->GetModel()->SetOtLvObj();
  draw->SetDrawBones(1);
  set->mParam = param;
  // Must be set before the first Move, as Setup decides from it whether attack boxes exist at all.
  set->mActive = 1;
  set->Register();
  return set;
}

// Runs once, from the first Move. The matrices are computed before the volumes are made, so the
// collision update at the end already finds the arms in place.
void CStageSetGearArch::Setup() {
  mPos = FVECTOR{mParam.pos[0], mParam.pos[1], mParam.pos[2], 1.0f};
  const FVECTOR rot{mParam.rot[0] * kDegToRad, mParam.rot[1] * kDegToRad, mParam.rot[2] * kDegToRad, 1.0f};
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrix(&mWorldMatrix, &mWorldMatrix, &rot);
  Vu0TransMatrix(&mWorldMatrix, &mWorldMatrix, &mPos);
  mAngle = 0.0f;
  UpdateMatrices();

  // Active at the start: an attack box and a body box on each arm; else the body boxes alone.
  mAttacks = mActive;
  // With attacks, the attack boxes take the first SSGEAR_ARMS entries and arm i's body box is
  // entry SSGEAR_ARMS + i. Without them the body boxes start at 0.
  const int first = mAttacks != 0 ? SSGEAR_ARMS : 0;
  for (int i = 0; i < SSGEAR_ARMS; ++i) {
    if (mAttacks != 0) {
      mEntry[i][0] = COLLISION_ENTRY_ATTACK;
      // Byte 2 of an entry carries the index of its shape record, which is the same as the entry's
      // own index.
      mEntry[i][2] = static_cast<uint8_t>(i);
      Box(mShape[i], 30.0f);
    }
    mEntry[first + i][0] = COLLISION_ENTRY_PUSH;
    mEntry[first + i][2] = static_cast<uint8_t>(first + i);
    Box(mShape[first + i], 20.0f);
  }
  const int entries = first + SSGEAR_ARMS;
  // The sizes cover only the entries filled above, so an inactive gear does not pass on the unused
  // rest of the arrays.
  mCollision.Init(&mEntry[0][0], static_cast<uint32_t>(entries * COLLISION_ENTRY_BYTES), &mShape[0][0],
                  static_cast<uint32_t>(entries * COLLISION_SHAPE_BYTES), 4, &kStageSetCollisionAttack[kAttackRow], 1,
                  this, nullptr);
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  // Pointers to the arm matrices, which UpdateMatrices rewrites each frame; the volumes turn with
  // the arms without being made again.
  for (int i = 0; i < SSGEAR_ARMS; ++i) mMatrices[i] = &mArm[i];
  if (mAttacks != 0) {
    for (int i = 0; i < SSGEAR_ARMS; ++i) {
      mpAttack[i] = mCollision.SetCollision(i, -1, &mMatrices[i], 1);
      if (mpAttack[i] != nullptr) mpAttack[i]->mHitMask = kAttackMask;
    }
  }
  for (int i = 0; i < SSGEAR_ARMS; ++i) {
    if (CCollision* body = mCollision.SetCollision(first + i, -1, &mMatrices[i], 1)) body->mSingleTarget = 1;
  }
  mCollision.Update(0, mSpeed);
  mKind = ACTOR_KIND_STAGE;
  mRateMask |= kRateBits;
}

void CStageSetGearArch::UpdateMatrices() {
  FMATRIX* joints = mpDraw != nullptr ? mpDraw->GetModel()->GetWorldMatrices() : nullptr;
  FMATRIX turn;
  // Without joint matrices only the visible gear is skipped; the arms below are still computed for
  // the collision.
  if (joints != nullptr) {
    Vu0UnitMatrix(&turn);
    Vu0RotMatrixX(&turn, &turn, mAngle * kDegToRad);
    Vu0MulMatrix(&joints[1], &mWorldMatrix, &turn);
  }
  // The arms 120 degrees apart, in 16-bit angles.
  const int16_t gear = Angle16(mAngle);
  for (int i = 0; i < SSGEAR_ARMS; ++i) {
    // The 16-bit sum wraps by itself: a gear at 90 degrees is 16384, arm 1 adds 21845, and 38229
    // becomes -27307, which is -150 degrees, the same as 210.
    const auto arm = static_cast<int16_t>(gear + Angle16(120.0f * static_cast<float>(i)));
    const FVECTOR r{static_cast<float>(arm) * kAngle16ToRad, 45.0f * kDegToRad, 0.0f, 1.0f};
    Vu0UnitMatrix(&turn);
    Vu0RotMatrixXYZ(&turn, &turn, &r);
    Vu0MulMatrix(&mArm[i], &mWorldMatrix, &turn);
  }
}

void CStageSetGearArch::Move() {
  UpdateSpeed();
  if (mStep == 0) {
    Setup();
    mStep = 1;
  }
  // The "fix" value is in degrees per frame at speed 1: from 179 with a step of 2 the angle
  // becomes 181 and wraps to -179.
  if (mActive != 0) mAngle = Wrap(mAngle + mParam.fix * mSpeed);
  UpdateMatrices();
  if (mPause != 0) {
    // The rest runs out only while the gear turns.
    if (mActive != 0) {
      // An interval of 30 at speed 1 ends on the 31st counted frame, when the timer reaches -1.
      // The collision update resumes on the Move after that.
      mPauseTimer -= mSpeed;
      if (mPauseTimer < 0.0f) {
        mPause = 0;
        // One new number is shared by all the arms' attack volumes, so after the pause they again
        // count as a single attack.
        const int16_t number = mCollision.NewAttackNo();
        for (CCollision* attack : mpAttack) {
          if (attack != nullptr) attack->mAttackNo = number;
        }
      }
    }
  } else {
    // Skipped during a pause, although the matrices above keep turning.
    mCollision.Update(0, mSpeed);
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetGearArch::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR*) {
  if (status == nullptr || target == nullptr || mActive == 0) return;
  // Another hit during a pause sets the timer back to the full interval.
  mPause = 1;
  mPauseTimer = mParam.interval;
}

void CStageSetGearArch::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetGearArch::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mCollision.ReleaseAll();
}
