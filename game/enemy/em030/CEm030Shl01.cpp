// The pendulum weight of the boss: hanging, falling, standing, flying and breaking.
#include "game/enemy/em030/CEm030Shl01.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em030/CEm030.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CPadVibe.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs one pendulum weight: it hangs for a delay, falls, stands as an obstacle, can be knocked
// into flight by either side and at last breaks and fades. Move acts on mStep[0] for set-up, life
// and removal, and Update on mStep[1] for the state. Enter makes the change of state and clears
// mEntered, and the standing, flying and breaking handlers do their one-time work when they find
// it clear. Damage works outside that loop: it picks the launch direction and velocity, which Fly
// applies on the next update. The chain is a simulated cloth whose points place the links of the
// chain model.
constexpr const char* kSource = "game/CEm030Shl01";
constexpr float kTwoPi = 6.2831855f;
// Indexed by mLevel, which Setup holds within 0 to 3.
constexpr float kLaunchSpeed[4] = {45.0f, 50.0f, 60.0f, 70.0f};
constexpr int16_t kAimCone = 10923;  // 60 degrees
// The enemies' time group: the player's time-slow slows the weight with them.
constexpr uint32_t kEnemyRate = 0x10;
// Its volumes' hit-info record as ground probes read it: kind 3 in the low byte, flags 8 in the
// upper half.
constexpr uint32_t kSurface = 0x00080003;
// The launch award: a hit-point record of the style counter.
constexpr SAttackStatus MakeAward() {
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.attackClass = 4;
  s.gaugeValue = 500.0f;
  s.sparkDirection = 8;
  s.stylePoints = 500.0f;
  s.hitStop = 7.0f;
  return s;
}
constexpr SAttackStatus kLaunchAward = MakeAward();

// Writes one volume entry: the flags in byte 0 and the index of its shape record in byte 2.
void PutEntry(uint8_t* list, int n, uint8_t flags, uint8_t shape) {
  uint8_t* e = list + n * COLLISION_ENTRY_BYTES;
  e[0] = flags;
  e[1] = 0;
  e[2] = shape;
  e[3] = 0;
}

// Sets only the centre's height and the radius, so the sphere sits on the weight's upright axis.
void PutSphere(uint8_t* shapes, int n, float y, float radius) {
  uint8_t* r = shapes + n * COLLISION_SHAPE_BYTES;
  std::memset(r, 0, COLLISION_SHAPE_BYTES);
  r[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(r + 20, y);
  WriteF32LE(r + 28, 1.0f);
  WriteF32LE(r + 32, radius);
}

// The centre's height and the width are fixed; the height argument is 300 for a falling or
// standing weight and 150 for a flying one.
void PutBox(uint8_t* shapes, int n, float height) {
  uint8_t* r = shapes + n * COLLISION_SHAPE_BYTES;
  std::memset(r, 0, COLLISION_SHAPE_BYTES);
  r[0] = COLLISION_KIND_BOX;
  WriteF32LE(r + 20, 250.0f);
  WriteF32LE(r + 40, 80.0f);
  WriteF32LE(r + 44, height);
  WriteF32LE(r + 48, 80.0f);
}

// Yaw 0 looks along +z. The signed 16-bit result lets WithinCone subtract two yaws across the
// wrap.
int16_t YawOf(const FVECTOR& from, const FVECTOR& to) {
  return static_cast<int16_t>(Vu0Atan2Angle16(to.x - from.x, to.z - from.z));
}

FVECTOR Direction(const FVECTOR& from, const FVECTOR& to) {
  FVECTOR d{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Two equal points have no direction; the zero vector then comes back as it is, and no division
  // by zero takes place.
  if (length > 0.0f) d = FVECTOR{d.x / length, d.y / length, d.z / length, 0.0f};
  return d;
}

bool WithinCone(int16_t a, int16_t b) {
  // The difference is cut to 16 bits before abs, so it goes the short way round: 32000 and -32000
  // differ by 64000, which becomes -1536, about 8 degrees. Without the cast they would count as
  // far apart.
  return std::abs(static_cast<int>(static_cast<int16_t>(a - b))) < kAimCone;
}

}  // namespace

CEm030Shl01::CEm030Shl01() {
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mOwner = 255;
  Vu0UnitMatrix(&mMatrix);
}

// Takes the work, its bone frames and its bones from the pool, and returns null when the work
// cannot be started or the pull cannot be finished. Only mStep[1] is set here; mStep[0] stays 0,
// so the first Move runs Setup.
CEm030Shl01* CEm030Shl01::Create(const FVECTOR* position, const SEm030WeightItems& items, CEm030* boss,
                                 float delay) {
  CWorkPull pull;
  CEm030Shl01* weight = pull.Start<CEm030Shl01>(EM030_WEIGHT_WORK_LIST);
  if (weight == nullptr) return nullptr;
  pull.UseBoneFrames(&weight->mBoneFrames);
  pull.AllocBones(weight->mpBones, EM030_WEIGHT_BONES);
  if (!pull.End()) return nullptr;
  weight->mBoneFrameNum = EM030_WEIGHT_BONES;
  weight->mPos = *position;
  weight->mPos.w = 1.0f;
  weight->mItems = items;
  weight->mBoss = boss;
  weight->mTimer = delay;
  weight->mStep[1] = EM030_WEIGHT_HANG;
  return weight;
}

CEm030* CEm030Shl01::Boss() {
  mBoss.DropGone();
  return mBoss.Get();
}

void CEm030Shl01::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Update();
      break;
    case 2:
      KillSelf();
      break;
    default:
      KernelAssert(false, "false", kSource, 155);
      break;
  }
}

