#pragma once
// The game loader: turns room, cutscene and enemy load-group numbers into general loads of the
// load control, keeps them with reference counts, releases what the next room or cutscene does
// not ask for again, runs the room-load steps and assembles the enemy sound bank.
#include <cstdint>

#include "high/work/CChain.h"

struct SLoadOne;
class CEventMission;

constexpr int GAME_LOAD_ONE_MAX = 32;
constexpr int EM_SE_DATA_MAX = 8;

// File types and their keys.
enum : int32_t {
  GAME_LOAD_STAGE = 0,     // the room's stage package (room)
  GAME_LOAD_CONFIG = 1,    // the room's config package: door text, event areas, enemy sets (room)
  GAME_LOAD_THIRD = 2,     // the room's third file (room)
  GAME_LOAD_DEMO = 3,      // a cutscene package (cutscene)
  GAME_LOAD_DEMO_LANG = 4, // a cutscene's language file (cutscene)
  GAME_LOAD_ENEMY = 5,     // an enemy load group's package (group)
  GAME_LOAD_ENEMY_SE = 6,  // an enemy load group's sound bank (group)
  GAME_LOAD_TYPE_MAX = 7,
};

enum : int32_t {
  GAME_LOADER_IDLE = 0,
  GAME_LOADER_ROOM = 1,
  GAME_LOADER_DEMO = 2,
  GAME_LOADER_CANCEL = 4,
};

// Items of the config package.
enum : int {
  ROOM_CONFIG_DOOR_TEXT = 0,
  ROOM_CONFIG_AREAS = 4,
  ROOM_CONFIG_ENEMY_SETS = 9,
};

struct SLoadOneGame : public CChainNode {
  SLoadOne* loadOne = nullptr;  // null: free
  uint8_t needed = 0;           // asked for during the current request
  int32_t type = 0;
  int32_t key = 0;
  int32_t refcnt = 0;
};

class CGameLoader {
 public:
  CGameLoader() = default;
  virtual ~CGameLoader() = default;
  CGameLoader(const CGameLoader&) = delete;
  CGameLoader& operator=(const CGameLoader&) = delete;

  // Once a frame: -1 idle, 0 working, 1 the room's steps or the cutscene's files are done.
  int Update();
  bool IsIdle() const { return mState == GAME_LOADER_IDLE; }
  void LoadRoom(int room);
  bool LoadDemo(int cutscene);
  void LoadEnemy(int group);
  SLoadOneGame* Load(int type, int key);
  SLoadOneGame* Find(int type, int key);
  SLoadOneGame* AddRef(int type, int key);
  void Release(SLoadOneGame* one);
  void ReleaseRef(int type, int key);
  void ClearNeeded();
  void ReleaseUnneeded();
  // Loaded files that no request asks for and nothing holds (a previous room's).
  bool HasUnneededFiles() const;
  void ReleaseOne(SLoadOneGame* one);
  void HoldEnemyPackages();
  void UnholdEnemyPackages();

  // The enemy sound bank (bank 7) of the loaded groups.
  void BuildEnemySeBank();
  bool TransferEnemySeBank();
  void ReleaseEnemySe();

  // The file of (type, key) when it is loaded, with its size.
  void* GetData(int type, int key, uint32_t* size = nullptr);

  void SetEventMission(CEventMission* event) { mpEventMission = event; }
  int32_t GetState() const { return mState; }
  uint8_t HasError() const { return mError; }
  int GetEmSeDataNum() const { return mEmSeDataNum; }
  int32_t GetEmSeBdOffset() const { return mEmSeBdOffset; }

 private:
  bool Busy() const { return mState != GAME_LOADER_IDLE; }
  // A request arriving while a load runs: cancel, and start it once the load control is idle.
  bool Defer(int32_t kind, int key);
  void BeginRequest(int32_t kind, int key);
  int RoomStep();

  SLoadOneGame mLoadOne[GAME_LOAD_ONE_MAX];
  CChain mPending;
  CChain mLoaded;
  int32_t mState = GAME_LOADER_IDLE;
  int32_t mStep = 0;
  int32_t mKind = 0;
  int32_t mKey = -1;
  uint8_t mError = 0;
  SLoadOneGame* mpConfig = nullptr;
  int32_t mDeferredKind = 0;
  int32_t mDeferredKey = -1;

  SLoadOneGame* mpEmSeData[EM_SE_DATA_MAX] = {};
  uint8_t mEmSeDataNum = 0;
  uint8_t mEmSeStep = 0;
  int32_t mEmSeBdOffset = 0;

  CEventMission* mpEventMission = nullptr;
};
