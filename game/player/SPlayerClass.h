#pragma once
// How CPlayer::Create builds a character: one record per character type, filled by the
// character's own code.
#include <cstdint>

#include "game/player/PlayerDefs.h"

class CBone;
class CPlayer;

// A character class: how CPlayer::Create builds it.
struct SPlayerClass {
  uint32_t size;                                    // bytes of the character object
  CPlayer* (*construct)(void* memory);              // constructs it in the memory
  int32_t bones[2];                                 // bones of its own two tables
  CBone** (*boneTable)(CPlayer* player, int table); // where they go
};
// The character classes by type; null while a class is not built.
extern const SPlayerClass* gPlayerClass[PL_TYPE_NUM];
