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

void CPlayer::SetStartPosition(const FVECTOR*, float, int) {}  // not built yet
void CPlayer::SetPose(const FVECTOR*, int16_t, int) {}  // not built yet
float CPlayer::GetYaw() const { return 0.0f; }  // not built yet
const FMATRIX* CPlayer::GetWorldMatrix() { return nullptr; }  // not built yet
void CPlayer::AddStyleExp(float) {}  // not built yet
bool CPlayer::IsInteractPressed() { return false; }  // not built yet
void CPlayer::UseInteract() {}  // not built yet
void CPlayer::SetNewWeapon(int) {}  // not built yet
int CPlayer::GetCharType() const { return 0; }  // not built yet
int CPlayer::GetPlayerNo() const { return 0; }  // not built yet
uint32_t CPlayer::GetStatus() const { return 0; }  // not built yet
void CPlayer::SetMode(int) {}  // not built yet
void CPlayer::SetEventAreaNo(int) {}  // not built yet

// not built yet
int CPlayer::GetCurrentForm() const { return 0; }

// not built yet
uint8_t CPlayer::GetTransformedFlag() const { return 0; }

bool CPlayer::IsLockOnHeld() { return false; }  // not built yet
bool CPlayer::GetLockOnPos(FVECTOR*) { return false; }  // not built yet
void CPlayer::SetShadowMode(int) {}  // not built yet
void CPlayer::HoldInputYaw() {}  // not built yet
bool CPlayer::IsSplitPlayer() const { return false; }  // not built yet
uint8_t CPlayer::GetSplitFlag() const { return 0; }  // not built yet
int CPlayer::GetHoverRequest() const { return 0; }  // not built yet
uint32_t CPlayer::GetStateFlags() const { return 0; }  // not built yet
int CPlayer::GetActionId() const { return 0; }  // not built yet
int CPlayer::GetAttackId() const { return 0; }  // not built yet
const FVECTOR* CPlayer::GetVelocity() const { return nullptr; }  // not built yet
int16_t CPlayer::GetTargetYaw() const { return 0; }  // not built yet
int CPlayer::GetDrawMode() const { return 1; }  // not built yet
int CPlayer::GetEventHidden() const { return 0; }  // not built yet
int CPlayer::GetCostume() const { return 0; }  // not built yet
uint8_t CPlayer::IsCostumeSpecial() const { return 0; }  // not built yet
int CPlayer::GetStyle() const { return -1; }  // not built yet
int CPlayer::GetGroundAttribute() const { return 0; }  // not built yet
float CPlayer::GetGroundHeight() const { return 0.0f; }  // not built yet
