#pragma once
// The result scene (scene 8 of the in-mission chain): closes a mission. It shows the mission's
// result screen (or the palace result with the player display), adds the bonus, announces new
// unlocks, offers saving and then goes on to the next mission or to the mission select. The first
// clear of the final mission runs the final sequence: the ranking, the unlocks, the save
// background and a save.
#include <cstdint>

#include "game/player/CCustomizeData.h"
#include "game/scene/CExtraInfo.h"
#include "game/scene/CMisSelect.h"
#include "high/work/CScene.h"

struct SLoadOne;
class CGameW;
class CUIDCockpit00;
class CUIDResultScreen;
class CUIDSaveBg;

// 1: the result is shown over a black screen without the screen break; the result scene clears it.
extern uint8_t gSpecialResultFlag;
// 1: the mission ended in a game over (the ending scene shows it).
extern int32_t gGameOverFlag;

enum : int32_t {
  RESULT_STORY = 0,
  RESULT_PALACE = 1,
};
// Sub-modes of the save step: the save prompt, the final sequence, the ranking alone.
enum : int32_t {
  RESULT_SUB_SAVE = 0,
  RESULT_SUB_FINAL = 1,
  RESULT_SUB_RANKING = 2,
};
// Results: the next mission, the mission select.
enum : int32_t {
  RESULT_NEXT_MISSION = 1,
  RESULT_MISSION_SELECT = 2,
};

constexpr int RESULT_SOUND_FILE = 219;         // a file number (the others are logical)
constexpr int RESULT_SCREEN_FILE = 221;        // character type 0
constexpr int RESULT_SCREEN_FILE_OTHER = 272;  // the other types
constexpr int RESULT_PALACE_FILE = 251;
constexpr int RESULT_SAVE_BG_FILE = 3822;
constexpr int RESULT_FINAL_MISSION = 20;
constexpr int RESULT_STREAM = 103;

class CSceneResult : public CScene {
 public:
  CSceneResult() = default;
  ~CSceneResult() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  int32_t GetMode() const { return mMode; }
  int32_t GetStep() const { return mStep; }
  int32_t GetSubMode() const { return mSubMode; }
  uint8_t IsFinalMission() const { return mFinal; }
  CUIDResultScreen* GetScreen() const { return mpScreen; }
  CUIDCockpit00* GetCockpit() const { return mpCockpit; }
  CCustomizeData& GetCockpitData() { return mCockpitData; }

 private:
  int RunStep();
  void UpdateStory();
  void UpdatePalace();
  // Steps 0 to 2 of both modes: the result sound bank and the mission message file.
  void RequestCommon();
  bool InstallSoundBank();
  bool TransferDone();
  bool FilesLoaded() const;
  void StartMusic();
  void RegisterMessages();
  // True when there are unlocks to announce; the screen then fades out.
  bool StartExtraInfo();
  // Steps 8 to 11: the announcements between two fades, then the screen's next page.
  void RunExtraInfo();
  // Step 13: the save prompt, the final sequence or the ranking.
  void RunSubMode();
  // A page of the mission-select menu (the ranking or the save) started alone; RunPrompt runs it
  // and is true once it has answered 1 or 2.
  void StartPrompt(int page);
  bool RunPrompt();
  // The result screen or the player display cannot be made: the scene leaves for the mission
  // select.
  void LeaveWithoutScreen(int line);
  void RemoveScreens();
  // Steps 14 to 18.
  void Finish();
  // The palace result's player display.
  void ShowCockpit(bool shown);

  int32_t mMode = RESULT_STORY;
  int32_t mStep = 0;
  int32_t mSubMode = 0;
  int32_t mSubStep = 0;
  int32_t mResult = 0;
  int32_t mChosen = 0;
  uint8_t mFinal = 0;
  CGameW* mpGameW = nullptr;
  SLoadOne* mpSoundBank = nullptr;
  SLoadOne* mpMessage = nullptr;
  SLoadOne* mpScreenFile = nullptr;
  CUIDResultScreen* mpScreen = nullptr;
  CUIDCockpit00* mpCockpit = nullptr;
  CCustomizeData mCockpitData;
  CMisSelect mSavePrompt;
  CExtraInfo mExtraInfo;
  SLoadOne* mpSaveBgFile = nullptr;
  CUIDSaveBg* mpSaveBg = nullptr;
};

CScene* CreateSceneResult(CHeapFrame* frame);
