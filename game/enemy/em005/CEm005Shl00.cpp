/*
 * Runs two sub-objects of a spawner as small state machines, each stepped by its Move and ended by
 * a kill request once its last step is reached. The carried part copies its owner's bone until
 * DropOff sets a flag, which the next Move turns into a fall and a fade. The spawn shell copies
 * its start matrix once, steers by 16-bit angles through five flight legs, then either hatches an
 * enemy under the ground or fades out if it was released. In both, Create only stores the inputs,
 * and setup must load the model before Move and Draw have anything to show. Each Move rebuilds the
 * world matrix, then the pose, then asks for the draw.
 */
#include "game/enemy/em005/CEm005Shl00.h"

#include <cmath>
#include <vector>

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em005/CEm005.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr int kShellWorkList = 9;
// Slots looked up in the copied item set. Textures (32) and motion (37) serve both sub-objects; 33
// and 38 to 40 are read by the carried part, 22 to 24 by the shell.
constexpr int kItemPartTextures = 32;
constexpr int kItemPartModel = 33;
constexpr int kItemPartMotion = 37;
constexpr int kItemTable = 38;
constexpr int kItemCollision = 39;
constexpr int kItemShapes = 40;
constexpr int kItemChain = 22;
constexpr int kItemShellModel = 23;
constexpr int kItemShellScroll = 24;
constexpr uint32_t kRateBits = 0x10;
// Radians per 16-bit angle unit: 16384 units give about 1.5708, a quarter turn.
constexpr float kRadPer16 = 6.2831855f / 65536.0f;

// The pooled create of a sub-object with its bones.
template <class T>
T* StartPooled() {
  // T must have mBoneFrames and an mpBones array, whose length sets how many bones are asked for:
  // four for the part, five for the shell. A work that cannot be completed, bones included, comes
  // back as null, so callers test one pointer.
  CWorkPull pull;
  T* work = pull.template Start<T>(kShellWorkList);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  pull.AllocBones(work->mpBones, static_cast<int>(sizeof work->mpBones / sizeof work->mpBones[0]));
  return pull.End() ? work : nullptr;
}

// The position is taken from row 3 of the matrix, and w is forced to 1 so the result is a point.
FVECTOR Translation(const FMATRIX* m) { return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f}; }

}  // namespace

// ---- The carried part ----

CEm005Shl00* CEm005Shl00::Create(const SEnemyCreateData* record, const CEmItems& items, CNonPlayer* owner,
                                 CBone* ownerBone) {
  CEm005Shl00* part = StartPooled<CEm005Shl00>();
  if (part == nullptr) return nullptr;
  if (record != nullptr) part->mRecord = *record;
  part->mItems = items;
  part->mOwnerActor = owner;
  part->mpOwnerBone = ownerBone;
  return part;
}

// n must be 0 to 3. The result is null for a bone that was not allocated, which is why Draw has a
// fallback position.
const FMATRIX* CEm005Shl00::BoneWorld(int n) const {
  const CBone* bone = mpBones[n];
  return bone != nullptr ? bone->mpWorld : nullptr;
}

