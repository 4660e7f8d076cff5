#include "game/CPlayer.h"

#include "game/GameContext.h"

// not built yet
void CPlayer::StoreMissionData(CGameW*) {}

// not built yet
IActor* CPlayer::GetActor() { return nullptr; }

// not built yet
int CPlayer::GetBoneTop() { return 0; }

// not built yet
const FMATRIX* CPlayer::GetBoneMatrix(int) { return nullptr; }

// not built yet
uint8_t CPlayer::GetHoldFlag() const { return 0; }

// not built yet
int CPlayer::GetActionKind() const { return 0; }

// not built yet
CStylishCount* CPlayer::GetStylishCount() { return nullptr; }

// not built yet
int CPlayer::GetCurrentForm() const { return 0; }

// not built yet
uint8_t CPlayer::GetTransformedFlag() const { return 0; }
