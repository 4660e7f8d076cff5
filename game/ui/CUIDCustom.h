#pragma once
// The customize shop's page screens (works of list 44). Each page screen reports through its
// result: 0 while running, 1 or 2 to leave, 3 for the previous page, 4 for the next page; the
// index reports its chosen entry in the choice, the style screens finish with result 1 and their
// choice value. The shop reads the fields directly, once per frame.
//
// A page whose set-up or picture loading fails reports it, stops undrawn in its final step with
// result 2 and waits for the shop to remove it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
struct SVramTex;
class CCustomizeData;

class CUIDCustomPage : public CUIDMenuScreen {
 public:
  int32_t mChoice = 0;
  uint8_t mFailed = 0;  // stopped by a failure: undrawn until removed
};

// The shop's index: six entries (five pages and leave). Decided: result 1, choice the entry;
// cancelled: result 2, choice 0.
class CUIDCustomIndex : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 5;
  static constexpr int kBones = 8;  // of layouts 2 and 4 each
  static constexpr int kEntries = 6;

  // The index layout file (layout i: model chunk 2i, textures 2i + 1) and the entry 1..6 under
  // the cursor at the start. Null when there is no memory.
  static CUIDCustomIndex* Create(SLoadOne* file, int cursorPage);

  CUIDCustomIndex(SLoadOne* file, int cursor) : mpFile(file), mCursor(cursor) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  int32_t GetCursor() const { return mCursor; }
  // The help text of the cursor's entry (0 none).
  int32_t GetHelpMessage() const;
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CBone* GetBoneA(int index) { return mBonesA[index]; }
  CBone* GetBoneB(int index) { return mBonesB[index]; }

 private:
  bool SetUp();
  void MoveChoice();
  void UpdateHighlight();
  void DrawHelp();

  CWorkPullBones<2 * kBones> mBoneFrames;
  SLoadOne* mpFile;
  CUIDLayout mLayout[kLayouts];
  CBone* mBonesA[kBones] = {};
  CBone* mBonesB[kBones] = {};
  int32_t mCursor;
};

// The items page: seven rows of items bought for orbs, with a picture of the row under the
// cursor, the counts held and a yes/no purchase.
class CUIDCustomItem : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kRows = 7;
  static constexpr int kEntries = 8;

  // The texture is the shop's own and is not read here.
  static CUIDCustomItem* Create(SLoadOne* file, SVramTex* picture, CCustomizeData* custom);

  CUIDCustomItem(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // Purchase status of a row: 0 buyable, 1 limit reached, 2 holding the most, 3 too few orbs,
  // 4 not offered.
  int GetStatus(int row) const;
  // The entry a row sells, its price now and the item it gives.
  int RowEntry(int row) const;
  int32_t Price(int entry) const;
  int ItemId(int entry) const;
  // The purchase, on the working copy.
  void Buy(int entry);

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CUIDLayout& GetPicture() { return mPicture; }
  int32_t GetCursor() const { return mCursor; }
  int32_t GetMessage() const { return mMessage; }
  bool IsPictureLoaded() const { return mPictureLoaded != 0; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_FIRST_PICTURE, STEP_LIST, STEP_INFO, STEP_BUY, STEP_LEAVE, STEP_SETTLE, STEP_DONE };
  bool SetUp();
  void Finish(int32_t result);
  void Fail();
  void MoveList();
  void MoveInfo();
  void MoveBuy();
  void UpdateDigits();
  void DrawNames();
  void DrawMessageBox(int extraHeight);
  bool UpdatePicture();
  bool SetupPicture();
  bool PictureIdle() const { return (mPictureState == 0 || mPictureState == 3) && mPictureRequest == 0; }
  void RequestPictureWhenResting();

  CWorkPullBones<25> mBoneFrames;
  SLoadOne* mpFile;
  SLoadOne* mpPictureFile = nullptr;
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture;
  CBone* mBonesA[9] = {};
  CBone* mBonesB[8] = {};
  CBone* mBonesC[8] = {};
  CCustomizeData* mpCustom;
  int32_t mPageResult = 2;
  int32_t mCursor = 0;
  uint8_t mPictureLoaded = 0;
  uint8_t mPictureRequest = 0;
  uint8_t mPictureState = 0;
  uint8_t mShownRow = 255;
  uint8_t mPictureAlpha = 128;
  uint8_t mReleaseWait = 0;
  int32_t mMessage = 0;
};

class CUIDCustomSkill : public CUIDCustomPage {
 public:
  static CUIDCustomSkill* Create(SLoadOne* file, CCustomizeData* custom);
};

class CUIDCustomGun : public CUIDCustomPage {
 public:
  static CUIDCustomGun* Create(SLoadOne* file, CCustomizeData* custom);
};
// The rival's guns page: two upgrades whose levels are learned skills.
class CUIDCustomGunV : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kEntries = 2;

  static CUIDCustomGunV* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDCustomGunV(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  uint32_t GetEntryColor(int entry) const;
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetCursor() const { return mCursor; }
  int GetLevel(int entry) const { return mLevel[entry]; }
  int32_t GetMessage() const { return mMessage; }
  bool IsFlashing() const { return mFlash != 0; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_START, STEP_LIST, STEP_BUY, STEP_LEAVE, STEP_WRITE, STEP_DONE };
  void ReadLevels();
  void WriteLevels();
  void Fail();
  void MoveList();
  void MoveBuy();
  void UpdateParts();

  SLoadOne* mpFile;
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CCustomizeData* mpCustom;
  int32_t mPageResult = 2;
  uint8_t mLevel[kEntries] = {};
  int32_t mMessage = 0;
  int32_t mCursor = 0;
  uint8_t mFlash = 0;
  uint8_t mFlashTimer = 0;
};

class CUIDCustomWeapon : public CUIDCustomPage {
 public:
  static CUIDCustomWeapon* Create(SLoadOne* file, CCustomizeData* custom);
};
// The rival's weapons page, shared with the status menu: CUIDKesrinWeapon.h.
class CUIDKesrinWeapon;
class CUIDStyleSelect : public CUIDCustomPage {
 public:
  static CUIDStyleSelect* Create(SLoadOne* file, CCustomizeData* custom, uint8_t variant);
};
class CUIDStyleSelectV : public CUIDCustomPage {
 public:
  static CUIDStyleSelectV* Create(SLoadOne* file, CCustomizeData* custom);
};

struct SFileDesc;
// The customize picture file of a language (11 the current one); null when there is none.
const SFileDesc* CustomizePictureDesc(int language);
