// The truck track and the enemy carts beside it.
#include "game/stage/passage/CStageSetTruck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "high/work/CTextScan.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// A curved track is drawn as pieces that turn round a centre and follow each other in the order of
// a connect list, and enemy carts run along an arc beside it. Factory and Create build the track;
// Move adds up the turned angle and passes two pieces through the roles current, past and next,
// and Draw places them from that angle. CreateTruckEnemy makes a cart from the track's data and
// direction. The cart drives in, waits or opens its fence to free its riders, drives off and ends;
// RequestEnemy fills its rider places.
constexpr char SOURCE[] = "game/CStageSetTruck";
constexpr char CART_SOURCE[] = "game/CStageSetTruckEnemy";
constexpr uint32_t kRateBits = 0x40;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr int kRoomBank = 8;
constexpr float kWallHeight = 300.0f;
constexpr float kWallThickness = 50.0f;
constexpr uint16_t kOffFenceless = 0x1826;
constexpr uint16_t kOffFenced = 0x1804;
constexpr uint8_t kBodyPushWeight = 13;
constexpr float kRiderRaise = 100.0f;
constexpr float kRiderSide = 200.0f;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

FMATRIX TurnY(float radians) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, radians);
  return m;
}

}  // namespace

// ---- The track ----
CStageSet* CStageSetTruck::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSTruckParam param;
  char key[SS_WORD_SIZE];
  auto addPart = [&param](int model, int value, int angle) {
    // The block holds sixteen part entries: a seventeenth is reported and dropped.
    if (!KernelAssert(param.PartsNum < SSSTRUCK_PARTS_NUM, "param.PartsNum <= SSSTRUCK_PARTS_NUM", SOURCE,
                      __LINE__)) {
      return;
    }
    param.parts[param.PartsNum++] =
        SSTruckPart{static_cast<uint8_t>(model), static_cast<uint8_t>(value), static_cast<int16_t>(angle)};
  };
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      CStageSetTruck* set = Create(packages, param);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (Is(key, "base")) {
      for (float& v : param.base) v = scan->GetFloat();
    } else if (Is(key, "parts_m")) {
      addPart(scan->GetInt(), 0, 90);
    } else if (Is(key, "parts_p")) {
      // The numbers are read into locals because C++ does not fix the order in which arguments are
      // evaluated; three reads inside the call could swap them.
      const int model = scan->GetInt();
      const int value = scan->GetInt();
      addPart(model, value, scan->GetInt());
    } else if (Is(key, "speed")) {
      param.speed = scan->GetFloat();
    } else if (Is(key, "connect")) {
      const int n = scan->GetInt();
      // The block holds 32 entries: a larger count is reported and reading stops at the
      // thirty-second (what follows is read as keys), or at the end of the text.
      KernelAssert(n <= SSSTRUCK_CONNECT_NUM, "param.ConnectNum <= SSSTRUCK_CONNECT_NUM", SOURCE, __LINE__);
      param.ConnectNum = 0;
      char word[SS_WORD_SIZE];
      while (param.ConnectNum < std::min(n, SSSTRUCK_CONNECT_NUM) && scan->GetWord(word)) {
        param.Connect[param.ConnectNum++] = static_cast<int8_t>(TextToInt32(word));
      }
    } else if (Is(key, "em_model")) {
      for (uint8_t& m : param.emModel) m = static_cast<uint8_t>(scan->GetInt());
    } else if (Is(key, "em_base")) {
      for (float& v : param.emBase) v = scan->GetFloat();
    } else if (Is(key, "em_hit")) {
      for (float& v : param.emHit) v = scan->GetFloat();
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetTruck::CStageSetTruck() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
}

CStageSetTruck::~CStageSetTruck() = default;

