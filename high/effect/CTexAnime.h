#pragma once
// Texture animation: a player that steps through the frames of a texture-animation record, and
// the registry of those records.
//
// Texture-animation record (little-endian, used in place):
//   0        2 bytes  not read
//   2        u8       frame time: frames per animation frame; 0 = a still picture
//   3        u8       last frame index (frame count - 1)
//   4        u8       loop (1)
//   5        u8       loop start frame
//   6 + 10f  u16 x 4  frame f: u, v, width, height (texels)
//   14 + 10f i8 x 2   frame f: offset x, offset y (the frame's centre relative to the sprite)
#include <cstdint>

#include "high/effect/CEffectRegistry.h"

constexpr uint32_t TEXANIME_HEADER_BYTES = 6;
constexpr uint32_t TEXANIME_FRAME_BYTES = 10;
constexpr int TEXANIME_REGISTRY_SIZE = 128;

// A frame's rectangle: x0, y0 (the top-left corner relative to the sprite), offset x, offset y,
// u, v, width, height.
enum : int {
  TEXANIME_X0 = 0,
  TEXANIME_Y0 = 1,
  TEXANIME_OFFSET_X = 2,
  TEXANIME_OFFSET_Y = 3,
  TEXANIME_U = 4,
  TEXANIME_V = 5,
  TEXANIME_W = 6,
  TEXANIME_H = 7,
};

class CTexAnime {
 public:
  void Reset();
  // Looks the record up in the registry and resets; null when the number is not registered.
  const uint8_t* SetData(int16_t no);
  // timer := frame time; frame := f, or 0 when f is not below the frame count.
  void SetFrame(int f);
  // Advances by dt frames, at most one animation frame. False once a non-looping animation has
  // run out (it stays on its last frame).
  bool Update(float dt);
  int16_t GetFrame() const { return mFrame; }
  int GetFrameCount() const;
  // The rectangle of frame f (frame 0 for a frame the record does not hold).
  void GetFrameRect(int16_t out[8], int f) const;
  bool IsSet() const { return mpData != nullptr; }
  float GetTimer() const { return mTimer; }

  float mTimer = 0.0f;
  int16_t mFrame = 0;
  const uint8_t* mpData = nullptr;
};

class CTexAnimeMgr {
 public:
  constexpr CTexAnimeMgr() = default;
  void Reset() { mTable.Reset(); }
  const uint8_t* Find(int16_t no) const { return mTable.Find(no); }
  // A record shorter than its frames is refused (reported). A full table refuses quietly, even a
  // number that is present.
  bool Register(uint8_t* record, uint32_t size, int16_t no);

 private:
  CEffectRegistry<TEXANIME_REGISTRY_SIZE> mTable;
};

extern CTexAnimeMgr gTexAnimeMgr;
