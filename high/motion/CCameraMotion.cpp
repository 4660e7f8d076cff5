// Camera motions.
#include "high/motion/CCameraMotion.h"

#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CCameraMotion";

// Byte offsets into the header; the 14 base values run from 32 to its end at 88.
constexpr uint32_t CAM_PRESENT = 8;
constexpr uint32_t CAM_LOOP = 12;
constexpr uint32_t CAM_END = 20;
constexpr uint32_t CAM_LOOP_START = 24;
constexpr uint32_t CAM_LOOP_END = 28;
constexpr uint32_t CAM_BASES = 32;

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

}  // namespace

void CCameraMotion::Reset() {
  // By channel number: the target offset's z is -100, so the target does not fall on the eye, and
  // the field of view is 55 degrees.
  static const float kBases[CAMERA_MOTION_CHANNELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -100.0f, 55.0f, 0};
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) {
    mChannel[i].mBase = kBases[i];
    mChannel[i].Reset();
  }
}

void CCameraMotion::SetData(const uint8_t* data, uint32_t size) {
  // Unbound first, so that data refused below leaves the state at none, in which Step and SetFrame
  // refuse to run.
  mpData = nullptr;
  mDataSize = 0;
  mState = CAMERA_MOTION_NONE;
  for (CKeyCurve& channel : mChannel) channel.Reset();
  if (!KernelAssert(data != nullptr && size >= CAMERA_MOTION_HEADER_SIZE, "camera data holds its header", SOURCE,
                    __LINE__)) {
    return;
  }
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) {
    mChannel[i].mBase = ReadF32LE(data + CAM_BASES + 4 * i);
    mChannel[i].Reset();
  }
  const uint32_t present = ReadU32LE(data + CAM_PRESENT);
  int entry = 0;
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) {
    // Only present channels use up a table entry: with bits 0, 6 and 12 set, channels 0, 6 and 12
    // take entries 0, 1 and 2.
    if (!(present & (1u << i))) continue;
    if (!mChannel[i].SetChannel(entry++, data, size)) {
      KernelAssert(false, "present channels inside the data", SOURCE, __LINE__);
      for (CKeyCurve& channel : mChannel) channel.Reset();
      return;
    }
  }
  mpData = data;
  mDataSize = size;
  mFrame = GetDataStartFrame(data);
  // Must come before SetFrame, which refuses while the state is none.
  mState = CAMERA_MOTION_PLAY;
  SetFrame(mFrame);
}

void CCameraMotion::Step(float step) {
  if (!KernelAssert(mState != CAMERA_MOTION_NONE, "camera data bound", SOURCE, __LINE__)) return;
  const bool loop = ReadU32LE(mpData + CAM_LOOP) != 0;
  const float start = GetDataStartFrame(mpData);
  const float end = ReadF32LE(mpData + CAM_END);
  const float loopStart = ReadF32LE(mpData + CAM_LOOP_START);
  const float loopEnd = ReadF32LE(mpData + CAM_LOOP_END);
  const float f = mFrame + step;
  // A zero step takes the backward branches below.
  if (step > 0.0f) {
    if (loop) {
      if (f > loopEnd || f > end) {
        mState = CAMERA_MOTION_END;
        // The overshoot is dropped: in a loop from 10 to 50, frame 49.5 plus 1 gives 50.5 and
        // restarts at 10, not 10.5. The end state marks the wrap until a later forward step inside
        // the loop sets playing again.
        mFrame = loopStart;
      } else {
        mState = CAMERA_MOTION_PLAY;
        mFrame = f;
      }
    } else if (f > end) {
      mState = CAMERA_MOTION_END;
      mFrame = end;
    } else {
      mFrame = f;
    }
  } else if (!loop) {
    if (f >= start) {
      mState = CAMERA_MOTION_PLAY;
      mFrame = f;
    } else {
      mState = CAMERA_MOTION_START;
      mFrame = start;
    }
  } else if (f < loopStart || f < start) {
    mState = CAMERA_MOTION_START;
    mFrame = loopEnd;
  } else {
    mFrame = f;
  }
  SetFrame(mFrame);
}

void CCameraMotion::SetFrame(float frame) {
  if (!KernelAssert(mState != CAMERA_MOTION_NONE, "camera data bound", SOURCE, __LINE__)) return;
  mFrame = frame;
  float value[CAMERA_MOTION_CHANNELS];
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) value[i] = mChannel[i].Calc(frame);
  mRoll = value[13];
  // Channels 0-2 are added to eye and target alike, so moving the base shifts the camera without
  // turning it.
  mEye.x = value[0] + value[6];
  mEye.y = value[1] + value[7];
  mEye.z = value[2] + value[8];
  mTarget.x = value[0] + value[9];
  mTarget.y = value[1] + value[10];
  mTarget.z = value[2] + value[11];
  mFov = value[12] * DEGREES_TO_RADIANS;
}
