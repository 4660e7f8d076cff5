#pragma once
// What the model draw and the skinning kernels share, inside gs: the streams a batch of vertices
// is skinned from and the batch it is skinned into, the lit vertex writer, and the kernels this
// processor runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gs/GsLayer.h"
#include "gs/GsSkinQueue.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/LittleEndian.h"
#include "low/Prefetch.h"

namespace gsskin {

// Texture coordinates in texture widths from a material's 12-bit stream and offset of a buffer.
struct TexCoordStream {
  explicit TexCoordStream(const SMdlMaterialBuffer& in) : stream(in.uvs), u(in.uvRecord.u), v(in.uvRecord.v) {}
  TexCoordStream(const uint8_t* uvs, int32_t uOffset, int32_t vOffset) : stream(uvs), u(uOffset), v(vOffset) {}

  [[gnu::always_inline]] void At(uint32_t vertex, float* s, float* t) const {
    if (stream == nullptr) {
      *s = *t = 0.0f;
      return;
    }
    const uint8_t* uv = stream + MDL_UV_BYTES * vertex;
    *s = static_cast<float>(ReadI16LE(uv) + u) / 4096.0f;
    *t = static_cast<float>(ReadI16LE(uv + 2) + v) / 4096.0f;
  }

  const uint8_t* stream;
  int32_t u, v;
};

// Four floats in one register: the skinning sums run over the four lanes of a matrix row at once.
// Every lane takes the same operations in the same order as one float would, so the results are
// those of the plain arithmetic to the bit.
using Lanes = float __attribute__((vector_size(16)));

// A 56-byte lit vertex from the four lanes of the position and of the normal (the fourth lane
// of each is overwritten by what follows it), the colours and the first texture coordinates.
[[gnu::always_inline]] inline void WriteLitVertex(uint8_t* out, const Lanes& position, const Lanes& normal, uint32_t diffuse,
                                                  uint32_t specular, float u, float v) {
  static_assert(offsetof(GsVertexLit, nx) == 12 && offsetof(GsVertexLit, diffuse) == 24 && offsetof(GsVertexLit, u0) == 32);
  constexpr Lanes kZero = {0.0f, 0.0f, 0.0f, 0.0f};
  std::memcpy(out, &position, sizeof position);
  std::memcpy(out + offsetof(GsVertexLit, nx), &normal, sizeof normal);
  const uint32_t colours[2] = {diffuse, specular};
  std::memcpy(out + offsetof(GsVertexLit, diffuse), colours, sizeof colours);
  const float first[2] = {u, v};
  std::memcpy(out + offsetof(GsVertexLit, u0), first, sizeof first);
  std::memcpy(out + offsetof(GsVertexLit, u1), &kZero, sizeof kZero);
}

// Vertices converted together: their unit normals come from independent Newton steps, four at a
// time.
constexpr uint32_t BATCH = 32;

[[gnu::always_inline]] inline void ReadVector(const uint8_t* stream, uint32_t v, float out[3]) {
  if (stream == nullptr) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const uint8_t* p = stream + 12 * v;
  out[0] = ReadF32LE(p);
  out[1] = ReadF32LE(p + 4);
  out[2] = ReadF32LE(p + 8);
}

// A batch of skinned vertices: positions and unit normals (fourth lanes unused) and the strip
// flags, bit i for vertex i, read with the skin weights.
static_assert(BATCH == 32, "one strip bit a vertex of the batch");
struct SkinnedBatch {
  Lanes positions[BATCH];
  Lanes normals[BATCH];
  uint32_t strips;
};

// Vertices first.. first + count - 1 skinned into the batch.
using SkinBatchFunction = void (*)(const GsSkinStreams& in, uint32_t first, uint32_t count, SkinnedBatch* out);

// Skinning and writing the common material at once, where this processor has it.
using SkinWritePlainFunction = uint32_t (*)(const GsSkinStreams& in, const TexCoordStream& coords, uint32_t first, uint32_t count,
                                            uint8_t* out, uint32_t diffuse, uint32_t specular, SkinnedBatch* rest);

// Lit vertices whose colours are the part's alone and whose coordinates come from their stream:
// vertices i.. i + span - 1 of the batch of material vertex `first` on, written side by side from
// `out`. A call of its own, so that the loop keeps what it needs in registers.
[[gnu::noinline]] inline void WriteLitSpan(uint8_t* out, const SkinnedBatch& batch, uint32_t i, uint32_t span, uint32_t first,
                                           const TexCoordStream& coordStream, uint32_t diffuse, uint32_t specular) {
  const TexCoordStream coords = coordStream;
  for (const uint32_t end = i + span; i < end; ++i, out += sizeof(GsVertexLit)) {
    float u, t;
    coords.At(first + i, &u, &t);
    WriteLitVertex(out, batch.positions[i], batch.normals[i], diffuse, specular, u, t);
  }
}

#if defined(__x86_64__)
// The strip flags of vertices first.. first + count - 1, bit i for vertex first + i: eight at a
// time the flag words' top bits, kept by a signed narrowing to bytes, gathered at once.
[[gnu::always_inline]] inline uint32_t StripBits(const uint8_t* flags, uint32_t first, uint32_t count) {
  static_assert(MDL_FLAG_BYTES == 2);
  uint32_t strips = 0;
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + MDL_FLAG_BYTES * (first + i)));
    strips |= (static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(words, _mm_setzero_si128()))) & 0xFF) << i;
  }
  for (; i < count; ++i) strips |= (ReadU16LE(flags + MDL_FLAG_BYTES * (first + i)) >> 15) << i;
  return strips;
}
#endif

// The streams of a material's vertices next.. next + BATCH - 1 (those it has) asked into the
// cache while the batch before them is converted; only their strip flags when the workers skin
// them, as the draw reads nothing else of them.
[[gnu::always_inline]] inline void PrefetchBatch(const GsSkinStreams& in, const uint8_t* uvs, uint32_t next, uint32_t vertexCount,
                                                 bool flagsOnly = false) {
  if (next >= vertexCount) return;
  const uint32_t n = std::min(BATCH, vertexCount - next);
  if (flagsOnly) {
    PrefetchBytes(in.flags + MDL_FLAG_BYTES * next, MDL_FLAG_BYTES * n);
    return;
  }
  PrefetchBytes(in.positions + 12 * next, 12 * n);
  if (in.normals != nullptr) PrefetchBytes(in.normals + 12 * next, 12 * n);
  PrefetchBytes(in.joints + MDL_SKIN_BYTES * next, MDL_SKIN_BYTES * n);
  PrefetchBytes(in.flags + MDL_FLAG_BYTES * next, MDL_FLAG_BYTES * n);
  if (uvs != nullptr) PrefetchBytes(uvs + MDL_UV_BYTES * next, MDL_UV_BYTES * n);
}

// The kernels of this processor, chosen once: the eight-lane ones where it has them and no test
// turned them off, else the four-lane ones every processor has.
SkinBatchFunction ChosenSkinBatch();
// Null where the processor has no such kernel: the material is then skinned a batch at a time and
// written by the draw.
SkinWritePlainFunction ChosenSkinWritePlain();

#if defined(__x86_64__)
// A queued job, skinned and written a batch at a time from its first vertex, as the draw would
// have written each batch in place.
void RunSkinJob(const GsSkinJob& job);
#endif

}  // namespace gsskin
