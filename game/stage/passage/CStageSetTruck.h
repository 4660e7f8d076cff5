#pragma once
// The truck track: an endless ring of arc-shaped track pieces that turns about a vertical axis;
// only two pieces exist at a time, the one left far enough behind coming round as the next one
// ahead. The enemy carts that drive beside it are made on it by the event script.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CNonPlayer;

constexpr int SSSTRUCK_PARTS_NUM = 16;
constexpr int SSSTRUCK_CONNECT_NUM = 32;
constexpr float SSSTRUCK_BEHIND = 0.5235988f;  // 30 degrees

struct SSTruckPart {
  uint8_t model = 0;
  uint8_t value = 0;
  int16_t angle = 0;  // degrees
};

struct SSTruckParam {
  float base[4] = {};  // the axis point and the path radius
  float speed = 0.0f;
  int8_t PartsNum = 0;
  SSTruckPart parts[SSSTRUCK_PARTS_NUM];
  int8_t ConnectNum = 0;
  int8_t Connect[SSSTRUCK_CONNECT_NUM] = {};
  uint8_t emModel[3] = {};  // body, wheels, fence
  float emBase[4] = {};     // centre and radius of the carts' circle
  float emHit[6] = {};      // box position and size
};

class CStageSetTruckEnemy;

class CStageSetTruck : public CActor, public CStageSet {
 public:
  CStageSetTruck();
  ~CStageSetTruck() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetTruck* Create(const SStageSetPackages& packages, const SSTruckParam& param);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Setup() override;

  void Start(int value) override;

  // A cart beside the track (event command 124): stopping at d a degrees, arriving at path speed
  // d b, leaving at d c, with d the track's direction; value below 0: a cart with fence, else
  // the frames a fenceless cart waits. Null when none was made.
  CStageSetTruckEnemy* CreateTruckEnemy(float a, float b, float c, int value);

  uint8_t mEndFlag = 0;  // 1 once riders escaped on a fenceless cart

  const SSTruckParam& GetData() const { return mData; }
  int GetDirection() const { return mDirection; }
  float GetTurned() const { return mTurned; }
  // The part index of the current piece, the one ahead and the one behind (-1 when none).
  int GetPiece(int which) const;

 private:
  struct Piece {
    float angle = 0.0f;  // radians
    int8_t part = -1;
    CHeapFrame drawFrame;
    CDrawBase* draw = nullptr;
    FMATRIX matrix{};
  };
  void Assign(Piece* piece);

  SStageSetPackages mPackages;
  SSTruckParam mData;
  int32_t mState = 0;
  int8_t mDirection = 1;
  float mSpeedAbs = 0.0f;
  float mAngularSpeed = 0.0f;
  float mTurned = 0.0f;
  int8_t mConnectCur = 0;
  Piece mPiece[2];
  Piece* mpPCur = nullptr;
  Piece* mpPNext = nullptr;
  Piece* mpPPast = nullptr;
};

// The cart's create data, worked out by the truck.
struct SSTruckEnemyData {
  float target = 0.0f;  // radians
  float arrive = 0.0f;  // path speeds
  float leave = 0.0f;
  int32_t value = 0;
  float ends[2] = {};  // radians
  float centre[3] = {};
  float radius = 0.0f;
  float hit[6] = {};
  const SStageSetPackages* packages = nullptr;
  uint8_t model[3] = {};  // body, wheels, fence
};

constexpr int TRUCKENEMY_BONENUM_WHEEL = 7;
constexpr int TRUCKENEMY_BONENUM_SAKU = 3;
constexpr int TRUCKENEMY_RIDERS = 3;

class CStageSetTruckEnemy : public CActor {
 public:
  CStageSetTruckEnemy();
  ~CStageSetTruckEnemy() override;

  static CStageSetTruckEnemy* Create(CStageSetTruck* truck, const SSTruckEnemyData& data);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // Boards an enemy of that id into the first free of the three places (event command 125);
  // with every place taken it is reported and nothing is spawned.
  void RequestEnemy(int enemyId, int appearType);

  uint8_t GetState() const { return mState; }
  float GetAngle() const { return mAngle; }
  uint8_t HasFence() const { return mFenceMode == 0 ? 1 : 0; }
  // The rider of a place while it lives, else null.
  CNonPlayer* GetRider(int i) const;
  const FMATRIX& GetCartMatrix() const { return mCartMatrix; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }

 private:
  void PlaceCart();
  bool FenceStep();
  void Leave();

  CWorkPullBones<TRUCKENEMY_BONENUM_WHEEL + TRUCKENEMY_BONENUM_SAKU> mBoneFrames;
  CBone* mpWheelBones[TRUCKENEMY_BONENUM_WHEEL] = {};
  CBone* mpFenceBones[TRUCKENEMY_BONENUM_SAKU] = {};
  uint8_t mState = 0;
  uint8_t mFenceSub = 0;
  TWorkRef<CStageSetTruck> mTruck;  // the track it runs on, which may end first
  CHeapFrame mDrawFrame[3];
  CDrawBase* mpDraw[3] = {};  // body, wheels, fence
  float mRadius = 0.0f;
  FMATRIX mCentreMatrix{};
  FMATRIX mCartMatrix{};
  float mAngle = 0.0f;
  CWorkRef mRider[TRUCKENEMY_RIDERS];
  uint8_t mReleased[TRUCKENEMY_RIDERS] = {};
  uint8_t mFenceMode = 0;
  float mArrive = 0.0f;  // angular speeds
  float mLeave = 0.0f;
  float mTarget = 0.0f;
  float mTimer = 0.0f;
  float mEnds[2] = {};
  CCollisionMgr mCollision;
  uint8_t mEntry[5][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[5][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  float mRattle = 0.0f;
  uint8_t mRattleToggle = 0;
};
