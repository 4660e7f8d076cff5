#include "high/model/MdlJointBound.h"

#include <cmath>

#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/LittleEndian.h"

namespace {

// Files whose bounds are kept at once: the models of a room, with room to spare. The files and
// the frames that asked for them last stand in arrays of their own, apart from the bounds (a
// kilobyte an entry): a look-up walks a few lines of addresses, not a line an entry.
constexpr int ENTRIES = 64;
SMdlJointBound gEntries[ENTRIES];
const uint8_t* gFiles[ENTRIES];  // null: the entry is free
int32_t gLastUse[ENTRIES];

// The joints that weigh one vertex and whether its weights sum below or above full: the draw's
// reading of the flag word (three 5-bit weights, a word of 0 meaning full on the first joint)
// and of the skin record's bytes 1-3 (joint byte / 4).
struct VertexWeights {
  int joints[3];
  int count;
  int sum;

  VertexWeights(const uint8_t* skin, uint32_t word) : joints{}, count(0), sum(0) {
    uint32_t weights = word & 0x7FFF;
    if (weights == 0) weights = 31;
    for (int k = 0; k < 3; ++k) {
      const uint32_t w = weights >> (5 * k) & 31;
      if (w == 0) continue;
      joints[count++] = skin[1 + k] >> 2;
      sum += static_cast<int>(w);
    }
  }
};

// Calls visit(joint, x, y, z) for every joint weight of every vertex the draw skins (a material
// without its position, skin or flag stream is not drawn); false when the file allows no bound.
template <class Visit>
bool EachWeight(const CModel& model, bool* withOrigin, Visit visit) {
  for (int i = 0; i < model.GetPartNum(); ++i) {
    const SMdlPart& part = *model.GetPart(i);
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& file = mat.Buffer(0);
      if (mat.filePositions == nullptr || file.skin == nullptr || file.flags == nullptr) continue;
      for (uint32_t v = 0; v < mat.vertexCount; ++v) {
        const uint8_t* at = mat.filePositions + MDL_POSITION_BYTES * v;
        const float x = ReadF32LE(at), y = ReadF32LE(at + 4), z = ReadF32LE(at + 8);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
        const VertexWeights weights(file.skin + MDL_SKIN_BYTES * v, ReadU16LE(file.flags + MDL_FLAG_BYTES * v));
        if (weights.sum > 31) return false;  // pushed beyond its joints' moves
        if (weights.sum < 31) *withOrigin = true;
        for (int k = 0; k < weights.count; ++k) {
          if (weights.joints[k] >= model.GetJointNum()) return false;
          visit(weights.joints[k], x, y, z);
        }
      }
    }
  }
  return true;
}

// Spheres around each joint's vertices: centred on their box, reaching the farthest of them,
// grown a little against rounding.
void Compute(const CModel& model, SMdlJointBound* entry) {
  float low[MDL_BOUND_JOINTS][3], high[MDL_BOUND_JOINTS][3];
  bool weighed[MDL_BOUND_JOINTS] = {};
  entry->withOrigin = false;
  entry->usable = EachWeight(model, &entry->withOrigin, [&](int j, float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
      low[j][c] = weighed[j] ? std::fmin(low[j][c], p[c]) : p[c];
      high[j][c] = weighed[j] ? std::fmax(high[j][c], p[c]) : p[c];
    }
    weighed[j] = true;
  });
  entry->jointCount = 0;
  if (!entry->usable) return;
  float radius[MDL_BOUND_JOINTS] = {};
  for (int j = 0; j < MDL_BOUND_JOINTS; ++j) {
    FVECTOR& s = entry->spheres[j];
    if (!weighed[j]) {
      s = FVECTOR{0.0f, 0.0f, 0.0f, -1.0f};
      continue;
    }
    s = FVECTOR{(low[j][0] + high[j][0]) * 0.5f, (low[j][1] + high[j][1]) * 0.5f, (low[j][2] + high[j][2]) * 0.5f, 0.0f};
    entry->jointCount = static_cast<uint8_t>(j + 1);
  }
  EachWeight(model, &entry->withOrigin, [&](int j, float x, float y, float z) {
    const FVECTOR& s = entry->spheres[j];
    const double dx = x - s.x, dy = y - s.y, dz = z - s.z;
    radius[j] = std::fmax(radius[j], static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
  });
  for (int j = 0; j < entry->jointCount; ++j) {
    FVECTOR& s = entry->spheres[j];
    if (s.w < 0.0f) continue;
    const float reach = std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z) + radius[j];
    s.w = radius[j] + 1e-5f * reach;
  }
}

// Frame a came before frame b (the counter may wrap).
bool Older(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0; }

}  // namespace

const SMdlJointBound* MdlGetJointBound(const CModel& model, int32_t frame) {
  const uint32_t kind = model.GetKind();
  const uint8_t* file = model.GetFile();
  if ((kind != MDL_KIND_MOD && kind != MDL_KIND_EFM) || file == nullptr || model.mpParts == nullptr) return nullptr;
  for (int i = 0; i < ENTRIES; ++i) {
    if (gFiles[i] == file) {
      gLastUse[i] = frame;
      return &gEntries[i];
    }
  }
  // A free entry first, else the one asked for longest ago, but never one of this frame's.
  int spare = -1;
  for (int i = 0; i < ENTRIES; ++i) {
    if (gFiles[i] == nullptr) {
      spare = i;
      break;
    }
    if (gLastUse[i] != frame && (spare < 0 || Older(gLastUse[i], gLastUse[spare]))) spare = i;
  }
  if (spare < 0) return nullptr;
  gFiles[spare] = file;
  gLastUse[spare] = frame;
  Compute(model, &gEntries[spare]);
  return &gEntries[spare];
}

void MdlForgetJointBound(const void* file) {
  for (const uint8_t*& kept : gFiles) {
    if (kept == file) kept = nullptr;
  }
}
