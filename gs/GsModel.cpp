#include "gs/GsModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModelBound.h"
#include "gs/GsSkinQueue.h"
#include "gs/GsState.h"
#include "high/model/CModel.h"
#include "high/model/CShadowModel.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/KernelProbe.h"
#include "low/LittleEndian.h"
#include "low/Prefetch.h"

namespace {

// Draw kind -> draw layer; 27 draws nothing.
constexpr int kKindLayers[16] = {10, 1, 2, 2, 10, 12, 13, 18, 17, 20, 21, 11, 7, 15, 21, GS_LAYER_NONE};
constexpr int LAYER_SCREEN_TEXTURE = 11;
constexpr int LAYER_SCREEN_TEXTURE_FIRST = 9;  // the first screen-texture list
constexpr int LAYER_FRONT = 21;
constexpr int LAYER_SHADOW = 5;
constexpr uint32_t STRIP_FLAG = 0x8000;
constexpr uint32_t PRIMITIVE_TRIANGLES = 3;
constexpr uint32_t DEPTH_TEST_ON = 1u << 16;
constexpr uint32_t SHADOW_PRIMITIVE = 0x14B;   // triangles
constexpr uint32_t SHADOW_DEPTH_TEST = DEPTH_TEST_ON | 2u << 17;  // greater-or-equal
constexpr float SHADOW_LIFT = 2.0f;

int gModelLayer = GS_LAYER_NONE;
bool gScreenSpace = false;
float gColorScale = 2.0f;
float gShadowHeight = 0.0f;
uint32_t gShadowColor = 0xFF080808;

struct StaticNode {
  StaticNode* next;
  CModel* model;
  int kind;
  uint32_t sortKey;
};
StaticNode* gStaticHead = nullptr;
StaticNode* gStaticTail = nullptr;

int Buffer() { return gGraphEnv.bufferIndex & 1; }

uint32_t Clamp255(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The blend code of a blend register word: four 2-bit selectors (A - B) x C + D.
uint32_t BlendCode(uint64_t word) {
  const uint32_t a = word & 3, b = (word >> 2) & 3, d = (word >> 6) & 3;
  if (d != 1) return '*';
  if (a == 0 && b == 1) return 'D';
  if (a == 0 && b == 2) return 'H';
  if (a == 2 && b == 0) return 'B';
  return '*';
}

// The state block of a part from its register words of the buffer.
GsStateBlock* PartState(const SMdlPart& part, int b, int layer, bool pieces) {
  GsStateBlock* s = Gs_NewStateBlock();
  if (s == nullptr) return nullptr;
  const uint64_t* regs = part.buffer[b].regs;
  s->depthWritePart = s->depthTestPart = s->primitivePart = s->blendPart = 1;
  s->depthWrite = static_cast<uint32_t>(regs[0] >> 32) & 1;
  s->depthTest = static_cast<uint32_t>(regs[1]);
  s->primitive = static_cast<uint32_t>(regs[3]);
  s->blend = BlendCode(regs[2]);
  // Semi-transparent parts write depth only when they test above 16.
  if (part.curFlags & MDL_FILE_BLEND_MASK) s->depthWrite = (part.curFlags & MDL_FILE_ALPHA_TEST16) ? 0 : 1;
  if (layer == LAYER_FRONT) {
    s->depthWrite = 1;
    s->depthTest &= ~DEPTH_TEST_ON;
  }
  if (pieces) s->primitive = (s->primitive & ~7u) | PRIMITIVE_TRIANGLES;
  return s;
}

// The texture a material samples: none in the screen-texture layer (it samples the frame copy),
// the movie texture for a picture without a colour table.
GsTextureKey MaterialTexture(const CModel& model, const SMdlMaterial& mat, int kindLayer) {
  if (mat.textureKey >= static_cast<uint32_t>(model.mTextureNum) || kindLayer == LAYER_SCREEN_TEXTURE) return 0;
  const SVramTex* record = model.mpTexRegs[mat.textureKey].texture;
  if (record == nullptr) return 0;
  return record->clutFormat >= 0 ? reinterpret_cast<GsTextureKey>(record) : 1;
}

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

// Runs of a strip: a flagged vertex starts a new strip, and the lead-in of the command adds the two
// vertices before each run. A material's strip starts afresh: its first two vertices only open it,
// so that no lead-in reaches back into the vertices of whatever was drawn before.
class RunBuilder {
 public:
  explicit RunBuilder(int layer) : layer_(layer) {}
  ~RunBuilder() { Close(); }
  // Vertex `index` of the material, queued under `handle`.
  void Add(uint32_t index, uint32_t handle, bool flagged) {
    if (flagged || index < 2) {
      Close();
    } else {
      Extend(handle);
    }
  }
  // Vertices index.. index + n - 1 of the material (n at most 32), queued under the handles from
  // `handle` on; bit k of `flags` set when vertex index + k is flagged. The vertices between two
  // that close runs extend the open run together.
  void AddSpan(uint32_t index, uint32_t handle, uint32_t flags, uint32_t n) {
    const uint64_t all = (uint64_t{1} << n) - 1;
    uint64_t closing = flags & all;
    if (index < 2) closing |= ((uint64_t{1} << (2 - index)) - 1) & all;  // a material's first two
    uint32_t first = first_;
    uint32_t count = count_;
    for (uint32_t k = 0; k < n;) {
      const uint64_t ahead = closing >> k;
      const uint32_t next = ahead == 0 ? n : k + static_cast<uint32_t>(__builtin_ctzll(ahead));
      if (next > k) {
        if (count == 0) first = handle + 4 * k;
        count += next - k;
      }
      if (next == n) break;
      if (count > 0) Gs_AddVertexRun(layer_, first, count);
      count = 0;
      k = next + 1;
    }
    first_ = first;
    count_ = count;
  }

 private:
  void Extend(uint32_t handle) {
    if (count_ == 0) first_ = handle;
    ++count_;
  }
  void Close() {
    if (count_ > 0) Gs_AddVertexRun(layer_, first_, count_);
    count_ = 0;
  }

  int layer_;
  uint32_t first_ = 0;
  uint32_t count_ = 0;
};

// The weight w / 31 of each 5-bit weight.
constexpr auto kWeights = [] {
  std::array<float, 32> weights{};
  for (int w = 0; w < 32; ++w) weights[w] = static_cast<float>(w) / 31.0f;
  return weights;
}();

// Four floats in one register: the sums below run over the four lanes of a matrix row at once.
// Every lane takes the same operations in the same order as one float would, so the results are
// those of the plain arithmetic to the bit.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes Splat(float f) { return Lanes{f, f, f, f}; }

inline Lanes Row(const FMATRIX& m, int row) {
  Lanes lanes;
  std::memcpy(&lanes, m.m[row], sizeof lanes);
  return lanes;
}

// Each weight w / 31 in all four lanes.
alignas(16) constexpr auto kWeightLanes = [] {
  std::array<Lanes, 32> lanes{};
  for (int w = 0; w < 32; ++w) {
    const float f = kWeights[static_cast<size_t>(w)];
    lanes[static_cast<size_t>(w)] = Lanes{f, f, f, f};
  }
  return lanes;
}();

// The vertex through one joint's skinning matrix, weighted, added to the sums.
struct SkinSums {
  Lanes p0, p1, p2, n0, n1, n2;
  Lanes moved, turned;

  [[gnu::always_inline]] void Add(const FMATRIX& m, const Lanes& f) {
    const Lanes r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2);
    moved += f * (p0 * r0 + p1 * r1 + p2 * r2 + Row(m, 3));
    turned += f * (n0 * r0 + n1 * r1 + n2 * r2);
  }
};

// Skinned position and normal of a MOD or EFM vertex: up to three joints by 5-bit weights (a word
// of 0 counts as 31 on the first), each adding w / 31 of the vertex through its skinning matrix,
// in joint order.
[[gnu::always_inline]] inline void Skin(const FMATRIX* skin, const uint8_t* joints, uint32_t word, const float p[3], const float n[3], Lanes* position,
                 Lanes* normal) {
  SkinSums sums{Splat(p[0]), Splat(p[1]), Splat(p[2]), Splat(n[0]), Splat(n[1]), Splat(n[2]), Splat(0.0f), Splat(0.0f)};
  uint32_t weights = word & 0x7FFF;
  if (weights == 0) weights = 31;  // the first joint alone
  if (const uint32_t w = weights & 31; w != 0) sums.Add(skin[joints[0] >> 2], kWeightLanes[w]);
  if (const uint32_t w = weights >> 5 & 31; w != 0) sums.Add(skin[joints[1] >> 2], kWeightLanes[w]);
  if (const uint32_t w = weights >> 10 & 31; w != 0) sums.Add(skin[joints[2] >> 2], kWeightLanes[w]);
  *position = sums.moved;
  *normal = sums.turned;
}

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

// The squared lengths of four normals (their fourth lanes unused), each n0 n0 + n1 n1 + n2 n2 in
// one lane.
[[gnu::always_inline]] inline Lanes SquaredLengths(const Lanes* n) {
  const Lanes xy01 = __builtin_shufflevector(n[0], n[1], 0, 4, 1, 5);
  const Lanes xy23 = __builtin_shufflevector(n[2], n[3], 0, 4, 1, 5);
  const Lanes zw01 = __builtin_shufflevector(n[0], n[1], 2, 6, 3, 7);
  const Lanes zw23 = __builtin_shufflevector(n[2], n[3], 2, 6, 3, 7);
  const Lanes x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
  const Lanes y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
  const Lanes z = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
  return x * x + y * y + z * z;
}

// The helpers below, used with eight lanes, are always inlined into the wide batch loop, so no
// call passes an eight-lane value across the plain build's calling convention; the compiler's
// note on that convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// Each lane's squared length turned into its scale to unit length, in place: the length by four
// Newton steps from a fixed first guess, then its reciprocal. The lanes go by reference: the wide
// functions hand eight lanes in, and an eight-lane value passed by value into a function built
// without AVX would change the calling convention, which clang refuses.
//
// Where every lane's squared length is below 2^126 (so a number, and twice it too) the steps go
// on twice the length, s = 2 l: each step's s / 2 + 2 h / s is (l + h / l) doubled to the bit,
// as halving and doubling are exact here (l never falls below 3 / 32) and h / (s / 2) and 2 h / s
// are the same quotient, rounded once; 1 / l is 2 / s likewise. The halving then runs beside the
// division instead of after it, which shortens the chain of dependent steps.
template <class V>
[[gnu::always_inline]] inline void ToUnitScale(V& hh) {
  const auto inRange = hh < 0x1p126f;
  bool all = true;
  for (size_t lane = 0; lane < sizeof(V) / sizeof(float); ++lane) all = all && inRange[lane] != 0;
  if (all) {
    const V twice = hh + hh;
    V s = hh / 3.0f + 3.0f;
#pragma GCC unroll 4
    for (int step = 0; step < 4; ++step) s = s * 0.5f + twice / s;
    hh = 2.0f / s;
    return;
  }
  V l = (hh / 3.0f + 3.0f) / 2.0f;
#pragma GCC unroll 4
  for (int step = 0; step < 4; ++step) l = (l + hh / l) / 2.0f;
  hh = 1.0f / l;
}

// Two sets of lanes to their scales as ToUnitScale makes them, the two chains of steps side by
// side.
template <class V>
[[gnu::always_inline]] inline void ToUnitScalePair(V& a, V& b) {
  const auto inRange = (a < 0x1p126f) & (b < 0x1p126f);
  bool all = true;
  for (size_t lane = 0; lane < sizeof(V) / sizeof(float); ++lane) all = all && inRange[lane] != 0;
  if (!all) {
    ToUnitScale(a);
    ToUnitScale(b);
    return;
  }
  const V twiceA = a + a, twiceB = b + b;
  V sA = a / 3.0f + 3.0f, sB = b / 3.0f + 3.0f;
#pragma GCC unroll 4
  for (int step = 0; step < 4; ++step) {
    sA = sA * 0.5f + twiceA / sA;
    sB = sB * 0.5f + twiceB / sB;
  }
  a = 2.0f / sA;
  b = 2.0f / sB;
}

// The batch's normals, count rounded up to four (the lanes past count zero), to unit length.
[[gnu::always_inline]] inline void UnitScales(const Lanes* normals, float* scale, uint32_t count) {
  for (uint32_t i = 0; i < count; i += 4) {
    Lanes s = SquaredLengths(&normals[i]);
    ToUnitScale(s);
    std::memcpy(&scale[i], &s, sizeof s);
  }
}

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

// Zero normals after the batch's count, up to the next multiple of four.
[[gnu::always_inline]] inline void PadNormals(Lanes* normals, uint32_t count) {
  for (uint32_t i = count; i % 4 != 0; ++i) normals[i] = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
}

void SkinBatch(const GsSkinStreams& in, uint32_t first, uint32_t count, SkinnedBatch* out) {
  uint32_t strips = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = first + i;
    const uint8_t* at = in.positions + 12 * v;
    const float p[3] = {ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8)};
    float n[3];
    ReadVector(in.normals, v, n);
    const uint32_t word = ReadU16LE(in.flags + MDL_FLAG_BYTES * v);
    strips |= (word & STRIP_FLAG) != 0 ? 1u << i : 0u;
    Skin(in.skin, in.joints + MDL_SKIN_BYTES * v + 1, word, p, n, &out->positions[i], &out->normals[i]);
  }
  out->strips = strips;
  PadNormals(out->normals, count);
  alignas(16) float scale[BATCH];
  UnitScales(out->normals, scale, count);
  for (uint32_t i = 0; i < count; ++i) out->normals[i] *= scale[i];
}

