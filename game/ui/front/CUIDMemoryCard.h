#pragma once
// The memory-card screen shown while the game is saved to or loaded from the card image. It has
// no input and no decisions of its own: the card layer runs the save or load and moves the
// cursors; this screen shows that state every frame: the title, the card message with its two
// choice words, the ten save slots, the details of the slot under the cursor and a picture of
// its mission. Its owner removes it when the card sequence ends.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

// What the details of a slot header show, decoded and checked.
struct SCardSlotView {
  int yearDigits[4];   // thousands to ones
  int month[2];        // tens, ones
  int day[2];
  int mission[2];
  int time[6];         // hours, minutes, seconds: tens and ones each
  int missionNumber;
  int difficulty;
  int difficultyFlag;
  int secretCount;
  int mark;            // -1 none
  int style;
  int level;
  int continueMode;
  int character;
  bool cleared;
};

class CUIDMemoryCard : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 9;
  static constexpr int kBonesFirst = 8;
  static constexpr int kBonesSecond = 12;

  // The screen's file and the page (5 save, 6 load); null when there is no memory.
  static CUIDMemoryCard* Create(SLoadOne* file, int page);
  // The bottom guide line (message 12550), right-aligned on the screen's bottom line.
  static void DrawGuide();
  // Decodes a 56-byte slot header (the date converted to local time); false when a field is out
  // of range, so that the slot shows as damaged.
  [[nodiscard]] static bool ReadSlotHeader(const uint8_t* header, SCardSlotView* out);
  // Whether the message window shows a card message (-1: no message).
  static bool ShowsCardMessage(int message);

  CUIDMemoryCard(SLoadOne* file, int page) : mpFile(file), mMode(page) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  const SLoadOne* GetFile() const { return mpFile; }
  int GetMode() const { return mMode; }

  // What the last frame showed at y 96: 20098 damaged, 20099 empty, -1 none.
  int32_t mCentreMessage = -1;
  // The picture machine.
  int32_t mWantedMission = 255;
  int32_t mPictureState = 0;
  int32_t mLoadedMission = 255;
  int32_t mPictureAlpha = 0;
  uint8_t mPictureReady = 0;
  uint8_t mRequest = 0;
  uint8_t mNoDetails = 1;
  uint8_t mPictureBuilt = 0;
  SLoadOne* mpPictureFile = nullptr;

 private:
  bool SetUpLayouts();
  void ShowGroup(int group);
  void SetChoiceHighlight(int cursor);
  void SetSlotDetails(int slot, const SCardSlotView* view);
  void SlotView();
  bool UpdatePicture();
  void DrawCardMessage();
  void Fail(int line);

  CWorkPullBones<kBonesFirst + kBonesSecond> mBoneFrames;
  SLoadOne* mpFile;
  int32_t mMode;
  uint8_t mFailed = 0;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture;
  CUIDLayout mWindow;
  CBone* mBonesFirst[kBonesFirst] = {};
  CBone* mBonesSecond[kBonesSecond] = {};
};
