#pragma once
// The hide clip: shows and hides the parts of the model of the model clip that covers the current
// frame on the Model track of its number, sets its shadow, and changes its colours and its
// transparency over the clip's life.
#include <cstdint>

#include "high/demo/CClip.h"

class CDemoModelWork;

enum : uint8_t {
  HIDE_KIND_ANIME = 0,  // play the hide data
  HIDE_KIND_HIDE = 1,   // hide every part
  HIDE_KIND_SHOW = 2,   // show every part
};

enum : uint8_t {
  HIDE_SHADOW_NONE = 0,
  HIDE_SHADOW_ALWAYS = 1,
  HIDE_SHADOW_LEAVE = 2,
  HIDE_SHADOW_DRAWN = 3,
};

// Colour and alpha changes: none, set, blend over the life, clear or reset.
enum : uint8_t {
  HIDE_CHANGE_NONE = 0,
  HIDE_CHANGE_SET = 1,
  HIDE_CHANGE_BLEND = 2,
  HIDE_CHANGE_RESET = 3,
};

// Every colour-register entry of the model.
constexpr uint8_t HIDE_COLOR_ALL = 255;

class CHideClip : public CClip {
 public:
  bool Start() override;
  void Update() override;
  void End() override {}
  float GetLength() override { return mLife; }

  CDemoModelWork* FindWork();

  uint8_t* mpHide = nullptr;
  uint32_t mHideSize = 0;
  float mLife = 1000000.0f;
  int16_t mTrackNo = -1;
  uint8_t mColChange = HIDE_CHANGE_NONE;
  uint8_t mHideKind = HIDE_KIND_ANIME;
  uint8_t mShadow = HIDE_SHADOW_LEAVE;
  uint8_t mShadowParamSet = 0;
  uint8_t mShadowDarkness = 96;
  uint8_t mShadowSoftness = 2;
  float mShadowSoftRange = 2.1f;
  uint8_t mColChangeTexNo = HIDE_COLOR_ALL;
  // Per channel R, G, B and F (the levels): colour 1 and colour 2 at the start, then at the end.
  uint8_t mColChangeR[4] = {};
  uint8_t mColChangeG[4] = {};
  uint8_t mColChangeB[4] = {};
  uint8_t mColChangeF[4] = {};
  uint8_t mAlphaChange = HIDE_CHANGE_NONE;
  uint8_t mAlphaStart = 64;
  uint8_t mAlphaEnd = 64;
  uint8_t mAlphaBlendMode = 1;

 private:
  void ChangeColors(CDemoModelWork* work, float u);
  void ChangeAlpha(CDemoModelWork* work, float u);
};
