#pragma once
// The surroundings of the first character's shell tests: the effect world with its room and main
// player, an owner player that keeps gun-style counters and records what its shells pass on,
// an attack-status table whose row n deals 100 + n, a bone matrix to start waves from, and a
// frame that can put results on a shell's volumes before the works move.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "game/chara/shell/CPl000Shl.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "tests/game/effect/EfcWorld.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/CollisionActor.h"
#include "rigs/FakePlayer.h"

namespace test {

// What an owner was passed by its shells.
struct PassedHit {
  const SAttackStatus* status;
  float damage;
  float factorA;
  float factorB;
  uint8_t killed;
};

class ShellOwner : public rigs::FakePlayer, public IPl000ShellOwner {
 public:
  ShellOwner() : rigs::FakePlayer(0) {}
  SPl000ShellStyle GetShellStyle() const override { return style; }
  float GetShellParam(uint32_t offset) const override {
    const auto it = params.find(offset);
    return it != params.end() ? it->second : 0.0f;
  }
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override {
    passed.push_back({status, damage, factorA, factorB, killed});
  }
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override {
    given.push_back({status, damaged});
  }
  // The keys its style counter took.
  std::vector<uint64_t> BookedKeys() const {
    std::vector<uint64_t> keys;
    for (const CStylishCount::SRecord& record : mStylishCount.mRecord) {
      if (record.state != STYLISH_RECORD_FREE) keys.push_back(record.key);
    }
    return keys;
  }

  SPl000ShellStyle style;
  std::map<uint32_t, float> params;
  std::vector<PassedHit> passed;
  std::vector<std::pair<const SAttackStatus*, IActor*>> given;
};

class ShellTest : public EfcWorld {
 protected:
  void SetUp() override {
    EfcWorld::SetUp();
    Register(EFFECT_KIND_VALUE, {10, 50, 64, 71, 242, 441, 463, 541, 542, 593, 602, 605, 606, 625, 649, 913});
    Register(EFFECT_KIND_GENERATOR, {30, 31, 32, 33, 34, 127, 318});
    for (int n = 0; n < kRows; ++n) {
      rows[n].damage = 100.0f + static_cast<float>(n);
      rows[n].stylePoints = 10.0f;
      rows[n].styleTime = 30.0f;
    }
    owner = MakeOwner();
    GiveTable(owner.get());
    GiveTable(Player());
    // Everyone stands at kHere, inside the floor grids of the tests (x and z 0..1000).
    owner->mPos = kHere;
    Player()->mPos = kHere;
    Vu0UnitMatrix(&bone);
    PlaceBone(kHere.x, kHere.y, kHere.z);
    gMtRandom.SetSeed(5);
  }
  void TearDown() override {
    gWorkRate.mRate[2] = 1.0f;
    rigs::EffectEnv::EndAllWorks();
    owner.reset();
    EfcWorld::TearDown();
  }

  // A live owner (created, in no work list) with the table.
  std::unique_ptr<ShellOwner> MakeOwner() {
    auto player = std::make_unique<ShellOwner>();
    CWork::LinkCreated(player.get(), PL_WORK_LIST);
    gWorkMove.Unlink(player.get());
    GiveTable(player.get());
    return player;
  }
  void GiveTable(CPlayer* player) {
    player->mpAttackTable[0] = rows;
    player->mAttackTableCount[0] = kRows;
  }
  // Puts the result (and the hit point) on the volume of list entry `entry` of the shell in the
  // next frame, as the collision frame would have left it.
  void Inject(CPl000ShlBase* shell, int entry, uint32_t result, FVECTOR hit = {}) {
    injections.push_back({shell, entry, result, hit});
  }
  // One game frame: the collision frame opens, the injected results go on, the works move, the
  // collision frame resolves, the works' post-moves.
  void Frame() {
    room->collisionGame.BeginFrame();
    for (const Injection& injection : injections) {
      CCollisionMgr& collision = injection.shell->GetCollision();
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        CCollision* volume = collision.GetVolume(slot);
        if (volume != nullptr && collision.GetNumber(slot) == injection.entry) {
          volume->mResult = injection.result;
          volume->mHitPoint = injection.hit;
        }
      }
    }
    injections.clear();
    for (test::CollisionActor* body : bodies) body->manager.Update(0, 1.0f);
    gWorkMove.Move();
    room->collisionGame.EndFrame();
    gWorkMove.PostMove();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  static bool Running(const CWork* work) {
    for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (w == work) return w->GetLifeState() == WORK_STATE_RUNNING || w->GetLifeState() == WORK_STATE_CREATED;
    }
    return false;
  }
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> out;
    for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (T* t = dynamic_cast<T*>(w); t != nullptr && !t->IsGone()) out.push_back(t);
    }
    return out;
  }
  static int Effects(int no) {
    int n = 0;
    for (int list = 0; list < WORK_LIST_NUM; ++list) n += CountData(list, no);
    return n;
  }
  // Effect works of a data number that have not been asked to end.
  static int RunningEffects(int no) {
    int n = 0;
    for (CEffectBase* e : EffectsOf(no)) n += e->mEndState == EFFECT_RUNNING ? 1 : 0;
    return n;
  }
  // The effect works of a data number, in list order.
  static std::vector<CEffectBase*> EffectsOf(int no) {
    std::vector<CEffectBase*> out;
    for (int list = 0; list < WORK_LIST_NUM; ++list) {
      for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
        auto* e = dynamic_cast<CEffectBase*>(w);
        if (e != nullptr && e->mDataNo == no && e->GetLifeState() != WORK_STATE_KILL_REQUESTED) out.push_back(e);
      }
    }
    return out;
  }
  // The live volumes of a shell, by list entry.
  static std::vector<CCollision*> Volumes(CPl000ShlBase* shell, int entry = -1) {
    std::vector<CCollision*> out;
    CCollisionMgr& collision = shell->GetCollision();
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      CCollision* volume = collision.GetVolume(slot);
      if (volume != nullptr && (entry < 0 || collision.GetNumber(slot) == entry)) out.push_back(volume);
    }
    return out;
  }
  void PlaceBone(float x, float y, float z) {
    bone[3][0] = x;
    bone[3][1] = y;
    bone[3][2] = z;
  }

  struct Injection {
    CPl000ShlBase* shell;
    int entry;
    uint32_t result;
    FVECTOR hit;
  };
  static constexpr int kRows = 64;
  static constexpr FVECTOR kHere{500.0f, 0.0f, 100.0f, 1.0f};
  SAttackStatus rows[kRows]{};
  std::unique_ptr<ShellOwner> owner;
  FMATRIX bone{};
  std::vector<Injection> injections;
  // Enemy bodies (group 2, a defence sphere) registered every frame.
  std::vector<test::CollisionActor*> bodies;
};

// An enemy body of the collision frame: a defence sphere of the radius at the point, recording
// the damage it takes.
class EnemyBody : public test::CollisionActor {
 public:
  EnemyBody(float x, float y, float z, float radius)
      : test::CollisionActor(2, {{COLLISION_ENTRY_DEFENCE, test::Sphere(radius)}}) {
    Place(0, x, y, z);
    Activate(0);
  }
  int Hits() const { return actor.Count("Damage"); }
};

}  // namespace test
