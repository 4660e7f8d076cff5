// Model files: kinds, binding and readers.
#include "high/model/MdlFile.h"

#include <cstdio>
#include <cstring>

#include "high/model/MdlJointBound.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr char SOURCE[] = "high/MdlFile";

// The bound mark in header bytes 4-15: a tag, the size and a check word tied to the file's
// address, so that bytes that merely look like a mark in a freshly loaded file do not pass.
constexpr uint32_t BOUND_TAG = 0x444E4942;  // "BIND"
constexpr uint32_t MARK_OFFSET = 4;

uint32_t MarkCheck(const void* file, uint32_t size) {
  const auto address = reinterpret_cast<uintptr_t>(file);
  uint64_t x = (static_cast<uint64_t>(address) ^ 0x9E3779B97F4A7C15ull) + size;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<uint32_t>(x ^ (x >> 32));
}

// A damaged model file is refused, and the debug log says which check it failed: the assertion
// hook is silent, and the model's owner only sees that it has no model.
bool Refuse(const char* what, int line) {
  char text[160];
  std::snprintf(text, sizeof text, "model file refused: %s (check at line %d)", what, line);
  WinDebugLog(text);
  KernelAssert(false, what, SOURCE, line);
  return false;
}

// A stream of count records of `stride` bytes at `offset`: absent (0) or inside the file behind
// its header. Nothing may start in the header: binding writes its mark there after the checks.
bool StreamFits(uint32_t offset, uint32_t stride, uint32_t count, uint32_t size, uint32_t headerBytes) {
  return offset == 0 ||
         (offset >= headerBytes && static_cast<uint64_t>(offset) + static_cast<uint64_t>(stride) * count <= size);
}

// A region behind the model header and inside the file.
bool RegionFits(int64_t offset, uint64_t bytes, uint32_t size) {
  return offset >= MDL_HEADER_BYTES && static_cast<uint64_t>(offset) + bytes <= size;
}

// Refused when it is already bound or too short for its header and records.
bool OpenFile(const uint8_t* f, uint32_t size, uint32_t kind, uint32_t headerBytes, uint32_t partBytes) {
  if (f == nullptr || size < headerBytes) return Refuse("file holds its header", __LINE__);
  if (MdlGetKind(f, size) != kind) return Refuse("tag of the kind", __LINE__);
  if (MdlBoundSize(f) != 0) return Refuse("file bound once", __LINE__);
  if (headerBytes + static_cast<uint64_t>(partBytes) * f[0x10] > size) return Refuse("part records inside the file", __LINE__);
  return true;
}

// A file bound here is new: whatever was kept for an earlier file at its address is forgotten.
void Mark(uint8_t* f, uint32_t size) {
  MdlForgetJointBound(f);
  WriteU32LE(f + MARK_OFFSET, BOUND_TAG);
  WriteU32LE(f + MARK_OFFSET + 4, size);
  WriteU32LE(f + MARK_OFFSET + 8, MarkCheck(f, size));
}

// The joint block: its header and four tables inside the file, joint indices in range, and
// every parent listed before its children in the order table.
// A model has at least one joint, and its reference joint is one of them: the light search, the
// shadow and the texture scrolls read that joint's world matrix.
bool CheckJoints(const uint8_t* f, uint32_t size) {
  const uint32_t joints = f[0x11];
  if (joints == 0) return Refuse("a model has joints", __LINE__);
  if (f[0x13] >= joints) return Refuse("reference joint below the joint count", __LINE__);
  const uint32_t block = ReadU32LE(f + 0x1C);
  if (block == 0 || !RegionFits(block, 16, size)) return Refuse("joint block inside the file", __LINE__);
  const uint64_t lengths[4] = {joints, joints, joints, static_cast<uint64_t>(joints) * MDL_JOINT_RECORD_BYTES};
  for (int i = 0; i < 4; ++i) {
    const int64_t start = static_cast<int64_t>(block) + ReadI32LE(f + block + 4 * i);
    if (!RegionFits(start, lengths[i], size)) return Refuse("joint tables inside the file", __LINE__);
  }
  const uint8_t* parents = f + block + ReadI32LE(f + block);
  const uint8_t* order = f + block + ReadI32LE(f + block + 4);
  bool seen[256] = {};
  for (uint32_t j = 0; j < joints; ++j) {
    if (order[j] >= joints) return Refuse("order table names joints", __LINE__);
    if (parents[j] != 0xFF && (parents[j] >= joints || !seen[parents[j]])) {
      return Refuse("parents before their children", __LINE__);
    }
    seen[order[j]] = true;
  }
  return true;
}

