/*
 * Turns elapsed time into a segment and a fraction, and applies that one pair to the eye path, the
 * look-at path, the field of view and the roll, so all four stay in step. SetData comes first,
 * then Play or PlayStill, then Update each frame. The field of view and roll are read from the
 * data every frame, so the data must outlive the flight.
 */
#include "game/camera/CCameraMiniDemo.h"

#include <cstdint>

#include "high/work/CWork.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CCameraMiniDemo";
constexpr uint32_t kTargetPoints = 384;
constexpr uint32_t kFov = 768;
constexpr uint32_t kRoll = 896;
constexpr uint32_t kPointCount = 1024;
constexpr uint32_t kLength = 1028;

}  // namespace

void CCameraMiniDemo::SetData(const void* data, uint32_t size) {
  mpHeader = static_cast<const uint8_t*>(data);
  mpFirst = nullptr;
  mpCurrent = nullptr;
  mStill = 0;
  mFlightCount = 0;
  if (mpHeader == nullptr || size < MINIDEMO_HEADER_BYTES) return;
  mpFirst = mpHeader + MINIDEMO_HEADER_BYTES;
  // The count is cut to the whole flights that fit: 3,000 bytes hold at most (3000 - 16) / 1040 =
  // 2.
  const uint32_t room = (size - MINIDEMO_HEADER_BYTES) / MINIDEMO_FLIGHT_BYTES;
  const uint32_t count = ReadU16LE(mpHeader + 6);
  mFlightCount = static_cast<int32_t>(count < room ? count : room);
}

void CCameraMiniDemo::Play(int number) {
  if (number < 0 || number >= mFlightCount) return;
  const uint8_t* flight = mpFirst + static_cast<uint32_t>(number) * MINIDEMO_FLIGHT_BYTES;
  const int points = flight[kPointCount];
  // Time runs from 0, so a 2-frame flight ends at 1. The subtraction is done in 64 bits so that
  // the lowest i32 can't overflow.
  const float total = static_cast<float>(static_cast<int64_t>(ReadI32LE(flight + kLength)) - 1);
  const bool pointsOk = KernelAssert(points >= 2 && points <= SPLINE_PNT_MAX, "mPosNum <= SPLINE_PNT_MAX", kSource,
                                     __LINE__);
  if (!KernelAssert(total >= 1.0f, "mTotalTime >= 1.0f", kSource, __LINE__) || !pointsOk) return;
  const auto* eye = reinterpret_cast<const float*>(flight);
  const auto* target = reinterpret_cast<const float*>(flight + kTargetPoints);
  if (!mEyePath.SetPosData(eye, points) || !mTargetPath.SetPosData(target, points)) return;
  mpCurrent = flight;
  mPointCount = points;
  mTime = 0.0f;
  mNumber = number;
  mStill = 0;
  mTotalTime = total;
}

void CCameraMiniDemo::PlayStill(int number) {
  Play(number);
  if (mpCurrent != nullptr && mNumber == number) mStill = 1;
}

bool CCameraMiniDemo::IsFinished() const { return mpCurrent == nullptr || mTime >= mTotalTime; }

void CCameraMiniDemo::Update() {
  if (mpCurrent == nullptr) return;
  if (mTime > mTotalTime) mTime = mTotalTime;
  const float u = mTime / mTotalTime;
  const int n = mPointCount - 1;
  // With 5 points and a total of 60, time 50 gives u = 0.833, segment 3 and e = 0.333. At the end
  // u * n equals n, so the last segment is used with e = 1.
  int d = static_cast<int>(u * static_cast<float>(n));
  if (d >= n) d = n - 1;
  const float from = static_cast<float>(d) / static_cast<float>(n);
  const float to = static_cast<float>(d + 1) / static_cast<float>(n);
  const float e = (u - from) / (to - from);
  mTargetPath.GetPos(&mTarget, d, e);
  mEyePath.GetPos(&mEye, d, e);
  const float fov0 = ReadF32LE(mpCurrent + kFov + 4 * d);
  const float fov1 = ReadF32LE(mpCurrent + kFov + 4 * (d + 1));
  const float roll0 = ReadF32LE(mpCurrent + kRoll + 4 * d);
  const float roll1 = ReadF32LE(mpCurrent + kRoll + 4 * (d + 1));
  mFov = (1.0f - e) * fov0 + e * fov1;
  mRoll = Vu0WrapAngle((1.0f - e) * roll0 + e * roll1);
  CalcMatrix();
  // Time moves on after the view is set, so the first frame shows the first point.
  if (mStill == 0) mTime += gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT);
}
