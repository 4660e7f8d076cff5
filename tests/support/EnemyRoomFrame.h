#pragma once
// What the room tests of enemies share: one room frame as the game runs it around the collision
// frame, an enemy spawned by the room's enemy set, and the reward orbs lying on the floor.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"

namespace test {

// The collision frame opens, the player's attack and the works move, it resolves, the works'
// post-move and draw, then the room's enemy sets run.
inline void EnemyRoomFrame(rigs::Room& room, rigs::EnemyWorld& world, CollisionActor& player) {
  room.collisionGame.BeginFrame();
  player.manager.Update(0, 1.0f);
  world.MovePass();
  room.collisionGame.EndFrame();
  world.PostMoveAndDraw();
  room.enemySets.Move();
}

// As EnemyRoomFrame with several actors of the test's own in the collision frame; `resolved` runs
// once the frame has resolved, before the post-move pass (where a test reads the result words).
template <class Resolved>
inline void EnemyRoomFrame(rigs::Room& room, rigs::EnemyWorld& world, std::initializer_list<CollisionActor*> actors,
                           Resolved resolved) {
  room.collisionGame.BeginFrame();
  for (CollisionActor* actor : actors) actor->manager.Update(0, 1.0f);
  world.MovePass();
  room.collisionGame.EndFrame();
  resolved();
  world.PostMoveAndDraw();
  room.enemySets.Move();
}

// Gives the room's enemy set a block whose set 0 is `script` (for every difficulty) and starts
// it; false when it does not start. `block` holds the set while it runs.
inline bool StartSetScript(rigs::Room& room, std::vector<uint8_t>& block, const formats::EnemySetScript& script) {
  formats::EnemySetWriter writer;
  writer.Add(script);
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  return room.enemySets.StartSet(0, 0);
}

// Set 0 of a block made of `script`, started and run for three of the test's room frames
// (`frames` (count)); answers the live enemy of class Enemy that the set made, null when there is
// none. `block` holds the set while it runs.
template <class Enemy, class Frames>
Enemy* SpawnByScript(rigs::Room& room, std::vector<uint8_t>& block, const formats::EnemySetScript& script, Frames frames) {
  EXPECT_TRUE(StartSetScript(room, block, script));
  frames(3);
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    if (auto* enemy = dynamic_cast<Enemy*>(e)) return enemy;
  }
  return nullptr;
}

// Set 0 spawning one enemy `id` at (x, 0, z) and then waiting until none lives (SpawnByScript).
template <class Enemy, class Frames>
Enemy* SpawnBySet(rigs::Room& room, std::vector<uint8_t>& block, int id, int x, int z, Frames frames) {
  return SpawnByScript<Enemy>(room, block, {formats::SetSpawn(id, x, 0, z), formats::SetWaitCount(0, 0), formats::SetEnd()}, frames);
}

// A square arena's scenery for the room: a floor at y 0 from `from` to `to` on x and z, in a grid
// of 1000 cells from `from` (four cells high).
inline bool SetArenaFloor(rigs::Room& room, int from, int to) {
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = static_cast<float>(from);
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  grid.count[0] = grid.count[2] = (to - from + 999) / 1000;
  grid.count[1] = 4;
  grid.polygons = formats::FloorQuad(from, from, to, to, 0.0f);
  return room.SetScenery(formats::WriteCollisionGrid(grid));
}

// Items alive in the item list (the orbs a kill drops).
inline int OrbsOnTheFloor() {
  int orbs = 0;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (dynamic_cast<const CItem*>(w) != nullptr && !w->IsGone()) ++orbs;
  }
  return orbs;
}

}  // namespace test
