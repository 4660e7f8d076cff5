#include "PendingFakes.h"

#include <utility>

#include "game/CAppli.h"
#include "game/CEm029.h"
#include "game/CLockOnTarget.h"

namespace fake {

namespace {
World gWorld;
CStylishCount gStyle;
size_t gEnemyCursor = 0;
Room* gRoom = nullptr;
}  // namespace

World& World::Get() { return gWorld; }

void World::Reset() { gWorld = World{}; }

Room::Room() {
  mediator.mpCollisionGame = &collisionGame;
  mediator.mpPlayer[PL_MAIN] = &player;
  mediator.mpStage = &stage;
  mediator.mpEnemySetCtrl = &enemySets;
  mediator.mpEvent = &event;
  playerActor.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  World::Get().playerActor = &playerActor;
  gAppli.mpGameContext = &mediator;
  gRoom = this;
  scenery.Init(&grid, nullptr);
}

Room::~Room() {
  gAppli.mpGameContext = nullptr;
  World::Get().playerActor = nullptr;
  gRoom = nullptr;
}

bool Room::SetScenery(std::vector<uint8_t> file) {
  gridFile = std::move(file);
  return grid.Bind(gridFile.data(), static_cast<uint32_t>(gridFile.size()));
}

}  // namespace fake

// ---- The player ----
void CPlayer::StoreMissionData(CGameW*) {}
IActor* CPlayer::GetActor() { return fake::World::Get().playerActor; }
int CPlayer::GetBoneTop() { return fake::World::Get().boneTop; }
const FMATRIX* CPlayer::GetBoneMatrix(int) {
  return fake::World::Get().hasBone ? &fake::World::Get().boneMatrix : nullptr;
}
uint8_t CPlayer::GetHoldFlag() const { return fake::World::Get().holdFlag; }
int CPlayer::GetActionKind() const { return fake::World::Get().actionKind; }
CStylishCount* CPlayer::GetStylishCount() { return fake::World::Get().hasStyle ? &fake::gStyle : nullptr; }
int CPlayer::GetCurrentForm() const { return fake::World::Get().currentForm; }
uint8_t CPlayer::GetTransformedFlag() const { return fake::World::Get().transformedFlag; }
int CStylishCount::GetGrade() const { return fake::World::Get().styleGrade; }

void CPlayer::SetStartPosition(const FVECTOR* p, float yaw, int kind) {
  fake::World::Get().playerCalls.push_back("SetStartPosition " + std::to_string(static_cast<int>(p->x)) + " " +
                                           std::to_string(kind));
  fake::World::Get().yaw = yaw;
}
void CPlayer::SetPose(const FVECTOR* p, int16_t yaw, int pose) {
  fake::World::Get().playerCalls.push_back("SetPose " + std::to_string(static_cast<int>(p->x)) + " " +
                                           std::to_string(yaw) + " " + std::to_string(pose));
}
float CPlayer::GetYaw() const { return fake::World::Get().yaw; }
const FMATRIX* CPlayer::GetWorldMatrix() { return &fake::World::Get().boneMatrix; }
void CPlayer::AddStyleExp(float exp) {
  fake::World::Get().playerCalls.push_back("AddStyleExp " + std::to_string(static_cast<int>(exp)));
}
bool CPlayer::IsInteractPressed() { return fake::World::Get().interact; }
void CPlayer::UseInteract() {
  fake::World::Get().interact = false;
  fake::World::Get().playerCalls.push_back("UseInteract");
}
void CPlayer::SetNewWeapon(int slot) { fake::World::Get().playerCalls.push_back("SetNewWeapon " + std::to_string(slot)); }
int CPlayer::GetCharType() const { return fake::World::Get().charType; }
int CPlayer::GetPlayerNo() const { return this == GetGameContext()->mpPlayer[1] ? 1 : 0; }
uint32_t CPlayer::GetStatus() const { return fake::World::Get().status; }
void CPlayer::SetMode(int mode) { fake::World::Get().playerCalls.push_back("SetMode " + std::to_string(mode)); }
void CPlayer::SetEventAreaNo(int area) {
  fake::World::Get().playerCalls.push_back("SetEventAreaNo " + std::to_string(area));
}

