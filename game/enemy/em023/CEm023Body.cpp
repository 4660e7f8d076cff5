// A body segment of the segmented boss: creation, set-up, following its path node, the fall when
// the head dies, damage handed to the head, shaking and the armour it shows by its hit points.
#include "game/enemy/em023/CEm023Body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/world/CDamageCalc.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm023";
constexpr uint32_t kRateBit = 0x10;

constexpr SEm023DamageTable kBodyDamage{{100.0f, 80.0f, 105.0f, 120.0f, 100.0f, 105.0f, 100.0f, 12.0f, 20.0f, 2.0f},
                                        0.0f,
                                        10000.0f,
                                        60.0f,
                                        1.0f,
                                        {0.0f, 1.0f, 1.0f},
                                        0.0f,
                                        {0.0f, 0.0f, 0.0f}};
// A segment has no vitality of its own that runs down. Damage refills its result to this value
// before each hit and takes the loss as that hit's damage, so the number is only a reference to
// subtract from.
constexpr float kBodyVitality = 10000.0f;
constexpr float kSpecialHitWindow = 120.0f;
constexpr float kSpecialHitFactor = 5.0f;
constexpr uint8_t kSpecialHitElement = 17;
// Indexed by the head's level index, 0 to 5: four hit points on the first four levels, six on the
// last two. ArmourShown and UpdateGlow both scale with this count.
constexpr int kMaxHitPoint[6] = {4, 4, 4, 4, 6, 6};

// The collision of a segment: two spheres of radius 160 (group 2).
struct SBodyCollisionData {
  uint8_t list[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t shapes[2 * COLLISION_SHAPE_BYTES] = {};
};

// Built on the first call and then shared by every segment, since only the matrices the spheres
// follow differ between them.
const SBodyCollisionData& BodyCollision() {
  static const SBodyCollisionData data = [] {
    SBodyCollisionData d;
    d.list[0] = COLLISION_ENTRY_DEFENCE;
    d.list[4] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
    d.list[6] = 1;
    for (int s = 0; s < 2; ++s) {
      uint8_t* shape = d.shapes + s * COLLISION_SHAPE_BYTES;
      shape[0] = COLLISION_KIND_SPHERE;
      const float w = 1.0f;
      const float radius = 160.0f;
      // The shape record is a plain byte buffer, so the floats are copied in bytewise rather than
      // written through a float pointer.
      std::memcpy(shape + 28, &w, 4);
      std::memcpy(shape + 32, &radius, 4);
    }
    return d;
  }();
  return data;
}

// Which armour parts (1, 2, 4, 5) show, by hit points and the full count.
int ArmourShown(int hitPoint, int maximum) {
  if (hitPoint <= 0) return 0;
  if (maximum >= 6) return hitPoint >= 6 ? 4 : hitPoint == 5 ? 3 : hitPoint >= 3 ? 2 : 1;
  return std::min(hitPoint, 4);
}

}  // namespace

CEm023Body::CEm023Body() {
  mCloth.Init();
  mShake.Init();
  mLockOn.Init();
  for (CCnsMatrix& bend : mBend) bend.Init();
  for (FMATRIX& m : mBendMatrix) Vu0UnitMatrix(&m);
  for (FMATRIX& m : mBoneRelative) Vu0UnitMatrix(&m);
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mClothPos);
  Vu0UnitMatrix(&mClothPosPrev);
  SetDamageParam(&mDamageParam);
}

