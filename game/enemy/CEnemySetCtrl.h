#pragma once
// The room's enemy-set control: runs the enemy-set scripts of the room (each a small command
// script per difficulty that spawns enemies, waits, jumps to labels and tunes the attack
// permission and the population cap) and owns the live enemy list, the one place where the rest
// of the game finds enemies.
//
// Enemy-set block (little-endian, offsets from the block start):
//   0   6 bytes  not read
//   6   int16    number of sets
//   8   int32    offset of the set table
//   set table: per set 5 x int32, the offset of its first command for difficulty 0..4
// A command is {u8 code, u8 n, 2 bytes not read} and n 32-bit parameter words; code 0 ends a set.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/world/CPermitAttack.h"
#include "low/Vu0.h"

class CGameLoader;
struct SEnemyCreateData;

// Load groups one enemy set can name.
constexpr int ENEMY_LOAD_MAX = 8;
// Nodes of the live enemy list.
constexpr int ENEMY_LIST_MAX = 256;
// Commands one Move runs at most: a jump back without a wait in between ends the frame there.
constexpr int ENEMY_SET_COMMANDS_PER_MOVE = 1024;
// The actor id of the young a nest spawns; they never hold a count wait open.
constexpr uint8_t ENEMY_YOUNG_ID = 27;
// The total kill count stops here.
constexpr int32_t ENEMY_KILL_TOTAL_MAX = 9999999;

// The live enemy list: a fixed pool of nodes, the most recently added first. It has one
// iterator: a caller walking it must not call another walking operation inside its loop.
class CEnemyList {
 public:
  CEnemyList();
  virtual ~CEnemyList() = default;
  CEnemyList(const CEnemyList&) = delete;
  CEnemyList& operator=(const CEnemyList&) = delete;

  // False when no node is free (nothing added).
  bool Add(CNonPlayer* enemy);
  // False when the enemy is not listed.
  bool Remove(CNonPlayer* enemy);
  CNonPlayer* IterateStart();
  CNonPlayer* IterateNext();

 private:
  struct Node {
    CNonPlayer* enemy = nullptr;
    Node* next = nullptr;
  };
  Node mNode[ENEMY_LIST_MAX];
  Node* mpUsed = nullptr;
  Node* mpFree = nullptr;
  Node* mpIterator = nullptr;
};

// What the control asks of the enemy table, the game loader and the factory when it spawns. The
// defaults are the game's answers; a test derives to spawn enemies of its own.
class CEnemySource {
 public:
  virtual ~CEnemySource() = default;
  // The load group of an enemy id, -1 for none.
  virtual int GetLoadGroup(int enemyId);
  // The loaded package of a load group, or null.
  virtual void* FindPackage(CGameLoader* loader, int group);
  // The enemy of the record, registered; null when none was made.
  virtual CNonPlayer* Create(SEnemyCreateData* record, void* package);

  static CEnemySource* Game();
};

class CEnemySetCtrl {
 public:
  CEnemySetCtrl() { mPermitAttack.SetAttackNum(PERMIT_ATTACK_MAX); }
  CEnemySetCtrl(const CEnemySetCtrl&) = delete;
  CEnemySetCtrl& operator=(const CEnemySetCtrl&) = delete;

  // The live enemies in list order; null at the end.
  CNonPlayer* IterateStart() { return mEnemyList.IterateStart(); }
  CNonPlayer* IterateNext() { return mEnemyList.IterateNext(); }
  // The live enemy nearest to the position within the radius (the earlier one on a tie); null
  // when none.
  CNonPlayer* GetNearEnemy(const FVECTOR* position, float radius);
  // True while a set runs; besides, flag 1: live enemies other than the young count (else any
  // live enemy); 2: the battle lock counts; 4: a set not started yet counts.
  bool IsBattleActive(int flags);
  // The player's busy test: live enemies, counts that differ, or a set still running.
  bool IsBusy();
  // Live enemies whose status flags share a bit with the mask.
  int CountEnemyFlag(uint32_t mask);
  // Live enemies of the actor id.
  int CountEnemyId(uint8_t id);

