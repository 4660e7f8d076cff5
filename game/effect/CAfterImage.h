#pragma once
// After-image trails: a work that follows one matrix of its owner and draws where that matrix has
// been in the last frames, as a ribbon swept by a segment fixed in the matrix, or as a chain of
// copies of an effect model. The owner calls Restart every frame the trail should show; when the
// calls stop, the trail fades out by itself and waits, faded, or removes itself (one-shot).
#include <cstdint>

#include "game/world/CDraw.h"
#include "high/work/CWork.h"
#include "low/Vu0.h"

enum : int32_t {
  AFTERIMAGE_RIBBON = 0,
  AFTERIMAGE_RIBBON_TEXTURED = 1,
  AFTERIMAGE_MODEL = 2,
  AFTERIMAGE_MODEL_STX = 3,  // drawn with the screen texture
};

constexpr int AFTERIMAGE_GAME_RECORDS = 27;
constexpr int AFTERIMAGE_CUTSCENE_RECORDS = 9;
constexpr int AFTERIMAGE_SEGMENT_MAX = 15;
constexpr int AFTERIMAGE_SUBDIVISION_MAX = 5;
constexpr int AFTERIMAGE_SAMPLES = AFTERIMAGE_SEGMENT_MAX + 2;
constexpr int AFTERIMAGE_CURVE_MAX = (AFTERIMAGE_SUBDIVISION_MAX + 1) * (AFTERIMAGE_SEGMENT_MAX - 1) + 1;
constexpr int AFTERIMAGE_VERTICES = 684;
constexpr int AFTERIMAGE_HISTORY = 11;
constexpr int AFTERIMAGE_PLACEMENTS = 33;
constexpr int AFTERIMAGE_WORK_LIST = 14;
// Trails follow the global rate 6 as well.
constexpr uint32_t AFTERIMAGE_RATE_BIT = 0x40;

// A record of the trail tables.
struct SAfterImageParam {
  int32_t kind;
  int32_t interval;  // frames between samples; 0 every frame
  uint8_t maxAlpha;
  uint8_t alphaStep;
  uint8_t endAlpha;
  int32_t life;      // frames after the last Restart before the fade
  uint8_t rgb[3];
  uint8_t blend;     // 1, 2 or 3
  int32_t segments;      // ribbons: samples kept beyond the current one
  int32_t subdivisions;  // ribbons: curve points between two samples
  float edgeA[4];
  float edgeB[4];
  int32_t textureId;     // kind 1
  int32_t texRect[4];    // kind 1: u, v, width, height in texels
  uint8_t stxFlags[2];   // kind 3
  uint8_t uvOffset;      // kinds 2, 3: a part's texture offset is set and moved
  uint8_t grow;          // kinds 2, 3: the z scale grows
  int32_t modelId;       // kinds 2, 3
  int32_t uvPart, uvStart[2], uvStep[2];
  float scale[3];
  float stxValues[2];    // kind 3
  float stxSteps[2];
};

extern const SAfterImageParam AfterImageGameTable[AFTERIMAGE_GAME_RECORDS];
extern const SAfterImageParam AfterImageDemoTable[AFTERIMAGE_CUTSCENE_RECORDS];

// The ribbon's memory: the sample history and the geometry it builds.
struct SAfterImageRibbon {
  FVECTOR samples[AFTERIMAGE_SAMPLES][2];  // sample 0 is the current one; edges A and B
  FVECTOR positions[AFTERIMAGE_VERTICES];
  uint32_t colours[AFTERIMAGE_VERTICES];
  int16_t uv[AFTERIMAGE_VERTICES][2];      // 12.4 fixed point texels
  int32_t segments;
  int32_t subdivisions;
  int32_t curvePoints;
  int32_t triangles;
  float weights[AFTERIMAGE_SUBDIVISION_MAX + 1][3];
};

class CAfterImage : public CWork {
 public:
  CAfterImage(int record, const FMATRIX* matrix, const SAfterImageParam* table, uint8_t oneShot);
  ~CAfterImage() override;

  static CAfterImage* Create(int record, const FMATRIX* matrix);
  // Pooled work in list 14; the table by the application's scene kind. Null for a record outside
  // the table or without memory.
  static CAfterImage* CreateEx(int record, const FMATRIX* matrix, uint8_t oneShot);

  // Keeps the trail showing this frame.
  void Restart();

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override {}

  const SAfterImageParam& Param() const { return mpTable[mRecord]; }
  uint8_t GetAlpha() const { return mAlpha; }
  const SAfterImageRibbon* GetRibbon() const { return mpRibbon; }
  CDraw& GetDraw() { return mDraw; }

  int32_t mStarted = 0;
  int32_t mKind;
  int16_t mRecord;
  const FMATRIX* mpMatrix;
  const SAfterImageParam* mpTable;
  SAfterImageRibbon* mpRibbon = nullptr;
  FMATRIX* mpHistory = nullptr;  // model kinds: AFTERIMAGE_HISTORY matrices
  CDraw mDraw;
  uint8_t mAlive = 0;
  float mSampleTimer = 0.0f;
  float mAge = 0.0f;
  uint8_t mAlpha = 0;
  float mGrowth = 0.0f;
  CHeapFrame mMemory;
  uint8_t mOneShot;

 private:
  void Setup();
  void Run();
  bool SetupModel();
  void Sample(bool shift);
  void Reinit();
  void DrawRibbon();
  void DrawModel();
  void BuildRibbon();
};
