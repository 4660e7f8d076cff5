#pragma once
// The launcher's rocket: it flies straight from the muzzle toward the aim point and explodes on
// contact or once it has covered 300 units; the blast volume follows two frames after the
// explosion effect and hurts for three frames.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/world/CDraw.h"

// The rocket's model as the launcher keeps it: the model item and its texture item.
struct SPl000RocketModel {
  void* model = nullptr;
  const void* textures = nullptr;
  uint32_t texturesSize = 0;
};

class CPl000Shl07 : public CPl000ShlBase {
 public:
  // Speeds of types 0, 1 and 2 in units a frame.
  static constexpr float kSpeed[3] = {13.0f, 20.0f, 30.0f};
  static constexpr float kRange = 300.0f;

  // The rocket of the type from start toward target; null for a null owner or a full heap.
  static CPl000Shl07* Create(CPlayer* owner, const FVECTOR* start, const FVECTOR* target, uint8_t type,
                             const SPl000RocketModel& model);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;
  void Draw() override;
  void OnExit() override;

  float mBlastTimer = 0.0f;
  SPl000RocketModel mModel;
  CEffectRef mEffect;
  CDraw mDraw;
  uint8_t mModelBound = 0;
  uint8_t mList[3 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  FVECTOR mLaunch{};
  FVECTOR mStart{};
  FVECTOR mTarget{};

 private:
  void Fly();
  void Explode();
};
