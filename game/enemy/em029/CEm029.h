#pragma once
// The cart-riding boss (enemy id 50) and its cart (enemy id 57). One boss plays one of two fights:
// runs back and forth along a corridor until it has lost a fifth of its vitality (first fight), or
// circling, diving and shooting around a centre until its death (second fight); in room 900 it only
// stands. Its behaviour is a table of numbered processes per fight (CEm029Process.cpp), not the
// weighted choice of its AI. Hits, reactions, death and the bright drawing of its time trick are in
// CEm029Damage.cpp; the cart, which carries the ram and fires the volleys, in CEm029Cart.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"
#include "game/world/CDrawUV.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectRef.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm029Cart;
class CUIDCockpit01;

constexpr int EM029_ENEMY_ID = 50;
constexpr int EM029_CLASS_CODE = 32;
constexpr int EM029_CART_ENEMY_ID = 57;
constexpr int EM029_CART_CLASS_CODE = 39;
constexpr int EM029_WORK_LIST = 3;
constexpr int EM029_BONE_FRAMES = 98;
constexpr int EM029_BODY_BONES = 33;
constexpr int EM029_EXTRA_BONES = 9;
constexpr int EM029_FIFTH_BONES = 5;
constexpr int EM029_EXTRAS = 3;
constexpr int EM029_MODELS = 5;  // body, three extra models, the fifth model
constexpr int EM029_ITEMS = 37;
// The rams' fixed mask: body contact with the player's group only.
constexpr uint32_t EM029_RAM_HIT_MASK = 0x1000;
// The test kind of the boss's body and of both rams: firmer than any character's body.
constexpr uint8_t EM029_TEST_KIND = 12;
// The rams' surface as ground probes read it: flags in the upper half, the material in the low byte.
constexpr uint32_t EM029_RAM_SURFACE = 0x00080003;
constexpr int EM029_PROCESSES = 21;
constexpr int EM029_EFFECTS = 8;
constexpr float EM029_VITALITY = 9000.0f;
constexpr float EM029_SECOND_START_HP = 7000.0f;
constexpr int EM029_ROOM_CORRIDOR = 228;
constexpr int EM029_ROOM_DISPLAY = 900;

// The package items.
enum : int {
  EM029_ITEM_TEXTURES = 0,
  EM029_ITEM_TEXANIM = 1,
  EM029_ITEM_EFFECTS = 2,
  EM029_ITEM_BODY = 9,
  EM029_ITEM_SHADOW = 10,
  EM029_ITEM_MOTIONS = 11,
  EM029_ITEM_TABLE = 12,
  EM029_ITEM_CART_MODEL = 13,
  EM029_ITEM_CART_SHADOW = 14,
  EM029_ITEM_CART_MOTIONS = 15,
  EM029_ITEM_CART_TABLE = 16,
  EM029_ITEM_EXTRA = 17,  // model, cloth, motions, table of extra model i at 17 + 4 i
  EM029_ITEM_FIFTH = 29,  // model 29, cloth 30, motions 31, table 32
  EM029_ITEM_COLLISION = 33,
  EM029_ITEM_SHAPES = 34,
  EM029_ITEM_CART_COLLISION = 35,
  EM029_ITEM_CART_SHAPES = 36,
};

// mFlag: the low 16 bits persist, the high 16 bits are the running frame's requests.
enum : uint32_t {
  EM029_FLAG_CHASE_HIT = 0x40,      // a chasing orb touched the player
  EM029_FLAG_SHOTS_DONE = 0x80,     // the charged shots ended: the next turn runs
  EM029_FLAG_SHORT_RUN = 0x100,     // after the time trick: a short run into a circle
  EM029_FLAG_TRICK_EMERGE = 0x200,  // after the time trick: emerge without the height offset
  EM029_FLAG_CART_DROP = 0x400,     // the cart may drop its orbs
  EM029_FLAG_CURVED = 0x800,        // a curve ended: a short run into the volley
  EM029_FLAG_ENTER_B = 0x1000,
  EM029_FLAG_ENTER_A = 0x2000,
  EM029_FLAG_BRAKED = 0x4000,  // this run has braked (or must not)
  EM029_FLAG_TO_B = 0x8000,    // the run goes from A towards B
  EM029_FLAG_FRAME_MASK = 0xFFFF0000,
  EM029_FLAG_LOOK = 0x400000,
  EM029_FLAG_CLOTH_STIFF = 0x800000,
  EM029_FLAG_RAM_ARM = 0x1000000,
  EM029_FLAG_RAM_RELEASE = 0x2000000,
  EM029_FLAG_NO_STAGGER = 0x4000000,
  EM029_FLAG_BUSY = 0x20000000,    // no cart volley now
  EM029_FLAG_NO_COLLIDE = 0x40000000,
  EM029_FLAG_HIDDEN = 0x80000000,
};

