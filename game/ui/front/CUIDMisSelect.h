#pragma once
// The mission-select screen, hub of the mission-select menu: one entry per difficulty mode with
// its mission number, the played character's costume with a live preview that cross-fades
// between costumes, and the entries that open the menu's other pages (mission-21 set-up, cutscene
// theatre, total ranking, gallery, save, load). The menu reads the result (1 an entry was
// confirmed, 2 the player left) and the page of the entry under the cursor; a confirmed entry
// writes the mission, difficulty, assist flag and costume into the system data.
#include <cstdint>

#include "game/scene/CMisSelect.h"
#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;
struct SVramTex;

class CUIDMisSelect : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 11;
  static constexpr int kEntries = 16;
  static constexpr int kModes = 6;
  static constexpr int kCostumeSlots = 8;

  // The screen's file, the start state (0 the current mode's entry, 1..6 the entry of the page the
  // menu comes back from), cancel-forbidden and ask-before-leaving; null when there is no memory.
  static CUIDMisSelect* Create(SLoadOne* file, int cursorRow, uint8_t startedBelowZero, uint8_t secondFlag);
  // The page the entry under the cursor opens (0: start the mission now set in the system data).
  int32_t GetPage() const { return MisSelectRowPage(mRow); }
  // Set up: the owner may fade in.
  bool IsReady() const { return mStep[0] >= 1; }

  // The costume number and model file of a costume slot for a character (0 main, else the rival);
  // -1 for a slot that does not exist.
  static int CostumeNumber(int character, int slot);
  static int CostumeFile(int character, int slot);

  CUIDMisSelect(SLoadOne* file, int startState, uint8_t cancelForbidden, uint8_t askBeforeLeaving)
      : mpFile(file), mStartState(startState), mCancelForbidden(cancelForbidden), mAskBeforeLeaving(askBeforeLeaving) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  const SLoadOne* GetFile() const { return mpFile; }
  int GetStartState() const { return mStartState; }
  uint8_t IsCancelForbidden() const { return mCancelForbidden; }
  uint8_t IsAskingBeforeLeaving() const { return mAskBeforeLeaving; }

  // A costume preview slot.
  struct SPreview {
    int32_t state = 0;
    int32_t slot = 0;
    int32_t shownCostume = -1;
    uint8_t shown = 0;
    uint8_t pending = 0;
    uint8_t alpha = 0;
    int32_t wanted = 0;
    SLoadOne* file = nullptr;
    CUIDLayout draw;
  };

  int32_t mRow = 0;  // the entry cursor
  uint8_t mEntryMode = 0;
  int8_t mChosenMission[kModes] = {};
  int8_t mHighestMission[kModes] = {};
  uint8_t mAssist = 0;
  int8_t mCostumeCursor = 0;
  uint16_t mEntryMask = 0;
  // Entries whose menu the installation lacks, a bit each (set by the owner before the first
  // frame): their labels are drawn dark and the cursor passes them by.
  uint16_t mMissing = 0;
  uint16_t mCostumeMask = 0;
  uint8_t mFlash[5] = {};
  int32_t mPreviewPhase = 0;
  int32_t mChosenCostume = 0;
  SPreview mPreview[2];

 private:
  bool SetUp();
  bool IsOffered(int entry) const { return entry >= 0 && entry < kEntries && entry != 12 && (mEntryMask >> entry & 1) != 0; }
  // An offered entry the cursor can stand on: its menu's file is in the installation.
  bool IsChoosable(int entry) const { return IsOffered(entry) && (mMissing >> entry & 1) == 0; }
  bool IsCostumeOffered(int slot) const { return slot >= 0 && slot < kCostumeSlots && (mCostumeMask >> slot & 1) != 0; }
  void MenuInput();
  void AssistQuestion();
  void Commit();
  void LeavePrompt();
  void UpdateParts(bool question);
  // False when a preview could not be set up.
  bool RunPreviews();
  bool RunPreview(SPreview& preview);
  void TestPreviews();
  void FailSetUp(int line);

  SLoadOne* mpFile;
  int32_t mStartState;
  uint8_t mCancelForbidden;
  uint8_t mAskBeforeLeaving;
  uint8_t mFailed = 0;
  int32_t mAnswer = 0;
  int32_t mCharacter = 0;
  SVramTex* mpPromptPicture = nullptr;
  CUIDLayout mLayout[kLayouts];
};
