// A bomb of the final boss's orb.
#include "game/enemy/em037/CEm037Shl04.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {
// Runs a bomb through three stages: carried by the boss's ball, flying once Launch is called, and
// a short blast. Create takes the bones for the chosen model, and Setup binds model and motion and
// counts the bomb on the boss. Run moves it and decides when Blast swaps the flight sphere for the
// larger one; mStep[0] is then 2 and Move only counts down. A lost boss or a set mThinkLock ends a
// carried or flying bomb without a blast.
constexpr const char* kSource = "game/CEm037Shl04";
constexpr int kJointCountOffset = 17;
constexpr int kItemModel = 25;
constexpr int kItemTextures = 26;
constexpr int kItemMotion = 29;  // the bomb motions the boss keeps with its own
constexpr float kLife = 600.0f;
constexpr float kBlastFrames = 20.0f;
constexpr uint32_t kContact = 0x1000u;

CEm037Ball* BallOf(CEm037* boss) {
  return boss != nullptr ? boss->mBall.Get() : nullptr;
}
}  // namespace

CEm037Shl04::CEm037Shl04() { Vu0UnitMatrix(&mMatrix); }

CEm037Shl04::~CEm037Shl04() { mBoneFrames.Release(); }

CEm037Shl04* CEm037Shl04::Create(CEm037* owner, int modelIndex, const FMATRIX* m) {
  if (owner == nullptr) return nullptr;
  uint32_t size = 0;
  // Models lie two items apart, so index 0 reads item 25 and index 1 item 27. The size is checked
  // before the joint count is read, and a model that is missing or too short gives -1, which makes
  // the bone request below fail.
  const auto* model = static_cast<const uint8_t*>(owner->Item(kItemModel + 2 * modelIndex, &size));
  const int joints = model != nullptr && size > kJointCountOffset ? model[kJointCountOffset] : -1;
  CWorkPull pull;
  CEm037Shl04* bomb = pull.Start<CEm037Shl04>(EM037_SHELL_WORK_LIST);
  if (bomb == nullptr) return nullptr;
  pull.UseBoneFrames(&bomb->mBoneFrames);
  // A model larger than the frames or without bone 1 is refused like a request beyond them.
  pull.AllocBones(bomb->mpBones, joints >= 2 && joints <= EM037_BOMB_BONES ? joints : EM037_BOMB_BONES + 1);
  if (!pull.End()) return nullptr;
  bomb->mBoneNum = joints;
  bomb->mBoss = owner;
  bomb->mModelIndex = static_cast<uint8_t>(modelIndex);
  if (m != nullptr) bomb->mMatrix = *m;
  return bomb;
}

void CEm037Shl04::Setup() {
  mStep[0] = 1;
  CEm037* boss = Owner();
  if (boss == nullptr) {
    RequestKill();
    return;
  }
  uint32_t sizes[3] = {};
  void* model = boss->Item(kItemModel + 2 * mModelIndex, &sizes[0]);
  void* textures = boss->Item(kItemTextures, &sizes[1]);
  void* motion = boss->Item(kItemMotion, &sizes[2]);
  if (!Em037SetDrawModel(&mDraw, model, textures, sizes[1], mBoneNum, kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The bank is a member because the motion calls take its address, and Launch passes it again
  // long after Setup has returned.
  mBank = SMotionBank{motion, sizes[2]};
  mDraw.AttachMotion(&mBank, mpBones);
  mDraw.SetMotionIndex(0, 0, 0, &mBank);
  mDraw.SetMaterialColorA(0, 0);
  mDraw.SetMaterialColorB(0, 3277055);
  mDraw.SetMaterialAlphaA(0, 128);
  mDraw.SetMaterialAlphaB(0, 128);
  mVelocity = FVECTOR{mMatrix.m[2][0] * EM037_BOMB_SPEED, mMatrix.m[2][1] * EM037_BOMB_SPEED,
                      mMatrix.m[2][2] * EM037_BOMB_SPEED, 0.0f};
  mPoint = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1] + 80.0f, mMatrix.m[3][2], 1.0f};
  mLife = kLife;
  ++boss->mShl04Count;
  // The flag records that this bomb is in the boss's count, so OnKillRequest takes off only what
  // was added here. A bomb killed before this point leaves the count alone.
  mCounted = 1;
  for (int i = 0; i < EM037_BOMB_BONES; ++i) {
    // Slots without a bone point to the bomb's own matrix, so the collision calls, which pass all
    // EM037_BOMB_BONES entries, get no null pointer.
    mpBoneMatrix[i] = i < mBoneNum && mpBones[i] != nullptr && mpBones[i]->mpWorld != nullptr ? mpBones[i]->mpWorld : &mMatrix;
  }
  // The flight sphere attacks and is a body, so that touching the player ends it in its blast.
  PutSphere(0, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 1, 50.0f);
  // The second sphere, four times as wide as the first, is only defined here; Blast switches it
  // on.
  PutSphere(1, COLLISION_ENTRY_ATTACK, 1, 200.0f);
}

