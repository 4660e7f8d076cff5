#pragma once
// A camera driven by camera-motion data: eye, target, roll and field of view evaluated from 14
// keyframe channels.
//
// Camera-motion data (little-endian): +0 i32 offset of the channel table (a channel block), +8 u32
// channel-present bits (bit n: channel n, 0-13), +12 u32 loop flag, +16 f32 start frame, +20 f32
// end frame, +24 f32 loop start, +28 f32 loop end, +32 14 x f32 base values. The present channels
// take the table's entries in ascending channel order. Channels: 0-2 base position, 3-5 not used,
// 6-8 eye offset, 9-11 target offset (from the base position), 12 field of view in degrees, 13 roll.
#include <cstdint>

#include "high/motion/CKeyCurve.h"
#include "high/work/CView.h"
#include "low/LittleEndian.h"

constexpr int CAMERA_MOTION_START_FRAME_OFFSET = 16;
constexpr int CAMERA_MOTION_HEADER_SIZE = 88;
constexpr int CAMERA_MOTION_CHANNELS = 14;

// States: no data (stepping and setting a frame refuse), playing, held at the start, held at the
// end or wrapped.
enum : int32_t {
  CAMERA_MOTION_NONE = 0,
  CAMERA_MOTION_PLAY = 2,
  CAMERA_MOTION_START = 3,
  CAMERA_MOTION_END = 4,
};

class CCameraMotion : public CCamera {
 public:
  CCameraMotion() { Reset(); }

  // The channels' default base values.
  void Reset();
  // Binds the data (size bytes): base values, present channels, the start frame, state playing.
  // Data shorter than its header, or a present channel outside the data, is refused (reported):
  // nothing is bound then.
  void SetData(const uint8_t* data, uint32_t size);
  // Moves the frame by step (looping, or holding at the start or end, as the data says) and
  // evaluates it; reported when no data is bound.
  void Step(float step);
  // Evaluates every channel at the frame and writes eye, target, roll and field of view.
  void SetFrame(float frame);

  // The data's start frame; the data holds at least the header.
  static float GetDataStartFrame(const uint8_t* data) { return ReadF32LE(data + CAMERA_MOTION_START_FRAME_OFFSET); }

  const uint8_t* mpData = nullptr;  // points into the cutscene package
  uint32_t mDataSize = 0;
  int32_t mState = CAMERA_MOTION_NONE;
  float mFrame = 0.0f;
  CKeyCurve mChannel[CAMERA_MOTION_CHANNELS];
};
