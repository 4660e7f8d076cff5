#include "PendingFakes.h"

#include <utility>

#include "game/CAppli.h"
#include "game/CEm029.h"
#include "game/CLockOnTarget.h"
#include "game/CStageSet.h"
#include "low/KernelStep.h"

namespace fake {

namespace {
World gWorld;
size_t gEnemyCursor = 0;
Room* gRoom = nullptr;
}  // namespace

World& World::Get() { return gWorld; }

void World::Reset() { gWorld = World{}; }

Room::Room() {
  mediator.mpCollisionGame = &collisionGame;
  mediator.mpStage = &stage;
  mediator.mpEnemySetCtrl = &enemySets;
  mediator.mpEvent = &event;
  mediator.mpGameW = &world;
  gAppli.mpGameContext = &mediator;
  gRoom = this;
  scenery.Init(&grid, nullptr);
  // The player's collision manager takes the published room's collision frame.
  player = std::make_unique<test::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
}

Room::~Room() {
  player.reset();
  gAppli.mpGameContext = nullptr;
  gRoom = nullptr;
}

bool Room::SetScenery(std::vector<uint8_t> file) {
  gridFile = std::move(file);
  return grid.Bind(gridFile.data(), static_cast<uint32_t>(gridFile.size()));
}

}  // namespace fake

// ---- The stage ----
CCollisionScr* CStage::GetCollisionScr() { return fake::gRoom != nullptr ? &fake::gRoom->scenery : nullptr; }
bool CStage::IsCollisionEnabled() const { return fake::World::Get().collisionEnabled; }
void CStage::ShowPart(int part) { fake::World::Get().stageCalls.push_back("ShowPart " + std::to_string(part)); }
void CStage::HidePart(int part) { fake::World::Get().stageCalls.push_back("HidePart " + std::to_string(part)); }
// The stage sets: only the unbroken breakables answer; there are no sets to find or command.
int CStageSet::CountBreakRest() { return fake::World::Get().breakRest; }
CStageSet* CStageSet::SearchStageSet(int, int) { return nullptr; }
CStageSet* CStageSet::IterateStartNo(int) { return nullptr; }
CStageSet* CStageSet::IterateNextNo() { return nullptr; }
void CStageSetSeal::SealOn(int, int) {}
void CStageSetSeal::SealOff(int) {}
void CStageSetCrystal::Trigger() {}
CStageSetTruckEnemy* CStageSetTruck::CreateTruckEnemy(float, float, float, int) { return nullptr; }
void CStageSetTruckEnemy::RequestEnemy(int, int) {}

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
bool CEnemySetCtrl::IsBusy() { return fake::World::Get().liveCount > 0; }
bool CEnemySetCtrl::IsBattleActive(int flags) {
  ++fake::World::Get().battleCalls;
  fake::World::Get().battleFlags = flags;
  return fake::World::Get().battle;
}
int CLockOnTarget::GetNum(int) { return static_cast<int>(fake::World::Get().lockOn.size()); }
void CLockOnTarget::ResetList(int playerNo) { KernelStepArg("CLockOnTarget::ResetList", playerNo); }
void CLockOnTarget::BeginFrame(int playerNo) { KernelStepArg("CLockOnTarget::BeginFrame", playerNo); }
bool CLockOnTarget::Select(int, int playerNo) {
  KernelStepArg("CLockOnTarget::Select", playerNo);
  return fake::World::Get().lockOnCurrent != nullptr;
}
CLockOnTarget* CLockOnTarget::GetCurrent(int, FVECTOR* out) {
  if (out != nullptr) *out = fake::World::Get().lockOnPosition;
  return fake::World::Get().lockOnCurrent;
}
CLockOnTarget* CLockOnTarget::GetCurrentTarget(int) { return fake::World::Get().lockOnCurrent; }
int CLockOnTarget::CountMultiLock(int) {
  const fake::World& world = fake::World::Get();
  if (world.multiLockCount >= 0) return world.multiLockCount;
  int count = 0;
  for (const CLockOnTarget* target : world.multiLock) count += target != nullptr;
  return count;
}
CLockOnTarget* CLockOnTarget::GetMultiTarget(int, int slot, FVECTOR* out) {
  const auto& slots = fake::World::Get().multiLock;
  if (slot < 0 || slot >= static_cast<int>(slots.size()) || slots[static_cast<size_t>(slot)] == nullptr) return nullptr;
  *out = slots[static_cast<size_t>(slot)]->mPos;
  return slots[static_cast<size_t>(slot)];
}
IActor* CLockOnTarget::GetEntryActor(int, int index) { return fake::World::Get().lockOn[static_cast<size_t>(index)]; }
IActor* CEnemySetCtrl::GetNearEnemy(const FVECTOR* position, float radius) {
  IActor* nearest = nullptr;
  float best = radius * radius;
  for (IActor* enemy : fake::World::Get().enemies) {
    FVECTOR at;
    enemy->GetPos(&at);
    const float dx = at.x - position->x;
    const float dy = at.y - position->y;
    const float dz = at.z - position->z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d <= best) {
      best = d;
      nearest = enemy;
    }
  }
  return nearest;
}
// The player side of the lock-on, answering from World.
void CPlayer::UpdateLockOn() {}
bool CPlayer::CheckLockOnChange() { return false; }
bool CPlayer::SelectStanceGun() { return fake::World::Get().stanceGun >= 0; }
CLockOnTarget* CPlayer::FindLockOnTarget(FVECTOR* out, int16_t) {
  if (out != nullptr) *out = fake::World::Get().foundPosition;
  return fake::World::Get().found;
}
void CPlayer::AimAtLockOn() {
  FVECTOR target;
  if (CLockOnTarget::GetCurrent(mPlayerNo, &target) != nullptr) {
    mLockYaw = CalcYawToPos(&target);
    mLockFlag = 1;
  } else {
    mLockFlag = 0;
    mLockYaw = mYaw;
  }
}
void CPlayer::ClearMultiLock() { ++fake::World::Get().multiLockClears; }
void CEm029::SetBrightDraw(int on) { fake::World::Get().brightDraw.push_back(on); }
