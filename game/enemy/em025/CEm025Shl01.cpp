// A rock of the chained boss's rock rain, and the rain tables the boss creates the rocks from.
#include "game/enemy/em025/CEm025Shl01.h"

#include <array>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em025/CEm025Shl00.h"
#include "game/player/CPlayer.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Builds the rain tables and runs a single falling rock. Em025RainRows hands out the rows for a
// level and phase, and a rock made from one of them keeps a pointer to it. RunStep moves the rock
// through waiting, appearing and falling, then to the floor and fading, or straight to fading if
// it meets the player. mMatrix holds its place; FollowM derives from it the two matrices that the
// collision volumes follow, so it has to run after each move.
constexpr const char* kSource = "game/CEm025Shl01";

const std::array<uint8_t, COLLISION_SHAPE_BYTES> kShape = Em025SphereShape(50.0f);

const SAttackStatus kAttack[1] = {Em025Status(0, 3, 240.0f, 10.0f, 60.0f, 1, 120.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1, 0)};

// The rows' shared columns: delay, spread, size; the later phases' own delays and spreads from
// row 12 on.
struct SRainShape {
  float delay;
  float spread;
  float size;
};
constexpr SRainShape kPhase0Shape[15] = {{0, 0, 1.0f},    {2, 50, 1.6f},   {4, 50, 1.2f},   {6, 100, 1.5f},
                                         {8, 100, 1.3f},  {10, 300, 1.6f}, {12, 300, 1.2f}, {14, 300, 1.1f},
                                         {16, 500, 1.0f}, {18, 500, 1.5f}, {20, 700, 1.2f}, {22, 700, 1.1f},
                                         {24, 700, 1.4f}, {26, 500, 1.3f}, {28, 500, 1.6f}};
constexpr SRainShape kLaterShape[23] = {
    {0, 0, 1.0f},     {2, 50, 1.6f},    {4, 50, 1.2f},     {6, 100, 1.5f},    {8, 100, 1.3f},   {10, 300, 1.6f},
    {12, 300, 1.2f},  {14, 300, 1.1f},  {16, 500, 1.0f},   {18, 500, 1.5f},   {20, 700, 1.2f},  {22, 700, 1.1f},
    {32, 800, 1.4f},  {42, 800, 1.3f},  {52, 800, 1.6f},   {62, 900, 1.1f},   {72, 900, 1.4f},  {82, 1000, 1.0f},
    {92, 1000, 1.0f}, {110, 1000, 1.1f}, {36, 700, 1.0f},  {38, 700, 1.1f},   {36, 700, 1.0f}};
// Floor times of the later phases at levels 0-2 and at level 3.
constexpr float kLaterFloor[2][23] = {
    {100, 0, 120, 0, 80, 0, 80, 0, 70, 0, 90, 0, 80, 0, 100, 0, 120, 0, 150, 0, 0, 0, 0},
    {80, 0, 100, 0, 60, 0, 60, 0, 50, 0, 70, 0, 60, 0, 80, 0, 100, 0, 130, 0, 80, 0, 100}};
// How many rows of each list are in use. Level index 0 in phase 0 stops after 8 rows, so its last
// rock has delay 14. The last three later rows are reached only at level index 3. A count above 15
// or 23 would hand out zeroed rows.
constexpr int kPhase0Count[4] = {8, 12, 12, 15};
constexpr int kLaterCount[4] = {15, 20, 20, 23};
constexpr float kGravity[4] = {1.0f, 1.0f, 1.2f, 1.5f};
constexpr int kRainRows = 60;

// The rain tables: per level index a phase-0 list and a later list, up to 60 rows each.
struct SRainTables {
  SEm025RainRow phase0[4][kRainRows];
  SEm025RainRow later[4][kRainRows];
};
// Runs at compile time, and rows past the filled ones stay zero. Odd phase 0 rows get no floor
// time. Level index 3, row 2 becomes delay 4, spread 50, gravity 1.5, floor time 150 and size 1.2.
constexpr SRainTables MakeRain() {
  SRainTables t{};
  for (int level = 0; level < 4; ++level) {
    for (int r = 0; r < 15; ++r) {
      const float floor = r % 2 != 0 ? 0.0f : (level == 3 ? 150.0f : 200.0f);
      t.phase0[level][r] = {kPhase0Shape[r].delay, kPhase0Shape[r].spread, kGravity[level], floor, kPhase0Shape[r].size};
    }
    // Level indexes 0 to 2 share one set of floor times and index 3 has its own; gravity still
    // differs by level.
    for (int r = 0; r < 23; ++r) {
      t.later[level][r] = {kLaterShape[r].delay, kLaterShape[r].spread, kGravity[level],
                           kLaterFloor[level == 3 ? 1 : 0][r], kLaterShape[r].size};
    }
  }
  return t;
}
constexpr SRainTables kRain = MakeRain();

}  // namespace