// Takes a pooled work and its bones in one transaction. The joint count is read from the model
// first because the bone allocation needs it, and a failure at any stage returns null, so the
// caller must check the result.
CEm023Body* CEm023Body::Create(SEnemyCreateData* record, void* package, uint32_t packageSize, int index,
                               CEm023Body* previous, CEm023* head) {
  uint32_t modelSize = 0;
  const uint8_t* model = PackageItem(package, packageSize, EM023_ITEM_BODY_MODEL, &modelSize);
  if (!KernelAssert(model != nullptr && modelSize >= MDL_HEADER_BYTES, "model item", kSource, __LINE__)) return nullptr;
  const int bones = MdlHeader::JointCount(model);
  CWorkPull pull;
  CEm023Body* body = pull.Start<CEm023Body>(EM023_WORK_LIST);
  if (body == nullptr) return nullptr;
  pull.UseBoneFrames(&body->mBoneFrames);
  pull.AllocBones(body->mpBones, bones);
  if (!pull.End()) return nullptr;
  body->mBoneFrameNum = body->mBoneFrames.mNum;
  body->mBoneCount = bones;
  if (record != nullptr) body->mEnemyCreateData = *record;
  body->mpPackage = package;
  body->mPackageSize = packageSize;
  body->mHead = head;
  body->mPrevious = previous;
  body->mIndex = static_cast<int16_t>(index);
  // Node 0 is left out: segment 0 follows node 1 and segment 7 follows node 8, which leaves node 9
  // as the node behind the last segment.
  body->mNodeNo = static_cast<int16_t>(index + 1);
  body->CWork::mStep[1] = 0;
  return body;
}

CBone* CEm023Body::GetBone(int index) {
  if (index < 0 || index >= mBoneCount) return nullptr;
  return mpBones[index];
}

// Without a linked head it falls back to level 0, which gives 4. The result is therefore always 4
// or 6 and can be divided by.
int CEm023Body::MaxHitPoint() const {
  const CEm023* head = mHead.GetLinked();
  const int level = head != nullptr ? std::clamp(head->LevelIndex(), 0, 5) : 0;
  return kMaxHitPoint[level];
}

// ---- Set-up ----

void CEm023Body::Setup() {
  if (SetupParts()) return;
  // Step 3 makes Move repeat the kill request and keeps a half-built segment from ever reaching
  // Frame.
  CWork::mStep[0] = 3;
  RequestKill();
}

bool CEm023Body::SetupParts() {
  uint32_t clothSize = 0;
  uint32_t motionSize = 0;
  mpTexture = PackageItem(mpPackage, mPackageSize, EM023_ITEM_TEXTURES, &mTextureSize);
  mpModel = PackageItem(mpPackage, mPackageSize, EM023_ITEM_BODY_MODEL);
  void* cloth = PackageItem(mpPackage, mPackageSize, EM023_ITEM_CLOTH, &clothSize);
  void* motion = PackageItem(mpPackage, mPackageSize, EM023_ITEM_BODY_MOTION, &motionSize);
  // All four items are checked before anything is attached, because the code below uses them
  // without further tests.
  if (!KernelAssert(mpTexture != nullptr && mpModel != nullptr && cloth != nullptr && motion != nullptr,
                    "package item", kSource, __LINE__)) {
    return false;
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM023_CLASS_CODE;
  // Palettes of its own: the armour's glow tints them.
  mDraw.SetTexFlag(1);
  if (!mDraw.SetModel(mpModel, mpTexture, mTextureSize)) return false;
  mMotion = SMotionBank{motion, motionSize};
  mDraw.AttachMotion(&mMotion, mpBones);
  mDraw.SetMotionIndex(0, 0, 0, nullptr);
  const auto* text = static_cast<const char*>(cloth);
  // The item is text of a given size that may lack a terminator. The bounded copy gives LoadParam
  // a terminated string.
  mClothText.assign(text, strnlen(text, clothSize));
  mCloth.LoadParam(mpBones, mBoneCount, mClothText.c_str(), 0);

  // A segment is a priority target as its head is.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  if (CBone* bone = GetBone(8)) {
    mLockOn.mpMatrix = bone->mpWorld;
    Vu0GetMatrixTrans(&mLockOn.mPos, bone->mpWorld);
  }
  mDamageParam = Em023DamageParam(kBodyDamage);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  const SBodyCollisionData& data = BodyCollision();
  if (mCollision.Init(data.list, sizeof(data.list), data.shapes, sizeof(data.shapes), 2, kEm023AttackStatus, EM023_STATUS_ROWS, this,
                      nullptr)) {
    mCollision.mHitMask = 0x3F;
    mCollision.SetAttackStatus(0);
    mCollision.mPushWeight = 9;
    mCollision.NewAttackNo();
    for (int bone : {8, 15}) {
      if (CBone* b = GetBone(bone)) {
        // The collision gets a pointer to the bone's world matrix, one sphere for bone 8 and one
        // for bone 15, so the spheres follow the bent body and not just its node.
        const FMATRIX* follow[1] = {b->mpWorld};
        mCollision.SetCollision(0, -1, follow, 1);
      }
    }
  }
  mHitMark.Init(this, mBoneCount > 8 ? &mpBones[8] : mpBones, kEm023HitMarks, mDamageParam.damage.rates.classRate);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mpDamage = &mDamage;
  SetDamageParam(&mDamageParam);
  mDamage.SetComHitMark(this, &mHitMark);

  mNoLockOn = 0;
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mClothPos);
  mShake.mEnable = 0;
  if (CBone* b = GetBone(1)) b->mpConstraint = &mShake;
  constexpr int kBendBones[3] = {1, 8, 15};
  for (int k = 0; k < 3; ++k) {
    CCnsMatrix& bend = mBend[k];
    bend.Init();
    Vu0UnitMatrix(&bend.mMatrix);
    Vu0UnitMatrix(&mBendMatrix[k]);
    // The constraint reads its matrix from outside through this pointer. Follow only has to
    // rewrite mBendMatrix each frame to bend bones 1, 8 and 15.
    bend.mpMatrix = &mBendMatrix[k];
    bend.mMode = CNS_MATRIX_EXTERNAL;
    if (CBone* b = GetBone(kBendBones[k])) b->mpConstraint = &bend;
  }
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kEm023ComParam, this, this);
  mAction = 0;
  mActionWord[0] = 1;
  for (int i = 1; i < 5; ++i) mActionWord[i] = 0;
  InitPowerUp(&kEm023PowerUp);
  // The count depends on the head's level, so the head must be linked before set-up; otherwise the
  // segment starts with 4.
  mHitPoint = MaxHitPoint();
  mShakeOn = 0;
  CWork::mStep[0] = 1;
  return true;
}

