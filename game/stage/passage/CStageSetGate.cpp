// The portal gate: two exits, their doors, the fades of the portal surfaces and the frame's walls.
#include "game/stage/passage/CStageSetGate.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/event/CEvent.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Shows one or both of two portal surfaces and switches the matching room doors on and off. Create
// attaches four models and adds the doors disabled; the first active Move runs Setup, and later
// ones count down to the walls and the first door. Start and Stop mostly record a fade request,
// its mode and the exit shown; FadeStep then changes the alphas and names their sources,
// CameraFade turns these into model alphas, and Draw picks the models by mShown. While mFading is
// set, the portal effect is hidden and the walls are not updated.
constexpr char SOURCE[] = "game/CStageSetGate";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 42;
constexpr int kOpenSound = 86;
constexpr int kCloseSound = 96;
constexpr int kPortalEffect = 160;
constexpr int kFlashEffect = 905;
constexpr float kStartCountdown = 30.0f;
constexpr float kFadeSpeed = 2.0f;
// Full alpha of a surface: at kFadeSpeed and a frame step of 1, going from 0 to here takes 64
// frames.
constexpr float kFull = 128.0f;
constexpr float kCameraFar = 400.0f;
constexpr float kCameraNear = 300.0f;
constexpr uint8_t kCameraAlpha = 16;
constexpr uint16_t kOffFlags = SS_OFF_WALL_JUMP | SS_OFF_WALL_DASH;
constexpr uint8_t kPushGroup = 13;

// Four floor corners (x, y, z) and the height of the entry box and of the load box, gate space.
constexpr float kAreaCorners[2][4][3] = {
    {{-150.0f, -200.0f, -120.0f}, {-150.0f, -200.0f, 20.0f}, {150.0f, -200.0f, 20.0f}, {150.0f, -200.0f, -120.0f}},
    {{-500.0f, -500.0f, -300.0f}, {-500.0f, -500.0f, 300.0f}, {500.0f, -500.0f, 300.0f}, {500.0f, -500.0f, -300.0f}},
};
// Measured from the corners' y: the entry box spans -200 to 200 and the load box -500 to 500.
constexpr float kAreaHeight[2] = {400.0f, 1000.0f};

// A capsule uses all seven values, its two ends and the radius; a box uses six, centre and half
// sizes, and the last stays zero. The first post thus spans x 150 to 200.
struct GateShape {
  uint8_t shape;
  float value[7];
};
// Two capsules across the top and the bottom, two posts, the back wall.
constexpr GateShape kShapes[SSGATE_SHAPES] = {
    {SS_HIT_CAPSULE, {140.0f, 250.0f, -90.0f, -140.0f, 250.0f, -90.0f, 90.0f}},
    {SS_HIT_CAPSULE, {140.0f, -250.0f, -90.0f, -140.0f, -250.0f, -90.0f, 90.0f}},
    {SS_HIT_BOX, {175.0f, 0.0f, -50.0f, 25.0f, 200.0f, 50.0f}},
    {SS_HIT_BOX, {-175.0f, 0.0f, -50.0f, 25.0f, 200.0f, 50.0f}},
    {SS_HIT_BOX, {0.0f, 0.0f, -125.0f, 200.0f, 250.0f, 25.0f}},
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

CEvent* RoomDoors() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpDoorEvent : nullptr;
}

FVECTOR Radians(const FVECTOR& degrees) {
  return FVECTOR{degrees.x * kDegToRad, degrees.y * kDegToRad, degrees.z * kDegToRad, 1.0f};
}

}  // namespace

CStageSet* CStageSetGate::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetGate, SSGateParam>(
      packages, scan, SOURCE, [&](SSGateParam* param, const char* key) {
    if (Is(key, "model")) {
      for (int32_t& m : param->model) m = scan->GetInt();
    } else if (Is(key, "pos")) {
      param->pos = StageSetReadPos(scan);
    } else if (Is(key, "rot")) {
      param->rot = StageSetReadPos(scan);
    } else if (Is(key, "uv")) {
      for (int32_t& v : param->uv) v = scan->GetInt();
    } else if (Is(key, "next00") || Is(key, "next01")) {
      // The last digit of the key picks the row; the two names accepted above keep it at 0 or 1.
      int16_t* next = param->next[key[5] - '0'];
      for (int i = 0; i < 4; ++i) next[i] = static_cast<int16_t>(scan->GetInt());
    } else {
      return false;
    }
    return true;
  });
}

