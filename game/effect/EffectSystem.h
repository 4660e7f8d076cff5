#pragma once
// The game's effect system: it prepares the engine's effect registries and heap for a mission or a
// cutscene, loads effect packages into them, lowers the purge counters once a frame and releases
// everything at the end.
//
// Effect package: a resource package with two items. Item 0 is a text list of lines "tag number"
// (the tag's first letter names the registry; a word starting with "#" ends the list); item 1 is
// a package of data items: the k-th line takes the k-th data item ("M" takes two: the model and
// its texture package). A line whose item is missing passes nothing to its registry.
//   A texture animations   C curves   E effects   G generators   M effect models
//   P particle parameters  T effect textures   V values
#include <cstdint>

// Load modes: 0 the common package of a mission or cutscene (its textures go through the effect
// texture buffer), 1 player weapons and forms, 2 enemies and stage objects, 3 the room's package,
// 4 any other.
enum : int {
  EFFECT_LOAD_MODE_COMMON = 0,
  EFFECT_LOAD_MODE_PLAYER = 1,
  EFFECT_LOAD_MODE_ENEMY = 2,
  EFFECT_LOAD_MODE_ROOM = 3,
  EFFECT_LOAD_MODE_OTHER = 4,
};

// The sizes of the effect texture buffer's two textures.
constexpr int EFFECT_TEXBUF_FIRST = 16;
constexpr int EFFECT_TEXBUF_SECOND = 32;

// Builds the effect heap (a failure is reported and otherwise ignored) and empties every registry
// and purge counter. Returns true.
bool EffectSystemInit();
// Releases the texture buffer, empties the registries and gives the effect heap back. Every
// effect work must be gone.
void EffectSystemTerm();
// Once a frame: each purge counter above 0 goes down by 1.
void EffectSystemUpdate();
// Purges the works of an effect kind (0 particles, 1 effects, 2 generators, 3 values): each ends
// itself on its next frame during this frame and the next.
void EffectSystemPurge(int kind);

// A package of `size` bytes: item 0 the list, item 1 the data. False, reported, when the package
// has fewer than two items, or the list is not a text inside its item.
bool EffectSystemLoadPack(void* package, uint32_t size, int mode);
// Registers the items of `data` (a resource package of dataSize bytes) under the lines of the list
// (a NUL-terminated text). Mode 0 returns whether the texture buffer was uploaded, other modes
// whether the list was read to its end; a mode above 4 is reported, loaded as mode 4, and false.
bool EffectSystemLoadItems(const char* list, void* data, uint32_t dataSize, int mode);
