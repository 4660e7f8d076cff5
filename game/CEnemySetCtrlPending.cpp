#include "game/CEnemySetCtrl.h"

// not built yet
IActor* CEnemySetCtrl::IterateStart() { return nullptr; }

// not built yet
IActor* CEnemySetCtrl::IterateNext() { return nullptr; }

// not built yet
bool CEnemySetCtrl::IsBattleActive(int) { return false; }
