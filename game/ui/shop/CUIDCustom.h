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

 protected:
  // One frame of a picture fading out, 16 a frame from `alpha`: true once it is out (its alpha
  // then restored for the next picture).
  static bool FadePictureOut(CUIDLayout* picture, uint8_t* alpha);
  // One frame of a picture fading in, 16 a frame: true once it is fully in (alpha restored).
  static bool FadePictureIn(CUIDLayout* picture, uint8_t* alpha);
  // The alpha a shown picture fades out from.
  static constexpr uint8_t kPictureFadeFrom = 64;
  // Steps 0 to 2 of swapping a page's picture: at 0 a request waits, and one for the picture shown
  // already (`shown`) is dropped; else a loaded picture fades out (1) and is released two frames
  // later (2), and an unloaded one goes straight to 3, where the page loads the requested picture.
  template <class Wait>
  static void StepPictureOut(CUIDLayout* picture, uint8_t* state, uint8_t* request, uint8_t* loaded,
                             uint8_t* alpha, Wait* wait, bool shown) {
    switch (*state) {
      case 0:
        if (*request == 0) break;
        if (shown) {
          *request = 0;
        } else if (*loaded != 0) {
          *alpha = kPictureFadeFrom;
          *state = 1;
        } else {
          *state = 3;
        }
        break;
      case 1:
        if (!FadePictureOut(picture, alpha)) break;
        *loaded = 0;
        *wait = 2;
        *state = 2;
        break;
      case 2:
        if (*wait > 0 && --*wait > 0) break;
        picture->Release();
        *state = 3;
        break;
      default:
        break;
    }
  }
  // A picture file's picture (model chunk 0, textures chunk 1) at the identity root and the front
  // level, starting its fade in from alpha 0; false when the model cannot be set.
  static bool SetUpPicture(CUIDLayout* picture, const SLoadOne* file, int frontLevel, uint8_t* alpha);
  // The message window's texture from its chunk of the layout file, when the file has one.
  static void LoadWindow(const SLoadOne* file, int chunk, SVramTex** window);
  static void FreeWindow(SVramTex** window);
  // A page that cannot go on asserts (at `line` of `source`), stops undrawn and answers "back to
  // the index" (result 2) from its done step; the shop removes it.
  void FailPage(const char* source, int line, uint8_t doneStep);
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
  // The next entry the cursor can stand on from `entry`, down (1) or up (-1).
  int NextEntry(int entry, int direction) const;

  // Entries whose page the installation lacks, a bit each (set by the shop before the first
  // frame): drawn dark, and the cursor passes them by.
  uint16_t mMissing = 0;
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

// The skills page: the skills of the character's melee weapons, bought for orbs. L1 and R1 step
// through the weapons owned; a list of up to four skills per weapon, each with a preview picture.
class CUIDCustomSkill : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 3;
  static constexpr int kSlots = 4;
  static constexpr int kEntries = 5;
  static constexpr uint8_t kEmpty = 255;

  static CUIDCustomSkill* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDCustomSkill(SLoadOne* file, CCustomizeData* custom);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // The skill list of a weapon (0.. of the character's range): which entry of its row each list
  // slot shows, and the learned, hidden, locked and changed masks.
  void BuildSkillList(int weapon);
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CUIDLayout& GetPictureA() { return mPictureA; }
  int GetWeaponCursor() const { return mWeaponCursor; }
  int GetListCursor() const { return mListCursor; }
  uint8_t GetSlotEntry(int slot) const { return mSlot[slot]; }
  uint8_t GetLearnedMask() const { return mLearned; }
  uint8_t GetLockedMask() const { return mLocked; }
  uint8_t GetChangedMask() const { return mChanged; }
  int32_t GetMessage() const { return mMessage; }
  int32_t GetFlashTimer() const { return mFlashTimer; }
  bool IsWeaponChangePending() const { return (mWeaponChange & 1) != 0; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_LIST, STEP_WEAPON_STEPPED, STEP_BUILD, STEP_COLOUR, STEP_BUY, STEP_INFO, STEP_SETTLE, STEP_DONE };
  bool Setup();
  void Fail();
  int Row(int weapon) const;
  int MoveList();
  void MoveBuild();
  void MoveBuy();
  void MoveInfo();
  void ColourWeapons();
  void ColorSkillList(int slot, int weapon, int dim);
  void FlashNewSkills(int weapon);
  void RequestPreview();
  bool PreviewShown() const;
  bool UpdateWeaponPicture();
  bool UpdatePreview();
  int CursorEntry() const;

  SLoadOne* mpFile;
  SLoadOne* mpWeaponFile = nullptr;
  SLoadOne* mpPreviewFile = nullptr;
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPictureA;
  CUIDLayout mPictureB;
  CUIDLayout mPreview;
  uint8_t mWeaponState = 0;
  uint8_t mWeaponLoaded = 0;
  uint8_t mWeaponRequest = 0;
  uint8_t mWeaponWait = 0;
  uint8_t mPreviewState = 0;
  uint8_t mPreviewLoaded = 0;
  uint8_t mPreviewRequest = 0;
  int32_t mPreviewWait = 0;
  CCustomizeData* mpCustom;
  int32_t mPageResult = 2;
  int32_t mFirstWeapon = 0;
  uint8_t mWeaponCount = 0;
  uint8_t mRowOffset = 0;
  uint8_t mOwned = 0;
  uint8_t mOwnedCount = 0;
  uint8_t mWeaponCursor = 0;
  uint8_t mListCursor = 0;
  uint8_t mArrowHold = 0;
  uint8_t mShownWeapon = kEmpty;
  uint8_t mShownSlot = kEmpty;
  uint8_t mWeaponChange = 0;
  uint8_t mLearned = 0;
  uint8_t mHidden = 0;
  uint8_t mLocked = 0;
  uint8_t mChanged = 0;
  uint8_t mSlot[kSlots] = {kEmpty, kEmpty, kEmpty, kEmpty};
  uint8_t mWeaponAlpha = 0;
  uint8_t mPreviewAlpha = 0;
  int32_t mFlashTimer = 0;
  int32_t mMessage = 0;
};

