// The orb-eating eye: parser, creation, set-up, feeding.
#include "game/stage/organ/CStageSetEye.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/stage/StageSetRead.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Builds and runs a stage object whose animation is paid for with absorbed orbs. The parser fills
// an SSEyeParam, and Create checks the three models, pulls the work with its bones, attaches the
// models and calls Setup, which registers the eye as an orb collector. AbsorbOrb only adds up
// amounts; the next active Move turns the sum into stored frames, spends them on the animation and
// clears the sum. When model 0 ends its motion, the eye sets its flag and leaves the collector.
constexpr char SOURCE[] = "game/CStageSetEye";
constexpr uint32_t kRateBits = 0x10;
constexpr float kRadius = 70.0f;
constexpr float kAttractorScale = 3.5f;
constexpr uint8_t kAttribute = 13;
constexpr const char* kBoneAssert[EYE_MODELS] = {"BoneNum[0] <= EYE00_BONE_NUM", "BoneNum[1] <= EYE01_BONE_NUM",
                                                 "BoneNum[2] <= EYE02_BONE_NUM"};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

bool ReadKey(SSEyeParam* param, const char* key, CStageSetScan* scan) {
  if (Is(key, "model")) {
    for (int32_t& m : param->model) m = scan->GetInt();
  } else if (Is(key, "pos")) {
    param->pos = StageSetReadPos(scan);
  } else if (Is(key, "uv")) {
    for (auto& row : param->uv) {
      for (int32_t& v : row) v = scan->GetInt();
    }
  } else {
    // False tells the caller that the word is not one of this set's keys.
    return false;
  }
  return true;
}

// AdvanceMotion results 4 and 0 both count as the end of the motion.
bool Ended(int state) { return state == 4 || state == 0; }

}  // namespace

CStageSet* CStageSetEye::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetEye, SSEyeParam>(
      packages, scan, SOURCE, [scan](SSEyeParam* param, const char* word) { return ReadKey(param, word, scan); });
}

CStageSetEye::CStageSetEye() {
  Vu0UnitMatrix(&mWorld);
  Vu0UnitMatrix(&mScene);
}

CStageSetEye::~CStageSetEye() = default;

CStageSetEye* CStageSetEye::Create(const SStageSetPackages& packages, const SSEyeParam& param) {
  if (packages.textures == nullptr) return nullptr;
  uint8_t* file[EYE_MODELS] = {};
  uint8_t* motion[EYE_MODELS] = {};
  uint32_t fileSize[EYE_MODELS] = {};
  uint32_t motionSize[EYE_MODELS] = {};
  int bones[EYE_MODELS] = {};
  for (int k = 0; k < EYE_MODELS; ++k) {
    // A model number left at its default of -1 ends creation here, before any work has been
    // pulled.
    if (param.model[k] < 0) return nullptr;
    file[k] = packages.ModelItem(param.model[k], 0, &fileSize[k]);
    motion[k] = packages.ModelItem(param.model[k], 1, &motionSize[k]);
    if (file[k] == nullptr || motion[k] == nullptr) return nullptr;
    bones[k] = SStageSetPackages::BoneCount(file[k], fileSize[k]);
    // One limit serves the three models because each row of mpBones has EYE00_BONE_NUM entries.
    if (bones[k] < 0 || !KernelAssert(bones[k] <= EYE00_BONE_NUM, kBoneAssert[k], SOURCE, __LINE__)) return nullptr;
  }
  CWorkPull pull;
  CStageSetEye* set = pull.Start<CStageSetEye>(STAGE_SET_WORK_LIST);
  if (set == nullptr) return nullptr;
  pull.UseBoneFrames(&set->mBoneFrames);
  // The bones are requested between Start and End, so the pull succeeds or fails with them as a
  // whole.
  for (int k = 0; k < EYE_MODELS; ++k) pull.AllocBones(set->mpBones[k], bones[k]);
  if (!pull.End()) return nullptr;
  set->mBoneNum = bones[0] + bones[1] + bones[2];
  for (int k = 0; k < EYE_MODELS; ++k) {
    if (!StageSetAttachModel(set, &set->mDrawFrame[k], &set->mpDraw[k], file[k], fileSize[k], packages)) {
      KernelAssert(false, "false", SOURCE, __LINE__);
      return nullptr;
    }
    const SMotionBank bank{motion[k], motionSize[k]};
    set->mpDraw[k]->AttachMotion(&bank, set->mpBones[k]);
    set->mpDraw[k]->GetModel()->SetOtLvObj();
  }
  set->mPos = param.pos;
  Vu0UnitMatrix(&set->mWorld);
  set->mWorld.m[3][0] = param.pos.x;
  set->mWorld.m[3][1] = param.pos.y;
  set->mWorld.m[3][2] = param.pos.z;
  Vu0UnitMatrix(&set->mScene);
  std::memcpy(set->mUv, param.uv, sizeof set->mUv);
  // Setup uses the draws, the UV rows and the world matrix, so it has to follow the steps that
  // fill them.
  set->Setup();
  set->Register();
  return set;
}

