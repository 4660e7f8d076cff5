#pragma once
// The AI controller of the swelling enemy (enemy id 24). It keeps the field layout of the simple
// enemies' controller and runs many of its routines; what differs is its own approach, its
// launches and air stun, its guard, its teleport strike, its deaths, its appearance and a body
// move that scales the fall by the rate. The boss controller builds on it.
#include <cstdint>

#include "game/enemy/com/CComEm000.h"

// The decision data of CEm006.
extern const SComParam kComParamEm006;

class CComEm006 : public CComEm000 {
 public:
  // A routine of the tables: a member routine of this class or of a sibling it derives from.
  using Routine006 = void (CComEm006::*)();
  using SActionRoutines006 = SComActionPair<CComEm006>;
  static constexpr int32_t THINK_SLOTS_006 = 73;   // think states 0 .. 72
  static constexpr int32_t ACTION_SLOTS_006 = 79;  // actions 0 .. 78
  static constexpr int32_t SOUND_KIND_006 = 6;
  // Accumulated air-stun frames past which a new air stun launches the enemy instead.
  static constexpr float FLOAT_LAUNCH_TIME = 120.0f;

  CComEm006() = default;
  ~CComEm006() override = default;

  void Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer, IActor* actor,
            void* jointWork, CCollisionMgr* collision, float* workSpeed);

  void Think() override;
  void MoveBody() override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnStagger(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void PowerUpEffect() override;
  int32_t GetSoundKind() const override { return SOUND_KIND_006; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;
  // The leaving reactions of this controller and the boss: reaction -1 out of action 31, the
  // unit scale out of any other, then those of the action groups.
  void LeaveAction006(int32_t action);
  // The counters (`guardCount` for the guard actions 27 to 29, else 0) and the interruptible
  // flag stored for `action`.
  void SetActionFlags006(int32_t action, int32_t guardCount);

  // ---- Think routines ----
  void ThinkDecide();      // 23
  void ThinkApproach006();  // 24

  // ---- Action routines of this controller ----
  void UpdateBlowBack006();      // 2
  void UpdateBlowForward006();   // 3
  void UpdateThrowUp006();       // 7
  void StartAirHang006();        // 8: the simple hang, or a launch once hung too long
  void UpdateAirHang006();
  void StartAppear006();         // 13
  void UpdateAppear006();
  void StartApproach006();       // 15
  void StartGuard();             // 27 (also the boss's)
  void StartGuardHit006();       // 28
  void UpdateSwell();            // 31 (bound by the boss)
  void StartWaitMotionA63();     // 45 (bound by the boss)
  void StartMotionA64();         // 46 (bound by the boss)
  void StartMotionA65();         // 47 (bound by the boss)
  void StartMotionA44Air();      // appearance 8 start of the boss
  void UpdateStagger006();       // 50
  void StartMotionA102();        // 74 (also the boss's action 67)
  void UpdateMotionA102();
  void StartTeleportStrike();    // 75
  void UpdateTeleportStrike();
  void UpdateDeath76();          // 76
  void UpdateDeath77();          // 77
  void UpdateDeathLaunch006();   // 78
  // Appearances 16 to 22.
  void StartAppear16();
  void UpdateAppear16();
  void StartAppear17To22();
  void UpdateAppear17To19();
  void UpdateAppear20To22();

  // ---- Shared pieces of the launched and stunned actions ----
  // The later steps of a blown-away body: the bounce that launches it again and the landing of
  // that relaunch (with its reaction); the slide start and the closing skid are the sibling's.
  void UpdateBounce(uint32_t next, bool turnAround);
  void UpdateRelaunchLanding(uint32_t next, int32_t reaction);
  // mVel x and z each lose 1/14 of themselves x rate.
  void Damp();
  // The stage's floor below (x, y + 400, z); the height is kept without collision data or floor.
  void SnapToGround(FVECTOR* position) const;
  void FacePlayer();
  // Onto the ground `distance` from the player in a random direction.
  void PlaceBesidePlayer(float distance);

  static const Routine006 kThinkTable006[THINK_SLOTS_006];
  static const SActionRoutines006 kActionTable006[ACTION_SLOTS_006];
};
