#pragma once
// Stand-ins for the parts of the game world that later work builds (the player, its style
// counter, the stage, the enemy sets, the lock-on lists, the time-stopping enemy and the event
// object). This file's definitions replace the placeholders of those classes in this test
// program, so each test sets what the world answers and sees what was asked of it. The stage's
// scenery is the real one, on a grid the test gives the room.
// World::Reset () brings back "nothing" (no player data, no enemies, no lock-on).
#include <cstdint>
#include <string>
#include <vector>

#include "game/CCollisionGame.h"
#include "game/CCollisionScr.h"
#include "game/CEnemySetCtrl.h"
#include "game/CEventMission.h"
#include "game/CGameMediator.h"
#include "game/CPlayer.h"
#include "game/CStage.h"
#include "game/CStylishCount.h"
#include "game/IActor.h"
#include "game/SAttackStatus.h"
#include "high/CCollisionGrid.h"

namespace fake {

// An actor whose notifications are counted.
class Actor : public IActor {
 public:
  explicit Actor(uint8_t kind = ACTOR_KIND_ENEMY, uint8_t id = 0) {
    mOwner = 255;
    mKind = kind;
    mId = id;
    mClass = 0;
  }
  void DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t) override {}
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void ApplyDamage(const SAttackStatus*, IActor*) override {}
  void OnSignal(uint8_t, void*) override {}
  void OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) override {}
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
  void SetPowerUpForce(uint8_t) override {}
  void HitFeedback(const SAttackStatus*, float, float, float, uint8_t) override {}
  float GetDamageRate() override { return 1.0f; }
  void GetHp(float* out) override { *out = -1.0f; }
  void GetHpMax(float* out) override { *out = -1.0f; }
  void SetPos(const FVECTOR* position) override { mPos = *position; }
  void GetPos(FVECTOR* out) override { *out = mPos; }
  void Setup() override {}

  int deaths = 0;
  int lightHits = 0;
  int8_t lastHitKind = 0;
  IActor* lastAttacker = nullptr;

 private:
  void Note(const SAttackStatus* status, IActor* attacker, int* counter) {
    ++*counter;
    lastHitKind = status != nullptr ? static_cast<int8_t>(status->enemyReaction) : 0;
    lastAttacker = attacker;
  }
};

struct World {
  // The player.
  IActor* playerActor = nullptr;
  uint8_t holdFlag = 0;
  int actionKind = 0;
  int boneTop = 0;
  FMATRIX boneMatrix{};
  bool hasBone = false;
  int styleGrade = 0;
  bool hasStyle = false;
  int currentForm = 0;
  uint8_t transformedFlag = 0;
  // What the cameras and effect works read of the player, and what they asked of it.
  bool lockOnHeld = false;
  bool hasLockOnPos = false;
  FVECTOR lockOnPos{};
  IActor* lockOnActor = nullptr;
  int shadowMode = -1;
  int holdInputYawCalls = 0;
  uint8_t splitFlag = 0;
  int hoverRequest = 0;
  uint32_t stateFlags = 0;
  int actionId = 0;
  int attackId = 0;
  FVECTOR velocity{};
  int16_t targetYaw = 0;
  int drawMode = 1;
  int eventHidden = 0;
  int costume = 0;
  uint8_t costumeSpecial = 0;
  int style = -1;
  int groundAttribute = 0;
  float groundHeight = 0.0f;
  // The stage.
  bool collisionEnabled = true;
  // Enemies and lock-on.
  std::vector<IActor*> enemies;
  int battleCalls = 0;
  int battleFlags = -1;
  bool battle = false;
  std::vector<IActor*> lockOn;
  // The player's answers to the event objects, and what they asked of it.
  bool interact = false;
  int charType = 0;
  uint32_t status = 0;
  float yaw = 0.0f;
  std::vector<std::string> playerCalls;
  // The enemy sets.
  const uint8_t* setCursor = nullptr;
  int liveCount = 0;
  int live27Count = 0;
  int killCount = 0;
  uint8_t started = 0;
  std::vector<int> startedSets;
  std::vector<std::string> setCalls;
  // The time-stopping enemy.
  std::vector<int> brightDraw;

  static World& Get();
  static void Reset();
};

// A room: the mediator published as the game context, with its collision frame, a player, a
// stage, an enemy-set control and an event object, all answering from World. Unpublished when it
// goes.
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
  CCollisionScr scenery;
  CCollisionGrid grid;
  std::vector<uint8_t> gridFile;
  CPlayer player;
  CStage stage;
  CEnemySetCtrl enemySets;
  CEventMission event;
  Actor playerActor{ACTOR_KIND_PLAYER};
};

}  // namespace fake
