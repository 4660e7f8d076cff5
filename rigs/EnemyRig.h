#pragma once
// The enemy test rig: what the tests of enemies, bosses and gimmicks share.
//
//   EnemyPackage package(PackageOf(23));   // an enemy package (EnemyPackageSpec for motions, tables)
//   EnemyWorld world;               // heaps, work lists, the effect engine, a camera, random seed 1
//   world.RegisterEffects({{3, 105}, {0, 32}});   // data the reactions create (kind, number)
//   RigEnemy* enemy = RigEnemy::Create(&record, &package);   // a CNonPlayerDeath on the package
//   world.Frames(20);               // move, post-move and draw passes at the set work rate
//                                   // (MovePass, then PostMoveAndDraw: a collision frame between)
//   world.Effects()                 // the effect works alive: kind, number, how they hang on joints
//
// - EnemyPackage: a resource package as the game loader holds one: item 0 the body model (a chain
//   of `joints` joints, one part per joint up to `parts`), 1 textures (none unless `palettes`:
//   then the body takes them with custom palettes, as a draw with texture flag 1 does), 2 the motion bank,
//   3 the character table, 4 the death-ghost model (the same skeleton), 5 the collision list,
//   6 the shape records. Items are bound on construction (models relocated in place).
// - Motions: a motion must name every joint of the skeleton it plays on (the motion player
//   refuses a shorter one and the motion then stands still at frame 0): EnemyMotion writes one.
//   Both character tables start the entry's motion set, on layers 0 and 1: BothLayers gives a
//   set an entry on each.
// - Character-table triggers: TriggerProgram builds an entry that plays a motion and raises
//   trigger bytes at a frame, so a class sees CCharTblMgr::GetTrigger change when it would:
//     spec.motions = {EnemyMotion(spec.joints, 20.0f)};
//     spec.table.groups = {{TriggerProgram(0, 0, 0, {1, 2, 3, 4, 5}, 5)}};
//     spec.table.motionSets = {{BothLayers(0)}};
// - RigEnemy: the simple-enemy base bound to a package (model, motions, both character tables,
//   collision manager, damage record and calculator, hit marks on its own tables); its AI object is a RigCom, which records
//   what it is told and turns a death into a reaction. Its class hooks count; its kill reward's
//   drop is written down (drops) instead of dropping orbs.
// - The room's player: a test in the game program publishes a room (rigs::Room of FakeRoom.h, a
//   FakePlayer in the first slot); the rig reads whatever room is current. Recording sounds:
//   SoundCapture. Recording enemy-face calls: TestEnemy.
// - EnemyClassScope swaps the factory's class table while in scope.
// - EnemyWorld::SetRate sets the enemy lists' work rate (rate 4); Seed reseeds the shared random
//   sequence (the state guard puts it back after the test).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/ICom.h"
#include "formats/CharTableWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/TestView.h"

class CCollisionGame;

namespace rigs {

// ---- Enemy package ----

enum : int {
  ENEMY_ITEM_MODEL = 0,
  ENEMY_ITEM_TEXTURES = 1,
  ENEMY_ITEM_MOTIONS = 2,
  ENEMY_ITEM_TABLE = 3,
  ENEMY_ITEM_GHOST = 4,
  ENEMY_ITEM_COLLISION = 5,
  ENEMY_ITEM_SHAPES = 6,
};

struct EnemyPackageSpec {
  int joints = 23;
  int parts = 22;  // parts 0..parts-1, part p skinned to joint min(p, joints - 1)
  std::vector<std::vector<uint8_t>> motions;  // the bank; empty: one still motion of 10 frames
  formats::CharTableSpec table;                        // empty: group 0 entry 0 plays motion set (0, 0) on both layers
  std::vector<uint8_t> collisionList;         // 4-byte entries
  std::vector<uint8_t> shapes;                // 80-byte records
  bool ghost = true;                          // item 4 present
  int palettes = 0;  // > 0: item 1 holds that many textures, bound with custom palettes
};

// The default package with another joint count or without its ghost.
inline EnemyPackageSpec PackageOf(int joints, bool ghost = true) {
  EnemyPackageSpec spec;
  spec.joints = joints;
  spec.ghost = ghost;
  return spec;
}

class EnemyPackage {
 public:
  explicit EnemyPackage(const EnemyPackageSpec& spec = {});
  EnemyPackage(const EnemyPackage&) = delete;
  EnemyPackage& operator=(const EnemyPackage&) = delete;

