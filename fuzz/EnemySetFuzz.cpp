// Enemy-set blocks as a room binds them: every set (up to a few) started at each difficulty and
// run for some frames with enemies that spawn and leave, and its load list read. The input is
// the block.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "rigs/FakeRoom.h"
#include "rigs/TestEnemy.h"

namespace {

constexpr int kSets = 4;
constexpr int kFrames = 12;

// Every id has a package; each spawn is a listed test enemy, and every third frame the oldest
// one leaves.
class FuzzSource : public CEnemySource {
 public:
  explicit FuzzSource(CEnemySetCtrl* sets) : sets_(sets) {}
  int GetLoadGroup(int id) override { return id < 0 || id > 63 ? -1 : id % 32; }
  void* FindPackage(CGameLoader*, int) override { return this; }
  CNonPlayer* Create(SEnemyCreateData* record, void*) override {
    enemies.push_back(std::make_unique<rigs::TestEnemy>(static_cast<uint8_t>(record->EnemyID)));
    sets_->AddEnemy(enemies.back().get());
    return enemies.back().get();
  }
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;

 private:
  CEnemySetCtrl* sets_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputBytes block(data, size);
  rigs::Room room;
  CEnemySetCtrl& sets = room.enemySets;
  FuzzSource source(&sets);
  sets.mpSource = &source;
  sets.SetData(block.data(), block.size());
  uint8_t list[ENEMY_LOAD_MAX] = {};
  int count = 0;
  for (int set = 0; set < kSets; ++set) {
    count = sets.MakeLoadList(set, list, count);
    for (int difficulty = 0; difficulty < 6; difficulty += 5 - set) {
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
      if (!sets.StartSet(set, set & 1)) continue;
      size_t leaving = 0;
      for (int frame = 0; frame < kFrames; ++frame) {
        sets.Move();
        if (frame % 3 == 2 && leaving < source.enemies.size()) sets.RemoveEnemy(source.enemies[leaving++].get());
      }
      sets.KillAllEnemy();
      for (auto& enemy : source.enemies) sets.RemoveEnemy(enemy.get());
      source.enemies.clear();
    }
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  return 0;
}
