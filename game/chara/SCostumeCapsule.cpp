/*
 * Packs the constant capsules into byte records for cloth collision: a shape holds the geometry,
 * and an entry ties a shape number to a bone.
 */
#include "game/chara/SCostumeCapsule.h"

#include <algorithm>

#include "low/LittleEndian.h"

void WriteCostumeCapsule(uint8_t* shape, const SCostumeCapsule& capsule) {
  // Cleared first because the writes below leave gaps, such as bytes 1 to 15, that would keep old
  // data.
  std::fill(shape, shape + CNS_COLLISION_SHAPE_BYTES, 0);
  shape[0] = 4;
  for (int i = 0; i < 3; ++i) {
    WriteF32LE(shape + 16 + 4 * i, capsule.a[i]);
    WriteF32LE(shape + 32 + 4 * i, capsule.b[i]);
  }
  WriteF32LE(shape + 28, 1.0f);
  WriteF32LE(shape + 44, 1.0f);
  WriteF32LE(shape + 48, capsule.radius);
}

void SetCostumeCapsules(uint8_t (*shapes)[CNS_COLLISION_SHAPE_BYTES], uint8_t (*entries)[CNS_COLLISION_ENTRY_BYTES]) {
  for (int n = 0; n < COSTUME_CAPSULES; ++n) {
    WriteCostumeCapsule(shapes[n], kCostumeCapsules[n]);
    entries[n][0] = CNS_COLLISION_ACTIVE;
    entries[n][1] = kCostumeCapsules[n].bone;
    WriteU16LE(&entries[n][2], static_cast<uint16_t>(n));
  }
}

void SetCostumeBackCapsule(uint8_t* shape, uint8_t* entry) {
  WriteCostumeCapsule(shape, kCostumeBackCapsule);
  // The active byte and shape number stay as they were, so SetCostumeCapsules must have filled the
  // entry before.
  entry[1] = kCostumeBackCapsule.bone;
}