bool CEm005Shl00::SetUpPart() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mId = static_cast<uint8_t>(mRecord.EnemyID);
  uint32_t texSize = 0;
  const void* textures = mItems.Get(kItemPartTextures, &texSize);
  void* model = mItems.Get(kItemPartModel);
  // Only the model is essential. Without it the part asks for its own removal and reports failure;
  // a missing table or missing collision data still lets setup succeed.
  if (model == nullptr || !mDraw.SetModel(model, textures, texSize)) {
    RequestKill();
    return false;
  }
  uint32_t motionSize = 0;
  const void* motion = mItems.Get(kItemPartMotion, &motionSize);
  // Both banks name the same motion item: mDraw gets the first, while the table below is handed
  // the pair.
  mBanks[0] = mBanks[1] = SMotionBank{motion, motionSize};
  mDraw.AttachMotion(&mBanks[0], mpBones);
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};

  // The offset from the owner's bone never changes, so its matrix is computed once here and Move
  // only multiplies it with the bone's current world matrix.
  mAttach.Reset();
  mAttach.SetTrans(-60.9145f, 170.0183f, -72.6899f);
  mAttach.SetRot(2.9609389f, -0.2513868f, 0.4622976f);
  mAttach.SetScale(1.0f, 1.0f, 1.0f);
  mAttach.CalcMatrix(1);
  Vu0UnitMatrix(&mWorld);

  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(kItemCollision, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(kItemShapes, &shapesSize));
  for (int n = 0; n < EM005_PART_BONES; ++n) mBoneMatrices[n] = BoneWorld(n);
  // Volumes need both the list and the shapes; with either missing the collision stays
  // uninitialised.
  if (list != nullptr && shapes != nullptr) {
    mCollision.Init(list, listSize, shapes, shapesSize, 3, kEm005Data.attackStatus, kEm005Data.statusRows, this,
                    nullptr);
    mCollision.mScale = 1.2f;  // the size of the spawner that carries it
  }
  uint32_t tableSize = 0;
  const void* table = mItems.Get(kItemTable, &tableSize);
  if (table != nullptr && mTable.Init(table, tableSize, 0, 1, mBanks, 2, &mDraw, nullptr, 0, &mSpeed, &mCollision)) {
    // Starts in the same motion that SetMotion picks for types 0, 1 and 5.
    mTable.SetTable(1, 6);
  }
  mReleased = 0;
  mStep = 0;
  return true;
}

void CEm005Shl00::SetMotion(int type) {
  switch (type) {
    case 0:
    case 1:
    case 5: mTable.SetTable(1, 6); break;
    case 2: mTable.SetTable(1, 7); break;
    case 3:
      mTable.SetTable(1, 8);
      // Arms the one-time effect that Move starts at frame 200 of this motion. Resetting the
      // sub-state to 0 lets the effect play again each time type 3 is chosen.
      mMotionKind = 8;
      mMotionSub = 0;
      break;
    case 4: mTable.SetTable(1, 9); break;
    default: mTable.SetTable(0, 0); break;
  }
}

// Only records the release and where the part was. The fall itself begins when Move next runs in
// step 0, so the position must be taken while mWorld still holds the last carried pose.
void CEm005Shl00::DropOff() {
  mReleased = 1;
  mPos = Translation(&mWorld);
}

void CEm005Shl00::HideAll() {
  if (mDraw.IsModelSet() != 0) mDraw.GetModel()->HideAllParts();
}

void CEm005Shl00::ShowAll() {
  if (mDraw.IsModelSet() != 0) mDraw.GetModel()->ShowAllParts();
}

