/*
 * Runs the enemy-set scripts of a data block and keeps the list of live enemies. SetData takes the
 * block, StartSet picks a script by set number and difficulty, and Move steps through its
 * commands, spawning enemies, until a wait holds it or the script ends. The script functions share
 * one cursor, mCommand, with mCode and mLength describing the command there; ReadCommand must
 * follow each move of the cursor to keep them in step. AddEnemy and RemoveEnemy maintain the live
 * counts, which the waits and the battle queries read.
 */
#include "game/enemy/CEnemySetCtrl.h"

#include "game/core/CGameLoader.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/core/CEventMissionLight.h"
#include "game/scene/CSceneGameMain.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* kSource = "game/CEnemySetCtrl";
constexpr int kDifficultyNum = 5;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kSetRowSize = 4 * kDifficultyNum;
// The wait timer runs on the frame-rate compensation and the smaller of the two sides' rates.
constexpr uint32_t kWaitRateMask = (1u << 0) | (1u << 6);
// Load group 28 replaces group 0 for sets with enemy ids 20 to 23.
constexpr uint8_t kLoadGroupAlt = 28;
// Handed out as the cursor of a set that ran off its block: a command of code 0.
constexpr uint8_t kEndCommand[4] = {};

enum : int32_t {
  kCodeEnd = 0,
  kCodeSpawn = 1,
  kCodeBegin = 2,
  kCodePos = 3,
  kCodeNoPos = 4,
  kCodeYaw = 5,
  kCodeFace = 6,
  kCodeDrop = 7,
  kCodeParam = 8,
  kCodeWait = 9,
  kCodeJump = 10,
  kCodeLabel = 11,
  kCodeAttackNum = 12,
  kCodePopulation = 13,
};

// The codes that describe an enemy opened by kCodeBegin. Any other code means the description is
// finished, and Move then spawns the enemy before it runs that command.
bool Completes(int32_t code) { return code >= kCodePos && code <= kCodeParam; }

}  // namespace

// ---- The live enemy list ----
CEnemyList::CEnemyList() {
  // Chains the whole fixed pool into the free list. Add and Remove only relink these nodes, so
  // nothing is allocated later.
  for (int i = 0; i < ENEMY_LIST_MAX - 1; ++i) mNode[i].next = &mNode[i + 1];
  mpFree = &mNode[0];
}

bool CEnemyList::Add(CNonPlayer* enemy) {
  Node* node = mpFree;
  if (node == nullptr) return false;
  mpFree = node->next;
  node->enemy = enemy;
  // New enemies go to the front, so a walk already under way does not meet them.
  node->next = mpUsed;
  mpUsed = node;
  return true;
}

bool CEnemyList::Remove(CNonPlayer* enemy) {
  for (Node** link = &mpUsed; *link != nullptr; link = &(*link)->next) {
    Node* node = *link;
    if (node->enemy != enemy) continue;
    // mpIterator holds the node to visit next. Left on the removed node, it would carry the walk
    // on into the free list.
    if (mpIterator == node) mpIterator = node->next;
    *link = node->next;
    node->enemy = nullptr;
    node->next = mpFree;
    mpFree = node;
    return true;
  }
  return false;
}

// The list has a single iterator, which the queries below also use, so starting a second walk
// inside a loop would disturb the outer one.
CNonPlayer* CEnemyList::IterateStart() {
  mpIterator = mpUsed;
  return IterateNext();
}

CNonPlayer* CEnemyList::IterateNext() {
  if (mpIterator == nullptr) return nullptr;
  CNonPlayer* enemy = mpIterator->enemy;
  // Moved on before the enemy is returned, so the caller may remove that enemy during the walk.
  mpIterator = mpIterator->next;
  return enemy;
}

// ---- Where spawns come from ----
int CEnemySource::GetLoadGroup(int enemyId) { return CFactoryEnemy::GetLoadGroup(enemyId); }

void* CEnemySource::FindPackage(CGameLoader* loader, int group) {
  return loader != nullptr ? loader->GetData(GAME_LOAD_ENEMY, group) : nullptr;
}

CNonPlayer* CEnemySource::Create(SEnemyCreateData* record, void* package) {
  CFactoryEnemy factory;
  return factory.Create(record, package);
}

CEnemySource* CEnemySource::Game() {
  static CEnemySource source;
  return &source;
}