// A page whose entries rise a level at a time for orbs, through one buy dialog.
class CUIDCustomLevelPage : public CUIDCustomPage {
 public:
  int32_t GetMessage() const { return mMessage; }
  bool IsFlashing() const { return mFlash != 0; }

 protected:
  explicit CUIDCustomLevelPage(CCustomizeData* custom) : mpCustom(custom) {}

  // The buy dialog of `entry`, its prompt at (x, y): refused at its last level (`maximum`) or
  // short of orbs, else asked; a yes pays `price` and raises the level, and a new level flashes
  // before the list comes back. `source` names the page in failure reports.
  void MoveBuyDialog(int entry, int x, int y, int32_t price, bool maximum, const char* source);
  // The entry's next level, written into the copy at once (a page stopped later keeps what was
  // paid for); true while a further level remains.
  virtual bool RaiseLevel(int entry) = 0;

  SVramTex* mpWindow = nullptr;
  CCustomizeData* mpCustom;
  int32_t mMessage = 0;
  uint8_t mFlash = 0;
  uint8_t mFlashTimer = 0;
};

// The guns page of the main character: five guns, each upgraded to level 2 for orbs.
class CUIDCustomGun : public CUIDCustomLevelPage {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kGuns = 5;
  static constexpr int kFirstGun = 5;

  static CUIDCustomGun* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDCustomGun(SLoadOne* file, CCustomizeData* custom) : CUIDCustomLevelPage(custom), mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // The entry colour of a gun (flashing while the upgrade flash runs).
  uint32_t GetEntryColor(int gun) const;
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetCursor() const { return mCursor; }
  int GetLevel(int gun) const { return mLevel[gun]; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_FIRST_PICTURE, STEP_LIST, STEP_BUY, STEP_LEAVE, STEP_WRITE, STEP_DONE };
  void ReadLevels();
  bool Setup();
  void Fail();
  void MoveList();
  void MoveBuy();
  void WriteLevel(int gun);
  bool RaiseLevel(int gun) override;
  void UpdateParts();
  bool UpdatePicture();
  void RequestPicture();

  SLoadOne* mpFile;
  SLoadOne* mpPictureFile = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture;
  int32_t mPageResult = 2;
  uint8_t mCursor = 0;
  uint16_t mOwned = 0;
  uint8_t mLevel[kGuns] = {};
  uint8_t mPictureState = 0;
  int32_t mTargetGun = -1;
  int32_t mShownGun = -1;
  uint8_t mPictureLoaded = 0;
  uint8_t mPictureRequest = 0;
  uint8_t mReleaseWait = 0;
  uint8_t mPictureAlpha = 0;
};

// The rival's guns page: two upgrades whose levels are learned skills.
class CUIDCustomGunV : public CUIDCustomLevelPage {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kEntries = 2;

