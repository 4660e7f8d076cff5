#include "gs/GsModelBound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "high/model/CModel.h"
#include "high/model/MdlJointBound.h"
#include "high/work/CView.h"
#include "low/GraphEnv.h"

namespace {

constexpr int PLANES = 6;

// Relative margin of every test: the device transforms and skins in its own rounding.
constexpr double MARGIN = 1e-4;

// The clip volume's planes as f(x, y, z, w) = c0 x + c1 y + c2 z + c3 w, outside where f > 0. The
// device keeps what lies in |x|, |y| <= w, 0 <= z <= w after moving x and y by half a pixel (a
// w / viewport size): the side planes stand `widen` times w out, so that a viewport of a quarter
// of the frame's size still keeps all its pixels inside them.
//
// The planes stand side by side, two a register, so that a sphere meets all six at once without a
// branch a plane: plane p in lane p % 2 of pair p / 2.
using Doubles = double __attribute__((vector_size(16)));
constexpr int PLANE_PAIRS = PLANES / 2;
struct Planes {
  Doubles a[3][PLANE_PAIRS];   // gradient in world space
  Doubles d[PLANE_PAIRS];
  Doubles norm[PLANE_PAIRS];   // of the gradient
  Doubles size[PLANE_PAIRS];   // of d
};

void MakePlanes(const CView& view, double widen, Planes* planes) {
  // World to clip as the layer draws it: the view matrix, then the camera's projection with its
  // second row turned over.
  const FMATRIX& worldView = *view.GetWorldView();
  FMATRIX projection = *view.GetScreenClip();
  for (float& f : projection.m[1]) f = -f;
  double clip[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(worldView.m[i][k]) * projection.m[k][j];
      clip[i][j] = sum;
    }
  }
  const double coefficients[PLANES][4] = {
      {1, 0, 0, -widen}, {-1, 0, 0, -widen}, {0, 1, 0, -widen}, {0, -1, 0, -widen}, {0, 0, -1, 0}, {0, 0, 1, -1},
  };
  for (int p = 0; p < PLANES; ++p) {
    double row[4];
    for (int i = 0; i < 4; ++i) {
      double sum = 0.0;
      for (int j = 0; j < 4; ++j) sum += coefficients[p][j] * clip[i][j];
      row[i] = sum;
    }
    const int k = p / 2, lane = p % 2;
    for (int i = 0; i < 3; ++i) planes->a[i][k][lane] = row[i];
    planes->d[k][lane] = row[3];
    planes->norm[k][lane] = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    planes->size[k][lane] = std::fabs(row[3]);
  }
}

// The most a matrix's rotation and scale stretch any length: the square root of a bound on the
// largest eigenvalue of the Gram matrix of its three axis rows (each row's dot products with all
// three summed up in size). For axes at right angles that is the largest axis scale itself; a
// sheared matrix gets a larger, still safe factor.
double StretchBound(const FMATRIX& m) {
  double gram[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      gram[i][j] = static_cast<double>(m.m[i][0]) * m.m[j][0] + static_cast<double>(m.m[i][1]) * m.m[j][1] +
                   static_cast<double>(m.m[i][2]) * m.m[j][2];
    }
  }
  double most = 0.0;
  for (int i = 0; i < 3; ++i) most = std::max(most, std::fabs(gram[i][0]) + std::fabs(gram[i][1]) + std::fabs(gram[i][2]));
  return std::sqrt(most);
}

// Clears the bits of the planes that the sphere (world centre, radius) does not lie wholly
// outside of; a value that is not a number clears them too. Inlined into the joints' loop, whose
// centres then stay in registers.
[[gnu::always_inline]] inline uint32_t StillOutside(const Planes& planes, uint32_t outside, const double centre[3], double radius) {
  const double reach = std::fabs(centre[0]) + std::fabs(centre[1]) + std::fabs(centre[2]) + radius;
  const Doubles x = {centre[0], centre[0]}, y = {centre[1], centre[1]}, z = {centre[2], centre[2]};
  const Doubles r = {radius, radius}, reaches = {reach, reach}, margin = {MARGIN, MARGIN};
  uint32_t wholly = 0;
#pragma GCC unroll 3
  for (int k = 0; k < PLANE_PAIRS; ++k) {
    const Doubles f = planes.a[0][k] * x + planes.a[1][k] * y + planes.a[2][k] * z + planes.d[k] - planes.norm[k] * r;
    const auto beyond = f > margin * (planes.norm[k] * reaches + planes.size[k]);
    wholly |= static_cast<uint32_t>(beyond[0] & 1) << (2 * k) | static_cast<uint32_t>(beyond[1] & 1) << (2 * k + 1);
  }
  return outside & wholly;
}

