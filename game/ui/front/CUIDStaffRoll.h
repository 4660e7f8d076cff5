#pragma once
// One picture of the staff roll (a work of list 44): a single layout that fades in, holds for a
// number of frames (negative: until it is told to close) and fades out. The staff-roll work
// creates the pictures from its timetable, polls IsEnd and removes an ended picture.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

class CUIDStaffRoll : public CWork {
 public:
  // The picture file (chunk 0 the layout model, chunk 1 its textures), which the picture takes
  // over and releases; the hold time in frames (negative: until RequestClose); the tag, kept for
  // the staff-roll work (its screen position). Null when there is no memory.
  static CUIDStaffRoll* Create(SLoadOne* file, float holdTime, int tag);

  CUIDStaffRoll(SLoadOne* file, float holdTime, int tag) : mpFile(file), mHold(holdTime), mTag(tag) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // The picture has faded out (or could not be set up): the owner removes it.
  bool IsEnd() const { return mStep[0] == 4; }
  bool IsFinished() const { return IsEnd(); }
  // A picture held until closed starts its fade-out within the next frames; a counted hold is left
  // alone.
  void RequestClose() {
    if (mHold < 0.0f) mHold = 1.0f;
  }

  float GetHold() const { return mHold; }
  int32_t GetTag() const { return mTag; }
  int GetAlpha() const { return mAlpha; }
  CUIDLayout& GetLayout() { return mLayout; }
  const SLoadOne* GetFile() const { return mpFile; }

 private:
  // One frame of the fade-in, hold and fade-out.
  void Fade();

  SLoadOne* mpFile;
  CUIDLayout mLayout;
  float mHold;
  int32_t mTag;
  uint8_t mAlpha = 0;
};
