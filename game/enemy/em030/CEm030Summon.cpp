// The pendulum-weight boss's weights: the summon slots, where a weight appears, and the
// summoning action that walks to the far side of the room, stamps, drops weights and strikes them.
#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em030/CEm030Shl01.h"
#include "game/player/CPlayer.h"
#include "high/work/CPadVibe.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Keeps the boss's pendulum weights in the slots of mpWeights and runs the summoning action on top
// of them. The numbers of usable slots and of stamps both follow mLevel, clamped to 0 to 3.
// ActSummon is a step machine in CWork::mStep[1]: walk to a far point, turn to the room centre,
// stamp, then chase and strike weights, with a short rest at the end. SummonWeight fills the first
// free slot and FindNearestWeight picks the weight to strike. A failed summon or a chase without a
// weight goes straight to the rest.
constexpr const char* kSource = "game/CEm030";
constexpr int kUsableSlots[4] = {2, 3, 4, 5};
constexpr int kStamps[4] = {3, 4, 5, 5};
constexpr int SUMMON_WEIGHT_STAMP_MIN = 3;
constexpr FVECTOR kFarPoint[2] = {{2400.0f, 32.0f, 1500.0f, 1.0f}, {3500.0f, 32.0f, 3600.0f, 1.0f}};
constexpr FVECTOR kRoomCentre{2900.0f, 0.0f, 2850.0f, 1.0f};

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float x = a.x - b.x;
  const float y = a.y - b.y;
  const float z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

int CEm030::CountFreeWeightSlots() const {
  // Only null slots count as free, so a weight that is already gone holds its slot until
  // ForgetWeight clears it. Level 0 may use 2 slots, level 3 may use 5.
  int free = 0;
  for (int i = 0; i < kUsableSlots[std::clamp(mLevel, 0, 3)]; ++i) {
    if (mpWeights[i] == nullptr) ++free;
  }
  return free;
}

CEm030Shl01* CEm030::FindNearestWeight() const {
  CEm030Shl01* nearest = nullptr;
  float best = 1000000.0f;
  for (CEm030Shl01* weight : mpWeights) {
    if (weight == nullptr || weight->IsGone()) continue;
    const float d = Distance(weight->mPos, mPos);
    if (d < best) {
      best = d;
      nearest = weight;
    }
  }
  return nearest;
}

void CEm030::ForgetWeight(const CEm030Shl01* weight) {
  for (CEm030Shl01*& slot : mpWeights) {
    if (slot == weight) slot = nullptr;
  }
}

