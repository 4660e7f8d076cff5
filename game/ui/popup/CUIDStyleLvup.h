#pragma once
// The full-screen announcement of a style level-up (mode 0) and of two event announcements
// (modes 1 and 2): one or two emblems play their motions while a coloured light band fades in
// and out over the screen. The item-get sequence follows the public phase (-1 set-up, 0 shown,
// 1 and 2 later stages, 3 ended) and removes the popup once it is 3.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

constexpr int UID_STYLE_LVUP_MODES = 3;

class CUIDStyleLvup : public CWork {
 public:
  static constexpr int kLayouts = 2;
  static constexpr int kBonesPerLayout = 5;
  static constexpr int kPartFades = 6;

  // A mode's row: its layouts, three frame thresholds, the light band and its part-fade table.
  struct SModeRow {
    uint8_t layouts;
    uint8_t threshold[3];
    uint8_t bandKind;
    int8_t fadeTable;  // -1 none
  };
  // A part fade: (layout, part) waits while (threshold is 0 or the frame is at most the
  // threshold) and the motion runs, then fades from its start alpha by start / divisor a frame.
  struct SPartFade {
    int8_t layout;  // -1: an empty entry
    uint8_t part;
    uint8_t threshold;
    uint8_t start;
    uint8_t divisor;
  };

  // The layout file (per layout i: chunk 3i the model with at most five joints, 3i + 1 its motion,
  // 3i + 2 its textures) and the mode 0..2. Null when there is no memory.
  [[nodiscard]] static CUIDStyleLvup* Create(SLoadOne* file, int mode);

  // The light band (kind 0 to 2, alpha 0 to 16) over the whole screen.
  static void DrawBand(int kind, int alpha);

  int32_t GetPhase() const { return mPhase; }

  CUIDStyleLvup(SLoadOne* file, int mode);
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }

  // The phase the owner follows.
  int32_t mPhase = -1;

 private:
  bool SetUpLayouts();
  void Fail();
  void MoveMode0();
  void MoveMode12();
  // Runs the part fades; false once the last entry has ended.
  bool RunPartFades(int frame, bool motionDone);
  int LayoutFrame() { return static_cast<int>(mLayout[0].GetFrame()); }
  bool IsMotionDone();

  CWorkPullBones<kLayouts * kBonesPerLayout> mBoneFrames;
  SLoadOne* mpFile;
  CBone* mBones[kLayouts][kBonesPerLayout] = {};
  CUIDLayout mLayout[kLayouts];
  CTransform mRoot;
  uint8_t mMode;
  SModeRow mRow;
  uint8_t mSubStep = 0;
  int32_t mBandAlpha = 0;
  int32_t mCounter = 0;
  uint8_t mPartAlpha[kPartFades] = {};
  uint8_t mFadeRunning = 0;
  uint8_t mBandShown = 0;  // the band is drawn this frame
  uint8_t mFailed = 0;
};