// ---- Queries ----
CNonPlayer* CEnemySetCtrl::GetNearEnemy(const FVECTOR* position, float radius) {
  CNonPlayer* nearest = nullptr;
  float best = radius * radius;
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr; enemy = IterateNext()) {
    const float dx = enemy->mPos.x - position->x;
    const float dy = enemy->mPos.y - position->y;
    const float dz = enemy->mPos.z - position->z;
    const float d = dx * dx + dy * dy + dz * dz;
    // Squared distances are compared, which avoids the root. The test is strict: with radius 5 an
    // enemy offset by 3, 4, 0 has 25 against 25 and is not found. On a tie the one met first
    // stays.
    if (d < best) {
      best = d;
      nearest = enemy;
    }
  }
  return nearest;
}

// A script that has not ended counts as battle whatever the flags. Bit 0 leaves the young
// (ENEMY_YOUNG_ID) out of the live count, bit 1 adds the hold state, and bit 2 adds a set not yet
// started. With two enemies alive, both young, flags 0 gives true, while flags 1 lets the enemies
// pass.
bool CEnemySetCtrl::IsBattleActive(int flags) {
  if (mRunning && mCode != kCodeEnd) return true;
  if ((flags & 1) != 0 ? mLiveNum != mChildNum : mLiveNum != 0) return true;
  if ((flags & 2) != 0 && mHold == 1) return true;
  if ((flags & 4) != 0 && mStarted == 0) return true;
  return false;
}

bool CEnemySetCtrl::IsBusy() { return mLiveNum != 0 || mLiveNum != mChildNum || (mRunning && mCode != kCodeEnd); }

int CEnemySetCtrl::CountEnemyFlag(uint32_t mask) {
  int n = 0;
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr; enemy = IterateNext()) n += (enemy->mStatusFlags & mask) != 0;
  return n;
}

int CEnemySetCtrl::CountEnemyId(uint8_t id) {
  int n = 0;
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr; enemy = IterateNext()) n += enemy->mId == id;
  return n;
}

const uint8_t* CEnemySetCtrl::GetScriptCursor() const {
  if (!mRunning) return nullptr;
  // A set that ended on a real end command still points into the block; only a cursor with fewer
  // than 4 bytes behind it needs the substitute.
  if (mCode == kCodeEnd && (mCommand > mDataSize || mDataSize - mCommand < 4)) return kEndCommand;
  return mpDataTop + mCommand;
}

// ---- The block ----
int32_t CEnemySetCtrl::ReadWord(uint32_t offset) const {
  // The room is found by subtraction, so a huge offset cannot wrap round. In a block of 100 bytes
  // offset 96 is read, while 97 leaves 3 bytes and gives 0.
  if (mpDataTop == nullptr || offset > mDataSize || mDataSize - offset < 4) return 0;
  const uint8_t* p = mpDataTop + offset;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void CEnemySetCtrl::SetData(const void* data, uint32_t size) {
  mpDataTop = nullptr;
  mDataSize = 0;
  mDataNum = 0;
  mSetTable = 0;
  mRunning = false;
  mStarted = 0;
  mWaitState = 0;
  if (data == nullptr) return;
  const auto* block = static_cast<const uint8_t*>(data);
  if (!KernelAssertMsg(size >= kHeaderSize, "size >= header", "enemy-set block too short", kSource, __LINE__)) return;
  // Both members must be set before ReadWord is used below, as it reads through them.
  mpDataTop = block;
  mDataSize = size;
  int32_t num = static_cast<int16_t>(block[6] | block[7] << 8);
  const uint32_t table = static_cast<uint32_t>(ReadWord(8));
  // Only the rows that lie inside the block are sets.
  const uint32_t fit = table <= size ? (size - table) / kSetRowSize : 0;
  // With 212 bytes and the table at 12, (212 - 12) / 20 = 10 rows fit, so a count of 12 is cut to
  // 10. A negative count becomes 0.
  if (!KernelAssertMsg(num >= 0 && static_cast<uint32_t>(num) <= fit, "DataNum", "set table outside the block", kSource,
                       __LINE__)) {
    num = num < 0 ? 0 : static_cast<int32_t>(fit);
  }
  mDataNum = num;
  mSetTable = table;
}

bool CEnemySetCtrl::SelectSet(int set) {
  if (!KernelAssert(set >= 0 && set < mDataNum, "n < pData->DataNum", kSource, __LINE__)) return false;
  int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  if (difficulty >= kDifficultyNum) difficulty = kDifficultyNum - 1;
  // A row holds one script offset per difficulty: set 2 at difficulty 3 reads the word at table +
  // 40 + 12. An offset outside the block makes ReadCommand end the set at once.
  mCommand = static_cast<uint32_t>(ReadWord(mSetTable + kSetRowSize * static_cast<uint32_t>(set) + 4u * difficulty));
  mRunning = true;
  ReadCommand();
  return true;
}

// Byte 0 of a command is its code and byte 1 the number of words after the first, so a 3 there
// means 4 words, or 16 bytes. The length is thus at least one word, and NextCommand moves forward
// until the end.
void CEnemySetCtrl::ReadCommand() {
  const bool header = mCommand <= mDataSize && mDataSize - mCommand >= 4;
  const uint32_t words = header ? mpDataTop[mCommand + 1] + 1u : 1u;
  // A command whose words run past the block ends the set there.
  if (!KernelAssertMsg(header && (mDataSize - mCommand) / 4 >= words, "command inside the block",
                       "enemy-set command past the end of the block", kSource, __LINE__)) {
    mCode = kCodeEnd;
    mLength = 0;
    mCommand = mDataSize;
    return;
  }
  mCode = mpDataTop[mCommand];
  mLength = static_cast<int32_t>(words);
}

void CEnemySetCtrl::NextCommand() {
  mCommand += 4u * static_cast<uint32_t>(mLength);
  ReadCommand();
}

// ---- Sets ----
bool CEnemySetCtrl::StartSet(int set, int appearFlag) {
  if (!KernelAssert(mpDataTop != nullptr, "mpDataTop != NULL", kSource, __LINE__)) return false;
  if (!SelectSet(set)) return false;
  mSetNo = set;
  mAppear[0] = appearFlag != 1 ? 1 : 0;
  mPermitAttack.SetAttackNum(PERMIT_ATTACK_MAX);
  mKillCounter = 0;
  // A wait left half done by the previous set must not carry over. Enemies still alive do carry
  // over, and count in the new set's waits.
  mWaitState = 0;
  mStarted = 1;
  mUnknownReported = false;
  return true;
}

void CEnemySetCtrl::SetAppearModeAll() {
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr; enemy = IterateNext()) enemy->SetAppearMode1();
  mAppear[0] = 1;
}