CStageSetTruck* CStageSetTruck::Create(const SStageSetPackages& packages, const SSTruckParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  // A track needs pieces to follow each other, a path to turn on and only pieces it has.
  if (!KernelAssertMsg(param.ConnectNum > 0 && param.PartsNum > 0 && param.base[3] != 0.0f, "false",
                       "truck without connects, parts or radius.", SOURCE, __LINE__)) {
    return nullptr;
  }
  // Each entry is checked once here because Assign uses it as an index into the parts without a
  // further test.
  for (int i = 0; i < param.ConnectNum; ++i) {
    if (!KernelAssert(param.Connect[i] >= 0 && param.Connect[i] < param.PartsNum,
                      "mData.Connect[mConnectCur] < mData.PartsNum", SOURCE, __LINE__)) {
      return nullptr;
    }
  }
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(param.parts[0].model, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetTruck* set = pull.Start<CStageSetTruck>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  // The track keeps its own copy of the packages, since CreateTruckEnemy hands out a pointer to it
  // later.
  set->mPackages = packages;
  set->mData = param;
  for (Piece& piece : set->mPiece) {
    CDrawBase* draw = StageSetPullModel(&piece.drawFrame, file, size, packages);
    if (draw == nullptr) {
      set->RequestKill();
      return nullptr;
    }
    draw->GetModel()->SetOtLvStg();
    piece.draw = draw;
  }
  // Set here as well as in Setup, because CreateTruckEnemy uses the direction and may be called
  // before the first Move.
  set->mDirection = param.speed >= 0.0f ? 1 : -1;
  set->mRateMask |= kRateBits;
  set->Register();
  return set;
}

// 0 gives a negative speed, any other value a positive one, whatever the sign was before. Setup
// reads the sign on the first Move.
void CStageSetTruck::Start(int value) {
  mData.speed = std::fabs(mData.speed);
  if (value == 0) mData.speed = -mData.speed;
}

void CStageSetTruck::Assign(Piece* piece) {
  const int p = mData.Connect[mConnectCur];
  piece->part = static_cast<int8_t>(p);
  piece->angle = static_cast<float>(mData.parts[p].angle) * kDegToRad;
  // Turning back by half the piece's angle centres it: a 90 degree piece with direction 1 starts
  // at -45 and, once 90 has turned, stands at 45.
  piece->matrix = TurnY(static_cast<float>(mDirection) * piece->angle * -0.5f);
  piece->matrix.m[3][0] += mData.base[0];
  piece->matrix.m[3][1] += mData.base[1];
  piece->matrix.m[3][2] += mData.base[2];
  mConnectCur = static_cast<int8_t>((mConnectCur + 1) % mData.ConnectNum);
}

void CStageSetTruck::Setup() {
  mDirection = mData.speed >= 0.0f ? 1 : -1;
  mSpeedAbs = std::fabs(mData.speed);
  // Path speed over radius gives radians a frame: 20 at radius 4000 is 0.005, so a 90 degree
  // piece, 1.5708 radians, passes in about 315 frames.
  mAngularSpeed = mSpeedAbs / mData.base[3];
  mTurned = SSSTRUCK_BEHIND;
  mpPCur = &mPiece[0];
  Assign(mpPCur);
  mpPNext = &mPiece[1];
  Assign(mpPNext);
  mpPPast = nullptr;
}

void CStageSetTruck::Move() {
  UpdateSpeed();
  if (mState == 0) {
    Setup();
    mState = 1;
  }
  mTurned += std::fabs(mAngularSpeed) * mSpeed;
  // Past the current piece's end: the next one takes over. A piece shorter than the 30 degrees
  // the one behind waits (or several pieces passed in one frame) brings the one behind round
  // first, so there is always a current piece.
  for (int guard = 0; guard < 2 * SSSTRUCK_CONNECT_NUM && mTurned >= mpPCur->angle && mpPCur->angle > 0.0f;
       ++guard) {
    if (mpPNext == nullptr) {
      if (mpPPast == nullptr) break;
      mpPNext = mpPPast;
      Assign(mpPNext);
      mpPPast = nullptr;
    }
    // The rest carries over so the track does not jump: 1.6 turned over a piece of 1.5708 leaves
    // 0.0292 in the next.
    mTurned -= mpPCur->angle;
    mpPPast = mpPCur;
    mpPCur = mpPNext;
    mpPNext = nullptr;
  }
  // One piece object serves as both past and next, so it may not move round to the front until the
  // track has turned far enough past it.
  if (mpPPast != nullptr && mTurned >= SSSTRUCK_BEHIND) {
    KernelAssert(mpPNext == nullptr, "mpPNext == NULL", SOURCE, __LINE__);
    mpPNext = mpPPast;
    Assign(mpPNext);
    mpPPast = nullptr;
  }
  CWorkTrans::RequestDraw(this);
}

int CStageSetTruck::GetPiece(int which) const {
  const Piece* p = which == 0 ? mpPCur : which == 1 ? mpPNext : mpPPast;
  return p != nullptr ? p->part : -1;
}

void CStageSetTruck::Draw() {
  if (mpPCur == nullptr) return;
  const float d = static_cast<float>(mDirection);
  auto drawAt = [](const Piece* piece, float turn) {
    const FMATRIX r = TurnY(turn);
    FMATRIX at;
    Vu0MulMatrix(&at, &piece->matrix, &r);
    piece->draw->Draw(&at);
  };
  // Both neighbours are placed from the current piece's turn. With 90 degree pieces, direction 1
  // and 30 turned, the current piece stands at -45 + 30 = -15, a next one at -45 - 60 = -105 and a
  // past one at -45 + 120 = 75, so neighbours are 90 apart.
  drawAt(mpPCur, d * mTurned);
  if (mpPNext != nullptr) drawAt(mpPNext, -d * (mpPCur->angle - mTurned));
  if (mpPPast != nullptr) drawAt(mpPPast, d * (mpPPast->angle + mTurned));
}

void CStageSetTruck::OnExit() {
  for (Piece& piece : mPiece) {
    CStageSetSetup::FreeCDraw(&piece.drawFrame, piece.draw);
    piece.draw = nullptr;
  }
}

// Angles and speeds are multiplied by the direction, so a track running the other way gets a
// mirrored cart. The first argument is in degrees and becomes radians; the next two stay path
// speeds until the cart's Create divides them by the radius.
CStageSetTruckEnemy* CStageSetTruck::CreateTruckEnemy(float a, float b, float c, int value) {
  const float d = static_cast<float>(mDirection);
  SSTruckEnemyData data;
  data.target = d * a * kDegToRad;
  data.arrive = d * b;
  data.leave = d * c;
  data.value = value;
  data.ends[0] = d * -45.0f * kDegToRad;
  data.ends[1] = d * 10.0f * kDegToRad;
  for (int i = 0; i < 3; ++i) data.centre[i] = mData.emBase[i];
  data.radius = mData.emBase[3];
  for (int i = 0; i < 6; ++i) data.hit[i] = mData.emHit[i];
  data.packages = &mPackages;
  for (int i = 0; i < 3; ++i) data.model[i] = mData.emModel[i];
  return CStageSetTruckEnemy::Create(this, data);
}

// ---- The cart ----
CStageSetTruckEnemy::CStageSetTruckEnemy() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mCentreMatrix);
  Vu0UnitMatrix(&mCartMatrix);
}

