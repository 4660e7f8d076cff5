#pragma once
// The AI controller of the spawning enemy (enemy ids 20 to 23): a small relative of the simple
// enemies' controller with seven think states and ten actions. It circles the player at a
// distance and, when its attack desire is ready, summons its young through the motion requests
// 1000 to 1002 of its own enemy class (1003 takes them away again).
#include <cstdint>

#include "game/enemy/com/CComEm000.h"

// The decision data of CEm005.
extern const SComParam kComParamEm005;

class CComEm005 : public CComEm000 {
 public:
  // A routine of the tables: a member routine of this class or of a sibling it derives from.
  using Routine005 = void (CComEm005::*)();
  using SActionRoutines005 = SComActionPair<CComEm005>;
  static constexpr int32_t FIRST_THINK_005 = 22;
  static constexpr int32_t THINK_SLOTS_005 = 7;    // think states 22 .. 28
  static constexpr int32_t ACTION_SLOTS_005 = 10;  // actions 0 .. 9
  static constexpr int32_t APPEAR_SUMMON = 24;     // appear type whose appearance summons

  CComEm005() = default;
  ~CComEm005() override = default;

  void Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer, IActor* actor,
            void* jointWork, CCollisionMgr* collision, float* workSpeed);

  void Think() override;
  // The player's attacks and notices, staggers and downs take the base's (empty or think-only)
  // behaviour: their think numbers reach no routine here.
  void OnPlayerAttack(uint8_t, void*) override {}
  void OnPlayerNotice(uint8_t, const SAttackStatus*, IActor*) override {}
  void OnStagger(const SAttackStatus* status, IActor* source) override { CCom::OnStagger(status, source); }
  bool QueryDown(uint8_t) override { return false; }
  void NotifyDown(uint8_t) override {}
  bool QueryAction(uint8_t) override { return false; }
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  int32_t GetSoundKind() const override { return 0; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // ---- Think routines, 22 to 28 ----
  void ThinkEngage();       // 22
  void ThinkAppear005();    // 23
  void ThinkWait005();      // 24
  void ThinkCircle();       // 25
  void ThinkShortCircle();  // 26
  void ThinkSummon();       // 27
  void ThinkDeath005();     // 28

  // ---- Actions 0 to 9 ----
  void StartAppear005();    // 0
  void UpdateAppear005();
  void StartCircle();       // 2
  void UpdateCircle();
  void StartShortCircle();  // 3
  void UpdateShortCircle();
  void StartMotionA1();     // 4
  void UpdateBackToStand();  // 4, 5, 7
  void StartMotionA4();     // 5
  void StartSummon();       // 6
  void UpdateSummon();
  void StartMotionA2();     // 7
  void StartDeath005();     // 8
  void StartSummonAppear();  // 9
  void UpdateSummonAppear();

  // The summoning steps; the appearance adds an opening step and runs shorter waits.
  void RunSummon(bool appearance);
  // The yaw turns by `offset` past the player, at most one degree per unit of rate.
  void TurnAround(int32_t offset);

  int32_t mCircleDir = 0;
  float mCircleTime = 0.0f;

  static const Routine005 kThinkTable005[THINK_SLOTS_005];
  static const SActionRoutines005 kActionTable005[ACTION_SLOTS_005];
};
