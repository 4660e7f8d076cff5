#pragma once
// The title screen (a work of list 44), made from the title-screen file: the main menu (new game,
// continue, options and, in language index 0, quit) and the questions before a new game
// (character, items mode, difficulty, variant, assist). The start menu reads its choice once a
// frame and writes its input and leaving bytes; the new game's answers go straight into the
// system data. A hidden button sequence entered here sets every progress flag.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class GameTablesLine;

// The title screen's choices.
enum : int32_t {
  TITLE_NEW_GAME = 0,
  TITLE_LOAD = 1,
  TITLE_OPTIONS = 2,
  TITLE_QUIT = 3,
  TITLE_NONE = -1,
  TITLE_IDLE_RESET = -2,  // the player did something: the idle timer starts again
  TITLE_RESET = 255,      // written by the start menu when it takes the screen back
};

// The hidden sequence: a lead entry, 21 button combinations and an end entry.
constexpr int TITLE_SEQUENCE_ENTRIES = 23;

class CUIDTitle : public CWork {
 public:
  static constexpr int kLayouts = 9;
  static constexpr int kBonesPerPicture = 2;

  // Null when there is no memory.
  static CUIDTitle* Create(SLoadOne* file);
  // Sets all 128 progress flags.
  static void UnlockAll();

  explicit CUIDTitle(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }

  int32_t mChoice = TITLE_NONE;
  int32_t mCharacter = 0;  // 0 the main character, 3 the rival
  uint8_t mInputOn = 1;    // the screen draws while 1
  uint8_t mLeaving = 0;    // 1: the menu is hidden and reads no input
  int8_t mCursor = 0;
  uint8_t mSequenceDone = 0;
  uint8_t mSequenceIndex = 1;

 private:
  bool SetUp();
  void Menu();
  void CheckSequence();
  // One sub-step; true when the frame saw input that counts as activity.
  bool MainMenu(uint16_t moved, bool decide);
  bool CharacterChoice(uint16_t moved, bool decide, bool cancel);
  void ItemsMode(uint16_t moved, bool decide, bool cancel);
  void Difficulty(uint16_t moved, bool decide, bool cancel);
  void Variant(uint16_t moved, bool decide, bool cancel);
  void Assist(uint16_t moved, bool decide, bool cancel);
  void StartPictures(float frame);
  void EnterCharacterChoice(int phase);
  void Colour(int layout, int part, bool lit);

  CWorkPullBones<4> mBoneFrames;
  SLoadOne* mpFile;
  CUIDLayout mLayout[kLayouts];
  CBone* mBones[2][kBonesPerPicture] = {};
  bool mLanguageZero = false;
  bool mRivalUnlocked = false;
  bool mEasyUnlocked = false;
};

// [title-sequence]: "index mask" (index 0 to 22, mask 0 to 65535).
bool TitleSequenceParseLine(const GameTablesLine& line);
void TitleSequenceReset();
