#pragma once
// The rig for AI-controller tests: an enemy body whose motion, ground and wall answers the test
// scripts and which writes down, in order, every motion and reaction it is asked for; a scripted
// shared random sequence; and the room's player placed where the test wants it.
//
//   FakeEnemyBody body(0);                    // enemy id 0 at the origin facing +z
//   body.frame = 40.0f; body.motionEnd = true; body.onGround = true;
//   ScriptRandom({0x00000001u, 0x80000000u});  // the next draws: GetU32 1, then GetFloat 0.5
//   body.Calls("R")                           // the reaction types in order
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "high/work/CMtRandom.h"

namespace rigs {

// One call on the body: "MA", "MB", "R" (reaction), "Over", "Normal", "Swing", "Root".
struct BodyCall {
  std::string name;
  int32_t value = 0;
  FVECTOR arg{};  // the vector a reaction was given (its position or scale)
};

class FakeEnemyBody : public CNonPlayer {
 public:
  explicit FakeEnemyBody(int8_t enemyId = 0) {
    mOwner = 255;
    mKind = ACTOR_KIND_ENEMY;
    record.EnemyID = enemyId;
    record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  }

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void SetAppearMode1() override {}
  void SetAppearMode2() override {}
  void Remove() override { Note("Remove"); }
  void SetMotionA(int index) override { Note("MA", index); }
  void SetMotionB(int index) override { Note("MB", index); }
  void FollowGround() override {}
  void ApplyRootMotion() override {
    ++rootCount;
    if (recordRoot) Note("Root");
  }
  float GetMotionFrame() override { return frame; }
  bool IsMotionEnd() override { return motionEnd; }
  bool IsOnGround() override { return onGround; }
  bool IsWallHit() override { return wallHit; }
  uint16_t GetWallAngle() override { return wallAngle; }
  bool IsOnScreen() override { return onScreen; }
  void DrawOverEffects() override { Note("Over"); }
  void DrawNormal() override { Note("Normal"); }
  void SetReaction(int32_t type, const void* arg) override {
    BodyCall call{"R", type, {}};
    if (arg != nullptr) call.arg = *static_cast<const FVECTOR*>(arg);
    calls.push_back(call);
  }
  void StartHitSwing(int which) override { Note("Swing", which); }
  void AddPowerUpGauge(float) override {}

  // The values of the calls of one name, in order.
  std::vector<int32_t> Calls(const std::string& name) const {
    std::vector<int32_t> out;
    for (const BodyCall& c : calls) {
      if (c.name == name) out.push_back(c.value);
    }
    return out;
  }
  int Count(const std::string& name, int32_t value) const {
    int n = 0;
    for (const BodyCall& c : calls) n += c.name == name && c.value == value;
    return n;
  }

  SEnemyCreateData record{};
  float frame = 0.0f;
  bool motionEnd = false;
  bool onGround = false;
  bool wallHit = false;
  uint16_t wallAngle = 0;
  bool onScreen = true;
  bool recordRoot = false;
  int rootCount = 0;
  std::vector<BodyCall> calls;

 private:
  void Note(const char* name, int32_t value = 0) { calls.push_back({name, value, {}}); }
};

// MT19937's output tempering undone: the state word that draws `word`.
inline uint32_t UntemperWord(uint32_t y) {
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  uint32_t x = y;
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9D2C5680u);
  y = x;
  x = y;
  for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
  return x;
}

// The next draws of the shared random sequence are these words, in order (a GetFloat of word w
// is w x 2^-32); after them the sequence goes on from arbitrary words.
inline void ScriptRandom(std::initializer_list<uint32_t> words) {
  uint32_t state[CMtRandom::N] = {};
  int i = 0;
  for (uint32_t w : words) state[i++] = UntemperWord(w);
  for (; i < CMtRandom::N; ++i) state[i] = UntemperWord(static_cast<uint32_t>(i) * 2654435761u);
  gMtRandom.SetState(state, 0);
}

// The word whose GetFloat is `value` in [0, 1).
inline uint32_t FloatWord(double value) { return static_cast<uint32_t>(value * 4294967296.0); }

}  // namespace rigs