// The joints that move a skinned vertex: those of its non-zero weights (a flag word without
// weights means the first joint alone). Joint bytes are four times the index.
bool SkinFits(const uint8_t* skin, const uint8_t* flags, uint32_t vertices, uint32_t joints) {
  for (uint32_t v = 0; v < vertices; ++v) {
    const uint32_t word = ReadU16LE(flags + 2 * v) & 0x7FFF;
    for (int k = 0; k < 3; ++k) {
      const bool used = word == 0 ? k == 0 : ((word >> (5 * k)) & 31) != 0;
      if (used && (skin[4 * v + 1 + k] >> 2) >= joints) return false;
    }
  }
  return true;
}

bool CheckSkinnedMaterial(const uint8_t* f, uint32_t size, uint32_t at, bool efm) {
  const uint8_t* m = f + at;
  const uint32_t vertices = ReadU16LE(m);
  const uint32_t positions = ReadU32LE(m + MDL_MAT_POSITIONS);
  const uint32_t skin = ReadU32LE(m + MDL_MAT_SKIN);
  const uint32_t flags = ReadU32LE(m + MDL_MAT_FLAGS);
  const uint32_t h = MDL_HEADER_BYTES;
  const bool fits = StreamFits(positions, MDL_POSITION_BYTES, vertices, size, h) &&
                    StreamFits(ReadU32LE(m + MDL_MAT_NORMALS), MDL_NORMAL_BYTES, vertices, size, h) &&
                    StreamFits(ReadU32LE(m + MDL_MAT_UVS), MDL_UV_BYTES, vertices, size, h) &&
                    StreamFits(skin, MDL_SKIN_BYTES, vertices, size, h) && StreamFits(flags, MDL_FLAG_BYTES, vertices, size, h) &&
                    (!efm || StreamFits(ReadU32LE(m + MDL_MAT_COLORS), MDL_COLOR_BYTES, vertices, size, h));
  if (!fits) return Refuse("material streams inside the file", __LINE__);
  if (vertices == 0) return true;
  if (positions == 0 || skin == 0 || flags == 0) return Refuse("positions, skin and flags of a material", __LINE__);
  if (!SkinFits(f + skin, f + flags, vertices, f[0x11])) return Refuse("skin joints below the joint count", __LINE__);
  return true;
}

bool CheckScmMaterial(const uint8_t* f, uint32_t size, uint32_t at) {
  const uint8_t* m = f + at;
  const uint32_t vertices = ReadU16LE(m);
  const uint32_t positions = ReadU32LE(m + MDL_MAT_POSITIONS);
  const uint32_t colors = ReadU32LE(m + MDL_MAT_COLORS);
  const uint32_t h = MDL_HEADER_BYTES;
  const bool fits = StreamFits(positions, MDL_POSITION_BYTES, vertices, size, h) &&
                    StreamFits(ReadU32LE(m + MDL_MAT_NORMALS), MDL_NORMAL_BYTES, vertices, size, h) &&
                    StreamFits(ReadU32LE(m + MDL_MAT_UVS), MDL_UV_BYTES, vertices, size, h) &&
                    StreamFits(colors, MDL_COLOR_BYTES, vertices, size, h);
  if (!fits) return Refuse("material streams inside the file", __LINE__);
  if (vertices != 0 && (positions == 0 || colors == 0)) return Refuse("positions and colours of a material", __LINE__);
  return true;
}

bool BindModel(void* file, uint32_t size, uint32_t kind) {
  auto* f = static_cast<uint8_t*>(file);
  if (!OpenFile(f, size, kind, MDL_HEADER_BYTES, MDL_PART_BYTES) || !CheckJoints(f, size)) return false;
  for (int i = 0; i < f[0x10]; ++i) {
    const uint8_t* part = MdlHeader::Part(f, i);
    const uint32_t materials = part[0];
    if (materials == 0) continue;
    uint32_t at = ReadU32LE(part + 4);
    if (at == 0) return Refuse("materials of a part", __LINE__);
    if (kind != MDL_KIND_SCM) {
      if (!RegionFits(at, static_cast<uint64_t>(MDL_MATERIAL_BYTES) * materials, size)) {
        return Refuse("materials inside the file", __LINE__);
      }
      for (uint32_t m = 0; m < materials; ++m) {
        if (!CheckSkinnedMaterial(f, size, at + m * MDL_MATERIAL_BYTES, kind == MDL_KIND_EFM)) return false;
      }
      continue;
    }
    // SCM materials follow one another by their own size words.
    for (uint32_t m = 0; m < materials; ++m) {
      if (!RegionFits(at, MDL_SCM_MATERIAL_MIN_BYTES, size)) return Refuse("materials inside the file", __LINE__);
      if (!CheckScmMaterial(f, size, at)) return false;
      if (m + 1 == materials) break;
      const int32_t recordSize = ReadI32LE(f + at + MDL_MAT_SCM_SIZE);
      if (recordSize < static_cast<int32_t>(MDL_SCM_MATERIAL_MIN_BYTES)) return Refuse("material size word", __LINE__);
      const uint64_t next = static_cast<uint64_t>(at) + static_cast<uint32_t>(recordSize);
      if (next > size) return Refuse("materials inside the file", __LINE__);
      at = static_cast<uint32_t>(next);
    }
  }
  Mark(f, size);
  return true;
}

}  // namespace

