#include "game/stage/CStage.h"

CStage* CStage::Create() { return nullptr; }  // not built yet
void CStage::SetStageData(void*, uint32_t) {}  // not built yet
const ConfigFactroy* CStage::GetConfig() const { return nullptr; }  // not built yet

// not built yet
CCollisionScr* CStage::GetCollisionScr() { return nullptr; }

// not built yet
bool CStage::IsCollisionEnabled() const { return false; }

// not built yet
void CStage::ShowPart(int) {}

// not built yet
void CStage::HidePart(int) {}

void CStage::Move() {}  // not built yet
void CStage::OnExit() {}  // not built yet
void CStage::Draw() {}  // not built yet
void CStage::OnKillRequest() {}  // not built yet
