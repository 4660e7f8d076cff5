#pragma once
// What the mission cameras read of the room: its main player, the enemy sets' battle state and
// the scenery, through the game context. Each answers "none" outside a room.
#include <cstdint>

#include "low/Vu0.h"

class CCollisionScr;
class CPlayer;
class IActor;

// The main player (or, with second, the split player) and its actor; null when absent.
CPlayer* CameraPlayer(bool second = false);
IActor* CameraPlayerActor(bool second = false);
// The main player's position; false (out untouched) without one.
bool CameraPlayerPos(FVECTOR* out, bool second = false);
// The enemy sets report a battle with these flags.
bool CameraBattle(int flags);
// The room's scenery collision, or null.
CCollisionScr* CameraScenery();
// The camera-centre button (the control the key configuration puts on R3) newly pressed on
// port 0 or on the keyboard.
bool CameraCentrePressed();
// The right stick of port 0 held to the left or to the right.
bool CameraStickLeft();
bool CameraStickRight();