void CEm037Shl04::OnKillRequest() {
  if (mCounted != 0) {
    if (CEm037* boss = Owner()) --boss->mShl04Count;
  }
  // Clearing the flag keeps a second kill request from lowering the count twice.
  mCounted = 0;
}

void CEm037Shl04::OnExit() {
  mCollision.ReleaseAll();
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm037Shl04::PostMove() {
  if (mLaunched == 0) return;
  const FMATRIX& push = mCollision.mCorrection[1];
  const float x = push.m[3][0];
  const float y = push.m[3][1];
  const float z = push.m[3][2];
  // Squared lengths are compared, so no root is needed. A push longer than 0.01 sets mPushed, and
  // the next Run turns that into the blast; a carried bomb ignores pushes.
  if (x * x + y * y + z * z > 0.01f * 0.01f) {
    mPushed = 1;
    mPoint.x += x;
    mPoint.y += y;
    mPoint.z += z;
  }
}

void CEm037Shl04::Draw() {
  if (mStep[0] == 1 && mDraw.IsModelSet() != 0) mDraw.Draw(&mMatrix);
}

void CEm037Shl04::Launch() {
  if (mLaunched != 0) return;
  mLaunched = 1;
  FMATRIX muzzle = mMatrix;
  muzzle.m[3][0] += 150.0f * mMatrix.m[2][0];
  muzzle.m[3][1] += 150.0f * mMatrix.m[2][1] - 20.0f;
  muzzle.m[3][2] += 150.0f * mMatrix.m[2][2];
  Effect(1052, &muzzle);
  if (mDraw.IsModelSet() != 0) mDraw.SetMotionIndex(1, 0, 0, &mBank);
  const FVECTOR z{mMatrix.m[2][0], mMatrix.m[2][1], mMatrix.m[2][2], 0.0f};
  FVECTOR d = z;
  CGameMediator* med = GetGameMediator();
  if (CPlayer* player = med != nullptr ? med->mpPlayer[PL_MAIN] : nullptr) {
    // The bomb keeps its own ground heading and takes only the distance and height from the
    // player, so it aims up or down but does not turn sideways. With L 1000, the player at 560 and
    // the muzzle at 760, the height part is -200 + 100 = -100, a fall of 1 in 10.
    const float L = std::hypot(player->mPos.x - muzzle.m[3][0], player->mPos.z - muzzle.m[3][2]);
    const float h = std::hypot(z.x, z.z);
    const float fx = h > 0.0f ? z.x / h : 0.0f;
    // A bomb pointing straight up or down has no ground heading, so +Z is used.
    const float fz = h > 0.0f ? z.z / h : 1.0f;
    d = FVECTOR{fx * L, player->mPos.y - muzzle.m[3][1] + 100.0f, fz * L, 0.0f};
  }
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len > 0.0f) d = FVECTOR{d.x / len, d.y / len, d.z / len, 0.0f};
  // Both vectors have unit length, so the product is the cosine of the angle between them; below
  // the limit the aim is too far from the bomb's own axis. A zero direction gives 0 and also lands
  // here.
  if (d.x * z.x + d.y * z.y + d.z * z.z < EM037_BOMB_AIM_COS) {
    constexpr float kSin15 = 0.25881904f;
    // The aim is replaced by the bomb's heading with a fixed lift from its up axis. It is
    // normalised again because these parts need not add up to length 1.
    d = FVECTOR{EM037_BOMB_AIM_COS * z.x, kSin15 * mMatrix.m[1][1], EM037_BOMB_AIM_COS * z.z, 0.0f};
    len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = FVECTOR{d.x / len, d.y / len, d.z / len, 0.0f};
  }
  mVelocity = FVECTOR{d.x * EM037_BOMB_SPEED, d.y * EM037_BOMB_SPEED, d.z * EM037_BOMB_SPEED, 0.0f};
  BindVolumes(2, 3);
  mCollision.mHitMask = EM037_BOMB_HIT_MASK;
  if (CCollision* flight = mCollision.SetCollision(0, -1, mpBoneMatrix, EM037_BOMB_BONES)) flight->mSingleTarget = 1;
}