  void* data() { return bytes_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  // Item n and its size; null when absent.
  uint8_t* Item(int n, uint32_t* itemSize = nullptr);
  const SMotionBank* Motions() const { return &bank_; }
  const EnemyPackageSpec& Spec() const { return spec_; }

 private:
  EnemyPackageSpec spec_;
  std::vector<uint8_t> bytes_;
  SMotionBank bank_;
};

// A program entry that plays motion set (group, index) and raises the five trigger bytes of the
// set at `frame` (the bytes stay until the class clears them).
formats::CharProgram TriggerProgram(uint8_t group, uint8_t index, int set, std::initializer_list<uint8_t> five, int16_t frame);

// ---- The enemy ----

// A small AI object in place of an enemy's controller: the body keeps to the ground and runs its
// character tables every move (FollowGround), its collision is updated every frame, a death asks
// the body for a reaction (the burst death unless the test sets another), every operation's name
// is written down.
class RigCom : public ICom {
 public:
  explicit RigCom(CNonPlayerDeath* body = nullptr) : body(body) {}
  void Think() override { Note("Think"); }
  void SetAppearMode1() override { Note("SetAppearMode1"); }
  void SetAppearMode2() override { Note("SetAppearMode2"); }
  void MoveBody() override {
    Note("MoveBody");
    if (body != nullptr) body->FollowGround();
  }
  void UpdateCollision() override {
    if (body != nullptr) body->mCollision.Update(0, body->mSpeed);
  }
  void OnAttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override { Note("OnAttackHit"); }
  void OnPlayerAttack(uint8_t, void*) override { Note("OnPlayerAttack"); }
  void OnPlayerNotice(uint8_t, const SAttackStatus*, IActor*) override { Note("OnPlayerNotice"); }
  void OnDeath(const SAttackStatus*, IActor*) override {
    Note("OnDeath");
    if (body != nullptr && deathReaction >= 0) body->SetReaction(deathReaction, nullptr);
  }
  void OnDamageMode0(const SAttackStatus*, IActor*) override { Note("OnDamageMode0"); }
  void OnDamageMode1(const SAttackStatus*, IActor*) override { Note("OnDamageMode1"); }
  void OnDamageMode2(const SAttackStatus*, IActor*) override { Note("OnDamageMode2"); }
  void OnStagger(const SAttackStatus*, IActor*) override { Note("OnStagger"); }
  void KeepDamageRecord0(const SAttackStatus*, IActor*) override { Note("KeepDamageRecord0"); }
  void KeepDamageRecord1(const SAttackStatus*, IActor*) override { Note("KeepDamageRecord1"); }
  void KeepDamageRecord2(const SAttackStatus*, IActor*) override { Note("KeepDamageRecord2"); }
  void OnSpecialHit(const SAttackStatus*, IActor*) override { Note("OnSpecialHit"); }
  bool QueryDown(uint8_t) override { return false; }
  void NotifyDown(uint8_t) override {}
  bool QueryAction(uint8_t) override { return false; }
  bool IsPowerUp() override { return false; }
  void SetPowerUpForce(uint8_t) override {}
  void AddPowerUpGauge(float) override {}

  int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

  CNonPlayerDeath* body;
  int32_t deathReaction = 999;
  std::vector<std::string> calls;

 private:
  void Note(const char* name) { calls.emplace_back(name); }
};

class RigEnemy : public CNonPlayerDeath {
 public:
  // A pooled create with the package's joints (at most 39) bound to the package; null when
  // memory or the binding fails. With a collision list in the package every entry is switched on
  // (following its bone's joint) with the damage record taking the hits; vitality 100, rates 100 %,
  // every hit open. The AI object is `com`, a RigCom.
  static RigEnemy* Create(const SEnemyCreateData* record, EnemyPackage* package);
  // The same for a test's own class derived from RigEnemy (one that brings its own AI object,
  // say): it is created and bound as above, then may replace mpCom.
  template <class T>
  static T* CreateAs(const SEnemyCreateData* record, EnemyPackage* package) {
    T* enemy = CreatePooled<T>(JointsOf(package), record, package->data());
    if (enemy == nullptr) return nullptr;
    if (!Bind(enemy, record, package)) {
      enemy->Kill();
      return nullptr;
    }
    return enemy;
  }
  // The motion tables the enemy's SetMotionA/B read: pair i = (0, i) for i < count.
  static constexpr int kMotionPairs = 4;

