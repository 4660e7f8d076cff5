#pragma once
// The simple-enemy base: what the small enemies share on top of the enemy base - up to four models
// with their motion tables and 39 joints from the pooled create, the collision manager, the damage
// record and calculator, the lock-on record, the per-frame move, post-move and draw steps with the
// camera fade, the reaction switch (SetReaction) and the timed death and vanish sequences.
//
// An enemy class creates itself with CreatePooled, fills the models, tables and parameters in its
// set-up and may replace the four death hooks (UpdateDeathA/B, HideModels, ShowModels).
#include <cstdint>
#include <utility>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawCrush.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsMatrix.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

// Enemies live in work list 6.
constexpr int ENEMY_WORK_LIST = 6;
constexpr int NPD_JOINT_MAX = 39;
// GetJointWork answers these first joints.
constexpr int NPD_JOINT_REACHABLE = 23;
constexpr int NPD_KEPT_MAX = 14;
constexpr int NPD_CRUSH_MAX = 10;
constexpr int NPD_CRUSH_PARTS = 9;
constexpr int NPD_PART_GROUPS = 6;

// The timed sequences.
enum : int {
  NPD_SEQ_DEATH_EFFECT = 0,
  NPD_SEQ_VANISH = 1,
  NPD_SEQ_BLINK = 2,
  NPD_SEQ_BURST = 3,
  NPD_SEQ_SHATTER = 4,
  NPD_SEQ_BURN = 5,
  NPD_SEQ_CLASS = 6,
  NPD_SEQ_COUNT = 7,
};

// Kept-work slots: 0 the death ghost, 1..9 the reactions' effects, 10 and 11 after-images, 12 the
// second death work, 13 a shell.
enum : int {
  NPD_KEPT_DEATH_EFFECT = 0,
  NPD_KEPT_AFTER_IMAGE_A = 10,
  NPD_KEPT_AFTER_IMAGE_B = 11,
  NPD_KEPT_DEATH_SECOND = 12,
};

// The tints of the burst and burn deaths (0xRRGGBB words, alphas 0..128).
struct SDeathTint {
  uint32_t color[2];
  int32_t alpha[2];
};

class INonPlayerDeath {
 public:
  virtual ~INonPlayerDeath() = default;
};

class CNonPlayerDeath : public CNonPlayer, public INonPlayerDeath {
 public:
  CNonPlayerDeath();
  ~CNonPlayerDeath() override;

  // The pooled create of an enemy class: the object, then `joints` bones (at most 39) from heap 1,
  // linked in the enemy work list with a copy of the record and the package; all or nothing.
  template <class T, class... Args>
  static T* CreatePooled(int joints, const SEnemyCreateData* record, void* package, Args&&... args);

  // ---- The death hooks and their helpers ----
  virtual uint8_t IsModelShown() { return mModelShown; }
  // Drops the pointers to the two death works; 0.
  virtual int ForgetDeathWorks();
  virtual void ClassHook1() {}
  virtual void ClassHook2() {}
  virtual FVECTOR GetMotionMove() { return mDrawBody.GetRootDelta(); }
  // Sequences 0 to 2.
  virtual void UpdateDeathA();
  // Sequences 3 to 5 and the part fades.
  virtual void UpdateDeathB();
  virtual void HideModels();
  virtual void ShowModels();

  // ---- The work ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;
  CBone* GetJointWork(int index) override;

  // ---- The enemy face ----
  void SetMotionA(int index) override;
  void SetMotionB(int index) override;
  void FollowGround() override;
  void ApplyRootMotion() override;
  float GetMotionFrame() override;
  bool IsMotionEnd() override;
  void DrawOverEffects() override;
  void DrawNormal() override;
  void SetReaction(int32_t type, const void* arg) override;
  void StartHitSwing(int which) override;

