#pragma once
// The AI controller base. Every controller shares here: the reaction handlers that turn a damage
// notification into an AI action number (from the hit kind, the body's posture and hit class and
// the side the hit came from), target tracking, the aggression level and its level columns, the
// weighted choice of the next action by distance band and level column, the attack desire that
// fills inside attack cones, and the power-up gauge. The derived controller carries the chosen
// action out in SetAction.
//
// The parameter block is constant data of the enemy class, written as typed tables:
//
//   constexpr SComChoice kNear0[] = {{3, 60.0f}, {5, 40.0f}};    // column 0: action 3 60%, 5 40%
//   constexpr SComChoice kNear1[] = {{3, 30.0f}, {5, 70.0f}};    // column 1 ...
//   constexpr SComRow kNear[] = {kNear0, kNear1, ...};           // one row per level column
//   constexpr SComRowSet kChoice0[] = {kNear, kFar};              // one row set per distance band
//   constexpr float kDistBand[] = {300.0f, 0.0f};
//   constexpr SComParam kParam{kChoice0, kChoice1, kRows, kDistBand, kLevelBand, kLimit, kCones, &kPowerUp};
//
// Rows are written to total 100 (every roll in [0, 99] then stops inside the row). A roll past a
// row's total walks on into the rows of the next columns, in the order the row set holds them;
// past the last column it takes the last pair of weight above 0 it met. Nothing outside the
// tables is read.
#include <cstdint>
#include <span>

#include "game/enemy/com/ICom.h"
#include "game/world/CActorRef.h"
#include "game/world/SAttackStatus.h"
#include "low/Vu0.h"

class IComActionState;
struct SEnemyCreateData;

// One weighted pair of a row: the action and its weight out of 100.
struct SComChoice {
  int32_t action;
  float weight;
};
static_assert(sizeof(SComChoice) == 8);

using SComRow = std::span<const SComChoice>;
// One row per level column: 0 .. L for the ordinary levels (L the column of level 1199), L + 1
// for the powered-up state.
using SComRowSet = std::span<const SComRow>;

// An attack cone: the desire rises at `rate` while the target is nearer than `distance` and
// within `halfAngle` degrees of the enemy's facing.
struct SComCone {
  float distance;
  float halfAngle;
  float rate;
};
static_assert(sizeof(SComCone) == 12);

constexpr int COM_DIFFICULTY_COUNT = 5;

struct SComPowerUp {
  float gift;                         // +0: gauge given to every live enemy when this one dies
  float threshold;                    // +4
  float rate[COM_DIFFICULTY_COUNT];   // +8: gauge change per unit of the enemy rate; < 0 drains
  float levelStep;                    // +28: added to the level once per trigger
};
static_assert(sizeof(SComPowerUp) == 32);

// The AI parameter block. Threshold lists end at their first value <= 0 or at their end.
struct SComParam {
  std::span<const SComRowSet> pChoice0;  // selection mode 0: one row set per distance band
  std::span<const SComRowSet> pChoice1;  // selection mode 1
  std::span<const SComRowSet> pRowTable;  // row sets by row number
  std::span<const float> pDistBand;      // ascending distance thresholds
  std::span<const float> pLevelBand;     // ascending level thresholds
  std::span<const float> pAttackLimit;   // desire limit per level column
  std::span<const SComCone> pAttackCone;  // tried in order; a distance <= 0 ends the list
  const SComPowerUp* pPowerUp = nullptr;
};

// The highest aggression level.
constexpr float COM_LEVEL_MAX = 1199.0f;
// The roll of a weighted choice is in [0, 99].
constexpr float COM_ROLL_RANGE = 99.0f;
// Mission, palace floor and class codes that make every small enemy power up.
constexpr int COM_PALACE_MISSION = 21;
constexpr int COM_PALACE_POWER_FLOOR = 9000;
constexpr int COM_PALACE_POWER_CLASS_END = 23;

// The AI action numbers the reaction handlers ask for.
enum : int32_t {
  COM_ACT_HIT_FRONT = 0,     // mode-1 hit on the ground from the front
  COM_ACT_HIT_BACK = 1,      // mode-1 hit on the ground from behind
  COM_ACT_BLOW_FRONT = 2,    // mode-0 hit from the front
  COM_ACT_BLOW_BACK = 3,     // mode-0 hit from behind
  COM_ACT_SLAM_GROUND = 4,   // mode-0 hit of kind 5 on the ground
  COM_ACT_SLAM_AIR = 5,      // mode-0 hit of kind 5 in the air
  COM_ACT_LAUNCH = 7,        // hit of kind 3
  COM_ACT_AIR_HANG = 8,      // air hit, variant 1; mode-2 air hit with a hit class
  COM_ACT_AIR_HIT = 9,       // air hit, variant 0
  COM_ACT_DOWN_HIT = 10,     // ground hit while down (hit class 4 or 7)
  COM_ACT_DOWN_HIT2 = 11,    // ground hit in hit class 5
  COM_ACT_HIT_KIND6 = 12,    // mode-1 hit of kind 6 on the ground
  COM_ACT_NONE = 14,         // set-up
  COM_ACT_GUARD_HIT = 16,    // mode-2 hit while guarding; special hit
  COM_ACT_STAGGER = 17,
  COM_ACT_DEATH_GROUND = 20,
  COM_ACT_DEATH_AIR = 21,
};

