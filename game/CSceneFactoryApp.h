#pragma once
// The application's scene factory (scene ids 0 to 9).
#include "high/CScene.h"

class CSceneFactoryApp : public ISceneFactory {
 public:
  CScene* Create(CHeapFrame* frame, int sceneId) override;
};
