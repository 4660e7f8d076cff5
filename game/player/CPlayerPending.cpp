#include "game/player/CPlayer.h"

int CPlayer::SteerByStick(int) { return 0; }  // not built yet
