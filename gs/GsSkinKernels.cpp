#include "gs/GsSkinKernels.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gs/GsModel.h"
#include "low/Vu0.h"

namespace gsskin {

namespace {

constexpr uint32_t STRIP_FLAG = 0x8000;

// The weight w / 31 of each 5-bit weight.
constexpr auto kWeights = [] {
  std::array<float, 32> weights{};
  for (int w = 0; w < 32; ++w) weights[w] = static_cast<float>(w) / 31.0f;
  return weights;
}();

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

bool gWideSkinning = true;

#if defined(__x86_64__)
// Whether the eight-lane paths run: the processor has them (asked once) and no test turned them off.
bool WideSkinning() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && gWideSkinning;
}
#endif

}  // namespace

#if defined(__x86_64__)
SkinBatchFunction ChosenSkinBatch() { return WideSkinning() ? SkinBatchWide : SkinBatch; }

SkinWritePlainFunction ChosenSkinWritePlain() { return WideSkinning() ? SkinWritePlainWide : nullptr; }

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
#else
SkinBatchFunction ChosenSkinBatch() { return SkinBatch; }

SkinWritePlainFunction ChosenSkinWritePlain() { return nullptr; }
#endif

}  // namespace gsskin

void Gs_SetWideSkinningForTest(bool on) { gsskin::gWideSkinning = on; }
