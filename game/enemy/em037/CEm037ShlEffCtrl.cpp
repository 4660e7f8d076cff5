// The muzzle glow of the final boss's shot controllers.
#include "game/enemy/em037/CEm037ShlEffCtrl.h"

#include "game/enemy/em037/CEm037.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {
// Shows a looping glow at a fixed point and turns it to the camera on every running Move. mBase
// holds the place and mBillboard the matrix handed to the effects, so a controller that moves the
// base moves the glow on the next FaceCamera. mTimer is first the start delay, then the life, then
// a five-frame wait after End, during which the loop still runs.
constexpr const char* kSource = "game/CEm037ShlEffCtrl";
}  // namespace

CEm037ShlEffCtrl::CEm037ShlEffCtrl() {
  Vu0UnitMatrix(&mBase);
  Vu0UnitMatrix(&mBillboard);
}

CEm037ShlEffCtrl* CEm037ShlEffCtrl::Create(CEm037* owner, const FMATRIX* m, float life, float delay, uint8_t side) {
  CWorkPull pull;
  CEm037ShlEffCtrl* glow = pull.Start<CEm037ShlEffCtrl>(EM037_SHELL_WORK_LIST);
  if (glow == nullptr || !pull.End()) return nullptr;
  glow->mBoss = owner;
  glow->mLife = life;
  glow->mTimer = delay;
  // Without a matrix both stay at the unit matrix from the constructor, which puts the glow at the
  // origin.
  if (m != nullptr) glow->mBase = glow->mBillboard = *m;
  glow->mSide = side;
  return glow;
}

void CEm037ShlEffCtrl::PreMove() {
  CEm037Shell::PreMove();
  if (mLoop.IsOver()) mLoop.Clear();
}

void CEm037ShlEffCtrl::OnKillRequest() {
  mLoop.Kill();
}

void CEm037ShlEffCtrl::Setup() {
  mTimer -= mSpeed;
  // The test is strict, so a delay of 0 starts the glow on the first Move with a speed above 0,
  // and a delay of 10 at speed 1 on the 11th.
  if (!(mTimer < 0.0f)) return;
  mStep[0] = 1;
  mBillboard = Em037Billboard(FVECTOR{mBase.m[3][0], mBase.m[3][1], mBase.m[3][2], 1.0f});
  if (CEffectBase* e = Effect(975, nullptr)) e->SetParent(nullptr, &mBillboard, 0);
  CEffectBase* loop = Effect(1007, nullptr);
  mLoop = loop;
  // The one-shot effect and the loop are checked separately; if either could not be made, the glow
  // still runs its timer and sounds.
  if (loop != nullptr) {
    loop->SetParent(nullptr, &mBillboard, 0);
    loop->mEndFlag = 1;
  }
  mTimer = mLife;
  Sound(42, FVECTOR{mBillboard.m[3][0], mBillboard.m[3][1], mBillboard.m[3][2], 1.0f});
}

void CEm037ShlEffCtrl::FaceCamera() {
  // This comes first because it writes the position row that toCamera reads below; it is also the
  // result that stands when there is no current view.
  mBillboard = Em037Billboard(FVECTOR{mBase.m[3][0], mBase.m[3][1], mBase.m[3][2], 1.0f});
  const CView* view = CView::GetCurrent();
  if (view == nullptr) return;
  // Rebuilt orthonormal: Y from the camera's down row, Z towards the camera.
  const FMATRIX& inverse = *view->GetViewWorld();
  FVECTOR up{-inverse.m[1][0], -inverse.m[1][1], -inverse.m[1][2], 0.0f};
  FVECTOR toCamera{inverse.m[3][0] - mBillboard.m[3][0], inverse.m[3][1] - mBillboard.m[3][1],
                   inverse.m[3][2] - mBillboard.m[3][2], 0.0f};
  Vu0AxisMatrixYZ(&mBillboard, &up, &toCamera);
}

void CEm037ShlEffCtrl::End() {
  mStep[0] = 2;
  mTimer = 5.0f;
  Effect(1008, &mBase);
  Sound(43, FVECTOR{mBillboard.m[3][0], mBillboard.m[3][1], mBillboard.m[3][2], 1.0f});
}

void CEm037ShlEffCtrl::Flash() { Effect(1050, &mBillboard); }

void CEm037ShlEffCtrl::Move() {
  switch (mStep[0]) {
    case 0:
      UpdateSpeed();
      Setup();
      break;
    case 1:
      UpdateSpeed();
      // The dying test comes before the timer, so this way out never reaches End and its closing
      // effect and sound.
      if (OwnerDying()) {
        RequestKill();
        break;
      }
      FaceCamera();
      mTimer -= mSpeed;
      // End moves to step 2, so the closing effect plays once even though mTimer or the owner
      // would still meet this test later.
      if (mTimer < 0.0f || Owner() == nullptr) End();
      break;
    case 2:
      UpdateSpeed();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        OnKillRequest();
        RequestKill();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 98);
      break;
  }
}
