#pragma once
// A decorative model of the room whose hanging parts swing: its bones follow a motion and up to
// six cloth chains read from a cloth parameter text. No collision; the event script's start and
// stop do nothing.
#include <cstdint>
#include <string>

#include "game/stage/CStageSet.h"
#include "game/world/CDraw.h"
#include "high/motion/CCnsChain.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

constexpr int SSYURE_BONES = 31;
constexpr int SSYURE_CHAINS = 6;
constexpr int SSYURE_SETTLE_STEPS = 20;
constexpr float SSYURE_SETTLE_GRAVITY = -10.0f;

class CStageSetYure : public CWork, public CStageSet {
 public:
  CStageSetYure();
  ~CStageSetYure() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetYure* Create(const SStageSetPackages& packages, const SSModelParam& model, float spring,
                               float stiffness);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  int GetChainNum() const { return mChainNum; }
  const CCnsChain& GetChain(int i) const { return mChain[i % SSYURE_CHAINS]; }
  CDrawBase* GetDraw() const { return mpDraw; }
  int GetBoneNum() const { return mBoneNum; }
  CBone* GetBone(int i) const { return mpBones[i % SSYURE_BONES]; }

 private:
  void Settle();

  int32_t mBoneNum = 0;
  CWorkPullBones<SSYURE_BONES> mBoneFrames;
  CCnsChain mChain[SSYURE_CHAINS];
  CBone* mpBones[SSYURE_BONES] = {};
  float mSpring = 0.0f;
  float mStiffness = 0.0f;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  int32_t mChainNum = 0;
  std::string mCloth;
};