// Lit vertices whose colours are the part's alone and whose coordinates come from their stream:
// vertices i.. i + span - 1 of the batch of material vertex `first` on, written side by side from
// `out`. A call of its own, so that the loop keeps what it needs in registers.
[[gnu::noinline]] void WriteLitSpan(uint8_t* out, const SkinnedBatch& batch, uint32_t i, uint32_t span, uint32_t first,
                                    const TexCoordStream& coordStream, uint32_t diffuse, uint32_t specular) {
  const TexCoordStream coords = coordStream;
  for (const uint32_t end = i + span; i < end; ++i, out += sizeof(GsVertexLit)) {
    float u, t;
    coords.At(first + i, &u, &t);
    WriteLitVertex(out, batch.positions[i], batch.normals[i], diffuse, specular, u, t);
  }
}

// The same, their handles from `handle` on added to the runs.
void WritePlainSpan(uint8_t* out, const SkinnedBatch& batch, uint32_t i, uint32_t span, uint32_t first, const TexCoordStream& coords,
                    uint32_t diffuse, uint32_t specular, uint32_t handle, RunBuilder& runs) {
  WriteLitSpan(out, batch, i, span, first, coords, diffuse, specular);
  runs.AddSpan(first + i, handle, batch.strips >> i, span);
}

#if defined(__x86_64__)
// The same on processors with eight-lane registers. Each lane takes the operations of the
// four-lane sums in the same order, so the results are the same to the bit.
using Lanes8 = float __attribute__((vector_size(32)));

#define GRM_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

