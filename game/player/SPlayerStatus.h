#pragma once
// The player status record: the equipment and state a player is set up from and writes back
// (the compact form of the stored equipment record).
#include <cstddef>
#include <cstdint>

constexpr int PL_WEAPON_SLOTS = 5;
constexpr int PL_ABILITY_WORDS = 8;

struct SPlayerStatus {
  uint8_t weaponId[PL_WEAPON_SLOTS];     // 0: slots 0, 1 melee; 2..4 guns; 255 empty
  int32_t weaponLevel[PL_WEAPON_SLOTS];  // 8
  int32_t meleeSlot;                     // 28
  int32_t gunSlot;                       // 32
  uint8_t weaponInHand;                  // 36: the melee weapon's id
  int32_t formKind;                      // 40
  int32_t transformed;                   // 44
  int32_t mode;                          // 48: 2 and 3 are written back as 0
  uint8_t costume;                       // 52
  uint8_t costumeExtra;                  // 53: 0 cannot transform; 1 the alternative sword file
  int32_t style;                         // 56
  int32_t styleLevel;                    // 60
  uint32_t ability[PL_ABILITY_WORDS];    // 64: a cleared bit is a move not yet learned
  float styleExp;                        // 96
  float hp;                              // 100
  float hpMax;                           // 104
  float dtGauge;                         // 108
  float dtGaugeMax;                      // 112
  float styleSum;                        // 116: the style counter's weighted sum and weight
  float styleWeight;                     // 120
  float guardGauge;                      // 124
  int32_t reserved;                      // 128
};
static_assert(sizeof(SPlayerStatus) == 132);
static_assert(offsetof(SPlayerStatus, meleeSlot) == 28 && offsetof(SPlayerStatus, costume) == 52);
static_assert(offsetof(SPlayerStatus, ability) == 64 && offsetof(SPlayerStatus, styleSum) == 116);