uint32_t MdlGetKind(const void* file, uint32_t size) {
  if (file == nullptr || size < 4) return 0;
  static const struct {
    char tag[5];
    uint32_t kind;
  } kTags[] = {{"MOD ", MDL_KIND_MOD}, {"SCM ", MDL_KIND_SCM}, {"EFM ", MDL_KIND_EFM},
               {"MRP ", MDL_KIND_MRP}, {"MCV ", MDL_KIND_MCV}, {"SHW ", MDL_KIND_SHW}};
  for (const auto& entry : kTags) {
    if (std::memcmp(file, entry.tag, 4) == 0) return entry.kind;
  }
  return 0;
}

bool MdlRelocMod(void* file, uint32_t size) { return BindModel(file, size, MDL_KIND_MOD); }
bool MdlRelocEfm(void* file, uint32_t size) { return BindModel(file, size, MDL_KIND_EFM); }
bool MdlRelocScm(void* file, uint32_t size) { return BindModel(file, size, MDL_KIND_SCM); }

bool MdlRelocShw(void* file, uint32_t size) {
  auto* f = static_cast<uint8_t*>(file);
  if (!OpenFile(f, size, MDL_KIND_SHW, MDL_SHW_HEADER_BYTES, MDL_SHW_PART_BYTES)) return false;
  for (int i = 0; i < f[0x10]; ++i) {
    const uint8_t* part = MdlHeader::ShwPart(f, i);
    const int vertices = ReadI16LE(part);
    const int triangles = ReadI16LE(part + 2);
    if (vertices < 0 || triangles < 0) return Refuse("shadow counts not negative", __LINE__);
    const uint32_t list = ReadU32LE(part + 0x10);
    const uint32_t positions = ReadU32LE(part + 0x18);
    const uint32_t joints = ReadU32LE(part + 0x1C);
    const uint32_t h = MDL_SHW_HEADER_BYTES;
    if (!StreamFits(list, MDL_SHW_TRIANGLE_BYTES, triangles, size, h) ||
        !StreamFits(positions, MDL_SHW_POSITION_BYTES, vertices, size, h) || !StreamFits(joints, 1, vertices, size, h)) {
      return Refuse("shadow streams inside the file", __LINE__);
    }
    if ((triangles > 0 && list == 0) || (vertices > 0 && (positions == 0 || joints == 0))) {
      return Refuse("shadow streams present", __LINE__);
    }
    for (int t = 0; t < triangles; ++t) {
      for (int k = 0; k < 3; ++k) {
        const int32_t index = ReadI32LE(f + list + MDL_SHW_TRIANGLE_BYTES * t + 4 * k);
        if (index < 0 || index >= vertices) return Refuse("shadow triangles name vertices", __LINE__);
      }
    }
  }
  Mark(f, size);
  return true;
}

uint32_t MdlBoundSize(const void* file) {
  if (file == nullptr) return 0;
  const auto* f = static_cast<const uint8_t*>(file);
  const uint32_t size = ReadU32LE(f + MARK_OFFSET + 4);
  if (ReadU32LE(f + MARK_OFFSET) != BOUND_TAG || ReadU32LE(f + MARK_OFFSET + 8) != MarkCheck(f, size)) return 0;
  return size;
}

uint8_t* MdlResolve(uint8_t* file, uint32_t offset) { return offset == 0 ? nullptr : file + offset; }

MdlJointTables MdlGetJointTables(uint8_t* file) {
  if (MdlHeader::JointCount(file) == 0) return MdlJointTables{};
  const uint8_t* block = file + ReadU32LE(file + 0x1C);
  return MdlJointTables{block + ReadI32LE(block), block + ReadI32LE(block + 4), block + ReadI32LE(block + 8),
                        block + ReadI32LE(block + 12)};
}

int MdlShwJointLimit(uint8_t* file) {
  int limit = 0;
  for (int i = 0; i < file[0x10]; ++i) {
    const uint8_t* part = MdlHeader::ShwPart(file, i);
    const uint8_t* joints = MdlResolve(file, ReadU32LE(part + 0x1C));
    for (int v = 0; v < ReadI16LE(part); ++v) {
      if (joints[v] + 1 > limit) limit = joints[v] + 1;
    }
  }
  return limit;
}
