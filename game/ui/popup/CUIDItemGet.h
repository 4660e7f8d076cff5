#pragma once
// The item-get popup: the item's animated emblem, the item's message in the message window from
// emblem frame 50 and, for some items, a picture with its caption. The item-get sequence creates
// it over the open common background, waits until the message is shown, reads decide or cancel
// itself, asks the popup to close, waits for its end and removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
struct SVramTex;

class CUIDItemGet : public CWork {
 public:
  static constexpr int kBones = 5;

  // The item's layout file (chunk 0 textures, chunk 1 the emblem with at most five joints, chunk 2
  // its motion, chunk 3 a TIM2 picture read only with the picture flag). Null without memory.
  [[nodiscard]] static CUIDItemGet* Create(SLoadOne* file, int item, int pictureFlag);

  // The emblem has reached frame 50 and the message window shows the item's message (or the
  // message is missing from the installation's texts).
  bool IsMessageShown() const;
  void RequestClose() { mCloseRequest = 1; }
  // 1 once the emblem's motion and the part fade have ended, or when the set-up failed.
  uint8_t IsEnd() const { return mEnded; }

  CUIDItemGet(SLoadOne* file, int item, int pictureFlag)
      : mpFile(file), mItem(static_cast<uint8_t>(item)), mPictureFlag(static_cast<uint8_t>(pictureFlag)) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout() { return mLayout; }
  const SVramTex* GetPicture() const { return mpPicture; }

 private:
  // Part 0's fade: +8 up to 64 then the override removed, or -8 down to 0.
  void FadePartIn();
  void FadePartOut();

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  CBone* mBones[kBones] = {};
  CUIDLayout mLayout;
  uint8_t mItem;
  uint8_t mPictureFlag;
  SVramTex* mpPicture = nullptr;
  uint8_t mPartAlpha = 0;
  uint8_t mPartFade = 0;
  uint8_t mCloseRequest = 0;
  uint8_t mEnded = 0;
  uint8_t mMessageMissing = 0;  // the item's message did not start
};
