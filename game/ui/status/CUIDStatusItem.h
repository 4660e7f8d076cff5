#pragma once
// The items page of the status menu (tab 1): a scrolling list of the player's items with their
// counts, the turning picture of the item under the cursor, a description window, and the use of
// the consumable items behind a yes/no prompt. Items used change only the menu's working copy;
// one of them sends the player straight back to play (result 1).
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
struct SVramTex;
class CCustomizeData;

class CUIDStatusItem : public CWork {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kRows = 7;
  static constexpr int kListSlots = 9;
  static constexpr int kRowBarBones = 9;
  static constexpr int kRowBones = 8;

  // The items layout file (layout i: model chunk 2i, textures chunk 2i + 1; chunk 15 the window
  // picture) and the menu's working copy. Null when there is no memory.
  static CUIDStatusItem* Create(SLoadOne* file, CCustomizeData* custom);

  // 0 until the page has finished (step 6), then 1 an item sent the player back to play, 2 back
  // to the index, 3 previous tab, 4 next tab. A page whose set-up failed finishes at once with 2.
  int32_t GetResult() const { return mStep[0] < 6 ? 0 : mResult; }

  // The item picture file of a shop entry; the name and description messages of a shop entry.
  static int PictureFile(int shopEntry);
  static int NameMessage(int shopEntry);
  static int DescriptionMessage(int shopEntry);

  CUIDStatusItem(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CUIDLayout& GetPicture() { return mPicture; }
  CBone* GetRowBarBone(int index) { return mRowBarBones[index]; }

  // Readable state.
  int32_t mResult = 2;
  int32_t mCursor = 0;  // row 0..6
  int32_t mList[kListSlots] = {};  // shop entries, -1 empty
  int32_t mTop = 0;
  int32_t mPrevTop = 0;
  int32_t mLastTop = 0;
  uint8_t mArrowCounter = 0;
  uint8_t mPictureState = 0;
  uint8_t mShownEntry = 255;
  uint8_t mPictureAlpha = 0;
  uint8_t mPictureShown = 0;
  uint8_t mPictureRequest = 0;
  int32_t mMessage = 0;
  uint8_t mFailed = 0;

 private:
  bool SetUp();
  void BuildList();
  void MoveList();
  void MoveUse();
  void MoveDescription();
  int CheckUse();
  void Use();
  bool MovePicture();
  void UpdateRows();
  void DrawNames();
  void Fail(int line);
  int ShopEntryAtCursor() const;
  int ItemCount(int shopEntry) const;
  void RaisePictureRequestIfStale();

  CWorkPullBones<kRowBarBones + 2 * kRowBones> mBoneFrames;
  SLoadOne* mpFile;
  SLoadOne* mpPictureFile = nullptr;
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture;
  CCustomizeData* mpCustom;
  CBone* mRowBarBones[kRowBarBones] = {};
  CBone* mIconBones[kRowBones] = {};
  CBone* mCountBones[kRowBones] = {};
  int32_t mPhase = 0;
  int32_t mListLength = 0;
  uint8_t mDescriptionOpen = 0;
};
