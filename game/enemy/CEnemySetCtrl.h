#pragma once
// The room's enemy-set control.
#include <cstdint>

#include "game/enemy/CPermitAttack.h"
#include "low/Vu0.h"

class CGameLoader;
class CNonPlayer;
class IActor;
struct SEnemyCreateData;

// Load groups one enemy set can name.
constexpr int ENEMY_LOAD_MAX = 8;

class CEnemySetCtrl {
 public:
  // The live enemies in list order; null at the end.
  IActor* IterateStart();
  IActor* IterateNext();
  // The live enemy nearest to the position within the radius; null when none.
  IActor* GetNearEnemy(const FVECTOR* position, float radius);
  // Flags 1: live enemies other than those of enemy id 27 count; 2: the battle-lock byte
  // counts; 4: a set not started yet counts.
  bool IsBattleActive(int flags);
  // The player's busy test: live enemies, counts that differ, or the spawn flag.
  bool IsBusy();

  // Binds the room's enemy-set data (item 9 of the room's config package; null none).
  void SetData(void* data);
  // Starts set n (the appear flag is stored as flag != 1); the kill count and the wait clear.
  void StartSet(int set, int appearFlag);
  void StopSet();
  void SetAppearModeAll();
  void SetPowerUpForceAll(int value);
  void KillAllEnemy();
  // Adds to the list (count entries used) the load groups of the enemies set n spawns, up to
  // ENEMY_LOAD_MAX; returns the new count.
  int MakeLoadList(int set, uint8_t* list, int count);
  // The next script command: null when no set runs; a command whose code is 0 when it ended.
  const uint8_t* GetScriptCursor() const;
  int GetLiveCount() const;
  // Live enemies of enemy id 27.
  int GetLive27Count() const;
  int GetKillCount() const;
  uint8_t IsStarted() const;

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
  uint8_t mAppear[2] = {};              // the appearance bytes
  CPermitAttack mPermitAttack;          // the player's attack permissions (10 slots in a room)
  float mRoomValue = 100.0f;            // 100 at every room start
  int32_t mKillCounter = 0;             // enemies killed in the room
};