CStageSetTruckEnemy::~CStageSetTruckEnemy() = default;

CStageSetTruckEnemy* CStageSetTruckEnemy::Create(CStageSetTruck* truck, const SSTruckEnemyData& data) {
  const SStageSetPackages* p = data.packages;
  if (truck == nullptr || p == nullptr || p->textures == nullptr) return nullptr;
  uint32_t size[5] = {};
  // Items 0, 1 and 3 are the body, wheel and fence models; 2 and 4 are the motions that go with
  // wheel and fence. All five must exist, even for a cart that shows no fence.
  uint8_t* items[5] = {p->ModelItem(data.model[0], 0, &size[0]), p->ModelItem(data.model[1], 0, &size[1]),
                       p->ModelItem(data.model[1], 1, &size[2]), p->ModelItem(data.model[2], 0, &size[3]),
                       p->ModelItem(data.model[2], 1, &size[4])};
  for (uint8_t* item : items) {
    if (item == nullptr) return nullptr;
  }
  // The cart poses seven wheel joints and three fence joints: other models have no place here.
  if (!KernelAssert(SStageSetPackages::BoneCount(items[1], size[1]) == TRUCKENEMY_BONENUM_WHEEL,
                    "((MDL_HEAD *)pData[2])->JntNum == TRUCKENEMY_BONENUM_WHEEL", CART_SOURCE, __LINE__) ||
      !KernelAssert(SStageSetPackages::BoneCount(items[3], size[3]) == TRUCKENEMY_BONENUM_SAKU,
                    "((MDL_HEAD *)pData[3])->JntNum == TRUCKENEMY_BONENUM_SAKU", CART_SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetTruckEnemy* cart = pull.Start<CStageSetTruckEnemy>(STAGE_SET_WORK_LIST);
  if (cart == nullptr) return nullptr;
  pull.UseBoneFrames(&cart->mBoneFrames);
  pull.AllocBones(cart->mpWheelBones, TRUCKENEMY_BONENUM_WHEEL);
  pull.AllocBones(cart->mpFenceBones, TRUCKENEMY_BONENUM_SAKU);
  if (!pull.End()) return nullptr;
  cart->mTruck = truck;
  // A negative value gives a cart with a fence, and mFenceMode 0. Zero or more gives one without,
  // and the value is then the time it waits at its stop.
  cart->mFenceMode = data.value < 0 ? 0 : 1;
  const int models[3] = {0, 1, 3};
  for (int k = 0; k < 3; ++k) {
    // A fenceless cart gets no third draw object, which is why FenceStep, Move and Draw test for
    // null.
    if (k == 2 && cart->mFenceMode != 0) break;
    const int item = models[k];
    CDrawBase* draw = StageSetPullModel(&cart->mDrawFrame[k], items[item], size[item], *p);
    if (!KernelAssert(draw != nullptr, "false", CART_SOURCE, __LINE__)) {
      cart->RequestKill();
      return nullptr;
    }
    cart->mpDraw[k] = draw;
    if (k > 0) {
      const SMotionBank bank{items[item + 1], size[item + 1]};
      draw->AttachMotion(&bank, k == 1 ? cart->mpWheelBones : cart->mpFenceBones);
      draw->SetMotionIndex(0, 0, 0, nullptr);
    }
  }
  if (cart->mFenceMode != 0) {
    CModel* body = cart->mpDraw[0]->GetModel();
    for (int part = 0; part < 3 && part < body->GetPartNum(); ++part) body->HidePartScm(part);
  }
  cart->mRadius = data.radius;
  cart->mArrive = data.radius != 0.0f ? data.arrive / data.radius : 0.0f;
  cart->mLeave = data.radius != 0.0f ? data.leave / data.radius : 0.0f;
  cart->mTarget = data.target;
  cart->mTimer = static_cast<float>(data.value);
  cart->mEnds[0] = data.ends[0];
  cart->mEnds[1] = data.ends[1];
  cart->mCentreMatrix.m[3][0] = data.centre[0];
  cart->mCentreMatrix.m[3][1] = data.centre[1];
  cart->mCentreMatrix.m[3][2] = data.centre[2];
  const float low = std::fmin(data.ends[0], data.ends[1]);
  const float high = std::fmax(data.ends[0], data.ends[1]);
  // The cart enters at the end it drives away from: with direction 1 and a positive arrival speed
  // it starts at -45 degrees and heads up towards 10.
  cart->mAngle = cart->mArrive >= 0.0f ? low : high;
  // Needs the angle, radius and centre set above, and gives the mPos and matrix that RequestEnemy
  // reads, even before the first Move.
  cart->PlaceCart();

  // The floor box and four walls 300 high above it.
  const float* h = data.hit;
  // The walls start where the floor ends: with h[1] at 10 and h[4] at 20, top is 330, and 330 -
  // 300 is again 30.
  const float top = h[1] + h[4] + kWallHeight;
  const float boxes[5][6] = {
      {h[0], h[1], h[2], h[3], h[4], h[5]},
      {h[0], top, h[2] + h[5], h[3], kWallHeight, kWallThickness},
      {h[0], top, h[2] - h[5], h[3], kWallHeight, kWallThickness},
      {h[0] + h[3], top, h[2], kWallThickness, kWallHeight, h[5]},
      {h[0] - h[3], top, h[2], kWallThickness, kWallHeight, h[5]},
  };
  for (int k = 0; k < 5; ++k) {
    SSHitShape box;
    box.shape = SS_HIT_BOX;
    std::memcpy(box.value, boxes[k], sizeof boxes[k]);
    CStageSetSetup::MakeHitShape(cart->mShape[k], &box);
    cart->mEntry[k][0] = COLLISION_ENTRY_PUSH;
    cart->mEntry[k][2] = static_cast<uint8_t>(k);
  }
  CCollisionMgr& c = cart->mCollision;
  c.Init(&cart->mEntry[0][0], sizeof cart->mEntry, &cart->mShape[0][0], sizeof cart->mShape, 4, nullptr, 0, cart,
         nullptr);
  cart->mMatrices[0] = &cart->mCartMatrix;
  const SSHitAttr attr;
  for (int k = 0; k < 5; ++k) {
    CCollision* volume = c.SetCollision(k, -1, cart->mMatrices, 1);
    StageSetBodyVolume(volume, attr.hitMask, cart->mFenceMode != 0 ? kOffFenceless : kOffFenced, 0);
    if (volume != nullptr) {
      volume->mPushWeight = kBodyPushWeight;
      if (k == 0) volume->mCarry = 1;
    }
  }
  cart->mState = 0;
  cart->mRattle = 0.0f;
  cart->mRateMask |= kRateBits;
  return cart;
}

CNonPlayer* CStageSetTruckEnemy::GetRider(int i) const {
  return static_cast<CNonPlayer*>(mRider[i % TRUCKENEMY_RIDERS].Get());
}

// The cart matrix is the centre turned by mAngle, then moved out by the radius along its own z, so
// the cart turns with the arc as it drives.
void CStageSetTruckEnemy::PlaceCart() {
  const FMATRIX turn = TurnY(mAngle);
  Vu0MulMatrix(&mCartMatrix, &mCentreMatrix, &turn);
  Vu0TransMatrixLocal(&mCartMatrix, 0.0f, 0.0f, mRadius);
  mPos = FVECTOR{mCartMatrix.m[3][0], mCartMatrix.m[3][1], mCartMatrix.m[3][2], 1.0f};
}

void CStageSetTruckEnemy::Leave() {
  mState = 2;
  // Picks the end that lies in the direction of travel; towards the other one the distance would
  // grow and the cart would not arrive.
  mTarget = mLeave >= 0.0f ? std::fmax(mEnds[0], mEnds[1]) : std::fmin(mEnds[0], mEnds[1]);
}

// Runs the stop of a fenced cart and returns true once it is over: play the opening motion, free
// the riders one at a time, wait, then drop the collision. Move calls Leave on true.
bool CStageSetTruckEnemy::FenceStep() {
  mTimer += mSpeed;
  switch (mFenceSub) {
    case 0:
      mTimer = 0.0f;
      mFenceSub = 1;
      break;
    case 1:
      if (mTimer > 10.0f) {
        if (mpDraw[2] != nullptr) mpDraw[2]->SetMotionIndex(1, 0, 0, nullptr);
        gMseGrm.PlaySe3d(kRoomBank, 160, mPos, 41, 0, 0);
        mTimer = 0.0f;
        mFenceSub = 2;
      }
      break;
    case 2:
      if (mTimer > 10.0f) {
        mTimer = 0.0f;
        mFenceSub = 3;
      }
      break;
    case 3: {
      int i = 0;
      while (i < TRUCKENEMY_RIDERS && (GetRider(i) == nullptr || mReleased[i] != 0)) ++i;
      if (i < TRUCKENEMY_RIDERS) {
        GetRider(i)->SetAppearMode1();
        mReleased[i] = 1;
        // Goes back to step 2, so more than 10 passes between one rider and the next.
        mFenceSub = 2;
      } else {
        mTimer = 0.0f;
        mFenceSub = 4;
      }
      break;
    }
    case 4:
      if (mTimer > 60.0f) {
        mTimer = 0.0f;
        mFenceSub = 5;
        mCollision.ReleaseAll();
      }
      break;
    default:
      return true;
  }
  return false;
}

void CStageSetTruckEnemy::Move() {
  UpdateSpeed();
  const float s = mSpeed;
  bool aboard = false;
  // A rider that no longer exists leaves its place empty here. Riders have to be aboard before the
  // first Move, since that call drops the collision of an empty cart and nothing in Move sets it
  // up again.
  for (CWorkRef& rider : mRider) {
    if (rider.Get() == nullptr) rider.Clear();
    aboard = aboard || !rider.IsEmpty();
  }
  // No one aboard: no floor and no walls.
  if (!aboard) mCollision.ReleaseAll();
  switch (mState) {
    case 0: {
      const float step = s * mArrive;
      mAngle += step;
      // The cart stops when less than one step remains, and state 1 then sets the exact target:
      // from -0.01 with target 0 and step 0.02, another step would overshoot.
      if (std::fabs(mTarget - mAngle) < std::fabs(step)) mState = 1;
      break;
    }
    case 1:
      mAngle = mTarget;
      if (mFenceMode != 0) {
        if (mTimer > 0.0f) {
          mTimer -= s;
        } else {
          Leave();
        }
      } else if (FenceStep()) {
        Leave();
      }
      break;
    case 2: {
      const float step = s * mLeave;
      mAngle += step;
      if (std::fabs(mTarget - mAngle) < std::fabs(step)) mState = 3;
      break;
    }
    default:
      // Riders still aboard a fenceless cart escape with it.
      if (mFenceMode != 0) {
        for (CWorkRef& rider : mRider) {
          if (CWork* enemy = rider.Get()) {
            enemy->RequestKill();
            // The track may have ended before the cart, so the link is tested. mEndFlag records on
            // the track that a rider got away.
            if (CStageSetTruck* truck = mTruck.GetLinked()) truck->mEndFlag = 1;
          }
          rider.Clear();
        }
      }
      RequestKill();
      return;
  }
  PlaceCart();
  for (int k = 1; k < 3; ++k) {
    if (mpDraw[k] == nullptr) continue;
    mpDraw[k]->AdvanceMotion(s);
    mpDraw[k]->CalcMatrix(&mCartMatrix);
  }
  mRattle += s;
  if (mRattle >= 30.0f) {
    mRattle = 0.0f;
    gMseGrm.PlaySe3d(kRoomBank, mRattleToggle == 0 ? 92 : 93, mPos, 40, 0, 0);
    mRattleToggle ^= 1;
  }
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

void CStageSetTruckEnemy::RequestEnemy(int enemyId, int appearType) {
  CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  if (sets == nullptr) return;
  sets->ClearAppearMode();
  int slot = 0;
  while (slot < TRUCKENEMY_RIDERS && GetRider(slot) != nullptr) ++slot;
  // The cart has three places.
  if (!KernelAssertMsg(slot < TRUCKENEMY_RIDERS, "false", "truck enemy over.", CART_SOURCE, __LINE__)) return;
  SEnemyCreateData record{};
  record.EnemyID = static_cast<int8_t>(enemyId & 0xFF);
  // Place 0 is the middle; places 1 and 2 lie 200 to either side along the cart's own x axis,
  // taken from the first matrix row.
  const float side = slot == 1 ? kRiderSide : slot == 2 ? -kRiderSide : 0.0f;
  record.Pos = FVECTOR{mPos.x + side * mCartMatrix.m[0][0], mPos.y + kRiderRaise + side * mCartMatrix.m[0][1],
                       mPos.z + side * mCartMatrix.m[0][2], 1.0f};
  // Turns radians into 65536 steps a circle, with a half added for rounding: pi / 2 gives 16384.
  // The casts keep the low 16 bits, so a negative angle wraps round.
  const auto yaw = static_cast<int32_t>(mAngle * 65536.0f / VU0_TWO_PI + 0.5f);
  record.RotY = static_cast<uint16_t>(static_cast<int16_t>(yaw));
  // Riders behind a fence get type 14 and wait for FenceStep to call SetAppearMode1; on a
  // fenceless cart that call comes right after creation.
  record.AppearType = mFenceMode == 0 ? 14 : 0;
  record.DropCode = appearType == 1 ? 2 : appearType == 2 ? 3 : 0;
  CNonPlayer* enemy = sets->SetEnemy(&record);
  if (enemy == nullptr) return;
  if (mFenceMode != 0) {
    enemy->SetAppearMode1();
    mReleased[slot] = 1;
  } else {
    mReleased[slot] = 0;
  }
  mRider[slot] = CWorkRef::Of(enemy);
}

void CStageSetTruckEnemy::Draw() {
  for (CDrawBase* draw : mpDraw) {
    if (draw != nullptr) draw->Draw(&mCartMatrix);
  }
}

void CStageSetTruckEnemy::OnExit() {
  for (int k = 0; k < 3; ++k) {
    CStageSetSetup::FreeCDraw(&mDrawFrame[k], mpDraw[k]);
    mpDraw[k] = nullptr;
  }
  // The bones go after the draw objects that were posed with them.
  mBoneFrames.Release();
  mCollision.ReleaseAll();
}