// One vertex at a time: the position in the low four lanes and the normal in the high four go
// through each joint's matrix at once. The normal's lanes add a zero where the position adds the
// matrix's translation, which changes only a sum of -0 into +0, and the weighted sums, which
// start from +0, come out the same from either.
GRM_WIDE void SkinEach(const GsSkinStreams& in, uint32_t first, uint32_t from, uint32_t to, Lanes* positions, Lanes* normals) {
  constexpr Lanes kZero = {0.0f, 0.0f, 0.0f, 0.0f};
  for (uint32_t i = from; i < to; ++i) {
    const uint32_t v = first + i;
    const uint8_t* at = in.positions + 12 * v;
    const float p[3] = {ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8)};
    float n[3];
    ReadVector(in.normals, v, n);
    const Lanes8 x = {p[0], p[0], p[0], p[0], n[0], n[0], n[0], n[0]};
    const Lanes8 y = {p[1], p[1], p[1], p[1], n[1], n[1], n[1], n[1]};
    const Lanes8 z = {p[2], p[2], p[2], p[2], n[2], n[2], n[2], n[2]};
    Lanes8 sum = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const uint8_t* joints = in.joints + MDL_SKIN_BYTES * v + 1;
    uint32_t weights = ReadU16LE(in.flags + MDL_FLAG_BYTES * v) & 0x7FFF;
    if (weights == 0) weights = 31;  // the first joint alone
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      const uint32_t w = weights >> (5 * k) & 31;
      if (w == 0) continue;
      const FMATRIX& m = in.skin[joints[k] >> 2];
      const Lanes r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
      const Lanes8 m0 = __builtin_shufflevector(r0, r0, 0, 1, 2, 3, 0, 1, 2, 3);
      const Lanes8 m1 = __builtin_shufflevector(r1, r1, 0, 1, 2, 3, 0, 1, 2, 3);
      const Lanes8 m2 = __builtin_shufflevector(r2, r2, 0, 1, 2, 3, 0, 1, 2, 3);
      const Lanes8 m3 = __builtin_shufflevector(r3, kZero, 0, 1, 2, 3, 4, 5, 6, 7);
      sum += kWeights[w] * (x * m0 + y * m1 + z * m2 + m3);
    }
    positions[i] = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
    normals[i] = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
  }
}

// One float in all eight lanes.
GRM_WIDE __m256 WideSplat(const float* f) { return _mm256_broadcast_ss(f); }

// Eight packed xyz triples as the eight x, y and z.
GRM_WIDE void LoadTriples(const uint8_t* at, __m256* x, __m256* y, __m256* z) {
  const auto* f = reinterpret_cast<const float*>(at);
  const __m256 m03 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f)), _mm_loadu_ps(f + 12), 1);
  const __m256 m14 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 4)), _mm_loadu_ps(f + 16), 1);
  const __m256 m25 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 8)), _mm_loadu_ps(f + 20), 1);
  const __m256 xy = _mm256_shuffle_ps(m14, m25, _MM_SHUFFLE(2, 1, 3, 2));
  const __m256 yz = _mm256_shuffle_ps(m03, m14, _MM_SHUFFLE(1, 0, 2, 1));
  *x = _mm256_shuffle_ps(m03, xy, _MM_SHUFFLE(2, 0, 3, 0));
  *y = _mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0));
  *z = _mm256_shuffle_ps(yz, m25, _MM_SHUFFLE(3, 0, 3, 1));
}

// The eight x, y and z back as one four-lane vector a vertex (fourth lane 0).
GRM_WIDE void StoreTriples(__m256 x, __m256 y, __m256 z, Lanes* out) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256d xyLow = _mm256_castps_pd(_mm256_unpacklo_ps(x, y));
  const __m256d xyHigh = _mm256_castps_pd(_mm256_unpackhi_ps(x, y));
  const __m256d zwLow = _mm256_castps_pd(_mm256_unpacklo_ps(z, zero));
  const __m256d zwHigh = _mm256_castps_pd(_mm256_unpackhi_ps(z, zero));
  const __m256 rows[4] = {_mm256_castpd_ps(_mm256_unpacklo_pd(xyLow, zwLow)), _mm256_castpd_ps(_mm256_unpackhi_pd(xyLow, zwLow)),
                          _mm256_castpd_ps(_mm256_unpacklo_pd(xyHigh, zwHigh)), _mm256_castpd_ps(_mm256_unpackhi_pd(xyHigh, zwHigh))};
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_ps(reinterpret_cast<float*>(&out[i]), _mm256_castps256_ps128(rows[i]));
    _mm_storeu_ps(reinterpret_cast<float*>(&out[i + 4]), _mm256_extractf128_ps(rows[i], 1));
  }
}

// The lanes' sums of one vector (the position with the translation, or the normal without),
// through a joint's matrix `m` (floats, row by row) weighted by `f`, where `keep` is set.
template <bool kTranslate>
GRM_WIDE void AddShared(__m256 sums[3], __m256 x, __m256 y, __m256 z, const float* m, __m256 f, __m256 keep) {
#pragma GCC unroll 3
  for (int e = 0; e < 3; ++e) {
    __m256 t = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, WideSplat(m + e)), _mm256_mul_ps(y, WideSplat(m + 4 + e))),
                             _mm256_mul_ps(z, WideSplat(m + 8 + e)));
    if (kTranslate) t = _mm256_add_ps(t, WideSplat(m + 12 + e));
    sums[e] = _mm256_add_ps(sums[e], _mm256_and_ps(_mm256_mul_ps(f, t), keep));
  }
}

// Eight vertices a register, one a lane, when for each of the three joints the eight vertices
// that weigh it name the same one (a body's part mostly does): that joint's matrix elements are
// then loaded once for all lanes. A lane whose vertex does not weigh a joint adds +0 in place of
// nothing, which leaves its sum (started at +0, so never -0) as it is. The positions' x, y and z
// and the normals' (not yet of unit length) come back a register each; false, with nothing made,
// when the vertices' joints differ.
GRM_WIDE bool SkinEightSharedTurned(const GsSkinStreams& in, uint32_t v, __m256 moved[3], __m256 turned[3]) {
  const __m256i skinWords = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.joints + MDL_SKIN_BYTES * v));
  const __m256i flagWords = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.flags + MDL_FLAG_BYTES * v)));
  __m256i weights = _mm256_and_si256(flagWords, _mm256_set1_epi32(0x7FFF));
  weights = _mm256_blendv_epi8(weights, _mm256_set1_epi32(31), _mm256_cmpeq_epi32(weights, _mm256_setzero_si256()));
  // Per joint: its weight in each lane, the lanes that weigh it and the one matrix they name.
  __m256 f[3], keep[3];
  const float* matrix[3];
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    const __m256i w = _mm256_and_si256(_mm256_srli_epi32(weights, 5 * k), _mm256_set1_epi32(31));
    const __m256i off = _mm256_cmpeq_epi32(w, _mm256_setzero_si256());
    const uint32_t active = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(off))) & 0xFF;
    matrix[k] = nullptr;
    if (active == 0) continue;
    const __m256i joint = _mm256_and_si256(_mm256_srli_epi32(skinWords, 8 * (k + 1)), _mm256_set1_epi32(0xFC));
    const uint32_t one = in.joints[MDL_SKIN_BYTES * (v + static_cast<uint32_t>(__builtin_ctz(active))) + 1 + k] & 0xFCu;
    const __m256i same = _mm256_cmpeq_epi32(joint, _mm256_set1_epi32(static_cast<int>(one)));
    if (((static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(same))) | ~active) & 0xFF) != 0xFF) return false;
    matrix[k] = reinterpret_cast<const float*>(in.skin) + 4 * one;  // joint byte / 4 matrices of 16 floats
    f[k] = _mm256_div_ps(_mm256_cvtepi32_ps(w), _mm256_set1_ps(31.0f));  // w / 31, as kWeights
    keep[k] = _mm256_castsi256_ps(_mm256_andnot_si256(off, _mm256_set1_epi32(-1)));
  }
  __m256 px, py, pz;
  LoadTriples(in.positions + 12 * v, &px, &py, &pz);
  moved[0] = moved[1] = moved[2] = _mm256_setzero_ps();
  turned[0] = turned[1] = turned[2] = _mm256_setzero_ps();
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    if (matrix[k] == nullptr) continue;
    AddShared<true>(moved, px, py, pz, matrix[k], f[k], keep[k]);
  }
  __m256 nx = _mm256_setzero_ps(), ny = nx, nz = nx;
  if (in.normals != nullptr) LoadTriples(in.normals + 12 * v, &nx, &ny, &nz);
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    if (matrix[k] == nullptr) continue;
    AddShared<false>(turned, nx, ny, nz, matrix[k], f[k], keep[k]);
  }
  return true;
}

