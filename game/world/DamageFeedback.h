#pragma once
// What a body that passes a hit on to another body tells the attacker, as the damage calculation
// does for its own hits.
#include <cstdint>

// Feedback factor A or B (which 0 or 1) of an owner's actor id.
float DamageFeedbackFactor(uint8_t ownerId, int which);
// The game's every-hit-kills switch.
bool DamageEveryHitKills();
