/*
 * Creates the effects a room lists, reading each record field by field, building its matrix and
 * handing that to CEffectBase::Create. The three texture calls pass straight on to the shared
 * gEffectTextureMgr.
 */
#include "game/effect/StgEfc.h"

#include <cstddef>

#include "high/effect/CEffectBase.h"
#include "high/effect/CTextureMgr.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"

namespace {

constexpr const char* kSource = "game/StgEfc";

FVECTOR ReadVector(const uint8_t* at, float w) {
  return FVECTOR{ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8), w};
}

}  // namespace

int StgEfcCreateAll(const void* list, uint32_t size) {
  if (list == nullptr || size < STG_EFC_HEADER_BYTES) return 0;
  const auto* bytes = static_cast<const uint8_t*>(list);
  uint32_t count = ReadU16LE(bytes + 6);
  // Counts the whole records that fit: a list of 100 bytes leaves 84 after the header, so 2, and a
  // larger stored count is cut to that.
  const uint32_t room = (size - STG_EFC_HEADER_BYTES) / sizeof(SStgEfc);
  if (count > room) count = room;
  int made = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = bytes + STG_EFC_HEADER_BYTES + i * sizeof(SStgEfc);
    const int kind = ReadI16LE(r + offsetof(SStgEfc, kind));
    const int no = ReadU16LE(r + offsetof(SStgEfc, no));
    FVECTOR angles = ReadVector(r + offsetof(SStgEfc, rotation), 0.0f);
    for (int axis = 0; axis < 3; ++axis) angles[axis] *= EFFECT_RAD_PER_DEGREE;
    const FVECTOR position = ReadVector(r + offsetof(SStgEfc, position), 0.0f);
    const FVECTOR scale = ReadVector(r + offsetof(SStgEfc, scale), 1.0f);
    FMATRIX m;
    Vu0UnitMatrix(&m);
    Vu0RotMatrix(&m, &m, &angles);
    Vu0TransMatrix(&m, &m, &position);
    Vu0ScaleMatrix(&m, &m, &scale);
    // A kind outside 0 to 3 skips this record alone; the loop goes on with the next.
    if (!KernelAssert(kind >= EFFECT_KIND_PARTICLE && kind <= EFFECT_KIND_VALUE, "false", kSource, __LINE__)) continue;
    // A null result is not counted, so the return value can be lower than the record count.
    if (CEffectBase::Create(kind, no, &m, STG_EFC_RATE_BIT) != nullptr) ++made;
  }
  return made;
}

bool StgEfcInitTexture() {
  gEffectTextureMgr.Clear();
  return true;
}

void StgEfcResetTexture() { gEffectTextureMgr.Reset(); }

void StgEfcReleaseTexture() { gEffectTextureMgr.FreeResident(); }
