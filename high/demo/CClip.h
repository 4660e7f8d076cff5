#pragma once
// A cutscene clip: one timed entry of a track. The track starts, updates and ends it by its frame
// window on the track's timeline; the derived classes act on the engine.
//
// Frame window (now = the track clock): begin = start + skip x scale, end = start + (length -
// cut) x scale. With the default skip and cut (-1) a clip begins one scaled frame before its start
// frame and ends one scaled frame after its length. A clip's own frame at t is (t - start) / scale.
#include <cstdint>

#include "high/work/CWorkRef.h"

class CDemo;
class CTrack;

enum : uint8_t {
  CLIP_STATE_FREE = 0,
  CLIP_STATE_WAIT = 1,
  CLIP_STATE_ACTIVE = 2,
  CLIP_STATE_DONE = 3,
  CLIP_STATE_FAILED = 4,  // its start was refused
};

// A start is refused when the clip scale is this small or smaller in magnitude.
constexpr float CLIP_SCALE_MIN = 0.0001f;

// How far a ramp over `total` frames has come with `remain` frames left: 1 - remain / total, and
// 1 (the end values) for a ramp without length.
inline float ClipRamp(float remain, float total) { return total > 0.0f ? 1.0f - remain / total : 1.0f; }

class CClip {
 public:
  CClip() = default;
  CClip(const CClip&) = delete;
  CClip& operator=(const CClip&) = delete;
  // Clips live in the cutscene's clip heap; the track destroys them when it releases its slots.
  virtual ~CClip() = default;

  // True when the clip accepts its start; false marks it failed.
  virtual bool Start() = 0;
  virtual void Update() = 0;
  virtual void End() = 0;
  // In clip frames; asked anew whenever the track computes the end of the window.
  virtual float GetLength() = 0;
  virtual const char* GetTypeName();
  // What the clip holds beyond its own object; the track calls it before it frees the slot.
  virtual void Release();
  // Waiting, no skip and no cut (the track never calls it).
  virtual void Init();

  // start <= frame < start + length x scale (skip and cut are not applied).
  bool IsActiveAt(float frame);
  float GetBeginFrame() const { return mStartFrame + mSkipFrame * mScale; }
  float GetEndFrame() { return mStartFrame + (GetLength() - mCutFrame) * mScale; }
  // The clip's own frame at cutscene frame t.
  float ClipFrame(float t) const { return (t - mStartFrame) / mScale; }
  bool ScaleUsable() const;

  // The cutscene player of the clip's track, or null (reported) when there is none.
  CDemo* GetDemo() const;

  uint8_t mState = CLIP_STATE_FREE;
  float mStartFrame = 0.0f;  // "SetFrame"
  float mSkipFrame = -1.0f;  // clip frames left out at the beginning
  float mCutFrame = -1.0f;   // clip frames left out at the end
  float mScale = 1.0f;       // frames of timeline per clip frame
  CTrack* mpParent = nullptr;
  // The effect or model work the clip made: a checked reference, since the work may end first (an
  // effect purged or ended with what it followed, a model work the scene ended).
  CWorkRef mWork;
};
