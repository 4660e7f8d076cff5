#pragma once
// The motion clip: drives the model of the model clip that covers the current frame on the Model
// track of its number: skeletal motion, cloth chains and their resets, texture scroll, crush, UV
// scroll, culling, the placement offset and the bone the model follows.
#include <cstdint>

#include "high/demo/CClip.h"
#include "high/demo/CModelClip.h"
#include "low/KernelCHeapFrame.h"

class CDemoModelWork;
class CModel;

struct SMotionCrush {
  int16_t part;
  uint32_t flags;     // 0x1000000 and the "CrushOption" words
  int16_t preset;
  int16_t preset2;    // "CrushPresetNo"
};

// Crush options.
constexpr uint32_t CRUSH_OPTION_MOVE = 0x1000000;

// The texture scroll of a model: the model's ".TSC" text played in work memory of its own.
class CDemoTexScroll {
 public:
  CDemoTexScroll() = default;
  CDemoTexScroll(const CDemoTexScroll&) = delete;
  CDemoTexScroll& operator=(const CDemoTexScroll&) = delete;
  ~CDemoTexScroll() { Release(); }

  // False (and the model's text cleared) when the memory cannot be had.
  bool Setup(CModel* model, const char* text);
  // A rate of 0 or more becomes the model's time rate, a negative one restores the first global
  // work rate; then the scroll advances.
  void Update(float rate);
  void Release();

 private:
  CHeapFrame mFrame;
  uint8_t mReady = 0;
  CModel* mpModel = nullptr;
};

class CMotionClip : public CClip {
 public:
  bool Start() override;
  void Update() override;
  // Releases the texture scroll.
  void End() override;
  float GetLength() override { return mLife; }
  void Release() override;

  // The model work of the clip active at the current frame on this clip's Model track, or null.
  CDemoModelWork* FindWork();

  uint8_t* mpMotion = nullptr;
  uint32_t mMotionSize = 0;
  const char* mpCloth = nullptr;
  const char* mpTexScroll = nullptr;
  float mLife = 1000000.0f;
  uint8_t mUseCullingOn = 0;
  int16_t mUseCulling = 0;
  int16_t mTrackNo = -1;  // the Model track: the clip's own track number
  uint8_t mCrushOn = 0;
  int16_t mCrushNum = 0;  // CRUSH_ALL: every part
  SMotionCrush mCrush[MODEL_CLIP_CRUSH_MAX] = {};
  int16_t mResetClt = 0;  // cloth-reset request 1 or 2
  int16_t mResetCltLevel = 20;
  int16_t mUvScroll = 0;
  int16_t mUvScrollPartsNo = 0;
  int16_t mUvScrollTexNo = -1;
  float mUvScrollU = 0.01f;
  float mUvScrollV = 0.01f;
  uint8_t mClothModeOn = 0;
  int16_t mClothMode = 0;
  uint8_t mOffsetMode = 0;  // 1 on, 2 off, 3 on with the clip's placement
  float mPos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float mRot[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t mCnsMode = 0;     // 1 follow, 2 stop following, 3 follow the clip's track and bone
  int16_t mCnsTrack = 0;
  int16_t mCnsBone = 0;
  CDemoTexScroll mTexScroll;

 private:
  void StartCrush(CDemoModelWork* work);
  void UpdateCrush(CDemoModelWork* work);
};
