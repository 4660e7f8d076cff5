#pragma once
// A room for the game's tests: the game context published with its real collision frame, stage
// (its scenery on a grid the test gives), enemy sets, event object and mission record, and a
// player of the test character class; actors that count what is asked of them; lock-on targets
// on the real lock-on lists.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionScr.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CStage.h"
#include "game/world/IActor.h"
#include "game/world/SAttackStatus.h"
#include "high/collision/CCollisionGrid.h"
#include "rigs/FakePlayer.h"
#include "rigs/TestEnemy.h"

namespace rigs {

// An actor whose notifications are counted; a test enemy, so the room's enemy sets can list it.
class Actor : public TestEnemy {
 public:
  explicit Actor(uint8_t kind = ACTOR_KIND_ENEMY, uint8_t id = 0) : TestEnemy(id) { mKind = kind; }
  void DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t) override {}
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void ApplyDamage(const SAttackStatus*, IActor*) override {}
  void OnSignal(uint8_t, void*) override {}
  void OnAttackGuarded(uint8_t code, const SAttackStatus*, IActor*) override { guardCodes.push_back(code); }
  void OnDeath(const SAttackStatus* status, IActor* attacker) override { Note(status, attacker, &deaths); }
  void OnDamageMode0(const SAttackStatus*, IActor*) override {}
  void OnDamageMode1(const SAttackStatus*, IActor*) override {}
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override { Note(status, attacker, &lightHits); }
  void OnRepel(const SAttackStatus*, IActor*) override {}
  void OnDamageGiven(const SAttackStatus*, IActor*) override {}
  void OnHitNoticeA(const SAttackStatus*, IActor*) override {}
  void OnHitNoticeB(const SAttackStatus*, IActor*) override {}
  void OnGuard(const SAttackStatus*, IActor*) override {}
  void OnStepPointUsed(int32_t) override {}
  bool GetTargetPos(int, FVECTOR*, float*) override { return false; }
  bool CanBeGrabbed(uint8_t) override { return false; }
  void OnGrabbed(uint8_t) override {}
  bool IsGrabbed(uint8_t) override { return false; }
  bool IsPowerUp() override { return false; }
  void HitFeedback(const SAttackStatus*, float, float, float, uint8_t) override {}
  float GetDamageRate() override { return 1.0f; }
  void GetHp(float* out) override { *out = hp; }
  void GetHpMax(float* out) override { *out = hpMax; }
  void SetPos(const FVECTOR* position) override { mPos = *position; }
  void GetPos(FVECTOR* out) override { *out = mPos; }
  void Setup() override {}

  float hp = -1.0f;
  float hpMax = -1.0f;
  int deaths = 0;
  int lightHits = 0;
  std::vector<uint8_t> guardCodes;  // what the guarding side told this attacker
  int8_t lastHitKind = 0;
  IActor* lastAttacker = nullptr;

 private:
  void Note(const SAttackStatus* status, IActor* attacker, int* counter) {
    ++*counter;
    lastHitKind = status != nullptr ? static_cast<int8_t>(status->enemyReaction) : 0;
    lastAttacker = attacker;
  }
};

// An actor that is alive (linked in a work list, as a running enemy is) while it exists; an Actor
// alone is a work that never ran, which the game takes for one that ended.
class LiveActor : public Actor {
 public:
  explicit LiveActor(uint8_t kind = ACTOR_KIND_ENEMY, uint8_t id = 0);
  ~LiveActor() override;
  LiveActor(const LiveActor&) = delete;
  LiveActor& operator=(const LiveActor&) = delete;
  // Ends its life (as a killed enemy) without destroying it.
  void End();

 private:
  bool linked_ = false;
};

// An actor the player can lock on to: alive while it exists, with its lock-on record at its
// position.
class LockOnEnemy : public LiveActor {
 public:
  explicit LockOnEnemy(float x = 0.0f, float y = 0.0f, float z = 0.0f, uint8_t kind = ACTOR_KIND_ENEMY);
  void Place(float x, float y, float z);
  bool Register() { return CLockOnTarget::RegisterTarget(&record); }

  FMATRIX matrix{};
  CLockOnTarget record;
};

// One frame of the main player's lock-on as the room runs it: the targets register, then the
// player selects with keep (and the registrations are emptied first, as the main move does at
// the end of a frame).
bool LockOnFrame(std::initializer_list<LockOnEnemy*> targets, int keep = 0, int playerNo = PL_MAIN);

// The live enemies of the current room's enemy sets become these, listed in this order (the
// enemies listed before leave the list first).
void SetEnemies(std::initializer_list<CNonPlayer*> enemies);
// The current room's battle lock (a battle for every caller that counts it).
void SetBattle(bool on);

// The time style's time control started on the player as its style button starts it: style 4, a
// gauge of 3000, the lock-on button held and Circle pressed. False when it did not start.
bool StartTimeStyle(CPlayer* player);
// Ends it as a second press does, and puts the music streams' faders back (the time control fades
// the music out and in).
void EndTimeStyle(CPlayer* player);

// A room: the mediator published as the game context, with its collision frame, the mission data,
// a player (a FakePlayer of character type 0, not linked into the work lists), a stage, an
// enemy-set control and an event object. Unpublished when it goes.
class Room {
 public:
  Room();
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // The stage's scenery on a grid file (kept by the room); false when the grid refuses it.
  bool SetScenery(std::vector<uint8_t> gridFile);

  CGameMediator mediator;
  CCollisionGame collisionGame;
  std::vector<uint8_t> gridFile;
  CStage stage;
  CEnemySetCtrl enemySets;
  CEventMission event;
  CGameW world;
  std::unique_ptr<FakePlayer> player;
};

}  // namespace rigs