void CEm005Shl00::Move() {
  UpdateSpeed();
  const float step = mSpeed;
  // An owner that went without letting go (it always should) drops the part where it is.
  if (mStep == 0 && mReleased == 0 && mOwnerActor.Get() == nullptr) DropOff();
  // Position moves before velocity grows, so the first call does not move the part. Ten calls with
  // -0.1 a call lower it by 0.1 x (0 + 1 + ... + 9) = 4.5 units. Motion advances once per call,
  // while the timer advances by the work's speed.
  auto fall = [&] {
    mPos = FVECTOR{mPos.x + mVelocity.x, mPos.y + mVelocity.y, mPos.z + mVelocity.z, 1.0f};
    mVelocity = FVECTOR{mVelocity.x + mAccel.x, mVelocity.y + mAccel.y, mVelocity.z + mAccel.z, 0.0f};
    mWorld.m[3][0] = mPos.x;
    mWorld.m[3][1] = mPos.y;
    mWorld.m[3][2] = mPos.z;
    mTimer += step;
  };
  switch (mStep) {
    case 0:
      if (mMotionKind == 8) {
        // The sub-state goes 0, 1, 2 within one call once frame 200 is reached. It ends at 2 even
        // when no effect could be made, so creation is tried once per arming.
        if (mMotionSub == 0 && mDraw.IsMotionSet() != 0 && mDraw.GetFrame() >= 200.0f) mMotionSub = 1;
        if (mMotionSub == 1) {
          FMATRIX identity;
          Vu0UnitMatrix(&identity);
          if (CEffectBase* effect = CEffectBase::CreateLink(EFFECT_KIND_VALUE, 750, &identity, EFFECT_LINK_WHOLE,
                                                            kRateBits)) {
            effect->mpParentMatrix = BoneWorld(1);
            effect->mLinkMode = EFFECT_LINK_WHOLE;
          }
          mMotionSub = 2;
        }
      }
      // Checked after the effect so that a release stops the bone following at once. Rotation and
      // scale stay as last carried; only the translation is written from now on.
      if (mReleased != 0) {
        mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        mAccel = FVECTOR{0.0f, -0.1f, 0.0f, 0.0f};
        mWorld.m[3][0] = mPos.x;
        mWorld.m[3][1] = mPos.y;
        mWorld.m[3][2] = mPos.z;
        mTimer = 0.0f;
        mStep = 1;
      } else if (mpOwnerBone != nullptr && mpOwnerBone->mpWorld != nullptr) {
        Vu0MulMatrix(&mWorld, mpOwnerBone->mpWorld, mAttach.GetMatrix());
      }
      break;
    case 1:
      fall();
      if (mTimer >= 10.0f) {
        if (CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_VALUE, 751, nullptr, kRateBits)) {
          effect->mpStartParentMatrix = BoneWorld(2);
          effect->mStartLinkMode = EFFECT_LINK_WHOLE;
        }
        mStep = 2;
        mTimer = 0.0f;
        // Full alpha 128 less 6.4 a call reaches 0 in 20 calls, matching the 20-frame timer of
        // step 2 and the colour fade rate of 0.05.
        mFadeAlpha = 128.0f;
        mFadeOn = 1;
        if (mDraw.IsModelSet() != 0) mDraw.GetModel()->StartColorFadeIn(0x000000, 0.05f);
      }
      break;
    case 2:
      fall();
      mFadeAlpha = std::max(mFadeAlpha - 6.4f, 0.0f);
      if (mDraw.IsModelSet() != 0) mDraw.GetModel()->UpdateColorFade();
      if (mTimer >= 20.0f) mStep = 3;
      break;
    default: RequestKill(); return;
  }
  // The pose is computed before the collision update, so volumes hung on the joints sit where the
  // part is this frame.
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mWorld);
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

bool CEm005Shl00::GetCameraFade(uint8_t* value, float* ratio, const FVECTOR* point) const {
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  if (camera == nullptr) {
    KernelAssert(false, "false", "game/CEm005Shl00", 551);
    return false;
  }
  const float d = Vu0Distance(&camera->mEye, point);
  if (d >= 200.0f) return false;
  // Between 150 and 200 the ratio runs from 0 to 1: at 175 it is 0.5, and 0.5 x 79 + 48 = 87.5 is
  // cut to 87. Nearer than that the value stays at 48.
  if (d > 150.0f) {
    *ratio = (d - 150.0f) * 0.02f;
    *value = static_cast<uint8_t>(static_cast<int>(*ratio * 79.0f + 48.0f));
  } else {
    *ratio = 0.0f;
    *value = 48;
  }
  return true;
}

void CEm005Shl00::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  CModel* model = mDraw.GetModel();
  const FMATRIX* bone2 = BoneWorld(2);
  const FVECTOR at = bone2 != nullptr ? Translation(bone2) : Translation(&mWorld);
  uint8_t value = 0;
  float ratio = 0.0f;
  const bool fade = GetCameraFade(&value, &ratio, &at);
  // The drop's fade takes precedence over the camera fade. The last branch must undo the
  // translucent mode and alpha, since the model keeps them from earlier frames.
  if (mFadeOn != 0) {
    model->SetAlpha(static_cast<int>(mFadeAlpha), 1);
  } else if (fade) {
    model->SetOtTrans();
    GraphSetTransAlpha(value);
  } else {
    model->RestoreOtMode();
    model->ResetAlpha();
  }
  mDraw.Draw(&mWorld);
}

void CEm005Shl00::OnExit() {
  mDraw.Release();
  mBoneFrames.Release();
}

