#include "game/CSceneFactoryApp.h"

CScene* CSceneFactoryApp::Create(CHeapFrame* frame, int sceneId) { return nullptr; }  // not built yet
