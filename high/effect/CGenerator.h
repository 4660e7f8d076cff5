#pragma once
// Effect kind 2: an invisible emitter that travels along a line or a curve and, at a randomised
// interval, spawns one child effect work at its place with a randomised heading, scale and offset.
#include <cstdint>

#include "high/effect/CEffectBase.h"
#include "low/Vu0.h"

class CCurve;

class CGenerator : public CEffectBase {
 public:
  CGenerator() = default;
  ~CGenerator() override;

  static CGenerator* Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix);
  static CGenerator* CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix,
                              int linkMode, float hiddenTime, uint8_t endFlag);
  static CGenerator* CreateData(const FMATRIX* matrix, CEffectBase* parentWork, const uint8_t* data,
                                const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  float GetLength() override;

  FVECTOR mPathPos{0.0f, 0.0f, 0.0f, 1.0f};  // in the generator's space
  float mPathValue = 0.0f;  // line speed or curve parameter
  float mRampTime = 0.0f;
  float mFactor = 1.0f;
  float mScale = 1.0f;  // set by the creator: multiplies every spawn point's scale
  float mSpawnTimer = 0.0f;
  float mLife = 0.0f;
  FMATRIX mSpawnMatrix;  // world matrix of the spawn point; children may follow it
  const CCurve* mpCurve = nullptr;
  const uint8_t* mpData = nullptr;

 private:
  void Start();
  void Frame();
  // The random scale factor: a multiple of 0.1 below the bounds' distance, or 1.
  float DrawFactor() const;
  void Spawn();
};