// The planes of the view as it stands: made again only when its matrices or the widening change.
const Planes& ViewPlanes(const CView& view, double widen) {
  static Planes planes;
  static FMATRIX worldView{}, screenClip{};
  static double madeWiden = 0.0;
  if (madeWiden != widen || std::memcmp(&worldView, view.GetWorldView(), sizeof worldView) != 0 ||
      std::memcmp(&screenClip, view.GetScreenClip(), sizeof screenClip) != 0) {
    MakePlanes(view, widen, &planes);
    worldView = *view.GetWorldView();
    screenClip = *view.GetScreenClip();
    madeWiden = widen;
  }
  return planes;
}

#if defined(__x86_64__)
// Four joints at a time, each lane doing the arithmetic of StretchBound and StillOutside for its
// joint in the same order, so that every lane's bits are those of the one-joint test. A joint
// that weighs no vertex keeps all its lane's bits. The bits of the joints are ANDed, which is
// what the one-joint loop does; it only stops early once nothing is left, which changes nothing.
using Quad = double __attribute__((vector_size(32)));

bool gWideBound = true;

[[gnu::target("avx2"), gnu::always_inline]] inline Quad Abs(Quad x) { return Quad(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x)); }

bool WideBound() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && gWideBound;
}

// Four rows of four doubles, turned so that row k holds element k of each.
[[gnu::target("avx2"), gnu::always_inline]] inline void Transpose(__m256d& a, __m256d& b, __m256d& c, __m256d& d) {
  const __m256d ab0 = _mm256_unpacklo_pd(a, b), ab1 = _mm256_unpackhi_pd(a, b);
  const __m256d cd0 = _mm256_unpacklo_pd(c, d), cd1 = _mm256_unpackhi_pd(c, d);
  a = _mm256_permute2f128_pd(ab0, cd0, 0x20);
  b = _mm256_permute2f128_pd(ab1, cd1, 0x20);
  c = _mm256_permute2f128_pd(ab0, cd0, 0x31);
  d = _mm256_permute2f128_pd(ab1, cd1, 0x31);
}

[[gnu::target("avx2")]] uint32_t OutsideOfJointsWide(const Planes& planes, uint32_t outside, const SMdlJointBound& bound,
                                                     const FMATRIX* skin, double last[3], bool* tested) {
  const int joints = bound.jointCount;
  for (int j0 = 0; j0 < joints && outside != 0; j0 += 4) {
    // Lanes past the last joint repeat it and count for nothing.
    int at[4];
    for (int lane = 0; lane < 4; ++lane) at[lane] = j0 + lane < joints ? j0 + lane : joints - 1;
    // The spheres, turned as the matrices below; a lane is used when its joint is one and some
    // vertex weighs it (a radius of 0 or more: the float's own test, as the conversion is exact).
    __m256d spheres[4];
    for (int lane = 0; lane < 4; ++lane) spheres[lane] = _mm256_cvtps_pd(_mm_loadu_ps(&bound.spheres[at[lane]].x));
    Transpose(spheres[0], spheres[1], spheres[2], spheres[3]);
    const uint32_t joined = joints - j0 >= 4 ? 0xFu : (1u << (joints - j0)) - 1;
    const uint32_t used = static_cast<uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(spheres[3], _mm256_setzero_pd(), _CMP_GE_OQ))) & joined;
    if (used == 0) continue;
    // column[c][r]: row r, column c of the four joints' matrices.
    Quad column[3][4];
    for (int r = 0; r < 4; ++r) {
      __m256d rows[4];
      for (int lane = 0; lane < 4; ++lane) rows[lane] = _mm256_cvtps_pd(_mm_loadu_ps(skin[at[lane]].m[r]));
      Transpose(rows[0], rows[1], rows[2], rows[3]);
      for (int c = 0; c < 3; ++c) column[c][r] = Quad(rows[c]);
    }
    const Quad sx = Quad(spheres[0]), sy = Quad(spheres[1]), sz = Quad(spheres[2]), w = Quad(spheres[3]);
    Quad centre[3];
    for (int c = 0; c < 3; ++c) centre[c] = sx * column[c][0] + sy * column[c][1] + sz * column[c][2] + column[c][3];
    // StretchBound: the Gram matrix of the three axis rows, its rows' sizes summed, the largest.
    Quad gram[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) gram[i][k] = column[0][i] * column[0][k] + column[1][i] * column[1][k] + column[2][i] * column[2][k];
    }
    Quad most = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
      const Quad row = Abs(gram[i][0]) + Abs(gram[i][1]) + Abs(gram[i][2]);
      most = most < row ? row : most;  // std::max(most, row)
    }
    const Quad radius = w * Quad(_mm256_sqrt_pd(most));
    const Quad reach = Abs(centre[0]) + Abs(centre[1]) + Abs(centre[2]) + radius;
    // A plane stays while every joint in use lies wholly beyond it: only those still standing
    // are tested (a cleared bit stays cleared).
    for (uint32_t standing = outside; standing != 0; standing &= standing - 1) {
      const int p = __builtin_ctz(standing);
      const int k = p / 2, lane = p % 2;
      const double a0 = planes.a[0][k][lane], a1 = planes.a[1][k][lane], a2 = planes.a[2][k][lane];
      const double d = planes.d[k][lane], norm = planes.norm[k][lane], size = planes.size[k][lane];
      const Quad f = a0 * centre[0] + a1 * centre[1] + a2 * centre[2] + d - norm * radius;
      const auto beyond = static_cast<uint32_t>(_mm256_movemask_pd(__m256d(f > MARGIN * (norm * reach + size))));
      if ((beyond & used) != used) outside &= ~(1u << p);
    }
    const int lastLane = 31 - __builtin_clz(used);
    for (int c = 0; c < 3; ++c) last[c] = centre[c][lastLane];
    *tested = true;
  }
  return outside;
}
#endif