// Each lane's squared length x x + y y + z z, as the four-lane path sums it.
GRM_WIDE __m256 SquaredLengths8(const __m256 turned[3]) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(turned[0], turned[0]), _mm256_mul_ps(turned[1], turned[1])),
                       _mm256_mul_ps(turned[2], turned[2]));
}

// The eight normals to unit length.
GRM_WIDE void ToUnit(const __m256 turned[3], __m256 unit[3]) {
  __m256 scale = SquaredLengths8(turned);
  ToUnitScale(scale);
#pragma GCC unroll 3
  for (int e = 0; e < 3; ++e) unit[e] = _mm256_mul_ps(turned[e], scale);
}

// Two eights' normals to unit length, their Newton steps side by side: each step waits on a
// division, and two independent chains keep the divider busy where one leaves it waiting.
GRM_WIDE void ToUnitPair(const __m256 turnedA[3], const __m256 turnedB[3], __m256 unitA[3], __m256 unitB[3]) {
  __m256 scaleA = SquaredLengths8(turnedA);
  __m256 scaleB = SquaredLengths8(turnedB);
  ToUnitScalePair(scaleA, scaleB);
#pragma GCC unroll 3
  for (int e = 0; e < 3; ++e) {
    unitA[e] = _mm256_mul_ps(turnedA[e], scaleA);
    unitB[e] = _mm256_mul_ps(turnedB[e], scaleB);
  }
}

GRM_WIDE bool SkinEightSharedLanes(const GsSkinStreams& in, uint32_t v, __m256 moved[3], __m256 unit[3]) {
  __m256 turned[3];
  if (!SkinEightSharedTurned(in, v, moved, turned)) return false;
  ToUnit(turned, unit);
  return true;
}

// The same, stored as one four-lane vector a vertex.
GRM_WIDE bool SkinEightShared(const GsSkinStreams& in, uint32_t v, Lanes* positions, Lanes* normals) {
  __m256 moved[3], unit[3];
  if (!SkinEightSharedLanes(in, v, moved, unit)) return false;
  StoreTriples(moved[0], moved[1], moved[2], positions);
  StoreTriples(unit[0], unit[1], unit[2], normals);
  return true;
}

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

[[gnu::target("avx2"), gnu::noinline]] void SkinBatchWide(const GsSkinStreams& streams, uint32_t first, uint32_t count, SkinnedBatch* out) {
  constexpr Lanes kZero = {0.0f, 0.0f, 0.0f, 0.0f};
  const GsSkinStreams in = streams;  // in registers: the stores below could otherwise be taken to change it
  Lanes* const positions = out->positions;
  Lanes* const normals = out->normals;
  out->strips = StripBits(in.flags, first, count);
  // The eights skinned one vertex at a time, bit k for vertices 8 k.. 8 k + 7: their normals are
  // brought to unit length below, the others' already are.
  uint32_t each = 0;
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    if (SkinEightShared(in, first + i, &positions[i], &normals[i])) continue;
    SkinEach(in, first, i, i + 8, positions, normals);
    each |= 1u << (i / 8);
  }
  if (i < count) {
    SkinEach(in, first, i, count, positions, normals);
    each |= 1u << (i / 8);
  }
  for (uint32_t k = count; k % 8 != 0; ++k) normals[k] = kZero;
  for (uint32_t k = 0; k < count; k += 8) {
    if ((each >> (k / 8) & 1) == 0) continue;
    const Lanes low = SquaredLengths(&normals[k]);
    const Lanes high = SquaredLengths(&normals[k + 4]);
    Lanes8 s = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    ToUnitScale(s);
#pragma GCC unroll 8
    for (uint32_t j = 0; j < 8; ++j) normals[k + j] *= s[j];
  }
}

// Eight lit vertices side by side from their positions' and unit normals' x, y and z a register
// each, the colours and the first texture coordinates: the eight columns turned into eight rows
// in registers, then each vertex's second coordinates zero.
GRM_WIDE void WriteEightLit(uint8_t* out, const __m256 moved[3], const __m256 unit[3], __m256 diffuse, __m256 specular, __m256 u, __m256 v) {
  const __m256 t0 = _mm256_unpacklo_ps(moved[0], moved[1]), t1 = _mm256_unpackhi_ps(moved[0], moved[1]);
  const __m256 t2 = _mm256_unpacklo_ps(moved[2], unit[0]), t3 = _mm256_unpackhi_ps(moved[2], unit[0]);
  const __m256 t4 = _mm256_unpacklo_ps(unit[1], unit[2]), t5 = _mm256_unpackhi_ps(unit[1], unit[2]);
  const __m256 t6 = _mm256_unpacklo_ps(diffuse, specular), t7 = _mm256_unpackhi_ps(diffuse, specular);
  // Vertices 0 1 2 3 in the low halves, 4 5 6 7 in the high ones: x y z nx, then ny nz diffuse specular.
  const __m256 front[4] = {_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                           _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2))};
  const __m256 back[4] = {_mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2)),
                          _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2))};
  // u v pairs: vertices 0 1 | 4 5 and 2 3 | 6 7.
  const __m256d uv01 = _mm256_castps_pd(_mm256_unpacklo_ps(u, v));
  const __m256d uv23 = _mm256_castps_pd(_mm256_unpackhi_ps(u, v));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d uvRows[4] = {_mm256_unpacklo_pd(uv01, zero), _mm256_unpackhi_pd(uv01, zero), _mm256_unpacklo_pd(uv23, zero),
                             _mm256_unpackhi_pd(uv23, zero)};
  static_assert(sizeof(GsVertexLit) == 56 && offsetof(GsVertexLit, u0) == 32 && offsetof(GsVertexLit, u2) == 48);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    uint8_t* low = out + sizeof(GsVertexLit) * static_cast<size_t>(k);
    uint8_t* high = low + 4 * sizeof(GsVertexLit);
    _mm256_storeu_ps(reinterpret_cast<float*>(low), _mm256_permute2f128_ps(front[k], back[k], 0x20));
    _mm256_storeu_ps(reinterpret_cast<float*>(high), _mm256_permute2f128_ps(front[k], back[k], 0x31));
    _mm_storeu_pd(reinterpret_cast<double*>(low + 32), _mm256_castpd256_pd128(uvRows[k]));
    _mm_storeu_pd(reinterpret_cast<double*>(high + 32), _mm256_extractf128_pd(uvRows[k], 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(low + 48), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(high + 48), _mm_setzero_si128());
  }
}

// The first texture coordinates of eight vertices from v on, as TexCoordStream::At makes them.
GRM_WIDE void EightTexCoords(const TexCoordStream& coords, uint32_t v, __m256* u, __m256* t) {
  if (coords.stream == nullptr) {
    *u = *t = _mm256_setzero_ps();
    return;
  }
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coords.stream + MDL_UV_BYTES * v));
  const __m256i s = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16), _mm256_set1_epi32(coords.u));
  const __m256i r = _mm256_add_epi32(_mm256_srai_epi32(words, 16), _mm256_set1_epi32(coords.v));
  *u = _mm256_div_ps(_mm256_cvtepi32_ps(s), _mm256_set1_ps(4096.0f));
  *t = _mm256_div_ps(_mm256_cvtepi32_ps(r), _mm256_set1_ps(4096.0f));
}