// ---- The spawn shell ----

CEm005Shl01* CEm005Shl01::Create(const SEnemyCreateData* record, const CEmItems& items, void* package,
                                 CNonPlayer* owner, const CBone* startBone, int variant, int hatchId) {
  CEm005Shl01* shell = StartPooled<CEm005Shl01>();
  if (shell == nullptr) return nullptr;
  if (record != nullptr) shell->mRecord = *record;
  shell->mItems = items;
  shell->mpOwnerPackage = package;
  shell->mOwnerWork = owner;
  shell->mVariant = variant;
  shell->mHatchId = static_cast<uint8_t>(hatchId);
  // The matrix is copied, so the shell no longer depends on the start bone after this. Without a
  // bone it leaves from the owner's position, and with neither from the origin.
  Vu0UnitMatrix(&shell->mStartMatrix);
  if (startBone != nullptr && startBone->mpWorld != nullptr) {
    shell->mStartMatrix = *startBone->mpWorld;
  } else if (owner != nullptr) {
    shell->mStartMatrix.m[3][0] = owner->mPos.x;
    shell->mStartMatrix.m[3][1] = owner->mPos.y;
    shell->mStartMatrix.m[3][2] = owner->mPos.z;
  }
  return shell;
}

// Sounds are placed at the spawner while it is linked, not at the flying shell; afterwards the
// shell's own position takes over.
const FVECTOR& CEm005Shl01::SoundPosition() const {
  const CNonPlayer* owner = mOwnerWork.GetLinked();
  return owner != nullptr ? owner->mPos : mPos;
}

void CEm005Shl01::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mId = static_cast<uint8_t>(mRecord.EnemyID);
  uint32_t texSize = 0;
  const void* textures = mItems.Get(kItemPartTextures, &texSize);
  void* model = mItems.Get(kItemShellModel);
  if (model == nullptr || !mDraw.SetModel(model, textures, texSize)) {
    RequestKill();
    return;
  }
  uint32_t motionSize = 0;
  const void* motion = mItems.Get(kItemPartMotion, &motionSize);
  mBank = SMotionBank{motion, motionSize};
  mDraw.AttachMotion(&mBank, mpBones);
  mChain.Init();
  uint32_t textSize = 0;
  if (mItems.Get(kItemChain, &textSize) != nullptr) {
    // One byte more than the item's size leaves room for a terminating zero.
    std::vector<char> text(static_cast<size_t>(textSize) + 1);
    if (mItems.GetText(kItemChain, text.data(), static_cast<uint32_t>(text.size()))) {
      mChain.LoadParam(mpBones, EM005_SHELL_BONES, text.data(), 0);
    }
  }
  if (mItems.Get(kItemShellScroll, &textSize) != nullptr) {
    std::vector<char> text(static_cast<size_t>(textSize) + 1);
    if (mItems.GetText(kItemShellScroll, text.data(), static_cast<uint32_t>(text.size()))) {
      mUV.Setup(mDraw.GetModel(), text.data());
    }
  }
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};

  // A random heading, pitched 80 degrees up.
  mAngle[0] = static_cast<int16_t>(0xC71D);
  // The factors 360 and 1/360 cancel, leaving r x 65536 rounded: r = 0.25 gives 16384, a quarter
  // turn. Values past 32767 wrap to negative angles, which point the same way.
  const float r = gMtRandom.GetFloat();
  mAngle[1] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(r * 360.0f * 65536.0f * 0.0027777778f + 0.5f)));
  mAngle[2] = 0;
  mPos = Translation(&mStartMatrix);
  EnemyRotation(this) = FVECTOR{mAngle[0] * kRadPer16, mAngle[1] * kRadPer16, mAngle[2] * kRadPer16, 1.0f};

  Vu0UnitMatrix(&mWorld);
  Vu0RotMatrixZ(&mWorld, &mWorld, EnemyRotation(this).z);
  Vu0RotMatrixX(&mWorld, &mWorld, EnemyRotation(this).x);
  Vu0RotMatrixY(&mWorld, &mWorld, EnemyRotation(this).y);
  mWorld.m[3][0] = mPos.x;
  mWorld.m[3][1] = mPos.y;
  mWorld.m[3][2] = mPos.z;
  // Needs the finished world matrix, so that the chain starts at rest at the launch pose.
  mChain.ResetPose(&mDraw, &mWorld, nullptr, 1);

  if (mEffect.Get() == nullptr) {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    CEffectBase* effect = CEffectBase::CreateLink(EFFECT_KIND_VALUE, 439, &identity, EFFECT_LINK_WHOLE, kRateBits);
    mEffect = effect;
    if (effect != nullptr) {
      const CBone* bone0 = mpBones[0];
      // The effect follows the position of bone 0 through a pointer, or the shell's own matrix if
      // that bone is missing. OnKillRequest ends it with the shell.
      effect->mpParentMatrix = bone0 != nullptr ? bone0->mpWorld : &mWorld;
      effect->mLinkMode = EFFECT_LINK_POSITION;
      effect->mEndFlag = 1;
    }
  }
  mReleased = 0;
  mStep = 0;
  mTimer = 0.0f;
  if (mVariant == 0) {
    gMseGrm.PlayEnemySe3d(78, SoundPosition(), 0, 0);
    mSoundTimer = 0.0f;
  }
}

