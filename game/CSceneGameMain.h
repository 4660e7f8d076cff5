#pragma once
// The game-main scene: the room frame. These are the requests and queries the event objects
// make of it.
#include <cstdint>

class CEvent;

// Door kinds of RequestDoor (fade types of the door screen).
enum : int {
  DOOR_FADE_NORMAL = 0,
  DOOR_FADE_ROOM = 1,
  DOOR_FADE_RESULT = 2,
  DOOR_FADE_SECRET = 4,
};

class CSceneGameMain {
 public:
  // The door state with the fade type.
  void RequestDoor(int fadeType);
  // The customize state with the shop page.
  void RequestCustomize(int page);
  // The message state.
  void RequestMessage();
  // The player to start position n of the room.
  void SetPlayerStart(int position);
  // An in-game scene begins: mode 0 pauses work list 4; mode 1 also pauses and hides the players.
  void BeginEvent(int mode);
  // The pause and letterbox bits of an in-game scene.
  void SetEventPause(int flags);
  // The in-game scene ends; with keepMiniDemo the mini-demo camera stays current.
  void EndEvent(uint8_t keepMiniDemo);
  void StartMiniDemo(int number);
  void StartMiniDemoEx(int number);
  bool IsMiniDemoEnd();
  void HoldCamera();
  void ReleaseCamera();
  void SetLightEnable(int light, uint8_t value);
  // Angles in radians; a negative elevation, distance or lock-on distance keeps the current one.
  void SetPlayerCamera(float elevation, float distance, float lockOnDistance, float fov);
  void SetPlayerCameraYaw(float angle);
  // The room's screen-effect generator switches to set n.
  int SetEffectSet(int set);
  CEvent* GetDoorEvent();
};