CStageSetGate::CStageSetGate() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetGate::~CStageSetGate() = default;

CStageSetGate* CStageSetGate::Create(const SStageSetPackages& packages, const SSGateParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint8_t* files[SSGATE_MODELS] = {};
  uint32_t sizes[SSGATE_MODELS] = {};
  // All the files must be there before a work is pulled, so a missing model ends here with nothing
  // made.
  for (int i = 0; i < SSGATE_MODELS; ++i) {
    files[i] = packages.ModelItem(param.model[i], 0, &sizes[i]);
    if (files[i] == nullptr) return nullptr;
  }
  CWorkPull pull;
  CStageSetGate* set = pull.Start<CStageSetGate>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  for (int i = 0; i < SSGATE_MODELS; ++i) {
    if (!KernelAssert(StageSetAttachModel(set, &set->mDrawFrame[i], &set->mpDraw[i], files[i], sizes[i], packages),
                      "false", SOURCE, __LINE__)) {
      return nullptr;
    }
  }
  CStageSetSetup::ApplyLight(set->mpDraw[3], 1);  // screen light search
  set->mpDraw[3]->GetModel()->SetOtLvObj();

  set->mData = param;
  set->mPos = param.pos;
  const FVECTOR rot = Radians(param.rot);
  Vu0RotMatrix(&set->mWorldMatrix, &set->mWorldMatrix, &rot);
  Vu0SetMatrixTrans(&set->mWorldMatrix, &param.pos);
  set->mMatrices[0] = &set->mWorldMatrix;
  set->AddDoors();
  // The doors exist from here on but stay disabled until Move, Start or a fade enables one.
  set->DisableDoors();
  set->Register();
  return set;
}

SQuadPrism CStageSetGate::DoorArea(int area, const FVECTOR& pos, const FVECTOR& rotDegrees) {
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  const FVECTOR rot = Radians(rotDegrees);
  Vu0RotMatrixXYZ(&turn, &turn, &rot);
  Vu0SetMatrixTrans(&turn, &pos);
  SQuadPrism prism{};
  for (int k = 0; k < 4; ++k) {
    const float* c = kAreaCorners[area & 1][k];
    const FVECTOR local{c[0], c[1], c[2], 1.0f};
    // For a gate at (1000, 0, 0) without turn, the first entry corner (-150, -200, -120) becomes
    // (850, -200, -120).
    Vu0ApplyMatrix(&prism.corner[k], &turn, &local);
    prism.corner[k].w = 1.0f;
  }
  prism.height = kAreaHeight[area & 1];
  return prism;
}

void CStageSetGate::AddDoors() {
  // A second pass would add the same doors again and take up more of the table.
  if (mDoorsMade != 0) return;
  mDoorsMade = 1;
  CEvent* doors = RoomDoors();
  if (doors == nullptr) return;
  const SQuadPrism in = DoorArea(0, mData.pos, mData.rot);
  const SQuadPrism load = DoorArea(1, mData.pos, mData.rot);
  for (int exit = 0; exit < 2; ++exit) {
    const int16_t* next = mData.next[exit];
    if (next[0] == -1) continue;
    // A full door table refuses the door (reported there): the exit stays without one.
    if (doors->AddDoor(&in, &load, next[0], next[1], next[2], next[3])) mDoor[exit] = doors->GetDoorNum() - 1;
  }
}

void CStageSetGate::EnableDoor(int exit) {
  CEvent* doors = RoomDoors();
  if (doors != nullptr && mDoor[exit] >= 0) doors->EnableDoor(mDoor[exit]);
}

void CStageSetGate::DisableDoors() {
  CEvent* doors = RoomDoors();
  if (doors == nullptr) return;
  for (int32_t door : mDoor) {
    if (door >= 0) doors->DisableDoor(door);
  }
}

