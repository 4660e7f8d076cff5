#include "game/CSceneFactoryApp.h"

// Each scene's creator moves to its scene's file with the scene.
CScene* CreateSceneDemo(CHeapFrame*) { return nullptr; }       // not built yet
