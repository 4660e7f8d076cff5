#pragma once
// The view (camera space to the console-style 4096 x 4096 screen space, centred on 2048)
// and the camera base. Depth is large near the eye and 0 at the far plane.
#include <cstdint>

#include "low/Vu0.h"

// The screen settings that the view takes from the draw environment. The draw environment
// rewrites them when it selects a display mode; the values here are the start-up mode's
// (512 x 256 drawn, 224 lines shown, 24-bit depth).
struct SViewScreen {
  int16_t width;          // drawing width W in pixels
  int16_t height;         // drawing height: the screen height of view mode 1
  int16_t displayHeight;  // lines shown: the screen height of every other view mode
  float pixelAspect;      // sx
  float displayAspect;    // sy = 4 x display height / (3 x width) x sx
  float depthNear;        // Zn: 65536.0, 16777000.0 or 4294960128.0 by depth format
};
constexpr SViewScreen VIEW_SCREEN_STARTUP = {512, 256, 224, 1.0f, 4.0f * 224 / (3.0f * 512) * 1.0f,
                                             16777000.0f};
extern SViewScreen gViewScreen;

constexpr float VIEW_DEFAULT_FOV = 0.9599310f;  // 55 degrees
constexpr float VIEW_DEFAULT_NEAR = 1.0f;
constexpr int VIBTYPE_NUM = 16;

class CCamera {
 public:
  CCamera();
  virtual ~CCamera();
  virtual void Update();

  // Defaults: up (0, 1, 0, 1), field of view 55 degrees, roll 0, eye and target at the origin.
  void Init();
  // The look-at matrix from eye, target, up and roll.
  void CalcMatrix();
  // The 16-bit heading: 0 looks along +z, 0x10000 is a full turn.
  int GetYaw() const;

  FVECTOR mUp;
  float mFov;   // radians
  float mRoll;  // radians
  FMATRIX mMatrix;  // world to view
  FVECTOR mEye;
  FVECTOR mTarget;
};

class CView {
 public:
  constexpr CView() = default;

  void Init(int mode);
  // Init (0) on the current view, when there is one.
  static void InitCurrent();
  void SetProjection(float fov, float nearDist, float farDist);
  void SetFov(float fov);
  // The 2D view of the work lists.
  void InitFlat();
  void SetViewMatrix(const FMATRIX* worldView);
  void SetCamera(CCamera* camera);
  // Lets go of the camera when it is this one (its owner is going); the matrices stay.
  void ForgetCamera(const CCamera* camera) {
    if (mpCamera == camera) mpCamera = nullptr;
  }
  // World-to-screen and world-to-clip from the current camera matrix.
  void Compose();

  void SetVib(int axes, int amplitude, int frames, int envelope);
  void SetVibType(int type);
  void UpdateVib();
  void ResetVib();

  // 1 when the sphere may be visible, 0 otherwise.
  int IsVisibleSphere(float x, float y, float z, float radius) const;

  // The view in use (process-wide).
  static CView* GetCurrent();
  static void SetCurrent(CView* view);

  const FMATRIX* GetScreenClip() const { return &mScreenClip; }
  const FMATRIX* GetViewScreen() const { return &mViewScreen; }
  const FMATRIX* GetViewClip() const { return &mViewClip; }
  const FMATRIX* GetClipScreen() const { return &mClipScreen; }
  const FMATRIX* GetWorldView() const { return &mWorldView; }
  const FMATRIX* GetWorldScreen() const { return &mWorldScreen; }
  const FMATRIX* GetWorldClip() const { return &mWorldClip; }
  const FMATRIX* GetViewWorld() const { return &mViewWorld; }
  const FVECTOR* GetCameraDir() const { return &mCameraDir; }
  float GetFov() const { return mFov; }
  float GetProjScale() const { return mProjScale; }
  float GetNear() const { return mNear; }
  float GetFar() const { return mFar; }
  float GetDepthNear() const { return mDepthNear; }
  float GetDepthFar() const { return mDepthFar; }
  float GetOffsetX() const { return mOffsetX; }
  float GetOffsetY() const { return mOffsetY; }
  CCamera* GetCamera() const { return mpCamera; }
  int GetMode() const { return mMode; }
  float GetVibFrames() const { return mVibFrames; }
  int GetVibAxes() const { return mVibAxes; }
  int GetVibTarget() const { return mVibTarget; }
  int GetVibCurrent() const { return mVibCurrent; }

 private:
  float ScreenHeight() const;
  void WriteFovEntries();

  FMATRIX mScreenClip{};   // view to clip, screen-sized
  FMATRIX mViewScreen{};   // view to screen
  FMATRIX mViewClip{};     // view to clip, drawing area
  FMATRIX mClipScreen{};   // clip to screen
  FMATRIX mWorldView{};    // the camera matrix
  FMATRIX mWorldScreen{};
  FMATRIX mWorldClip{};
  FMATRIX mViewWorld{};    // inverse of the camera matrix
  FVECTOR mCameraDir{};
  float mFov = 0.0f;
  float mProjScale = 0.0f;  // f
  float mNear = 0.0f;
  float mFar = 0.0f;
  float mOffsetX = 0.0f;
  float mOffsetY = 0.0f;
  float mDepthNear = 0.0f;  // Zn
  float mDepthFar = 0.0f;   // Zf
  float mVibFrames = 0.0f;
  uint8_t mVibAxes = 0;     // bit 1 vertical, bit 2 horizontal
  int16_t mVibTarget = 0;
  int16_t mVibCurrent = 0;
  CCamera* mpCamera = nullptr;
  uint8_t mMode = 0;
};
