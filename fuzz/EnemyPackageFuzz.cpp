// Enemy packages as a room meets them: the package held by the game loader at its enemy's load
// group, the enemy made by the game's factory from a create record, some frames run, every work
// ended. The input is the record's fields (19 bytes: the enemy id, the appearance word and the
// four set parameters, little-endian), then the package.
#include <cstdint>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/player/PlayerDefs.h"
#include "low/LittleEndian.h"
#include "rigs/EffectEnv.h"
#include "rigs/EnemyRig.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

constexpr int kFrames = 12;
// The record piece: id (1 byte), appearance word (2), four parameters (4 each).
constexpr size_t kRecordBytes = 19;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kRecordBytes) return 0;
  const std::vector<uint8_t> fields(data, data + kRecordBytes);
  const std::vector<uint8_t> package(data + kRecordBytes, data + size);
  const int id = fields[0] % ENEMY_ID_COUNT;
  const int group = CFactoryEnemy::GetLoadGroup(id);
  if (group < 0) return 0;

  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(fields[1] % 5));
  rigs::EnemyWorld world;
  rigs::Room room;
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  {
    rigs::LoadedEnemyGroups groups({{group, package}}, &room);
    if (groups.Ready()) {
      SEnemyCreateData record = rigs::EnemyRecord(id, 0.0f, 0.0f, 400.0f);
      record.AppearType = ReadU16LE(&fields[1]);
      for (int p = 0; p < 4; ++p) record.Param[p] = static_cast<int32_t>(ReadU32LE(&fields[3 + 4 * p]));
      CFactoryEnemy factory;
      factory.Create(&record, groups.Package(group));
      world.Frames(kFrames);
    }
    rigs::EffectEnv::EndAllWorks();
  }
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  return 0;
}
