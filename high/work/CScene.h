#pragma once
// The scene base and the factory that scene managers create scenes with.
#include <cstdint>

class CHeapFrame;

class CScene {
 public:
  CScene() = default;
  virtual ~CScene();
  virtual void Init();
  virtual void Term();
  // The result code; 0 means "go on".
  virtual int Update();
  virtual void Draw();

  int32_t mSceneId = -1;  // written by the manager right after creation
  uint8_t mRequest = 0;   // 1 asks the scene to finish
};

class ISceneFactory {
 public:
  // Allocates the scene in the given heap frame, constructs it and returns it, or null.
  virtual CScene* Create(CHeapFrame* frame, int sceneId) = 0;

 protected:
  ~ISceneFactory() = default;
};
