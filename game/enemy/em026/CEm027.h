#pragma once
// The invisible controller of a CEm026 pair (enemy id 45): it hands each live member a role word
// from the current pattern, picks the next pattern every 1800 frames or at once when a member
// falls, puts the healthier member first, tells the members in the arena which half to take, and
// removes itself when no member is left. The factory gives it its members.
#include <cstdint>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "high/work/CWorkRef.h"

class CEm026;

constexpr int EM027_MEMBERS = 4;
constexpr int EM027_PATTERNS = 10;
constexpr int EM027_PATTERN_LEAVE = 9;

enum : uint32_t {
  EM027_FLAG_SORT_HP = 1,  // the live members are ordered by vitality, the highest first
};

struct SEm027Pattern {
  uint32_t flags;
  float time;
  uint16_t role[EM027_MEMBERS];
};

// The pattern table and the sequence of a difficulty (0..4): its count and pattern numbers.
const SEm027Pattern& Em027Pattern(int n);
int Em027Sequence(int difficulty, const uint8_t** patterns);

class CEm027 : public CNonPlayerCom, public CComAction {
 public:
  CEm027() { SetDamageParam(&mDamageParam); }
  ~CEm027() override = default;

  // Pooled create in the enemy work list (the factory passes variant 0); null when the pool is
  // exhausted.
  static CEm027* Create(SEnemyCreateData* record, void* package, int variant);

  // ---- CWork ----
  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  // ---- IActor ----
  void Setup() override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;

  // ---- CCom ----
  void SetAction(int32_t) override {}

  // The per-frame run.
  void RunFrame();
  void NextPattern();
  void ApplyPattern(int n);
  void UpdateArenaSide();

  SEnemyCreateData mEnemyCreateData{};
  void* mpPackageRec = nullptr;
  uint8_t mVariant = 0;
  uint8_t mSeqPos = 255;
  float mTimer = 0.0f;
  uint32_t mFlags = 0;
  // The members, CEm026 in the game; checked: a member may end and be freed before the controller
  // runs again.
  TWorkRef<CNonPlayer> mMember[EM027_MEMBERS];
  int16_t mMemberNum = 0;
  int16_t mLiveNum = 0;
  int16_t mPrevLiveNum = -1;
  int16_t mPattern = 0;
  uint16_t mRole[EM027_MEMBERS] = {};
  uint8_t mArenaSide = 0;
  SEnemyDamageParam mDamageParam{};
};
