#pragma once
// Where an enemy's AI reads and writes the body through its actor data: the rotation in radians
// (its y is the yaw), this frame's displacement in the body's own frame (z forward, y up) and this
// frame's velocity change (y the vertical speed). The AI speaks 16-bit yaws, 65536 a turn.
#include <cmath>
#include <cstdint>

#include "game/world/IActor.h"

constexpr float ENEMY_YAW16_PER_RAD = 65536.0f / 6.2831855f;

inline FVECTOR& EnemyRotation(IActor* actor) { return actor->mVector[0]; }
inline FVECTOR& EnemyMove(IActor* actor) { return actor->mVector[1]; }
inline FVECTOR& EnemyAccel(IActor* actor) { return actor->mVector[2]; }

inline uint16_t GetEnemyYaw(const IActor* actor) {
  return static_cast<uint16_t>(static_cast<int32_t>(std::lround(actor->mVector[0].y * ENEMY_YAW16_PER_RAD)));
}
inline void SetEnemyYaw(IActor* actor, uint16_t yaw) { actor->mVector[0].y = static_cast<float>(yaw) / ENEMY_YAW16_PER_RAD; }
