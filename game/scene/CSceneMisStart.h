#pragma once
// The mission-start scene (scene 7 of the in-mission chain): before a mission's first room it
// shows the mission's title and objectives (or a secret mission's page, or the palace's), offers
// the customize shop and, at the first start of mission 1, three tutorial pages; then the event
// object's mission-start block chooses the next scene.
#include <cstdint>

#include "game/item/CCustomize.h"
#include "game/player/CCustomizeData.h"
#include "high/work/CScene.h"

struct SLoadOne;
class CGameW;
class CUIDCockpit00;
class CUIDMissionStart;
class CUIDTutorial;

enum : int32_t {
  MIS_START_MODE_SCREEN = 0,
  MIS_START_MODE_SHOP = 1,
  MIS_START_MODE_TUTORIAL = 2,
};
// The tutorial pages of the first start of mission 1, and the page flag that marks them seen.
constexpr int MIS_START_TUTORIAL_FIRST = 18;
constexpr int MIS_START_TUTORIAL_PAGES = 3;
constexpr uint32_t MIS_START_TUTORIAL_SEEN = 1u << MIS_START_TUTORIAL_FIRST;

class CSceneMisStart : public CScene {
 public:
  CSceneMisStart() = default;
  ~CSceneMisStart() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  int32_t GetStep() const { return mStep; }
  int32_t GetMode() const { return mMode; }
  uint8_t GetEntry() const { return mEntry; }
  uint8_t GetPage() const { return mPage; }
  CUIDMissionStart* GetScreen() const { return mpScreen; }
  // The screen files: 0 the title page, 1 the second page, 2 the prompt's page.
  const SLoadOne* GetFile(int i) const { return mpFile[i]; }
  CUIDTutorial* GetTutorial() const { return mpTutorial; }

 private:
  int Step();
  void RequestFiles();
  void RunScreen();
  void RunTutorial();
  void StartMission();
  void RemoveScreens();
  void ReleaseFiles();

  int32_t mStep = 0;
  int32_t mMode = MIS_START_MODE_SCREEN;
  int32_t mSubStep = 0;
  uint8_t mEntry = 255;  // the mission-start entry (a secret mission), 255 none
  uint8_t mPage = 255;
  int32_t mCountdown = 0;
  SLoadOne* mpFile[3] = {};  // title page, second page, third page
  SLoadOne* mpMessage = nullptr;
  CUIDMissionStart* mpScreen = nullptr;
  CUIDCockpit00* mpCockpit = nullptr;  // palace mode only
  CCustomizeData mCockpitData;
  CCustomize mShop;
  int32_t mTutorialStep = 0;  // which of the tutorial pages
  SLoadOne* mpTutorialFile = nullptr;
  CUIDTutorial* mpTutorial = nullptr;
  CGameW* mpGameW = nullptr;
};

CScene* CreateSceneMisStart(CHeapFrame* frame);