void CEm037Shl04::Blast() {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][0] = mMatrix.m[3][0];
  at.m[3][1] = mMatrix.m[3][1];
  at.m[3][2] = mMatrix.m[3][2];
  Effect(1047, &at);
  Sound(45, mPoint);
  // A bomb that blasts while still carried, for example when its life runs out, has not been
  // through Launch, so the volumes and hit mask are set up here.
  if (mLaunched == 0) {
    BindVolumes(2, 3);
    mCollision.mHitMask = EM037_BOMB_HIT_MASK;
  }
  // The flight sphere is released first, so that only the blast sphere is left to hit.
  mCollision.ReleaseAll();
  mCollision.SetCollision(1, 180, mpBoneMatrix, EM037_BOMB_BONES);
  mStep[0] = 2;
  mBlastTimer = kBlastFrames;
}

void CEm037Shl04::Run() {
  UpdateSpeed();
  CEm037* boss = Owner();
  if (boss == nullptr || boss->mThinkLock != 0) {
    RequestKill();
    return;
  }
  const float step = mSpeed;
  if (mLaunched != 0) {
    mMatrix.m[3][0] += mVelocity.x * step;
    mMatrix.m[3][1] += mVelocity.y * step;
    mMatrix.m[3][2] += mVelocity.z * step;
  }
  SetEnemyYaw(this, static_cast<uint16_t>(Em037Yaw(mMatrix.m[2][0], mMatrix.m[2][2])));
  // Life also runs down while the bomb is carried, so the 600 covers waiting and flight together.
  mLife -= step;
  mPoint = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  mPos = mPoint;
  mCollision.Update(0, 1.0f);
  const CCollision* volume = mCollision.GetVolume(0);
  // A launched bomb without its flight sphere could no longer hit anything and is removed without
  // a blast. This test also protects the read of volume->mResult below.
  if (mLaunched != 0 && volume == nullptr) {
    RequestKill();
    return;
  }
  const float r = std::hypot(mMatrix.m[3][0] - EM037_CENTRE.x, mMatrix.m[3][2] - EM037_CENTRE.z);
  if (mLife < 0.0f || mPushed != 0 || r > EM037_BOMB_RANGE || (mLaunched != 0 && (volume->mResult & kContact) != 0)) {
    Blast();
    return;
  }
  if (mLaunched == 0) {
    if (mDraw.IsModelSet() != 0) mDraw.AdvanceMotion(step);
    if (CEm037Ball* ball = BallOf(boss)) {
      // Until launch the bomb takes over the ball's rotation and position. If the ball is gone it
      // stays where it was.
      mMatrix = ball->mRotation;
      mMatrix.m[3][0] = ball->mPos.x;
      mMatrix.m[3][1] = ball->mPos.y;
      mMatrix.m[3][2] = ball->mPos.z;
      mMatrix.m[3][3] = 1.0f;
    }
  }
  // The bones are computed last, from the final matrix of this call, so that the drawn model
  // matches it.
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mMatrix);
  CWorkTrans::RequestDraw(this);
}

void CEm037Shl04::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      // Setup may already have asked for the kill, for want of a boss or model, and Run must not
      // follow then.
      if (!IsGone()) Run();
      break;
    case 1:
      Run();
      break;
    case 2:
      UpdateSpeed();
      // The blast sphere stays active for the whole countdown. At speed 1 the timer falls from 20
      // to 0 in 20 calls, and the 21st makes it negative and ends the bomb.
      mCollision.Update(0, 1.0f);
      mBlastTimer -= mSpeed;
      if (mBlastTimer < 0.0f) RequestKill();
      break;
    default:
      KernelAssert(false, "false", kSource, 143);
      break;
  }
}