// The enemy base's per-frame state word as this boss sets it.
enum : uint32_t {
  EM029_STATUS_STAGGER = 4,
  EM029_STATUS_RUNNING = 8,
  EM029_STATUS_DYING = 0x10,
};

enum : uint8_t {
  EM029_FIGHT_FIRST = 0,
  EM029_FIGHT_SECOND = 1,
  EM029_FIGHT_DISPLAY = 2,
};

// One process's wait: minimum frames and random range by level.
struct SEm029Wait {
  float minimum[4];
  float range[4];
};
// Both fights' waits by process.
extern const SEm029Wait EM029_WAIT_TBL[2][EM029_PROCESSES];

extern const FVECTOR EM029_START_POS;
extern const FVECTOR EM029_END_POS_A;
extern const FVECTOR EM029_END_POS_B;
extern const FVECTOR EM029_CENTER_POS;
extern const SAttackStatus kEm029AttackStatus[9];
extern const SEmDamageWords kEm029Damage;
extern const SEmDamageWords kEm029CartDamage;
extern const SHitMarkEffect kEm029HitMarks[HIT_MARK_ENTRY_COUNT];
extern const SHitMarkEffect kEm029CartHitMarks[HIT_MARK_ENTRY_COUNT];
extern const SComParam kEm029ComParam;
extern const SComPowerUp kEm029PowerUp;

// The level by the AI's difficulty value: 0 below 300, 1 below 500, 2 below 800, 3 from 800.
uint8_t Em029LevelFor(float difficulty);
// The forward speed of a run: 25.0 with a cart, 26.249998 without one.
float Em029RunSpeed(bool hasCart);

class CEm029 : public CNonPlayerCom, public CComAction, public IBossState {
 public:
  using ProcessFn = void (CEm029::*)();

  CEm029();
  ~CEm029() override = default;

