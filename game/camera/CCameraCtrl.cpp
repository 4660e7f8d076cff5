/*
 * Decides each frame which camera drives the view: the player camera, the boss camera or an area
 * camera built from the room's data. SetAreaData checks that data and keeps pointers into it, so
 * the data must outlive its use here. Update then runs the chain: SelectArea finds the area around
 * the player, ChangeArea prepares a blend or a cut and sets up the camera, and a boss request may
 * override the result. One camera is updated, its view is mixed with the saved one while a blend
 * runs, and the result goes to the current CView.
 */
#include "game/camera/CCameraCtrl.h"

#include <cmath>

#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraPlayer.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneGameMain.h"
#include "game/camera/CameraWorld.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "high/collision/CCollisionCalc.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CCameraCtrl";
// Rooms whose camera areas switch the screen-effect set.
constexpr int kEffectSetRooms[] = {127, 131, 133, 134, 140, 400, 610};
// How far inside its volume a higher-priority area must be to take over.
constexpr float kInnerMargin = 60.0f;

// The volumes follow directly after the parameter block, so a wrong size here would misplace them
// and each later area. Types without a block give 0.
uint32_t BlockBytes(int type) {
  switch (type) {
    case 0:
    case 3: return CAMERA_PAN_BLOCK_BYTES;
    case 1: return CAMERA_RAIL_BLOCK_BYTES;
    case 2: return CAMERA_RAILW_BLOCK_BYTES;
    default: return 0;
  }
}

// Four corners of 16 bytes each come first, and the height follows at byte 64.
SQuadPrism ReadVolume(const uint8_t* v) {
  SQuadPrism prism;
  for (int c = 0; c < 4; ++c) {
    const uint8_t* at = v + 16 * c;
    prism.corner[c] = FVECTOR{ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8), ReadF32LE(at + 12)};
  }
  prism.height = ReadF32LE(v + 64);
  return prism;
}

bool EffectSetRoom(int room) {
  for (int r : kEffectSetRooms) {
    if (r == room) return true;
  }
  return false;
}

}  // namespace

CCameraCtrl::CCameraCtrl() { Init(); }

CCameraCtrl::~CCameraCtrl() { DestroyAreaCamera(); }

void CCameraCtrl::DestroyAreaCamera() {
  if (mpAreaCamera == nullptr) return;
  // mpCurrent is moved off the area camera first, so it doesn't point at a destroyed object.
  if (mpCurrent == mpAreaCamera) mpCurrent = mpPlayerCamera;
  // The camera was built by placement new inside mStorage, so its destructor is called directly;
  // delete would try to free memory that belongs to this object.
  mpAreaCamera->~CCameraRailBase();
  mpAreaCamera = nullptr;
}

template <class T>
CCameraRailBase* CCameraCtrl::Build() {
  // mStorage has room for one camera, so the old one must end before the next is built in its
  // place.
  DestroyAreaCamera();
  return new (mStorage) T();
}

void CCameraCtrl::SetAreaData(const void* data, uint32_t size) {
  mpHeader = static_cast<const uint8_t*>(data);
  mAreaCount = 0;
  // This also clears the disabled flags, so SetAreaDisabled has to be called after the data is
  // set.
  for (SCameraAreaEntry& entry : mArea) entry = SCameraAreaEntry{};
  if (mpHeader == nullptr) return;
  if (!KernelAssert(size >= CAM_AREA_HEADER_BYTES, "false", kSource, __LINE__)) return;
  KernelAssert(mpHeader[4] == 1 && mpHeader[5] == 0, "false", kSource, __LINE__);
  int count = ReadU16LE(mpHeader + 6);
  if (!KernelAssert(count <= CAM_AREA_DATA_MAX, "mpHeader->data_num <= CAM_AREA_DATA_MAX", kSource, __LINE__)) {
    count = CAM_AREA_DATA_MAX;
  }
  // Every area must lie inside the data: header, parameter block and volumes.
  uint64_t at = CAM_AREA_HEADER_BYTES;
  // Entries are gathered in a local list and copied once all have passed. A bad area in the middle
  // leaves the count at 0 instead of half a list.
  SCameraAreaEntry entries[CAM_AREA_DATA_MAX];
  for (int i = 0; i < count; ++i) {
    // The fixed header must fit before its type and volume count are read, because the full size
    // depends on them.
    if (at + CAM_AREA_BYTES > size) return static_cast<void>(KernelAssert(false, "false", kSource, __LINE__));
    const uint8_t* header = mpHeader + at;
    const uint64_t block = BlockBytes(header[1]);
    const uint64_t volumes = uint64_t{header[20]} * CAM_AREA_VOLUME_BYTES;
    if (at + CAM_AREA_BYTES + block + volumes > size) {
      return static_cast<void>(KernelAssert(false, "false", kSource, __LINE__));
    }
    entries[i].header = header;
    entries[i].param = header + CAM_AREA_BYTES;
    entries[i].volumes = header + CAM_AREA_BYTES + block;
    at += CAM_AREA_BYTES + block + volumes;
  }
  for (int i = 0; i < count; ++i) mArea[i] = entries[i];
  mAreaCount = count;
}