// The skinned vertices come from the file's streams: no vertex animation, no part breaking apart
// (its pieces are drawn from their own packets).
bool DrawsFileStreams(const CModel& model) {
  if (model.mpVertexAnime != nullptr) return false;
  for (int i = 0; i < model.GetPartNum(); ++i) {
    if (model.GetPart(i)->flags & MDL_PART_CRUSH) return false;
  }
  return true;
}

}  // namespace

bool Gs_IsModelOutsideView(const CModel& model, int buffer, FVECTOR* point) {
  const int b = buffer & 1;
  const CView* view = CView::GetCurrent();
  const FMATRIX* skin = model.mpSkinMatrices[b];
  if (view == nullptr || skin == nullptr || (model.mFlags & (MDL_FLAG_STX | MDL_FLAG_STX_LIST)) != 0) return false;
  const float side = std::min(Gs_GetRenderWidth(), Gs_GetRenderHeight());
  if (!(side >= 16.0f)) return false;
  if (!DrawsFileStreams(model)) return false;
  const SMdlJointBound* bound = MdlGetJointBound(model, gGraphEnv.frameCounter);
  if (bound == nullptr || !bound->usable || bound->jointCount == 0) return false;

  const Planes& planes = ViewPlanes(*view, 1.0 + 4.0 / side);
  uint32_t outside = (1u << PLANES) - 1;
  if (bound->withOrigin) {
    const double origin[3] = {0.0, 0.0, 0.0};
    outside = StillOutside(planes, outside, origin, 0.0);
  }
  double centre[3];
  bool tested = false;
#if defined(__x86_64__)
  if (WideBound()) {
    outside = OutsideOfJointsWide(planes, outside, *bound, skin, centre, &tested);
    if (tested) *point = FVECTOR{static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]), 1.0f};
    return outside != 0;
  }
#endif
  for (int j = 0; j < bound->jointCount && outside != 0; ++j) {
    const FVECTOR& sphere = bound->spheres[j];
    if (sphere.w < 0.0f) continue;
    const FMATRIX& m = skin[j];
    for (int c = 0; c < 3; ++c) {
      centre[c] = static_cast<double>(sphere.x) * m.m[0][c] + static_cast<double>(sphere.y) * m.m[1][c] +
                  static_cast<double>(sphere.z) * m.m[2][c] + m.m[3][c];
    }
    outside = StillOutside(planes, outside, centre, sphere.w * StretchBound(m));
    tested = true;
  }
  // The centre of the last sphere tested: when the model is outside, that sphere lies wholly
  // outside the view, and so does its centre.
  if (tested) *point = FVECTOR{static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]), 1.0f};
  return outside != 0;
}

void Gs_SetWideBoundForTest(bool on) {
#if defined(__x86_64__)
  gWideBound = on;
#else
  (void)on;
#endif
}

uint32_t Gs_AddOutsideRun(int layer, const FVECTOR& point, uint32_t triangle) {
  if (triangle == 0) {
    const GsVertexLit vertex{point.x, point.y, point.z, 0.0f, 1.0f, 0.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
    // The store hands out spans inside its blocks; the handles go on from one span to the next.
    for (uint32_t made = 0; made < 3;) {
      uint32_t got = 0;
      auto* out = static_cast<GsVertexLit*>(Gs_NewVertices(GS_VERTEX_LIT, 3 - made, &got));
      if (out == nullptr) return 0;
      for (uint32_t i = 0; i < got; ++i) out[i] = vertex;
      made += got;
    }
    triangle = first;
  }
  // The third vertex, with the two before it as the command's lead-in: one triangle of no area.
  Gs_AddVertexRun(layer, triangle + 8, 1);
  return triangle;
}
