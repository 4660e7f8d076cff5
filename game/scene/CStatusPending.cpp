#include "game/scene/CStatus.h"

void CStatus::Start(int) {}  // not built yet
bool CStatus::Update() { return true; }  // not built yet
bool CStatus::IsReturnToGame() const { return false; }  // not built yet
