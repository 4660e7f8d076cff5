#pragma once
// The drain particle of the lungs: a glow that leaves the player, flies to its lungs with rising
// speed and charges them when it arrives. A second effect marks the player while it lives.
#include <cstdint>

#include "high/work/CWork.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEffectBase;
class CStageSetLungs;

constexpr float HEART_DRAIN_LIFE = 300.0f;
constexpr float HEART_DRAIN_REACH = 50.0f;

class CHeartShl02 : public CWork {
 public:
  CHeartShl02();
  ~CHeartShl02() override;

  // A particle at the position flying to the lungs; null when the pool has no room.
  static CHeartShl02* Create(const FVECTOR* position, CStageSetLungs* lungs);

  void Move() override;
  void Draw() override {}
  void OnExit() override {}
  void OnKillRequest() override;

  const FVECTOR& GetPos() const { return mPos; }
  float GetLife() const { return mLife; }
  CEffectBase* GetEffect() const;
  CEffectBase* GetPlayerEffect() const;

 private:
  void Setup();
  void Frame();
  void CalcMatrices();

  float mLife = 0.0f;
  float mFlySpeed = 0.0f;
  float mScale = 2.0f;
  FVECTOR mPos{0.0f, 0.0f, 0.0f, 1.0f};
  CWorkRef mLungs;
  CWorkRef mEffect;
  CWorkRef mPlayerEffect;
  FMATRIX mMatrix{};
  FMATRIX mPlayerMatrix{};
};