bool CEm030::SummonWeight(int type) {
  int slot = -1;
  for (int i = 0; i < kUsableSlots[std::clamp(mLevel, 0, 3)]; ++i) {
    if (mpWeights[i] == nullptr) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return false;
  if (slot > 5) {
    KernelAssert(false, "false", kSource, 4260);
    slot = 5;
  }
  CPlayer* player = Em030Player();
  // Without a player the boss's own position is used, and all three types then place the weight
  // straight above the boss.
  const FVECTOR p = player != nullptr ? player->mPos : mPos;
  FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  switch (type) {
    case 0:
      at = FVECTOR{p.x, mPos.y + 1800.0f, p.z, 1.0f};
      break;
    case 1:
      at = FVECTOR{(p.x + mPos.x) * 0.5f, mPos.y + 1800.0f, (p.z + mPos.z) * 0.5f, 1.0f};
      break;
    case 2: {
      float dx = p.x - mPos.x;
      float dz = p.z - mPos.z;
      const float length = std::sqrt(dx * dx + dz * dz);
      // The guard avoids a division by zero when the player has exactly the boss's x and z.
      // Otherwise the weight goes 400 units toward the player: with the player 1000 units away
      // along +z, it hangs at mPos.z + 400.
      if (length > 0.0f) {
        dx /= length;
        dz /= length;
      }
      at = FVECTOR{mPos.x + 400.0f * dx, mPos.y + 1800.0f, mPos.z + 400.0f * dz, 1.0f};
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 4308);
      break;
  }
  SEm030WeightItems items{};
  constexpr int kItems[5] = {EM030_ITEM_WEIGHT_BROKEN, EM030_ITEM_WEIGHT_MODEL, EM030_ITEM_WEIGHT_CHAIN,
                             EM030_ITEM_WEIGHT_TEXTURES, EM030_ITEM_WEIGHT_MOTION};
  for (int i = 0; i < 5; ++i) {
    items.item[i] = mpItem[kItems[i]];
    items.size[i] = mItemSize[kItems[i]];
  }
  CEm030Shl01* weight = CEm030Shl01::Create(&at, items, this, 60.0f);
  mpWeights[slot] = weight;
  if (weight == nullptr) return false;
  gMseGrm.PlayEnemySe3d(20, mPos, 30, 0);
  return true;
}

void CEm030::ActSummon() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      // The target is the point in the other half of the room: at z 3000 the boss heads for the
      // one at z 1500.
      mTarget = mPos.z > 2850.0f ? 0 : 1;
      mArrived = 0;
      mTimer = 0.0f;
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1: {
      mTimer += mFrameStep;
      if (!mBodyTable[0].IsLoop()) MoveByMotion(mFacing);
      const FVECTOR& target = kFarPoint[mTarget];
      if (mTimer >= 110.0f) {
        int16_t rest = static_cast<int16_t>(UtilCalcRotYToTarget(&target, &mPos) - mFacing);
        const float step = IsWallAhead() ? 3641.0f : 364.0f;
        UtilStepAngle(&mFacing, &rest, static_cast<int16_t>(step * mFrameStep));
      }
      // mArrived stays set once reached, because the change of step also waits for the walk
      // table's trigger and the boss may leave the 400 units meanwhile.
      if (Distance(target, mPos) < 400.0f) mArrived = 1;
      if (mBodyTable[0].GetTrigger(0, 1) == 1 && mArrived != 0) {
        CWork::mStep[1] = 2;
        // First the test kind, then the stamps' table: the volumes it switches on take the kind.
        mCollision.mPushWeight = 12;
        SetBodyTable(0, 9);
      }
      break;
    }
    case 2: {
      // The unsigned difference makes the boss turn one way only: a facing just past the centre
      // reads as nearly 65536 and costs almost a full circle. The accepted window of 0 to 1820 is
      // over three turns of 546 wide, so at a frame step of 1 the boss cannot jump across it.
      const uint16_t rest = static_cast<uint16_t>(UtilCalcRotYToTarget(&kRoomCentre, &mPos) - mFacing);
      if (TakeTrigger(2, 1)) {
        Em030Shake(2, 30, 10);
        CPadVibe::Request(0, 1, 50, 10, 0);
      }
      if (rest > 1820) {
        mFacing = static_cast<int16_t>(mFacing + static_cast<int32_t>(546.0f * mFrameStep));
      } else if (mBodyTable[0].IsEnd()) {
        CWork::mStep[1] = 3;
        SetBodyTable(3, 14);
        // mTarget changes its meaning here, from the index of the far point to the number of blows
        // left for step 5. mCnt counts the stamps.
        mCnt = mTarget = kStamps[std::clamp(mLevel, 0, 3)];
        KernelAssert(mCnt >= SUMMON_WEIGHT_STAMP_MIN, "mCnt >= SUMMON_WEIGHT_STAMP_MIN", kSource, 3700);
      }
      break;
    }
    case 3:
      if (TakeTrigger(1, 1)) {
        Em030Shake(2, 60, 40);
        CPadVibe::Request(0, 1, 128, 10, 0);
      }
      if (mBodyTable[0].IsEnd()) {
        --mCnt;
        // With 3 stamps mCnt goes 3, 2, 1, 0: the first weight is summoned as the count reaches 2,
        // and two more stamps play before the chase begins.
        if (mCnt > 0) {
          SetBodyTable(3, 15);
          if (mCnt == 2 && !SummonWeight(2)) CWork::mStep[1] = 7;
        } else {
          CWork::mStep[1] = 4;
          mWalkMotion = 1;
          SetBodyTable(0, 1);
          mCnt = 0;
          mChaseTimer = 300.0f;
        }
      }
      break;
    case 4: {
      CEm030Shl01* weight = FindNearestWeight();
      if (weight == nullptr) {
        CWork::mStep[1] = 7;
        break;
      }
      // Once the player has struck the weight the boss stops turning to it, but the chase timer
      // below goes on, so the step still ends.
      if (weight->mStruckByPlayer == 0) {
        int16_t rest = static_cast<int16_t>(UtilCalcRotYToTarget(&weight->mPos, &mPos) - mFacing);
        const bool done = UtilStepAngle(&mFacing, &rest, static_cast<int16_t>(364.0f * mFrameStep));
        if (!done && mWalkMotion == 0) {
          mWalkMotion = 1;
          SetBodyTable(0, 1);
        } else if (done && mWalkMotion != 0) {
          mWalkMotion = 0;
          SetBodyTable(0, 0);
        }
        FVECTOR at = weight->mPos;
        at.w = 1.0f;
        if (UtilCheckViewCone(&at, &mPos, mFacing, 0x1555, 500.0f) && std::fabs(weight->mPos.y - mPos.y) < 500.0f) {
          CWork::mStep[1] = 5;
          mBodyTable[0].SetTableEx(3, mCnt % 3, -1, 0, 1, 16);
          mBodyTable[1].SetTableEx(3, mCnt % 3, -1, 0, 1, 16);
          ++mCnt;
        }
      }
      mChaseTimer -= mFrameStep;
      if (mChaseTimer < 0.0f) CWork::mStep[1] = 7;
      break;
    }
    case 5:
      if (mBodyTable[0].IsEnd()) {
        // At level 0 mTarget starts at 3: the first and second blows each summon another weight
        // and go back to the chase, the third ends the action. A full slot table ends it sooner.
        --mTarget;
        if (mTarget > 0) {
          CWork::mStep[1] = 4;
          mChaseTimer = 300.0f;
          mWalkMotion = 0;
          SetBodyTable(0, 0);
          if (!SummonWeight(2)) CWork::mStep[1] = 7;
        } else {
          CWork::mStep[1] = 7;
        }
      }
      break;
    case 7:
      CWork::mStep[1] = 8;
      mTimer = 60.0f;
      break;
    case 8:
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        mCollision.mPushWeight = 11;
        ChangeAction(RestAction());
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 3797);
      break;
  }
}
