// Summoned spikes, and the model frame of the drawn shells.
#include "game/enemy/em029/CEm029Shl00.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Loads and draws the model and shadow of the drawn shells, and runs the spike built on that
// frame. Setup places the spike around or above the player and turns it towards that point; Move
// then takes it through fade-in and waiting (states 0 and 1), accelerating flight (2) and a short
// stay after a hit (3). BeginModel must succeed before the rest of Setup, because Move uses the
// model without testing for it.
constexpr const char* kSource = "game/CEm029Shl00";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;

const CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

bool CEm029ShlModel::SetupModel(int modelItem, int shadowItem) {
  uint32_t textureSize = 0;
  void* textures = PackageItem(mpPackageRec, mPackageSize, 0, &textureSize);
  void* model = PackageItem(mpPackageRec, mPackageSize, static_cast<uint32_t>(modelItem));
  if (!KernelAssert(model != nullptr && mDraw.SetModel(model, textures, textureSize), "model", "game/CEm029Shl", __LINE__)) {
    return false;
  }
  if (shadowItem >= 0) {
    void* shadow = PackageItem(mpPackageRec, mPackageSize, static_cast<uint32_t>(shadowItem));
    if (!KernelAssert(shadow != nullptr && mShadow.Setup(mDraw.GetModel(), shadow), "shadow", "game/CEm029Shl",
                      __LINE__)) {
      return false;
    }
    mShadowSet = true;
    mDraw.GetModel()->SetCalcAlways();  // its shadow follows it while it is hidden
  }
  return true;
}

bool CEm029ShlModel::BeginModel(int modelItem, int shadowItem, int effectNo) {
  // The order matters: the effect is only created once the model is in place, and an empty effect
  // counts as a failure just like a missing model.
  if (!SetupModel(modelItem, shadowItem) || (mEffect = FollowWorld(3, effectNo)).IsEmpty()) {
    RequestKill();
    return false;
  }
  Rotation() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  return true;
}

// The owner is read without a null test, so call this only after CheckOwner has returned one.
void CEm029ShlModel::FollowBrightDraw(const CEm029* owner) {
  if (mDraw.IsModelSet() == 0) return;
  if (owner->mBrightDraw != 0) {
    mDraw.GetModel()->SetOtMode128();
  } else {
    mDraw.GetModel()->SetOtLvObj();
  }
}

void CEm029ShlModel::OnExit() {
  mDraw.Release();
  mShadow.Release();
}

void CEm029ShlModel::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  mDraw.Draw(&mTransform.matrix);
  if (mShadowSet) mShadow.Draw();
}

