#pragma once
// The lock-on cursors over the 3D scene: the cursor of the player's current target with pips for
// the target's remaining vitality (while the lock-on cursor option is on), and up to ten small
// cursors over the targets of a multi-lock. Holding L3 for three seconds switches the option.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/motion/CTransform.h"
#include "high/work/CWork.h"

struct SLoadOne;
class CLockOnTarget;
class IActor;

constexpr int MULTI_LOCKON_CURSOR_MAX = 10;

class CUIDLockOnCursor : public CWork {
 public:
  // The head-up display file: chunk 8 the target cursor, chunk 55 the multi-lock cursors, chunk 7
  // their textures. Null when there is no memory or a layout cannot be built.
  static CUIDLockOnCursor* Create(SLoadOne* file);

  // The scale of a cursor at a distance from the camera: 1.0 nearer than 300, 0.5 beyond 1000,
  // linear between.
  static float DistanceScale(float distance);
  // The pips shown for a vitality ratio: bit n part n (1, 2, 3).
  static int PipParts(float ratio);

  explicit CUIDLockOnCursor(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  IActor* mpCurrent = nullptr;
  CLockOnTarget* mpSlot[MULTI_LOCKON_CURSOR_MAX] = {};
  CLockOnTarget* mpPrevSlot[MULTI_LOCKON_CURSOR_MAX] = {};
  float mPop[MULTI_LOCKON_CURSOR_MAX] = {};
  uint8_t mToggled = 0;
  float mHoldTimer = 180.0f;

  CUIDLayout& GetTargetLayout() { return mTarget; }
  CUIDLayout& GetMultiLayout() { return mMulti; }

 private:
  bool Setup();
  void MoveOptionHold();
  void MoveTarget();
  void MoveMultiLock();

 public:
  // The multi-lock cursors over the targets of the ten slots (null: a free slot) with their
  // positions, `count` of them at most; a target whose slot changed pops.
  void PlaceMultiLock(CLockOnTarget* const* targets, const FVECTOR* positions, int count);

 private:
  // Places a transform at a world position; false behind the camera. `scale` receives the
  // distance scale.
  static bool Place(const FVECTOR& position, CTransform* transform, float* scale);

  SLoadOne* mpFile;
  CUIDLayout mTarget;
  CUIDLayout mMulti;
  FMATRIX mMultiRoot{};
};