// Skinning and writing at once, for the common material (lit, its colours the part's alone, its
// coordinates from their stream): vertices first.. first + count - 1, count at most a batch,
// written side by side from `out`. Eights that share their joints go from the registers they are
// skinned in straight into the vertices; from the first eight that does not share them on, the
// rest are skinned into `rest` as SkinBatchWide skins them and written from there. Returns the
// strip flags, bit i for vertex first + i.
[[gnu::target("avx2")]] uint32_t SkinWritePlainWide(const GsSkinStreams& streams, const TexCoordStream& coordStream, uint32_t first,
                                                    uint32_t count, uint8_t* out, uint32_t diffuse, uint32_t specular,
                                                    SkinnedBatch* rest) {
  const GsSkinStreams in = streams;  // in registers: the stores below could otherwise be taken to change it
  const TexCoordStream coords = coordStream;
  const __m256 diffuses = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(diffuse)));
  const __m256 speculars = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(specular)));
  uint32_t i = 0;
  // Two eights at a time, so that their normals' chains of divisions overlap; then one.
  bool shared = true;
  for (; i + 16 <= count; i += 16) {
    const uint32_t v = first + i;
    __m256 movedA[3], turnedA[3], movedB[3], turnedB[3], unitA[3], unitB[3], u, t;
    if (!SkinEightSharedTurned(in, v, movedA, turnedA)) {
      shared = false;
      break;
    }
    if (!SkinEightSharedTurned(in, v + 8, movedB, turnedB)) {
      ToUnit(turnedA, unitA);
      EightTexCoords(coords, v, &u, &t);
      WriteEightLit(out + sizeof(GsVertexLit) * i, movedA, unitA, diffuses, speculars, u, t);
      i += 8;
      shared = false;
      break;
    }
    ToUnitPair(turnedA, turnedB, unitA, unitB);
    EightTexCoords(coords, v, &u, &t);
    WriteEightLit(out + sizeof(GsVertexLit) * i, movedA, unitA, diffuses, speculars, u, t);
    EightTexCoords(coords, v + 8, &u, &t);
    WriteEightLit(out + sizeof(GsVertexLit) * (i + 8), movedB, unitB, diffuses, speculars, u, t);
  }
  if (shared && i + 8 <= count) {
    const uint32_t v = first + i;
    __m256 moved[3], unit[3];
    if (SkinEightSharedLanes(in, v, moved, unit)) {
      __m256 u, t;
      EightTexCoords(coords, v, &u, &t);
      WriteEightLit(out + sizeof(GsVertexLit) * i, moved, unit, diffuses, speculars, u, t);
      i += 8;
    }
  }
  uint32_t strips = StripBits(in.flags, first, i);
  if (i < count) {
    SkinBatchWide(in, first + i, count - i, rest);
    WriteLitSpan(out + sizeof(GsVertexLit) * i, *rest, 0, count - i, first + i, coords, diffuse, specular);
    strips |= rest->strips << i;
  }
  return strips;
}
#undef GRM_WIDE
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

// The records of every material of a model as the draw of buffer b reads them (the counts and the
// buffer's streams, 80 bytes in a row), the last part's first as the draw takes them. The parts'
// first lines, which hold where their materials are, the draw step has just touched. Asked for
// before the view test, whose work hides the wait: a model outside the view reads little else,
// one material after the other. Always inlined, as PrefetchBytes is: a call that only asks for
// lines is dropped.
[[gnu::always_inline]] inline void PrefetchMaterials(const CModel& model, int b) {
  static_assert(offsetof(SMdlMaterial, vertexCount) == sizeof(SMdlMaterialBuffer) &&
                offsetof(SMdlMaterial, buffer1) == offsetof(SMdlMaterial, vertexCount) + 16);
  const size_t from = b == 0 ? 0 : offsetof(SMdlMaterial, vertexCount);
  const auto* parts = static_cast<const SMdlPart*>(model.mpParts);
  for (int i = model.mPartNum - 1; i >= 0; --i) {
    const SMdlPart& part = parts[i];
    for (int m = 0; m < part.materialCount; ++m) {
      PrefetchBytes(reinterpret_cast<const uint8_t*>(&part.materials[m]) + from, sizeof(SMdlMaterialBuffer) + 16);
    }
  }
}

// The parts of a model are drawn from the last to the first, each from memory no draw has touched
// this frame. While part i is drawn, what the next ones read is asked into the cache a stage a
// part, each stage reading only what the one before asked for: the records of part i - 2 and the
// first vertices of part i - 1's materials (whose records PrefetchMaterials asked for).
void PrefetchParts(const CModel& model, int i, int b, bool flagsOnly) {
  const auto* parts = static_cast<const SMdlPart*>(model.mpParts);
  if (i >= 2) PrefetchBytes(&parts[i - 2], sizeof(SMdlPart));
  if (i >= 1) {
    const SMdlPart& part = parts[i - 1];
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
      PrefetchBatch(GsSkinStreams{nullptr, in.positions, in.normals, in.skin, in.flags}, in.uvs, 0, mat.vertexCount, flagsOnly);
    }
  }
}

bool gWideSkinning = true;
uint64_t gSkinnedVertices = 0;  // since the start, for the frame's throughput figures

// The skinning of this processor, chosen once.
#if defined(__x86_64__)
// Whether the eight-lane paths run: the processor has them (asked once) and no test turned them off.
bool WideSkinning() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && gWideSkinning;
}
#endif

SkinBatchFunction ChosenSkinBatch() {
#if defined(__x86_64__)
  return WideSkinning() ? SkinBatchWide : SkinBatch;
#else
  return SkinBatch;
#endif
}

// Skinning and writing the common material at once, where this processor has it.
using SkinWritePlainFunction = uint32_t (*)(const GsSkinStreams& in, const TexCoordStream& coords, uint32_t first, uint32_t count,
                                            uint8_t* out, uint32_t diffuse, uint32_t specular, SkinnedBatch* rest);

#if defined(__x86_64__)
// A queued job, skinned and written a batch at a time from its first vertex, as the draw would
// have written each batch in place.
void RunSkinJob(const GsSkinJob& job) {
  const GsSkinStreams streams = job.streams;
  const TexCoordStream coords(job.uvs, job.u, job.v);
  const uint32_t end = job.first + job.count;
  SkinnedBatch rest;
  for (uint32_t first = job.first; first < end; first += BATCH) {
    const uint32_t count = std::min(BATCH, end - first);
    PrefetchBatch(streams, coords.stream, first + BATCH, end);
    SkinWritePlainWide(streams, coords, first, count, job.out + sizeof(GsVertexLit) * (first - job.first), job.diffuse, job.specular, &rest);
  }
}

// The plain writer's place taken by the queue: the batch is handed to the workers, and its strip
// flags (which skinning only passes on) are read here.
uint32_t QueueSkinWritePlain(const GsSkinStreams& in, const TexCoordStream& coords, uint32_t first, uint32_t count, uint8_t* out,
                             uint32_t diffuse, uint32_t specular, SkinnedBatch*) {
  Gs_QueueSkinning(GsSkinJob{in, coords.stream, coords.u, coords.v, out, first,
                             count, diffuse, specular},
                   RunSkinJob);
  return StripBits(in.flags, first, count);
}
#endif

SkinWritePlainFunction ChosenSkinWritePlain() {
#if defined(__x86_64__)
  if (!WideSkinning()) return nullptr;
  return Gs_IsSkinningQueued() ? QueueSkinWritePlain : SkinWritePlainWide;
#else
  return nullptr;
#endif
}

// The screen-texture projection: texture coordinates where the vertex lies on the screen, moved
// along its normal's facing by the two parameters.
struct StxProjection {
  FMATRIX worldView;
  FMATRIX worldScreen;
  float width, height;
  float param[2];

