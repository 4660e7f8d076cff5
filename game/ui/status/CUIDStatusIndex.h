#pragma once
// The status menu's index (tab 0): a column of five entries (1 items, 2 weapons, 3 map, 4 file,
// 5 exit) from which the player picks a page. The status menu creates it, reads its result and
// cursor and removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusIndex : public CWork {
 public:
  static constexpr int kLayouts = 5;
  static constexpr int kLabelBones = 7;
  static constexpr int kIconBones = 8;
  static constexpr int kEntries = 5;

  // The index layout file (layout i: model chunk 2i, textures chunk 2i + 1), the working copy and
  // the entry 1..5 under the cursor at the start. Null when there is no memory.
  static CUIDStatusIndex* Create(SLoadOne* file, CCustomizeData* custom, int cursor);

  // 0 until the player has decided (1) or cancelled (2); 2 once a failed set-up has stopped it.
  int32_t GetResult() const { return mStep[0] < 2 ? 0 : mResult; }
  int32_t GetCursor() const { return mCursor; }
  bool IsEnabled(int entry) const { return (mEnabled >> entry & 1) != 0; }

  CUIDStatusIndex(SLoadOne* file, CCustomizeData* custom, int cursor) : mpFile(file), mpCustom(custom), mCursor(cursor) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CBone* GetLabelBone(int index) { return mLabelBones[index]; }
  CBone* GetIconBone(int index) { return mIconBones[index]; }

  int32_t mResult = 2;
  uint8_t mEnabled = 0;
  uint8_t mFailed = 0;  // the set-up failed: the screen waits undrawn for its removal

 private:
  bool SetUp();
  void MoveMenu();
  void UpdateParts();

  CWorkPullBones<kLabelBones + kIconBones> mBoneFrames;
  SLoadOne* mpFile;
  CCustomizeData* mpCustom;
  CUIDLayout mLayout[kLayouts];
  CBone* mLabelBones[kLabelBones] = {};
  CBone* mIconBones[kIconBones] = {};
  int32_t mCursor;
  int32_t mLitCursor[2] = {};
};
