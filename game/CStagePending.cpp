#include "game/CStage.h"

// not built yet
CCollisionScr* CStage::GetCollisionScr() { return nullptr; }

// not built yet
bool CStage::IsCollisionEnabled() const { return false; }

// not built yet
void CStage::ShowPart(int) {}

// not built yet
void CStage::HidePart(int) {}
