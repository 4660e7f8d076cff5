#pragma once
// Effect kind 3: an invisible group that spawns up to eight child effect works, each at its own
// frame, position, rotation and scale relative to the group, and ends when all of them are gone.
#include <cstdint>

#include "high/effect/CEffectBase.h"
#include "high/effect/CValueMgr.h"

class CValue : public CEffectBase {
 public:
  CValue() = default;
  ~CValue() override;

  static CValue* Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix);
  static CValue* CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix,
                          int linkMode, float hiddenTime, uint8_t endFlag);
  // A record of more than eight entries (or a negative count) is refused (reported).
  static CValue* CreateData(const FMATRIX* matrix, CEffectBase* parentWork, const uint8_t* data,
                            const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  // Without the end flag: end state 2. With it: end state 3, and every spawned child still alive
  // is asked to die.
  void OnKillRequest() override;
  float GetLength() override;

  float mElapsed = 0.0f;
  TWorkRef<CEffectBase> mpChild[VALUE_ENTRY_MAX];  // checked; forgotten once the child is dying or gone
  uint8_t mSpawned[VALUE_ENTRY_MAX] = {};
  uint8_t mDone[VALUE_ENTRY_MAX] = {};
  const uint8_t* mpData = nullptr;

 private:
  void Frame();
  // Clears the slot of a child that is free, dying or dead; the child while it runs and has not
  // ended, else null.
  CEffectBase* AliveChild(int slot);
  CEffectBase* SpawnEntry(int entry);
};