void CCameraCtrl::SetAreaDisabled(int area, uint8_t disabled) {
  if (area >= 0 && area < CAM_AREA_DATA_MAX) mArea[area].disabled = disabled;
}

void CCameraCtrl::Start(uint8_t defaultShadowMode) {
  KernelAssert(GetGameMediator() != nullptr, "GMED", kSource, __LINE__);
  gBossCameraRequest.mode = 0;
  gBossCameraRequest.subStep = 0;
  gBossCameraRequest.changed = 0;
  // With no area recorded, the first one found counts as a change and gets its camera.
  mChosen = mPrevious = mSetup = CAM_AREA_NONE;
  mBlendLength = 0;
  DestroyAreaCamera();
  mpCurrent = mpPlayerCamera;
  mDefaultShadow = defaultShadowMode;
  if (CPlayer* player = CameraPlayer()) player->SetShadowMode(defaultShadowMode);
}

int CCameraCtrl::GetAreaShadowMode() const {
  if (mChosen == CAM_AREA_NONE || mChosen >= mAreaCount) return mDefaultShadow;
  const int shadow = mArea[mChosen].header[2];
  // The byte holds the mode plus one, so 3 means mode 2, and 0 leaves the default.
  return shadow != 0 ? shadow - 1 : mDefaultShadow;
}

int CCameraCtrl::FindVolume(int area, const FVECTOR& point) const {
  const SCameraAreaEntry& entry = mArea[area];
  const int count = entry.header[20];
  for (int v = 0; v < count; ++v) {
    const SQuadPrism prism = ReadVolume(entry.volumes + v * CAM_AREA_VOLUME_BYTES);
    if (gCollisionCalc.IsPointInQuadPrism(&point, &prism)) return v;
  }
  return -1;
}

bool CCameraCtrl::InsideInner(int area, int volume, const FVECTOR& point) const {
  SQuadPrism prism = ReadVolume(mArea[area].volumes + volume * CAM_AREA_VOLUME_BYTES);
  const FVECTOR* c = prism.corner;
  // Twice the area of the triangle of corners 1 and 2 and the midpoint of corners 0 and 3.
  const float a = 0.5f * (c[3].x + c[0].x) * (c[1].z - c[2].z) + (c[1].x * c[2].z - c[2].x * c[1].z) -
                  0.5f * (c[3].z + c[0].z) * (c[1].x - c[2].x);
  const float s = std::sqrt(std::fabs(a));
  // Ends degenerate volumes before the division by s; the negated test catches NaN as well.
  if (!(s > 0.0f)) return false;
  // The corners are pulled toward the centre in x and z. With s = 240 the factor is 0.75, so each
  // corner keeps three quarters of its distance; the height isn't changed.
  const float u = (s - kInnerMargin) / s;
  const float cx = (c[0].x + c[1].x + c[2].x + c[3].x) * 0.25f;
  const float cz = (c[0].z + c[1].z + c[2].z + c[3].z) * 0.25f;
  for (FVECTOR& corner : prism.corner) {
    corner.x = cx + (corner.x - cx) * u;
    corner.z = cz + (corner.z - cz) * u;
  }
  return gCollisionCalc.IsPointInQuadPrism(&point, &prism);
}

