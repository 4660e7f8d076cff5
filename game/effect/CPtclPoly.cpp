// The triangle kinds: triangle bursts (Poly00) and expanding rings (Poly01).
//
// Poly00:  208 f32 gravity; 212, 214 i16 triangle sizes (/16); 216 end box; 222 end offset; 228
//          start box; 234 u8 shape (1 random triangles); 236 i16 jitter of shape 1 (/16); 238 u8
//          gravity in the world frame; 240 inner box; 248 3 x f32 friction; 260 3 x f32 its
//          decrease a frame.
// Poly01:  208 f32 outer radius; 212 f32 inner radius; 216, 220 f32 their growth a frame.
#include <cmath>

#include "game/effect/CPtcl.h"
#include "high/work/CMtRandom.h"
#include "low/LittleEndian.h"

namespace {

constexpr SPtclBoxes kPoly00Boxes{216, 222, 228, 240};
// Poly01: eight segments of a sixteenth turn each, from angle 0 to a quarter turn.
constexpr int kRingSegments = 8;
constexpr float kRingStep = 3.14159265f / 16.0f;

void Unit(const float v[3], float out[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float k = length > 0.0f ? 1.0f / length : 0.0f;
  for (int i = 0; i < 3; ++i) out[i] = v[i] * k;
}

// Shape 0: corner 2 lies `first` behind corner 0 along the direction, corner 1 `second` from
// corner 2 across it at corner 0's height.
void LayShape0(float corners[3][3], const float dir[3], float first, float second) {
  for (int k = 0; k < 3; ++k) corners[2][k] = corners[0][k] - first * dir[k];
  corners[1][0] = corners[2][0] + second * dir[0];
  corners[1][1] = corners[0][1];
  corners[1][2] = corners[2][2] + second * dir[2];
}

}  // namespace

// ---- Poly00 ----

void CPtclPoly00::Setup() {
  BeginInit(PTCL_SPRITE_TRIANGLES, PTCL_POLY_COUNT);
  const uint8_t* r = Record();
  const float first = static_cast<float>(ReadI16LE(r + 212)) / 16.0f;
  const float second = static_cast<float>(ReadI16LE(r + 214)) / 16.0f;
  const float jitter = static_cast<float>(ReadI16LE(r + 236)) / 16.0f;
  for (int k = 0; k < 3; ++k) mFriction[k] = ReadF32LE(r + 248 + 4 * k);
  float* out = mData[0];
  for (int i = 0; i < PTCL_POLY_COUNT; ++i) {
    float s[3];
    Seed(kPoly00Boxes, s, mVelocity[i]);
    float (*c)[3] = mCorner[i];
    if (r[234] == 1) {
      for (int corner = 0; corner < 2; ++corner) {
        for (int k = 0; k < 3; ++k) c[corner][k] = s[k] + (gMtRandom.GetFloat() - 0.5f) * jitter;
      }
      for (int k = 0; k < 3; ++k) c[2][k] = s[k];
    } else {
      float dir[3];
      Unit(mVelocity[i], dir);
      for (int k = 0; k < 3; ++k) c[0][k] = s[k] + first * dir[k];
      c[1][0] = s[0] + second * dir[0];
      c[1][1] = c[0][1];
      c[1][2] = s[2] + second * dir[2];
      for (int k = 0; k < 3; ++k) c[2][k] = s[k];
    }
    for (int corner = 0; corner < 3; ++corner) {
      for (int k = 0; k < 3; ++k) *out++ = c[corner][k];
    }
  }
  EndInit();
}

void CPtclPoly00::Update() {
  if (!BeginRun()) return;
  const uint8_t* r = Record();
  const float first = static_cast<float>(ReadI16LE(r + 212)) / 16.0f;
  const float second = static_cast<float>(ReadI16LE(r + 214)) / 16.0f;
  const bool randomShape = r[234] == 1;
  float gravity[3];
  Gravity(ReadF32LE(r + 208), r[238] == 1, gravity);
  // The friction of this frame is the one before its decrease.
  float friction[3];
  for (int k = 0; k < 3; ++k) {
    friction[k] = mFriction[k] * mSpeed;
    mFriction[k] -= ReadF32LE(r + 260 + 4 * k) * mSpeed;
  }
  float* out = NextBlock();
  for (int i = 0; i < PTCL_POLY_COUNT; ++i) {
    float (*c)[3] = mCorner[i];
    float* v = mVelocity[i];
    if (randomShape) {
      for (int corner = 0; corner < 3; ++corner) {
        for (int k = 0; k < 3; ++k) c[corner][k] += v[k] * mSpeed;
      }
    } else {
      for (int k = 0; k < 3; ++k) c[0][k] += v[k] * mSpeed;
      float dir[3];
      Unit(v, dir);
      LayShape0(c, dir, first, second);
    }
    ApplyFriction(v, friction);
    for (int k = 0; k < 3; ++k) v[k] += gravity[k];
    for (int corner = 0; corner < 3; ++corner) {
      for (int k = 0; k < 3; ++k) *out++ = c[corner][k];
    }
  }
  EndRun();
}

// ---- Poly01 ----

void CPtclPoly01::Lay(float* out) const {
  // The cosines and sines of the segments' edges.
  static const struct Edges {
    float c[kRingSegments + 1], s[kRingSegments + 1];
    Edges() {
      for (int i = 0; i <= kRingSegments; ++i) {
        c[i] = std::cos(kRingStep * static_cast<float>(i));
        s[i] = std::sin(kRingStep * static_cast<float>(i));
      }
    }
  } kEdges;
  for (int i = 0; i < kRingSegments; ++i) {
    const float c0 = kEdges.c[i], s0 = kEdges.s[i], c1 = kEdges.c[i + 1], s1 = kEdges.s[i + 1];
    const float quad[4][3] = {
        {mInner * c0, 0.0f, mInner * s0},
        {mOuter * c0, 0.0f, mOuter * s0},
        {mOuter * c1, 0.0f, mOuter * s1},
        {mInner * c1, 0.0f, mInner * s1},
    };
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int v : kOrder) {
      for (int k = 0; k < 3; ++k) *out++ = quad[v][k];
    }
  }
}

void CPtclPoly01::Setup() {
  BeginInit(PTCL_SPRITE_TRIANGLES, PTCL_POLY_COUNT);
  mOuter = ReadF32LE(Record() + 208);
  mInner = ReadF32LE(Record() + 212);
  Lay(mData[0]);
  EndInit();
}

void CPtclPoly01::Update() {
  if (!BeginRun()) return;
  Lay(NextBlock());
  mOuter += ReadF32LE(Record() + 216) * mSpeed;
  mInner += ReadF32LE(Record() + 220) * mSpeed;
  EndRun();
}