void CEnemySetCtrl::SetPowerUpForceAll(int value) {
  const auto force = static_cast<uint8_t>(value);
  // SetEnemy gives each spawn the current value, so an unchanged value needs no walk.
  if (force == mAppear[1]) return;
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr; enemy = IterateNext()) enemy->SetPowerUpForce(force);
  mAppear[1] = force;
}

void CEnemySetCtrl::KillAllEnemy() {
  // A kill request may take the enemy out of the list at once: ask from a copy.
  CNonPlayer* snapshot[ENEMY_LIST_MAX];
  int n = 0;
  for (CNonPlayer* enemy = IterateStart(); enemy != nullptr && n < ENEMY_LIST_MAX; enemy = IterateNext()) snapshot[n++] = enemy;
  for (int i = 0; i < n; ++i) snapshot[i]->RequestKill();
}

int CEnemySetCtrl::MakeLoadList(int set, uint8_t* list, int count) {
  if (mpDataTop == nullptr) return count;
  // The cursor of a running set stays where it is.
  const bool running = mRunning;
  const uint32_t command = mCommand;
  const int32_t code = mCode;
  const int32_t length = mLength;
  if (SelectSet(set)) {
    // Undoes an earlier swap first, so that this set alone decides it. From {28, 3}, a set without
    // ids 20 to 23 leaves {0, 3}; with id 21 the swap at the end restores 28, provided group 0 is
    // in the list.
    for (int i = 0; i < count; ++i) {
      if (list[i] == kLoadGroupAlt) {
        list[i] = 0;
        break;
      }
    }
    bool alt = false;
    // Jumps are not followed: the walk runs straight on to the first end command, so it cannot
    // loop and also lists spawns that a jump would skip.
    for (; mCode != kCodeEnd; NextCommand()) {
      if (mCode != kCodeSpawn && mCode != kCodeBegin) continue;
      const int id = static_cast<uint8_t>(Param(1));
      if (id >= 20 && id <= 23) alt = true;
      const int group = mpSource->GetLoadGroup(static_cast<int8_t>(id));
      if (group < 0) continue;
      bool listed = false;
      for (int i = 0; i < count && !listed; ++i) listed = list[i] == group;
      if (listed) continue;
      if (KernelAssert(count < ENEMY_LOAD_MAX, "n <= ENEMY_LOAD_MAX", kSource, __LINE__)) {
        list[count++] = static_cast<uint8_t>(group);
      }
    }
    if (alt) {
      for (int i = 0; i < count; ++i) {
        if (list[i] == 0) {
          list[i] = kLoadGroupAlt;
          break;
        }
      }
    }
  }
  mRunning = running;
  mCommand = command;
  mCode = code;
  mLength = length;
  return count;
}

