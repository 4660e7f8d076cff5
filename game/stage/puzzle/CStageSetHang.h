#pragma once
// The hanging pendulum: a heavy lamp on a rope from a fixed point. It waits raised above its
// post; its trigger flag lowers it, where it swings when struck, glows the brighter the more it
// is hurt, can be locked on to and broken, and after a while it is pulled up again. The pair of
// pendulums (CStageSetHang2) shares this body: its two are broken only by striking each other.
#include <array>
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CClothSim1D.h"

class CEffectBase;

constexpr int SSHANG_BONES_MIN = 12;  // joints 0 to 11 follow the rope
constexpr int SSHANG_BONES_MAX = 64;
constexpr int SSHANG_ROPE_POINTS = 13;
constexpr float SSHANG_ROPE_SPACING = 70.0f;
constexpr float SSHANG_VITALITY = 1200.0f;
constexpr int SSHANG_EFFECTS = 8;

enum : uint8_t {
  SSHANG_SETUP = 0,
  SSHANG_RISING = 1,
  SSHANG_RAISED = 2,
  SSHANG_LOWERED = 3,
  SSHANG_BROKEN = 4,
};

// The block's own keys; the numbers are whole and 16-bit.
struct SSHangParam {
  SSModelParam model;
  uint16_t color[3] = {};
  uint16_t length = 1000;
  uint16_t distance = 1000;
  uint16_t math = 20;
  uint16_t time = 1500;
};

class CStageSetHang : public CActor, public CStageSet {
 public:
  CStageSetHang();
  ~CStageSetHang() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetHang* Create(const SStageSetPackages& packages, const SSHangParam& param);

  // "length", "distance", "math", "time": true when the key was one of them (its value read).
  [[nodiscard]] static bool ReadNumberKey(SSHangParam* param, const char* key, CStageSetScan* scan);
  // The lowered time's change by the difficulty value (0 to -40).
  static int TimeChange(float difficulty);
  // The mass at the game speed: x 1.5 above 1.1.
  static uint16_t MassAtRate(uint16_t math, float rate);
  // The light block both kinds start from.
  static const SLightParam& BaseLight();
  // The damage level of a vitality (0 to 4).
  static int LevelOf(float vitality);

  void Move() override;
  void PostMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override;

  uint8_t GetState() const { return mState; }
  float GetVitality() const { return mVitality; }
  int GetLevel() const { return mLevel; }
  float GetMass() const { return mMass; }
  float GetLoweredTime() const { return mTime; }
  float GetTimer() const { return mTimer; }
  const FVECTOR& GetBob() const { return *reinterpret_cast<const FVECTOR*>(mBob.m[3]); }
  const FVECTOR& GetVelocity() const { return mVelocity; }
  float GetAnchorY() const { return mAnchor.m[3][1]; }
  float GetPostY() const { return mPost.y; }
  const CLightSource& GetLight() const { return mLight; }
  const SLightParam& GetLightParam() const { return mLightParam; }
  int16_t GetTriggerFlag() const { return mTriggerFlag; }
  int16_t GetBrokenFlag() const { return mBrokenFlag; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  const CClothSim1D& GetRope() const { return mRope; }
  CDrawBase* GetDraw() const { return mpDraw; }

 protected:
  // Memory, list 3, the model and the rope; the pair index -1 for a single pendulum.
  static CStageSetHang* Make(const SStageSetPackages& packages, const SSHangParam& param, int pair);
  static int RoomNo();
  // Pendulum 1 of a pair reads its trigger flag from its parent.
  int16_t TriggerFlag() const;
  void Break();
  void PlaySe(int number);
  void ClearEffects();

  int8_t mPair = -1;  // -1 single; 0 or 1 of a pair
  CStageSetHang* mpPartner = nullptr;  // pendulum 0: its child; pendulum 1: its parent
  int16_t mTriggerFlag = -1;
  int16_t mTriggerFlag2 = -1;  // pendulum 0 of a pair: pendulum 1's trigger flag
  int16_t mBrokenFlag = -1;
  uint8_t mFlagCalls = 0;

 private:
  void StepStates(float s);
  void StepPendulum(float s);
  void UpdateBones();
  void UpdateLevel();
  void UpdateLight();
  void UpdateFade();
  bool PairBreaks() const;

  uint8_t mState = SSHANG_SETUP;
  uint8_t mActive = 1;
  uint8_t mLevel = 0;
  uint8_t mShownLevel = 0;
  uint8_t mKicked = 0;
  uint8_t mCreak = 0;
  uint8_t mTransparent = 0;
  float mCreakTimer = 0.0f;
  float mMass = 20.0f;
  float mLength = 1000.0f;
  float mRaise = 1000.0f;
  float mVitality = SSHANG_VITALITY;
  float mTimer = 0.0f;
  float mTime = 1500.0f;
  FVECTOR mPost{};
  FVECTOR mVelocity{0.0f, -0.5f, 0.0f, 0.0f};
  FVECTOR mGravity{0.0f, -0.5f, 0.0f, 0.0f};
  FMATRIX mAnchor{};
  FMATRIX mBob{};
  FMATRIX mRopeEnd{};
  FMATRIX mBody{};
  FMATRIX mEffectAttach{};
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  int32_t mBoneNum = 0;
  CClothSim1D mRope;
  CCollisionMgr mCollision;
  uint8_t mEntry[3][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[3][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[2] = {};
  CCollision* mpVolume[2] = {};
  CLockOnTarget mLockOnTarget;
  std::array<CEffectBase*, SSHANG_EFFECTS> mEffects{};
  CLightSource mLight;
  SLightParam mLightParam{};
};

// The pair of pendulums: one block makes two, side by side ("model", "pos" and "model2",
// "pos2"). Damage never breaks them; they break together when one strikes the other while both
// are lowered. Pendulum 0 is the set the block gives; pendulum 1 is its child.
class CStageSetHang2 : public CStageSetHang {
 public:
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  // Null (pendulum 0 asked to end) when either pendulum cannot be made.
  static CStageSetHang2* Create(const SStageSetPackages& packages, const SSHangParam& param,
                                const SSModelParam& second);

  // The trigger flag of pendulum 0, that of pendulum 1, then the broken flag.
  void SetFlagNo(int value) override;

  CStageSetHang2* GetChild() const { return mPair == 0 ? static_cast<CStageSetHang2*>(mpPartner) : nullptr; }
  int GetPairIndex() const { return mPair; }
};