  // Binds the room's enemy-set block (item 9 of the room's config package, null none) of the size
  // given; a block too short for its header binds as none. No set runs afterwards.
  void SetData(const void* data, uint32_t size);
  // Starts set n (the appear flag is stored as flag != 1) with 10 attack slots; the kill count
  // and the wait clear. False without set data or for a set the block does not hold.
  bool StartSet(int set, int appearFlag);
  void StopSet() { mRunning = false; }
  void SetAppearModeAll();
  void ClearAppearMode() { mAppear[0] = 0; }
  void SetPowerUpForceAll(int value);
  // Asks every live enemy to end; each leaves the list through its own removal.
  void KillAllEnemy();
  // Adds to the list (count entries used) the load groups of the enemies set n spawns, up to
  // ENEMY_LOAD_MAX; returns the new count. A set with enemy ids 20 to 23 loads group 28 in
  // place of group 0.
  int MakeLoadList(int set, uint8_t* list, int count);
  // The next script command: null when no set runs; a command whose code is 0 when it ended.
  const uint8_t* GetScriptCursor() const;
  int GetLiveCount() const { return mLiveNum; }
  // Live enemies of enemy id 27.
  int GetLive27Count() const { return mChildNum; }
  int GetKillCount() const { return mKillCounter; }
  uint8_t IsStarted() const { return mStarted; }
  float GetPopulation() const { return mPopulation; }
  // The count of spawned enemies the cap mRoomValue limits, raised by a hatch (or given back).
  void AddPopulation(float delta) { mPopulation += delta; }
  int GetSetNo() const { return mSetNo; }

  // Live-list membership and its counters: the factory and self-registering objects add, every
  // enemy removes itself when it goes.
  void AddEnemy(CNonPlayer* enemy);
  void RemoveEnemy(CNonPlayer* enemy);
  // Spawns one enemy from a create record; null when its package is not loaded or its class
  // has none.
  CNonPlayer* SetEnemy(SEnemyCreateData* record);

  // The per-frame step of the enemy-set script.
  void Move();

  uint8_t mHold = 0;  // the battle lock the event script sets
  // What the room's set-up gives the control.
  CGameLoader* mpGameLoader = nullptr;  // the enemies' packages
  // [0] every spawn enters with its appear motion; [1] the power-up force every spawn gets.
  uint8_t mAppear[2] = {1, 0};
  CPermitAttack mPermitAttack;    // shared by the room's enemies (10 slots in a room)
  float mRoomValue = 100.0f;      // the population cap spawning enemies check
  int32_t mKillCounter = 0;       // enemies removed since the running set started
  // Where spawns come from (tests install their own).
  CEnemySource* mpSource = CEnemySource::Game();

 private:
  // The block's words; 0 outside it.
  int32_t ReadWord(uint32_t offset) const;
  // Parameter word i (1..) of the command under the cursor.
  int32_t Param(int i) const { return ReadWord(mCommand + 4u * static_cast<uint32_t>(i)); }
  bool SelectSet(int set);
  void ReadCommand();
  void NextCommand();
  bool CheckWait();
  void JumpLabel(int32_t label);

  const uint8_t* mpDataTop = nullptr;
  uint32_t mDataSize = 0;
  int32_t mDataNum = 0;
  uint32_t mSetTable = 0;
  bool mRunning = false;   // a cursor is set
  uint32_t mCommand = 0;   // the cursor: offset of the current command
  int32_t mSetNo = 0;
  int32_t mCode = 0;
  int32_t mLength = 0;     // in 32-bit words
  uint8_t mStarted = 0;
  bool mUnknownReported = false;
  int32_t mLiveNum = 0;
  int32_t mChildNum = 0;
  int32_t mWaitState = 0;
  int8_t mWaitKind = 0;
  int8_t mWaitCount = 0;
  float mWaitTime = 0.0f;
  CEnemyList mEnemyList;
  float mPopulation = 0.0f;
};