bool CCameraCtrl::ConditionMet() const {
  const CPlayer* player = CameraPlayer();
  return player != nullptr && player->GetTransformedFlag() != 0 && player->mHoverRequest == 1;
}

void CCameraCtrl::SelectArea() {
  FVECTOR player{0.0f, 0.0f, 0.0f, 1.0f};
  const bool hasPlayer = CameraPlayerPos(&player);
  const uint8_t prev = mChosen;
  mPrevious = prev;
  mChosen = CAM_AREA_NONE;
  if (!hasPlayer) return;
  // 256 marks that nothing is chosen yet. Smaller numbers are the higher priorities.
  int best = 256;
  bool kept = false;
  const bool condition = ConditionMet();
  // The previous area is tried first and stays while the player is inside it, so the camera
  // doesn't flip where areas overlap.
  if (prev != CAM_AREA_NONE && prev < mAreaCount && mArea[prev].disabled == 0 && (!Conditional(prev) || condition)) {
    if (FindVolume(prev, player) >= 0) {
      mChosen = prev;
      kept = true;
      best = Priority(prev);
    }
  }
  for (int i = 0; i < mAreaCount; ++i) {
    if (mArea[i].disabled != 0 || i == mPrevious) continue;
    const int volume = FindVolume(i, player);
    if (volume < 0) continue;
    const bool chosenConditional = mChosen != CAM_AREA_NONE && Conditional(mChosen);
    // A conditional area ignores priorities: while the condition holds it replaces the choice,
    // unless the kept area is conditional too. Ordinary areas can't displace it afterwards.
    if (Conditional(i)) {
      if (!condition || (kept && chosenConditional)) continue;
      mChosen = static_cast<uint8_t>(i);
      best = Priority(i);
      continue;
    }
    const int p = Priority(i);
    bool take = false;
    if (p == best) {
      take = !chosenConditional && !kept && i <= mChosen;
    } else if (p < best) {
      // A higher priority alone isn't enough once something is chosen; the player must also be
      // well inside the new volume. This keeps the choice steady at its edge.
      take = !chosenConditional && (best == 256 || InsideInner(i, volume, player));
    }
    if (take) {
      mChosen = static_cast<uint8_t>(i);
      best = p;
    }
  }
}

void CCameraCtrl::SetupAreaCamera(bool force) {
  if (mChosen == CAM_AREA_NONE) {
    // Outside all areas the last camera keeps running and its area is remembered. Coming back to
    // that same area then finds mChosen == old and carries on without a rebuild.
    mSetup = mPrevious;
    return;
  }
  const uint8_t old = mSetup;
  mSetup = CAM_AREA_NONE;
  if (mChosen == old) return;
  const SCameraAreaEntry& area = mArea[mChosen];
  if (EffectSetRoom(GetRoomNo())) {
    const int set = area.header[60];
    const int previousSet = mPrevious != CAM_AREA_NONE ? mArea[mPrevious].header[60] : CAM_AREA_NONE;
    CGameMediator* mediator = GetGameMediator();
    if (set != previousSet && mediator != nullptr && mediator->mpScene != nullptr) mediator->mpScene->SetEffectSet(set);
  }
  const int type = area.header[1];
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3: {
      CCameraRailBase* camera = type == 0   ? Build<CCameraPan>()
                                : type == 1 ? Build<CCameraRail>()
                                : type == 2 ? Build<CCameraRailW>()
                                            : Build<CCameraRel>();
      mpAreaCamera = camera;
      if (!camera->Setup(area.param)) {
        // A block the camera cannot use: the player camera stands in.
        DestroyAreaCamera();
        mpCurrent = mpPlayerCamera;
        return;
      }
      mpCurrent = camera;
      return;
    }
    case 4: {
      DestroyAreaCamera();
      mpCurrent = mpPlayerCamera;
      const bool fromType4 = mPrevious != CAM_AREA_NONE && Type(mPrevious) == 4;
      // Between two type 4 areas the player camera is already in charge and isn't reset. A forced
      // setup, as after a boss mode, resets it toward the eye last shown.
      if ((force || !fromType4) && mpPlayerCamera != nullptr) {
        const FVECTOR eye = mEye;
        mpPlayerCamera->ResetToward(&eye);
      }
      return;
    }
    case 5:
      DestroyAreaCamera();
      mpCurrent = mpPlayerCamera;
      return;
    default:
      return;
  }
}

