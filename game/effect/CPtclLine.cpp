// The line kinds: streaks (Line00), double streaks (Line01) and curve trails (Line02).
//
// Line00:  208 f32 gravity; 212 i16 streak length (/16); 214 end box; 220 end offset; 226 start
//          box; 232 u8 gravity in the world frame; 234 inner box.
// Line01:  208 f32 gravity; 212 i16 length behind the middle point, 214 ahead of it (/16); 216 end
//          box; 222 end offset; 228 start box; 234 u8 gravity in the world frame; 236 inner box.
// Line02:  208 f32 trail length along the curve; 212 f32 curve speed a frame; 216 i16 curve number.
#include <cmath>

#include "game/effect/CPtcl.h"
#include "high/motion/CCurve.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CPtclLine";
constexpr SPtclBoxes kLine00Boxes{214, 220, 226, 234};
constexpr SPtclBoxes kLine01Boxes{216, 222, 228, 236};
// Points of the curve trail, and the samples that measure the curve's length.
constexpr int kTrailPoints = PTCL_LINE02_COUNT + 1;
constexpr int kLengthSamples = 64;

// The unit vector of v (v itself when it has no length).
void Unit(const float v[3], float out[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float k = length > 0.0f ? 1.0f / length : 0.0f;
  for (int i = 0; i < 3; ++i) out[i] = v[i] * k;
}

float* Put(float* out, const float p[3]) {
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
  return out + 3;
}

float* PutAlong(float* out, const float p[3], const float dir[3], float length) {
  out[0] = p[0] + dir[0] * length;
  out[1] = p[1] + dir[1] * length;
  out[2] = p[2] + dir[2] * length;
  return out + 3;
}

float Length16(const uint8_t* at) { return static_cast<float>(ReadI16LE(at)) / 16.0f; }

}  // namespace

// ---- Line00 ----

void CPtclLine00::Setup() {
  BeginInit(PTCL_SPRITE_LINES, PTCL_LINE00_COUNT);
  const float length = Length16(Record() + 212);
  float* out = mData[0];
  for (int i = 0; i < PTCL_LINE00_COUNT; ++i) {
    float s[3];
    float dir[3];
    Seed(kLine00Boxes, s, mVelocity[i]);
    Unit(mVelocity[i], dir);
    for (int k = 0; k < 3; ++k) mHead[i][k] = s[k] + dir[k] * length;
    out = Put(out, s);
    out = Put(out, mHead[i]);
  }
  EndInit();
}

void CPtclLine00::Update() {
  if (!BeginRun()) return;
  const uint8_t* r = Record();
  const float length = Length16(r + 212);
  float gravity[3];
  Gravity(ReadF32LE(r + 208), r[232] == 1, gravity);
  float* out = NextBlock();
  for (int i = 0; i < PTCL_LINE00_COUNT; ++i) {
    float dir[3];
    for (int k = 0; k < 3; ++k) mHead[i][k] += mVelocity[i][k] * mSpeed;
    Unit(mVelocity[i], dir);
    out = PutAlong(out, mHead[i], dir, -length);
    out = Put(out, mHead[i]);
    for (int k = 0; k < 3; ++k) mVelocity[i][k] += gravity[k];
  }
  EndRun();
}

// ---- Line01 ----

void CPtclLine01::Lay(float* out) const {
  const uint8_t* r = Record();
  const float behind = Length16(r + 212);
  const float ahead = Length16(r + 214);
  for (int i = 0; i < PTCL_LINE01_COUNT; ++i) {
    float dir[3];
    Unit(mVelocity[i], dir);
    out = PutAlong(out, mMiddle[i], dir, -behind);
    out = Put(out, mMiddle[i]);
    out = Put(out, mMiddle[i]);
    out = PutAlong(out, mMiddle[i], dir, ahead);
  }
}

void CPtclLine01::Setup() {
  BeginInit(PTCL_SPRITE_LINES, 2 * PTCL_LINE01_COUNT);
  const float behind = Length16(Record() + 212);
  for (int i = 0; i < PTCL_LINE01_COUNT; ++i) {
    float s[3];
    float dir[3];
    Seed(kLine01Boxes, s, mVelocity[i]);
    Unit(mVelocity[i], dir);
    for (int k = 0; k < 3; ++k) mMiddle[i][k] = s[k] + dir[k] * behind;
  }
  Lay(mData[0]);
  EndInit();
}

void CPtclLine01::Update() {
  if (!BeginRun()) return;
  const uint8_t* r = Record();
  float gravity[3];
  Gravity(ReadF32LE(r + 208), r[234] == 1, gravity);
  for (int i = 0; i < PTCL_LINE01_COUNT; ++i) {
    for (int k = 0; k < 3; ++k) mMiddle[i][k] += mVelocity[i][k] * mSpeed;
  }
  Lay(NextBlock());
  for (int i = 0; i < PTCL_LINE01_COUNT; ++i) {
    for (int k = 0; k < 3; ++k) mVelocity[i][k] += gravity[k];
  }
  EndRun();
}

// ---- Line02 ----

void CPtclLine02::Lay(float* out) const {
  // The trail runs back from the current point in equal steps of the curve's parameter.
  const float trail = ReadF32LE(Record() + 208);
  const float step = mCurveLength > 0.0f ? trail / mCurveLength / static_cast<float>(PTCL_LINE02_COUNT) : 0.0f;
  FVECTOR points[kTrailPoints];
  for (int i = 0; i < kTrailPoints; ++i) mpCurve->GetPos(&points[i], mCurvePos - step * static_cast<float>(i));
  for (int i = 0; i < PTCL_LINE02_COUNT; ++i) {
    out = Put(out, &points[i].x);
    out = Put(out, &points[i + 1].x);
  }
}

void CPtclLine02::Setup() {
  BeginInit(PTCL_SPRITE_LINES, PTCL_LINE02_COUNT);
  mpCurve = gCurveMgr.Find(ReadI16LE(Record() + 216));
  if (!KernelAssert(mpCurve != nullptr, "false", kSource, __LINE__)) {
    mEndFlag = 1;  // the kill ends with state 3
    RequestKill();
    return;
  }
  // The curve's length, measured along it.
  mCurveLength = 0.0f;
  FVECTOR previous;
  mpCurve->GetPos(&previous, 0.0f);
  for (int i = 1; i <= kLengthSamples; ++i) {
    FVECTOR point;
    mpCurve->GetPos(&point, static_cast<float>(i) / kLengthSamples);
    mCurveLength += Vu0Distance(&point, &previous);
    previous = point;
  }
  mCurvePos = 0.0f;
  Lay(mData[0]);
  EndInit();
}

void CPtclLine02::Update() {
  if (mpCurve == nullptr) return;
  if (!BeginRun()) return;
  mCurvePos += ReadF32LE(Record() + 212) * mSpeed;
  Lay(NextBlock());
  EndRun();
}
