#pragma once
// The cutscene theatre of the extras: row 0 asks for the digest of the unlocked cutscenes, row 1
// for the one entry chosen with Left and Right among the unlocked entries; beside the entry the
// picture of its unlock mission fades in once the player stops on it. The mission-select menu
// reads the result (1 play, 2 back), the selection (row 1 the entry's cutscene key, row 0 the
// unlocked count) and the row.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDDemoDigest : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 6;
  static constexpr int kEntries = 66;

  // The screen's file, the start key and the start row; null when there is no memory.
  static CUIDDemoDigest* Create(SLoadOne* file, int firstEntry, uint8_t flag);
  // Row 1: the cursor entry's cutscene key; row 0: the unlocked count.
  int32_t GetChoice() const;

  // An entry's cutscene key, unlock mission and title number.
  struct SEntry {
    int16_t key;
    int8_t mission;
    int8_t title;
  };
  static const SEntry& Entry(int entry);

  CUIDDemoDigest(SLoadOne* file, int startKey, uint8_t startRow);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  const SLoadOne* GetFile() const { return mpFile; }
  int GetStartKey() const { return mStartKey; }
  bool IsUnlocked(int entry) const { return entry >= 0 && entry < kEntries && (mUnlock[entry / 32] >> (entry % 32) & 1) != 0; }

  uint8_t mFlag = 0;  // the row
  int32_t mCursor = 0;
  uint32_t mUnlock[3] = {};
  int32_t mUnlockedCount = 0;
  uint8_t mRightFlash = 0;
  uint8_t mLeftFlash = 0;
  int32_t mPreviewState = 0;
  int32_t mLoadedPicture = -1;
  int16_t mPreviewAlpha = 0;
  uint8_t mPreviewShown = 0;
  uint8_t mPreviewWanted = 0;
  SLoadOne* mpPreviewFile = nullptr;

 private:
  bool SetUp();
  void ComputeUnlocks();
  void MoveList();
  void UpdateParts();
  bool RunPreview();
  int NextUnlocked(int from, int direction) const;
  void Fail(int line);

  SLoadOne* mpFile;
  int32_t mStartKey;
  int32_t mAnswer = 0;
  uint8_t mFailed = 0;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPreview;
};