// ---- The live list ----
void CEnemySetCtrl::AddEnemy(CNonPlayer* enemy) {
  // When the list is full, no counter changes.
  if (!KernelAssertMsg(mEnemyList.Add(enemy), "false", "EnemyList overflow.", kSource, __LINE__)) return;
  ++mLiveNum;
  const uint8_t id = enemy->mId;
  CGameMediator* context = GetGameMediator();
  if (context != nullptr && context->mpGameW != nullptr && id < 64) {
    context->mpGameW->mEnemyMet[id / 32] |= 1u << (id % 32);
  }
  if (id == ENEMY_YOUNG_ID) ++mChildNum;
}

void CEnemySetCtrl::RemoveEnemy(CNonPlayer* enemy) {
  // An enemy not in the list is ignored, so a repeated removal does not lower the counts twice.
  if (!mEnemyList.Remove(enemy)) return;
  --mLiveNum;
  if (enemy->mId == ENEMY_YOUNG_ID) --mChildNum;
  // SetEnemy raises mPopulation, but AddEnemy does not, so it can drift from mLiveNum; an empty
  // list brings it back to 0.
  mPopulation -= 1.0f;
  if (mLiveNum == 0) mPopulation = 0.0f;
  ++mKillCounter;
  CGameMediator* context = GetGameMediator();
  // mKillCounter has already counted this removal; the lasting total leaves out the staff roll and
  // a scene being deleted.
  if (context == nullptr || context->mpGameW == nullptr || context->mStaffRollRoom != 0) return;
  if (context->mpScene != nullptr && context->mpScene->IsDeleting()) return;
  int32_t& total = context->mpGameW->mKillTotal;
  if (total < ENEMY_KILL_TOTAL_MAX) ++total;
}

CNonPlayer* CEnemySetCtrl::SetEnemy(SEnemyCreateData* record) {
  const int group = mpSource->GetLoadGroup(record->EnemyID);
  void* package = group >= 0 ? mpSource->FindPackage(mpGameLoader, group) : nullptr;
  // Without a loaded package nothing is created and no count changes. mLiveNum is not raised here
  // but in AddEnemy.
  if (package == nullptr) return nullptr;
  CNonPlayer* enemy = mpSource->Create(record, package);
  if (enemy == nullptr) return nullptr;
  if (mAppear[0] != 0) enemy->SetAppearMode1();
  enemy->SetPowerUpForce(mAppear[1]);
  mPopulation += 1.0f;
  return enemy;
}

// ---- The script step ----
bool CEnemySetCtrl::CheckWait() {
  switch (mWaitKind) {
    case 0:
      // With a count of 2, five enemies of which three are young pass at once. If a time was
      // given, the wait then turns into kind 1, and from the next call only the timer matters,
      // even if more enemies appear.
      if (mLiveNum - mChildNum > mWaitCount) return false;
      if (mWaitTime > 0.0f) {
        mWaitKind = 1;
        return false;
      }
      return true;
    case 1:
      mWaitTime -= gWorkRate.GetRate(kWaitRateMask);
      return mWaitTime <= 0.0f;
    default:
      return false;
  }
}

void CEnemySetCtrl::JumpLabel(int32_t label) {
  // The search starts at the set's first command, so a label behind the jump is found too.
  // SelectSet reads the difficulty again, so after a change the jump lands in the new difficulty's
  // script.
  if (!SelectSet(mSetNo)) return;
  // Forward only, each command at least one word: the walk ends at the set's end.
  while (mCode != kCodeEnd) {
    const bool found = mCode == kCodeLabel && Param(1) == label;
    // Called after the test, which needs the label's own parameter, so a match leaves the cursor
    // on the command behind the label.
    NextCommand();
    if (found) return;
  }
  KernelAssertMsg(false, "false", "label not found", kSource, __LINE__);
}

