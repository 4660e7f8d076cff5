#pragma once
// The common popup background: a frame that opens behind the item-get popup and the tutorial
// window (motion frames 1 to 12), waits, and closes after them (frame 20 to the motion's end).
// The item-get sequence creates it, waits until it is open, asks it to close, waits until it is
// closed and removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

class CUIDComnBg : public CWork {
 public:
  static constexpr int kBones = 3;

  // The resident layout file (load kind 6, type 4): chunk 0 textures, chunk 1 the frame model (at
  // most three joints), chunk 2 a motion package whose motion 0 opens and closes the frame. Null
  // when there is no memory.
  [[nodiscard]] static CUIDComnBg* Create(SLoadOne* file);

  bool IsOpened() const { return mStep[0] >= 2; }
  void RequestClose() { mCloseRequest = 1; }
  uint8_t IsCloseRequested() const { return mCloseRequest; }
  // 1 once the closing has played, or when the set-up failed.
  uint8_t IsClosed() const { return mClosed; }

  explicit CUIDComnBg(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override { mLayout.Draw(); }
  void OnKillRequest() override {}

 private:
  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  CBone* mBones[kBones] = {};
  CUIDLayout mLayout;
  uint8_t mCloseRequest = 0;
  uint8_t mClosed = 0;
};
