#pragma once
// Bounds of a skinned model's vertices per joint, for culling a model before it is skinned.
//
// Each joint has a sphere around the bind-pose positions of the vertices that give it a weight.
// A vertex whose weights sum to full is skinned to a weighted mean of its joints' moves, so it
// lies in the convex hull of the moved spheres; a vertex whose weights sum below full is pulled
// toward the origin as well (the skinned sum starts from zero), so a file with such vertices
// adds the origin to that hull. A file whose weights sum above full anywhere, or that names a
// joint beyond its joint count, has no usable bound.
//
// The bounds depend on the model file's bytes only, so they are kept per file, computed on the
// first draw that asks for them. A file is bound once per load: binding a file forgets whatever
// was kept for its address (a new file may lie where an old one was), and whoever moves a
// file's vertices in place forgets its bounds too. Kept in a fixed table: nothing is allocated.
#include <cstdint>

#include "low/Vu0.h"

class CModel;

// Skinning reads its matrix by the joint byte divided by four: at most 64 joints.
constexpr int MDL_BOUND_JOINTS = 64;

struct SMdlJointBound {
  bool usable;           // false: the file's weights allow no bound
  bool withOrigin;       // some vertex's weights sum below full
  uint8_t jointCount;    // spheres in use: joints 0 .. jointCount - 1
  // Centre x, y, z in the bind pose and radius w; a radius below 0 for a joint no vertex weighs.
  FVECTOR spheres[MDL_BOUND_JOINTS];
};

// The bounds of the model's file (MOD or EFM), computed when not kept yet; null for another kind,
// or when the table is full of files that this frame has used already.
const SMdlJointBound* MdlGetJointBound(const CModel& model, int32_t frame);
// Forgets what is kept for the file at that address.
void MdlForgetJointBound(const void* file);
