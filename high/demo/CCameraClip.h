#pragma once
// The camera clip: drives the current view from camera-motion data while its window on
// the Camera track is open, and sets the global fog when it starts.
#include <cstdint>

#include "high/motion/CCameraMotion.h"
#include "high/demo/CClip.h"

class CCameraClip : public CClip {
 public:
  // The current view lets go of the clip's camera.
  ~CCameraClip() override;
  // Binds the motion at the current cutscene frame, binds the current view to it and sets
  // the fog. False (reported) when the clip has no data (or less than a header) or no
  // cutscene player.
  bool Start() override;
  // Advances the motion by this frame's cutscene rate, unless a later-starting camera clip
  // already drives the view.
  void Update() override;
  void End() override {}
  float GetLength() override;

  const uint8_t* mpData = nullptr;  // camera-motion data in the cutscene package
  uint32_t mDataSize = 0;
  float mLength = 1000000.0f;       // clip frames
  CCameraMotion mCameraMotion;
  // Fog block: the values at the far and near distances, the two distances, the colour
  // and whether the clip turns fog on.
  int16_t mFogMin = 64;
  int16_t mFogMax = 192;
  int16_t mFogNear = 1000;
  int16_t mFogFar = 3000;
  uint8_t mFogRed = 128;
  uint8_t mFogGreen = 128;
  uint8_t mFogBlue = 128;
  uint8_t mFogFlag = 0;

 private:
  // Builds the camera matrix and makes it the current view's camera.
  void BindView();
};
