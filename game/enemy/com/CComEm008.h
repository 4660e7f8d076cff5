#pragma once
// The boss's AI controller (enemy id 26). It keeps the siblings' field layout and many of their
// routines, and adds its own decisions (think states 0, 1, 17, 23, 24 and the teleport
// combinations), hit reactions that never knock it back, a velocity integration that moves before
// it accelerates, and its attack and teleport actions.
#include <cstdint>

#include "game/enemy/com/CComEm006.h"

constexpr int32_t CEM008_LEVEL_COLUMNS = 6;

// The decision data of CEm008 and the two waits of its strike beside the player, by level column.
extern const SComParam kComParamEm008;
extern const float kComEm008TeleportWait1[CEM008_LEVEL_COLUMNS];
extern const float kComEm008TeleportWait2[CEM008_LEVEL_COLUMNS];
// The record the boss hands back to an attack it staggered.
extern const SAttackStatus kComEm008DeflectRecord;

class CComEm008 : public CComEm006 {
 public:
  // A routine of the tables: a member routine of this class or of a sibling it derives from.
  using Routine008 = void (CComEm008::*)();
  using SActionRoutines008 = SComActionPair<CComEm008>;
  static constexpr int32_t THINK_SLOTS_008 = 70;   // think states 0 .. 69
  static constexpr int32_t ACTION_SLOTS_008 = 74;  // actions 0 .. 73
  static constexpr int32_t SOUND_KIND_008 = 8;
  // Staggers since think 24 began below which the boss answers with its counter.
  static constexpr int32_t STAGGER_COUNTER_LIMIT = 5;

  CComEm008() = default;
  ~CComEm008() override = default;

  void Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer, IActor* actor,
            void* jointWork, CCollisionMgr* collision, float* workSpeed);

  void Think() override;
  // The sibling move without the rate on the fall.
  void MoveBody() override { CComEm000::MoveBody(); }
  void OnPlayerAttack(uint8_t kind, void* data) override;
  void OnPlayerNotice(uint8_t, const SAttackStatus*, IActor*) override {}
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnStagger(const SAttackStatus* status, IActor* source) override;
  void OnSpecialHit(const SAttackStatus* status, IActor* source) override;
  // displacement = velocity x rate, then velocity change = accel x rate, velocity += change.
  void IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                         FVECTOR* velocityChange) override;
  int32_t GetSoundKind() const override { return SOUND_KIND_008; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // ---- Think routines ----
  void ThinkHitFront();       // 0
  void ThinkHitBack();        // 1
  void ThinkStaggered();      // 17
  void ThinkWatch008();       // 24
  void ThinkCombo56();        // 72, one attack, 73
  void ThinkCombo60();        // 72, the same attack twice, 73
  void ThinkCombo61();        // 72, three attacks, 73
  void ThinkCombo67();        // one attack, 73
  void ThinkCombo68();        // the same attack twice, 73
  void ThinkCombo69();        // three attacks, 73

  // ---- Action routines ----
  void StartFlinch();         // 0 and 1
  void UpdateFlinchFront();   // 0
  void UpdateFlinchBack();    // 1 and 30
  void UpdateFlinch(int32_t limit);  // turn by at most `limit`; frame 30 ends it
  // Keeps the record of a blocked or special hit; one of variant 1 also feeds the attack desire
  // by half its damage.
  void KeepBlockedHit(const SAttackStatus* status);
  void StartAppear008();      // 13
  void UpdateAppear008();
  void StartCloseAttack();    // 16
  void UpdateCloseAttack();
  void StartGroundDeath008();  // 26
  void StartGuardHit008();    // 28
  void StartStagger008();     // 30
  void StartAirDeath008();    // 34
  void StartHeld008();        // 48
  void UpdateHeld008();
  void StartHeldBack008();    // 49
  void UpdateHeldBack008();
  void StartStaggerCounter();  // 66
  void UpdateStaggerCounter();
  void StartStrikeBeside();   // 69
  void UpdateStrikeBeside();
  void StartStrikeAbove();    // 70
  void UpdateStrikeAbove();
  void StartVanish();         // 71 and 73
  void UpdateVanish();        // 71
  void StartPrelude();        // 72
  void UpdatePrelude();
  void UpdateReturn();        // 73

  // The level column of the current level.
  int32_t GetColumn() const { return GetLevelIndex(GetLevel()); }
  // The combination think of column c after a hit from the front or behind (state 0, 1) or a
  // fifth stagger (17): 57, 67, 68, 69; -1 with a report for a column outside 0 .. 5.
  int32_t CounterThink(bool afterStagger, int line) const;
  // Runs `action`; once it has ended, the counter think of CounterThink.
  void RunThenCounter(int32_t action, bool afterStagger, int line);
  // One attack drawn: 69 below 0.5, else 70.
  static int32_t DrawAttack();
  // The combination steps: `count` attacks (`repeat`: all the first one's number), optionally
  // opened by the prelude 72, then the return 73 and think 23.
  void RunCombo(bool prelude, int count, bool repeat);
  // The held actions of both sides: motions (first, loop, last); the body hangs from the player.
  void UpdateHeldCommon(int first, int loop, int last);
  void StartHeldCommon(int hitClass, int motion);
  void WarpBesidePlayer();
  // The teleports' building blocks: the vanish start (flags 1, 4, 1, over effects, reaction 31,
  // sound 25), the timer step (true once above `frames`), the showing beside the player, the
  // landing back, and step 10 of the strikes.
  void StartAway();
  bool TimerPassed(float frames);
  bool HiddenWaitPassed(float frames);
  void ShowNearPlayer();
  void ReturnToPlayer();
  void UpdateStrikeAway();
  void WarpOntoPlayer();
  bool HasStageCollision() const;

  int32_t mStaggerCount = 0;

  static const Routine008 kThinkTable008[THINK_SLOTS_008];
  static const SActionRoutines008 kActionTable008[ACTION_SLOTS_008];
};
