#pragma once
// The mini-demo camera: short authored camera flights shown inside a mission instead of the
// camera control. Each flight is an eye path and a look-at path through the same points, spread
// evenly over its length in frames.
//
// Mini-demo data (item 8 of the room's data package, little-endian, read in place):
//   6   u16  number of flights;   16  the flights, 1,040 bytes each:
//   0     32 x 3 f32  eye path points      384  32 x 3 f32  look-at path points
//   768   32 f32      field of view        896  32 f32      roll (radians)
//   1024  u8          point count (2..32)  1028 i32         length in frames (at least 2)
#include <cstdint>

#include "high/motion/CSpline.h"
#include "high/work/CView.h"

constexpr uint32_t MINIDEMO_HEADER_BYTES = 16;
constexpr uint32_t MINIDEMO_FLIGHT_BYTES = 1040;

class CCameraMiniDemo : public CCamera {
 public:
  // Keeps the data of `size` bytes; no flight is current.
  void SetData(const void* data, uint32_t size);
  // Starts a flight; a number outside the data, or a flight whose point count is outside 2..32 or
  // whose length is under 2 frames (reported), changes nothing.
  void Play(int number);
  // The flight shown at its first point, time standing still.
  void PlayStill(int number);
  bool IsFinished() const;
  void Update() override;

  int GetFlightCount() const { return mFlightCount; }

  const uint8_t* mpHeader = nullptr;
  const uint8_t* mpFirst = nullptr;
  const uint8_t* mpCurrent = nullptr;
  CSpline mEyePath;
  CSpline mTargetPath;
  float mTotalTime = 0.0f;
  float mTime = 0.0f;
  int32_t mNumber = -1;
  uint8_t mStill = 0;

 private:
  int32_t mFlightCount = 0;
  int32_t mPointCount = 0;
};
