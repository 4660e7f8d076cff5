#pragma once
// A room of routine enemies for the enemy benchmarks: each enemy on its own package (a jointed
// model, its character table and one looping motion), made from a record, then the work lists'
// move, post-move and draw passes measured; the Gs_ frame is ended outside the measured time and
// nothing is rasterised.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/ICom.h"

struct SEnemyCreateData;

namespace bench {

// An AI object in place of a simple enemy's controller: it thinks nothing and takes no notice of
// hits; its move keeps the body on the ground (and so on its character tables and motion). A bench
// that walks its enemies overrides MoveBody.
class GroundCom : public ICom {
 public:
  explicit GroundCom(CNonPlayerDeath* body) : mpBody(body) {}
  void Think() override {}
  void SetAppearMode1() override {}
  void SetAppearMode2() override {}
  void MoveBody() override { mpBody->FollowGround(); }
  void UpdateCollision() override {}
  void OnAttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void OnPlayerAttack(uint8_t, void*) override {}
  void OnPlayerNotice(uint8_t, const SAttackStatus*, IActor*) override {}
  void OnDeath(const SAttackStatus*, IActor*) override {}
  void OnDamageMode0(const SAttackStatus*, IActor*) override {}
  void OnDamageMode1(const SAttackStatus*, IActor*) override {}
  void OnDamageMode2(const SAttackStatus*, IActor*) override {}
  void OnStagger(const SAttackStatus*, IActor*) override {}
  void KeepDamageRecord0(const SAttackStatus*, IActor*) override {}
  void KeepDamageRecord1(const SAttackStatus*, IActor*) override {}
  void KeepDamageRecord2(const SAttackStatus*, IActor*) override {}
  void OnSpecialHit(const SAttackStatus*, IActor*) override {}
  bool QueryDown(uint8_t) override { return false; }
  void NotifyDown(uint8_t) override {}
  bool QueryAction(uint8_t) override { return false; }
  bool IsPowerUp() override { return false; }
  void SetPowerUpForce(uint8_t) override {}
  void AddPowerUpGauge(float) override {}

 protected:
  CNonPlayerDeath* mpBody;
};

// What tells one enemy's room from another's.
struct EnemyRoomSpec {
  int enemyId = 0;
  int bones = 0;          // joints of the model and of its motion
  int items = 0;          // items of the package
  int texturesItem = 0;   // the package items the room fills; the others hold four zero bytes
  int modelItem = 0;
  int tableItem = 0;
  int motionsItem = 0;
  int startParam = 0;     // the record's first parameter
  const char* counter = "";   // the counter that reports how many were made
  const char* notMade = "";   // the error when one could not be made
};

// Makes the enemy of `record` on `package` and tells it the package's size; false when it was not
// made.
using MakeRoomEnemy = bool (*)(SEnemyCreateData* record, std::vector<uint8_t>& package);

// The enemy's package: a chain of `bones` joints, 32 table entries that each play motion 0, and a
// 30-frame looping motion that moves the root.
std::vector<uint8_t> EnemyRoomPackage(const EnemyRoomSpec& spec);

// 30 enemies in a grid before a fixed view; the measured frame moves and draws them all.
void RunEnemyRoom(benchmark::State& state, const EnemyRoomSpec& spec, MakeRoomEnemy make);

}  // namespace bench
