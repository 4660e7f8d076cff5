#pragma once
// The cutscene scene (scene 6 of the in-mission chain) plays one cutscene between rooms: a
// real-time cutscene run by the cutscene player on the cutscene's package (and the stage of its
// room, when it has one), or a movie cutscene (numbers 300 and up play movie number - 300). START
// skips. Afterwards the event object's next scene follows; when the mission select chose cutscenes
// to watch, the chosen chain plays and the scene returns to the mission select.
//
// A cutscene whose packages did not load plays nothing: its music and its transition still run.
#include <cstdint>

#include "high/demo/CDemo.h"
#include "high/model/CLightMgr.h"
#include "high/work/CScene.h"

class CGameW;
struct SLoadOne;

// Cutscenes of 300 and up are movies.
constexpr int DEMO_MOVIE_FIRST = 300;
// The counter that runs once the cutscene plays before a skip is taken.
constexpr float DEMO_SKIP_DELAY = 60.0f;
// The frames of the music fades.
constexpr int DEMO_MUSIC_FADE = 30;

// Results: the in-mission chain's next scene (game main, cutscene, mission start, result), and
// the way back to the mission select.
enum : int {
  SCENE_DEMO_ROOM = 1,
  SCENE_DEMO_DEMO = 2,
  SCENE_DEMO_MISSION_START = 3,
  SCENE_DEMO_RESULT = 4,
  SCENE_DEMO_MISSION_SELECT = 5,
};

// The music track a skipped cutscene starts (and a character-type-3 one plays); -1 for none.
int GetDemoMusicTrack(int cutscene);

class CSceneDemo : public CScene {
 public:
  CSceneDemo() = default;
  ~CSceneDemo() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  int32_t GetDemoNo() const { return mDemoNo; }
  int32_t GetStep() const { return mStep; }
  int32_t GetSubStep() const { return mSubStep; }
  bool IsMovie() const { return mMovie != 0; }
  // False when the cutscene's packages were missing or did not set up: it plays nothing.
  bool IsPlayable() const { return mPlayable != 0; }
  CDemo& GetDemo() { return mDemo; }
  CLightMgr& GetLightMgr() { return mLightMgr; }

 private:
  // Played with character type 3 other than 220 and 329: only its music and transition run.
  bool IsCharacter3Demo() const;
  // The stage room of the cutscene (below 300), -1 for none.
  int StageRoom() const;
  SLoadOne* LoadedFile(int type, int key) const;
  void HoldFiles();
  void ReleaseFiles();
  void RegisterMessages();
  // The start events of the cutscene's block and the transition after it.
  void RunStartEvents(int cutscene);
  // The table's music on channel 0, or channel 0 faded out when it has none.
  void PlayTableMusic();
  void FadeOutMusic();
  bool IsNextResult() const;
  void StartBreak();
  int Leave();

  void StartRealTime();
  bool UpdateRealTime();
  void StartMovie();
  bool UpdateMovie();
  void UpdateMoviePlayer();

  CGameW* mpGameW = nullptr;
  int32_t mMovie = 0;
  int32_t mDemoNo = 0;
  int32_t mStep = 0;
  int32_t mSubStep = 0;
  CDemo mDemo;
  CLightMgr mLightMgr;
  float mCounter = DEMO_SKIP_DELAY;
  int32_t mResult = 0;
  uint8_t mFilesHeld = 0;
  uint8_t mPlayable = 0;
  uint8_t mPlayerReady = 0;  // the cutscene player was set up
};

CScene* CreateSceneDemo(CHeapFrame* frame);