  // Pooled create in work list 3 with 33 + 33 + 9 + 9 + 9 + 5 bones; null when memory runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The vitality the first fight hands to the second (room 228); 9000 at start.
  static float sCarryHp;
  static void ResetCarry() { sCarryHp = EM029_VITALITY; }

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override {
    OnHit(status, attacker, hit, part);
  }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t action) override;

  // ---- IBossState (the boss camera) ----
  uint32_t GetStateFlags() const override { return mFlag; }
  int GetStateCode() const override { return mAboveBits; }
  int16_t GetFacing() const override { return mDrawYaw; }
  bool GetCartPosition(FVECTOR* out) override;

  // Body bone `index`; null outside the skeleton (reported).
  CBone* GetBone(int index);
  // Its world matrix; null outside the skeleton.
  const FMATRIX* BoneMatrix(int index) const;
  void ShowEffects(bool show);
  CEffectBase* FollowEffect(int kind, int no, const FMATRIX* matrix);
  // An accepted hit on a body volume of joint `joint`.
  void OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, int joint);
  // Time control's bright drawing: on flashes white and draws the models over everything.
  void SetBrightDraw(int on);

  // ---- Processes (CEm029Process.cpp) ----
  void SetProcess(int n);
  void SetMotion(int n);
  void SetWaitTimer();
  void RegisterLockOn();
  // Entry of a stagger: keeps the lock-on, marks the stagger and, on the first frame, resets the pose.
  bool EnterStagger();
  // Coming up out of the ground: sound, armed ram, the rise effect and the process's motion.
  void RiseFromGround(bool lift);
  // Picks the side of the next curve by a coin toss: side 1 (process 17) or side 2 (process 16).
  void CurveToRandomSide();
  bool IsPastEnd() const;
  void ResetPose();
  void RunProcessFirst();
  void RunProcessSecond();

  uint8_t Process() const { return CWork::mStep[1]; }
  uint8_t SubStep() const { return CWork::mStep[2]; }
  float Hp() const { return mDamageResult.hp; }
  FVECTOR& Velocity() { return EnemyMove(this); }
  FVECTOR& Rotation() { return EnemyRotation(this); }
  bool HasCart() const;
  // A cart's boss and a boss's cart while linked; the link update lets go of one asked to end, and
  // a freed one is never answered.
  CEm029* Boss() const;
  CEm029Cart* Cart() const;
  float BodyFrame() { return mCharTbl[0].GetFrame(); }
  bool MotionEnd() const { return mCharTbl[0].IsEnd(); }

  // First fight.
  void First00Wait();
  void First01Start();
  void First03Turn();
  void First04Charge();
  void First07Brake();
  void First08Leave();
  void First09Reenter();
  void First13Stagger();
  void First14Recover();
  void First15Exit();
  void First18Sprint();
  void First20Flinch();
  // Second fight.
  void Second00Wait();
  void Second02Start();
  void Second03Turn();
  void Second04Run();
  void Second05Curve();
  void Second06Curve();
  void Second07Call();
  void Second08Dive();
  void Second09Emerge();
  void Second10Volley();
  void Second11Shots();
  void Second12Volley();
  void Second13Stagger();
  void Second14Burst();
  void Second16Circle();
  void Second17Circle();
  void Second18Chase();
  void Second19Trick();
  void Second20Flinch();

  // ---- Data ----
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM029_BONE_FRAMES> mBoneFrames;
  FVECTOR mOldPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mHomePos{0.0f, 0.0f, 0.0f, 1.0f};
  SEmSubTransform mTrans{};
  float mFrame = 0.0f;
  uint8_t mMotionNo = 255;
  uint8_t mLevel = 0;
  float mHpMax = 300.0f;
  float mTableSpeed = 1.0f;  // the work speed as the character tables read it
  float mShotTimer = 0.0f;
  float mTimer = 0.0f;
  uint32_t mFlag = 0;
  float mOldHp = 300.0f;
  float mHitStop = 0.0f;
  TWorkRef<CEm029> mBossLink;      // a cart's boss
  TWorkRef<CEm029Cart> mCartLink;  // a boss's cart
  CEffectRef mEffect[EM029_EFFECTS];
  CEffectRef mEffectBody;
  CEffectRef mEffectCharge;
  CEffectRef mEffectTrigger[3];  // the cart's trigger effects
  float mGaugeHp = 0.0f;
  float mAlpha = 64.0f;
  float mLookTimer = 0.0f;
  float mShotCooldown = 0.0f;
  int16_t mOrbitOffset = 0;
  int16_t mDrawYaw = 0;
  uint16_t mAboveBits = 0;
  uint8_t mFightMode = 0;
  uint8_t mOrbitCount = 0;
  uint8_t mHpRate = 100;
  uint8_t mLapCount = 0;
  uint8_t mBrightDraw = 0;
  uint8_t mReactCount = 0;
  uint8_t mEmergeCount = 0;
  uint8_t mNextSide = 0;
  uint8_t mRewardGiven = 0;
  float mDifficulty = 0.0f;
  SDamageResult mDamageResult{};
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  SEnemyDamageParam mDamageParam{};
  SEnemyCreateData mEnemyCreateData{};
  void* mpItem[EM029_ITEMS] = {};
  uint32_t mItemSize[EM029_ITEMS] = {};
  CBone* mpBones[EM029_BODY_BONES] = {};
  CBone* mpMotionBones[EM029_BODY_BONES] = {};
  CBone* mpExtraBones[EM029_EXTRAS][EM029_EXTRA_BONES] = {};
  CBone* mpFifthBones[EM029_FIFTH_BONES] = {};
  const FMATRIX* mpBoneMatrix[EM029_BODY_BONES] = {};
  int mBoneCount = 0;
  SMotionBank mMotionBank[EM029_MODELS] = {};
  CDraw mDraw[EM029_MODELS];
  CDrawShadow mShadow;
  CDrawUV mDrawUV[EM029_MODELS];
  std::string mUvText;
  std::string mClothText[4];
  CCharTblMgr mCharTbl[EM029_MODELS];
  CModel* mTableModels[EM029_MODELS][1] = {};
  CCnsMatrix mMount;
  CCnsChain mChain[4];
  CCnsDirPos mLook;
  CCollisionMgr mCollision;
  CCollisionMgr mRam;
  uint8_t mRamList[4] = {};
  uint8_t mRamShape[80] = {};
  const FMATRIX* mRamMatrix[EM029_BODY_BONES] = {};
  CLockOnTarget mLockOn;
  CHitMark mHitMark;
  CCnsRandom mJitter;
  CLightSource mLight;
  FMATRIX mLightMatrix{};
  float mLightValue[2] = {0.0f, 0.0f};  // attenuation and selection
  uint16_t mLightColour[3] = {0, 0, 0};
  TWorkRef<CUIDCockpit01> mGauge;
  const SAttackStatus* mpAttackTbl = nullptr;

 protected:
  // The items at 0 .. EM029_ITEMS - 1 that the package holds (absent ones null).
  void ResolveItems();
  // Clears the work fields from the current position.
  void InitWork();
  bool SetupBody();
  // A model of `bones` bones on items (model, motions): false when it cannot be set or its
  // skeleton is larger than the array.
  bool SetupModel(int slot, int modelItem, int motionItem, CBone** bones, int held);
  void SetupRam(const float centre[3], const float size[3]);
  // Hit marks, the damage object and calculator, the lock-on target on its bone, the AI parts and
  // the hit jitter with its move range.
  void BindParts(const SHitMarkEffect* marks, const float* materialRates, int lockBone, float jitterMove);
  void ArmRam();
  // The ram volume touched the player's body in the last collision frame.
  bool RamTouching() const;
  void InitLight();
  void UpdateLight();
  void UpdateLinks();
  void BuildTransform() { EmSubSetWorldMatrix(this, &mTrans, 1.0f); }
  void DrawStep();
  void MoveSetup();
  void MoveRun();
  void MoveDeath();
  void StartDeath();
  void PayDefeatReward();
  void LeaveLiveList();
  void UpdateBodyEffect();
  void ChargedShotsFlash();
  void DiveShells();
  void Circle(int16_t far, int16_t near, int next);
  void CurveFrame(int sign);
  bool RunTimer();
  void SpawnOrb(int type, int index);
  void SpawnWave();
  void SpawnBlast(int joint, int type);
};

