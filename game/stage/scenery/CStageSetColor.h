#pragma once
// A bodiless colour changer: it colours the stage's scene model (all of it or a part) or another
// set, at once or blended over time, once or in loops.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "high/work/CWork.h"

enum : int32_t {
  SSCOLOR_ONCE = 0,
  SSCOLOR_LOOP0 = 1,  // again from the start colour
  SSCOLOR_LOOP1 = 2,  // back and forth
};

struct SSColorParam {
  int32_t move = SSCOLOR_ONCE;
  int32_t linear = 0;  // "valid": 0 direct, 1 linear
  int32_t time = 0;
  int32_t id = -1;
  int32_t parts = -1;
  uint8_t start[3] = {};
  uint8_t end[3] = {};
  uint8_t clut = 0;
};

class CStageSetColor : public CWork, public CStageSet {
 public:
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadColorKey(SSColorParam* param, const char* key, CStageSetScan* scan);
  static CStageSetColor* Create(const SSColorParam& param);
  // 0x80BBGGRR of the channels' low bytes.
  static uint32_t Pack(const int16_t rgb[3]);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void Start(int value) override { mEnabled = 1; }
  void Stop(int value) override { mEnabled = 0; }

  const int16_t* GetColour() const { return mColour; }
  uint8_t IsBack() const { return mBack; }

 private:
  // One step toward the end colour (or back toward the start); true when the step is done.
  bool Step(bool backward);
  void Apply() const;
  void Load(const uint8_t rgb[3]);

  SSColorParam mParam;
  uint8_t mEnabled = 1;
  uint8_t mBack = 0;
  uint8_t mStarted = 0;
  int16_t mColour[3] = {};
  float mElapsed = 0.0f;
};
