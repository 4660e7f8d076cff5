#pragma once
// The game's effect system: loads the entries of effect packages into the engine's registries.
#include <cstdint>

// Mode 4: a package loaded like those of players, enemies and rooms (no texture buffer of its
// own).
constexpr int EFFECT_LOAD_MODE_OTHER = 4;

// Registers the items of `data` (a resource package of dataSize bytes) under the entries of the
// list text: each a letter naming the registry and a number; item i belongs to entry i.
bool EffectSystemLoadItems(const char* list, void* data, uint32_t dataSize, int mode);