  void Apply(const float p[3], const float n[3], float* u, float* v) const {
    const FVECTOR position{p[0], p[1], p[2], 1.0f};
    FVECTOR eye;
    Vu0ApplyMatrix(&eye, &worldView, &position);
    eye = FVECTOR{-eye.x, -eye.y, -eye.z, 0.0f};
    Vu0UnitVector(&eye, &eye);
    FVECTOR screen;
    Vu0ApplyMatrix(&screen, &worldScreen, &position);
    const float sx = screen.x / screen.w;
    const float sy = screen.y / screen.w;
    const FVECTOR normal{n[0], n[1], n[2], 0.0f};
    FVECTOR turned;
    Vu0ApplyRotMatrix(&turned, &worldView, &normal);
    turned.w = 0.0f;
    Vu0UnitVector(&turned, &turned);
    const float t = Vu0InnerProduct(&turned, &eye);
    *u = (width / 2.0f + (sx + t * param[0] - 2048.0f)) / width;
    *v = (height / 2.0f + (sy + t * param[1] - 2048.0f)) / height;
  }
};

// How much of the console's screen space the frame shows: the view maps its screen width and
// height (x and y scales of its screen projection over its clip projection) onto the frame.
void ScreenSpan(float* scaleX, float* scaleY) {
  *scaleX = 4.0f;
  *scaleY = 8.0f;
  const CView* view = CView::GetCurrent();
  if (view == nullptr) return;
  const FMATRIX& screen = *view->GetViewScreen();
  const FMATRIX& clip = *view->GetScreenClip();
  if (screen.m[0][0] != 0.0f && screen.m[1][1] != 0.0f) {
    *scaleX = 2048.0f * clip.m[0][0] / screen.m[0][0];
    *scaleY = 2048.0f * clip.m[1][1] / screen.m[1][1];
  }
}

// The directional light blocks of a model's parts: parts lit alike (mostly all of them, by the
// model's lights) share one block, as the same lights need no second block nor a second setting.
// Parts that hold the same copy of the model's lights are known alike without comparing them.
class PartLights {
 public:
  GsLightBlock* For(const SMdlPartBuffer& buffer) {
    if (mMade && buffer.modelLights != 0 && buffer.modelLights == mModelLights) return mBlock;
    if (mMade && std::memcmp(&mColours, &buffer.lightColors, sizeof mColours) == 0 &&
        std::memcmp(&mDirections, &buffer.lightDirections, sizeof mDirections) == 0) {
      return mBlock;
    }
    mBlock = Gs_NewDirectionalLights(reinterpret_cast<const float(*)[4]>(buffer.lightColors.m),
                                     reinterpret_cast<const float(*)[4]>(buffer.lightDirections.m));
    // A block that could not be had is asked for again by the next part.
    mMade = mBlock != nullptr;
    mColours = buffer.lightColors;
    mDirections = buffer.lightDirections;
    mModelLights = buffer.modelLights;
    return mBlock;
  }

 private:
  bool mMade = false;
  uint32_t mModelLights = 0;
  // Read only once a block is made, which sets them: left uncleared, as most models make one.
  FMATRIX mColours;
  FMATRIX mDirections;
  GsLightBlock* mBlock = nullptr;
};

// The pieces of a part breaking apart, as screen triangles.
void DrawPieces(const CModel& model, const SMdlPart& part, int b, int layer, int kindLayer, uint32_t sortKey) {
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();
  float scaleX, scaleY;
  ScreenSpan(&scaleX, &scaleY);
  for (int m = 0; m < part.materialCount; ++m) {
    const SMdlMaterial& mat = part.materials[m];
    const SMdlCrushMaterial* crush = mat.crush;
    if (crush == nullptr) continue;
    GsDrawDesc desc{};
    desc.sortKey = sortKey;
    desc.textureKey = MaterialTexture(model, mat, kindLayer);
    desc.stateBlock = PartState(part, b, layer, true);
    if (desc.stateBlock == nullptr || Gs_AddCommand(layer, &desc, 1, 0) == nullptr) continue;
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
    uint32_t count = 0;
    for (uint32_t k = 0; k < crush->pieceCount; ++k) {
      const SMdlCrushVertex* packet = crush->pieces[k].packet[b];
      if (packet[0].flags & MDL_CRUSH_HIDDEN) continue;
      GsVertexScreen* out[3];
      int made = 0;
      for (; made < 3; ++made) {
        out[made] = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
        if (out[made] == nullptr) break;
      }
      if (made < 3) break;
      for (int v = 0; v < 3; ++v) {
        const SMdlCrushVertex& in = packet[v];
        const float x = static_cast<float>(in.x >> 4);
        const float y = static_cast<float>(in.y >> 4);
        const uint32_t color = Argb(static_cast<uint32_t>(in.rgba[3]) >> 1 & 0xFF, static_cast<uint32_t>(in.rgba[0]) >> 1 & 0xFF,
                                    static_cast<uint32_t>(in.rgba[1]) >> 1 & 0xFF, static_cast<uint32_t>(in.rgba[2]) >> 1 & 0xFF);
        *out[v] = GsVertexScreen{((x / 4096.0f - 0.5f) * scaleX + 0.5f) * width, ((y / 4096.0f - 0.5f) * scaleY + 0.5f) * height,
                                 0.0f, 1.0f, color, 0, in.s, in.t};
      }
      count += 3;
    }
    if (count > 0) Gs_AddVertexRun(layer, first, count);
  }
}

}  // namespace

void Gs_SetModelDrawKind(int kind) {
  gModelLayer = kind >= 0 && kind < 16 ? kKindLayers[kind] : GS_LAYER_NONE;
  gScreenSpace = kind == 10 || kind == 14;
}

int Gs_GetModelLayer() { return gModelLayer; }
bool Gs_IsModelScreenSpace() { return gScreenSpace; }

void Gs_SetWideSkinningForTest(bool on) { gWideSkinning = on; }
uint64_t Gs_GetSkinnedVertexCount() { return gSkinnedVertices; }

void Gs_SetColorScale(float scale) { gColorScale = scale; }
void Gs_SetShadowHeight(float height) { gShadowHeight = height; }
void Gs_SetShadowColor(uint32_t color) { gShadowColor = color; }