// ---- The frame ----

void CEm023Body::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Frame();
      break;
    case 3:
      RequestKill();
      break;
    default:
      break;
  }
}

void CEm023Body::ForgetGone() {
  mHead.DropGone();
  mPrevious.DropGone();
}

// The order matters: the speed is updated before anything scales by it, gone references are
// dropped before the head is used, and the pose is settled before collision, hit marks and glow
// are updated.
void CEm023Body::Frame() {
  UpdateSpeed();
  ForgetGone();
  CEm023* head = mHead.GetLinked();
  // A segment cannot live without its head, whose nodes, level and vitality it reads everywhere.
  if (head == nullptr) {
    RequestKill();
    return;
  }
  mActionWord[3] = head->mActionWord[3];
  mActionWord[4] = head->mActionWord[4];
  if (SubStep() == 0) {
    CEm023Body* first = head->Segment(0);
    // Only segment 0 advances the motion. The others copy its local matrices for four bones before
    // Follow calculates the world matrices, which keeps the whole chain in step.
    if (mIndex == 0) {
      mDraw.AdvanceMotion(mSpeed);
    } else if (first != nullptr && first != this) {
      // The other segments show the first one's pose of the arms.
      for (int bone : {2, 5, 9, 12}) {
        if (bone < mBoneCount && bone < first->mBoneCount && mpBones[bone] != nullptr && first->mpBones[bone] != nullptr) {
          mpBones[bone]->mLocal = first->mpBones[bone]->mLocal;
        }
      }
    }
  }
  // Set anew every frame; only Follow clears it, so a falling or grounded segment always counts as
  // on the path.
  mOnPath = 1;
  switch (SubStep()) {
    case 0:
      Follow();
      break;
    case 3:
      Fall();
      break;
    case 4:
      Ground();
      break;
    default:
      break;
  }
  // A segment with no hit points left takes this damage type at 3.0 instead of 2.0. It is set each
  // frame because hit points can also come back.
  mDamageParam.damage.rates.typeRate[1] = mHitPoint > 0 ? 2.0f : 3.0f;
  if (SubStep() == 0) {
    CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr;
    const CView* view = CView::GetCurrent();
    if (model != nullptr && view != nullptr) {
      const bool seen = view->IsVisibleSphere(mPos.x, mPos.y, mPos.z, 300.0f) != 0;
      seen ? model->ShowAllParts() : model->HideAllParts();
    }
    if (model != nullptr) {
      // Part 0 stays visible only on the last living segment: with five alive, on index 4. This
      // and the off-path hiding must follow ShowAllParts, which would undo them.
      if (mIndex != head->mBodyAlive - 1) model->HidePart(0);
      if (mOnPath == 0) model->HideAllParts();
    }
  }
  mCollision.Update(0, 1.0f);
  mHitMark.Update();
  mDamageCalc.Update();
  UpdateGlow();
  CWorkTrans::RequestDraw(this);
}