  static CUIDCustomGunV* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDCustomGunV(SLoadOne* file, CCustomizeData* custom) : CUIDCustomLevelPage(custom), mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  uint32_t GetEntryColor(int entry) const;
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetCursor() const { return mCursor; }
  int GetLevel(int entry) const { return mLevel[entry]; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_START, STEP_LIST, STEP_BUY, STEP_LEAVE, STEP_WRITE, STEP_DONE };
  void ReadLevels();
  void WriteLevels();
  bool RaiseLevel(int entry) override;
  void Fail();
  void MoveList();
  void MoveBuy();
  void UpdateParts();

  SLoadOne* mpFile;
  CUIDLayout mLayout[kLayouts];
  int32_t mPageResult = 2;
  uint8_t mLevel[kEntries] = {};
  int32_t mCursor = 0;
};

// The weapons page of the main character: two lists, guns and melee weapons, one in front of the
// other; a first and a second choice of the front list exchange their equipment slots.
class CUIDCustomWeapon : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 6;
  static constexpr uint8_t kGunList = 4;    // the front list: the bits of L1 and R1
  static constexpr uint8_t kMeleeList = 8;

  static CUIDCustomWeapon* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDCustomWeapon(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // The exchange of the first and second choices (entries of the front list) in the copy's
  // equipment record.
  void Exchange(int first, int second);
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetCursor() const { return mCursor; }
  uint8_t GetFrontList() const { return mFrontList; }
  int32_t GetPictureWeapon(int slot) const { return mSlot[slot].weapon; }
  const SLoadOne* GetPictureRecord(int slot) const { return mpPictureFile[slot]; }
  int32_t GetDescriptionMessage() const { return mDescriptionMessage; }
  bool IsDescriptionOpen() const { return mDescriptionState == 11; }
  const CTransform& GetMarker() const { return mLayout[5].mRoot; }

 private:
  enum : uint8_t { STEP_SETUP, STEP_LIST_SETUP, STEP_LIST, STEP_SETTLE, STEP_DONE };
  struct SPictureSlot {
    uint8_t state = 0;
    uint8_t loaded = 0;
    uint8_t modelSet = 0;
    int32_t weapon = -1;
    uint8_t alpha = 0;
    uint8_t releaseWait = 0;
  };
  bool Setup();
  void Fail();
  void SetUpList();
  int MoveList();
  void ColorList(int mode);
  void MoveCursor();
  void ShowList();
  bool SwitchList();
  void SetSideFrames(float gunSide, float meleeSide);
  void MarkEquipped();
  bool UpdatePictureSlot(int slot);
  void MoveInfo();
  int FirstWeapon() const;
  int SlotByte(int which) const;
  uint8_t EntryBit(uint8_t slotNumber) const;

  CWorkPullBones<21> mBoneFrames;
  SLoadOne* mpFile;
  SLoadOne* mpPictureFile[2] = {};
  SVramTex* mpWindow = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture[2];
  CBone* mBones1[4] = {};
  CBone* mBones2[5] = {};
  CBone* mBones3[6] = {};
  CBone* mBones4[3] = {};
  CCustomizeData* mpCustom;
  int32_t mPageResult = 2;
  uint8_t mCursor = 0;
  uint8_t mFrontList = kGunList;
  uint8_t mFirstChoice = 0;
  uint8_t mSecondChoice = 0;
  uint8_t mNextList = 0;
  uint8_t mOwnedGuns = 0;
  uint8_t mOwnedMelee = 0;
  uint8_t mSelectable = 0;
  uint8_t mSecondMask = 0;
  uint8_t mFree = 0;
  uint8_t mEquipped = 0;
  uint8_t mDescriptionState = 0;
  uint8_t mDescriptionRequest = 0;
  int32_t mDescriptionMessage = 0;
  uint8_t mPictureLoading = 0;
  uint8_t mPictureReset = 0;
  SPictureSlot mSlot[2];
  float mGunSideFrame = 14.0f;
  float mMeleeSideFrame = 1.0f;
};
// The rival's weapons page, shared with the status menu: CUIDKesrinWeapon.h.
class CUIDKesrinWeapon;
// The style picture of the style pages: a picture file by number, faded in while it is the
// wanted one and released once another is wanted.
struct SStylePicture {
  // One step; false when a picture's model cannot be set (the picture is then skipped).
  void Update();
  void Release();
  void Draw();

  CUIDLayout draw;
  SLoadOne* record = nullptr;
  uint8_t state = 0;
  int32_t loaded = -1;  // the picture loaded or loading
  int32_t wanted = -1;
  uint8_t shown = 0;
  int32_t alpha = 0;
};

