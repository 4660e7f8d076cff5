#pragma once
// Visibility animation: which parts of a model instance are shown, frame by frame, from a ".hid"
// file (one stepped on/off channel per animated part), played with a motion layer's frame, loop
// and state rules.
//
// Hide file (little-endian): +0 i32 offset of the channel table, +8 i32 loop (non-zero), +12 f32
// start frame, +16 f32 end frame, +20 f32 loop start, +24 f32 loop end, +28 u8 part count n, +29
// n bytes (non-zero: the part has a channel). The channels are switches: -1 shown, 0 hidden.
#include <cstdint>

#include "high/motion/CKeyCurve.h"

class CModel;

constexpr int HIDE_CURVE_COUNT = 128;
constexpr uint32_t HIDE_HEADER_BYTES = 29;

class CHide {
 public:
  CHide() { Reset(); }

  // No data, no target, every curve reset with base value 1.0.
  void Reset();
  // Targets a MOD or EFM instance, or an SCM instance.
  void SetModel(CModel* model);
  void SetModelScm(CModel* model);
  // Binds one curve per animated part (the first 128; more are reported) and applies the start
  // frame. A file too short for its part flags is refused (reported).
  void SetHideData(const void* data, uint32_t size);
  // Advances by step frames and applies the frame.
  void Update(float step);
  void SetFrame(float frame);

  int32_t mState;         // 0 no data, 2 playing, 4 reached the end or wrapped
  CModel* mpModel;
  CModel* mpModelScm;
  float mFrame;
  const uint8_t* mpData;
  uint32_t mDataSize;
  int32_t mChannelNum;
  CKeyCurve mCurve[HIDE_CURVE_COUNT];
  int32_t mPartOfCurve[HIDE_CURVE_COUNT];
};
