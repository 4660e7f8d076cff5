// The launch pad.
#include "game/stage/passage/CStageSetCatapult.h"

#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Builds a pad from a script block and asks the first player to launch while that player's
// position is inside a thin volume at the top of the pad's box. Create works out the world matrix,
// the push volume and the trigger once, so Move only updates the collision, tests the position and
// asks for drawing. Factory reads the parameters and hands them to Create, and OnExit gives back
// the model and the collision.
constexpr char SOURCE[] = "game/CStageSetCatapult";
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr float kBandBelowTop = 5.0f;
constexpr float kBandHeight = 10.0f;

}  // namespace

CStageSet* CStageSetCatapult::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSHitShape hit;
  SSHitAttr attr;
  // The readers are tried in turn and the first that knows the key takes its values; a key that
  // none of them knows gives false.
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    return CStageSetSetup::ReadModelParam(&model, key, scan) || CStageSetSetup::ReadHitShape(&hit, key, scan) ||
           CStageSetSetup::ReadHitAttr(&attr, key, scan);
  });
  if (!read) return nullptr;
  CStageSetCatapult* set = Create(packages, model, hit, attr);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetCatapult::CStageSetCatapult() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetCatapult::~CStageSetCatapult() = default;

CStageSetCatapult* CStageSetCatapult::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                             const SSHitShape& hit, const SSHitAttr& attr) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t size = 0;
  // The model file is looked up before a work is pulled, so a missing one leaves nothing to undo.
  uint8_t* file = packages.ModelItem(model.model != 255 ? model.model : -1, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetCatapult* set = pull.Start<CStageSetCatapult>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End() ||
      !StageSetAttachModel(set, &set->mDrawFrame, &set->mpDraw, file, size, packages)) {
    return nullptr;
  }
  StageSetApplyLook(set->mpDraw, model);
  // Turned about the vertical axis only, then placed; no scale.
  Vu0UnitMatrix(&set->mWorldMatrix);
  // rot.y is used in radians here, while the hit box's own turn is in degrees and is converted
  // below.
  Vu0RotMatrixY(&set->mWorldMatrix, &set->mWorldMatrix, model.rot.y);
  set->mWorldMatrix.m[3][0] = model.pos.x;
  set->mWorldMatrix.m[3][1] = model.pos.y;
  set->mWorldMatrix.m[3][2] = model.pos.z;
  set->mPos = FVECTOR{model.pos.x, model.pos.y, model.pos.z, 1.0f};

  // The trigger below reads the values as a box: centre in 0 to 2, half sizes in 3 to 5.
  KernelAssert(hit.shape == SS_HIT_BOX, "pParam->hit.shape == 1", SOURCE, __LINE__);
  CStageSetSetup::MakeHitShape(set->mShape, &hit);
  set->mEntry[0] = COLLISION_ENTRY_PUSH;
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  set->mMatrices[0] = &set->mWorldMatrix;
  StageSetBodyVolume(c.SetCollision(0, -1, set->mMatrices, 1), attr.hitMask, attr.offFlags, attr.material);
  set->mMaterial = attr.material;

  // The trigger: the box's top face turned by the box's and the set's turn, a band 10 high
  // from 5 below the top.
  const float theta = Vu0WrapAngle(hit.rot[1] * kDegToRad + model.rot.y);
  const float c0 = std::cos(theta);
  const float s0 = std::sin(theta);
  const float* v = hit.value;
  const float sx = v[3], sy = v[4], sz = v[5];
  // With a half height of 20 the corners lie 15 above the box's centre and the band reaches up to
  // 25.
  const float h = sy - kBandBelowTop;
  // For a quarter turn with sx 50 and sz 30 the offsets are (-30, 50), (30, 50), (30, -50) and
  // (-30, -50), in order round the rim.
  const float corners[4][2] = {{c0 * sx - s0 * sz, s0 * sx + c0 * sz},
                               {c0 * sx + s0 * sz, s0 * sx - c0 * sz},
                               {-c0 * sx + s0 * sz, -s0 * sx - c0 * sz},
                               {-c0 * sx - s0 * sz, -s0 * sx + c0 * sz}};
  for (int i = 0; i < 4; ++i) {
    set->mTrigger.corner[i] = FVECTOR{corners[i][0] + v[0] + model.pos.x, h + v[1] + model.pos.y,
                                      corners[i][1] + v[2] + model.pos.z, 1.0f};
  }
  set->mTrigger.height = kBandHeight;
  set->mState = 0;
  set->mActive = 1;
  set->Register();
  return set;
}

void CStageSetCatapult::Move() {
  if (mActive == 0) return;
  UpdateSpeed();
  if (mState == 0) mState = 1;
  mCollision.Update(0, 1.0f);
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
  // The request is repeated each frame the player stays inside.
  if (player != nullptr && gCollisionCalc.IsPointInQuadPrism(&player->mPos, &mTrigger)) player->RequestLaunch();
  // An inactive pad has returned above, so it asks for no drawing.
  CWorkTrans::RequestDraw(this);
}

void CStageSetCatapult::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetCatapult::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  // Draw tests this pointer, so it is cleared once the object is freed.
  mpDraw = nullptr;
  mCollision.ReleaseAll();
}