// Places the segment on its node and poses it. The head must be linked, which Frame has checked
// before calling.
void CEm023Body::Follow() {
  CEm023* head = mHead.GetLinked();
  // The upper limit is one below the last node because the node behind, node + 1, is read further
  // down.
  const int node = std::clamp<int>(mNodeNo, 0, EM023_NODE_MAX - 2);
  mNodePathNo = static_cast<int16_t>(head->mNodePath[node]);
  mNodeFrameNo = head->mNodeFrame[node];
  const SEm023PathInfo& info = kEm023PathInfo[std::clamp<int>(mNodePathNo, 0, EM023_PATHS - 1)];
  const int path = std::clamp<int>(mNodePathNo, 0, EM023_PATHS - 1);
  // The window is measured inwards from both path ends. For a path from frame 0 to 200 with a
  // visible start of 20 and an end margin of 30, the segment is hidden before frame 20 and after
  // frame 170.
  if (mNodeFrameNo < head->PathStart(path) + info.visibleStart ||
      mNodeFrameNo > head->PathEnd(path) - info.visibleEndMargin) {
    mOnPath = 0;
  }
  const FMATRIX& matrix = head->mNodeMatrix[node];
  // The step from the last position to the node, so it must be taken before mPos is updated below.
  // When the fall starts, the last such step becomes the falling velocity.
  mMoveVec = FVECTOR{matrix.m[3][0] - mPos.x, matrix.m[3][1] - mPos.y, matrix.m[3][2] - mPos.z, 0.0f};
  mMatrix = matrix;
  // Only the position is copied; the rotation of the cloth base stays at identity.
  mClothPos.m[3][0] = matrix.m[3][0];
  mClothPos.m[3][1] = matrix.m[3][1];
  mClothPos.m[3][2] = matrix.m[3][2];
  const FMATRIX& behind = head->mNodeMatrix[node + 1];
  // Blending is done only between nodes on the same lap. Otherwise the constraints are switched
  // off and the segment keeps its straight pose on its own node.
  const bool bend = head->mNodeLap[node] == head->mNodeLap[node + 1];
  for (CCnsMatrix& b : mBend) b.mEnable = bend ? 1 : 0;
  if (bend) {
    mBendMatrix[0] = matrix;
    // Each pair of weights sums to 1. With the nodes 100 apart, bone 8 lies 21.4 and bone 15 lies
    // 75.4 of the way to the node behind.
    Vu0BlendMatrix(&mBendMatrix[1], &matrix, &behind, 0.786f, 0.214f);
    Vu0BlendMatrix(&mBendMatrix[2], &matrix, &behind, 0.246f, 0.754f);
  }
  if (mShakeOn != 0) {
    mShakeTime -= mSpeed;
    if (mShakeTime > 0.0f) {
      for (int k = 0; k < 3; ++k) {
        // The middle joint shakes at full size and both ends at half. Subtracting 0.5 centres the
        // random offset, and while the segment bends the matrices are rebuilt each frame, so the
        // offsets do not add up.
        const float size = k == 1 ? mShakeSize : mShakeSize * 0.5f;
        for (int a = 0; a < 3; ++a) mBendMatrix[k].m[3][a] += (gMtRandom.GetFloat() - 0.5f) * size;
      }
    } else {
      mShakeOn = 0;
    }
  }
  // Needs both the present and the previous cloth base, so mClothPosPrev is overwritten only at
  // the end of the function.
  mCloth.RebaseBones(&mDraw, &mClothPos, &mClothPosPrev);
  mDraw.CalcMatrix(&mMatrix);
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  KernelAssert(mMatrix.m[3][3] == 1.0f, "false", kSource, 4778);
  // Registration is repeated each frame; once OnDeath sets mNoLockOn the segment is no longer
  // offered as a target.
  if (mNoLockOn == 0) CLockOnTarget::RegisterTarget(&mLockOn);
  mClothPosPrev = mClothPos;
}

