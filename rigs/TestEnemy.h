#pragma once
// An enemy for tests of what talks to enemies through their enemy face (sets, AI controllers,
// shells): identity as the test sets it, and every enemy-face call it receives written down in
// order. It keeps the enemy base's forwarding to its AI object.
#include <string>
#include <vector>

#include "game/enemy/CNonPlayer.h"

namespace rigs {

struct EnemyCall {
  std::string name;
  int32_t value = 0;   // the reaction type, the motion index, the power-up flag
  float amount = 0.0f;  // the gauge of AddPowerUpGauge
};

class TestEnemy : public CNonPlayer {
 public:
  explicit TestEnemy(uint8_t id = 0, uint8_t classCode = 0) {
    mOwner = 255;
    mKind = ACTOR_KIND_ENEMY;
    mId = id;
    mClass = classCode;
  }

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void SetAppearMode1() override { Note("SetAppearMode1"); }
  void SetAppearMode2() override { Note("SetAppearMode2"); }
  void Remove() override { Note("Remove"); }
  void SetMotionA(int index) override { Note("SetMotionA", index); }
  void SetMotionB(int index) override { Note("SetMotionB", index); }
  void SetReaction(int32_t type, const void*) override { Note("SetReaction", type); }
  void StartHitSwing(int which) override { Note("StartHitSwing", which); }
  void SetPowerUpForce(uint8_t flag) override { Note("SetPowerUpForce", flag); }
  void AddPowerUpGauge(float value) override { Note("AddPowerUpGauge", 0, value); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const EnemyCall& c : calls) n += c.name == name;
    return n;
  }

  std::vector<EnemyCall> calls;

 private:
  void Note(const char* name, int32_t value = 0, float amount = 0.0f) { calls.push_back({name, value, amount}); }
};

}  // namespace rigs
