// Enemy 28's swarm of young.
#include "game/enemy/em010/CEm010Baby.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em010/CEm010.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Runs a swarm of young as one enemy whose model has a joint for each of them. Create fills in the
// swarm from its parent, Setup prepares the model, collision and per-joint arrays on the first
// Move, and RunFrame then steps each living joint through held or dropped, crawling, leaping and
// clinging. Index i means the same young in all the arrays, the collision list and the joint
// matrices, while index 0 is kept for the explosion. A young is dead once its mHp is not above
// zero, and the swarm ends when none is left alive.
constexpr const char* kSource = "game/CEm010Baby";

constexpr SAttackStatus BabyAttack() {
  SAttackStatus s{};
  s.enemyReaction = 0;
  s.attackClass = 3;
  s.damage = 100.0f;
  s.critical = 10.0f;
  s.gauge2Damage = 60.0f;
  s.gaugeValue = 100.0f;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.guardKind = 4;
  return s;
}
constexpr SAttackStatus kBabyAttack[1] = {BabyAttack()};

// A missing player counts as not busy, so callers still have to test the pointer themselves.
bool PlayerBusy(const CPlayer* player) { return player != nullptr && player->mAction == eActCaught; }

// The fourth component is 1 for the position row and 0 for an axis, so the result is ready for use
// as a point or a direction.
FVECTOR Row(const FMATRIX& m, int r) { return FVECTOR{m.m[r][0], m.m[r][1], m.m[r][2], r == 3 ? 1.0f : 0.0f}; }

void SetRow(FMATRIX* m, int r, const FVECTOR& v) {
  m->m[r][0] = v.x;
  m->m[r][1] = v.y;
  m->m[r][2] = v.z;
}

// Rebuilds the axes of m from an up axis and a facing hint, keeping its translation.
void Upright(FMATRIX* m, FVECTOR up, FVECTOR facing) {
  const FVECTOR t = Row(*m, 3);
  Vu0AxisMatrixYZ(m, &up, &facing);
  SetRow(m, 3, t);
  m->m[3][3] = 1.0f;
}

// No enemy but swarms in the room's list.
bool OnlySwarmsLeft() {
  CEnemySetCtrl* sets = EmEnemySets();
  if (sets == nullptr) return true;
  for (CNonPlayer* e = sets->IterateStart(); e != nullptr; e = sets->IterateNext()) {
    if (e->mId != EM010_BABY_ID) return false;
  }
  return true;
}

}  // namespace

const SAttackStatus* Em010BabyAttackTable() { return kBabyAttack; }

CEm010Baby::CEm010Baby() {
  for (CLockOnTarget& target : mLockOn) target.Init();
}

CEm010Baby::~CEm010Baby() = default;

// Returns null if the work cannot be had. Tracking the parent here gives the swarm usable
// positions before its first step, and a swarm without a parent is removed by Setup. Joining the
// enemy list is undone in OnKillRequest.
CEm010Baby* CEm010Baby::Create(CEm010* parent, int mode) {
  CWorkPull pull;
  CEm010Baby* swarm = pull.Start<CEm010Baby>(ENEMY_WORK_LIST);
  if (swarm == nullptr || !pull.End()) return nullptr;
  swarm->mParent = parent;
  if (parent != nullptr) {
    swarm->mEnemyCreateData = parent->mEnemyCreateData;
    swarm->mpPackage = parent->mpPackage;
    swarm->mPackageSize = parent->mPackageSize;
    swarm->TrackParent();
  }
  uint32_t size = 0;
  swarm->mpTexture = PackageItem(swarm->mpPackage, swarm->mPackageSize, 4, &size);
  swarm->mTextureSize = size;
  swarm->mpModelData = PackageItem(swarm->mpPackage, swarm->mPackageSize, 5, nullptr);
  swarm->mpUVData = PackageItem(swarm->mpPackage, swarm->mPackageSize, 6, &size);
  swarm->mUVSize = size;
  swarm->mMode = static_cast<uint8_t>(mode);
  swarm->mOwner = 255;
  swarm->mKind = ACTOR_KIND_ENEMY;
  swarm->mId = EM010_BABY_ID;
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->AddEnemy(swarm);
  return swarm;
}

