#pragma once
// The scenes of the game by number, and the factory that both scene managers create them with
// (the application object is that factory).
#include <new>

#include "game/core/GameMemory.h"
#include "high/work/CScene.h"

enum : int {
  SCENE_BOOT = 0,
  SCENE_OPENING = 1,
  SCENE_STARTMENU = 2,
  SCENE_MENUSELECT = 3,
  SCENE_GAME = 4,
  SCENE_GAMEMAIN = 5,
  SCENE_DEMO = 6,
  SCENE_MISSTART = 7,
  SCENE_RESULT = 8,
  SCENE_ENDING = 9,
  SCENE_ID_COUNT = 10,
};

// The name a scene is logged by ("SCENE_BOOT" ...); null outside 0..9.
const char* GetSceneName(int sceneId);

class CSceneFactoryApp : public ISceneFactory {
 public:
  // With the allocation retry on: logs the scene's name, takes its memory from the frame
  // (MemAlloc mode -1) and constructs it. Null for an id outside 0..9 or when the scene cannot
  // be made (reported once per id on the standard error stream).
  CScene* Create(CHeapFrame* frame, int sceneId) override;

 protected:
  ~CSceneFactoryApp() = default;
};

// One creator per scene class: takes the scene's memory with MemAlloc (frame, size, -1) and
// constructs the scene there; null when there is no room.
template <class Scene>
CScene* NewScene(CHeapFrame* frame) {
  void* memory = MemAlloc(frame, sizeof(Scene), -1);
  return memory != nullptr ? new (memory) Scene() : nullptr;
}

CScene* CreateSceneBoot(CHeapFrame* frame);
CScene* CreateSceneOpening(CHeapFrame* frame);
CScene* CreateSceneStartMenu(CHeapFrame* frame);
CScene* CreateSceneMisSelect(CHeapFrame* frame);
CScene* CreateSceneGame(CHeapFrame* frame);
CScene* CreateSceneGameMain(CHeapFrame* frame);
CScene* CreateSceneDemo(CHeapFrame* frame);
CScene* CreateSceneMisStart(CHeapFrame* frame);
CScene* CreateSceneResult(CHeapFrame* frame);
CScene* CreateSceneEnding(CHeapFrame* frame);
