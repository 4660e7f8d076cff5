#pragma once
// The style-rank display of a mission: an animated emblem for each of the ranks 1 to 7 (rank 0
// shows nothing) and, under it, a short bar of the points towards the next rank. It stays idle
// until the player hands over its style counter.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CStylishCount;

class CUIDStylishCombo : public CWork {
 public:
  static constexpr int kRanks = 7;
  static constexpr int kBonesPerRank = 7;

  // The head-up display file: chunk 9 textures, chunks 10 to 16 the emblems of ranks 1 to 7
  // (at most seven joints), chunk 17 the motion package (motion i the emblem of rank i + 1). Null
  // when there is no memory or an emblem cannot be built.
  static CUIDStylishCombo* Create(SLoadOne* file);

  // The player's style counter (rank, then points; 700 points a rank).
  void SetStylishCount(CStylishCount* count) { mpCount = count; }

  explicit CUIDStylishCombo(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // Readable state.
  int32_t mShown = 0;    // the rank whose emblem is shown
  uint8_t mState = 0;    // 0 none, 1 showing, 2 fading
  int16_t mAlpha = 0;
  int16_t mFlash = 0;
  uint8_t mBarShown = 0;
  uint8_t mPulse = 0;
  float GetRatio() const { return mRatio; }
  CUIDLayout& GetLayout(int rank) { return mLayout[rank - 1]; }

 private:
  bool Setup();
  void Restart(int rank);

  CWorkPullBones<kRanks * kBonesPerRank> mBoneFrames;
  SLoadOne* mpFile;
  CBone* mBones[kRanks][kBonesPerRank] = {};
  CUIDLayout mLayout[kRanks];
  FMATRIX mRoot{};
  CStylishCount* mpCount = nullptr;
  int32_t mPrevRank = 0;
  float mPrevPoints = 0.0f;
  float mFadeTimer = 0.0f;
  float mPulseAngle = 0.0f;  // degrees
  float mRatio = 0.0f;
};