// Values 0 and 2 show a surface at full alpha at once, while 1 and 3 only request a fade and leave
// the alpha steps to FadeStep.
void CStageSetGate::Start(int value) {
  mActive = 1;
  switch (value) {
    case 0:
      mFadeRequest = 0;
      mShown = SSGATE_EXIT0;
      mAlphaA = kFull;
      break;
    case 1:
      mFadeRequest = 1;
      mFadeMode = SSGATE_FADE_OPEN;
      mFadeStep = 0;
      mShown = SSGATE_EXIT0;
      mAlphaA = 0.0f;
      break;
    case 2:
      mFadeRequest = 0;
      mShown = SSGATE_EXIT1;
      mAlphaB = kFull;
      break;
    case 3: {
      mFadeRequest = 1;
      mFadeMode = SSGATE_FADE_SWITCH;
      mFadeStep = 0;
      mShown = SSGATE_SWITCHING;
      CEvent* doors = RoomDoors();
      // The doors change over at once, before the surfaces have begun to cross-fade.
      if (doors != nullptr && mDoor[0] >= 0) doors->DisableDoor(mDoor[0]);
      EnableDoor(1);
      break;
    }
    case 4:
      mFadeRequest = 1;
      mFadeMode = SSGATE_FADE_OPEN;
      mFadeStep = 0;
      mShown = SSGATE_EXIT1;
      break;
    case 100: {
      CEvent* doors = RoomDoors();
      if (doors != nullptr && mDoor[0] >= 0) doors->SetDoorDest(mDoor[0], 1, 50, 0);
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetGate::Stop(int value) {
  if (value == 0) {
    mActive = 0;
  } else if (value == 1) {
    // The gate stays active so that Move can run the fade; value 0 stops Move, and with it the
    // draw requests, at once.
    mFadeRequest = 1;
    mFadeMode = SSGATE_FADE_CLOSE;
    mFadeStep = 0;
  } else {
    KernelAssert(false, "false", SOURCE, __LINE__);
  }
}

// Callers test the result for null, as the effect may not be there.
CEffectBase* CStageSetGate::GetPortalEffect() const { return static_cast<CEffectBase*>(mPortal.Get()); }

void CStageSetGate::Setup() {
  mpDraw[3]->GetModel()->SetUvOffsetScm(mData.uv[0], mData.uv[1], 0, 0);
  mKind = ACTOR_KIND_STAGE;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  const FVECTOR rot = Radians(mData.rot);
  Vu0RotMatrix(&at, &at, &rot);
  // Only the 3 by 3 part is scaled and the position is written afterwards, so the effect is 2.5
  // times as large but still sits 300 below the gate's position.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) at.m[r][c] *= 2.5f;
  }
  const FVECTOR low{mData.pos.x, mData.pos.y - 300.0f, mData.pos.z, 1.0f};
  Vu0SetMatrixTrans(&at, &low);
  mPortal = CWorkRef::Of(CEffectBase::Create(2, kPortalEffect, &at, kRateBits));
  mCountdown = kStartCountdown;
  mRateMask |= kRateBits;
  mFadeStep = 0;
  mSubStep = 0;
  mStep = 1;
}

void CStageSetGate::SetupCollision() {
  for (int i = 0; i < SSGATE_SHAPES; ++i) {
    SSHitShape shape;
    shape.shape = kShapes[i].shape;
    std::memcpy(shape.value, kShapes[i].value, sizeof shape.value);
    CStageSetSetup::MakeHitShape(mShape[i], &shape);
    mEntry[i][0] = COLLISION_ENTRY_PUSH;
    mEntry[i][1] = 0;
    mEntry[i][2] = static_cast<uint8_t>(i);
    mEntry[i][3] = 0;
  }
  mCollision.Init(&mEntry[0][0], sizeof mEntry, &mShape[0][0], sizeof mShape, 4, nullptr, 0, this, nullptr);
  mCollision.mPushWeight = kPushGroup;
  mCollision.NewAttackNo();
  const SSHitAttr attr;
  for (int i = 0; i < SSGATE_SHAPES; ++i) {
    StageSetBodyVolume(mCollision.SetCollision(i, -1, mMatrices, 1), attr.hitMask, kOffFlags, 0);
  }
  mCollisionSet = 1;
}

void CStageSetGate::Flash(int sound) {
  gMseGrm.PlaySe3d(kRoomBank, sound, mPos, kSoundSet, 0, 0);
  if (CEffectBase* flash = CEffectBase::Create(3, kFlashEffect, nullptr, kRateBits)) {
    flash->SetParent(nullptr, &mWorldMatrix, EFFECT_LINK_POSITION);
  }
}

void CStageSetGate::FadeStep() {
  // Rebuilt each frame: once a request is cleared, mFading and the sources fall to zero in the
  // next call.
  mFading = 0;
  // A source of 1 stands for mAlphaA, 2 for mAlphaB, 3 for full alpha and 0 for the camera's own
  // value.
  for (uint8_t& s : mSource) s = 0;
  if (mFadeRequest == 0) return;
  if (!KernelAssert(mFadeStep <= 1 && mFadeMode <= SSGATE_FADE_CLOSE, "false", SOURCE, __LINE__)) return;
  mFading = 1;
  const float step = kFadeSpeed * mSpeed;
  switch (mFadeMode) {
    case SSGATE_FADE_OPEN:
      // Step 0 takes one frame for the sound, the flash and the starting alpha; with mSpeed at 1
      // the next 64 frames add 2 each, up to 128.
      if (mFadeStep == 0) {
        mAlphaA = 0.0f;
        DisableDoors();
        Flash(kOpenSound);
        mFadeStep = 1;
      } else {
        mAlphaA += step;
        if (mAlphaA >= kFull) {
          mAlphaA = kFull;
          mFadeRequest = 0;
          // In this mode the door is enabled only once the alpha is full, not while it is still
          // rising.
          EnableDoor(0);
        }
      }
      mSource[0] = mSource[1] = mSource[2] = 1;
      break;
    case SSGATE_FADE_SWITCH:
      if (mFadeStep == 0) {
        mAlphaA = kFull;
        mAlphaB = 0.0f;
        gMseGrm.PlaySe3d(kRoomBank, kOpenSound, mPos, kSoundSet, 0, 0);
        Flash(kCloseSound);
        mFadeStep = 1;
      } else {
        mAlphaA = std::fmax(mAlphaA - step, 0.0f);
        mAlphaB = std::fmin(mAlphaB + step, kFull);
        // With mSpeed at 1 both alphas stand at 64 after 32 frames, and at 0 and 128 after 64,
        // which ends the fade.
        if (mAlphaA <= 0.0f && mAlphaB >= kFull) {
          mFadeRequest = 0;
          mShown = SSGATE_EXIT1;
        }
      }
      mSource[0] = 3;
      mSource[1] = 1;
      mSource[2] = 2;
      break;
    default:
      if (mFadeStep == 0) {
        mAlphaA = kFull;
        DisableDoors();
        Flash(kCloseSound);
        mFadeStep = 1;
      } else {
        // The request is not cleared at alpha 0, so mFading stays 1 and the portal effect remains
        // hidden until a new Start request.
        mAlphaA = std::fmax(mAlphaA - step, 0.0f);
      }
      mSource[0] = mSource[1] = mSource[2] = 1;
      break;
  }
}

void CStageSetGate::SetModelAlpha(int model, int alpha) {
  mModelAlpha[model] = alpha;
  if (alpha < 0) {
    mpDraw[model]->GetModel()->ResetAlphaScm();
  } else {
    mpDraw[model]->GetModel()->SetAlphaScm(alpha, 1);
  }
}

void CStageSetGate::CameraFade() {
  uint8_t near = 0;
  float t = 1.0f;
  // Models 0 and 3 take the first source, model 1 the second, model 2 the third.
  static constexpr int kSourceOf[SSGATE_MODELS] = {0, 1, 2, 0};
  // near is captured by reference, so the value written by UtilCalcCameraFade is the one used.
  // With mAlphaA at 64 and a scale of 0.5, source 1 gives 32.
  auto valueOf = [&](int source, float scale) {
    switch (source) {
      case 1: return static_cast<int>(scale * mAlphaA);
      case 2: return static_cast<int>(scale * mAlphaB);
      case 3: return static_cast<int>(scale * kFull);
      default: return static_cast<int>(near);
    }
  };
  // A camera fade takes over all models: a running fade's alphas are scaled by t, and outside a
  // fade the models take near.
  if (UtilCalcCameraFade(&near, &t, &mPos, kCameraFar, kCameraNear, kCameraAlpha, kCameraAlpha)) {
    for (int m = 0; m < SSGATE_MODELS; ++m) SetModelAlpha(m, valueOf(mSource[kSourceOf[m]], t));
    return;
  }
  for (int m = 0; m < SSGATE_MODELS; ++m) {
    const uint8_t source = mSource[kSourceOf[m]];
    if (mFading == 0) {
      SetModelAlpha(m, -1);
    } else if (source > 0) {
      SetModelAlpha(m, valueOf(source, 1.0f));
    }
  }
}

void CStageSetGate::Move() {
  UpdateSpeed();
  if (mActive == 0) return;
  if (mStep == 0) {
    Setup();
    return;
  }
  if (!KernelAssert(mStep == 1, "false", SOURCE, __LINE__)) return;
  const float step = mSpeed;
  // mFading still holds last frame's value here, as FadeStep runs below. The countdown waits
  // during fades; at a step of 1 its 30 falls below zero on the 31st counted Move, and mSubStep
  // makes the walls and the door come once.
  if (mSubStep == 0 && mFading == 0) {
    mCountdown -= step;
    if (mCountdown < 0.0f) {
      mSubStep = 1;
      SetupCollision();
      if (mShown == SSGATE_EXIT0) EnableDoor(0);
      if (mShown == SSGATE_EXIT1) EnableDoor(1);
    }
  }
  // Has to come before CameraFade, which reads the sources and mFading set here.
  FadeStep();
  CModel* swirl = mpDraw[3]->GetModel();
  swirl->mTimeRate = step;
  // The speeds times the step, which the model scales once more by its time rate.
  swirl->ScrollUvScm(mData.uv[0], mData.uv[1], Vu0FloatToInt(static_cast<float>(mData.uv[2]) * step),
                     Vu0FloatToInt(static_cast<float>(mData.uv[3]) * step));
  CameraFade();
  CEffectBase* portal = GetPortalEffect();
  if (mFading != 0) {
    if (portal != nullptr) portal->mHide = 1;
  } else {
    if (mCollisionSet != 0) mCollision.Update(0, step);
    if (portal != nullptr) portal->mHide = 0;
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetGate::Draw() {
  const bool a = mAlphaA > 0.0f;
  const bool b = mAlphaB > 0.0f;
  switch (mShown) {
    case SSGATE_EXIT0:
      if (a) mpDraw[1]->Draw(&mWorldMatrix);
      break;
    case SSGATE_SWITCHING:
      if (a) mpDraw[1]->Draw(&mWorldMatrix);
      if (b) mpDraw[2]->Draw(&mWorldMatrix);
      break;
    case SSGATE_EXIT1:
      if (b) mpDraw[2]->Draw(&mWorldMatrix);
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  // With both alphas at zero nothing is drawn, models 0 and 3 included.
  if (a || b) {
    mpDraw[0]->Draw(&mWorldMatrix);
    mpDraw[3]->Draw(&mWorldMatrix);
  }
}

void CStageSetGate::OnKillRequest() {
  // The effect is a work of its own and has to be asked to end; the reference is cleared
  // afterwards, since the pointer comes from it.
  if (CEffectBase* portal = GetPortalEffect()) portal->RequestKill();
  mPortal.Clear();
}

void CStageSetGate::OnExit() {
  for (int i = 0; i < SSGATE_MODELS; ++i) {
    CStageSetSetup::FreeCDraw(&mDrawFrame[i], mpDraw[i]);
    mpDraw[i] = nullptr;
  }
  mCollision.ReleaseAll();
}
