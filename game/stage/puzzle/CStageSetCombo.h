#pragma once
// The style trial statue: a statue that asks the player to reach a style rank while striking it
// with one melee weapon. Lamps on its bones stand for the ranks still missing and pop as the
// player climbs; a blow with another weapon is repelled and a message names the weapon to use.
// Once the rank is reached the statue bursts, lets its reward fragment be picked up, sets its
// event flag and marks the room, so it is not built again.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
class CItemOrb;
struct SStageSetBonedModel;

constexpr int COMBO_BONE_NUM = 14;
constexpr int COMBO_LAMPS = 7;
// The marker bits of a room whose statue gave its reward.
constexpr int COMBO_SPOT_MARKER = 0x200;
constexpr int COMBO_ITEM_KIND = 9;

enum : uint8_t {
  COMBO_SWORD = 0,
  COMBO_NUNCHAKU = 1,
  COMBO_2SWORD = 2,
  COMBO_GUITAR = 3,
  COMBO_FIGHT = 4,
  COMBO_WEAPON_KINDS = 5,
};

enum : uint8_t {
  COMBO_PHASE_TRIAL = 0,
  COMBO_PHASE_REWARD = 1,
};

struct SSComboParam {
  int16_t model = -1;
  uint8_t rank = 0;    // 2 "c" .. 7 "sss"
  uint8_t weapon = 0;  // COMBO_SWORD ..
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR rot{0.0f, 0.0f, 0.0f, 0.0f};  // degrees
  int16_t item = -1;
  int16_t exSet = -1;
  int16_t exDoor = -1;
};

class CStageSetCombo : public CActor, public CStageSet {
 public:
  CStageSetCombo();
  ~CStageSetCombo() override;

  // Reads the block; no statue when the room's marker says its reward was given.
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetCombo* Create(const SStageSetPackages& packages, const SSComboParam& param);
  // The weapon kind a statue asks of character type 3 for the kind its block gives.
  static int MapWeaponForType3(int kind);
  // The message naming the weapon kind to a character type (0 for another type).
  static int WrongWeaponMessage(int kind, int charType);
  // The model parts that stand for the ranks above the required one (their count into *count).
  static const uint8_t* HiddenParts(int rank, int* count);
  // The bone of the lamp of rank 1..7.
  static int LampBone(int rank);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override { mDoneFlag = static_cast<int16_t>(value); }

  uint8_t GetPhase() const { return mPhase; }
  uint8_t GetSubStep() const { return mSubStep; }
  uint8_t GetRank() const { return mRank; }
  uint8_t GetWeapon() const { return mWeapon; }
  bool HasLamp(int rank) const { return Effect(rank) != nullptr; }
  CEffectBase* GetAura() const { return Effect(0); }
  CItemOrb* GetItem() const;
  CDrawBase* GetDraw() const { return mpDraw; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }

 private:
  template <class T>
  friend T* StageSetPullBoned(const SStageSetBonedModel& model, const SStageSetPackages& packages, const char* source);

  // 0 the aura, 1..7 the lamps of those ranks.
  CEffectBase* Effect(int i) const;
  const FMATRIX* BoneMatrix(int bone) const;
  void Colour(CEffectBase* effect) const;
  CEffectBase* MakeOnBone(int kind, int no, int bone);
  bool WeaponMatches() const;
  void Trial();
  void PopLamps(int upTo);
  void Reward();
  void MarkRoom() const;
  void PlaySe(int number, const FVECTOR& at) const;

  int32_t mBoneNum = 0;
  CWorkPullBones<COMBO_BONE_NUM> mBoneFrames;
  CBone* mpBones[COMBO_BONE_NUM] = {};
  int16_t mDoneFlag = -1;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  uint8_t mActive = 1;
  uint8_t mWrongWeapon = 0;
  uint8_t mPhase = COMBO_PHASE_TRIAL;
  uint8_t mRank = 0;
  uint8_t mWeapon = 0;
  uint8_t mStep = 0;
  uint8_t mSubStep = 0;
  int16_t mExSet = -1;
  int16_t mExDoor = -1;
  int16_t mItemNo = -1;
  FMATRIX mWorldMatrix{};
  CWorkRef mItem;
  CWorkRef mEffect[1 + COMBO_LAMPS];
  CCollisionMgr mCollision;
  uint8_t mEntry[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2 * COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  CLockOnTarget mLockOn;
};