void CCameraCtrl::ChangeArea() {
  mBlendLength = 0;
  if (mChosen != CAM_AREA_NONE) {
    // Each pair holds a previous area and a blend length in frames. The first match with a length
    // above 0 counts; with none the length stays 0 and the change is a cut.
    const uint8_t* pairs = mArea[mChosen].header + 21;
    for (int i = 0; i < CAM_AREA_BLEND_PAIRS; ++i) {
      if (pairs[2 * i] == mPrevious && pairs[2 * i + 1] != 0) {
        mBlendLength = pairs[2 * i + 1];
        break;
      }
    }
  }
  if (mBlendLength > 0) {
    mBlendCount = mBlendLength - 1;
    const CView* view = CView::GetCurrent();
    // The blend starts from the camera bound to the view, which may be another one than this;
    // without one, this camera's own values serve.
    const CCamera* bound = view != nullptr && view->GetCamera() != nullptr ? view->GetCamera() : this;
    mSavedFov = bound->mFov;
    mSavedRoll = bound->mRoll;
    mSavedEye = bound->mEye;
    mSavedTarget = bound->mTarget;
  }
  SetupAreaCamera(false);
  CPlayer* player = CameraPlayer();
  if (mBlendLength == 0 && player != nullptr) {
    // A cut: the stick keeps its old camera reference until it turns.
    player->HoldInputYaw();
    // So does the second player's, while the main player has one (the double or the partner).
    if (!player->mSplitPlayer.IsEmpty()) {
      if (CPlayer* second = CameraPlayer(true)) second->HoldInputYaw();
    }
  }
  if (player != nullptr) player->SetShadowMode(GetAreaShadowMode());
}

void CCameraCtrl::Update() {
  SelectArea();
  if (mChosen != mPrevious) ChangeArea();

  BossCameraRequest& request = gBossCameraRequest;
  const auto mode = static_cast<int8_t>(request.mode);
  if (mode > 0) {
    // This runs after the area change, so a boss mode wins over an area entered in the same frame.
    // The area camera is gone then, which is why the release sets it up again.
    DestroyAreaCamera();
    mpCurrent = mpBossCamera;
  } else if (mode == CAM_BOSS_RELEASE) {
    SetupAreaCamera(true);
    request.mode = 0;
  }

  if (mpAreaCamera != nullptr) {
    mpAreaCamera->Update();
  } else if (mpCurrent != nullptr && mpCurrent == mpBossCamera) {
    mpBossCamera->Update();
  } else if (mpPlayerCamera != nullptr) {
    mpPlayerCamera->Update();
  }

  const CCamera* current = mpCurrent != nullptr ? mpCurrent : this;
  if (mBlendLength <= 0) {
    mFov = current->mFov;
    mRoll = current->mRoll;
    mEye = current->mEye;
    mTarget = current->mTarget;
  } else {
    // The old view's weight is the square of the remaining share. With length 30 it starts at
    // (29/30)^2 = 0.93, is 0.25 at count 15, and fades out gently.
    const float k = static_cast<float>(mBlendCount) / static_cast<float>(mBlendLength);
    const float t = k * k;
    for (int i = 0; i < 4; ++i) {
      mEye[i] = mSavedEye[i] * t + current->mEye[i] * (1.0f - t);
      mTarget[i] = mSavedTarget[i] * t + current->mTarget[i] * (1.0f - t);
    }
    mFov = (1.0f - t) * current->mFov + t * mSavedFov;
    mRoll = (1.0f - t) * current->mRoll + t * mSavedRoll;
    // Setting the length to 0 ends the blend, and the next frame copies the current camera
    // unmixed.
    if (--mBlendCount <= 0) mBlendLength = 0;
  }
  CalcMatrix();
  if (CView* view = CView::GetCurrent()) {
    view->SetFov(mFov);
    view->SetCamera(this);
  }
}