void Gs_DrawModel(CModel* model, int kind, uint32_t sortKey) {
  const KernelProbeScope probe(KERNEL_PROBE_MODEL);
  if (!Gs_IsDrawEnabled() || model == nullptr || model->mpParts == nullptr) return;
  const uint32_t modelKind = model->GetKind();
  if (modelKind != MDL_KIND_MOD && modelKind != MDL_KIND_EFM) return;
  Gs_SetModelDrawKind(kind);
  const int kindLayer = gModelLayer;
  const bool screenSpace = gScreenSpace;
  if (kindLayer == GS_LAYER_NONE) return;
  const bool stx = kindLayer == LAYER_SCREEN_TEXTURE;
  if (stx && model->mStxParam[0] == 0.0f && model->mStxParam[1] == 0.0f) return;
  const int layer = (model->mFlags & MDL_FLAG_STX_LIST) ? LAYER_SCREEN_TEXTURE_FIRST : kindLayer;
  const int b = Buffer();
  const bool efm = modelKind == MDL_KIND_EFM;
  const FMATRIX* skin = model->mpSkinMatrices[b];
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();

  // Set and read only for the screen texture: left uncleared for the rest (a cleared one, or an
  // empty optional, costs a clearing of its bytes at every draw).
  StxProjection projection;
  if (stx) {
    const CView* view = CView::GetCurrent();
    if (view == nullptr) return;
    projection = StxProjection{*view->GetWorldView(), *view->GetWorldScreen(), static_cast<float>(gGraphEnv.width),
                               static_cast<float>(gGraphEnv.height), {model->mStxParam[0], model->mStxParam[1]}};
  }
  PrefetchMaterials(*model, b);
  Gs_SetCamera();
  GsMatrixBlock* matrices = Gs_TakeMatrixBlock();
  // A model wholly outside the view is not skinned: its commands keep one empty run each.
  FVECTOR outsidePoint;
  const bool outside = !stx && !screenSpace && Gs_IsModelOutsideView(*model, b, &outsidePoint);
  uint32_t outsideTriangle = 0;  // the model's commands share one triangle
  PartLights partLights;
  const SkinBatchFunction skinBatch = ChosenSkinBatch();
  const SkinWritePlainFunction skinWritePlain = ChosenSkinWritePlain();
#if defined(__x86_64__)
  const bool queued = skinWritePlain == QueueSkinWritePlain;
#else
  const bool queued = false;
#endif
  // Jobs of this draw may read the skinning matrices until the queue's round ends.
  if (queued && !outside) model->mSkinRound = Gs_GetSkinningRound();
  // The first parts' records, before the parts ask for those after them.
  for (int i = model->mPartNum - 1; i >= 0 && i >= model->mPartNum - 3; --i) {
    PrefetchBytes(static_cast<const uint8_t*>(model->mpParts) + sizeof(SMdlPart) * static_cast<size_t>(i), sizeof(SMdlPart));
  }

  for (int i = model->mPartNum - 1; i >= 0; --i) {
    const SMdlPart& part = *model->GetPart(i);
    if (part.flags & MDL_PART_CRUSH) {
      DrawPieces(*model, part, b, layer, kindLayer, sortKey);
      continue;
    }
    if (!(part.flags & MDL_PART_VISIBLE)) continue;
    GsStateBlock* state = PartState(part, b, layer, false);
    if (state == nullptr) continue;
    const SMdlPartBuffer& buffer = part.buffer[b];
    if (outside) {
      // Neither screen space nor the screen texture: the part's lights, and no colour, as nothing
      // is skinned.
      GsLightBlock* lights = partLights.For(buffer);
      for (int m = 0; m < part.materialCount; ++m) {
        const SMdlMaterial& mat = part.materials[m];
        const SMdlMaterialBuffer& in = mat.Buffer(b);
        if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
        const GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, kindLayer), state, matrices, lights, 0};
        if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
        outsideTriangle = Gs_AddOutsideRun(layer, outsidePoint, outsideTriangle);
      }
      continue;
    }

    // The part's colour, scaled by its own light colour when it has one.
    uint32_t rgb[3];
    for (int c = 0; c < 3; ++c) {
      int32_t channel = buffer.color[c];
      if (part.curFlags & MDL_FILE_LIGHT_COLOR) channel = Vu0FloatToInt(static_cast<float>(channel) * buffer.lightColor[c]) >> 7;
      rgb[c] = Clamp255(channel);
    }
    const uint32_t alpha = static_cast<uint32_t>(buffer.alpha) & 0xFF;
    const uint32_t lightColor = Argb(alpha, rgb[0], rgb[1], rgb[2]);
    GsLightBlock* lights = nullptr;
    if (!stx) {
      lights = partLights.For(buffer);
      const float* ambient = buffer.lightColors.m[3];
      if (ambient[3] == 0.0f) {
        for (int c = 0; c < 3; ++c) {
          const uint32_t doubled = Clamp255(Vu0FloatToInt(2.0f * ambient[c]));
          rgb[c] = std::min<uint32_t>(255, (rgb[c] * doubled) >> 7);
        }
      }
    }

    PrefetchParts(*model, i, b, queued);
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
      GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, kindLayer), state, matrices, lights, 0};
      if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
      const bool movie = desc.textureKey == 1;
      const uint8_t* colors = efm ? in.colors : nullptr;
      const int format = screenSpace ? GS_VERTEX_SCREEN : GS_VERTEX_LIT;
      const uint32_t vertexBytes = screenSpace ? sizeof(GsVertexScreen) : sizeof(GsVertexLit);
      // The common material: lit, its colours the part's alone, its coordinates from its stream.
      const bool plain = !screenSpace && !stx && colors == nullptr && !movie;
      const uint32_t plainDiffuse = Argb(alpha, rgb[0] >> 1, rgb[1] >> 1, rgb[2] >> 1);
      const uint32_t plainSpecular = (lightColor & 0xFFFFFF) | alpha << 24;
      const TexCoordStream coords(in);
      const GsSkinStreams streams{skin, in.positions, in.normals, in.skin, in.flags};
      RunBuilder runs(layer);
      SkinnedBatch batch;
      bool full = false;
      // Every other material: screen space, the screen texture, vertex colours or the movie.
      const auto convert = [&](uint8_t* out, const SkinnedBatch& skinned, uint32_t i, uint32_t v) {
        const Lanes& position = skinned.positions[i];
        const Lanes& normal = skinned.normals[i];
        float u, t;
        if (stx) {
          const float at[3] = {position[0], position[1], position[2]};
          const float facing[3] = {normal[0], normal[1], normal[2]};
          projection.Apply(at, facing, &u, &t);
        } else {
          coords.At(v, &u, &t);
          if (movie) {
            u = (u - 0.5f) * 1.25f * 1.0126582f + 0.5f + 0.5f / width;
            t = ((t - 0.4405f) * 1.441989f + 0.5f) * 1.0084034f + 0.5f / height;
          }
        }
        uint32_t r = rgb[0], g = rgb[1], bl = rgb[2], a = alpha;
        if (colors != nullptr) {
          const uint8_t* c = colors + MDL_COLOR_BYTES * v;
          a = std::min<uint32_t>(255, (c[3] * alpha) >> 7);
          r = (c[0] * r) >> 8;
          g = (c[1] * g) >> 8;
          bl = (c[2] * bl) >> 8;
        }
        if (screenSpace) {
          *reinterpret_cast<GsVertexScreen*>(out) = GsVertexScreen{(position[0] / 512.0f + 0.5f) * width,
                                                              (0.5f - position[1] * 0.0026138392f) * height,
                                                              0.5f - position[2] / 256.0f, 1.0f, Argb(a, r, g, bl), 0, u, t};
        } else {
          const uint32_t diffuse = stx ? Argb(a, r, g, bl) : Argb(a, r >> 1, g >> 1, bl >> 1);
          WriteLitVertex(out, position, normal, diffuse, (lightColor & 0xFFFFFF) | a << 24, u, t);
        }
      };
      for (uint32_t first = 0; first < mat.vertexCount && !full; first += BATCH) {
        const uint32_t count = std::min(BATCH, mat.vertexCount - first);
        PrefetchBatch(streams, coords.stream, first + BATCH, mat.vertexCount, queued && plain);
        gSkinnedVertices += count;
        uint32_t i = 0;
        if (plain && skinWritePlain != nullptr) {
          // Skinned straight into the store where it has room for the whole batch in one span.
          const uint32_t handle = Gs_NextVertexHandle(format);
          uint32_t span = 0;
          auto* out = static_cast<uint8_t*>(Gs_NewVertices(format, count, &span));
          full = out == nullptr;
          if (full) break;
          if (span == count) {
            runs.AddSpan(first, handle, skinWritePlain(streams, coords, first, count, out, plainDiffuse, plainSpecular, &batch), count);
            continue;
          }
          skinBatch(streams, first, count, &batch);
          WritePlainSpan(out, batch, 0, span, first, coords, plainDiffuse, plainSpecular, handle, runs);
          i = span;
        } else {
          skinBatch(streams, first, count, &batch);
        }
        // The batch's vertices go to the store a span at a time; their handles follow one another.
        while (i < count) {
          const uint32_t handle = Gs_NextVertexHandle(format);
          uint32_t span = 0;
          auto* out = static_cast<uint8_t*>(Gs_NewVertices(format, count - i, &span));
          full = out == nullptr;
          if (full) break;
          if (plain) {
            WritePlainSpan(out, batch, i, span, first, coords, plainDiffuse, plainSpecular, handle, runs);
          } else {
            for (uint32_t k = 0; k < span; ++k, out += vertexBytes) convert(out, batch, i + k, first + i + k);
            runs.AddSpan(first + i, handle, batch.strips >> i, span);
          }
          i += span;
        }
      }
    }
  }
}