bool CPlayer::IsLockOnHeld() { return fake::World::Get().lockOnHeld; }
bool CPlayer::GetLockOnPos(FVECTOR* out) {
  if (!fake::World::Get().hasLockOnPos) return false;
  *out = fake::World::Get().lockOnPos;
  return true;
}
void CPlayer::SetShadowMode(int mode) { fake::World::Get().shadowMode = mode; }
void CPlayer::HoldInputYaw() { ++fake::World::Get().holdInputYawCalls; }
bool CPlayer::IsSplitPlayer() const { return GetPlayerNo() == 1; }
uint8_t CPlayer::GetSplitFlag() const { return fake::World::Get().splitFlag; }
int CPlayer::GetHoverRequest() const { return fake::World::Get().hoverRequest; }
uint32_t CPlayer::GetStateFlags() const { return fake::World::Get().stateFlags; }
int CPlayer::GetActionId() const { return fake::World::Get().actionId; }
int CPlayer::GetAttackId() const { return fake::World::Get().attackId; }
const FVECTOR* CPlayer::GetVelocity() const { return &fake::World::Get().velocity; }
int16_t CPlayer::GetTargetYaw() const { return fake::World::Get().targetYaw; }
int CPlayer::GetDrawMode() const { return fake::World::Get().drawMode; }
int CPlayer::GetEventHidden() const { return fake::World::Get().eventHidden; }
int CPlayer::GetCostume() const { return fake::World::Get().costume; }
uint8_t CPlayer::IsCostumeSpecial() const { return fake::World::Get().costumeSpecial; }
int CPlayer::GetStyle() const { return fake::World::Get().style; }
int CPlayer::GetGroundAttribute() const { return fake::World::Get().groundAttribute; }
float CPlayer::GetGroundHeight() const { return fake::World::Get().groundHeight; }

// ---- The stage ----
CCollisionScr* CStage::GetCollisionScr() { return fake::gRoom != nullptr ? &fake::gRoom->scenery : nullptr; }
bool CStage::IsCollisionEnabled() const { return fake::World::Get().collisionEnabled; }
void CStage::ShowPart(int part) { fake::World::Get().playerCalls.push_back("ShowPart " + std::to_string(part)); }
void CStage::HidePart(int part) { fake::World::Get().playerCalls.push_back("HidePart " + std::to_string(part)); }

// ---- Enemies, lock-on, the time-stopping enemy, the event object ----
IActor* CEnemySetCtrl::IterateStart() {
  fake::gEnemyCursor = 0;
  return IterateNext();
}
IActor* CEnemySetCtrl::IterateNext() {
  auto& enemies = fake::World::Get().enemies;
  return fake::gEnemyCursor < enemies.size() ? enemies[fake::gEnemyCursor++] : nullptr;
}
void CEnemySetCtrl::SetData(void*) {}
void CEnemySetCtrl::StartSet(int set, int appear) {
  fake::World::Get().startedSets.push_back(set);
  fake::World::Get().setCalls.push_back("StartSet " + std::to_string(set) + " " + std::to_string(appear));
  fake::World::Get().started = 1;
}
void CEnemySetCtrl::StopSet() { fake::World::Get().setCalls.push_back("StopSet"); }
void CEnemySetCtrl::SetAppearModeAll() { fake::World::Get().setCalls.push_back("SetAppearModeAll"); }
void CEnemySetCtrl::SetPowerUpForceAll(int v) { fake::World::Get().setCalls.push_back("SetPowerUpForceAll " + std::to_string(v)); }
void CEnemySetCtrl::KillAllEnemy() { fake::World::Get().setCalls.push_back("KillAllEnemy"); }
int CEnemySetCtrl::MakeLoadList(int set, uint8_t* list, int count) {
  // Set n spawns the enemies of load groups n and n + 1.
  for (int group = set; group <= set + 1 && count < ENEMY_LOAD_MAX; ++group) list[count++] = static_cast<uint8_t>(group);
  return count;
}
const uint8_t* CEnemySetCtrl::GetScriptCursor() const { return fake::World::Get().setCursor; }
int CEnemySetCtrl::GetLiveCount() const { return fake::World::Get().liveCount; }
int CEnemySetCtrl::GetLive27Count() const { return fake::World::Get().live27Count; }
int CEnemySetCtrl::GetKillCount() const { return fake::World::Get().killCount; }
uint8_t CEnemySetCtrl::IsStarted() const { return fake::World::Get().started; }
bool CEnemySetCtrl::IsBattleActive(int flags) {
  ++fake::World::Get().battleCalls;
  fake::World::Get().battleFlags = flags;
  return fake::World::Get().battle;
}
int CLockOnTarget::GetNum(int) { return static_cast<int>(fake::World::Get().lockOn.size()); }
IActor* CLockOnTarget::GetEntryActor(int, int index) { return fake::World::Get().lockOn[static_cast<size_t>(index)]; }
IActor* CLockOnTarget::GetLockOnActor(int) { return fake::World::Get().lockOnActor; }
void CEm029::SetBrightDraw(int on) { fake::World::Get().brightDraw.push_back(on); }
