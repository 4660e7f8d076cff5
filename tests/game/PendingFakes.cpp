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

// ---- The stage ----
CCollisionScr* CStage::GetCollisionScr() { return fake::gRoom != nullptr ? &fake::gRoom->scenery : nullptr; }
bool CStage::IsCollisionEnabled() const { return fake::World::Get().collisionEnabled; }

// ---- Enemies, lock-on, the time-stopping enemy, the event object ----
IActor* CEnemySetCtrl::IterateStart() {
  fake::gEnemyCursor = 0;
  return IterateNext();
}
IActor* CEnemySetCtrl::IterateNext() {
  auto& enemies = fake::World::Get().enemies;
  return fake::gEnemyCursor < enemies.size() ? enemies[fake::gEnemyCursor++] : nullptr;
}
bool CEnemySetCtrl::IsBattleActive(int flags) {
  ++fake::World::Get().battleCalls;
  fake::World::Get().battleFlags = flags;
  return fake::World::Get().battle;
}
int CLockOnTarget::GetNum(int) { return static_cast<int>(fake::World::Get().lockOn.size()); }
IActor* CLockOnTarget::GetEntryActor(int, int index) { return fake::World::Get().lockOn[static_cast<size_t>(index)]; }
void CEm029::SetBrightDraw(int on) { fake::World::Get().brightDraw.push_back(on); }
int16_t CEventMission::GetPalaceCounter() const { return fake::World::Get().palaceCounter; }
