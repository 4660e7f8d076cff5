#pragma once
// The boss camera: the player camera's fields and reset with the boss fights' own modes.
#include "game/CCameraPlayer.h"

class CCameraBoss : public CCameraPlayer {};
