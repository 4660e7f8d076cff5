#pragma once
// An actor with a collision manager for tests of the collision frame: its collision list and
// shape records built from (flags, shape record) pairs, one matrix per entry that the entry's
// volume follows (entry i follows matrix i), and an attack-status table of one row. The game
// context must hold a collision frame.
#include <utility>
#include <vector>

#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "formats/CollisionWriter.h"
#include "rigs/TestActor.h"

namespace test {

struct VolumeSpec {
  uint8_t flags;                  // COLLISION_ENTRY_*
  std::vector<uint8_t> shape;     // an 80-byte shape record
};

class CollisionActor {
 public:
  CollisionActor(int group, std::vector<VolumeSpec> volumes, uint8_t kind = ACTOR_KIND_ENEMY,
                 ICollisionHandle* user = nullptr)
      : actor(kind), matrices(volumes.size()) {
    for (size_t i = 0; i < volumes.size(); ++i) {
      list.insert(list.end(), {volumes[i].flags, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
      shapes.insert(shapes.end(), volumes[i].shape.begin(), volumes[i].shape.end());
      Vu0UnitMatrix(&matrices[i]);
      pointers.push_back(&matrices[i]);
    }
    manager.Init(list.data(), static_cast<uint32_t>(list.size()), shapes.data(), static_cast<uint32_t>(shapes.size()),
                 group, &status, 1, &actor, user);
    manager.SetAttackStatus(0);
  }

  // Entry n switched on until released.
  CCollision* Activate(int n, int frames = -1) {
    return manager.SetCollision(n, frames, pointers.data(), static_cast<int>(pointers.size()));
  }
  // Moves entry n's matrix to the point.
  void Place(int n, float x, float y, float z) {
    matrices[n].m[3][0] = x;
    matrices[n].m[3][1] = y;
    matrices[n].m[3][2] = z;
  }
  // The translation of the total correction.
  FVECTOR Moved() const {
    const FMATRIX& m = manager.mCorrection[0];
    return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
  }

  rigs::TestActor actor;
  SAttackStatus status{};
  std::vector<uint8_t> list;
  std::vector<uint8_t> shapes;
  std::vector<FMATRIX> matrices;
  std::vector<const FMATRIX*> pointers;
  CCollisionMgr manager;
};

// A sphere record centred on its matrix.
inline std::vector<uint8_t> Sphere(float radius) { return formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, radius}); }

}  // namespace test
