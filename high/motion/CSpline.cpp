// Spline paths.
#include "high/motion/CSpline.h"

#include <cmath>

#include "low/EngineDma.h"
#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CSpline";
constexpr int SCRATCH_ARRAYS = 10;
// 80 quadwords shared among ten arrays give 8 each, which is 32 floats, just enough for one value
// per control point. Raising SPLINE_PNT_MAX without SPLINE_SCRATCH_QWORDS trips the assert below.
constexpr int SCRATCH_ARRAY_QWORDS = SPLINE_SCRATCH_QWORDS / SCRATCH_ARRAYS;
static_assert(SCRATCH_ARRAY_QWORDS * 4 >= SPLINE_PNT_MAX);
// Below this a squared coefficient length counts as zero.
constexpr float COEF_ZERO = 1e-10f;
// Roots whose imaginary part is smaller than this are real.
constexpr float REAL_ROOT = 0.001f;

struct Dot3 {
  bool xzOnly;
  float operator()(const FVECTOR& a, const FVECTOR& b) const {
    return xzOnly ? a.x * b.x + a.z * b.z : a.x * b.x + a.y * b.y + a.z * b.z;
  }
};

}  // namespace

// Works in two passes: a forward one that removes the lower diagonal, keeping the reduced upper
// one in gamma and the reduced right side in x, then a backward one. gamma[0] is never written,
// and n must be at least 1 because row 0 is solved unconditionally.
void SplineSolveTridiagonal(const float* lower, const float* diag, const float* upper, const float* rhs,
                            float* gamma, float* x, int n) {
  float beta = diag[0] != 0.0f ? 1.0f / diag[0] : 0.0f;
  x[0] = rhs[0] * beta;
  for (int i = 1; i < n; ++i) {
    gamma[i] = upper[i - 1] * beta;
    const float pivot = diag[i] - lower[i] * gamma[i];
    beta = pivot != 0.0f ? 1.0f / pivot : 0.0f;
    x[i] = (rhs[i] - lower[i] * x[i - 1]) * beta;
  }
  // Runs from the end because each x[i] needs the finished x[i + 1].
  for (int i = n - 2; i >= 0; --i) x[i] -= gamma[i + 1] * x[i + 1];
}