// Null before Setup, when mJointNum is still zero, and for an index out of range. The state
// methods use the result without a test, so they may be called only for joints that RunFrame is
// stepping.
FMATRIX* CEm010Baby::Joint(int i) const {
  CModel* model = const_cast<CDrawSCM&>(mDraw).GetModel();
  FMATRIX* joints = model != nullptr ? model->GetWorldMatrices() : nullptr;
  return joints != nullptr && i >= 0 && i < mJointNum ? &joints[i] : nullptr;
}

// Copies the places the young start from, so that the last known ones remain when the parent has
// gone. The middle lies halfway between bone 11 of both bodies, or at the parent's own position if
// either is absent.
void CEm010Baby::TrackParent() {
  const CEm010* parent = mParent.Get();
  if (parent == nullptr) return;
  if (const FMATRIX* root = parent->StrandRoot()) mParentRoot = Row(*root, 3);
  const FMATRIX* a = 11 < parent->mBoneNumA && parent->mpBoneA[11] != nullptr ? parent->mpBoneA[11]->mpWorld : nullptr;
  const FMATRIX* b = 11 < parent->mBoneNumB && parent->mpBoneB[11] != nullptr ? parent->mpBoneB[11]->mpWorld : nullptr;
  if (a != nullptr && b != nullptr) {
    mParentMiddle = FVECTOR{(a->m[3][0] + b->m[3][0]) * 0.5f, (a->m[3][1] + b->m[3][1]) * 0.5f,
                            (a->m[3][2] + b->m[3][2]) * 0.5f, 1.0f};
  } else {
    mParentMiddle = Row(parent->mMatrix, 3);
  }
  mParentHeight = parent->mMatrix.m[3][1];
}

void CEm010Baby::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
}

void CEm010Baby::OnExit() {
  mDraw.Release();
  mDrawUV.Release();
}

void CEm010Baby::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  FMATRIX identity;
  // The joints already hold world positions, so the swarm is drawn with a unit matrix.
  Vu0UnitMatrix(&identity);
  mDraw.Draw(&identity);
}