enum : int32_t {
  COM_STATE_ACTIVE = 0,
  COM_STATE_FINAL = 3,
};

class CCom : public ICom {
 public:
  CCom() = default;
  ~CCom() override = default;

  // The per-frame hooks of the derived controller: empty here.
  void Think() override {}
  void SetAppearMode1() override { mAppearMode = 1; }
  void SetAppearMode2() override { mAppearMode = 2; }
  void MoveBody() override {}
  void UpdateCollision() override {}
  void OnAttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnPlayerAttack(uint8_t kind, void* data) override {}
  void OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) override {}
  // The final reaction: shares the gauge, asks for the death action and freezes the reactions.
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnStagger(const SAttackStatus* status, IActor* source) override;
  void KeepDamageRecord0(const SAttackStatus* status, IActor* source) override { KeepDamageRecord(status, source); }
  void KeepDamageRecord1(const SAttackStatus* status, IActor* source) override { KeepDamageRecord(status, source); }
  void KeepDamageRecord2(const SAttackStatus* status, IActor* source) override { KeepDamageRecord(status, source); }
  void OnSpecialHit(const SAttackStatus* status, IActor* source) override;
  bool QueryDown(uint8_t kind) override { return false; }
  void NotifyDown(uint8_t kind) override {}
  bool QueryAction(uint8_t kind) override { return false; }
  bool IsPowerUp() override { return mPowerUp != 0; }
  void SetPowerUpForce(uint8_t flag) override { mPowerUpForce = flag; }
  void AddPowerUpGauge(float value) override { mPowerGauge += value; }

  // The hook that ends every reaction: empty here.
  virtual void OnReaction(const SAttackStatus* status, IActor* source) {}
  void SetTargetPlayer();
  uint16_t CalcTargetAngle();
  void CalcTargetDist();
  static uint16_t SubAngle(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a - b); }
  // Base level plus the triggered power-up steps, within 0 .. COM_LEVEL_MAX.
  float GetLevel() const;
  // The level column: the first threshold that is <= 0 or above the level.
  int32_t GetLevelIndex(float level) const;
  // Inside the first attack cone that holds the target the desire rises; false outside all.
  bool UpdateAttackDesire();
  bool IsAttackReady() const;
  void ClearAttackDesire() { mAttackDesire = 0.0f; }
  // A weighted choice from row set `row` of the row table, without targeting.
  int32_t SelectActionRow(int32_t row);
  // A weighted choice by the player's distance band from the choice table of mode 0 or 1.
  int32_t SelectAction(int32_t mode);
  void InitPowerUp(const SComPowerUp* record);
  void UpdatePowerUp();
  bool CheckPowerUpTrigger();
  // Gives every enemy of the live list (this one too) the gift of this one's death.
  void GivePowerUpGauge();
  virtual void BeginPowerUp() {}
  virtual void EndPowerUp() {}
  virtual void PowerUpEffect() {}
  virtual void SetAction(int32_t action) = 0;

  // Stores the four parts, takes the level from the dynamic difficulty and asks for action 14.
  void Init(const SEnemyCreateData* createData, const SComParam* param, IComActionState* actionState, IActor* actor);

  // Row set `index` of a table of row sets, the one the level selects in it, and the walk.
  int32_t ChooseFromRowSet(std::span<const SComRowSet> table, int index);

  const SEnemyCreateData* mpCreateData = nullptr;
  const SComParam* mpParam = nullptr;
  IComActionState* mpActionState = nullptr;
  IActor* mpActor = nullptr;
  float mBaseLevel = 0.0f;
  // Checked: the attacker is often a shot that ends as it hits, and the death is thought over
  // later (an event may hold the enemy meanwhile).
  CActorRef mpLastAttacker;
  int32_t mAppearMode = 0;
  int32_t mState = COM_STATE_ACTIVE;
  FVECTOR mTargetPos{};
  uint16_t mTargetAngle = 0;
  float mTargetDist = 0.0f;
  float mAttackDesire = 0.0f;
  SAttackStatus mDamageRecord{};
  float mPowerGift = 0.0f;
  float mPowerRate = 0.0f;
  float mPowerGauge = 0.0f;
  float mPowerMax = 0.0f;
  uint8_t mPowerTriggered = 0;
  uint8_t mPowerUp = 0;
  uint8_t mPowerUpForce = 0;
  uint8_t mPowerUpPrev = 0;
  uint32_t mPowerCount = 0;

 private:
  void KeepDamageRecord(const SAttackStatus* status, IActor* source);
  // The state test and the copy that open every hit handler; false in the final state.
  bool TakeRecord(const SAttackStatus* status);
  // The attacker is less than 90 degrees off the enemy's facing.
  bool TargetInFront() const;
  uint16_t GetOwnYaw() const;
  void SetOwnYaw(uint16_t yaw);
};