// The gauge fill of a style's experience e against the experience n its level needs: tenths,
// floor((e / n + 0.09) x 10) at most 10, none for e <= 0.
float StyleGaugeFill(float exp, float need);
// The experience and the experience needed as whole numbers on one line at (x, y).
void DrawStyleExpText(float exp, float need, int x, int y);
// A style gauge layout: the first segments of parts 0..9 by the fill, part 10 and the level marks
// from part 11 (one more a level); a level outside 0..2 is reported and shows no marks.
void ShowStyleGauge(CUIDLayout& gauge, float fill, int level, bool levelless);

// The style page of the main character: the six styles with the equipped one pulsing, each
// style's level and experience gauge, a details view of its levels (and moves) and a one-time
// explanation. Ends (IsEnd) with result 1 and the choice 2 (decide or cancel), 3 (L2) or 4 (R2);
// the equipped style is written into the copy when the list is left.
class CUIDStyleSelect : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 18;
  static constexpr int kPositions = 6;

  static CUIDStyleSelect* Create(SLoadOne* file, CCustomizeData* custom, uint8_t variant);

  CUIDStyleSelect(SLoadOne* file, CCustomizeData* custom, uint8_t firstVisit)
      : mpFile(file), mpCustom(custom), mFirstVisit(firstVisit) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  bool IsEnd() const { return mStep[0] == 2; }
  int32_t GetPageResult() const { return mPageResult; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetCursor() const { return mCursor; }
  int GetEquipped() const { return mEquipped; }
  int GetView() const { return mStep[1]; }
  int GetGaugeSegments(int position) const { return static_cast<int>(mFill[position] * 10.0f + 0.5f); }
  int32_t GetWantedPicture() const { return mPicture.wanted; }

 private:
  bool Setup();
  void Fail();
  void UpdateList();
  void UpdateDetails();
  void UpdateFirstVisit();
  void WriteBack();
  void AdvancePulse();
  void ShowGauge(int position);
  void ColourRows(bool listView);
  int GetDetailPicture() const;
  void DetailsPages(int position, uint16_t pressed);
  void StepPage(int* page, int level, uint16_t pressed);
  void ShowArrows(int firstPart, int level, int page);

  SLoadOne* mpFile;
  CUIDLayout mLayout[kLayouts];
  SStylePicture mPicture;
  CUIDLayout mExplanation;
  SLoadOne* mpExplanationFile = nullptr;
  uint8_t mExplanationShown = 0;
  int32_t mExplanationAlpha = 0;
  uint8_t mAvailable[kPositions] = {};
  uint8_t mLevel[kPositions] = {};
  float mFill[kPositions] = {};
  float mExp[kPositions] = {};
  float mNeed[kPositions] = {};
  uint8_t mMoveFlag[2][5] = {};
  int32_t mMoveCount[2] = {};
  int32_t mCursor = 0;
  int32_t mEquipped = 0;
  float mPulseAngle = 0.0f;
  float mExitTimer = 0.0f;
  int32_t mPage[kPositions] = {};
  int32_t mMove[2] = {};
  int32_t mMovePage[2][5] = {};
  int32_t mRowCursor = 0;
  float mArrowTimer[2] = {};
  float mSlide = 0.0f;
  int32_t mRowAlpha = 0;
  CCustomizeData* mpCustom;
  uint8_t mFirstVisit;
  int32_t mPageResult = 2;
};

// The style page of the other characters: their one style's level, gauge, experience and level
// pages; nothing is equipped and the copy is never changed.
class CUIDStyleSelectV : public CUIDCustomPage {
 public:
  static constexpr int kLayouts = 6;

  static CUIDStyleSelectV* Create(SLoadOne* file, CCustomizeData* custom);

  CUIDStyleSelectV(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  bool IsEnd() const { return mStep[0] == 2; }
  int32_t GetPageResult() const { return mPageResult; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  int GetView() const { return mStep[1]; }
  int GetPage() const { return mPage; }
  int32_t GetWantedPicture() const { return mPicture.wanted; }

 private:
  void Fail();
  void UpdateList();
  void UpdateDetails();
  void ShowGauge();

  SLoadOne* mpFile;
  CUIDLayout mLayout[kLayouts];
  SStylePicture mPicture;
  CCustomizeData* mpCustom;
  int32_t mLevel = 0;
  float mFill = 0.0f;
  float mExp = 0.0f;
  float mNeed = 0.0f;
  int32_t mPage = 0;
  float mArrowTimer[2] = {};
  float mExitTimer = 0.0f;
  int32_t mPageResult = 2;
};

struct SFileDesc;
// The customize picture file of a language (11 the current one); null when there is none.
const SFileDesc* CustomizePictureDesc(int language);
