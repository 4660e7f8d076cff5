#pragma once
// A bodiless sound emitter of the room: one sound or a repeating one, from a list of up to four
// taken in turn or at random, positional or plain, at fixed or jittered intervals.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "high/work/CWork.h"
#include "low/Vu0.h"

constexpr int SSSE_MAX = 4;

struct SSSeParam {
  uint8_t positional = 0;  // "valid" 3D
  uint8_t random = 0;      // "settype" random
  int32_t num = 0;
  int32_t bank[SSSE_MAX] = {};
  int32_t code[SSSE_MAX] = {};
  int32_t type[SSSE_MAX] = {};
  int32_t id[SSSE_MAX] = {};
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t loop = 0;  // "move" loop
  int32_t interval = 0;
  int32_t width = 0;
};

class CStageSetSe : public CWork, public CStageSet {
 public:
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadSeKey(SSSeParam* param, const char* key, CStageSetScan* scan);
  static CStageSetSe* Create(const SSSeParam& param);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void Start(int value) override { mEnabled = 1; }
  void Stop(int value) override { mEnabled = 0; }

  float GetTimer() const { return mTimer; }
  int GetIndex() const { return mIndex; }
  const SSSeParam& GetParam() const { return mParam; }

 private:
  void Play();

  SSSeParam mParam;
  uint8_t mEnabled = 1;
  uint8_t mStarted = 0;
  float mTimer = 0.0f;
  int32_t mIndex = 0;
};
