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

bool CPlayer::IsLockOnHeld() const { return false; }  // not built yet
int CPlayer::CountMultiLock() { return 0; }  // not built yet
CLockOnTarget* CPlayer::GetMultiTarget(int, FVECTOR*) { return nullptr; }  // not built yet
float GetStyleNextExp(int, int) { return 0.0f; }  // not built yet

CPlayer* CPlayer::Create(int, uint8_t, int) { return nullptr; }  // not built yet
void CPlayer::Setup(SPlayerStatus*) {}  // not built yet
void CPlayer::CopyStatusTo(SPlayerStatus*) {}  // not built yet
void CPlayer::Destroy() {}  // not built yet
bool CPlayer::IsInStage() { return true; }  // not built yet
void CPlayer::SetStageData(const void*) {}  // not built yet
void CPlayer::SetActionRecover(int) {}  // not built yet
void CPlayer::ResetForRetry() {}  // not built yet
void CPlayer::SetShadowMode(int) {}  // not built yet
void CPlayer::SetEventHidden(int) {}  // not built yet
bool CPlayer::IsRunning() const { return false; }  // not built yet
int CPlayer::GetActionId() const { return 0; }  // not built yet
uint8_t CPlayer::GetActionStep() const { return 0; }  // not built yet
void RequestPlayerData(int, const SPlayerStatus*) {}  // not built yet
void RequestStyleData(int, const SPlayerStatus*) {}  // not built yet
void ReleaseKesrinData() {}  // not built yet
uint8_t CPlayer::GetTimeControlHold() const { return 0; }  // not built yet
