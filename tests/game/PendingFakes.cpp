/*
 * Answers the game's calls on the stage and the enemy sets from one global World, and writes down
 * there much of what was asked. A test fills World, makes a Room to publish a mediator through
 * gAppli, runs the code and then reads the counters and call lists. Live actors sit in a work list
 * of their own while they exist, and lock-on enemies add a target record that follows their
 * position.
 */
#include "tests/game/PendingFakes.h"

#include <utility>

#include "game/core/CAppli.h"
#include "game/enemy/CEm029.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "high/work/CWorkMove.h"
#include "low/KernelStep.h"

namespace fake {

namespace {
// The work list that holds the live actors while they exist (no pass of the tests moves it).
constexpr int kLiveActorList = 60;
World gWorld;
size_t gEnemyCursor = 0;
Room* gRoom = nullptr;
}  // namespace

World& World::Get() { return gWorld; }

// Drops the listed enemy pointers without deleting the actors; gEnemyCursor and gRoom keep their
// values.
void World::Reset() { gWorld = World{}; }

// The mediator and the scenery are set up first, so both are in place when the player is
// constructed. Keep one Room at a time: a second would take over gAppli and gRoom, and the first
// to go would clear both.
Room::Room() {
  mediator.mpCollisionGame = &collisionGame;
  mediator.mpStage = &stage;
  mediator.mpEnemySetCtrl = &enemySets;
  mediator.mpEvent = &event;
  mediator.mpGameW = &world;
  gAppli.mpGameContext = &mediator;
  gRoom = this;
  CLockOnTarget::ResetList(PL_MAIN);
  CLockOnTarget::ResetList(1);
  scenery.Init(&grid, nullptr);
  // The player's collision manager takes the published room's collision frame.
  player = std::make_unique<test::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
}

Room::~Room() {
  // The player goes first, while the game context it was built against is still published.
  player.reset();
  gAppli.mpGameContext = nullptr;
  gRoom = nullptr;
}

bool Room::SetScenery(std::vector<uint8_t> file) {
  // The bytes move into the room before the bind, so the pointer given to the grid stays good
  // after this call returns.
  gridFile = std::move(file);
  return grid.Bind(gridFile.data(), static_cast<uint32_t>(gridFile.size()));
}

LiveActor::LiveActor(uint8_t kind, uint8_t id) : Actor(kind, id) { linked_ = CWork::LinkCreated(this, kLiveActorList); }

LiveActor::~LiveActor() { End(); }

void LiveActor::End() {
  // Lets a test end the actor early: the destructor's own call then stops here. An actor that was
  // never linked is not unlinked either.
  if (!linked_) return;
  RequestKill();
  gWorkMove.Unlink(this);
  linked_ = false;
}

LockOnEnemy::LockOnEnemy(float x, float y, float z, uint8_t kind) : LiveActor(kind) {
  Vu0UnitMatrix(&matrix);
  record.Init();
  record.mpOwner = this;
  // The record points into this object, so the enemy must stay at one address while the record is
  // in use.
  record.mpMatrix = &matrix;
  Place(x, y, z);
}

// Writes the position and the matrix's translation row together, so the actor and its lock-on
// record agree: Place(1, 2, 3) puts 1, 2, 3 in both.
void LockOnEnemy::Place(float x, float y, float z) {
  matrix.m[3][0] = mPos.x = x;
  matrix.m[3][1] = mPos.y = y;
  matrix.m[3][2] = mPos.z = z;
  mPos.w = 1.0f;
}

bool LockOnFrame(std::initializer_list<LockOnEnemy*> targets, int keep, int playerNo) {
  CLockOnTarget::BeginFrame(playerNo);
  for (LockOnEnemy* target : targets) target->Register();
  return CLockOnTarget::Select(keep, playerNo);
}

}  // namespace fake

// ---- The stage ----
CCollisionScr* CStage::GetCollisionScr() {
  // A live Room's real scenery comes before the pointer set in World.
  return fake::gRoom != nullptr ? &fake::gRoom->scenery : fake::World::Get().scenery;
}
bool CStage::IsCollisionEnabled() const { return fake::World::Get().collisionEnabled; }
void CStage::ShowPart(int part) { fake::World::Get().stageCalls.push_back("ShowPart " + std::to_string(part)); }
void CStage::HidePart(int part) { fake::World::Get().stageCalls.push_back("HidePart " + std::to_string(part)); }
CStage* CStage::Create() {
  KernelStep("CStage::Create");
  return fake::World::Get().stageCanBeMade ? CWork::Create<CStage>(STAGE_WORK_LIST, 1) : nullptr;
}
void CStage::SetStageData(void*, uint32_t) { KernelStep("CStage::SetStageData"); }
const ConfigFactroy* CStage::GetConfig() const { return nullptr; }
void CStage::Move() {}
void CStage::OnExit() {}
void CStage::Draw() {}
void CStage::OnKillRequest() {}
void CStageSetSetup::Setup(void*, uint32_t, int phase) { KernelStepArg("CStageSetSetup::Setup", phase); }
void CEnemySetCtrl::Move() {
  ++fake::World::Get().enemyMoves;
  KernelStep("CEnemySetCtrl::Move");
}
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

