#pragma once
// One row of a character's attack table: which input, weapon, form, ground/air state and chain
// start an attack. A table ends with a row of kind 5.
#include <cstdint>

enum : uint8_t {
  ATTACK_KIND_MELEE = 0,    // plain input: Triangle
  ATTACK_KIND_GUN = 1,      // plain input: Square
  ATTACK_KIND_COMMAND = 2,  // a command only
  ATTACK_KIND_STYLE = 3,    // plain input: Circle
  ATTACK_KIND_END = 5,
};

enum : uint32_t {
  ATTACK_FLAG_FREE = 0x100,   // may start from a free state
  ATTACK_FLAG_CHAIN = 0x200,  // may chain from another attack
  ATTACK_FLAG_EXTRA = 0x400,  // has an extra condition
  ATTACK_FLAG_STYLE = 0x800,  // needs the current style to equal the row's
};

enum : uint8_t {
  ATTACK_INPUT_COMMAND = 0x1,  // the command numbered by `command`
  ATTACK_INPUT_MAP = 0x2,      // the character command map's entry `command`
};

// Ground/air conditions.
enum : uint32_t {
  ATTACK_GROUND = 1,
  ATTACK_AIR = 2,
  ATTACK_EITHER = 3,
  ATTACK_HANGING = 0x100000,
};

// Condition codes of the chain words and the window tests: the current attack is the id, or
// window slot n (optional with 0x800000).
constexpr uint32_t COND_ATTACK = 0x40000000;
constexpr uint32_t COND_SLOT = 0x80000000;
constexpr uint32_t COND_SLOT_OPTIONAL = 0x800000;

struct SAttackData {
  uint8_t kind;
  int32_t form;        // -1 any; 7 the normal body of a special costume; k a requested form of kind k
  uint8_t id;          // the attack id (signed as the current attack id)
  uint8_t level;       // place in a combo; 9 a finisher, 10 disabled
  uint32_t flags;
  uint8_t inputMode;
  uint8_t command;     // command number or map index
  uint8_t weapon;      // 255 any; 0x80 | id: that weapon away (thrown); type 3: its weapon form
  uint8_t weaponArg;
  uint8_t style;
  uint8_t extra;       // extra condition kind 0..11
  uint32_t air;        // ground/air condition
  uint32_t chain[5];   // 0 none
};
