// What the organs of the heart's room share.
#include "game/stage/organ/StageSetOrgan.h"

#include <algorithm>
#include <iterator>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/stage/StageSetRead.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"

namespace {

// Helpers that organ actors call with their own collision manager, draw object and placements; the
// only state kept between calls here is inside COrganFlash. OrganBodyCollision ties two spheres to
// the matrices of placements 1 and 2, and OrganBodyStep then moves those placements onto two
// joints each frame before the collision is updated. OrganDraw shows the same draw object until
// OrganRelease frees it and clears the caller's pointer.
constexpr uint32_t kFixedHitMask = 0x330C3;
constexpr uint32_t kClearedHitBits = 0x30000;
// The reaction bytes 0, 0, 8, 24: the camera passes through too.
constexpr uint16_t kBodyOffFlags = SS_OFF_CAMERA_HIT | SS_OFF_WALL_JUMP | SS_OFF_WALL_DASH;
constexpr uint8_t kImmovable = 13;
constexpr float kDifficultyFactor[5] = {2.0f, 1.0f, 0.9f, 0.7f, 0.5f};
constexpr float kFadeFrames = 30.0f;

}  // namespace

void OrganBodyCollision(CCollisionMgr* collision, CActor* owner, uint8_t (*entry)[COLLISION_ENTRY_BYTES],
                        uint8_t (*shape)[COLLISION_SHAPE_BYTES], const float (*spheres)[4], CTransform* place,
                        const FMATRIX** follow) {
  for (int k = 0; k < 2; ++k) {
    SSHitShape sphere;
    sphere.shape = SS_HIT_SPHERE;
    std::copy(std::begin(spheres[k]), std::end(spheres[k]), sphere.value);
    CStageSetSetup::MakeHitShape(shape[k], &sphere);
    entry[k][0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
    entry[k][1] = 0;
    entry[k][2] = static_cast<uint8_t>(k);
    entry[k][3] = 0;
  }
  // Volumes from an earlier call go first, so the body can be set up again.
  collision->ReleaseAll();
  collision->Init(&entry[0][0], 2 * COLLISION_ENTRY_BYTES, &shape[0][0], 2 * COLLISION_SHAPE_BYTES, 4, nullptr, 0,
                  owner, nullptr);
  collision->SetAttackStatus(0);
  collision->NewAttackNo();
  collision->mPushWeight = kImmovable;
  collision->mHitMask = kFixedHitMask;
  for (int k = 0; k < 2; ++k) {
    // place must hold three elements, as index 0 is left to the organ's own placement.
    follow[k] = place[k + 1].GetMatrix();
    CCollision* volume = collision->SetCollision(k, -1, &follow[k], 1);
    if (volume == nullptr) continue;
    // A volume mask of 0x330C3 would become 0x30C3 here; the manager's own mask keeps the two
    // bits.
    volume->mHitMask &= ~kClearedHitBits;
    OrganReactionBytes(volume, kBodyOffFlags);
  }
}

void OrganReactionBytes(CCollision* volume, uint16_t offFlags) {
  volume->mIgnoreBits = offFlags;
  volume->mAttribute = static_cast<uint32_t>(offFlags) << 16;
}

void OrganBodyStep(CCollisionMgr* collision, CDrawBase* draw, CTransform* place, const FMATRIX* joint1,
                   const FMATRIX* joint2, bool started, const int32_t (&uv)[4], float s) {
  const FMATRIX* joints[2] = {joint1, joint2};
  for (int k = 0; k < 2; ++k) {
    const FVECTOR at = OrganTrans(joints[k]);
    place[k + 1].SetTrans(at.x, at.y, at.z);
  }
  // The matrices are computed after the new translations and before the collision update, which
  // would otherwise work with the positions of the frame before. Placement 0 is included because
  // the organ is drawn with its matrix.
  for (int k = 0; k < 3; ++k) place[k].CalcMatrix(0);
  collision->Update(0, s);
  // Until the start the draw object is not touched.
  if (!started) return;
  draw->GetModel()->mTimeRate = s;
  // A negative first value turns the scroll off.
  if (uv[0] >= 0) {
    // A step too large for an integer converts as the hardware does, never undefined.
    draw->ScrollUv(uv[0], uv[1], Vu0FloatToInt(static_cast<float>(uv[2]) * s),
                   Vu0FloatToInt(static_cast<float>(uv[3]) * s));
  }
}

// Only raises request bytes, for the caller to act on. An unknown type asserts under the caller's
// source name, with the organ already active.
void OrganStart(int type, uint8_t* active, uint8_t* startRequest, uint8_t* fightRequest, const char* source) {
  *active = 1;
  switch (type) {
    case 0:
      break;
    case 1:
      *startRequest = 1;
      break;
    case 2:
      *fightRequest = 1;
      break;
    default:
      KernelAssert(false, "false", source, __LINE__);
      break;
  }
}

void OrganDraw(bool active, CDrawBase* draw, const CTransform& place) {
  if (!active || draw == nullptr) return;
  draw->CalcMatrix(place.GetMatrix());
  draw->Draw(place.GetMatrix());
}

void OrganLeave(CNonPlayer* organ, TWorkRef<CUIDCockpit01>* gauge) {
  if (CEnemySetCtrl* sets = OrganEnemySets()) sets->RemoveEnemy(organ);
  gauge->Kill();
}

void OrganRelease(CCollisionMgr* collision, CHeapFrame* frame, CDrawBase** draw) {
  collision->ReleaseAll();
  // The pointer is cleared through its address, so a later OrganDraw returns early.
  CStageSetSetup::FreeCDraw(frame, *draw);
  *draw = nullptr;
}

FVECTOR OrganTrans(const FMATRIX* m) {
  return m != nullptr ? FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f} : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

float OrganDifficultyValue() {
  CGameMediator* m = GetGameMediator();
  if (m == nullptr || m->mpGameW == nullptr || m->mpGameW->mpDifficult == nullptr) return 0.0f;
  return m->mpGameW->mpDifficult->Get();
}

float OrganDifficultyFactor() {
  const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  // The table runs from 2.0 at setting 0 down to 0.5 at setting 4.
  return difficulty >= 0 && difficulty <= 4 ? kDifficultyFactor[difficulty] : 1.0f;
}

CEnemySetCtrl* OrganEnemySets() {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpEnemySetCtrl : nullptr;
}

// May be called while a flash is running: the state goes back to kIn and the flash starts over.
void COrganFlash::Start(CDrawBase* draw, uint32_t rgba) {
  mState = kIn;
  mTimer = 0.0f;
  mColour = rgba;
  draw->GetModel()->StartColorFadeIn(rgba, 1.0f);
}

void COrganFlash::Step(CDrawBase* draw, float s) {
  switch (mState) {
    case kIn:
      mState = kOut;
      // At a step of 1 the timer goes from 30 to 0 in 30 Steps and ends on the next, the 32nd Step
      // after Start.
      mTimer = kFadeFrames;
      draw->GetModel()->FadeOutColor(1.0f / kFadeFrames);
      break;
    case kOut:
      mTimer -= s;
      if (mTimer < 0.0f) {
        mState = kNone;
        draw->GetModel()->StopColorFade();
        // Leaves before UpdateColorFade, as the fade has just been stopped.
        return;
      }
      break;
    default:
      return;
  }
  draw->GetModel()->UpdateColorFade();
}
