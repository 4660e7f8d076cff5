/*
 * Sets up a small game world for tests and drives it. A Room wires its own members into the
 * mediator and publishes it through gAppli and gRoom; SetEnemies and SetBattle reach the current
 * room through gRoom and do nothing without one. Both pointers hold a single room, so two rooms
 * must not overlap.
 */
#include "rigs/FakeRoom.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "game/core/CAppli.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/KernelStep.h"
#include "win32/WinPad.h"

namespace rigs {

namespace {
// The work list that holds the live actors while they exist (no pass of the tests moves it).
constexpr int kLiveActorList = 60;
Room* gRoom = nullptr;
}  // namespace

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
  stage.InitScenery();
  // The player's collision manager takes the published room's collision frame.
  player = std::make_unique<FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
}

Room::~Room() {
  // The player goes while the context is still published, as it was when the player was made.
  player.reset();
  gAppli.mpGameContext = nullptr;
  gRoom = nullptr;
}

bool Room::SetScenery(std::vector<uint8_t> file) {
  gridFile = std::move(file);
  return stage.BindScenery(gridFile.data(), static_cast<uint32_t>(gridFile.size()));
}

LiveActor::LiveActor(uint8_t kind, uint8_t id) : Actor(kind, id) { linked_ = CWork::LinkCreated(this, kLiveActorList); }

LiveActor::~LiveActor() { End(); }

// linked_ lets the destructor follow an explicit End without unlinking twice.
void LiveActor::End() {
  if (!linked_) return;
  RequestKill();
  gWorkMove.Unlink(this);
  linked_ = false;
}

LockOnEnemy::LockOnEnemy(float x, float y, float z, uint8_t kind) : LiveActor(kind) {
  Vu0UnitMatrix(&matrix);
  record.Init();
  record.mpOwner = this;
  record.mpMatrix = &matrix;
  Place(x, y, z);
}

// The position goes to both mPos and the matrix's translation row; the record points at that
// matrix, so a move needs no new record.
void LockOnEnemy::Place(float x, float y, float z) {
  matrix.m[3][0] = mPos.x = x;
  matrix.m[3][1] = mPos.y = y;
  matrix.m[3][2] = mPos.z = z;
  mPos.w = 1.0f;
}

void SetEnemies(std::initializer_list<CNonPlayer*> enemies) {
  if (gRoom == nullptr) return;
  CEnemySetCtrl& sets = gRoom->enemySets;
  // Gathered first, since removing while iterating would change the list being walked.
  std::vector<CNonPlayer*> listed;
  for (CNonPlayer* enemy = sets.IterateStart(); enemy != nullptr; enemy = sets.IterateNext()) listed.push_back(enemy);
  for (CNonPlayer* enemy : listed) sets.RemoveEnemy(enemy);
  // The list puts the latest first.
  for (auto it = std::rbegin(enemies); it != std::rend(enemies); ++it) sets.AddEnemy(*it);
}

void SetBattle(bool on) {
  if (gRoom != nullptr) gRoom->enemySets.mHold = on ? 1 : 0;
}

bool StartTimeStyle(CPlayer* player) {
  player->mStyle = 4;
  player->mDtGauge = std::max(player->mDtGauge, 3000.0f);
  SPlayerInput& input = player->mInput;
  // Shifts in one frame of input and derives its edges: R1 held, then R1 with Circle, gives a
  // trigger of Circle alone. Hence the two calls below; a single one from an idle pad would report
  // both as newly pressed.
  const auto pad = [&input](uint16_t held) {
    input.mPadOld = input.mPadOn;
    input.mPadOn = held;
    input.mPadTrg = held & ~input.mPadOld;
    input.mPadRel = input.mPadOld & ~held;
  };
  pad(PAD_R1);
  pad(PAD_R1 | PAD_CIRCLE);
  const bool started = player->CheckStyleAction() && player->mTimeControlHold == 1;
  // Releases both buttons whether or not the control started, so nothing stays held.
  pad(0);
  return started;
}

void EndTimeStyle(CPlayer* player) {
  player->EndTimeControl(0);
  for (int channel = 0; channel < 2; ++channel) gCriAdx.GetStream(channel).GetFader(3).Reset();
}

bool LockOnFrame(std::initializer_list<LockOnEnemy*> targets, int keep, int playerNo) {
  CLockOnTarget::BeginFrame(playerNo);
  for (LockOnEnemy* target : targets) target->Register();
  return CLockOnTarget::Select(keep, playerNo);
}

}  // namespace rigs

