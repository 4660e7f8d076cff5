#pragma once
// The options menu logic: a list page and the setting pages (game options, keyboard assignment,
// controller), each one screen, with short fades between them. The language and brightness pages
// have no screen: the list never offers them and a choice of either is refused with a report.
// From the start menu (flag 0) it plays its own music, loads the language's messages and keeps
// the screens it hid for the next visit; from a mission (flag 1) it frees each screen and its
// file as soon as the player leaves it. A change of language reloads the messages, the list and
// the font. A screen that cannot be made leaves its page: the list leaves the menu, a setting
// page returns to the list.
#include <cstdint>

struct SLoadOne;
class CUIDOptionScreen;

// Pages.
enum : int32_t {
  OPTION_PAGE_LIST = 0,
  OPTION_PAGE_GAME = 1,
  OPTION_PAGE_LANGUAGE = 2,
  OPTION_PAGE_BRIGHT = 3,
  OPTION_PAGE_KEYBOARD = 4,
  OPTION_PAGE_CONTROL = 5,
  OPTION_PAGE_EXIT = 6,
  OPTION_PAGE_NUM = 7,
};
constexpr int OPTION_SCREEN_NUM = 6;

class COption {
 public:
  COption() = default;
  COption(const COption&) = delete;
  COption& operator=(const COption&) = delete;

  // Page 0; the mission flag is 1 from a mission's pause screen.
  void Start(int missionFlag);
  // Runs the current page; true when the exit page has finished.
  bool Update();

  int32_t GetPage() const { return mPage; }
  int32_t GetState() const { return mState; }
  CUIDOptionScreen* GetScreen(int page) const { return mpScreen[page]; }
  SLoadOne* GetPageFile(int page) const { return mpPageFile[page]; }

 private:
  void UpdateList();
  void UpdateSetting();
  void UpdateLanguageChange();
  void UpdateExit();
  // Makes the page's screen from its file; null when it cannot be made.
  CUIDOptionScreen* CreateScreen(int page);
  void OpenChosenPage();
  void LeaveSettingPage();
  void ReturnToList();
  // After a page's fade-out: from a mission its screen goes, and after a short wait its file;
  // from the start menu the screen is only hidden, kept for the next visit.
  void LeavePage(int page);
  // The wait and the release of a page being left; true once it is left.
  bool StepLeaving(int page);
  bool RegisterMessages();
  void RemoveScreen(int page);
  void RemoveScreens();
  void ReleasePageFile(int page);
  void ReleaseRecords();
  // The option messages of the current language (a start-menu visit only), not yet entered.
  void LoadMessageFile();
  void ReleaseMessageFile();
  void LoadPageFile(int page);

  int32_t mPage = OPTION_PAGE_LIST;
  int32_t mState = 0;
  int32_t mCounter = 0;
  CUIDOptionScreen* mpScreen[OPTION_SCREEN_NUM] = {};
  SLoadOne* mpPageFile[OPTION_SCREEN_NUM] = {};
  SLoadOne* mpMessageFile = nullptr;
  uint8_t mMission = 0;
  uint8_t mMusicStarted = 0;
  uint8_t mMessagesEntered = 0;
  uint8_t mChoice = 0;
  uint8_t mLanguage = 0;  // when the language page opened
};
