#pragma once
// Attack-status records written the way the enemy tables give them: sixteen words, of which words
// 0 and 15 hold four bytes each, lowest first.
#include <array>
#include <bit>
#include <cstdint>

#include "game/world/CCollisionMgr.h"

constexpr SAttackStatus EmStatus(uint32_t w0, float w1, float w2, float w3, float w4, float w5, uint32_t w6,
                                 float w7, int32_t w8, float w9, float w10, float w11, uint32_t w12, uint32_t w13,
                                 float w14, uint32_t w15) {
  const auto a = std::bit_cast<std::array<uint8_t, 4>>(w0);
  const auto b = std::bit_cast<std::array<uint8_t, 4>>(w15);
  static_assert(std::endian::native == std::endian::little);
  SAttackStatus s{};
  s.enemyReaction = a[0];
  s.attackClass = a[1];
  s.hitType = a[2];
  s.unused0 = a[3];
  s.damage = w1;
  s.critical = w2;
  s.gauge1Damage = w3;
  s.launchAngle = w4;
  s.gauge2Damage = w5;
  s.playerReaction = static_cast<uint8_t>(w6);
  s.gaugeValue = w7;
  s.sparkDirection = w8;
  s.stylePoints = w9;
  s.styleTime = w10;
  s.hitStop = w11;
  s.nonLethal = static_cast<uint8_t>(w12);
  s.hitSound = w13;
  s.launchSpeed = w14;
  s.hitYaw = b[0];
  s.element = b[1];
  s.guardKind = b[2];
  s.unused3 = b[3];
  return s;
}

// An empty entry: 0xFF in its first byte.
constexpr SAttackStatus EmStatusUnused() { return EmStatus(0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
