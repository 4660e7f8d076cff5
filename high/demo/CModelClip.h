#pragma once
// The model clip: puts a cutscene model on screen. Its first start creates the model work
// (CDemoModelWork, work list 20) that places, animates, clothes and draws the model; a later start
// of the same clip reuses the work and puts the model back at the clip's placement. The work is
// not released with the clip: it lives until the cutscene's works are killed.
#include <cstdint>

#include "high/demo/CClip.h"

class CDemoModelWork;

// Model kinds by the file's tag.
enum : int32_t {
  DEMO_MODEL_NONE = -1,
  DEMO_MODEL_MOD = 0,
  DEMO_MODEL_EFM = 1,
  DEMO_MODEL_SCM = 2,
};

constexpr int MODEL_CLIP_CRUSH_MAX = 16;
constexpr int MODEL_CLIP_TEXPAINT_MAX = 8;
// A crush count that stands for every part (at most 16).
constexpr int16_t CRUSH_ALL = 9999;
constexpr uint32_t CRUSH_HALF = 0x10000000;
constexpr uint32_t CRUSH_QUARTER = 0x20000000;

// Fixed ordering levels of "OtLevel".
enum : uint8_t {
  OT_LEVEL_MDL_FAR = 1,
  OT_LEVEL_MDL_STG = 2,
  OT_LEVEL_MDL_SHW = 3,
  OT_LEVEL_MDL_STX_1ST = 6,
  OT_LEVEL_MDL_OBJ = 7,
  OT_LEVEL_MDL_STX = 8,
  OT_LEVEL_MDL_POST_STX = 9,
  OT_LEVEL_MDL_SEMI = 11,
};

struct SModelCrush {
  int16_t part;
  uint32_t flags;  // CRUSH_HALF, CRUSH_QUARTER or 0
};

struct STexPaint {
  uint8_t on;
  uint8_t texture;  // 255: every picture
  uint8_t alphaOn;  // 0: the colour is written without its alpha
  uint32_t color;   // 0xAABBGGRR
};

class CModelClip : public CClip {
 public:
  // Creates the work on the first start, else reuses it; refused without model or texture data,
  // or when the work cannot be made.
  bool Start() override;
  void Update() override {}
  void End() override {}
  float GetLength() override { return mLife; }
  const char* GetTypeName() override { return "MODELCLIP"; }

  // The quantised placement angle: degrees to a 16-bit turn (wrapping at half a turn) and back to
  // radians.
  static float QuantiseAngle(float degrees);
  static int16_t AngleToUnits(float degrees);

  float mLife = 1000000.0f;
  float mPos[3] = {0.0f, 0.0f, 0.0f};
  float mRot[3] = {0.0f, 0.0f, 0.0f};  // degrees
  uint8_t mCnsPosOn = 0;               // "CnsPos": follow a bone of another model from the start
  int16_t mCnsPosTrack = 0;
  int16_t mCnsPosBone = 0;
  int16_t mUseCulling = 1;
  float mCullingRange = 100.0f;
  uint8_t mUseStx = 0;
  float mStxU = 20.0f;
  float mStxV = 20.0f;
  uint8_t mUseScr = 0;
  float mScrU = 0.1f;
  float mScrV = 0.1f;
  uint8_t mOtLevelOn = 0;  // an explicit ordering level
  uint8_t mOtLevel = 0;
  int16_t mOtPri = 16;
  int32_t mSpecial = 0;
  uint8_t mCrushOn = 0;
  int16_t mCrushNum = 0;   // CRUSH_ALL: every part
  SModelCrush mCrush[MODEL_CLIP_CRUSH_MAX] = {};
  uint8_t mRefMotionOn = 0;
  int16_t mRefMotion = 0;  // the Model track whose bones this model copies
  int16_t mCalcMatrix = 1;
  uint8_t mTexMode = 0;
  uint8_t mClutMode = 0;
  int16_t mLight = 0;
  int16_t mLightParent = -1;
  int16_t mTexPaintNum = 0;
  STexPaint mTexPaint[MODEL_CLIP_TEXPAINT_MAX] = {};
  int16_t mConstant = 0;
  int16_t mVtxPaint = 0;   // 1 paints the vertices once, then 2
  uint8_t mVtxRed = 128;
  uint8_t mVtxGreen = 128;
  uint8_t mVtxBlue = 128;
  uint8_t* mpModel = nullptr;
  uint32_t mModelSize = 0;
  int32_t mModelKind = DEMO_MODEL_NONE;
  uint8_t* mpTexture = nullptr;
  uint32_t mTextureSize = 0;
  const char* mpCloth = nullptr;       // chain constraint parameters
  const char* mpClothSim1D = nullptr;  // point chain parameters
  uint8_t* mpShadow = nullptr;         // the shadow model
  uint32_t mShadowSize = 0;
  int16_t mClothSim1DCnsPos0[2] = {-1, -1};  // track, bone: where point 0 hangs
  int16_t mClothSim1DCnsPos1[2] = {-1, -1};  // where the last point hangs

  CDemoModelWork* mpModelWork = nullptr;
  uint8_t mCreated = 0;
  uint8_t mMatrixOnce = 0;  // the matrices were computed once
  uint8_t mStarted = 0;
  uint8_t mHasMotion = 0;   // a Motion track of the same number has clips
};
