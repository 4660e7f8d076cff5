// A falling pillar of the final boss.
#include "game/enemy/em037/CEm037Shl05.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/enemy/em037/CEm037.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {
// Places one pillar over the player's position at the moment of setup and plays it out by itself.
// Create reserves the work and its bones, the first Move runs Setup, and each later Move steps the
// fade, the life and the strike delay on their own clocks before updating collision and motion and
// asking to be drawn. The strike has its own matrix, so its height is independent of the drawn
// pillar. The boss is looked up afresh on each Move, because its loss or its think lock ends the
// pillar early.
constexpr const char* kSource = "game/CEm037Shl05";
constexpr int kJointCountOffset = 17;
constexpr int kItemTextures = 26;
constexpr int kItemModel = 27;
constexpr int kItemMotion = 28;
constexpr float kHeight = 500.0f;
constexpr float kRaise = 150.0f;
constexpr int kStrikeFrames = 10;
// The pillar's own look: lit by its parts' light colour (0xBBGGRR) and never tinted by the room.
constexpr uint32_t kLightColour = 0x40100260;
constexpr float kScroll = 0.005f;  // texture widths a frame, in u and v
}  // namespace

CEm037Shl05::CEm037Shl05() {
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mStrikeMatrix);
}

CEm037Shl05::~CEm037Shl05() { mBoneFrames.Release(); }

CEm037Shl05* CEm037Shl05::Create(CEm037* owner) {
  if (owner == nullptr) return nullptr;
  uint32_t size = 0;
  const auto* model = static_cast<const uint8_t*>(owner->Item(kItemModel, &size));
  // A missing item, or one too short to hold the joint count, gives -1, which the range test below
  // turns down.
  const int joints = model != nullptr && size > kJointCountOffset ? model[kJointCountOffset] : -1;
  CWorkPull pull;
  CEm037Shl05* pillar = pull.Start<CEm037Shl05>(EM037_SHELL_WORK_LIST);
  if (pillar == nullptr) return nullptr;
  pull.UseBoneFrames(&pillar->mBoneFrames);
  // A count outside 1 to 32 becomes 33, one more than mpBones can hold, so that End() refuses the
  // request instead of a pillar starting with bones that do not fit its model.
  pull.AllocBones(pillar->mpBones, joints >= 1 && joints <= EM037_PILLAR_BONES ? joints : EM037_PILLAR_BONES + 1);
  if (!pull.End()) return nullptr;
  pillar->mBoneNum = joints;
  pillar->mBoss = owner;
  return pillar;
}

void CEm037Shl05::Setup() {
  mStep[0] = 1;
  CEm037* boss = Owner();
  if (boss == nullptr) {
    RequestKill();
    return;
  }
  uint32_t sizes[3] = {};
  void* textures = boss->Item(kItemTextures, &sizes[0]);
  void* model = boss->Item(kItemModel, &sizes[1]);
  void* motion = boss->Item(kItemMotion, &sizes[2]);
  if (!Em037SetDrawModel(&mDraw, model, textures, sizes[0], mBoneNum, kSource, __LINE__)) {
    RequestKill();
    return;
  }
  mBank = SMotionBank{motion, sizes[2]};
  mDraw.AttachMotion(&mBank, mpBones);
  mDraw.SetMotionIndex(0, 0, 0, &mBank);
  mDraw.SetAlpha(128, 2);
  mDraw.SetTintLock(1);
  CModel* look = mDraw.GetModel();
  look->SetAlpha(64, 1);
  look->EnablePartLightColor();
  mDraw.SetPartsLightColor(kLightColour);
  Vu0UnitMatrix(&mMatrix);
  Vu0RotMatrixX(&mMatrix, &mMatrix, -VU0_PI / 2.0f);
  // The low 16 random bits cover one full turn: 16384 gives a quarter turn, 65535 just under a
  // whole one.
  const float yaw = static_cast<float>(gMtRandom.GetU32() & 0xFFFFu) * (2.0f * VU0_PI / 65536.0f);
  Vu0RotMatrixY(&mMatrix, &mMatrix, yaw);
  CGameMediator* med = GetGameMediator();
  // The position is read only here, so the pillar does not follow the player afterwards. Without a
  // player, x and z stay 0 from the unit matrix.
  if (CPlayer* player = med != nullptr ? med->mpPlayer[PL_MAIN] : nullptr) {
    mMatrix.m[3][0] = player->mPos.x;
    mMatrix.m[3][2] = player->mPos.z;
  }
  mMatrix.m[3][1] = kHeight;
  mLife = EM037_PILLAR_LIFE;
  mStrikeDelay = EM037_PILLAR_STRIKE;
  mHoldTime = 0.0f;
  PutSphere(0, 1, 0, 75.0f);
  BindVolumes(1, 4);
  mStruck = 0;
  Sound(40, FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f});
}

void CEm037Shl05::OnExit() {
  mCollision.ReleaseAll();
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm037Shl05::Draw() {
  if (mDraw.IsModelSet() != 0) mDraw.Draw(&mMatrix);
}

void CEm037Shl05::Move() {
  switch (mStep[0]) {
    case 0:
      // The setup frame returns without a draw request, so the alpha of 128 set there does not
      // show; the next Move replaces it with the fade's first value.
      Setup();
      return;
    case 1:
      break;
    default:
      KernelAssert(false, "false", kSource, 99);
      return;
  }
  UpdateSpeed();
  const float step = mSpeed;
  switch (mFade) {
    case 0:
      // The cast drops fractions. At speed 1 alpha climbs 12 a frame and is capped at 128 on the
      // 11th; the hold then takes 51 frames and the fade-out another 11, so the pillar is
      // invisible well before its life ends.
      mAlpha = std::min(mAlpha + static_cast<int>(12.0f * step), 128);
      if (mAlpha >= 128) {
        mFade = 1;
        mHoldTime = 0.0f;
      }
      break;
    case 1:
      mHoldTime += step;
      if (mHoldTime > 50.0f) mFade = 2;
      break;
    default:
      mAlpha = std::max(mAlpha - static_cast<int>(12.0f * step), 0);
      break;
  }
  mDraw.SetAlpha(mAlpha, 2);
  mDraw.GetModel()->ScrollUvF(0, 0, kScroll * step, kScroll * step);
  mLife -= step;
  mPos = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  CEm037* boss = Owner();
  // Tested before the strike, so a pillar whose boss is dying or gone cannot arm its sphere on
  // this frame.
  if (mLife < 0.0f || boss == nullptr || boss->mThinkLock != 0) {
    RequestKill();
    return;
  }
  mStrikeDelay -= step;
  // mStruck keeps this to one strike, since the delay stays below zero from here on. At speed 1 it
  // falls on the 56th frame, during the hold at full alpha.
  if (mStrikeDelay < 0.0f && mStruck == 0) {
    mStrikeMatrix = mMatrix;
    // Raising the copy puts the sphere at 500 + 150 = 650 and leaves the drawn matrix alone.
    mStrikeMatrix.m[3][1] += kRaise;
    mCollision.SetAttackStatus(4);
    Arm(0, kStrikeFrames, &mStrikeMatrix);
    mStruck = 1;
  }
  mCollision.Update(0, 1.0f);
  mDraw.AdvanceMotion(step);
  mDraw.CalcMatrix(&mMatrix);
  CWorkTrans::RequestDraw(this);
}
