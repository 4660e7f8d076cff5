#pragma once
// An interpolating cubic spline through up to 32 control points (camera rails, enemy paths),
// evaluated segment by segment. Segment i runs P(s) = A s^3 + B s^2 + C s + D for s in
// [0, L[i]], L[i] = 0.01 x |P[i+1] - P[i]|; the parameter t of the interfaces is s / L[i].
#include <cstdint>

#include "low/Vu0.h"

constexpr int SPLINE_PNT_MAX = 32;
// Scratchpad quadwords the coefficient set-up borrows: ten arrays of 32 floats.
constexpr int SPLINE_SCRATCH_QWORDS = 80;

// Solves the tridiagonal system lower[i] x[i-1] + diag[i] x[i] + upper[i] x[i+1] = rhs[i]
// (lower[0] and upper[n-1] unused) into x; gamma is n floats of working room. A zero pivot gives
// a zero factor instead of a division.
void SplineSolveTridiagonal(const float* lower, const float* diag, const float* upper, const float* rhs,
                            float* gamma, float* x, int n);

class CSpline {
 public:
  CSpline() = default;
  virtual ~CSpline() = default;

  // Keeps the caller's points (x, y, z float triples) and computes the segments. Refused (false,
  // reported, nothing changed) for more than 32 points or without the scratchpad room.
  bool SetPosData(const float* points, int count);
  // The point at t (clamped to [0, 1]; NaN counts as 0) of a segment below count - 1, w = 1;
  // any other segment leaves out as it was.
  void GetPos(FVECTOR* out, int segment, float t) const;
  // The segment and parameter of the spline point nearest to point (xzOnly: distances in x and z
  // only); false when no candidate was found (segment as searched, t = 0).
  bool GetNearestPos(int* segment, float* t, const FVECTOR* point, bool xzOnly) const;

  int GetPosNum() const { return mPosNum; }
  float GetLength(int segment) const { return mLength[segment]; }

 private:
  // The segment around the control point nearest to q.
  int FindNearestSegment(const FVECTOR* q) const;
  // The parameters s of the segment where the distance to q has a stationary point; returns how
  // many (up to 5).
  int CalcNearestParams(float* candidates, int segment, const FVECTOR* q, bool xzOnly) const;
  // Of the candidates, the first within [0, L] (result 0, t = s / L), else the one overshooting
  // least (result 1 with t = 1 past the end, -1 with t = 0 before the start).
  static int PickParam(const float* candidates, int count, float length, float* t);
  void CalcCoef(float* scratch[10]);

  const float* mpPoints = nullptr;
  int32_t mPosNum = 0;
  float mLength[SPLINE_PNT_MAX - 1] = {};
  FVECTOR mCoef[SPLINE_PNT_MAX - 1][4] = {};  // A, B, C, D per segment
};
