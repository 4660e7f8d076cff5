#pragma once
// A camera driven by camera-motion data (eye, target, field of view and roll as keyframe
// channels). Only what the camera clip calls is here.
#include "low/LittleEndian.h"

#include <cstdint>

#include "high/CView.h"

// Camera-motion data header: +8 u32 channel-present bits, +12 u32 loop flag, +16 f32 start
// frame, +20 f32 end frame, +24 f32 loop start, +28 f32 loop end, +32 14 x f32 base values.
constexpr int CAMERA_MOTION_START_FRAME_OFFSET = 16;
constexpr int CAMERA_MOTION_HEADER_SIZE = 88;

class CCameraMotion : public CCamera {
 public:
  // Clears the channels to their defaults.
  void Reset();
  // Binds the motion to the data and prepares its channels.
  void SetData(const uint8_t* data);
  // Evaluates every channel at the frame and writes eye, target, roll and field of view.
  void SetFrame(float frame);
  // Moves the frame by step (looping or holding at the end as the data says) and
  // evaluates it; reported when no data is bound.
  void Advance(float step);

  // The data's start frame. The data holds at least the header: the cutscene loader
  // checks that before it hands the data to a clip.
  static float GetDataStartFrame(const uint8_t* data) {
    return ReadF32LE(data + CAMERA_MOTION_START_FRAME_OFFSET);
  }

  const uint8_t* mpData = nullptr;  // points into the cutscene package
  float mFrame = 0.0f;
};