// Levels outside the table are clamped, so -1 reads level 0 and 7 reads level 3. The rows are
// constants that live as long as the program, which is why rocks may keep pointers to them.
const SEm025RainRow* Em025RainRows(int levelIndex, int phase, int* count) {
  const int level = levelIndex < 0 ? 0 : (levelIndex > 3 ? 3 : levelIndex);
  *count = phase == 0 ? kPhase0Count[level] : kLaterCount[level];
  return phase == 0 ? kRain.phase0[level] : kRain.later[level];
}

CEm025Shl01::CEm025Shl01() {
  mSource = kSource;
  mLockOn.Init();
  Vu0UnitMatrix(&mMatrix);
  mMatrixA = mMatrixB = mMatrix;
}

// The row is kept by pointer and read up to the landing, so it must not be null and must outlive
// the rock.
CEm025Shl01* CEm025Shl01::Create(CEm025* owner, const SEm025RainRow* row, int index) {
  CEm025Shl01* rock = CreatePooled<CEm025Shl01>(owner);
  if (rock == nullptr) return nullptr;
  rock->mpRow = row;
  rock->mIndex = index;
  return rock;
}

// Two volumes of the same sphere are set, one for each derived matrix. The place above the player
// is provisional; the real spot is drawn when the rock appears.
void CEm025Shl01::Setup() {
  InitCollision(mList, sizeof(mList), kShape.data(), static_cast<uint32_t>(kShape.size()), 2, kAttack, 1);
  const FMATRIX* a = &mMatrixA;
  const FMATRIX* b = &mMatrixB;
  mCollision.SetCollision(0, -1, &a, 1);
  mCollision.SetCollision(0, -1, &b, 1);
  const FVECTOR player = CEm025::PlayerPos();
  Vu0UnitMatrix(&mMatrix);
  // The size sits on the diagonal as a scale, and FollowM copies it into both collision matrices.
  mMatrix[0][0] = mMatrix[1][1] = mMatrix[2][2] = mpRow->size;
  mMatrix[3][0] = player.x;
  mMatrix[3][1] = player.y + 1000.0f;
  mMatrix[3][2] = player.z;
  FollowM(150.0f);
  mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  CEffectBase* trail = CEffectBase::Create(3, 117, &unit, 0x10);
  mTrail = trail;
  // A rock without its trail would be invisible, so it is ended at once.
  if (trail == nullptr) {
    RequestKill();
    return;
  }
  trail->SetParent(&unit, &mMatrix, 0);
  trail->mEndFlag = 1;
  mTimer = 40.0f;
  mDelay = mpRow->delay;
}

// A lies 80 below the rock and B liftB above it: 150 in the air, 80 on the floor.
void CEm025Shl01::FollowM(float liftB) {
  mMatrixA = mMatrix;
  mMatrixA[3][1] -= 80.0f;
  mMatrixB = mMatrix;
  mMatrixB[3][1] += liftB;
}

// The burst takes the trail's place in mTrail, so OnKillRequest ends whichever of the two is
// current.
void CEm025Shl01::EndTrailBurst() {
  mTrail.Kill();
  CEffectBase* burst = CEffectBase::CreateStd(3, 171, &mMatrix);
  if (burst != nullptr) burst->mEndFlag = 1;
  mTrail = burst;
}

