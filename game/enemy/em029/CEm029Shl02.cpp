// Lobbed bombs.
#include "game/enemy/em029/CEm029Shl02.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Launches a bomb from the base point with a forward speed worked out from the distance to the
// player, then flies it under gravity until it explodes. The type decides how a group of bombs is
// spread, and Setup ends the shell early when a launch is not allowed. Move has a launch step
// (state 0), flight (1) and a short wait after the explosion (2). Each frame the flight state
// raises the flags that let the end of Move update the volume and request drawing.
constexpr const char* kSource = "game/CEm029Shl02";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;
constexpr int kBlockedAction = 44;

const CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

float Radians(int angle) { return static_cast<float>(angle) * kTwoPi / 65536.0f; }

}  // namespace

void CEm029Shl02::Setup() {
  SetIdentity();
  CEm029* owner = Owner();
  const CPlayer* player = Player();
  const bool difficulty4 = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4;
  // No bomb while the player stands on the boss or the cart, nor (but on the hardest difficulty)
  // while the boss is off screen or the player cannot be stopped.
  if (owner == nullptr || owner->mAboveBits != 0 ||
      (!difficulty4 && (!owner->IsOnScreen() || (player != nullptr && player->GetActionKind() == kBlockedAction)))) {
    RequestKill();
    return;
  }
  if (!BeginModel(7, -1, 327)) return;
  mHoming = 0;
  const int16_t ownerYaw = static_cast<int16_t>(GetEnemyYaw(owner));
  const FVECTOR local{0.0f, 60.0f, 150.0f, 1.0f};
  FVECTOR offset{};
  EmSubRotateVecY(&offset, Radians(ownerYaw), &local);
  const FVECTOR base = BasePoint();
  mPos = FVECTOR{base.x + offset.x, base.y + offset.y, base.z + offset.z, 1.0f};
  Velocity() = FVECTOR{0.0f, 30.0f, 20.0f, 1.0f};
  const FVECTOR target = player != nullptr ? player->mPos : owner->mPos;
  const float dx = target.x - mPos.x, dy = target.y - mPos.y, dz = target.z - mPos.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  const int16_t toPlayer = UtilCalcRotYToTarget(&target, &mPos);
  int16_t yaw = toPlayer;
  bool sound = true;
  switch (mType) {
    case 0:
      // Dividing the distance by a frame count gives the speed: 1700 away at index 0 is 1700 / 85
      // = 20 a frame. Higher indices divide by less and so fly faster, and a target nearer than
      // 1000 is treated as 1000 away.
      Velocity().z = std::clamp(d, 1000.0f, 4000.0f) / (85.0f - 2.0f * static_cast<float>(mIndex));
      // 0x222 units is about 3 degrees, so indices 0, 1 and 2 go 3 degrees to one side, straight
      // on, and 3 degrees to the other, then the pattern repeats.
      yaw = static_cast<int16_t>(toPlayer + (mIndex % 3) * 0x222 - 0x222);
      break;
    case 1: {
      Velocity().z = d / (gMtRandom.GetFloat() * 20.0f + 65.0f);
      // Index 5 aims at the player itself; the others aim 300 away from it, 60 degrees apart by
      // index. Only a homing bomb uses this offset.
      if (mIndex == 5) {
        mAimOffset = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      } else {
        const FVECTOR out{0.0f, 0.0f, 300.0f, 1.0f};
        EmSubRotateVecY(&mAimOffset, static_cast<float>(mIndex) * 60.0f * 0.017453292f, &out);
        mAimOffset.w = 1.0f;
      }
      const int level = owner->mLevel;
      // The level sets how many bombs steer: all at level 3, the even indices at level 2, index 4
      // alone at level 1, and none at other levels.
      mHoming = level == 3 || (level == 2 && mIndex % 2 == 0) || (level == 1 && mIndex == 4) ? 1 : 0;
      break;
    }
    case 2: {
      // The index packs two numbers, the group above the low four bits and the place within them.
      // 0x12 is group 1, place 2: the divisor is 80 - 4 = 76 and the yaw is turned by 0x800 -
      // 0x400 = 0x400, about 5.6 degrees.
      const int group = mIndex >> 4;
      const int place = mIndex & 0xF;
      if (group >= 0 && group <= 2) {
        const float b = 85.0f - 5.0f * static_cast<float>(group);
        Velocity().z = std::clamp(d, 1000.0f, 4000.0f) / (b - 2.0f * static_cast<float>(place));
      }
      yaw = static_cast<int16_t>(toPlayer + place * 0x400 - 0x400);
      // One launch sound serves the whole group, played by its first bomb.
      sound = place == 0;
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 190);
      sound = false;
      break;
  }
  Rotation().y = Radians(yaw);
  if (sound) UtilPlayEnemySe(77, &mPos, EM029_ENEMY_ID, 0, 1);
  SetupSphere(5, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 25.0f, 0x30041, 3);
  mTimer = 0.0f;
  mState = 0;
  mFrameFlags = 0;
  SetWorld(1.0f);
}