// Switches from following the node to a free fall, keeping the pose of this moment and the last
// step as velocity.
void CEm023Body::StartFall() {
  mCollision.mHitMask = 0x2503F;
  for (CCnsMatrix& b : mBend) b.mEnable = 0;
  FMATRIX inverse;
  Vu0InverseMatrix(&inverse, &mMatrix);
  for (int b = 0; b < mBoneCount; ++b) {
    // Stores each bone relative to the segment's matrix. BonesFromRelative multiplies it back, so
    // the frozen pose moves as one rigid piece without motion or constraints.
    if (mpBones[b] != nullptr) Vu0MulMatrix(&mBoneRelative[b], &inverse, mpBones[b]->mpWorld);
  }
  mMoveVec.y -= gMtRandom.GetFloat() * 0.2f;
  CWork::mStep[1] = 3;
  // Frame updates the visibility only while the segment follows its path, so parts hidden at this
  // moment would otherwise stay hidden through the fall.
  if (mDraw.IsModelSet() != 0) mDraw.GetModel()->ShowAllParts();
}

void CEm023Body::BonesFromRelative() {
  for (int b = 0; b < mBoneCount; ++b) {
    if (mpBones[b] != nullptr) Vu0MulMatrix(mpBones[b]->mpWorld, &mMatrix, &mBoneRelative[b]);
  }
}

void CEm023Body::Fall() {
  BonesFromRelative();
  mPos.x += mMoveVec.x;
  mPos.y += mMoveVec.y;
  mPos.z += mMoveVec.z;
  // The pull grows along the chain, from 0.1 for segment 0 to 0.135 for segment 7 at speed 1, so
  // the segments drift apart as they drop.
  mMoveVec.y -= mSpeed * (0.005f * static_cast<float>(mIndex) + 0.1f);
  if (mPos.y < 100.0f) {
    CWork::mStep[1] = 4;
    UtilPlayEnemySe(44, &mPos, EM023_ENEMY_ID, 0, 0);
    // Only segments with an odd index create the landing effect, which halves the number of
    // effects for the chain.
    if ((mIndex & 1) != 0) CEffectBase::Create(3, 950, &mMatrix, kRateBit);
    mGroundSeTime = 5.0f;
    // With no wait left, the first frame on the ground already plays a scraping sound when time is
    // running.
    mGroundSeWait = 0.0f;
  } else {
    FMATRIX turned;
    // A roll of pi/128, about 1.4 degrees, per call. The forward axis is then lifted slightly and
    // the matrix rebuilt from both axes so that they stay perpendicular.
    Em023RollAboutForward(&turned, mMatrix, 0.024543693f);
    FVECTOR z{turned.m[2][0], turned.m[2][1] + 0.01f * mSpeed, turned.m[2][2], 0.0f};
    FVECTOR y{turned.m[1][0], turned.m[1][1], turned.m[1][2], 0.0f};
    Vu0AxisMatrixZY(&mMatrix, &z, &y);
  }
  // Both branches end here, so the matrix carries the new position whether the segment has just
  // landed or is still turning.
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
}

void CEm023Body::Ground() {
  BonesFromRelative();
  mPos.x += mMoveVec.x;
  mPos.z += mMoveVec.z;
  // The height is pinned each frame, so the downward velocity has no effect and the segment only
  // slides.
  mPos.y = 100.0f;
  mMoveVec.y -= mSpeed * (0.005f * static_cast<float>(mIndex) + 0.1f);
  // Shrinking the height of the forward axis and growing that of the up axis lays the segment
  // level gradually; the forward tilt halves in roughly 23 frames.
  FVECTOR z{mMatrix.m[2][0], mMatrix.m[2][1] * 0.97f, mMatrix.m[2][2], 0.0f};
  FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1] * 1.03f, mMatrix.m[1][2], 0.0f};
  Vu0AxisMatrixZY(&mMatrix, &z, &y);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
  // The slide loses 2 percent per frame, so it covers at most 50 times its starting step: a step
  // of 10 ends within 500 units.
  mMoveVec.x *= 0.98f;
  mMoveVec.z *= 0.98f;
  mGroundSeWait -= mSpeed;
  // The wait has to drop below zero, not just reach it, so at speed 1 an interval of 5 gives a
  // sound every sixth frame. One of four sounds, 49 to 52, is picked at random.
  if (mGroundSeWait < 0.0f) {
    mGroundSeWait = mGroundSeTime;
    UtilPlayEnemySe(49 + gMtRandom.GetU32() % 4, &mPos, EM023_ENEMY_ID, 0, 0);
  }
}