int16_t CEm005Shl01::Turn(int16_t angle, float rate, float step) {
  // Going through a 32-bit integer keeps the wrap well defined: 32760 + 364 = 33124 becomes
  // -32412, the same direction.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(angle) + rate * step)));
}

void CEm005Shl01::Fly(float pitchRate, float yawRate, float v, float h, float step) {
  if (pitchRate != 0.0f) mAngle[0] = Turn(mAngle[0], pitchRate, step);
  if (yawRate != 0.0f) mAngle[1] = Turn(mAngle[1], yawRate, step);
  const float pitch = mAngle[0] * kRadPer16;
  const float yaw = mAngle[1] * kRadPer16;
  // Pitch steers height only, and h is not shortened by its cosine. At -80 degrees and v = 5 the
  // shell climbs about 4.9 a frame. A yaw rate of 364, about 2 degrees a frame, with h = 5 draws a
  // circle of radius about 143.
  mPos.y -= std::sin(pitch) * v * step;
  mPos.x += std::sin(yaw) * h * step;
  mPos.z += std::cos(yaw) * h * step;
  EnemyRotation(this) = FVECTOR{pitch, yaw, mAngle[2] * kRadPer16, 1.0f};
  mTimer += step;
}

void CEm005Shl01::Move() {
  UpdateSpeed();
  const float step = mSpeed;
  // An owner that has gone is let go before this frame's sounds ask for its position.
  mOwnerWork.DropGone();
  // A shell that finds no ground to land on ends where the room's grid does.
  if (EmSubOutsideStage(&mPos, 1000.0f)) {
    RequestKill();
    return;
  }
  if (mVariant == 0) {
    mSoundTimer += step;
    if (mSoundTimer >= 70.0f) {
      gMseGrm.PlayEnemySe3d(79, SoundPosition(), 0, 0);
      mSoundTimer = 0.0f;
    }
  }
  // The spiral: pitch and yaw rates, vertical and horizontal speeds of steps 0 to 4.
  struct SLeg {
    float pitch, yaw, v, h;
  };
  // At speed 1 a leg lasts 41 frames. Leg 0 climbs at -80 degrees, leg 1 levels out to about +2,
  // and leg 2 dives to about +84. Leg 3 starts again from 0 and reaches about +41, which leg 4
  // holds, sinking about 3.3 a frame until Hatch finds the ground.
  static constexpr SLeg kLegs[5] = {
      {0.0f, 364.0f, 5.0f, 5.0f},   {364.0f, 546.0f, 5.0f, 5.0f}, {364.0f, 728.0f, 5.0f, 10.0f},
      {182.0f, 364.0f, 5.0f, 5.0f}, {0.0f, 364.0f, 5.0f, 5.0f},
  };
  switch (mStep) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      const int leg = mStep;
      const SLeg& l = kLegs[leg];
      Fly(l.pitch, l.yaw, l.v, l.h, step);
      // Overrides only the drawn tilt: the shell looks level while mAngle goes on steering the
      // dive. Fly rewrites the rotation from mAngle on the next call.
      if (leg == 2) EnemyRotation(this).x = 0.0f;
      if (leg < 4 && mTimer > 40.0f) {
        if (leg == 2) mAngle[0] = 0;
        mTimer = 0.0f;
        ++mStep;
      }
      // Release is tested before hatching and also overrides a leg change made just above, so a
      // released shell never hatches.
      if (mReleased != 0) {
        mTimer = 0.0f;
        mStep = 5;
      } else if (leg == 4) {
        Hatch();
      }
      break;
    }
    case 5:
      mTimer = 0.0f;
      mStep = 6;
      if (mDraw.IsModelSet() != 0) mDraw.GetModel()->StartColorFadeIn(0x000000, 1.0f / 60.0f);
      break;
    case 6:
      // Keeps the pitch it had when released and spins about 5 degrees a frame while the 60-frame
      // colour fade runs.
      Fly(0.0f, 910.0f, 3.0f, 3.0f, step);
      if (mDraw.IsModelSet() != 0) mDraw.GetModel()->UpdateColorFade();
      if (mTimer > 60.0f) {
        mTimer = 0.0f;
        mStep = 10;
      }
      break;
    default: RequestKill(); return;
  }
  const FVECTOR& rot = EnemyRotation(this);
  Vu0UnitMatrix(&mWorld);
  Vu0RotMatrixZ(&mWorld, &mWorld, rot.z);
  Vu0RotMatrixX(&mWorld, &mWorld, rot.x);
  Vu0RotMatrixY(&mWorld, &mWorld, rot.y);
  mWorld.m[3][0] = mPos.x;
  mWorld.m[3][1] = mPos.y;
  mWorld.m[3][2] = mPos.z;
  mChain.mRate = step;
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mWorld);
  mUV.Update(-1.0f);
  CWorkTrans::RequestDraw(this);
}

