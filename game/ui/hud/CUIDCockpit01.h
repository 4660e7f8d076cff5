#pragma once
// The vitality gauge of a boss, of one of two twin bosses, or of a destructible stage gimmick: it
// opens by widening, fills up, follows the owner's vitality with a lagging damage bar and a
// shake, drains when the vitality reaches 0, closes and fades out. The owner keeps the vitality
// value alive as long as the gauge lives and removes the gauge.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWork.h"

struct SLoadOne;

class CUIDCockpit01 : public CWork {
 public:
  static constexpr int kKinds = 6;
  static constexpr int kBaseJoints = 4;

  // The head-up display file (chunk 2 the gauge, chunk 0 its textures), the owner's vitality, its
  // maximum and the kind 0..5 (0 a boss, 1 and 2 twin bosses, 3 to 5 gimmicks; 4 and 5 half-size
  // at the left and right). Null when there is no memory or the gauge cannot be built.
  static CUIDCockpit01* Create(SLoadOne* file, const float* vitality, float maximum, int kind);

  CUIDCockpit01(SLoadOne* file, const float* vitality, float maximum, int kind);
  int GetKind() const { return mKind; }
  void Move() override;
  void OnExit() override { mLayout.Release(); }
  void Draw() override { mLayout.Draw(); }
  void OnKillRequest() override {}

  // Readable state.
  uint8_t mSubStep = 0;    // 0 open, 1 fill, 2 running, 3 drain, 4 close, 5 fade, 6 done
  float mWidth = 0.12f;    // 0.12 closed to 1.0 open
  float mFill = 0.0f;
  float mLagFill = 0.0f;
  float mCurrent = 0.0f;
  SUidLagBar mLag;
  float mShakeTimer = 0.0f;
  int32_t mShakeAmp = 0;
  int16_t mAlpha = 255;
  FVECTOR mOffset{};

  CUIDLayout& GetLayout() { return mLayout; }

 private:
  void StartShake(int strength);
  float Ratio(float value) const { return mMaximum > 0.0f ? value / mMaximum : 0.0f; }
  void MoveGauge();
  void PlaceJoints();

  SLoadOne* mpFile;
  const float* mpVitality;
  float mMaximum;
  int32_t mKind;
  CUIDLayout mLayout;
  FVECTOR mBase[kBaseJoints] = {};
  float mPrevious = 0.0f;
};
