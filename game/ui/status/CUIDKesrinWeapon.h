#pragma once
// The weapons page of the rival characters: the status menu's tab 2 when the played character is
// not the main one, and a page of the customize shop. Four entries with a cursor and a
// description window each, the style with its level and experience gauge and a piece chosen by
// two learned skills. It only shows: nothing is chosen or written.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
struct SVramTex;
class CCustomizeData;

class CUIDKesrinWeapon : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 8;
  static constexpr int kBones = 5;
  static constexpr int kEntries = 4;

  // The layout file (layout i: model chunk 2i, textures chunk 2i + 1; chunk 17 the window
  // picture) and the owner's working copy. Null when there is no memory.
  static CUIDKesrinWeapon* Create(SLoadOne* file, CCustomizeData* custom);

  // The result (mResult) stays 0 until the page has finished (step 5): then 2 back, 3 previous
  // tab, 4 next tab; a page whose set-up failed finishes at once with 2.
  CUIDKesrinWeapon(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CBone* GetBone(int index) { return mBones[index]; }

  uint8_t mCursor = 0;
  int32_t mPageResult = 2;

 private:
  bool SetUp();
  void MoveInput();
  void Highlight();
  void DrawTexts();

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CCustomizeData* mpCustom;
  CBone* mBones[kBones] = {};
};
