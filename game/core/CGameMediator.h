#pragma once
// The game mediator record: the hub of a mission room. It lives inside the game-main scene, and
// while that scene is current the application object publishes it as the game context
// (GetGameContext), through which actors, cameras, screens and effects reach the room's
// collision world, its players, its stage, the event object and the enemy-set control.
#include <cstdint>

#include "game/player/CPlayer.h"
#include "high/work/CWorkRef.h"

class IActor;

class CCameraCtrl;
class CCollisionGame;
class CEnemySetCtrl;
class CEvent;
class CEventMissionLight;
class CItemGet;
class CSceneGameMain;
class CStage;
class CUIDCockpit02;
class CUIDStylishCombo;

struct CGameMediator {
  // The player slot whose character type matches, or null.
  CPlayer* FindPlayer(int characterType);
  // The player number of the player-side actor (kinds 0 to 2: the player of character type = the
  // actor's id); 255 for other actors and bad ids.
  uint8_t GetPlayerNo(const IActor* actor);
  // IActor::OnSignal (code) to every running live enemy.
  void BroadcastSignal(uint8_t code);
  // The camera area the camera control chose (255 none).
  uint8_t GetCameraFlag() const;

  CCollisionGame* mpCollisionGame = nullptr;  // the room's collision world
  CGameW* mpGameW = nullptr;
  uint8_t mEventLock = 0;      // 1 while an event script has taken the player
  uint8_t mSuspended = 0;      // 1 while the room is frozen (door, menu, death, item get, shop, event);
                               // the mission's head-up display screens then draw nothing
  uint8_t mStaffRollRoom = 0;  // 1 in room 12, the credits roll
  uint8_t mBossTransformed = 0;  // 1 while a boss is in its transformed form (cleared when a room starts)
  uint8_t mNoShadow = 0;     // 1: the enemies make no shadows
  CPlayer* mpPlayer[PL_GLOBALPTR_NUM] = {};  // PL_MAIN, then the split player
  CStage* mpStage = nullptr;
  CEventMissionLight* mpEvent = nullptr;
  CEvent* mpDoorEvent = nullptr;
  CEnemySetCtrl* mpEnemySetCtrl = nullptr;
  CSceneGameMain* mpScene = nullptr;
  CItemGet* mpItemGet = nullptr;
  CCameraCtrl* mpCameraCtrl = nullptr;  // the room's camera control
  // The slots of the weapon-switch and style-rank displays: empty once the display has ended.
  const TWorkRef<CUIDCockpit02>* mppCockpit02 = nullptr;
  const TWorkRef<CUIDStylishCombo>* mppStylishCombo = nullptr;
};

// The mediator of the current game context, or null outside a room.
CGameMediator* GetGameMediator();