void CEnemySetCtrl::Move() {
  KernelStep("CEnemySetCtrl::Move");
  mPermitAttack.Update();
  if (!mRunning || mCode == kCodeEnd) return;

  // Local to this call, so an open enemy must be spawned before any return. The turn towards the
  // player is worked out only at the spawn, because the position command comes after kCodeBegin.
  SEnemyCreateData pending{};
  bool isPending = false;
  bool posMissing = false;
  bool facePlayer = false;
  auto spawnPending = [&] {
    isPending = false;
    KernelAssertMsg(!posMissing, "false", "enemy without a position", kSource, __LINE__);
    if (facePlayer) {
      CGameMediator* context = GetGameMediator();
      const CPlayer* player = context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
      if (player != nullptr) {
        pending.RotY = static_cast<uint16_t>(Vu0Atan2Angle16(player->mPos.x - pending.Pos.x, player->mPos.z - pending.Pos.z));
      }
    }
    SetEnemy(&pending);
  };

  for (int steps = 0;; ++steps) {
    if (isPending && !Completes(mCode)) spawnPending();
    // Stops a script that jumps in a circle without a wait from hanging the frame. The cursor
    // stays where it is, and the next Move goes on from there.
    if (steps >= ENEMY_SET_COMMANDS_PER_MOVE) {
      KernelAssertMsg(false, "false", "enemy set loops without a wait", kSource, __LINE__);
      if (isPending) spawnPending();
      return;
    }
    switch (mCode) {
      case kCodeEnd:
        return;
      case kCodeSpawn: {
        SEnemyCreateData record{};
        record.EnemyID = static_cast<int8_t>(Param(1));
        record.Pos = FVECTOR{static_cast<float>(Param(2)), static_cast<float>(Param(3)), static_cast<float>(Param(4)), 1.0f};
        // Taken as a raw 16-bit angle, unlike kCodeYaw, which takes degrees.
        record.RotY = static_cast<uint16_t>(Param(5));
        record.AppearType = static_cast<uint16_t>(Param(6));
        for (int i = 0; i < 4; ++i) record.Param[i] = Param(7 + i);
        SetEnemy(&record);
        break;
      }
      case kCodeBegin:
        pending = SEnemyCreateData{};
        pending.EnemyID = static_cast<int8_t>(Param(1));
        pending.AppearType = static_cast<uint16_t>(Param(2));
        isPending = true;
        posMissing = true;
        facePlayer = true;
        break;
      case kCodePos:
        pending.Pos = FVECTOR{static_cast<float>(Param(1)), static_cast<float>(Param(2)), static_cast<float>(Param(3)), 1.0f};
        posMissing = false;
        break;
      case kCodeNoPos:
        posMissing = true;
        break;
      // 90 degrees gives 90 * 65536 / 360 = 16384; 450 gives 81920, whose low 16 bits are again
      // 16384.
      case kCodeYaw:
        // Truncated through 64 bits: an angle wound past the 32-bit range keeps its low 16 bits,
        // its direction.
        pending.RotY =
            static_cast<uint16_t>(static_cast<int64_t>(static_cast<float>(Param(1)) * 65536.0f / 360.0f + 0.5f));
        facePlayer = false;
        break;
      case kCodeFace:
        facePlayer = true;
        break;
      case kCodeDrop:
        pending.DropCode = static_cast<uint16_t>(Param(1));
        break;
      case kCodeParam: {
        const int32_t which = Param(1);
        if (which >= 0 && which <= 3) {
          pending.Param[which] = Param(2);
        } else if (which == 4) {
          for (int i = 0; i < 4; ++i) pending.Param[i] = Param(2 + i);
        }
        break;
      }
      case kCodeWait:
        // The parameters are loaded only on the first visit. Later frames come back to the same
        // command, and loading again would restart the timer and undo the change of kind made by
        // CheckWait.
        if (mWaitState == 0) {
          mWaitKind = static_cast<int8_t>(Param(1));
          if (mWaitKind == 0) {
            mWaitCount = static_cast<int8_t>(Param(2));
            mWaitTime = static_cast<float>(Param(3));
          } else if (mWaitKind == 1) {
            mWaitTime = static_cast<float>(Param(2));
          }
          mWaitState = 1;
        }
        if (!CheckWait()) return;
        mWaitState = 0;
        break;
      case kCodeJump:
        // JumpLabel has already placed the cursor, so NextCommand must be skipped or one command
        // would be lost. The jump still counts as a step.
        JumpLabel(Param(1));
        continue;
      case kCodeLabel:
        break;
      case kCodeAttackNum: {
        int32_t count = Param(1);
        if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
          CGameMediator* context = GetGameMediator();
          const CEventMissionLight* event = context != nullptr ? context->mpEvent : nullptr;
          // Palace mode ignores the script's number: a counter of 2500 gives 2 + 1 = 3, and
          // without an event the result is 1.
          count = (event != nullptr ? event->GetPalaceCounter() : 0) / 1000 + 1;
        }
        mPermitAttack.SetAttackNum(count);
        break;
      }
      case kCodePopulation:
        mRoomValue = static_cast<float>(Param(1));
        break;
      default:
        // Codes this game does not know are stepped over by their length.
        if (!mUnknownReported) {
          // StartSet clears this flag, so the report comes once per started set.
          mUnknownReported = true;
          KernelAssertMsg(false, "false", "unknown enemy-set command skipped", kSource, __LINE__);
        }
        break;
    }
    NextCommand();
  }
}