// Moves the step on to 1 at the very end, so a swarm that fails on the way never reaches RunFrame
// with half-filled arrays.
void CEm010Baby::Setup() {
  if (mParent.Get() == nullptr) {
    RequestKill();
    return;
  }
  if (mpModelData == nullptr || !mDraw.SetModel(mpModelData, mpTexture, mTextureSize)) {
    RequestKill();
    return;
  }
  mDraw.SetKeepMatrix(1);
  CModel* model = mDraw.GetModel();
  mJointNum = model->GetJointNum();
  // The per-young arrays hold 31 joints: a larger swarm would write past them.
  if (!KernelAssert(mJointNum <= EM010_BABY_MAX, "joints <= 31", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The copy takes its length from the package entry and adds the closing zero that c_str
  // promises, so the data need not end in one.
  mUvText.assign(static_cast<const char*>(mpUVData != nullptr ? mpUVData : ""), mpUVData != nullptr ? mUVSize : 0);
  mDrawUV.Release();
  if (!mDrawUV.Setup(model, mUvText.c_str())) {
    RequestKill();
    return;
  }
  // One body volume per young on shape 0, the explosion on joint 0 with shape 1.
  uint8_t* shape0 = &mCollisionShape[0];
  uint8_t* shape1 = &mCollisionShape[COLLISION_SHAPE_BYTES];
  shape0[0] = shape1[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(shape0 + 20, 10.0f);
  WriteF32LE(shape0 + 28, 1.0f);
  WriteF32LE(shape0 + 32, 30.0f);
  WriteF32LE(shape1 + 28, 1.0f);
  WriteF32LE(shape1 + 32, 100.0f);
  for (int i = 0; i < mJointNum; ++i) {
    uint8_t* entry = &mCollisionList[i * COLLISION_ENTRY_BYTES];
    entry[0] = i == 0 ? 1 : 6;
    entry[1] = static_cast<uint8_t>(i);
    entry[2] = i == 0 ? 1 : 0;
    entry[3] = 0;
  }
  mCollision.Init(mCollisionList, static_cast<uint32_t>(mJointNum * COLLISION_ENTRY_BYTES), mCollisionShape,
                  sizeof(mCollisionShape), 2, kBabyAttack, 1, this, &mDamage);
  mDamage.Init(nullptr, nullptr, nullptr, this, 0);
  mCollision.SetAttackStatus(0);
  mCollision.mHitMask = 0x1043;
  mCollision.mPushWeight = 0;  // the young touch the player, they do not shove him

  for (int i = 0; i < mJointNum; ++i) {
    mpHit[i] = nullptr;
    mHitFlags[i] = 0;
    mTimer[i] = gMtRandom.GetFloat() * 60.0f;
    // Lifetimes differ by 5 frames from one young to the next, so they run out in turn instead of
    // together.
    mLife[i] = 3600.0f + 5.0f * static_cast<float>(i);
    mVertSpeed[i] = 0.0f;
    mBabySpeed[i] = gMtRandom.GetFloat() + 1.0f;
    CLockOnTarget& target = mLockOn[i];
    target.Init();
    target.mpOwner = this;
    // Points into the model's joint matrices, so the target must not outlive the model.
    target.mpMatrix = Joint(i);
    target.mOwnerFlags = 1;
    if (const FMATRIX* m = Joint(i)) target.mPos = Row(*m, 3);
    mHp[i] = 1.0f;
    if (mMode == 1) {
      mState[i] = BABY_HELD;
      mGroundY[i] = mParentHeight;
      // Sends the held young out in two waves: odd ones after 115 to 123 frames, even ones after
      // 175 to 183.
      mTimer[i] = gMtRandom.GetFloat() * 8.0f + ((i % 2) == 0 ? 175.0f : 115.0f);
    } else {
      mState[i] = BABY_DROPPED;
    }
  }
  // Joint 0 is not a young. Starting it dead keeps it out of the loops and leaves its volume free
  // for Cling's explosion.
  if (mJointNum > 0) mHp[0] = -10.0f;
  CWork::mStep[0] = 1;
  mTurnIndex = 0;
}

void CEm010Baby::Move() {
  mParent.DropGone();
  TrackParent();
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunFrame();
      break;
    default:
      break;
  }
}

// Results of the last volumes are read before ReleaseAll, and the pointers are cleared so none is
// used after its release. A young without a volume last time keeps its older flags.
void CEm010Baby::RunFrame() {
  UpdateSpeed();
  const float speed = mSpeed;
  if (mJointNum > 0) mTurnIndex = static_cast<uint8_t>((mTurnIndex + 1) % mJointNum);
  for (int i = 0; i < mJointNum; ++i) {
    if (mpHit[i] != nullptr) mHitFlags[i] = mpHit[i]->mResult;
    mpHit[i] = nullptr;
  }
  mCollision.ReleaseAll();

  CPlayer* player = EmMainPlayer();
  CCollisionScr* scenery = EmScenery();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  CModel* model = mDraw.GetModel();
  FMATRIX* joints = model->GetWorldMatrices();
  const bool onlySwarms = OnlySwarmsLeft();
  int alive = 0;
  for (int i = 0; i < mJointNum; ++i) {
    if (!(mHp[i] > 0.0f)) {
      // Parts count from 0 and young from 1. This also hides those that KillBaby left visible on
      // the step they died.
      if (i > 0) model->HidePartScm(i - 1);
      continue;
    }
    ++alive;
    switch (mState[i]) {
      case BABY_HELD:
        Held(i, speed);
        break;
      case BABY_DROPPED:
        Dropped(i);
        break;
      case BABY_CRAWL:
        Crawl(i, speed);
        break;
      case BABY_AIR:
        Air(i, speed);
        break;
      case BABY_CLING:
        Cling(i, speed);
        break;
      default:
        break;
    }
    FMATRIX& m = joints[i];
    if (mHp[i] > 0.0f && onlySwarms && (mState[i] == BABY_CRAWL || mState[i] == BABY_AIR)) {
      mLockOn[i].mPos = Row(m, 3);
      CLockOnTarget::RegisterTarget(&mLockOn[i]);
    }
    if (player != nullptr && player->mPos.y - 5000.0f > m.m[3][1]) {
      // Taking 10 from a health of 1 kills without the effect, item and sound of KillBaby. Falling
      // far below the player, leaving the room grid and outliving mLife all end this way.
      mHp[i] -= 10.0f;
      continue;
    }
    // Spreads the collision work: a young gets a volume on one step in three, so with mTurnIndex
    // at 4 it is the turn of 2, 5, 8 and so on. A locked target gets one each step, and clinging
    // young get none.
    if (mState[i] != BABY_CLING && ((mTurnIndex + i) % 3 == 0 || mLockOn[i].mLocked == 1)) {
      mCollision.NewAttackNo();
      const FMATRIX* matrices[EM010_BABY_MAX] = {};
      for (int k = 0; k < mJointNum; ++k) matrices[k] = &joints[k];
      mpHit[i] = mCollision.SetCollision(i, -1, matrices, mJointNum);
    }
    const FVECTOR at = Row(m, 3);
    if (grid != nullptr && !grid->IsInside(&at, 100.0f)) mHp[i] -= 10.0f;
    mLife[i] -= speed;
    if (mLife[i] < 0.0f) mHp[i] -= 10.0f;
  }
  // Young are counted before they are stepped, so the swarm goes away one step after the last has
  // died.
  if (alive == 0) {
    RequestKill();
    return;
  }
  mCollision.Update(0, 1.0f);
  mDrawUV.Update(speed);
  CWorkTrans::RequestDraw(this);
}

// Kills with effect, item and sound. The range test keeps index 0 out, which would otherwise ask
// to hide part -1. Callers check that the young is still alive, as a second call would drop
// another item.
void CEm010Baby::KillBaby(int i, bool hide) {
  if (i <= 0 || i >= mJointNum) return;
  mHp[i] -= 10.0f;
  if (hide) mDraw.GetModel()->HidePartScm(i - 1);
  FMATRIX* m = Joint(i);
  if (m == nullptr) return;
  CEffectBase::CreateStd(3, 549, m);
  const FVECTOR at = Row(*m, 3);
  ItemDropScatter(1, &at, 0.0f);
  UtilPlayEnemySe(58, &at, EM010_ENEMY_ID, 0, 0);
}

void CEm010Baby::DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t part) {
  if (part < mJointNum && mHp[part] > 0.0f) KillBaby(part, false);
}

void CEm010Baby::ApplyDamage(const SAttackStatus*, IActor*) {
  // Until Setup has finished there may be no model whose parts could be hidden.
  if (CWork::mStep[0] == 0) return;
  for (int i = 1; i < mJointNum; ++i) {
    if (mHp[i] > 0.0f) KillBaby(i, true);
  }
}

void CEm010Baby::WallTurn(int i) {
  CCollisionScr* scenery = EmScenery();
  FMATRIX& m = *Joint(i);
  if (scenery == nullptr) return;
  const FVECTOR t = Row(m, 3);
  const FVECTOR to{t.x + m.m[2][0] * 30.0f, t.y + m.m[2][1] * 30.0f + 50.0f, t.z + m.m[2][2] * 30.0f, 1.0f};
  FVECTOR hit{};
  SCollisionPoly poly{};
  if (scenery->CheckLine(&t, &to, &hit, &poly, 16)) {
    // Turning both the side and the facing axis makes a half turn about the up axis; turning one
    // alone would mirror the young.
    for (int r : {0, 2}) {
      for (int k = 0; k < 3; ++k) m.m[r][k] = -m.m[r][k];
    }
  }
}

// Keeps the young on the strand root until its timer runs out, then throws it off. If the parent
// has gone, the last tracked root is used.
void CEm010Baby::Held(int i, float speed) {
  FMATRIX& m = *Joint(i);
  mTimer[i] -= speed;
  Vu0UnitMatrix(&m);
  FVECTOR facing{0.0f, 0.0f, 1.0f, 0.0f};
  const CEm010* parent = mParent.Get();
  const FMATRIX* root = parent != nullptr ? parent->StrandRoot() : nullptr;
  SetRow(&m, 3, root != nullptr ? Row(*root, 3) : mParentRoot);
  if (root != nullptr) facing = Row(*root, 2);
  if (mTimer[i] <= 0.0f) {
    // The factor lies between -1 and -0.8, so the young flies off roughly against the root's
    // facing, with a small spread because x and z are drawn separately.
    facing.x *= gMtRandom.GetFloat() * 0.2f - 1.0f;
    facing.z *= gMtRandom.GetFloat() * 0.2f - 1.0f;
    facing.y = 0.0f;
    FVECTOR up = Row(m, 1);
    const FVECTOR t = Row(m, 3);
    if (facing.x != 0.0f || facing.z != 0.0f) {
      Vu0AxisMatrixZY(&m, &facing, &up);
      SetRow(&m, 3, t);
      m.m[3][3] = 1.0f;
    }
    mBabySpeed[i] = gMtRandom.GetFloat() * 10.0f + 5.0f;
    mVertSpeed[i] = 0.0f;
    mState[i] = BABY_AIR;
  }
}

// Lasts a single step: scatters the young up to 5 units either way round the parent's middle and
// lets it crawl.
void CEm010Baby::Dropped(int i) {
  FMATRIX& m = *Joint(i);
  Vu0UnitMatrix(&m);
  FVECTOR at = mParentMiddle;
  at.x += gMtRandom.GetFloat() * 10.0f - 5.0f;
  at.z += gMtRandom.GetFloat() * 10.0f - 5.0f;
  SetRow(&m, 3, at);
  mGroundY[i] = mParentHeight;
  mState[i] = BABY_CRAWL;
}

void CEm010Baby::Crawl(int i, float speed) {
  FMATRIX& m = *Joint(i);
  CPlayer* player = EmMainPlayer();
  // Crushed under the player's feet.
  if (player != nullptr && player->mMoved != 0) {
    for (int bone : {17, 21}) {
      const FMATRIX* foot = player->GetBoneMatrix(bone);
      if (foot == nullptr) continue;
      const FVECTOR f = Row(*foot, 3);
      const FVECTOR t = Row(m, 3);
      if (Vu0Distance(&f, &t) < 30.0f) {
        KillBaby(i, false);
        break;
      }
    }
  }
  mTimer[i] -= speed;
  if (mTimer[i] < 0.0f) {
    mTimer[i] = (gMtRandom.GetFloat() + 1.0f) * 30.0f;
    // The drift holds for 30 to 60 frames and can outweigh the steering: -0.1 with a steer of 0.04
    // still gives -0.06, so even a hunting young wanders off for a while.
    mTurn[i] = gMtRandom.GetFloat() * 0.2f - 0.1f;
  }
  const float difficulty = EmRoutineDifficulty();
  float steer;
  if (difficulty > 100.0f) {
    FVECTOR local{};
    if (player != nullptr) {
      FMATRIX inverse;
      Vu0InverseMatrix(&inverse, &m);
      FVECTOR p = player->mPos;
      p.w = 1.0f;
      Vu0ApplyMatrix(&local, &inverse, &p);
    }
    // In the young's own space the sign of x tells which side the player is on. A missing player
    // leaves it at 0, which steers to the positive side.
    steer = local.x < 0.0f ? -0.04f : 0.04f;
  } else {
    steer = gMtRandom.GetFloat() > 0.5f ? -0.02f : 0.02f;
  }
  for (int k = 0; k < 3; ++k) m.m[3][k] += m.m[2][k] * mBabySpeed[i] * speed;
  const float turn = (steer + mTurn[i]) * speed;
  // Adding a little of the side axis to the facing turns the young by about that many radians.
  const FVECTOR facing{m.m[2][0] + m.m[0][0] * turn, m.m[2][1] + m.m[0][1] * turn, m.m[2][2] + m.m[0][2] * turn, 0.0f};
  Upright(&m, FVECTOR{0.0f, 1.0f, 0.0f, 0.0f}, facing);
  WallTurn(i);
  FVECTOR t = Row(m, 3);
  CCollisionScr* scenery = EmScenery();
  FVECTOR from{t.x, t.y + 50.0f, t.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  // Probing from 50 above finds ground that has risen slightly. With none, the huge negative
  // height drags the young down in the step below, and RunFrame removes it for being too far under
  // the player.
  mGroundY[i] = scenery != nullptr && scenery->CheckGround(&from, &ground, &poly, 16) ? ground.y : -99999.0f;
  if (i == mTurnIndex && difficulty > 100.0f && !PlayerBusy(player) && gMtRandom.GetFloat() > 0.9f) {
    mTimer[i] = 100.0f;
    const float d = player != nullptr ? Vu0Distance(&from, &player->mPos) : 1.0e9f;
    if (d < 500.0f) {
      mState[i] = BABY_AIR;
      mTimer[i] = 0.0f;
      mVertSpeed[i] = gMtRandom.GetFloat() * 15.0f + 5.0f;
      mBabySpeed[i] *= 4.0f;
      if (d > 150.0f) {
        Upright(&m, FVECTOR{0.0f, 1.0f, 0.0f, 0.0f},
                FVECTOR{player->mPos.x - t.x, 0.0f, player->mPos.z - t.z, 0.0f});
      }
      static constexpr uint32_t kCries[3] = {52, 53, 54};
      UtilPlayEnemySe(kCries[gMtRandom.GetU32() % 3], &t, EM010_ENEMY_ID, 0, 0);
    }
  }
  float h = m.m[3][1];
  const float g = mGroundY[i];
  // A drop of more than 100 is taken at once, a smaller one at 10 per frame. From 5 above the
  // ground the step overshoots to -5 and is lifted back to 0.
  if (h - 100.0f > g) {
    h = g;
  } else if (g < h) {
    h -= 10.0f * speed;
  }
  if (g > h) h = g;
  m.m[3][1] = h;
}

// Flies under a pull of 0.8 per frame, so a leap starting at 20 rises for about 25 frames. It ends
// by touching the player or by landing.
void CEm010Baby::Air(int i, float speed) {
  FMATRIX& m = *Joint(i);
  m.m[3][1] += mVertSpeed[i] * speed;
  mVertSpeed[i] -= 0.8f * speed;
  for (int k = 0; k < 3; ++k) m.m[3][k] += m.m[2][k] * mBabySpeed[i] * speed;
  m.m[3][3] = 1.0f;
  CPlayer* player = EmMainPlayer();
  if ((mHitFlags[i] & 0x1000) != 0 && player != nullptr) {
    mTimer[i] = 300.0f;
    mState[i] = BABY_CLING;
    FVECTOR d{m.m[3][0] - player->mPos.x, 0.0f, m.m[3][2] - player->mPos.z, 0.0f};
    m.m[3][0] -= 0.5f * d.x;
    m.m[3][2] -= 0.5f * d.z;
    // The up axis points away from the player, so the young sits on him as if he were a wall.
    if (d.x != 0.0f || d.z != 0.0f) Upright(&m, d, Row(m, 2));
    if (const FMATRIX* bone = player->GetBoneMatrix(2)) {
      FMATRIX inverse;
      Vu0InverseMatrix(&inverse, bone);
      Vu0MulMatrix(&mAttach[i], &inverse, &m);  // the baby in the frame of the player's bone
    } else {
      mAttach[i] = m;
    }
    // Cling wears this down by the mash score: at 6 per step the fifth brings it to 0 and the
    // sixth shakes the young off.
    mGrip[i] = 30;
    return;
  }
  WallTurn(i);
  // Landing is tested only on the way down, or a leap would end as it began. The young must be 5
  // below the ground to land and is set 5 above it, from where Crawl settles it.
  if (mVertSpeed[i] < 0.0f) {
    if (CCollisionScr* scenery = EmScenery()) {
      FVECTOR from{m.m[3][0], m.m[3][1] + 50.0f, m.m[3][2], 1.0f};
      FVECTOR ground{};
      SCollisionPoly poly{};
      if (scenery->CheckGround(&from, &ground, &poly, 16)) {
        mGroundY[i] = ground.y;
        if (m.m[3][1] + 5.0f < ground.y) {
          m.m[3][1] = ground.y + 5.0f;
          mBabySpeed[i] = gMtRandom.GetFloat() + 1.0f;
          mState[i] = BABY_CRAWL;
        }
      }
    }
  }
}

void CEm010Baby::Cling(int i, float speed) {
  FMATRIX& m = *Joint(i);
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) {
    mState[i] = BABY_AIR;
    return;
  }
  // Reverses the product taken in Air: the stored offset is applied to the bone's present matrix,
  // so the young follows his movements.
  if (const FMATRIX* bone = player->GetBoneMatrix(2)) Vu0MulMatrix(&m, bone, &mAttach[i]);
  m.m[3][3] = 1.0f;
  const float dx = m.m[3][0] - player->mPos.x;
  const float dz = m.m[3][2] - player->mPos.z;
  if (std::sqrt(dx * dx + dz * dz) > 50.0f) {
    mState[i] = BABY_AIR;
    return;
  }
  const int grip = mGrip[i] - player->GetMashScore();
  // The floor of -128 keeps a large mash score from wrapping round to a positive grip in eight
  // bits.
  mGrip[i] = static_cast<int8_t>(std::max(grip, -128));
  if (mGrip[i] < 0) {
    Upright(&m, FVECTOR{0.0f, 1.0f, 0.0f, 0.0f}, Row(m, 2));
    mBabySpeed[i] = gMtRandom.GetFloat() + 1.0f;
    mState[i] = BABY_CRAWL;
    return;
  }
  mTimer[i] -= speed;
  if (mTimer[i] < 0.0f) {
    mCollision.NewAttackNo();
    // List entry 0 names joint 0, so handing over this young's matrix as the first and sole one
    // puts the explosion where it clings.
    const FMATRIX* matrices[1] = {&m};
    if (mCollision.SetCollision(0, -1, matrices, 1) != nullptr) {
      mHp[i] -= 10.0f;
      CEffectBase::CreateStd(3, 550, &m);
      const FVECTOR at = Row(m, 3);
      UtilPlayEnemySe(60, &at, EM010_ENEMY_ID, 0, 0);
    } else {
      // No volume could be had, so the young lets go and lives on instead of dying without an
      // attack.
      mState[i] = BABY_AIR;
    }
  }
  if (PlayerBusy(player)) mState[i] = BABY_AIR;
}
