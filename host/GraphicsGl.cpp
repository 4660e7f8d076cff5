/*
 * Expands the function list into two constant tables of the same shape, one of plain driver
 * addresses and one of counting wrappers. Switching copies a whole table over the one callers use,
 * so call sites stay the same in either mode.
 */
#include "host/GraphicsGl.h"

namespace host {

namespace {

uint64_t gCounts[GFX_CALL_KINDS] = {};

// One counting entry per driver function: counts the call by kind and passes it on.
template <auto Function, GfxCallKind Kind>
struct Counted;
// Matching the function's pointer type recovers its result and argument types, so each wrapper has
// exactly the signature its table member expects.
template <typename R, typename... A, R (*Function)(A...), GfxCallKind Kind>
struct Counted<Function, Kind> {
  static R Call(A... arguments) {
    ++gCounts[Kind];
    return Function(arguments...);
  }
};

const GlTable kDriver = {
#define GFX_GL_DRIVER(member, function, kind) &::function,
    GFX_GL_FUNCTIONS(GFX_GL_DRIVER)
#undef GFX_GL_DRIVER
};

const GlTable kCounting = {
#define GFX_GL_COUNTING(member, function, kind) &Counted<&::function, kind>::Call,
    GFX_GL_FUNCTIONS(GFX_GL_COUNTING)
#undef GFX_GL_COUNTING
};

}  // namespace

GlTable gl = kDriver;

// Switching in either direction clears the counts, so read them before turning counting off.
void GfxCountDriverCalls(bool on) {
  gl = on ? kCounting : kDriver;
  for (uint64_t& count : gCounts) count = 0;
}

GfxCallCounts GfxDriverCallCounts() {
  GfxCallCounts counts{};
  for (uint32_t kind = 0; kind < GFX_CALL_KINDS; ++kind) counts.byKind[kind] = gCounts[kind];
  return counts;
}

uint64_t GfxCallCounts::Total() const {
  uint64_t total = 0;
  for (uint64_t count : byKind) total += count;
  return total;
}

}  // namespace host