void CEm030Shl01::Setup() {
  // Set before anything can fail, so that set-up is not run twice.
  mStep[0] = 1;
  mStep[2] = 0;
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  CEm030* boss = Boss();
  mLevel = boss != nullptr ? boss->mLevel : 0;
  // The level comes from the boss and later indexes the launch speeds, so it must not pass 3.
  if (mLevel >= 4) {
    KernelAssert(false, "false", kSource, 177);
    mLevel = 3;
  }
  mLevel = std::clamp(mLevel, 0, 3);
  mRateMask |= kEnemyRate;
  // Keeps the height at which the chain's upper end is held once the weight itself drops.
  mStartHeight = mPos.y;
  mRotation = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mSpin = 0;
  CPlayer* player = Em030Player();
  if (boss != nullptr && player != nullptr) SetEnemyYaw(this, static_cast<uint16_t>(YawOf(boss->mPos, player->mPos)));
  mHp = EM030_WEIGHT_HP;
  const void* textures = mItems.item[3];
  const uint32_t texturesSize = mItems.size[3];
  // Items 0, 1 and 2 are the broken, intact and chain models, 3 their textures and 4 the motion.
  // The chain of tests stops at the first failure, so the joint count is read only after the
  // broken model is set; it must fit the fixed bone array.
  if (mItems.item[1] == nullptr || mItems.item[0] == nullptr || mItems.item[2] == nullptr ||
      !mIntact.SetModel(mItems.item[1], textures, texturesSize) ||
      !mBroken.SetModel(mItems.item[0], textures, texturesSize) ||
      !mChain.SetModel(mItems.item[2], textures, texturesSize) ||
      !KernelAssert(mBroken.GetModel()->GetJointNum() <= EM030_WEIGHT_BONES, "joints <= 9", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  mBank = SMotionBank{mItems.item[4], mItems.size[4]};
  mBroken.AttachMotion(&mBank, mpBones);
  mChain.SetKeepMatrix(1);  // its links are placed on the simulated chain

  PutEntry(mList, 0, 6, 0);
  PutEntry(mList, 1, 5, 1);
  PutBox(mShapes, 0, 300.0f);
  PutSphere(mShapes, 1, 60.0f, 150.0f);
  ArmCollision(4, 0x1D44F, 11);
  mHitByPlayerSide = mStruckByPlayer = mStruckByBoss = mPushed = 0;
  mIntactShown = 1;

  // The weight also works without a chain: code that uses the cloth later checks its points for
  // null first.
  if (mCloth.Create(EM030_CHAIN_POINTS, static_cast<int>(EM030_CHAIN_SPACING))) {
    SClothPoint* points = mCloth.GetPoints();
    for (int i = 0; i < EM030_CHAIN_POINTS; ++i) {
      // Both ends are pinned, and Update places them by hand each frame. The points between them
      // are left to the simulation.
      points[i].pinned = i == 0 || i == EM030_CHAIN_POINTS - 1 ? 1 : 0;
      points[i].SetPos(mPos.x, mPos.y + 790.0f, mPos.z);
    }
    mChainAttached = 1;
    mCloth.mSpringForce = 0.2f;
    mCloth.mDamping = 0.98f;
    mCloth.mFloorFriction = 0.3f;
    mCloth.mMaxSpeed = 500.0f;
  }
  mEntered = 0;
}

// Rebuilds the collision for a new state. Old volumes are released first because falling, standing
// and flying use different shapes, and a new attack number is taken for the new volumes. The shape
// and entry arrays must be filled before the call.
void CEm030Shl01::ArmCollision(int group, uint32_t attribute, int status) {
  mCollision.ReleaseAll();
  mCollision.Init(mList, sizeof mList, mShapes, sizeof mShapes, group, kEm030AttackStatus, EM030_ATTACK_STATUS, this,
                  nullptr);
  mCollision.SetAttackStatus(status);
  mCollision.NewAttackNo();
  mCollision.mPushWeight = 11;
  const FMATRIX* follow[1] = {&mMatrix};
  for (int n = 0; n < 2; ++n) {
    if (CCollision* volume = mCollision.SetCollision(n, -1, follow, 1)) {
      volume->mHitMask = attribute;
      volume->mAttribute = kSurface;
    }
  }
  // A push noted with the old shapes must not count, as Fly breaks the weight on mPushed.
  mPushed = 0;
}

// True when either volume's result holds at least one of the given bits.
bool CEm030Shl01::Hit(uint32_t bits) const {
  for (int n = 0; n < 2; ++n) {
    const CCollision* volume = mCollision.GetVolume(n);
    if (volume != nullptr && (volume->mResult & bits) != 0) return true;
  }
  return false;
}

// Restarts the state even when it is the current one. A flying weight struck back by the player
// enters flight again, and the cleared mEntered makes Fly arm it for the other side.
void CEm030Shl01::Enter(uint8_t state) {
  mStep[1] = state;
  mStep[2] = 0;
  mEntered = 0;
  mLostTimer = 0.0f;
}

void CEm030Shl01::Update() {
  switch (mStep[1]) {
    case EM030_WEIGHT_HANG:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) Enter(EM030_WEIGHT_FALL);
      break;
    case EM030_WEIGHT_FALL:
      Fall();
      break;
    case EM030_WEIGHT_STAND:
      Stand();
      break;
    case EM030_WEIGHT_BREAK:
      Break();
      break;
    case EM030_WEIGHT_FLY:
      Fly();
      break;
    default:
      KernelAssert(false, "false", kSource, 357);
      break;
  }
  // Built from the unit matrix after the state has moved the weight, and turned before it is
  // shifted, so the weight spins about its own origin. The collision update below needs the
  // finished matrix.
  Vu0UnitMatrix(&mMatrix);
  Vu0RotMatrix(&mMatrix, &mMatrix, &mRotation);
  Vu0TransMatrix(&mMatrix, &mMatrix, &mPos);
  if (mCloth.GetPoints() != nullptr) {
    SClothPoint* points = mCloth.GetPoints();
    const FVECTOR hook{mPos.x, mPos.y + 790.0f, mPos.z, 1.0f};
    // The upper end keeps its starting height but follows the weight's x and z.
    const FVECTOR top{mPos.x, mStartHeight + 790.0f, mPos.z, 1.0f};
    points[EM030_CHAIN_POINTS - 1].SetPos(hook.x, hook.y, hook.z);
    points[0].SetPos(top.x, top.y, top.z);
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    mCloth.Update(&identity);
    PlaceChainLinks();
  }
  // A hanging weight has no collision update, and one whose break ended in this call is already
  // past it.
  if (mStep[1] != EM030_WEIGHT_HANG && mStep[0] == 1) mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CEm030Shl01::PlaceChainLinks() {
  CModel* model = mChain.IsModelSet() ? mChain.GetModel() : nullptr;
  if (model == nullptr || model->GetWorldMatrices() == nullptr) return;
  // A row of points has one link fewer than points, and the model may have fewer parts still.
  const int links = std::min(EM030_CHAIN_POINTS - 1, model->GetPartNum());
  for (int k = 0; k < links; ++k) {
    const FVECTOR& a = mCloth.GetPos(k);
    const FVECTOR& b = mCloth.GetPos(k + 1);
    FVECTOR along{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    const float length = Vu0Length(&along);
    FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
    FMATRIX m;
    Vu0UnitMatrix(&m);
    Vu0AxisMatrixXY(&m, &along, &up);
    // A hanging link stretches with its span; a free one keeps its own length.
    if (mChainAttached != 0) {
      // Row 0 is the axis along the link, so scaling it stretches the length alone: a span of 1.5
      // times the spacing gives a factor of 1.5.
      for (int c = 0; c < 3; ++c) m.m[0][c] *= length / EM030_CHAIN_SPACING;
    }
    // The link's origin goes halfway between its two points.
    m.m[3][0] = (a.x + b.x) * 0.5f;
    m.m[3][1] = (a.y + b.y) * 0.5f;
    m.m[3][2] = (a.z + b.z) * 0.5f;
    m.m[3][3] = 1.0f;
    const int joint = model->GetPart(k)->joint;
    if (joint < model->GetJointNum()) model->GetWorldMatrices()[joint] = m;
  }
}

bool CEm030Shl01::Lost() {
  // A weight that never meets ground or anything to hit would keep its summon slot for ever.
  mLostTimer += mSpeed;
  if (mLostTimer > EM030_WEIGHT_LOST_FRAMES) return true;
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // Without a grid the timer alone decides.
  if (grid == nullptr) return false;
  // A weight starts high above the arena, perhaps above the grid: only leaving it counts.
  const bool inside = grid->IsInside(&mPos, 1000.0f);
  // Remembers that the grid was entered once; from then on, being outside it by more than the
  // margin means the weight is lost.
  if (inside) mInGrid = 1;
  return mInGrid != 0 && !inside;
}

void CEm030Shl01::Fall() {
  switch (mStep[2]) {
    case 0:
      mVelocity = FVECTOR{0.0f, -70.0f, 0.0f, 1.0f};
      mTimer = 0.0f;
      mStep[2] = 1;
      break;
    case 1:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) mStep[2] = 2;
      break;
    default: {
      mPos.y += mVelocity.y * mSpeed;
      // Speeds downward are negative, so max keeps the fall from passing 80: at speed 1 it goes
      // from -70 to -72, -74 and so on, reaching -80 after five frames.
      mVelocity.y = std::max(mVelocity.y - 2.0f * mSpeed, -80.0f);
      bool landed;
      // This room uses a fixed floor height. Elsewhere the ground is probed with a copy, so the
      // probe cannot move the weight itself.
      if (GetRoomNo() == EM030_ROOM_A) {
        landed = mPos.y < 30.0f;
      } else {
        FVECTOR ground = mPos;
        landed = UtilSetOnGround(0.0f, &ground, nullptr, this);
      }
      if (landed) {
        Enter(EM030_WEIGHT_STAND);
        mPos.y = 30.0f;
        // Leaves before the Lost test, which could otherwise turn a weight that has just landed
        // into a broken one.
        return;
      }
      break;
    }
  }
  if (Lost()) Enter(EM030_WEIGHT_BREAK);
}

void CEm030Shl01::Stand() {
  if (mEntered == 0) {
    mEntered = 1;
    Em030Shake(1, 20, 10);
    gMseGrm.PlayEnemySe3d(21, mPos, 30, 0);
    ShakeChain(30.0f);
    Em030Shake(2, 30, 60);
    CPadVibe::Request(0, 1, 64, 60, 0);
    // The sphere moves from height 60 up to 500 and its entry flags change, so both have to be
    // written before the collision is armed again.
    PutEntry(mList, 1, 4, 1);
    PutSphere(mShapes, 1, 500.0f, 150.0f);
    // The same group and attack record as in the fall; the mask gains the bit 0x20000.
    ArmCollision(4, 0x3D44F, 11);
  }
  if (Hit(0x10008)) Enter(EM030_WEIGHT_BREAK);
}

void CEm030Shl01::Break() {
  if (mEntered == 0) {
    mEntered = 1;
    mBroken.SetMotionIndex(0, 0, 0, nullptr);
    // The wreck no longer hits or blocks anything while it fades.
    mCollision.ReleaseAll();
    mTimer = 0.0f;
    mRotation = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    gMseGrm.PlayEnemySe3d(23, mPos, 30, 0);
    // Ten items when both sides have struck the weight, otherwise two. The boss's strike clears
    // mStruckByPlayer, so the larger drop takes a weight that the boss launched and the player
    // then struck back.
    ItemDropScatter(mStruckByBoss != 0 && mStruckByPlayer != 0 ? 10 : 2, &mPos, 0.0f);
    mStep[2] = 1;
  }
  if (mStep[2] == 1) {
    mIntactShown = 0;
    mTimer -= mSpeed;
    // The timer starts at 0, so at normal speed this passes in the opening call and the fade is
    // set up at once.
    if (mTimer < 0.0f) {
      mStep[2] = 2;
      mAlpha = 128.0f;
      mTimer = 50.0f;
      if (mBroken.IsModelSet()) mBroken.GetModel()->SetAlphaScm(128, 1);
      if (mChain.IsModelSet()) mChain.GetModel()->SetAlphaScm(static_cast<int>(mAlpha), 1);
    }
  } else {
    if (mTimer > 0.0f) {
      mTimer -= mSpeed;
      // 128 / 50 is 2.56 a call, which at speed 1 brings the alpha from 128 to 0 as the 50 frames
      // run out.
      mAlpha = std::max(mAlpha - 128.0f / 50.0f, 0.0f);
    } else {
      mAlpha = 0.0f;
      // The next Move removes the weight, and OnExit then frees the boss's slot.
      mStep[0] = 2;
    }
    if (mBroken.IsModelSet()) mBroken.GetModel()->SetAlphaScm(static_cast<int>(mAlpha), 1);
    if (mChain.IsModelSet()) mChain.GetModel()->SetAlphaScm(static_cast<int>(mAlpha), 1);
  }
  mBroken.AdvanceMotion(mSpeed);
  if (mBroken.IsModelSet()) mBroken.CalcMatrix(&mMatrix);
}

void CEm030Shl01::Fly() {
  if (mEntered == 0) {
    mEntered = 1;
    // 0.17453292 radians tilts the weight by 10 degrees.
    mRotation.z = 0.17453292f;
    PutEntry(mList, 0, 3, 0);
    PutBox(mShapes, 0, 150.0f);
    PutSphere(mShapes, 1, 250.0f, 120.0f);
    // The last launcher decides whom the weight harms: group 1 with record 20 after the player,
    // group 3 with record 14 after the boss's side. The mask differs too.
    if (mStruckByPlayer != 0) {
      ArmCollision(1, 0x38708, 20);
    } else {
      ArmCollision(3, 0x314D3, 14);
    }
  }
  mPos.x += mVelocity.x * mSpeed;
  mPos.y += mVelocity.y * mSpeed;
  mPos.z += mVelocity.z * mSpeed;
  mPos.w = 1.0f;
  // 1820 of 65536 is about 10 degrees a frame, a full turn in some 36 frames; the 16-bit cast lets
  // the angle wrap.
  mSpin = static_cast<int16_t>(mSpin + static_cast<int32_t>(1820.0f * mSpeed));
  mRotation.y = static_cast<float>(mSpin) * kTwoPi / 65536.0f;
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mVelocity.x, mVelocity.z)));
  // The contact bits follow the launcher as the mask does. A sideways push noted by PostMove, or
  // being lost, also ends the flight.
  if (Hit(mStruckByPlayer != 0 ? 0x10104 : 0x10044) || mPushed != 0 || Lost()) Enter(EM030_WEIGHT_BREAK);
}

