#pragma once
// A bodiless point light of the room: it blends from a start to an end state, once or in loops,
// with waits before and after each blend; fixed where placed, to the first player, the stage or
// another set.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "high/model/CLightMgr.h"
#include "high/work/CWork.h"

enum : int32_t {
  SSLIGHT_ONCE = 0,
  SSLIGHT_LOOP0 = 1,  // forward again and again
  SSLIGHT_LOOP1 = 2,  // forward and back
  SSLIGHT_LOOP2 = 3,  // forward, then back on Start
};

struct SSLightParam {
  int32_t move = SSLIGHT_ONCE;
  uint8_t kind = 0;
  uint8_t minus = 0;
  uint8_t player = 0;
  uint8_t blend = 0;
  float life = 0.0f;
  float pos[2][3] = {};  // start, end
  float force[2] = {};   // as 1/(x x)
  float range[2] = {};   // as 1/(x x)
  uint16_t rgb[2][3] = {};
  uint8_t hasWait[2] = {};  // "bwait", "await"
  float wait[2] = {};
  uint8_t parent = 0;
  int32_t parentNo = -1;
  int32_t parentJoint = -1;
};

class CStageSetLight : public CWork, public CStageSet {
 public:
  CStageSetLight();
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadLightKey(SSLightParam* param, const char* key, CStageSetScan* scan);
  static CStageSetLight* Create(const SSLightParam& param);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void Start(int value) override;
  void Stop(int value) override { mEnabled = 0; }

  uint8_t IsShining() const { return mShining; }
  uint8_t IsBackward() const { return mBackward; }
  uint8_t IsWaitingBefore() const { return mWaitBefore; }
  uint8_t IsWaitingAfter() const { return mWaitAfter; }
  // The blend ran (and the light was registered) in the last update.
  uint8_t IsBlending() const { return mBlending; }
  const CLightSource& GetLight() const { return mLight; }
  const SSLightParam& GetParam() const { return mParam; }

 private:
  void StartBlend(bool backward);
  bool Advance();

  SSLightParam mParam;
  uint8_t mEnabled = 1;
  uint8_t mShining = 1;
  uint8_t mBackward = 0;
  uint8_t mWaitBefore = 0;
  uint8_t mWaitAfter = 0;
  uint8_t mBlending = 0;
  uint8_t mStep = 0;
  uint8_t mWait = 0;
  float mBeforeTimer = 0.0f;
  float mAfterTimer = 0.0f;
  FMATRIX mMatrix{};
  CLightSource mLight;
};
