#pragma once
// What the action handlers share: motion ids, 16-bit angles from degrees, per-frame countdowns
// and the room's enemies as the handlers ask about them.
#include <cstdint>

#include "low/Vu0.h"

class CEffectBase;
class CPlayer;

namespace plact {

// A motion as the player records it: bank x 256 + number.
constexpr uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank * 256 + number); }
// Degrees as a 16-bit angle, rounded.
int16_t Angle16(float degrees);
// Counts a timer down by the step; true when it ran out (at or below 0).
inline bool RunDown(float* timer, float step) {
  *timer -= step;
  return *timer <= 0.0f;
}
// The handlers' shared state tests and setters.
bool InAir(const CPlayer& player);
bool MotionEnded(CPlayer* player);
void SetGroundFlags(CPlayer* player);
void SetAirFlags(CPlayer* player);
// The numbered player effect of the main player or its split double.
int ByPlayer(const CPlayer& player, int main, int split);
// The airborne frame of the jumps and wall kicks: landing, else the guard's air check, the
// motion, air control by the stick, gravity along the target yaw and the glide check.
void AirFrame(CPlayer* player);
// The room's enemy sets have nothing going on.
bool EnemySetsIdle();
// A live enemy lies within the radius of the position (the nearest within 10000 is asked).
bool EnemyWithin(const FVECTOR& position, float radius);
// The style bonus of a special action: when the key is fresh and an enemy is within the distance,
// the bonus timer, the points (memory time and points parameters) and the gauge charge.
void StyleBonus(CPlayer* player, uint64_t key, int distanceParam, int bonusParam, int memoryParam, int pointsParam,
                int gaugeParam);
// An engine effect (kind 3) at a bone of the player's form, following it when linked (link mode 1:
// translation only); null when none is made.
CEffectBase* BoneEffect(CPlayer* player, int number, int bone, uint32_t rateBits, bool linked);

}  // namespace plact
