// The swarm boss's constant data: the band x phase numbers, the attack statuses of both collision
// managers, the damage record, the light keys and the AI block; the program-wide spawn budget.
#include "game/enemy/em032/CEm032.h"

namespace {

// One attack-status entry: damage, player reaction, gauge value, hit stop and guard kind vary;
// the rest is the same for every entry of this boss.
constexpr SAttackStatus Attack(float damage, uint8_t reaction, float gaugeValue, float hitStop, uint8_t guardKind) {
  // Value initialisation zeroes the entry first, so a field not assigned below is zero in every
  // attack built here.
  SAttackStatus s{};
  s.damage = damage;
  s.critical = 10.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = reaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.guardKind = guardKind;
  return s;
}

}  // namespace

// clang-format off
const SEm032Band kEm032Band[3] = {
    {
        {300, 240, 180}, {3000, 2700, 2400}, {2000, 1800, 1600}, {800, 1000, 1200}, {120, 120, 100},
        {{40, 30, 20}, {50, 40, 30}, {50, 40, 30}, {50, 40, 30}}, {200, 150, 120},
        {0, 30, 50}, {0, 5, 8}, {20, 30, 40}, {0, 15, 20}, {15, 25, 35},
        {2, 3, 4}, {1, 1, 2}, {120, 160, 200}, {60, 80, 120}, {150, 150, 200}, {5, 10, 15},
        {4, 5, 5}, {30, 40, 50}, {16, 16, 16}, {5, 7, 10},
        {500, 500, 400}, {400, 400, 500}, {240, 180, 120}, {352, 448, 512}, {200, 230, 260},
    },
    {
        {300, 240, 180}, {2700, 2400, 2100}, {1500, 1500, 1800}, {1000, 1200, 1500}, {100, 100, 80},
        {{30, 20, 10}, {40, 30, 20}, {40, 30, 20}, {40, 30, 20}}, {180, 120, 100},
        {0, 35, 55}, {0, 8, 10}, {30, 40, 40}, {0, 20, 30}, {25, 35, 45},
        {3, 3, 4}, {1, 2, 3}, {120, 180, 240}, {80, 120, 160}, {200, 200, 200}, {5, 15, 20},
        {4, 5, 5}, {30, 40, 50}, {16, 16, 16}, {5, 10, 12},
        {500, 400, 300}, {400, 500, 600}, {220, 160, 100}, {448, 512, 576}, {250, 300, 350},
    },
    {
        {300, 240, 180}, {2400, 2100, 1800}, {1500, 1800, 2200}, {1200, 1500, 2000}, {100, 80, 50},
        {{25, 15, 10}, {35, 25, 20}, {35, 25, 20}, {35, 25, 20}}, {100, 80, 70},
        {0, 40, 55}, {0, 10, 15}, {30, 40, 40}, {0, 30, 40}, {35, 45, 55},
        {3, 3, 5}, {1, 2, 3}, {180, 250, 320}, {120, 160, 180}, {200, 200, 250}, {5, 20, 25},
        {4, 5, 5}, {40, 50, 60}, {16, 16, 16}, {10, 15, 17},
        {400, 300, 300}, {500, 600, 600}, {200, 140, 80}, {512, 576, 672}, {300, 300, 350},
    },
};
// clang-format on

const SAttackStatus kEm032AttackStatus[EM032_ATTACK_STATUS] = {
    Attack(800, 2, 200, 15, 1),  Attack(800, 2, 200, 15, 1),  Attack(1200, 2, 600, 15, 1),
    Attack(800, 2, 300, 15, 1),  Attack(800, 2, 300, 15, 1),  Attack(1500, 5, 1000, 20, 2),
};

// Filled by position, so the values depend on the member order of SEmDamageWords. The pair 1000
// and 60 is written twice into separate members, and changing one leaves the other as it was.
const SEmDamageWords kEm032Damage{{{100, 100, 100, 100, 100, 100, 100, 30}, {100, 60}},
                                  {0, 0, 0, 0},
                                  {EM032_VITALITY, 1000, 60},
                                  0,
                                  1000,
                                  60,
                                  EM032_STYLE_REWARD,
                                  0,
                                  0,
                                  0};

// Entry 0 is all zeros. In each of the other entries the second eight values repeat the first
// eight.
const SEm032LightKey kEm032LightKey[4] = {
    {{}},
    {{30, 0, 0, 50, 150, 0, 0, 150, 30, 0, 0, 50, 150, 0, 0, 150}},
    {{30, 30, 30, 50, 255, 255, 255, 255, 30, 30, 30, 50, 255, 255, 255, 255}},
    {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

const SComPowerUp kEm032PowerUp{100.0f, 300.0f, {}, 0.0f};
// Keeps the address of kEm032PowerUp, not a copy, so that record needs static storage. The seven
// members before it stay empty.
const SComParam kEm032ComParam{{}, {}, {}, {}, {}, {}, {}, &kEm032PowerUp};

// constinit guarantees the value is in place before any dynamic initialiser runs. The count
// outlives a single boss object and is restored only by an explicit reset.
constinit int8_t gEm032SpawnBudget = -1;

// Must restore the same value as the initialiser above, or a second fight would start differently
// from the first.
void Em032ResetSpawnBudget() { gEm032SpawnBudget = -1; }

// Picks the row of kEm032Band. Lower bounds are inclusive: 699 gives 0, 700 gives 1 and 900 gives
// 2, so the result stays within the three rows.
int Em032BandFor(float difficulty) {
  if (difficulty < 700.0f) return 0;
  if (difficulty < 900.0f) return 1;
  return 2;
}

// The comparisons are strict, so exactly 9000 is already phase 1 and exactly 3000 is phase 2; zero
// or less is phase 2 as well. The limits are absolute and do not follow EM032_VITALITY when that
// changes.
int Em032PhaseFor(float hp) {
  if (hp > 9000.0f) return 0;
  if (hp > 3000.0f) return 1;
  return 2;
}

// The first argument lands in the lowest byte and the top byte is fixed at 0x80: (255, 128, 0)
// gives 0x800080FF.
uint32_t Em032PackColour(float a, float b, float c) {
  // Drops the fraction and keeps the low eight bits, so values wrap instead of clamping: 256
  // becomes 0. Going through int32_t keeps small negative inputs defined.
  const auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu; };
  return 0x80000000u | byte(c) << 16 | byte(b) << 8 | byte(a);
}