// Moves mPos only. While the segment follows its node, Follow sets mPos from the node again, so
// the correction lasts only in the fall and on the ground.
void CEm023Body::PostMove() {
  const FMATRIX& correction = mCollision.mCorrection[0];
  mPos.x += correction.m[3][0];
  mPos.y += correction.m[3][1];
  mPos.z += correction.m[3][2];
}

// ---- Damage ----

void CEm023Body::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr) return;
  CEm023* head = mHead.GetLinked();
  // Once the head is dead, further hits change neither its vitality nor the armour.
  if (head != nullptr && head->mDead != 0) return;
  SAttackStatus copy = *status;
  // The changed copy goes only to the hit mark; the damage is still calculated from the original
  // status.
  if (head != nullptr && head->mPlayerOnBody != 0) copy.sparkDirection = 4;
  bool firstSpecial = false;
  if (status->element == kSpecialHitElement && head != nullptr) {
    head->mSpecialHitTime = kSpecialHitWindow;
    // Every special hit restarts the window, but only the one that brings the count to 1 gets the
    // factor below.
    firstSpecial = ++head->mSpecialHitCount == 1;
  }
  mDamageResult.hp = kBodyVitality;
  if (status->hitType == 0 || status->hitType == 1) {
    UtilPlayEnemySe(status->hitSound, hit, EM023_ENEMY_ID, 0, 1);
    mHitMark.SetMarkLink(0, hit, status->hitType == 0 ? &copy : status, attacker, &mMatrix);
    // Hits of type 0 use the segment's own rates; type 1 uses the head's, or the segment's when
    // there is no head.
    const SDamageRates* rates =
        status->hitType == 0 || head == nullptr ? &mDamageParam.damage.rates : &head->mDamageParam.damage.rates;
    mDamageCalc.Calc(status, attacker, rates);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
  }
  // If the calculation leaves 9940 of 10000, the damage is 60, or 300 for the first special hit.
  // Other hit types skip the calculation and give 0.
  float damage = kBodyVitality - mDamageResult.hp;
  if (firstSpecial) damage *= kSpecialHitFactor;
  if (head != nullptr) {
    head->mDamageResult.hp -= damage;
    if (head->mDamageResult.hp <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) {
      if (attacker != nullptr) attacker->HitFeedback(status, damage, 1.0f, 1.0f, 0);
      // The head gets a newly built record, so its death does not depend on the kind of hit that
      // emptied its vitality.
      SAttackStatus fatal{};
      fatal.hitType = 1;
      fatal.playerReaction = 255;
      fatal.sparkDirection = 3;
      fatal.hitSound = 0xFFFFFFFFu;
      head->OnDeath(&fatal, attacker);
    }
    head->AddDesireOnHit(1);
  }
  // Each hit costs exactly one hit point, however much damage it did, even when the damage is 0.
  if (mHitPoint > 0) {
    --mHitPoint;
    if (mHitPoint == 0) {
      if (CBone* bone = GetBone(8)) {
        FMATRIX along = *bone->mpWorld;
        CEffectBase::Create(3, 909, &along, kRateBit);
        // Reversing both the x and the z axis is a half turn about y. The second burst thus points
        // the opposite way without mirroring the matrix.
        for (int r = 0; r < 3; ++r) {
          along.m[2][r] = -along.m[2][r];
          along.m[0][r] = -along.m[0][r];
        }
        CEffectBase::Create(3, 909, &along, kRateBit);
      }
    }
  }
}

