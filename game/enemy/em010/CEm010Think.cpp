// Enemy 28: requests, the think, the action machine, motions and gauges, the choice of the next
// request, the movement helpers and the movement actions (standing, walking, side steps, turns,
// pauses, wall jumps, clinging and leaps).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em010/CEm010.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

// Drives enemy 28 from request to action to motion. Think starts a pending request through
// StartRequest, then UpdateAction refreshes distance and tables and lets RunAction run the handler
// for mAction. Finished actions mostly go to Choose, which serves queued requests first and
// otherwise draws from weighted tables by distance band, level column and attack permit. SetAction
// posts a request for the next Think, while StartRequest switches at once. Actions share mVel,
// mTimer and mRepeat with different meanings, so a start routine must set the ones its handler
// reads.
constexpr const char* kSource = "game/CEm010";
constexpr int kColumns = 5;

FVECTOR Row(const FMATRIX& m, int r) { return FVECTOR{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }
float Dot3(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as zero instead of being divided by its length, so dot products with it
// are 0.
FVECTOR Unit3(FVECTOR v) {
  const float l = std::sqrt(Dot3(v, v));
  if (l > 0.0f) {
    v.x /= l;
    v.y /= l;
    v.z /= l;
  }
  v.w = 0.0f;
  return v;
}

// A weighted row of a choice list: the request and its weight by level column.
struct SPick {
  // Usually a request number, but kPause stores a time in this field.
  int32_t request;
  float weight[kColumns];
};
constexpr SPick Same(int32_t request, float w) { return SPick{request, {w, w, w, w, w}}; }

// Movement table by distance band (rows of weight 0 left out).
constexpr SPick kMove0[] = {Same(101, 8), Same(107, 10), Same(103, 30), Same(104, 30), Same(112, 20), Same(136, 2)};
constexpr SPick kMove1[] = {Same(111, 5),  Same(101, 8),  Same(102, 25), Same(107, 5),
                            Same(103, 20), Same(104, 20), Same(112, 15), Same(136, 2)};
constexpr SPick kMove2[] = {Same(111, 15), Same(101, 8), Same(102, 35), Same(103, 20), Same(104, 20), Same(136, 2)};

constexpr SPick kPermit0[] = {Same(112, 10), Same(119, 60), Same(122, 30)};
constexpr SPick kPermit1[] = {Same(113, 5), Same(112, 20), Same(109, 25), Same(122, 50)};
constexpr SPick kPermit2[] = {Same(110, 30), Same(102, 15), Same(113, 10), Same(109, 25), Same(122, 20)};

constexpr SPick kRefused0[] = {Same(111, 30), Same(101, 30), Same(107, 20), Same(112, 20)};
// Columns do not all add up to 100: columns 1 to 3 give 130 and column 4 gives 140, so these
// weights are not percentages. Column 0 gives the side steps 103 and 104 no weight.
constexpr SPick kRefused1[] = {Same(111, 30), Same(101, 30), Same(102, 10), {103, {0, 15, 15, 15, 20}},
                               {104, {0, 15, 15, 15, 20}}, Same(114, 10), Same(112, 20)};
constexpr SPick kRefused2[] = {Same(101, 10), Same(110, 40), Same(102, 5),
                               {107, {0, 0, 0, 5, 5}}, Same(113, 30), Same(112, 15)};

constexpr SPick kSteep0[] = {Same(115, 25), Same(121, 75)};
constexpr SPick kSteep1[] = {Same(115, 25), Same(121, 60), Same(123, 15)};
constexpr SPick kSteep2[] = {Same(114, 55), Same(123, 45)};
// With a single row, a refused permit on steep ground leads to the leap 114 at all levels.
constexpr SPick kSteepRefused[] = {Same(114, 100)};

struct SList {
  const SPick* rows;
  int count;
};
template <size_t N>
constexpr SList L(const SPick (&rows)[N]) {
  // Keeps a pointer to the rows and not a copy, so the array must outlive the list; the tables
  // here are constants at namespace scope.
  return SList{rows, static_cast<int>(N)};
}
constexpr SList kMove[3] = {L(kMove0), L(kMove1), L(kMove2)};
constexpr SList kPermit[3] = {L(kPermit0), L(kPermit1), L(kPermit2)};
constexpr SList kRefused[3] = {L(kRefused0), L(kRefused1), L(kRefused2)};
constexpr SList kSteep[3] = {L(kSteep0), L(kSteep1), L(kSteep2)};
constexpr SList kSteepNo[3] = {L(kSteepRefused), L(kSteepRefused), L(kSteepRefused)};

int32_t Pick(const SList& list, int column) {
  float weights[8] = {};
  // Rows past the eighth would be ignored, and kMove1 already fills all eight. The clamp below
  // keeps the index inside the list, which must not be empty.
  const int count = std::min(list.count, 8);
  for (int i = 0; i < count; ++i) weights[i] = list.rows[i].weight[column];
  const int32_t at = UtilRandomPick(count, weights);
  return list.rows[std::clamp(at, 0, count - 1)].request;
}

// Pause times and their weights by level column.
constexpr SPick kPause[] = {{20, {100, 100, 50, 0, 0}}, {15, {0, 0, 50, 50, 0}}, {10, {0, 0, 0, 50, 0}}, {5, {0, 0, 0, 0, 100}}};
// Standing time is base plus or minus spread: 35 to 55 frames in column 0, and 0 in column 4,
// where the first frame of standing already ends it.
constexpr float kStandBase[kColumns] = {45, 45, 45, 30, 0};
constexpr float kStandSpread[kColumns] = {10, 10, 10, 10, 0};

bool Visible(const FMATRIX& m, float radius) {
  const CView* view = CView::GetCurrent();
  // Without a current view nothing counts as visible, so the callers refuse the attack permit.
  return view != nullptr && view->IsVisibleSphere(m.m[3][0], m.m[3][1], m.m[3][2], radius) != 0;
}

}  // namespace

// ---- Requests and the think ----

void CEm010::SetupCom() {
  const SComParam& param = Em010ComParam();
  CCom::Init(&mEnemyCreateData, &param, this, this);
  mDifficulty = mBaseLevel;
  mAttackDesire = 0.0f;
  mPowerGauge = 0.0f;
  mPowerCount = 0;
  // The entrance is only posted here; the first Think starts it.
  SetAction(Em010EntranceRequest(mEnemyCreateData.AppearType));
  InitPowerUp(param.pPowerUp);
}

void CEm010::SetAction(int32_t request) {
  // There is one slot, so a later post replaces an earlier one that has not started. Posts are
  // dropped while the AI is stopped, a check that StartRequest does not make.
  if (mAiStopped != 0) return;
  mRequest = request;
  mRequestPending = 1;
  mRequestByte = 0;
}

bool CEm010::QueueRequest(int32_t request) {
  // Holds one request fewer than the array has entries and returns false when full. Choose takes
  // requests out in the order they were added.
  if (mRequestQueueNum >= EM010_REQUEST_QUEUE - 1) return false;
  mRequestQueue[mRequestQueueNum++] = request;
  return true;
}

void CEm010::Think() {
  if (mRequestPending != 0) {
    // Cleared before the start, because StartRequest may reach Choose and post a new request that
    // has to survive until the next Think.
    mRequestPending = 0;
    mNoHitSound = 0;
    // Posted requests start from rest. Handlers that call StartRequest directly skip this and
    // carry their velocity over.
    mVel[0] = mVel[1] = mVel[2] = 0.0f;
    StartRequest(mRequest);
  }
  UpdateAction();
}

// One column per 300 levels up to 3: level 650 gives 2. Column 4 is reached only in power-up. The
// result must stay below kColumns, since it indexes the weight arrays unchecked.
int CEm010::LevelColumn() const {
  if (CCom::mPowerUp != 0) return 4;
  return std::min(static_cast<int>(GetLevel() * 0.0033333334f), 3);
}

void CEm010::ChangeAction(int32_t action) {
  mAction = action;
  // Defaults for a new action. Start routines that want the wall alignment or a stopped motion
  // must set them after this call or they are lost.
  mGroundAlign = 1;
  mWallAlign = 0;
  mDamageParam.calc.gauge1Max = 1000.0f;
  mMotionSpeed = 1.0f;
  // Actions 19, 20, 21 and 23 keep a running grab; a change to another action ends it.
  if (action != 19 && action != 20 && action != 21 && action != 23) EndGrab();
}

void CEm010::EndGrab() {
  // The strand tip's Follow also ends itself once this is no longer 1.
  mGrabState = 0;
  if (!mChild[1].IsEmpty()) {
    mChild[1].Kill();
  }
}

void CEm010::SetMotion(int motion, bool blend, uint8_t frames) {
  // A motion number out of range leaves the current motion and its settings in place.
  if (!KernelAssert(motion >= 0 && motion < EM010_MOTIONS, "false", kSource, __LINE__)) return;
  mMotionNo = motion;
  const SEm010Motion& m = Em010Motion(motion);
  // Both tables get the same motion so that they run together; the handlers here read end, loop
  // and triggers from mTblA alone.
  for (CCharTblMgr* table : {&mTblA, &mTblB}) {
    if (blend) {
      table->SetTableEx(m.group, m.number, -1, 255, 255, frames);
    } else {
      table->SetTable(m.group, m.number);
    }
  }
  mMoveTurn = m.moveTurn;
  mMoveRoot = m.moveRoot;
  mMoveFall = m.moveFall;
  mLookWeightTarget = m.look != 0 ? 1.0f : 0.0f;
  mTurnRate = m.turnRate;
  // A fresh copy on each motion change, so ClearProps has to come after SetMotion to have an
  // effect.
  std::copy(std::begin(m.prop), std::end(m.prop), mMotionProp);
  mMotionSpeed = 1.0f;
  ApplyGauges();
}

void CEm010::ApplyGauges() {
  uint8_t state = 0;
  // Picks the limit row: 0 normally, 1 for motions marked by their properties, and 2 for the
  // listed ones among those.
  if (mMotionProp[2] == 3 || mMotionProp[0] == 1) {
    const int n = mMotionNo;
    state = (n == 19 || n == 20 || n == 21 || n == 27 || n == 28 || n == 32) ? 2 : 1;
  }
  constexpr float kGauges[2][3][2] = {{{1000, 400}, {50, 50}, {800, 800}}, {{1000, 800}, {1000, 1000}, {1000, 1000}}};
  const float* g = kGauges[mVariant == 1 ? 1 : 0][state];
  mDamageParam.calc.gauge1Max = g[0];
  mDamageParam.calc.gauge2Max = g[1];
  // The gauges refill only when the state changes, so going from one motion to another of the same
  // state keeps the damage done. From state 0 to 1 outside variant 1, the limits drop from 1000
  // and 400 to 50 and 50, and both gauges start at 50.
  if (state != mGaugeState) {
    mDamageResult.gauge1 = g[0];
    mDamageResult.gauge2 = g[1];
  }
  mGaugeState = state;
}

void CEm010::UpdateAction() {
  // The hit stop runs on the work speed: the frame step of a pause (motion speed 0) would never
  // count it down.
  if (mHitStop > 0.0f) {
    mHitStop -= mSpeed;
    return;
  }
  UpdatePowerUp();
  if (CPlayer* player = EmMainPlayer()) {
    const float dx = player->mPos.x - mMatrix.m[3][0];
    const float dy = player->mPos.y - mMatrix.m[3][1];
    const float dz = player->mPos.z - mMatrix.m[3][2];
    mDistToPlayer = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Without a player the last distance stands. 399 is band 0, 400 is band 1 and 700 is band 2.
  mDistBand = mDistToPlayer < 400.0f ? 0 : mDistToPlayer < 700.0f ? 1 : 2;
  mFrameStep = mSpeed * mMotionSpeed;
  mTblA.Update();
  mTblB.Update();
  UpdateLook();
  RunAction();
  // Runs after the action, so the flags and matrix are the ones it has just left behind.
  if (mGroundAlign != 0 && mGroundOk != 0) AlignTo(mGroundNormal);
  if (mWallAlign != 0 && mWallHit != 0) AlignTo(mWallNormal);
}

// ---- The choice ----

void CEm010::Choose() {
  // A new action: its first hit decides the answer to its hits again.
  mReactLatch = 0;
  mRepeat = 0;
  if (CModel* a = mDrawA.GetModel()) a->ResetAlpha();
  if (CModel* b = mDrawB.GetModel()) b->ResetAlpha();
  // A queued request needs neither permit nor attack desire. The rest move up one place, and the
  // freed last slot is filled with 101, standing.
  if (mRequestQueueNum > 0) {
    const int32_t first = mRequestQueue[0];
    for (int i = 0; i + 1 < EM010_REQUEST_QUEUE; ++i) mRequestQueue[i] = mRequestQueue[i + 1];
    mRequestQueue[EM010_REQUEST_QUEUE - 1] = 101;
    --mRequestQueueNum;
    SetAction(first);
    return;
  }
  const int column = LevelColumn();
  const int band = std::min<int>(mDistBand, 2);
  CEnemySetCtrl* sets = EmEnemySets();
  // Succeeds only if the permit is free and the enemy visible, and success takes the permit, so it
  // must be called once per choice.
  auto permit = [&](float radius) {
    if (sets == nullptr || !sets->mPermitAttack.IsFree() || !Visible(mMatrix, radius)) return false;
    sets->mPermitAttack.Take(3.0f);
    return true;
  };
  // 0.707 is about the cosine of 45 degrees. On steeper ground the enemy draws from the steep
  // tables when ready to attack and otherwise goes straight to clinging.
  if (mGroundNormalY <= 0.707f) {
    if (IsAttackReady()) {
      const bool permitted = permit(-200.0f);
      ClearAttackDesire();
      SetAction(Pick(permitted ? kSteep[band] : kSteepNo[band], column));
    } else {
      StartRequest(115);
    }
    return;
  }
  if (!IsAttackReady()) {
    SetAction(Pick(kMove[band], column));
    return;
  }
  const bool permitted = permit(50.0f);
  const int32_t request = Pick(permitted ? kPermit[band] : kRefused[band], column);
  // Below -0.707 the player is more than 135 degrees off the front. The enemy turns first and
  // keeps its attack desire, so it is still ready afterwards.
  if (PlayerDot() >= -0.707f) {
    ClearAttackDesire();
    SetAction(request);
  } else {
    StartRequest(108);
  }
}

// ---- Movement helpers ----

float CEm010::PlayerDot() const {
  CPlayer* player = EmMainPlayer();
  // A missing player counts as straight ahead, which keeps Choose from starting a turn.
  if (player == nullptr) return 1.0f;
  const FVECTOR to = Unit3(FVECTOR{player->mPos.x - mMatrix.m[3][0], player->mPos.y - mMatrix.m[3][1],
                                   player->mPos.z - mMatrix.m[3][2], 0.0f});
  return Dot3(to, Row(mMatrix, 2));
}

bool CEm010::PlayerInFront() const { return PlayerDot() > 0.5f; }

// Fills the attack desire while the player stands in one of the cones. The first cone that fits
// wins, so one rate at most is added per call, and a cone without a positive distance ends the
// table. A half angle of 60 degrees needs a dot product above 0.5.
bool CEm010::AttackDesire() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return false;
  const FVECTOR to{player->mPos.x - mMatrix.m[3][0], player->mPos.y - mMatrix.m[3][1],
                   player->mPos.z - mMatrix.m[3][2], 0.0f};
  const float distance = std::sqrt(Dot3(to, to));
  const float dot = Dot3(Unit3(to), Row(mMatrix, 2));
  for (const SComCone& cone : Em010ComParam().pAttackCone) {
    if (!(cone.distance > 0.0f)) break;
    if (cone.distance > distance && dot > std::cos(cone.halfAngle * 3.14159265f / 180.0f)) {
      mAttackDesire += mSpeed * cone.rate;
      return true;
    }
  }
  return false;
}

void CEm010::Turn(float rate) {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  const FVECTOR to{player->mPos.x - mMatrix.m[3][0], player->mPos.y - mMatrix.m[3][1],
                   player->mPos.z - mMatrix.m[3][2], 0.0f};
  const FVECTOR x = Row(mMatrix, 0);
  const FVECTOR z = Row(mMatrix, 2);
  // Works in the body's own X and Z axes, so the same turn serves on the ground and on a wall.
  float lx = Dot3(to, x);
  float lz = Dot3(to, z);
  const float l = std::sqrt(lx * lx + lz * lz);
  if (!(l > 0.0f)) return;
  lx /= l;
  lz /= l;
  // 0.9659 is the cosine of 15 degrees; inside that the enemy faces the player well enough and
  // does not turn.
  if (lz >= 0.9659f) return;
  const float a = (lx >= 0.0f ? 1.0f : -1.0f) * rate * mSpeed;
  const float c = std::cos(a);
  const float s = std::sin(a);
  for (int k = 0; k < 3; ++k) {
    // Both old values are read before either row is written, since each new row needs the other's
    // old one. A positive angle swings Z toward X; a rate of 0.04 is about 2.3 degrees a frame.
    const float xk = mMatrix.m[0][k];
    const float zk = mMatrix.m[2][k];
    mMatrix.m[0][k] = c * xk - s * zk;
    mMatrix.m[2][k] = c * zk + s * xk;
  }
}

void CEm010::MoveRoot() {
  const FVECTOR d = mDrawA.GetRootDelta();
  const float scale = mVariant == 0 ? 1.5f : 1.0f;
  for (int k = 0; k < 3; ++k) {
    // The motion's root step is in body axes and is turned into world axes here, so a walk follows
    // the surface the body is aligned to. Variant 0 covers one and a half times the distance.
    mMatrix.m[3][k] += (d.x * mMatrix.m[0][k] + d.y * mMatrix.m[1][k] + d.z * mMatrix.m[2][k]) * scale;
  }
}

void CEm010::MoveFall() {
  // Velocity changes before position: from rest at speed 1 the drops are 1, 2 and 3, or 6 units in
  // three frames.
  mVel[1] -= mSpeed;
  mFalling = 1;
  mMatrix.m[3][1] += mVel[1] * mSpeed;
}

void CEm010::AlignTo(const FVECTOR& normal) { BlendUp(normal, 0.2f); }

void CEm010::BlendUp(const FVECTOR& toward, float weight) {
  // Moves the up axis part of the way on each call. Weight 0.2 from straight up toward a wall
  // normal of (1, 0, 0) gives (0.2, 0.8, 0), a lean of about 14 degrees.
  FVECTOR y{toward.x * weight + mMatrix.m[1][0] * (1.0f - weight), toward.y * weight + mMatrix.m[1][1] * (1.0f - weight),
            toward.z * weight + mMatrix.m[1][2] * (1.0f - weight), 0.0f};
  // The up axis may lie level but not point down. If nothing is left of it, the matrix stays as it
  // was.
  y.y = std::max(y.y, 0.0f);
  if (!(Dot3(y, y) > 0.0f)) return;
  FVECTOR z = Row(mMatrix, 2);
  const FVECTOR t{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  Vu0AxisMatrixYZ(&mMatrix, &y, &z);
  mMatrix.m[3][0] = t.x;
  mMatrix.m[3][1] = t.y;
  mMatrix.m[3][2] = t.z;
  mMatrix.m[3][3] = 1.0f;
}

void CEm010::MoveOffWall(float distance) {
  // Shifts along the normal in X and Z only; height is left alone.
  mMatrix.m[3][0] += mWallNormal.x * distance;
  mMatrix.m[3][2] += mWallNormal.z * distance;
}

void CEm010::DefaultUpdate() {
  // The flags come from the motion's table row. Turning goes first, so the root step already
  // follows the new heading.
  if (mMoveTurn != 0) Turn(mTurnRate);
  if (mMoveRoot != 0) MoveRoot();
  if (mMoveFall != 0) MoveFall();
  if (mTblA.IsEnd()) Choose();
}

float CEm010::PauseTime() const {
  const int column = LevelColumn();
  float weights[4];
  for (int i = 0; i < 4; ++i) weights[i] = kPause[i].weight[column];
  const int at = std::clamp(UtilRandomPick(4, weights), 0, 3);
  return static_cast<float>(kPause[at].request);
}

void CEm010::Pause(int action) {
  ChangeAction(action);
  // Must follow ChangeAction, which sets the speed back to 1. Speed 0 freezes the motion, while
  // mTimer still counts down because it runs on mSpeed.
  mMotionSpeed = 0.0f;
  mTimer = PauseTime();
}

void CEm010::ClearProps(int count) {
  for (int i = 0; i < count; ++i) mMotionProp[i] = 0;
}

bool CEm010::Jump(const FVECTOR& target, float v, float offset) {
  const float d = target.y - mMatrix.m[3][1];
  // Solves v*t - 0.8*t*t = d and takes the later root, on the way down. With v = 30 and a rise of
  // 250 the root term is 100, so t = (30 + 10) / 1.6 = 25 frames.
  float root = v * v - 3.2f * d;
  if (root < 0.0f) {
    // Too high for v, so v becomes the speed whose peak just touches the target height.
    v = std::sqrt(3.2f * d);
    root = 0.0f;
  }
  const float t = (v + std::sqrt(root)) / 1.6f;
  // A launch of 40 peaks at 500 units, the highest a jump can rise.
  mVel[1] = std::min(v, 40.0f);
  float fx = target.x - mMatrix.m[3][0];
  float fz = target.z - mMatrix.m[3][2];
  const float flat = std::sqrt(fx * fx + fz * fz);
  // No time or no flat distance means a straight jump, which also avoids dividing by zero below.
  if (!(t > 0.0f) || !(flat > 0.0f)) {
    mVel[0] = mVel[2] = 0.0f;
    return true;
  }
  // The cap looks at the distance without the offset: 600 with an offset of 300 gives 900, while
  // anything beyond 1000 gives 1000 and no offset.
  const float length = flat > 1000.0f ? 1000.0f : flat + offset;
  mVel[0] = fx / flat * length / t;
  mVel[2] = fz / flat * length / t;
  return true;
}

// ---- Start routines ----

void CEm010::StartRequest(int32_t request) {
  // Against a wall these requests are replaced by 127 before anything has been started.
  if (mWallHit != 0 && (request == 0 || request == 1 || request == 3 || request == 4 || request == 10 ||
                        request == 11 || request == 12)) {
    request = 127;
  }
  CPlayer* player = EmMainPlayer();
  const int column = LevelColumn();
  switch (request) {
    case 100:
      Choose();
      return;
    case 3:
      // Flipping X and Z together is a half turn about the body's up axis, so the matrix stays a
      // proper rotation.
      for (int k = 0; k < 3; ++k) {
        mMatrix.m[0][k] = -mMatrix.m[0][k];
        mMatrix.m[2][k] = -mMatrix.m[2][k];
      }
      StartRequest(2);
      return;
    case 101:
      ChangeAction(1);
      // Motion 0 is left running if it already plays, so repeated standing does not restart it.
      if (mMotionNo != 0) SetMotion(0);
      mTimer = kStandBase[column] + (2.0f * gMtRandom.GetFloat() - 1.0f) * kStandSpread[column];
      if (mGroundNormalY < 0.707f) StartRequest(115);
      return;
    case 102:
      ChangeAction(8);
      SetMotion(2, true, 5);
      ClearProps(3);
      // Counts walk cycles: the handler lowers it at the end of each, so 2 means two cycles and
      // then a pause.
      mRepeat = 2;
      return;
    case 107:
      ChangeAction(17);
      SetMotion(3);
      mRepeat = 1;
      return;
    case 103:
    case 104:
      ChangeAction(request == 103 ? 12 : 14);
      SetMotion(request == 103 ? 13 : 12, true, 5);
      ClearProps(3);
      mRepeat = 2;
      // For side steps this is a speed along the body's X axis, not a world velocity; the handler
      // converts it.
      mVel[0] = 15.0f;
      mVel[1] = mVel[2] = 0.0f;
      return;
    case 108:
      ChangeAction(16);
      SetMotion(9);
      ClearProps(3);
      return;
    case 112:
      StartWallJump();
      return;
    case 115:
      ChangeAction(3);
      if (mMotionNo != 0) SetMotion(0);
      mGroundAlign = 0;
      mWallAlign = 1;
      return;
    case 116:
      ChangeAction(4);
      SetMotion(9);
      ClearProps(3);
      mGroundAlign = 0;
      mWallAlign = 1;
      return;
    case 113:
    case 114: {
      if (player == nullptr) {
        Choose();
        return;
      }
      const float v = 25.0f + 7.0f * gMtRandom.GetFloat();
      const float rise = player->mPos.y - mMatrix.m[3][1];
      // With the player higher up and a wall at hand, the enemy climbs instead of leaping.
      if (rise > 0.0f && mWallHit != 0) {
        ChangeAction(10);
        SetMotion(2, true, 5);
        mGroundAlign = 0;
        mWallAlign = 1;
        return;
      }
      // The launch speed is 25 to 32, which reaches rises of about 195 to 320. A player above that
      // leads to a wall jump instead.
      if (v * v - 3.2f * rise < 0.0f) {
        StartRequest(112);
        return;
      }
      // The offset carries the leap 300 units past the player.
      Jump(player->mPos, v, 300.0f);
      ChangeAction(35);
      SetMotion(5);
      mGroundAlign = 0;
      mFalling = 0;
      return;
    }
    default:
      break;
  }
  if (StartReaction(request) || StartAttack(request)) return;
  // Requests that neither starter claims are looked up as plain pairs of action and motion. A
  // negative action marks an unknown request, which falls back to a new choice.
  const SEm010Start start = Em010StartOf(request);
  if (start.action < 0) {
    KernelAssert(false, "false", kSource, __LINE__);
    Choose();
    return;
  }
  ChangeAction(start.action);
  if (start.motion >= 0) SetMotion(start.motion);
}

void CEm010::StartWallJump() {
  if (mVariant == 1) {
    StartRequest(119);
    return;
  }
  CCollisionScr* scenery = EmScenery();
  const float h = 300.0f + 500.0f * gMtRandom.GetFloat();
  const FVECTOR from{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  FVECTOR to{};
  // The probe runs 1000 units forward and 300 to 800 up along the body's axes, so it tilts with
  // the body.
  for (int k = 0; k < 3; ++k) (&to.x)[k] = (&from.x)[k] + mMatrix.m[1][k] * h + mMatrix.m[2][k] * 1000.0f;
  to.w = 1.0f;
  FVECTOR hit{};
  SCollisionPoly poly{};
  if (scenery != nullptr && scenery->CheckLine(&from, &to, &hit, &poly, 16) && (poly.flags & 0x18) == 0) {
    const FVECTOR ray = Unit3(FVECTOR{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f});
    const FVECTOR normal{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
    const float dx = hit.x - from.x, dy = hit.y - from.y, dz = hit.z - from.z;
    // The wall must be at least 400 away and face the ray to within 60 degrees.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 400.0f && -Dot3(ray, normal) >= 0.5f) {
      mSavedMatrix = mMatrix;
      mWallPoint = hit;
      mWallNormal = normal;
      ChangeAction(5);
      SetMotion(5);
      Jump(hit, 35.0f + 5.0f * gMtRandom.GetFloat(), 0.0f);
      mGroundAlign = 0;
      mWallAlign = 1;
      return;
    }
  }
  // A failed attempt spends two of the budget; the budget stays at its floor once spent.
  mWallJumps = static_cast<int8_t>(std::max(mWallJumps - 2, -128));
  // While budget remains, action 6 moves the enemy on and then tries again. A budget of 5 goes to
  // 3, 1 and -1: two more attempts, then another choice.
  if (mWallJumps > 0) {
    ChangeAction(6);
    SetMotion(3);
  } else {
    Choose();
  }
}

// ---- Action routines ----

void CEm010::RunAction() {
  // Read once before the handler, because a handler may set a new motion, which would change the
  // answers.
  const bool ended = mTblA.IsEnd();
  const bool wrapped = mTblA.IsLoop();
  switch (mAction) {
    case 1:
      AttackDesire();
      Turn(0.01f);
      MoveFall();
      mTimer -= mSpeed;
      // Standing ends with the motion, with the timer or as soon as an attack is ready. The root
      // step is skipped on the frame the motion wraps.
      if (!ended && mTimer >= 0.0f && !IsAttackReady()) {
        if (!wrapped) MoveRoot();
      } else {
        Choose();
      }
      return;
    case 8:
    case 17: {
      const bool walk = mAction == 8;
      AttackDesire();
      Turn(walk ? 0.04f : 0.03f);
      MoveRoot();
      MoveFall();
      if (ended) {
        if (--mRepeat >= 1) {
          SetMotion(walk ? 2 : 3);
        } else {
          Pause(walk ? 9 : 18);
        }
      }
      return;
    }
    case 9:
    case 15:
    case 18:
    case 28:
      MoveFall();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) Choose();
      return;
    case 12:
    case 14: {
      AttackDesire();
      Turn(0.15f);
      // The body slides only while this trigger is up. Action 12 goes along negative X and action
      // 14 along positive X.
      if (mTblA.GetTrigger(0, 0) == 1) {
        const float sign = mAction == 12 ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k) {
          mMatrix.m[3][k] += sign * mSpeed * (mMatrix.m[0][k] * mVel[0] + mMatrix.m[2][k] * mVel[2]);
        }
      }
      MoveFall();
      if (ended) {
        if (--mRepeat < 1) {
          Pause(15);
        } else {
          // Picks the side anew for the next step but leaves mRepeat alone, so the count goes on.
          ChooseSide();
        }
      }
      return;
    }
    case 16:
      AttackDesire();
      if (mTblA.GetTrigger(0, 0) == 1) Turn(0.1f);
      MoveFall();
      if (ended) Pause(15);
      return;
    case 5:
      RunFlightToWall();
      return;
    case 6:
      MoveRoot();
      MoveFall();
      if (ended) StartWallJump();
      return;
    case 7:
      MoveOffWall(10.0f);
      BlendUp(mWallNormal, 0.2f);
      if (ended) StartRequest(mWallHit != 0 ? 116 : 101);
      return;
    case 3:
      RunCling(wrapped);
      return;
    case 4:
      AttackDesire();
      MoveOffWall(20.0f);
      if (mTblA.GetTrigger(0, 0) == 1) Turn(0.1f);
      if (ended) StartRequest(115);
      return;
    case 35:
      RunLeap();
      return;
    case 36:
      mMatrix.m[3][1] += mVel[1] * mSpeed;
      mVel[1] -= 1.2f * mSpeed;
      MoveRoot();
      if (ended) Choose();
      return;
    case 10:
      AttackDesire();
      MoveRoot();
      MoveOffWall(20.0f);
      // Action 10 lasts a single pass, since both branches start or post what follows it.
      if (TouchedPlayer()) {
        StartRequest(115);
      } else {
        Choose();
      }
      return;
    default:
      // Reactions are asked before attacks; an action that neither handles runs on the flags of
      // its motion.
      if (RunReaction(ended) || RunAttack(ended)) return;
      DefaultUpdate();
      return;
  }
}

void CEm010::ChooseSide() {
  bool along = gMtRandom.GetFloat() > 0.5f;
  // Followers 0 and 1 of a living leader replace the coin toss with a test on their place, 600
  // ahead of the leader and 600 to one side.
  if (const CEm010* leader = mLeader.Get(); mFollowerNo < 2 && leader != nullptr) {
    const FMATRIX& l = leader->mMatrix;
    const float px = mFollowerNo == 0 ? 600.0f : -600.0f;
    const float pz = 600.0f;
    const FVECTOR place{l.m[3][0] + l.m[0][0] * px + l.m[2][0] * pz, l.m[3][1] + l.m[0][1] * px + l.m[2][1] * pz,
                        l.m[3][2] + l.m[0][2] * px + l.m[2][2] * pz, 1.0f};
    const FVECTOR to{place.x - mMatrix.m[3][0], place.y - mMatrix.m[3][1], place.z - mMatrix.m[3][2], 0.0f};
    along = Dot3(to, Row(mMatrix, 1)) > 0.0f;
  }
  ChangeAction(along ? 14 : 12);
  SetMotion(along ? 12 : 13);
  mVel[0] = 15.0f;
}

void CEm010::RunFlightToWall() {
  // Landing on the wall leans on neither ground nor wall: the landing turns the body itself.
  auto landOnWall = [this]() {
    ChangeAction(7);
    SetMotion(4);
    mGroundAlign = 0;
    mWallAlign = 0;
  };
  AttackDesire();
  if (mTblA.GetTrigger(0, 0) != 1) return;
  for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mVel[k] * mSpeed;
  mVel[1] -= 1.6f * mSpeed;
  // An upward push means something was landed on. The wall point and normal found by StartWallJump
  // stay in force.
  if (mPush.y > 0.0f) {
    landOnWall();
    return;
  }
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return;
  FVECTOR dir{};
  const float r = gMtRandom.GetFloat();
  // Tries one direction per frame, each a third of the time: along the flight, or to either side
  // of the body, 150 units out and level.
  if (r < 1.0f / 3.0f) {
    dir = FVECTOR{mVel[0], 0.0f, mVel[2], 0.0f};
  } else {
    const float sign = r < 2.0f / 3.0f ? 1.0f : -1.0f;
    dir = FVECTOR{sign * mMatrix.m[0][0], 0.0f, sign * mMatrix.m[0][2], 0.0f};
  }
  dir = Unit3(dir);
  const FVECTOR from{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  const FVECTOR to{from.x + dir.x * 150.0f, from.y, from.z + dir.z * 150.0f, 1.0f};
  FVECTOR hit{};
  SCollisionPoly poly{};
  if (!scenery->CheckLine(&from, &to, &hit, &poly, 16) || (poly.flags & 0x18) != 0) return;
  // Within 200 units of the ground the wall is ignored. The flight goes on as a leap with its
  // velocity and motion kept.
  if (mGroundOk != 0 && from.y - mGroundHit.y <= 200.0f) {
    ChangeAction(35);
    return;
  }
  landOnWall();
  mWallPoint = hit;
  mWallNormal = FVECTOR{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
}

void CEm010::RunCling(bool wrapped) {
  AttackDesire();
  BlendUp(mWallNormal, 0.2f);
  // The checks run in order of priority: motion wrapped, wall lost, level ground ahead, player
  // behind, attack ready. The first that applies decides the frame.
  if (wrapped) {
    SteepChoice();
    return;
  }
  MoveRoot();
  MoveOffWall(20.0f);
  if (mWallHit == 0) {
    StartRequest(113);
    return;
  }
  const FVECTOR y = Row(mMatrix, 1);
  const FVECTOR yOld = Row(mMatrixOld, 1);
  // Looks for level ground only when the up axis has turned less than 5 degrees since the old
  // matrix, that is, once the body has settled.
  if (Dot3(Unit3(y), Unit3(yOld)) > std::cos(5.0f * 3.14159265f / 180.0f)) {
    if (CCollisionScr* scenery = EmScenery()) {
      // Starts 100 units out along the up axis and looks 400 ahead for a surface less than 45
      // degrees from level.
      const FVECTOR from{mMatrix.m[3][0] + y.x * 100.0f, mMatrix.m[3][1] + y.y * 100.0f,
                         mMatrix.m[3][2] + y.z * 100.0f, 1.0f};
      const FVECTOR to{from.x + mMatrix.m[2][0] * 400.0f, from.y + mMatrix.m[2][1] * 400.0f,
                       from.z + mMatrix.m[2][2] * 400.0f, 1.0f};
      FVECTOR hit{};
      SCollisionPoly poly{};
      if (scenery->CheckLine(&from, &to, &hit, &poly, 16) && poly.normal[1] > 0.707f) {
        StartRequest(121);
        return;
      }
    }
  }
  CPlayer* player = EmMainPlayer();
  const bool ahead = player != nullptr && PlayerDot() > 0.0f;
  if (ahead) {
    Turn(0.04f);
  } else {
    StartRequest(116);
    return;
  }
  if (IsAttackReady()) SteepChoice();
}

void CEm010::SteepChoice() {
  const int band = std::min<int>(mDistBand, 2);
  CEnemySetCtrl* sets = EmEnemySets();
  bool permitted = false;
  if (sets != nullptr && sets->mPermitAttack.IsFree() && Visible(mMatrix, -200.0f)) {
    sets->mPermitAttack.Take(3.0f);
    permitted = true;
  }
  // The desire is spent whether or not the permit was granted, so a refusal also has to build it
  // up again.
  ClearAttackDesire();
  SetAction(Pick(permitted ? kSteep[band] : kSteepNo[band], LevelColumn()));
}

void CEm010::RunLeap() {
  AttackDesire();
  if (mTblA.GetTrigger(0, 0) == 1) {
    // Position first, then gravity of 1.6, the value Jump planned with; both run only while the
    // trigger is up.
    for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mVel[k] * mSpeed;
    mVel[1] -= 1.6f * mSpeed;
    if (mPush.y > 0.0f) {
      ChangeAction(36);
      SetMotion(4);
      for (int i = 0; i < 6; ++i) {
        CBone** bones = i < 3 ? mpBoneA : mpBoneB;
        const int count = i < 3 ? mBoneNumA : mBoneNumB;
        // Three bones on each of the two bodies, 16, 19 and 22, get a landing effect: i = 4 is
        // bone 19 of the second body. Short lists and empty entries are skipped.
        const int end = 16 + 3 * (i % 3);
        if (end < count && bones[end] != nullptr && bones[end]->mpWorld != nullptr) {
          CEffectBase::Create(0, 44, bones[end]->mpWorld, 0);
        }
      }
      return;
    }
  }
  // Rights the body slowly toward world up during the leap, a fiftieth per call.
  BlendUp(FVECTOR{0.0f, 1.0f, 0.0f, 0.0f}, 0.02f);
  if (mTblA.GetTrigger(0, 2) == 1) Turn(0.2f);
}
