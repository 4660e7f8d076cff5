#pragma once
// The loading-screen animation: a banner in the lower right that the player can play with while
// rooms, cutscenes and missions load. One button throws sparks, another swings the way the stick
// or pad points, mashing keeps the banner aloft after a jump, and enough power bursts it into
// pieces. The scenes switch it on and off; the application updates it every running frame.
//
// The picture (a TIM2 of 256 x 128 texels, read at boot into a program-lifetime buffer) holds the
// banner (0, 0)-(255, 63), the spark kinds at (0, 64), (32, 64), (0, 96), (32, 96), the flash
// frames at u 64 and 128 and the swing frames at u 192, 208, 224 from v 64.
#include <cstdint>

#include "low/GraphCVram.h"

constexpr int NOW_LOADING_SPARK_SLOTS = 10;
constexpr int NOW_LOADING_SPARK_MAX = 9;
constexpr int NOW_LOADING_PIECES = 16;
constexpr int16_t NOW_LOADING_REST_X = 295;
constexpr int16_t NOW_LOADING_REST_Y = 196;
// Power above this bursts the banner on an upward swing.
constexpr int NOW_LOADING_BURST_POWER = 70;

class CNowLoading {
 public:
  constexpr CNowLoading() = default;

  // The program-lifetime buffer the loading picture is read into, and its size.
  void SetPicture(uint8_t* picture, uint32_t size);
  // Switches the animation on or off; both restart it at rest.
  void SetActive(bool on);
  bool IsActive() const { return mActive != 0; }
  // Once per running frame.
  void Update();

  // State, for the screens and the tests.
  int16_t GetX() const { return mX; }
  int16_t GetY() const { return mY; }
  uint8_t GetPower() const { return mPower; }
  int GetSparkCount() const { return mSparkCount; }
  int GetChainCount() const { return mChainCount; }
  bool IsJumping() const { return mJumping != 0; }
  bool IsBursting() const { return mBurstActive != 0; }
  bool IsSwinging() const { return mSwingActive != 0; }
  int16_t GetSwingAngle() const { return mSwingAngle; }
  // The sprites drawn in the last update.
  int GetDrawnCount() const { return mDrawn; }

 private:
  // Everything back to rest.
  void Reset();
  // Whether the picture's texture can be uploaded this frame.
  bool UploadPicture();
  void StartBurst();
  void UpdateBurst(float t, uint32_t tint);
  void UpdateFlash(float t);
  void Press(float t, bool pressed);
  void Sprite(int x, int y, int w, int h, int u, int v, int tw, int th, uint32_t colour, int level);
  uint32_t Tint(int alpha) const;

  uint8_t mActive = 0;
  uint8_t* mpPicture = nullptr;
  uint32_t mPictureSize = 0;
  SVramTex mTexture{};
  uint8_t mTextureReady = 0;
  float mTime = 0.0f;
  int16_t mX = NOW_LOADING_REST_X;
  int16_t mY = NOW_LOADING_REST_Y;
  uint8_t mJumping = 0;
  float mSpeedY = 0.0f;
  float mGravity = 0.0f;
  float mChainTimer = 0.0f;
  int32_t mChainCount = 0;
  uint8_t mPower = 0;
  float mShakeTimer = -1.0f;
  int16_t mShakeX = 0;
  int16_t mShakeY = 0;
  uint8_t mSwingActive = 0;
  uint8_t mSwingFrame = 0;
  float mSwingTimer = 0.0f;
  int16_t mSwingAngle = 0;  // degrees
  int16_t mSwingX = 0;
  int16_t mSwingY = 0;
  uint8_t mFlashActive = 0;
  uint8_t mFlashFrame = 0;
  float mFlashTimer = 0.0f;
  int16_t mFlashX = 0;
  int16_t mFlashY = 0;
  uint8_t mSparkCount = 0;
  uint8_t mSparkNext = 0;
  uint8_t mSparkKind[NOW_LOADING_SPARK_SLOTS] = {};
  int16_t mSparkPos[NOW_LOADING_SPARK_SLOTS][2] = {};
  uint8_t mBurstActive = 0;
  int32_t mBurstSpeed = 0;
  int16_t mPiecePos[NOW_LOADING_PIECES][2] = {};
  float mBurstTimer = 0.0f;
  int mDrawn = 0;
};
