#pragma once
// The chained boss's fireball: it charges at the body, is launched from the lead part along the
// body's forward axis, steers toward the player early in its flight and bursts on the player or
// when it sinks below 1300; in the later phases it flies briefly and splits into four fragments.
// The player can destroy it with a hit. It has no model; the player sees its effects.
#include <array>
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/enemy/em025/CEm025Shell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"

constexpr float EM025_SHELL_FLOOR = 1300.0f;  // shells burst below this height
// The hit reward keys of the fireball and its fragments.
constexpr uint64_t EM025_FAR_KEY = 0x25002;
constexpr uint64_t EM025_NEAR_KEY = 0x25003;

// A flight record entry: its first float is the flight time (entry 0), then a fragment vector.
struct SEm025FlightEntry {
  float time;
  float x, y, z;
};
static_assert(sizeof(SEm025FlightEntry) == 16);
// The flight record of a row (level index x 3 + split flag + split choice): four entries.
extern const SEm025FlightEntry kEm025Flight[12][4];

// The collision shape record of a sphere about the origin.
std::array<uint8_t, 80> Em025SphereShape(float radius);

// The reward a player's hit on the fireball or a fragment earns: a near hit (damage at least
// 100 from closer than 500) scatters item 10 and 1500 points, any other item 3 and 500 points.
void Em025ShellHitReward(const FVECTOR* at, const FVECTOR* contact, float damage);

class CEm025Shl00 : public CEm025Shell {
 public:
  CEm025Shl00();
  ~CEm025Shl00() override = default;

  // Null when there is no room.
  static CEm025Shl00* Create(CEm025* owner, int splitFlag);

  void OnKillRequest() override;
  void Setup() override;
  // The player's hit on the fireball's defence.
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;

  int32_t mSplitFlag = 0;
  int32_t mSplitChoice = 0;
  int32_t mFlightRow = 0;
  FMATRIX mMatrix{};
  FVECTOR mDirection{0.0f, 0.0f, 1.0f, 0.0f};
  float mFlightSpeed = 0.0f;
  float mFlightTime = 0.0f;
  float mFlightTimeStart = 0.0f;
  float mGlowDelay = 0.0f;
  float mLaunchDelay = 0.0f;
  uint8_t mMode = 0;
  uint8_t mGlowDone = 0;
  CEffectRef mEffect[4];
  uint8_t mRunning[4] = {};
  CLockOnTarget mLockOn;

 private:
  void RunStep() override;
  void AfterStep() override;
  void Charge();
  void Fly();
  void Burst();
};