void CEm023Body::OnReaction(const SAttackStatus* status, IActor*) {
  CEm023* head = mHead.GetLinked();
  // The hit stop is handed to the head, which holds the pause time for the chain.
  if (head != nullptr && status != nullptr) head->mPauseTime = status->hitStop;
}

// A new shake replaces the time and size of one still running; they are not added up.
void CEm023Body::Shake(float time, float size) {
  mShakeOn = 1;
  mShakeTime = time;
  mShakeSize = size;
}

void CEm023Body::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  OnReaction(status, attacker);
  Shake(10.0f, 80.0f);
}

void CEm023Body::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  Shake(5.0f, 40.0f);
  OnReaction(status, attacker);
}

void CEm023Body::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  Shake(5.0f, 20.0f);
  OnReaction(status, attacker);
}

void CEm023Body::OnDeath(const SAttackStatus* status, IActor* attacker) {
  // The state test lets the power-up gauge be given only once, even if death is reported again.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  mpLastAttacker = attacker;
  if (status != nullptr) mDamageRecord = *status;
  mState = COM_STATE_FINAL;
  mNoLockOn = 1;
}

// Every segment reports the head's vitality, so aiming at any part of the chain shows the same
// value.
void CEm023Body::GetHp(float* out) {
  const CEm023* head = mHead.GetLinked();
  *out = head != nullptr ? head->mHpView : 0.0f;
}

void CEm023Body::GetHpMax(float* out) {
  const CEm023* head = mHead.GetLinked();
  *out = head != nullptr ? head->mDamageParam.calc.hp : EM023_VITALITY;
}

// ---- Drawing ----

void CEm023Body::UpdateGlow() {
  if (mDraw.IsModelSet() == 0) return;
  // Runs from 0 with full hit points to 1 when broken. With 3 of 4 left it is 0.25, so the first
  // material gets alphas 31 and 24 after the fraction is cut off.
  const float c = 1.0f - static_cast<float>(mHitPoint) / static_cast<float>(MaxHitPoint());
  struct Glow {
    uint32_t colourA;
    uint32_t colourB;
    float alphaA;
    float alphaB;
  };
  // Colours as 0xBBGGRR.
  static constexpr Glow kGlow[3] = {
      {0x020008, 0x000059, 126.0f, 96.0f}, {0x030009, 0x000039, 170.0f, 33.0f}, {0x04080C, 0x000047, 144.0f, 42.0f}};
  for (int k = 0; k < 3; ++k) {
    mDraw.SetMaterialColorA(k, kGlow[k].colourA);
    mDraw.SetMaterialColorB(k, kGlow[k].colourB);
    mDraw.SetMaterialAlphaA(k, static_cast<int>(c * kGlow[k].alphaA));
    mDraw.SetMaterialAlphaB(k, static_cast<int>(c * kGlow[k].alphaB));
  }
}

void CEm023Body::Draw() {
  const CEm023* head = mHead.GetLinked();
  if (head == nullptr || mDraw.IsModelSet() == 0) return;
  // Fallen segments are no longer drawn once the head has reached this step of its own sequence.
  if (SubStep() >= 3 && head->CWork::mStep[0] == 2 && head->CWork::mStep[1] == 2) return;
  // Off the visible part of its path the segment is hidden whole: its armour stays hidden too.
  if (SubStep() == 0 && mOnPath == 0) return;
  SetCameraFade(400.0f, 300.0f, 127, 16);
  CModel* model = mDraw.GetModel();
  uint8_t value = 0;
  float ratio = 0.0f;
  GetOwnCameraFade(&value, &ratio) ? model->SetOtTrans() : model->RestoreOtMode();
  const int shown = ArmourShown(mHitPoint, MaxHitPoint());
  constexpr int kArmour[4] = {1, 2, 4, 5};
  // Set on every draw because Frame and StartFall show all parts, which would bring back armour
  // already lost.
  for (int k = 0; k < 4; ++k) k < shown ? model->ShowPart(kArmour[k]) : model->HidePart(kArmour[k]);
  mDraw.Draw(&mMatrix);
}

void CEm023Body::OnExit() {
  mDraw.Release();
  mBoneFrames.Release();
  mBoneFrameNum = 0;
}
