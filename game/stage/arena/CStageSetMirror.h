#pragma once
// The mirror ring: eight mirrors around an arena, drawn as effects at built-in places. While it
// runs one mirror at a time is lit and can be struck, another every 420 frames. A blow makes every
// enemy the player could lock on to reel; a mirror whose vitality runs out shatters, kills them
// and starts the stage set linked to it. After the second shatter the ring is finished and every
// lockable enemy dies at once.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

constexpr int SSMIRROR_NUM = 8;
constexpr float SSMIRROR_VITALITY = 1000.0f;
constexpr float SSMIRROR_SWITCH = 420.0f;

enum : uint8_t {
  SSMIRROR_WAITING = 0,
  SSMIRROR_RUNNING = 1,
  SSMIRROR_FINISHED = 2,
};

// How a mirror's effect looks.
enum : uint8_t {
  SSMIRROR_CALM = 0,
  SSMIRROR_LIT = 1,
  SSMIRROR_DIM = 2,
};

struct SSMirrorPlace {
  float pos[3];
  float yaw;  // degrees
  int16_t linkedSet;
};

class CStageSetMirror : public CActor, public CStageSet {
 public:
  CStageSetMirror();
  ~CStageSetMirror() override;

  static CStageSet* Factory(CStageSetScan* scan);
  static CStageSetMirror* Create();
  static const SSMirrorPlace& Place(int i);

  void Move() override;
  void Draw() override {}
  void OnExit() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;

  void Start(int value) override;
  void Stop(int value) override;

  uint8_t GetMode() const { return mMode; }
  int GetLit() const { return mLit; }
  int GetShatterCount() const { return mShatterCount; }
  bool IsBroken(int i) const { return mBroken[i] != 0; }
  float GetVitality(int i) const { return mVitality[i]; }
  uint8_t GetLook(int i) const { return mLook[i]; }
  float GetTimer() const { return mTimer; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  // Mirror i's effect while it runs; null otherwise.
  CEffectBase* Effect(int i) const;

 private:
  void SetLook(int i, uint8_t look);
  void CollisionOn(int i);
  void StartLinked(int i);
  void Hurt(float damage, bool nonLethal);
  void Running();
  bool ShatterCheck();
  void Switch();

  uint8_t mActive = 1;
  uint8_t mBroken[SSMIRROR_NUM] = {};
  uint8_t mBreakRequest = 0;
  uint8_t mReelRequest = 0;
  uint8_t mStartRequest = 0;
  uint8_t mEndRequest = 0;
  uint8_t mShatterAllRequest = 0;
  uint8_t mLit = 0;
  uint8_t mMode = SSMIRROR_WAITING;
  uint8_t mShatterCount = 0;
  uint8_t mStep = 0;
  uint8_t mSubStep = 0;
  float mVitality[SSMIRROR_NUM] = {};
  float mTimer = 0.0f;
  FMATRIX mMatrix[SSMIRROR_NUM];
  CWorkRef mEffect[SSMIRROR_NUM];
  uint8_t mLook[SSMIRROR_NUM] = {};
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
};