void CEm005Shl01::Hatch() {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return;
  // The ground probe starts 200 above the shell because landing means having sunk more than 100
  // below the ground. With ground at 0 and the shell at -101, the enemy is placed at -101 + 110 =
  // 9, just above it. Until then the function returns and leg 4 goes on.
  const FVECTOR from{mPos.x, mPos.y + 200.0f, mPos.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  if (!scenery->CheckGround(&from, &ground, &poly, 0) || !(ground.y - 100.0f > mPos.y)) return;
  CGameMediator* context = GetGameMediator();
  CEnemySetCtrl* sets = context != nullptr ? context->mpEnemySetCtrl : nullptr;
  // The place is counted before the enemy is made, and one is allowed only while the new total
  // stays within the room's value: 3 present with a value of 4 passes, 4 does not.
  if (mReleased == 0 && sets != nullptr && sets->GetPopulation() + 1.0f <= sets->mRoomValue) {
    sets->AddPopulation(1.0f);
    SEnemyCreateData record{};
    record.EnemyID = static_cast<int8_t>(mHatchId);
    record.Pos = FVECTOR{mPos.x, mPos.y + 110.0f, mPos.z, mPos.w};
    record.RotY = 0;
    record.AppearType = 2;
    CFactoryEnemy factory;
    if (CNonPlayer* enemy = factory.Create(&record, mpOwnerPackage)) {
      enemy->SetAppearMode1();
    } else {
      // Nothing hatched: the place it was counted for is given back.
      sets->AddPopulation(-1.0f);
    }
  }
  // Reached whether or not an enemy hatched, so a full room still uses up the shell. The next Move
  // finds no such step and requests removal.
  mStep = 10;
}

void CEm005Shl01::Draw() {
  if (mDraw.IsModelSet() != 0) mDraw.Draw(&mWorld);
}

void CEm005Shl01::OnExit() {
  // The scroll was set up on mDraw's model, so it is released before the model is.
  mUV.Release();
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm005Shl01::OnKillRequest() {
  mEffect.Kill();
}