// ---- Enemies, the time-stopping enemy, the event object ----
IActor* CEnemySetCtrl::IterateStart() {
  // There is one cursor for the whole program, so finish one walk before starting another. Don't
  // remove enemies during a walk: with A, B, C listed and A just returned, removing A moves B to
  // index 0 and the next call returns C.
  fake::gEnemyCursor = 0;
  return IterateNext();
}
IActor* CEnemySetCtrl::IterateNext() {
  auto& enemies = fake::World::Get().enemies;
  return fake::gEnemyCursor < enemies.size() ? enemies[fake::gEnemyCursor++] : nullptr;
}
void CEnemySetCtrl::SetData(void*) {}
void CEnemySetCtrl::StartSet(int set, int appear) {
  // StartSet(3, 1) adds 3 to startedSets and "StartSet 3 1" to setCalls. StopSet only logs, so
  // `started` stays 1 after it.
  fake::World::Get().startedSets.push_back(set);
  fake::World::Get().setCalls.push_back("StartSet " + std::to_string(set) + " " + std::to_string(appear));
  fake::World::Get().started = 1;
}
void CEnemySetCtrl::StopSet() { fake::World::Get().setCalls.push_back("StopSet"); }
void CEnemySetCtrl::SetAppearModeAll() { fake::World::Get().setCalls.push_back("SetAppearModeAll"); }
void CEnemySetCtrl::SetPowerUpForceAll(int v) { fake::World::Get().setCalls.push_back("SetPowerUpForceAll " + std::to_string(v)); }
void CEnemySetCtrl::KillAllEnemy() { fake::World::Get().setCalls.push_back("KillAllEnemy"); }
// Appends after the `count` entries already in the list and returns the new count. With set 5 and
// count 2 it writes list[2] = 5 and list[3] = 6 and returns 4, or stops sooner at ENEMY_LOAD_MAX.
// Groups already listed are added again.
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
// Depends on the count alone, so a test can set liveCount without listing an enemy.
bool CEnemySetCtrl::IsBusy() { return fake::World::Get().liveCount > 0; }
bool CEnemySetCtrl::IsBattleActive(int flags) {
  ++fake::World::Get().battleCalls;
  fake::World::Get().battleFlags = flags;
  return fake::World::Get().battle;
}
IActor* CEnemySetCtrl::GetNearEnemy(const FVECTOR* position, float radius) {
  IActor* nearest = nullptr;
  // Distances are compared squared, which needs no root: radius 5 starts `best` at 25, and an
  // enemy 3 and 4 away on two axes gives 25 and still counts. Of two equally near enemies the
  // later one wins, and with none in range the result is null.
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
// Registration lists the enemy and counts it live; removal takes it off.
void CEnemySetCtrl::AddEnemy(CNonPlayer* enemy) {
  fake::World::Get().enemies.push_back(enemy);
  ++fake::World::Get().liveCount;
}
void CEnemySetCtrl::RemoveEnemy(CNonPlayer* enemy) {
  auto& enemies = fake::World::Get().enemies;
  for (auto it = enemies.begin(); it != enemies.end(); ++it) {
    if (*it == static_cast<IActor*>(enemy)) {
      enemies.erase(it);
      // The count drops only when the enemy was found, so removing an unlisted one changes
      // nothing. The return must follow, since the erase has invalidated the iterator.
      --fake::World::Get().liveCount;
      return;
    }
  }
}
CNonPlayer* CEnemySetCtrl::SetEnemy(SEnemyCreateData*) { return nullptr; }
void CEm029::SetBrightDraw(int on) { fake::World::Get().brightDraw.push_back(on); }
// The enemy's create (its factory's table entry) sits beside the fake above in one object.
CNonPlayer* CEm029::Create(SEnemyCreateData*, void*) { return nullptr; }
CNonPlayer* CEm029Cart::Create(SEnemyCreateData*, void*, int) { return nullptr; }