  // ---- The actor face ----
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  // The player stepped off it: both swings start.
  void OnStepPointUsed(int32_t index) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mDamageParam.calc.hp; }

  // A joint of the 39 (the reactions reach all of them); null outside or when not taken.
  CBone* GetJoint(int index) const { return index >= 0 && index < NPD_JOINT_MAX ? mpJointWork[index] : nullptr; }
  CWork* GetKept(int slot) const { return slot >= 0 && slot < NPD_KEPT_MAX ? mKept[slot].GetLinked() : nullptr; }
  // Keeps `work` in a kept-work slot: every slot is given its work here, so that the frame's check
  // of the kept works looks only at the slots that hold one.
  void Keep(int slot, CWork* work) {
    mKept[slot] = work;
    mKeptHeld = static_cast<uint16_t>(mKeptHeld | 1u << slot);
  }
  bool IsSequenceActive(int sequence) const { return mSequence[sequence].active != 0; }
  // The size the game loader gives the package of the record's enemy; 0 when it holds another.
  static uint32_t LoadedPackageSize(const void* package, const SEnemyCreateData* record);
  // The class's set-up of the hit marks: the spawner on this enemy and its joints with the class's
  // effect and rate tables (none: no table or material marks), and the damage record bound to the
  // action state that says how a hit is taken and to the spawner that shows it.
  void SetUpHitMark(IHitState* actionState, const SHitMarkEffect* effects = nullptr, const float* rates = nullptr);
  // The damage record, the class's hit marks (taken through `actionState`) and the vitality
  // calculation in `calcMode`, then the lock-on on `lockBone` (none when it is null).
  void SetUpDamageAndLockOn(IHitState* actionState, int calcMode, CBone* lockBone);
  // `look` on `bone`, turning it toward the main player's head; false (nothing set) without a
  // bone, a main player or its head.
  bool LookAtPlayerHead(CCnsDirPos* look, CBone* bone);
  // `look`, switched off, aiming `bone` at aim[0] with aim[1] as up (within 60 degrees, from
  // `threshold` on); a null bone gets no constraint.
  static void AimAtPoints(CCnsDirPos* look, CBone* bone, const FVECTOR* aim, float threshold);
  // Binds a motion bank to the model of `draw` over a bone group of `bones` bones. A model with
  // more joints than its group holds is refused (reported under `source` and `line`) and nothing
  // is bound: its skeleton would run into the next group's bones or past the last.
  static bool AttachToBones(CDraw& draw, const SMotionBank* bank, CBone** group, int bones, const char* source,
                            int line);
  // A motion table of {bank, number} byte pairs with its pair count.
  void SetMotionTables(const uint8_t* tableA, int countA, const uint8_t* tableB, int countB);

  CWorkPullBones<NPD_JOINT_MAX> mBoneFrames;
  SEnemyCreateData mEnemyCreateData{};
  void* mpPackage = nullptr;
  uint32_t mPackageSize = 0;  // what the game loader holds of the package; 0 unknown
  // The death ghost's texture package and motion bank (its model is the package's item 4).
  const void* mDeathParam[2] = {};
  uint32_t mDeathTexturesSize = 0;
  // What every move and post-move reads or writes of the enemy's own fields, side by side (about
  // two cache lines, next to the joints the post-move walks): an enemy is usually out of the
  // cache by its turn in the frame, and each line costs a load from memory.
  uint8_t mStarted = 0;
  uint8_t mExtraShown = 0;
  uint8_t mLockOnOn = 0;
  uint8_t mSubPresent[2] = {};
  uint8_t mPartFadeOn[NPD_PART_GROUPS] = {};
  uint16_t mKeptHeld = 0;  // the slots given a work (Keep) and not found empty since
  int32_t mFadeAlphaNum = 0;  // the entries of mFadeAlpha in use
  int32_t mSubJoint[2] = {};
  float mBodyScale[3] = {1.0f, 1.0f, 1.0f};
  struct SSequence {
    uint8_t active = 0;
    int32_t state = 0;  // the shatter death counts its calls here; the class death its variant
    float timer = 0.0f;
  } mSequence[NPD_SEQ_COUNT];
  CBone* mpJointWork[NPD_JOINT_MAX] = {};
  CDraw mDrawBody;
  CDraw mDrawSub[2];
  CDraw mDrawExtra;
  // The cloth chains of the two optional models: the class loads each on its model's bones; the
  // post-move step runs them at the enemy's work speed.
  CCnsChain mChain[2];
  FVECTOR mMatrixPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mScale{1.0f, 1.0f, 1.0f, 1.0f};
  FMATRIX mWorldMatrix;
  FMATRIX mExtraMatrix;  // the extra model's offset from joint 9
  CCollisionMgr mCollision;
  CCharTblMgr mTable[2];
  const uint8_t* mpMotionTableA = nullptr;
  const uint8_t* mpMotionTableB = nullptr;
  int32_t mMotionCountA = 0;
  int32_t mMotionCountB = 0;
  SEnemyDamageParam mDamageParam;
  SDamageResult mDamageResult{};
  CLockOnTarget mLockOn;
  int32_t mPartFadeValue[NPD_PART_GROUPS + 1] = {128, 128, 128, 128, 128, 128, 128};
  // The part alphas the part-group fades gave this frame's move: the draw's transparency choice
  // resets a model's alpha, then puts these back, so that a fade reaches the screen.
  struct SFadeAlpha {
    CDraw* draw;
    int16_t part;
    int16_t alpha;
  };
  static constexpr int kFadeAlphaMax = 64;
  SFadeAlpha mFadeAlpha[kFadeAlphaMax] = {};
  CDrawCrush mCrush[NPD_CRUSH_MAX];
  uint8_t mCrushStarted[NPD_CRUSH_MAX] = {};
  CCnsDirPos mDirPos;  // the class's aim constraint, on a bone of its choosing
  SMdlCrushParam mFlyParam{};
  FVECTOR mFlyTarget{0.0f, 0.0f, 0.0f, 1.0f};
  TWorkRef<CWork> mKept[NPD_KEPT_MAX];  // checked: a kept work may end on its own and its memory go to another
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  struct SSwing {
    CCnsDirPos cns;
    FVECTOR target[2];
    uint8_t active = 0;
    uint16_t phase = 0;
    uint16_t swingPhase = 0;
  } mSwing[2];
  CCnsMatrix mMatrixCns[3];  // the class's bone matrix constraints
  uint8_t mModelShown = 1;
  // The surface attribute of the ground last found below: the ground record whose address the
  // character tables keep for their footstep keys.
  uint8_t mGroundAttr = 0;
  uint8_t mMotionBank = 0;
  uint8_t mMotionNo = 0;
  // A work that belongs to the enemy (a weapon it carries) and the byte through which it learns
  // that its owner died; the enemy class sets both. The byte lives in the follower, so it is
  // written only while the follower does.
  TWorkRef<CWork> mFollower;
  uint8_t* mpFollowerOwnerDead = nullptr;

 protected:
  // The removal of a kept work (when there is one) and its slot cleared.
  void RemoveKept(int slot);
  // Lets go of the kept works that have ended or were asked to end.
  void DropGoneKept();
  // The death start: models shown, sequences 0 to 2 stopped, the first player as attacker, the
  // collision closed to further hits, no lock-on.
  void StartDeath();
  void CloseCollision(uint32_t stateWord, bool listMask);
  void Arm(int sequence, int state = 0);
  void SetTint(const SDeathTint& tint);
  void StartPartFade(int group);
  // A part-group fade's alpha on one part (blend mode 1), kept for this frame's draw.
  void SetFadePartAlpha(CDraw& draw, int part, int alpha);
  // The fly target of the shatter death: behind the enemy from the first player (kind 0), beside
  // it toward the player (kind 1); raised by `raise`.
  void SetFlyTarget(int kind, float raise);

 private:
  bool SetMotionFromTable(const uint8_t* table, int count, int index);
  // Puts the two swing constraints on joints 2 and 14 where those bones have none (attaching a
  // motion clears a bone's constraint).
  void AttachSwings();
  void UpdateSwings();
  // The motion step of optional model i on its joint, its chain at the enemy's work speed.
  void UpdateSub(int i);
  void UpdatePartFades();
  // The kept fade alphas of one model put back after its alpha was reset.
  void RestoreFadeAlpha(CDraw& draw);
  void RunBurst(float from, float to, bool reward);
  void UpdateShatter();
  // The ground attribute below the enemy is water (11).
  bool OverWater();
  int ReactEffect(int32_t type, const void* arg);
  // The effect of a reaction, at the spawn matrix, on or following a joint; null when not made.
  CEffectBase* Spawn(int kind, int no, const FMATRIX* spawn, int joint, int attach, int slot);
};

template <class T, class... Args>
T* CNonPlayerDeath::CreatePooled(int joints, const SEnemyCreateData* record, void* package, Args&&... args) {
  CWorkPull pull;
  T* enemy = pull.template Start<T>(ENEMY_WORK_LIST, std::forward<Args>(args)...);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpJointWork, joints);
  if (!pull.End()) return nullptr;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = LoadedPackageSize(package, record);
  return enemy;
}