void CStageSetEye::Setup() {
  mKind = ACTOR_KIND_STAGE;
  if (mActive == 0) return;
  mState = EYE_FEEDING;
  // Only models 0 and 1 have UV rows; model 2 has none.
  for (int k = 0; k < 2; ++k) mpDraw[k]->SetUvOffset(mUv[k][0], mUv[k][1], 0, 0);

  SSHitShape sphere;
  sphere.shape = SS_HIT_SPHERE;
  sphere.value[3] = kRadius;
  CStageSetSetup::MakeHitShape(mShape, &sphere);
  mEntry[0] = COLLISION_ENTRY_PUSH;
  mCollision.ReleaseAll();
  mCollision.Init(mEntry, sizeof mEntry, mShape, sizeof mShape, 4, nullptr, 0, this, nullptr);
  mCollision.mPushWeight = kAttribute;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mpWorldMatrices[0] = &mWorld;
  // The collision gets the matrix by pointer, through an array that is a member and so lives as
  // long as the manager.
  mCollision.SetCollision(0, -1, mpWorldMatrices, 1);

  for (CDrawBase* draw : mpDraw) draw->SetMotionIndex(0, 0, 0, nullptr);
  OrbCollectorRegister(0, this, nullptr, kAttractorScale);
  // This comes after the collector registration because a flag already set has to undo it.
  CheckFlagAtEntry();
  mRateMask |= kRateBits;
}

void CStageSetEye::CheckFlagAtEntry() {
  CEventMissionLight* event = RoomEvent();
  // With no flag number, no room event or a flag not yet set, the eye stays as it is and keeps
  // feeding.
  if (mFlagNo == -1 || event == nullptr || !event->IsFlag(mFlagNo)) return;
  mState = EYE_SATISFIED;
  EndPose();
  OrbCollectorClear(this);
  mShowModel2 = 0;
}

void CStageSetEye::EndPose() {
  for (CDrawBase* draw : mpDraw) draw->SetFrame(draw->GetEndFrame());
}

void CStageSetEye::SetFlagNo(int value) {
  mFlagNo = static_cast<int16_t>(value);
  // The number comes from the event script after set-up: the entry check runs again with it.
  if (mState == EYE_FEEDING) CheckFlagAtEntry();
}

void CStageSetEye::HidePart(int part) {
  // The part number goes to the model, but model 2 as a whole is no longer drawn from here on,
  // whichever part is named.
  mShowModel2 = 0;
  mpDraw[2]->GetModel()->HidePartScm(part);
}

void CStageSetEye::AbsorbOrb(int, int amount) {
  if (mActive == 0) return;
  // Several orbs can arrive between two Moves, so the amounts add up until Move consumes them.
  mAbsorbedValue += static_cast<uint32_t>(amount);
  mAbsorbed = 1;
  gMseGrm.PlaySe3d(8, 87, mPos, 41, 0, 0);
}

void CStageSetEye::Move() {
  UpdateSpeed();
  const float s = mSpeed;
  // An inactive eye returns before the sum is cleared, so orbs absorbed just before a Stop still
  // count after the next Start.
  if (mActive == 0) return;

  switch (mState) {
    case EYE_FEEDING: {
      const bool oneHit = gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0;
      mStoredTime += static_cast<float>(mAbsorbedValue) * (oneHit ? EYE_FRAMES_PER_ORB_ONE_HIT : EYE_FRAMES_PER_ORB);
      // The test is strict, so a remainder no larger than one step stays in store. From an empty
      // store at speed 1, an amount of 10 adds 12 frames: eleven are played and one is left
      // waiting.
      if (mStoredTime > s) {
        mStoredTime -= s;
        int state = 0;
        for (int k = 0; k < EYE_MODELS; ++k) {
          const int advanced = mpDraw[k]->AdvanceMotion(s);
          // The three models advance together, but only model 0 decides when the motion has ended.
          if (k == 0) state = advanced;
        }
        if (Ended(state)) {
          mState = EYE_SATISFIED;
          CEventMissionLight* event = RoomEvent();
          if (mFlagNo != -1 && event != nullptr) event->SetFlag(mFlagNo);
          OrbCollectorClear(this);
          // Models 1 and 2 are put on their last frames too, wherever their own motions stood.
          // Model 2 stays visible here, unlike when the flag was already set at entry.
          EndPose();
        }
      }
      break;
    }
    case EYE_SATISFIED:
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }

  mCollision.Update(0, s);
  for (int k = 0; k < 2; ++k) {
    mpDraw[k]->GetModel()->mTimeRate = s;
    // The scroll steps are scaled by the speed, so the texture slows down with the object.
    mpDraw[k]->ScrollUv(mUv[k][0], mUv[k][1], Vu0FloatToInt(static_cast<float>(mUv[k][2]) * s),
                        Vu0FloatToInt(static_cast<float>(mUv[k][3]) * s));
    mpDraw[k]->CalcMatrix(&mWorld);
  }
  // Model 2 uses the unit matrix, so the eye's position does not move it.
  if (mShowModel2 != 0) mpDraw[2]->CalcMatrix(&mScene);
  CWorkTrans::RequestDraw(this);
  mAbsorbed = 0;
  mAbsorbedValue = 0;
}

void CStageSetEye::Draw() {
  if (mActive == 0) return;
  for (int k = 0; k < 2; ++k) mpDraw[k]->Draw(&mWorld);
  if (mShowModel2 != 0) mpDraw[2]->Draw(&mScene);
}

// The collector was registered with this object and must not keep it once it goes.
void CStageSetEye::OnKillRequest() { OrbCollectorClear(this); }

void CStageSetEye::OnExit() {
  mCollision.ReleaseAll();
  for (int k = 0; k < EYE_MODELS; ++k) {
    CStageSetSetup::FreeCDraw(&mDrawFrame[k], mpDraw[k]);
    mpDraw[k] = nullptr;
  }
  // The bones go last, after the draws whose motions are attached to them.
  mBoneFrames.Release();
}
