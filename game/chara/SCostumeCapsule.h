#pragma once
// The collision capsules of the costume chain that the characters share: the cloth of the coat is
// pushed out of six capsules on the form bones, or, for the costumes that wear it, out of one
// capsule across the back in place of the first.
#include <cstdint>

#include "high/motion/CCnsChain.h"

// One capsule: the bone it follows, its two ends and its radius.
struct SCostumeCapsule {
  uint8_t bone;
  float a[3];
  float b[3];
  float radius;
};

constexpr int COSTUME_CAPSULES = 6;
inline constexpr SCostumeCapsule kCostumeCapsules[COSTUME_CAPSULES] = {
    {3, {0.0f, 20.0f, 10.0f}, {0.0f, -40.0f, 10.0f}, 15.0f}, {2, {0.0f, -5.0f, 0.0f}, {0.0f, -15.0f, 0.0f}, 18.0f},
    {15, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 10.0f},   {16, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 10.0f},
    {19, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 10.0f},   {20, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, 10.0f},
};
inline constexpr SCostumeCapsule kCostumeBackCapsule = {3, {-30.0f, 5.0f, -5.0f}, {30.0f, 5.0f, -5.0f}, 20.0f};

// The capsule's shape record (kind 4).
void WriteCostumeCapsule(uint8_t* shape, const SCostumeCapsule& capsule);
// The six shapes with their entries: active, the bone, the capsule's number.
void SetCostumeCapsules(uint8_t (*shapes)[CNS_COLLISION_SHAPE_BYTES], uint8_t (*entries)[CNS_COLLISION_ENTRY_BYTES]);
// The capsule across the back in place of the first (its shape and its bone).
void SetCostumeBackCapsule(uint8_t* shape, uint8_t* entry);