// Cuts the link between points 6 and 7, so the lower piece goes with the weight. Clearing
// mChainAttached stops PlaceChainLinks from stretching the links.
void CEm030Shl01::FreeChain() {
  mChainAttached = 0;
  if (mCloth.GetPoints() != nullptr) mCloth.SetLink(6, 7, false);
}

void CEm030Shl01::ShakeChain(float amount) {
  SClothPoint* points = mCloth.GetPoints();
  if (points == nullptr) return;
  for (int i = 0; i < mCloth.GetPointNum(); ++i) {
    FVECTOR p = points[i].position[mCloth.mCurrent];
    // Neighbouring points are moved in different directions, so the links between them are pulled
    // about and the chain rattles.
    switch (i % 4) {
      case 0: p.z += amount; break;
      case 1: p.z -= amount; break;
      case 2: p.x += amount; break;
      default: p.x -= amount; break;
    }
    // Both stored positions get the same value, so no difference between them is left over from
    // the shake.
    points[i].position[0] = points[i].position[1] = p;
  }
}

void CEm030Shl01::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  // A weight out of hit points takes no more hits.
  if (status == nullptr || !(mHp > 0.0f)) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  FMATRIX mark;
  Vu0UnitMatrix(&mark);
  mark.m[3][0] = at.x;
  mark.m[3][1] = at.y;
  mark.m[3][2] = at.z;
  CEffectBase::CreateStd(3, 28, &mark);
  ShakeChain(20.0f);
  // A hit without an attacker counts as one from the stage. That kind has to lie above
  // ACTOR_KIND_PLAYER_SHELL, because the branch below reads the attacker.
  const uint8_t kind = attacker != nullptr ? attacker->mKind : static_cast<uint8_t>(ACTOR_KIND_STAGE);
  if (kind <= ACTOR_KIND_PLAYER_SHELL) {
    mHitByPlayerSide = 1;
    // The weight takes over the player side's kind and the striker's id, so what it hits
    // afterwards is counted for them.
    mKind = ACTOR_KIND_PLAYER_SHELL;
    mId = attacker->mId;
  } else {
    mHitByPlayerSide = 0;
  }
  const uint8_t state = mStep[1];
  CEm030* boss = Boss();
  CPlayer* player = Em030Player();
  const float speed = kLaunchSpeed[mLevel];
  if ((state == EM030_WEIGHT_STAND || state == EM030_WEIGHT_FLY) && mHitByPlayerSide != 0) {
    gMseGrm.PlayEnemySe3d(status->hitType == 0 ? 9 : 8, mPos, 30, 0);
    // A type-0 hit with at least 60 of gauge1Damage launches the weight; a weaker hit or one of
    // another type wears down its hit points instead.
    if (status->hitType == 0 && status->gauge1Damage >= 60.0f) {
      // Style points go only to a strike on a weight already in flight, not to the launch of a
      // standing one.
      if (state == EM030_WEIGHT_FLY && player != nullptr) {
        player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kLaunchAward), 0.0f, 500.0f);
      }
      Enter(EM030_WEIGHT_FLY);
      mStruckByPlayer = 1;
      FreeChain();
      const FVECTOR from = attacker->mPos;
      FVECTOR d;
      // Helps the aim. The boss must lie within 60 degrees of the push, seen both from the striker
      // and from the weight; the weight then flies straight at it. Otherwise it flies directly
      // away from the striker.
      if (boss != nullptr && WithinCone(YawOf(from, boss->mPos), YawOf(from, mPos)) &&
          WithinCone(YawOf(mPos, boss->mPos), YawOf(from, mPos))) {
        d = Direction(mPos, boss->mPos);
      } else {
        d = Direction(from, mPos);
      }
      mVelocity = FVECTOR{d.x * speed, d.y * speed, d.z * speed, 1.0f};
      return;
    }
    mHp -= status->damage;
    if (!(mHp > 0.0f)) Enter(EM030_WEIGHT_BREAK);
    return;
  }
  if (state == EM030_WEIGHT_STAND && kind == ACTOR_KIND_ENEMY) {
    Enter(EM030_WEIGHT_FLY);
    mStruckByPlayer = 0;
    mStruckByBoss = 1;
    gMseGrm.PlayEnemySe3d(22, mPos, 30, 0);
    FreeChain();
    const FVECTOR from = attacker->mPos;
    FVECTOR d;
    if (player != nullptr && WithinCone(YawOf(from, player->mPos), YawOf(from, mPos)) &&
        WithinCone(YawOf(mPos, player->mPos), YawOf(from, mPos))) {
      d = Direction(mPos, player->mPos);
      // Flattened and made a unit again, so that a height difference to the player does not cost
      // horizontal speed.
      d.y = 0.0f;
      const float length = std::sqrt(d.x * d.x + d.z * d.z);
      if (length > 0.0f) d = FVECTOR{d.x / length, 0.0f, d.z / length, 0.0f};
      // Element 5, as in attack record 5, adds a climb of 10 degrees: tan gives about 0.176, so at
      // speed 45 the weight rises by about 7.9 a frame.
      if (status->element == 5) d.y = std::tan(0.17453292f);
    } else {
      d = Direction(from, mPos);
    }
    mVelocity = FVECTOR{d.x * speed, d.y * speed, d.z * speed, 1.0f};
    return;
  }
  // An enemy shell knocks the weight straight away with no aiming. It leaves mStruckByBoss alone,
  // so it does not earn the larger item drop.
  if (state == EM030_WEIGHT_STAND && kind == ACTOR_KIND_ENEMY_SHELL) {
    Enter(EM030_WEIGHT_FLY);
    mStruckByPlayer = 0;
    gMseGrm.PlayEnemySe3d(22, mPos, 30, 0);
    FreeChain();
    const FVECTOR d = Direction(attacker->mPos, mPos);
    mVelocity = FVECTOR{d.x * speed, d.y * speed, d.z * speed, 1.0f};
    return;
  }
  if (state == EM030_WEIGHT_FLY && kind == ACTOR_KIND_ENEMY_SHELL) {
    gMseGrm.PlayEnemySe3d(22, mPos, 30, 0);
    // The present speed is kept, so a shell turns the flight without making it faster or slower.
    const float s = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
    const FVECTOR v = s > 0.0f ? FVECTOR{mVelocity.x / s, mVelocity.y / s, mVelocity.z / s, 0.0f} : FVECTOR{};
    FVECTOR d = Direction(attacker->mPos, mPos);
    d.y = 0.0f;
    // Course and push weigh the same: flying along +x with a push along +z gives (1, 1), which
    // becomes about (0.71, 0.71) after normalising, a turn of 45 degrees.
    d.x += v.x;
    d.z += v.z;
    // The turned course is the sum made a unit; only a sum that vanished (the push straight
    // against the course) has none, and sends the weight back.
    Vu0Normalize(&d, &d);
    // A unit vector has length 1, so 0.5 cleanly tells a real direction from a vanished sum.
    if (Vu0Length(&d) > 0.5f) {
      mVelocity = FVECTOR{d.x * s, 0.0f, d.z * s, 1.0f};
    } else {
      mVelocity = FVECTOR{-v.x * s, 0.0f, -v.z * s, 1.0f};
    }
    return;
  }
  // Hits that matched no case above, such as those on a hanging or falling weight, only cost hit
  // points.
  mHp -= status->damage;
  if (!(mHp > 0.0f)) Enter(EM030_WEIGHT_BREAK);
}

