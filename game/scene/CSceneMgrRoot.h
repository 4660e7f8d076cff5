#pragma once
// The two scene managers of the game and their transition tables: the root manager of the
// application object (front end, mission container, ending) and the in-mission manager of the
// mission scene (game main, cutscene, mission start, result).
#include "high/work/CSceneMgr.h"

// Result -1 from any scene ends the chain and is passed on unchanged.
constexpr int SCENE_RESULT_END = -1;

class CSceneMgrRoot : public CSceneMgr {
 public:
  // Requests the next scene for a scene's result; returns 0 (or -1 unchanged).
  int Transition(int sceneId, int result) override;
};

class CSceneMgrGame : public CSceneMgr {
 public:
  // Requests the next in-mission scene, or returns the code the mission ends with (1 to 5;
  // 0 while it goes on, -1 unchanged).
  int Transition(int sceneId, int result) override;
};
