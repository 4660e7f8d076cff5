#include "game/enemy/CEnemySetCtrl.h"

// not built yet
IActor* CEnemySetCtrl::IterateStart() { return nullptr; }

// not built yet
IActor* CEnemySetCtrl::IterateNext() { return nullptr; }

// not built yet
bool CEnemySetCtrl::IsBattleActive(int) { return false; }

// not built yet
bool CEnemySetCtrl::IsBusy() { return false; }

void CEnemySetCtrl::SetData(void*) {}  // not built yet
void CEnemySetCtrl::StartSet(int, int) {}  // not built yet
void CEnemySetCtrl::StopSet() {}  // not built yet
void CEnemySetCtrl::SetAppearModeAll() {}  // not built yet
void CEnemySetCtrl::SetPowerUpForceAll(int) {}  // not built yet
void CEnemySetCtrl::KillAllEnemy() {}  // not built yet
int CEnemySetCtrl::MakeLoadList(int, uint8_t*, int count) { return count; }  // not built yet
const uint8_t* CEnemySetCtrl::GetScriptCursor() const { return nullptr; }  // not built yet
int CEnemySetCtrl::GetLiveCount() const { return 0; }  // not built yet
int CEnemySetCtrl::GetLive27Count() const { return 0; }  // not built yet
int CEnemySetCtrl::GetKillCount() const { return 0; }  // not built yet
uint8_t CEnemySetCtrl::IsStarted() const { return 0; }  // not built yet
void CEnemySetCtrl::Move() {}  // not built yet

IActor* CEnemySetCtrl::GetNearEnemy(const FVECTOR*, float) { return nullptr; }  // not built yet
void CEnemySetCtrl::AddEnemy(CNonPlayer*) {}  // not built yet
void CEnemySetCtrl::RemoveEnemy(CNonPlayer*) {}  // not built yet
CNonPlayer* CEnemySetCtrl::SetEnemy(SEnemyCreateData*) { return nullptr; }  // not built yet
