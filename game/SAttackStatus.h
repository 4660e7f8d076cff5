#pragma once
// The attack-status record: one 64-byte row of an attack-status table, handed to the hit
// actor's notifications as the damage record. Byte 0 is the hit kind (the damage type that the
// lock-on broadcasts may set); the collision manager gives the other bytes their meaning.
#include <cstdint>

struct SAttackStatus {
  int8_t hitKind;
  uint8_t fields[63];
};
static_assert(sizeof(SAttackStatus) == 64);
