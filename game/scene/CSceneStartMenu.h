#pragma once
// The start menu (scene 2): the title screen with its music. A new game goes to mission 1 (or to
// the mission select once bit 0x100 of the first progress word is set), the load entry to the
// mission select's loading page; the options run on the title; quit asks first and ends the
// program only on "Yes". A title left alone for 1800 frames goes back to the opening.
// Results: 1 the game, 2 the mission select to load, 3 the opening, 4 the mission select.
#include <cstdint>

#include "game/scene/COption.h"
#include "high/work/CScene.h"

class CUIDTitle;
struct SLoadOne;

constexpr int32_t START_MENU_IDLE_FRAMES = 1800;
// The title music.
constexpr int START_MENU_MUSIC = 33;

// The quit prompt, kept program-wide: the cursor (0 on "No", 1 on "Yes") and its step.
enum : uint8_t {
  QUIT_PROMPT_OPEN = 0,
  QUIT_PROMPT_ASK = 1,
  QUIT_PROMPT_QUIT = 3,
  QUIT_PROMPT_BACK = 4,
};
extern uint8_t gQuitPromptCursor;
extern uint8_t gQuitPromptStep;

// Writes the values of a new game into the system data.
void SetNewGameData();

class CSceneStartMenu : public CScene {
 public:
  void Init() override;
  void Term() override;
  int Update() override;

  int32_t GetMenuState() const { return mMenuState; }
  int32_t GetSubState() const { return mSubState; }
  int32_t GetStep() const { return mStep; }
  int32_t GetIdleTimer() const { return mIdleTimer; }
  CUIDTitle* GetTitle() const { return mpTitle; }

 private:
  void Prepare();
  void MainMenu();
  void Choose();
  void Decided();
  void QuitPrompt();
  void Options();
  void Leave();
  // The title takes input again and the menu waits for the next choice.
  void BackToMenu();
  void LeaveScene(int32_t result);

  int32_t mMenuState = 0;  // 0 first frame, 1 title, 2 leaving
  int32_t mSubState = 0;   // 0 main menu, 2 options
  int32_t mStep = 0;
  int32_t mIdleTimer = START_MENU_IDLE_FRAMES;
  CUIDTitle* mpTitle = nullptr;
  SLoadOne* mpTitleFile = nullptr;
  SLoadOne* mpMenuBank = nullptr;
  int32_t mChosenResult = 0;
  int32_t mResult = 0;
  int32_t mEntry = 0;  // the title's choice being carried out
  COption mOption;
};

CScene* CreateSceneStartMenu(CHeapFrame* frame);
