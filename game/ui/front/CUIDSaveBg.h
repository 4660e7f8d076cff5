#pragma once
// The save prompt over its background picture (a work of list 44): it fades in from black, asks
// the question (message 12600) with the yes/no prompt, fades out to black and reports the answer.
// The result scene shows it after the first clear of the last mission.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

enum : int32_t {
  UID_SAVE_BG_NONE = 0,
  UID_SAVE_BG_YES = 1,
  UID_SAVE_BG_NO = 2,
};

class CUIDSaveBg : public CWork {
 public:
  // The background file (chunk 0 the layout model, chunk 1 its textures), which the owner keeps
  // and releases after the screen is gone. Null when there is no memory.
  static CUIDSaveBg* Create(SLoadOne* file);

  explicit CUIDSaveBg(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // 0 until the screen has faded out with its answer, then 1 yes or 2 no. A screen whose
  // background cannot be set answers no at once, undrawn.
  int32_t GetResult() const { return mStep[0] > 4 ? mAnswer : UID_SAVE_BG_NONE; }

  CUIDLayout& GetLayout() { return mLayout; }
  const SLoadOne* GetFile() const { return mpFile; }

 private:
  void DrawQuestion();

  SLoadOne* mpFile;
  CUIDLayout mLayout;
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mAnswer = UID_SAVE_BG_NONE;
  uint8_t mFailed = 0;
};