class CEm029Cart : public CEm029 {
 public:
  CEm029Cart() = default;
  ~CEm029Cart() override = default;

  static CNonPlayer* Create(SEnemyCreateData* record, void* package, int mode) {
    (void)mode;
    return Create(record, package, nullptr);
  }
  static CEm029Cart* Create(SEnemyCreateData* record, void* package, CEm029* owner);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override {}
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t) override {
    Damage(status, attacker, hit);
  }
  void SetAction(int32_t) override {}

  void RequestAttack(int i);
  void EndAttack(int i);
  void UpdateAttacks();
  void ResetWheels();
  void SetCartMotion(int n);

  int16_t mWheelAngle[4] = {};
  int16_t mWheelRef[4] = {};
  uint32_t mAttackReq = 0;
  int32_t mAttackNo = 0;
  uint8_t mAttackStep[16] = {};
  uint8_t mAttackCount[16] = {};
  uint8_t mAttackLimit[16] = {};
  float mAttackTimer[16] = {};
  uint8_t mBadTriggerReported = 0;

 private:
  bool SetupCart();
  void MoveCart();
  void SpinWheel(int slot, int bone);
  int16_t WheelAngleOf(int bone) const;
  void UpdateCartEffects();
  void AttackRow();
  void AttackFan();
  void AttackBurst();
  void AttackSpread();
  void AttackDrop();
  float PlayerDistXZ() const;
  void Lob(int type, int index);
  bool Wait(int i);
  // Goes to attack step `next` with `wait` frames on its timer.
  void NextStep(int i, uint8_t next, float wait);
  // The count-down after a shell of a volley: the next shell (step `again`, the timer refilled
  // when `refill` is set) or, after the last, a rest of 60 frames in the next step.
  void NextInVolley(int i, uint8_t again, float refill);
};

inline CEm029* CEm029::Boss() const { return mBossLink.GetLinked(); }
inline CEm029Cart* CEm029::Cart() const { return mCartLink.GetLinked(); }
inline bool CEm029::HasCart() const { return Cart() != nullptr; }
