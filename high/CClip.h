#pragma once
// A cutscene clip: one timed entry of a track. Only what the camera clip uses is here.
#include "high/CTrack.h"

class CDemo;

class CClip {
 public:
  // True when the clip accepts its start; false marks it failed.
  virtual bool Start() = 0;
  virtual void Update() = 0;
  // In clip frames.
  virtual float GetLength() = 0;

  // The cutscene player of the clip's track, or null (reported) when there is none.
  CDemo* GetDemo() const;

  float mStartFrame = 0.0f;  // first frame on the track's timeline
  float mScale = 1.0f;       // frames of timeline per clip frame
  CTrack* mpParent = nullptr;

 protected:
  // Clips live in the cutscene's clip heap and are released as a whole with it.
  ~CClip() = default;
};