// Applies the collision's correction in x and z and leaves the height alone. A push longer than 5
// is noted for Fly, which breaks the weight on its next update.
void CEm030Shl01::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  const float dx = push.m[3][0];
  const float dz = push.m[3][2];
  if (std::sqrt(dx * dx + dz * dz) > 5.0f) mPushed = 1;
  mPos.x += dx;
  mPos.z += dz;
  for (CBone* bone : mpBones) {
    if (bone == nullptr || bone->mpWorld == nullptr) continue;
    // The bone matrices were worked out before the correction, so they are shifted by the same
    // amount to keep the broken model in line with the weight.
    bone->mpWorld->m[3][0] += dx;
    bone->mpWorld->m[3][2] += dz;
    bone->mpWorld->m[3][3] = 1.0f;
  }
}

void CEm030Shl01::Draw() {
  if (mIntactShown != 0) {
    if (mIntact.IsModelSet()) {
      uint8_t value = 128;
      float t = 0.0f;
      // When the camera fade applies, the intact model is drawn see-through with the value worked
      // out here; otherwise its usual drawing mode is put back, since the earlier change would
      // stay with the model.
      if (UtilCalcCameraFadeXZ(&value, &t, &mPos, 500.0f, 150.0f, 127, 16)) {
        mIntact.GetModel()->SetOtTrans();
        GraphSetTransAlpha(value);
      } else {
        mIntact.GetModel()->RestoreOtMode();
      }
      mIntact.Draw(&mMatrix);
    }
  } else if (mBroken.IsModelSet()) {
    mBroken.Draw(&mMatrix);
  }
  // The chain is not drawn until the weight starts to fall.
  if (mStep[1] != EM030_WEIGHT_HANG && mChain.IsModelSet()) {
    mChain.GetModel()->HidePartScm(7);
    mChain.Draw(&mMatrix);
  }
}

void CEm030Shl01::OnExit() {
  // The boss's summon slot must not keep a weight that is gone.
  if (CEm030* boss = mBoss.GetLinked()) boss->ForgetWeight(this);
  // The models, the cloth and the bone frames belong to this weight and are given back here.
  mIntact.Release();
  mBroken.Release();
  mChain.Release();
  mCloth.Release();
  mBoneFrames.Release();
}
