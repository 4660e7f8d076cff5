#pragma once
// A builder of the rows of the characters' built-in attack tables, one condition a call:
//   AttackRow(ATTACK_KIND_MELEE, 2, 2, weapon).ChainOnly().After(1).Slot(0).d
// A row starts as a free-state row (flag 0x100) on the ground, of any form and style 0, with the
// plain input of its kind; the chain words fill in the order they are given.
#include "game/player/SAttackData.h"

constexpr uint8_t ATTACK_ANY_WEAPON = 255;

struct AttackRow {
  SAttackData d;

  constexpr AttackRow(uint8_t kind, uint8_t id, uint8_t level, uint8_t weapon)
      : d{kind, -1, id, level, ATTACK_FLAG_FREE, 0, 0, weapon, 0, 0, 0, ATTACK_GROUND, {}} {}
  constexpr AttackRow& Command(uint8_t no) {
    d.inputMode = ATTACK_INPUT_COMMAND;
    d.command = no;
    return *this;
  }
  constexpr AttackRow& Map(uint8_t index) {
    d.inputMode = ATTACK_INPUT_MAP;
    d.command = index;
    return *this;
  }
  constexpr AttackRow& Air() {
    d.air = ATTACK_AIR;
    return *this;
  }
  constexpr AttackRow& Either() {
    d.air = ATTACK_EITHER;
    return *this;
  }
  constexpr AttackRow& Form(int32_t kind) {
    d.form = kind;
    return *this;
  }
  constexpr AttackRow& Style(uint8_t style) {
    d.style = style;
    return *this;
  }
  constexpr AttackRow& Extra(uint8_t kind) {
    d.flags |= ATTACK_FLAG_EXTRA;
    d.extra = kind;
    return *this;
  }
  // May also chain from another attack.
  constexpr AttackRow& Chains() {
    d.flags |= ATTACK_FLAG_CHAIN;
    return *this;
  }
  // Only chains: never starts from a free state.
  constexpr AttackRow& ChainOnly() {
    d.flags = (d.flags & ~ATTACK_FLAG_FREE) | ATTACK_FLAG_CHAIN;
    return *this;
  }
  constexpr AttackRow& Condition(uint32_t word) {
    for (uint32_t& slot : d.chain) {
      if (slot == 0) {
        slot = word;
        break;
      }
    }
    return *this;
  }
  constexpr AttackRow& After(uint8_t id) { return Condition(COND_ATTACK | id); }
  constexpr AttackRow& After(uint8_t a, uint8_t b) { return After(a).After(b); }
  constexpr AttackRow& After(uint8_t a, uint8_t b, uint8_t c) { return After(a, b).After(c); }
  constexpr AttackRow& After(uint8_t a, uint8_t b, uint8_t c, uint8_t d4) { return After(a, b, c).After(d4); }
  constexpr AttackRow& Slot(uint8_t n) { return Condition(COND_SLOT | n); }
};

// The row that ends a table.
constexpr AttackRow AttackEndRow() { return AttackRow(ATTACK_KIND_END, 0, 0, ATTACK_ANY_WEAPON); }
