#pragma once
// The file index of the status menu's file tab: a column of six entries, one per page of the
// secret-mission and record pages. The status menu creates it, reads its result and cursor and
// removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusFile : public CWork {
 public:
  static constexpr int kLayouts = 5;
  static constexpr int kBones = 8;  // of layouts 1 and 4 each
  static constexpr int kEntries = 6;

  // The file index layout file (layout i: model chunk 2i, textures chunk 2i + 1), the working
  // copy (its direct tab) and the entry 0..5 under the cursor at the start. Null when there is no
  // memory.
  static CUIDStatusFile* Create(SLoadOne* file, CCustomizeData* custom, int cursor);

  // 0 while the menu runs, then 1 decided, 2 back, 3 previous tab, 4 next tab; 2 once a failed
  // set-up has stopped it.
  int32_t GetResult() const { return mStep[0] < 2 ? 0 : mResult; }
  int32_t GetCursor() const { return mCursor; }

  CUIDStatusFile(SLoadOne* file, CCustomizeData* custom, int cursor) : mpFile(file), mpCustom(custom), mCursor(cursor) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CBone* GetEntryBone(int index) { return mEntryBones[index]; }
  CBone* GetIconBone(int index) { return mIconBones[index]; }

  int32_t mResult = 2;
  uint8_t mFailed = 0;  // the set-up failed: the screen waits undrawn for its removal

 private:
  bool SetUp();
  void MoveMenu();
  void UpdateParts();

  CWorkPullBones<2 * kBones> mBoneFrames;
  SLoadOne* mpFile;
  CCustomizeData* mpCustom;
  CUIDLayout mLayout[kLayouts];
  CBone* mEntryBones[kBones] = {};
  CBone* mIconBones[kBones] = {};
  int32_t mCursor;
};
