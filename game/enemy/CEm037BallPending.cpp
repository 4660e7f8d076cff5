#include "game/enemy/CEm037Ball.h"

CEm037Ball* CEm037Ball::Create(CEm037*, const FMATRIX*) { return nullptr; }  // not built yet