// Every check comes before the first member is written, so a refused call leaves the previous path
// usable. The points are not copied: FindNearestSegment reads them later, so the caller's array
// must outlive the path.
bool CSpline::SetPosData(const float* points, int count) {
  if (!KernelAssert(count <= SPLINE_PNT_MAX, "mPosNum <= SPLINE_PNT_MAX", SOURCE, __LINE__)) return false;
  if (!KernelAssert(count >= 0 && (count == 0 || points != nullptr), "false", SOURCE, __LINE__)) return false;
  const bool segments = count >= 2;
  if (segments && !KernelAssert(cpSprFreeCount() >= SPLINE_SCRATCH_QWORDS, "false", SOURCE, __LINE__)) return false;

  mpPoints = points;
  mPosNum = count;
  for (int i = 0; i + 1 < count; ++i) {
    const float* p = points + 3 * i;
    const float dx = p[3] - p[0], dy = p[4] - p[1], dz = p[5] - p[2];
    // Points (0, 0, 0) and (300, 400, 0) are 500 apart and give a length of 5.
    mLength[i] = 0.01f * std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // With fewer than two points there is no segment, and GetPos and GetNearestPos both turn such a
  // path away.
  if (!segments) return true;
  float* scratch[SCRATCH_ARRAYS];
  for (float*& array : scratch) array = static_cast<float*>(cpSprAlloc(SCRATCH_ARRAY_QWORDS));
  CalcCoef(scratch);
  // cpSprFree takes a size and no pointer, so the ten calls have to mirror the ten allocations.
  for (int i = 0; i < SCRATCH_ARRAYS; ++i) cpSprFree(SCRATCH_ARRAY_QWORDS);
  return true;
}

void CSpline::CalcCoef(float* scratch[10]) {
  float* lower = scratch[0];
  float* diag = scratch[1];
  float* upper = scratch[2];
  float* gamma = scratch[3];
  float* const rhs[3] = {scratch[4], scratch[5], scratch[6]};
  float* const m[3] = {scratch[7], scratch[8], scratch[9]};
  const int n = mPosNum;
  const float* const L = mLength;
  auto P = [this](int i, int k) { return mpPoints[3 * i + k]; };

  // Derivatives per unit of s that keep the second derivative continuous at the inner points.
  lower[0] = 0.0f;
  // The first and last rows make the second derivative zero at the path's ends. With only two
  // points the result is a straight line: both derivatives equal (P1 - P0) / L, and A and B cancel
  // out.
  diag[0] = 2.0f * L[0];
  upper[0] = L[0];
  for (int k = 0; k < 3; ++k) rhs[k][0] = 3.0f * (P(1, k) - P(0, k));
  for (int i = 1; i < n - 1; ++i) {
    const float h0 = L[i - 1], h1 = L[i];
    // A zero length comes from coinciding points, whose difference is zero as well, so the
    // fallback factors only keep the division from producing an infinity or NaN.
    const float e = h0 != 0.0f ? h1 / h0 : 1.0f;
    const float f = h1 != 0.0f ? h0 / h1 : 0.0f;
    lower[i] = h1;
    diag[i] = 2.0f * (h0 + h1);
    upper[i] = h0;
    for (int k = 0; k < 3; ++k) {
      rhs[k][i] = 3.0f * (e * (P(i, k) - P(i - 1, k)) + f * (P(i + 1, k) - P(i, k)));
    }
  }
  lower[n - 1] = L[n - 2];
  diag[n - 1] = 2.0f * L[n - 2];
  upper[n - 1] = 0.0f;
  for (int k = 0; k < 3; ++k) {
    rhs[k][n - 1] = 3.0f * (P(n - 1, k) - P(n - 2, k));
    // The three axes share one matrix and differ only in the right side; gamma is refilled by each
    // solve.
    SplineSolveTridiagonal(lower, diag, upper, rhs[k], gamma, m[k], n);
  }

  for (int i = 0; i < n - 1; ++i) {
    // Turns end positions and derivatives into powers of s, so that s = 0 gives p0 with slope m0
    // and s = L gives p1 with slope m1. For a zero length GetPos only evaluates s = 0, which
    // returns D.
    const float a = L[i] != 0.0f ? 1.0f / L[i] : 1.0f;
    const float b = L[i] != 0.0f ? 1.0f / (L[i] * L[i] * L[i]) : 1.0f;
    FVECTOR* coef = mCoef[i];
    for (int k = 0; k < 3; ++k) {
      const float p0 = P(i, k), p1 = P(i + 1, k);
      const float m0 = m[k][i], m1 = m[k][i + 1];
      coef[0][k] = 2.0f * b * (p0 - p1) + a * a * (m0 + m1);
      coef[1][k] = 3.0f * a * a * (p1 - p0) - a * (2.0f * m0 + m1);
      coef[2][k] = m0;
      coef[3][k] = p0;
    }
    for (int c = 0; c < 4; ++c) coef[c].w = 0.0f;
  }
}

void CSpline::GetPos(FVECTOR* out, int segment, float t) const {
  if (segment < 0 || segment >= mPosNum - 1) return;
  // Written as a negated comparison so that NaN also ends up as 0.
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const float s = t * mLength[segment];
  const FVECTOR* c = mCoef[segment];
  for (int k = 0; k < 3; ++k) (*out)[k] = ((c[0][k] * s + c[1][k]) * s + c[2][k]) * s + c[3][k];
  out->w = 1.0f;
}

// Needs at least two points, which GetNearestPos checks beforehand. On equal distances the lower
// index stays.
int CSpline::FindNearestSegment(const FVECTOR* q) const {
  auto distance = [&](int i) {
    const float* p = mpPoints + 3 * i;
    const float dx = p[0] - q->x, dy = p[1] - q->y, dz = p[2] - q->z;
    return dx * dx + dy * dy + dz * dz;
  };
  int k = 0;
  float best = distance(0);
  for (int i = 1; i < mPosNum; ++i) {
    const float d = distance(i);
    if (d < best) {
      best = d;
      k = i;
    }
  }
  // An inner point k borders segments k - 1 and k; the nearer of its two neighbours decides. The
  // ends have one segment each: with five points, k = 4 gives segment 3.
  if (k > 0 && k < mPosNum - 1) return distance(k - 1) < distance(k + 1) ? k - 1 : k;
  return k < mPosNum - 2 ? k : mPosNum - 2;
}

int CSpline::CalcNearestParams(float* candidates, int segment, const FVECTOR* q, bool xzOnly) const {
  const Dot3 dot{xzOnly};
  const FVECTOR& A = mCoef[segment][0];
  const FVECTOR& B = mCoef[segment][1];
  const FVECTOR& C = mCoef[segment][2];
  const FVECTOR& D = mCoef[segment][3];
  const FVECTOR E{D.x - q->x, D.y - q->y, D.z - q->z, 0.0f};
  // The derivative of |P(s) - q|^2 / 2.
  int count = 0;
  // The degree follows the highest coefficient that is not practically zero, since the solvers
  // would otherwise get a vanishing leading term. When all three vanish, as for coinciding points,
  // no candidate is returned.
  if (dot(A, A) > COEF_ZERO) {
    const float c[6] = {3.0f * dot(A, A),          5.0f * dot(A, B),
                        4.0f * dot(A, C) + 2.0f * dot(B, B), 3.0f * (dot(A, E) + dot(B, C)),
                        2.0f * dot(B, E) + dot(C, C), dot(C, E)};
    float roots[10];
    Vu0SolveQuintic(roots, c);
    for (int k = 0; k < 5; ++k) {
      // Roots come as pairs of real and imaginary part; complex ones are no points on the path.
      if (std::fabs(roots[2 * k + 1]) < REAL_ROOT) candidates[count++] = roots[2 * k];
    }
  } else if (dot(B, B) > COEF_ZERO) {
    const float c[4] = {2.0f * dot(B, B), 3.0f * dot(B, C), dot(C, C) + 2.0f * dot(B, E), dot(C, E)};
    count = Vu0SolveCubic(candidates, c);
  } else if (dot(C, C) > COEF_ZERO) {
    // On a straight segment with C = (60, 80, 0) from the origin and q = (150, 200, 0), this is
    // 25000 / 10000 = 2.5, half of a length of 5.
    candidates[count++] = -dot(C, E) / dot(C, C);
  }
  return count;
}

int CSpline::PickParam(const float* candidates, int count, float length, float* t) {
  for (int k = 0; k < count; ++k) {
    if (candidates[k] >= 0.0f && candidates[k] <= length) {
      *t = length > 0.0f ? candidates[k] / length : 0.0f;
      return 0;
    }
  }
  int result = 0;
  float least = INFINITY;
  for (int k = 0; k < count; ++k) {
    const float s = candidates[k];
    // With length 5, candidates -2 and 6 overshoot by 2 and 1, so 6 wins and the result is 1.
    const float overshoot = s > length ? s - length : -s;
    if (overshoot < least) {
      least = overshoot;
      result = s > length ? 1 : -1;
    }
  }
  *t = result == 1 ? 1.0f : 0.0f;
  return result;
}

bool CSpline::GetNearestPos(int* segment, float* t, const FVECTOR* point, bool xzOnly) const {
  if (mPosNum < 2) {
    *segment = 0;
    *t = 0.0f;
    return false;
  }
  int found = FindNearestSegment(point);
  float candidates[5];
  const int count = CalcNearestParams(candidates, found, point, xzOnly);
  if (count == 0) {
    *segment = found;
    *t = 0.0f;
    return false;
  }
  float param = 0.0f;
  const int result = PickParam(candidates, count, mLength[found], &param);
  // Past either end of the segment the neighbour may hold the nearest point.
  const int neighbour = result == -1 && found >= 1 ? found - 1 : (result == 1 && found < mPosNum - 2 ? found + 1 : -1);
  // Only one step is taken to the side. If the neighbour has no candidates, the clamped end of the
  // first segment stands.
  if (neighbour >= 0) {
    const int more = CalcNearestParams(candidates, neighbour, point, xzOnly);
    if (more > 0) {
      PickParam(candidates, more, mLength[neighbour], &param);
      found = neighbour;
    }
  }
  *segment = found;
  *t = param;
  return true;
}
