#include "game/CSceneFactoryApp.h"

// Each scene's creator moves to its scene's file with the scene.
CScene* CreateSceneMisSelect(CHeapFrame*) { return nullptr; }  // not built yet
CScene* CreateSceneDemo(CHeapFrame*) { return nullptr; }       // not built yet
CScene* CreateSceneMisStart(CHeapFrame*) { return nullptr; }   // not built yet