void CEm029Shl02::Move() {
  CEm029* owner = CheckOwner();
  if (owner == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  FollowBrightDraw(owner);
  // Bit 1 lets the volume update and bit 2 lets the bomb be drawn. Clearing both here means that a
  // state which does not set them, such as the wait after the explosion, does neither.
  mFrameFlags = 0;
  if (!KernelAssert(mType <= 2, "false", kSource, 260)) return;
  switch (mState) {
    case 0:
      CEffectBase::Create(3, 585, &mTransform.matrix, kRate);
      mTimer = 200.0f;
      mState = 1;
      [[fallthrough]];
    case 1: {
      mFrameFlags |= 3;
      const uint32_t hit = HitFlags();
      // The 0x20000 result counts only while the bomb is falling, so a contact during the climb
      // does not set it off; 0x40 does so at any moment.
      if (((hit & 0x20000) != 0 && Velocity().y < 0.0f) || (hit & 0x40) != 0) {
        UtilPlayEnemySe(75, &mPos, EM029_ENEMY_ID, 0, 1);
        CEffectBase::Create(3, 822, &mTransform.matrix, kRate);
        // The flags were already raised this frame, so the volume updates once with the wider
        // radius at the end of Move. State 2 raises none, which keeps the blast from acting again.
        SetRadius(100.0f);
        mEffect.Kill();
        Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        mTimer = 30.0f;
        mState = 2;
        break;
      }
      // The timer starts at 200, so steering stops after about 40 frames at a work speed of 1.
      if (mHoming == 1 && mTimer > 160.0f) {
        if (const CPlayer* player = Player()) {
          const FVECTOR aim{player->mPos.x + mAimOffset.x, player->mPos.y + mAimOffset.y,
                            player->mPos.z + mAimOffset.z, 1.0f};
          int16_t yaw = static_cast<int16_t>(GetEnemyYaw(this));
          // The 16-bit cast makes the difference the shorter way round: from 0x7000 to 0x9000 it
          // is +0x2000. The step of 182 units is about one degree.
          int16_t rest = static_cast<int16_t>(UtilCalcRotYToTarget(&aim, &mPos) - yaw);
          UtilStepAngle(&yaw, &rest, 182);
          SetYaw16(yaw);
        }
      }
      if (TimeUp()) return;
      // The climb starts at 30 and loses 1 a frame, so the bomb turns downwards after about 30
      // frames at a work speed of 1.
      EmSubAddFloat(&Velocity().y, -1.0f * mSpeed);
      // The flight keeps its heading; the pitch only shows the path.
      const FVECTOR old = mPos;
      Rotation().x = 0.0f;
      EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
      FVECTOR dir{};
      EmSubGetDirAngle(&old, &mPos, &dir);
      Rotation().x = dir.x;
      break;
    }
    case 2:
      if (TimeUp()) return;
      break;
    default:
      break;
  }
  SetWorld(1.0f);
  if ((mFrameFlags & 1) != 0) mCollision.Update(0, 1.0f);
  if ((mFrameFlags & 2) != 0) CWorkTrans::RequestDraw(this);
}