void Gs_QueueStaticModel(CModel* model, int kind, uint32_t sortKey) {
  auto* node = static_cast<StaticNode*>(Gs_FrameAlloc(sizeof(StaticNode)));
  if (node == nullptr) return;
  *node = StaticNode{nullptr, model, kind, sortKey};
  if (gStaticTail != nullptr) {
    gStaticTail->next = node;
  } else {
    gStaticHead = node;
  }
  gStaticTail = node;
}

void Gs_DrawStaticModel(CModel* model, int kind, uint32_t sortKey) {
  const KernelProbeScope probe(KERNEL_PROBE_STATIC_MODEL);
  if (!Gs_IsDrawEnabled() || model == nullptr || model->mpParts == nullptr || model->GetKind() != MDL_KIND_SCM) return;
  Gs_SetModelDrawKind(kind);
  const int layer = gModelLayer;
  if (layer == GS_LAYER_NONE) return;
  const int b = Buffer();
  const bool pointLights = Gs_GetSwitch(3) == 0;
  for (int i = 0; i < model->mPartNum; ++i) {
    const auto& part = static_cast<const SMdlPartScm&>(*model->GetPart(i));
    if (!(part.flags & MDL_PART_VISIBLE)) continue;
    GsStateBlock* state = PartState(part, b, layer, false);
    if (state == nullptr) continue;
    const SMdlPartBuffer& buffer = part.buffer[b];
    const FMATRIX& world = model->mpWorldMatrices[part.joint];
    GsLightBlock* lights = nullptr;
    if (pointLights && part.packet[b] != nullptr) {
      lights = Gs_NewPointLights(reinterpret_cast<const float(*)[4]>(part.packet[b]->lightColors.m),
                                 reinterpret_cast<const float(*)[4]>(part.packet[b]->lightPositions.m), &world.m[0][0]);
    }
    uint32_t color[4] = {0x80, 0x80, 0x80, 0x80};
    if (part.curFlags & MDL_FILE_BLEND_MASK) color[3] = static_cast<uint32_t>(buffer.alpha) & 0xFF;
    uint32_t light[3];
    for (int c = 0; c < 3; ++c) {
      if (part.curFlags & MDL_FILE_LIGHT_COLOR) color[c] = Clamp255(Vu0FloatToInt(buffer.lightColor[c] * gColorScale));
      light[c] = Clamp255(Vu0FloatToInt(buffer.lightColor[c]));
    }
    Gs_SetCamera();
    Gs_SetWorldMatrix(&world.m[0][0]);
    GsMatrixBlock* matrices = Gs_TakeMatrixBlock();
    const uint32_t diffuseAlpha = std::min<uint32_t>(255, (128 * color[3]) >> 7);

    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.colors == nullptr) continue;
      GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, layer), state, matrices, lights, 0};
      if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
      RunBuilder runs(layer);
      for (uint32_t v = 0; v < mat.vertexCount; ++v) {
        const uint32_t handle = Gs_NextVertexHandle(GS_VERTEX_LIT);
        auto* out = static_cast<GsVertexLit*>(Gs_NewVertex(GS_VERTEX_LIT));
        if (out == nullptr) break;
        float p[3], n[3], u, t;
        ReadVector(in.positions, v, p);
        ReadVector(in.normals, v, n);
        TexCoordStream(in).At(v, &u, &t);
        const uint8_t* vc = in.colors + MDL_COLOR_BYTES * v;
        uint32_t specular[3], diffuse[3];
        for (int c = 0; c < 3; ++c) {
          specular[c] = (vc[c] * color[c]) >> 8;
          diffuse[c] = std::min<uint32_t>(255, (light[c] * specular[c]) >> 7);
        }
        *out = GsVertexLit{p[0], p[1], p[2], n[0], n[1], n[2], Argb(diffuseAlpha, diffuse[0], diffuse[1], diffuse[2]),
                           Argb(color[3], specular[0], specular[1], specular[2]), u, t, 0.0f, 0.0f, 0.0f, 0.0f};
        // The colour stream's fourth byte is the strip flag.
        runs.Add(v, handle, vc[3] != 0);
      }
    }
  }
}

void Gs_DrawShadowModel(CShadowModel* shadow) {
  const KernelProbeScope probe(KERNEL_PROBE_SHADOW);
  if (!Gs_IsDrawEnabled() || shadow == nullptr || shadow->mpModel == nullptr || shadow->mpParts == nullptr) return;
  const FMATRIX* skin = shadow->mpModel->mpSkinMatrices[Buffer()];
  if (skin == nullptr) return;
  FVECTOR direction{shadow->mLightPoint.x - shadow->mShadowPoint.x, shadow->mLightPoint.y - shadow->mShadowPoint.y,
                    shadow->mLightPoint.z - shadow->mShadowPoint.z, 0.0f};
  Vu0UnitVector(&direction, &direction);
  if (direction.y != 0.0f) {
    const float y = direction.y;
    direction.x /= y;
    direction.y /= y;
    direction.z /= y;
  }

  Gs_SetCamera();
  GsStateBlock* state = Gs_NewStateBlock();
  if (state == nullptr) return;
  state->depthWritePart = state->depthTestPart = state->primitivePart = state->blendPart = 1;
  state->depthWrite = 0;
  state->depthTest = SHADOW_DEPTH_TEST;
  state->primitive = SHADOW_PRIMITIVE;
  state->blend = 'D';
  const GsDrawDesc desc{0, 0, state, Gs_TakeMatrixBlock(), nullptr, 0};
  if (Gs_AddCommand(LAYER_SHADOW, &desc, 0, 0) == nullptr) return;

  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
  uint32_t count = 0;
  bool full = false;
  for (int i = 0; i < shadow->mPartNum && !full; ++i) {
    const SShwPart& part = shadow->mpParts[i];
    for (uint32_t t = 0; t < part.triangleCount && !full; ++t) {
      GsVertexLit* out[3];
      for (int k = 0; k < 3 && !full; ++k) {
        out[k] = static_cast<GsVertexLit*>(Gs_NewVertex(GS_VERTEX_LIT));
        full = out[k] == nullptr;
      }
      if (full) break;
      for (int k = 0; k < 3; ++k) {
        const uint32_t index = ReadU32LE(part.triangles + MDL_SHW_TRIANGLE_BYTES * t + 4 * k);
        const uint8_t* p = part.positions + MDL_SHW_POSITION_BYTES * index;
        const FVECTOR local{ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8), 1.0f};
        FVECTOR world;
        Vu0ApplyMatrix(&world, &skin[part.joints[index]], &local);
        // Along the light direction down (or up) to the shadow plane, just above it.
        const float f = gShadowHeight - world.y;
        world.x += f * direction.x;
        world.y += f * direction.y;
        world.y += SHADOW_LIFT;
        world.z += f * direction.z;
        *out[k] = GsVertexLit{world.x, world.y, world.z, 0.0f, 1.0f, 0.0f, gShadowColor, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
      }
      count += 3;
    }
  }
  if (count > 0) Gs_AddVertexRun(LAYER_SHADOW, first, count);
}

void Gs_StaticModelListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_SCENE_BEGIN) {
    // Drawing may queue no more: take the queue first.
    StaticNode* node = gStaticHead;
    gStaticHead = gStaticTail = nullptr;
    for (; node != nullptr; node = node->next) Gs_DrawStaticModel(node->model, node->kind, node->sortKey);
  } else if (event == GS_EVENT_FRAME_END) {
    gStaticHead = gStaticTail = nullptr;
  }
}