  void ClassHook1() override { ++hook1; }
  void ClassHook2() override { ++hook2; }
  // The kill reward's drop, written down instead of dropping orbs (the rewards' own tests drop).
  void DropRewards(const SEnemyCreateData*, uint32_t amount) override { drops.push_back({mRewardRank, amount}); }

  struct Drop {
    int32_t rank;
    uint32_t amount;
  };
  struct : IHitState {
    int GetHitState(int) override { return state; }
    int state = 0;
  } hitState;
  RigCom com{this};
  // The hit marks' tables: no table marks (kind 0, number 0 is no registered data) and no
  // material marks until a test fills them.
  SHitMarkEffect markEffects[HIT_MARK_ENTRY_COUNT] = {};
  float markRates[HIT_MARK_MATERIAL_COUNT] = {};
  const FMATRIX* jointMatrices[NPD_JOINT_MAX] = {};
  // The model list the character tables keep (and read again when a motion resets the root).
  CModel* tableModels[1] = {};
  uint8_t motionTable[2 * kMotionPairs] = {};
  int hook1 = 0;
  int hook2 = 0;
  std::vector<Drop> drops;

 private:
  static int JointsOf(const EnemyPackage* package);
  static bool Bind(RigEnemy* enemy, const SEnemyCreateData* record, EnemyPackage* package);
};

// ---- The world ----

// An effect work as the sink sees it.
struct MadeEffect {
  int kind;
  int no;
  const FMATRIX* follows;  // the matrix it follows every frame (null none)
  int followMode;
  const FMATRIX* startsOn;  // the matrix that carries it once at its first move (null none)
  int startMode;
  CEffectBase* work;
};

class EnemyWorld {
 public:
  EnemyWorld();
  ~EnemyWorld();
  EnemyWorld(const EnemyWorld&) = delete;
  EnemyWorld& operator=(const EnemyWorld&) = delete;

  // Effect data under these (kind, number) pairs, so that creating them succeeds; long-lived.
  void RegisterEffects(std::initializer_list<std::pair<int, int>> numbers);
  // The effect works alive now, in list order.
  static std::vector<MadeEffect> Effects();
  // Frames of the work lists (move, post-move, draw with the rig's camera).
  void Frames(int count);
  // A frame in its two halves, for a test that resolves the collision frame between them as the
  // game does: the move pass, then the post-move pass and the draw.
  void MovePass();
  void PostMoveAndDraw();
  // A room frame as the game runs it: the move pass, the room's collision frame resolved, then
  // the post-move pass and the draw.
  void RoomFrame(CCollisionGame& collision);
  // The work rate of the enemy lists (rate 4).
  static void SetRate(float rate);
  static void Seed(uint32_t seed);
  // Works linked in the enemy list.
  static int EnemyWorks();

  std::unique_ptr<EffectEnv> env;
  TestView view{FVECTOR{0.0f, 100.0f, -1000.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f}};

 private:
  formats::EffectRecord effect_ = formats::EffectRecord().Life(100000);
  std::vector<uint8_t> value_;
  std::vector<uint8_t> generator_ = formats::WriteGenerator(formats::GeneratorSpec{});
  std::vector<std::vector<uint8_t>> particles_;
};

// The factory's class table while in scope.
class EnemyClassScope {
 public:
  explicit EnemyClassScope(const SEnemyClassTable& table) : before_(CFactoryEnemy::SetClassTable(&table)) {}
  ~EnemyClassScope() { CFactoryEnemy::SetClassTable(before_); }
  EnemyClassScope(const EnemyClassScope&) = delete;
  EnemyClassScope& operator=(const EnemyClassScope&) = delete;

 private:
  const SEnemyClassTable* before_;
};

// A create record of the enemy id at the position.
SEnemyCreateData EnemyRecord(int id, float x = 0.0f, float y = 0.0f, float z = 0.0f, uint16_t dropCode = 0);

}  // namespace rigs
