#pragma once
// The scene manager: one current scene in its own heap frame, switched on request.
#include <cstdint>

#include "high/work/CScene.h"
#include "low/KernelCHeapFrame.h"

// Requested-scene values other than a scene id.
constexpr int32_t SCENE_REQUEST_NONE = -1;
constexpr int32_t SCENE_REQUEST_FINISH = -2;

class CSceneMgr {
 public:
  CSceneMgr() = default;
  virtual ~CSceneMgr();
  CSceneMgr(const CSceneMgr&) = delete;
  CSceneMgr& operator=(const CSceneMgr&) = delete;

  // Maps a scene's result to the owner's result; the base passes it through.
  virtual int Transition(int sceneId, int result);

  // Serves the request, then runs the current scene; 0 when there is none.
  int Update();
  void Draw();
  // Ends the current scene and releases its frame; true when the frame held memory.
  bool Release();

  void SetFactory(ISceneFactory* factory) { mpFactory = factory; }
  void SetRequest(int32_t request) { mRequest = request; }
  int32_t GetRequest() const { return mRequest; }
  CScene* GetScene() const { return mpScene; }

 protected:
  ISceneFactory* mpFactory = nullptr;
  CScene* mpScene = nullptr;
  CHeapFrame mFrame;
  int32_t mRequest = SCENE_REQUEST_NONE;

 private:
  // Term, destructor without freeing (the memory is the frame's), frame released.
  bool EndScene();
};