void CEm029Shl00::Setup() {
  SetIdentity();
  if (!BeginModel(3, 4, 327)) return;
  mState = 0;
  if (!KernelAssert(mType == 0, "false", kSource, 121)) return;
  const CEm029* owner = Owner();
  const CPlayer* player = Player();
  const FVECTOR centre = player != nullptr ? player->mPos : (owner != nullptr ? owner->mPos : mPos);
  const int level = owner != nullptr ? owner->mLevel : 0;
  const int16_t ownerYaw = owner != nullptr ? static_cast<int16_t>(GetEnemyYaw(owner)) : 0;
  const bool odd = (mIndex & 1) != 0;
  // 0x2AAA of the 65536 units in a turn is just under 60 degrees, so indices 0 to 5 make a full
  // ring. Level 0 uses quarter turns instead, which four spikes fill.
  int step = 0x2AAA;
  float height = 100.0f;
  bool above = false;
  switch (level) {
    case 0:
      step = 0x4000;
      height = 200.0f;
      break;
    case 1:
      break;
    case 2:
      height = odd ? 100.0f : 200.0f;
      break;
    default:
      // From level 3 on, indices 6 and up leave the ring and hang 350 directly above the centre;
      // the lower ones alternate between 250 and 50.
      if (mIndex >= 6) {
        above = true;
        height = 350.0f;
      } else {
        height = odd ? 50.0f : 250.0f;
      }
      break;
  }
  FVECTOR offset{0.0f, 0.0f, 0.0f, 1.0f};
  if (!above) {
    const FVECTOR out{0.0f, 0.0f, 300.0f, 1.0f};
    // The cast wraps the sum into one signed turn: with owner yaw 0, index 3 and step 0x4000 the
    // sum is 0xC000, which becomes -0x4000, or -90 degrees.
    const int16_t angle = static_cast<int16_t>(ownerYaw + mIndex * step);
    EmSubRotateVecY(&offset, static_cast<float>(angle) * kTwoPi / 65536.0f, &out);
  }
  mPos = FVECTOR{centre.x + offset.x, centre.y + height, centre.z + offset.z, 1.0f};
  FVECTOR dir{};
  EmSubGetDirAngle(&mPos, &centre, &dir);
  // Indices below 6 have their pitch lowered by 15 degrees, given here in radians.
  if (mIndex < 6) dir.x -= 0.26179937f;
  Rotation() = FVECTOR{dir.x, dir.y, 0.0f, 1.0f};
  // 0.15915495 is one over two pi, so radians become 16-bit units: a quarter turn of 1.5708 gives
  // 16384, or 0x4000.
  SetYaw16(static_cast<int16_t>(static_cast<int32_t>(dir.y * 65536.0f * 0.15915495f + 0.5f)));
  Rotation().x = dir.x;
  SetWorld(1.0f);
  SetupSphere(5, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 0x30441, 2);
}

void CEm029Shl00::Move() {
  CEm029* owner = CheckOwner();
  if (owner == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  FollowBrightDraw(owner);
  if (!KernelAssert(mType == 0, "false", kSource, 174)) return;
  switch (mState) {
    case 0:
      mAlpha = 0.0f;
      // Each index waits 3 frames longer than the one before, so a group launches in sequence:
      // index 0 after 110 frames, index 5 after 125, at a work speed of 1.
      mTimer = static_cast<float>(mIndex) * 3.0f + 110.0f;
      mState = 1;
      [[fallthrough]];
    case 1:
      mAlpha += 2.0f * mSpeed;
      // Once at 64 the alpha passes the limit again on each further step, so the effect is
      // checked, and restarted if it has ended, for the rest of the wait.
      if (mAlpha > 64.0f) {
        mAlpha = 64.0f;
        if (mEffect.IsEmpty()) {
          mEffect = FollowWorld(3, 327);
          if (mEffect.IsEmpty()) {
            RequestKill();
            return;
          }
        }
      }
      mDraw.GetModel()->SetAlpha(static_cast<int>(mAlpha), 1);
      if (EmSubCountDown(mSpeed, &mTimer)) {
        CEffectBase::Create(3, 796, &mTransform.matrix, kRate);
        mDraw.GetModel()->ResetAlpha();
        Velocity() = FVECTOR{0.0f, 0.0f, 30.0f, 1.0f};
        mTimer = 300.0f;
        mState = 2;
      }
      break;
    case 2:
      if ((HitFlags() & 0x30000) != 0) {
        FollowWorld(3, 797);
        UtilPlayEnemySe(78, &mPos, EM029_ENEMY_ID, 0, 1);
        // Releasing the volume and leaving state 2 keep one hit from being handled twice. The
        // shell then lives about 10 more frames without flying on.
        mCollision.ReleaseAll();
        mTimer = 10.0f;
        mState = 3;
      }
      // From the launch speed of 30 this reaches the cap of 60 in 30 frames at a work speed of 1.
      EmSubAddClampMax(&Velocity().z, mSpeed, 60.0f);
      EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
      mPos.w = 1.0f;
      if (TimeUp()) return;
      break;
    case 3:
      if (TimeUp()) return;
      break;
    default:
      break;
  }
  SetWorld(1.0f);
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}