void CEm025Shl01::RunStep() {
  UpdateSpeed();
  CEm025* owner = Owner();
  const int8_t id = owner != nullptr ? static_cast<int8_t>(owner->mId) : 0;
  // Taken before the rock moves, so the sound of a hit on the player comes from the position at
  // the start of the frame.
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  bool followed = true;
  float liftB = 150.0f;
  switch (mSub) {
    case EM025_ROCK_WAIT:
      // Counts whole frames regardless of mSpeed. A delay of 0 passes on the first step, a delay
      // of 2 on the third.
      mDelay -= 1.0f;
      if (mDelay < 0.0f) {
        mTimer = 40.0f;
        mSub = EM025_ROCK_APPEAR;
      }
      break;
    case EM025_ROCK_APPEAR:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        const FVECTOR player = CEm025::PlayerPos();
        const float spread = mpRow->spread;
        // The spot is centred on where the player stands now, not at creation. With spread 300 a
        // draw of 0.5 lands on the player and 0.25 lands 75 to the side; spread 0 always lands on
        // the player.
        mMatrix[3][0] = gMtRandom.GetFloat() * spread + player.x - spread * 0.5f;
        mMatrix[3][1] = 1000.0f;
        mMatrix[3][2] = gMtRandom.GetFloat() * spread + player.z - spread * 0.5f;
        FMATRIX copy = mMatrix;
        CEffectBase::Create(1, 291, &copy, 0);
        // Only rocks with an even index make the sound, which halves the number played in a
        // shower.
        if (mIndex % 2 == 0) {
          const FVECTOR ground{mMatrix[3][0], 0.0f, mMatrix[3][2], 1.0f};
          UtilPlayEnemySe(17, &ground, id, 0, 1);
        }
        mSub = EM025_ROCK_FALL;
      }
      break;
    case EM025_ROCK_FALL: {
      const CCollision* volume = mCollision.GetVolume(0);
      const bool hitPlayer = volume != nullptr && (volume->mResult & 0x40) != 0;
      // The move uses the old velocity before gravity is added. With gravity 1 at speed 1 the
      // height goes 1000, 999, 997, 994.
      for (int c = 0; c < 3; ++c) mMatrix[3][c] += (&mVelocity.x)[c] * mSpeed;
      mVelocity.y -= mpRow->gravity * mSpeed;
      if (hitPlayer) {
        EndTrailBurst();
        // Dropping the volumes at once keeps the fading rock from hitting again.
        mCollision.ReleaseAll();
        UtilPlayEnemySe(29, &at, id, 0, 1);
        mTimer = 50.0f;
        mSub = EM025_ROCK_FADE;
        followed = false;
      } else if (mMatrix[3][1] < 0.0f) {
        mMatrix[3][1] = 0.0f;
        mSub = EM025_ROCK_FLOOR;
        mTimer = mpRow->floorTime;
        const FVECTOR ground{mMatrix[3][0], 0.0f, mMatrix[3][2], 1.0f};
        UtilPlayEnemySe(23, &ground, id, 0, 1);
        // The order matters: the falling volumes go first, then the entry changes from attack to
        // push, and FollowM sets matrix B before the new volume and the lock-on point use it.
        mCollision.ReleaseAll();
        mList[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
        mCollision.NewAttackNo();
        // Also read by the FollowM call after the switch, which would otherwise lift B back to
        // 150.
        liftB = 80.0f;
        FollowM(liftB);
        const FMATRIX* b = &mMatrixB;
        mCollision.SetCollision(0, -1, &b, 1);
        mLockOn.Init();
        mLockOn.mpOwner = this;
        mLockOn.mpMatrix = &mMatrixB;
        Vu0GetMatrixTrans(&mLockOn.mPos, &mMatrixB);
        gAppli.GetView().SetVib(1, 20, 4, 0);
      }
      break;
    }
    case EM025_ROCK_FLOOR: {
      liftB = 80.0f;
      mTimer -= 1.0f;
      const CCollision* volume = mCollision.GetVolume(0);
      const bool struck = volume != nullptr && (volume->mResult & 3u) != 0;
      // Rows with floor time 0 break up on the first step after landing, since the timer drops to
      // -1.
      if (struck || mTimer < 0.0f) {
        mSub = EM025_ROCK_FADE;
        EndTrailBurst();
        mTimer = 50.0f;
        UtilPlayEnemySe(29, &at, id, 0, 1);
        mCollision.ReleaseAll();
      }
      break;
    }
    // Keeps the rock's place for 50 frames so that the burst can play, then removes it.
    case EM025_ROCK_FADE:
      followed = false;
      mTimer -= 1.0f;
      mCollision.Update(0, 1.0f);
      if (mTimer < 0.0f) RequestKill();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (followed) {
    FollowM(liftB);
    mCollision.Update(0, 1.0f);
  }
  mPos = FVECTOR{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  SetEnemyYaw(this, 0x7FFF);
}

// A hit ends the trail but leaves mSub alone; the change to fading belongs to RunStep. Fading
// rocks ignore hits, because mTrail then holds the burst.
void CEm025Shl01::DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t) {
  if (Owner() == nullptr || mSub == EM025_ROCK_FADE) return;
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  UtilPlayEnemySe(29, &at, static_cast<int8_t>(Owner()->mId), 0, 1);
  mTrail.Kill();
}

void CEm025Shl01::OnKillRequest() {
  mTrail.Kill();
}
