#pragma once
// What the shell benchmarks fly their shells against: a player that does nothing of its own and a
// ring of enemy bodies, each a sphere (radius 60, 100 up) of a collision manager in the collision
// frame.
#include <memory>
#include <vector>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/player/CPlayer.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CWorkMove.h"
#include "low/Vu0.h"

namespace bench {

// A player of the type that owns the shells, doing nothing of its own.
class ShellOwner : public CPlayer {
 public:
  explicit ShellOwner(int type) : CPlayer(type) {}
  void SetStatus(const SPlayerStatus*) override {}
  void Init() override {}
  void UpdateAttachments() override {}
  void OnInput(int) override {}
  void MoveCharacter() override {}
  void PostMoveForm() override {}
  void DrawForm() override {}
  void OnNotify(const SAttackStatus*, IActor*) override {}
  void UpdateClothSetting() override {}
  void AttackDispatch(int) override {}
  void Action18() override {}
};

class TargetActor : public CActor {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

struct TargetBody {
  TargetActor actor;
  FMATRIX matrix{};
  std::unique_ptr<CCollisionMgr> manager;
};

// `count` bodies on a circle of the radius around the origin, the first at the angle `first`, the
// others `step` apart; their managers hold the attack rows given.
inline std::vector<TargetBody> MakeTargetRing(int count, int first, int step, float radius, const SAttackStatus* rows) {
  static const uint8_t kList[4] = {COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  uint8_t shape[COLLISION_SHAPE_BYTES] = {};
  Pl000WriteSphere(shape, 0.0f, 100.0f, 0.0f, 60.0f);
  std::vector<TargetBody> bodies(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TargetBody& e = bodies[static_cast<size_t>(i)];
    Vu0UnitMatrix(&e.matrix);
    e.matrix[3][0] = Vu0SinAngle16(i * step + first) * radius;
    e.matrix[3][2] = Vu0CosAngle16(i * step + first) * radius;
    e.manager = std::make_unique<CCollisionMgr>();
    e.manager->Init(kList, sizeof(kList), shape, sizeof(shape), 2, rows, 1, &e.actor, nullptr);
    const FMATRIX* follow[1] = {&e.matrix};
    e.manager->SetCollision(0, -1, follow, 1);
  }
  return bodies;
}

// One frame of the shells: the collision frame opened, the targets' volumes, the work lists' move,
// the frame's resolution, the post-move.
inline void ShellFrame(CCollisionGame& collisionGame, std::vector<TargetBody>& targets) {
  collisionGame.BeginFrame();
  for (TargetBody& e : targets) e.manager->Update(0, 1.0f);
  gWorkMove.Move();
  collisionGame.EndFrame();
  gWorkMove.PostMove();
}

// The live (not gone) works of class T in a work list.
template <class T>
int CountLive(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    if (dynamic_cast<T*>(w) != nullptr && !w->IsGone()) ++n;
  }
  return n;
}

}  // namespace bench
