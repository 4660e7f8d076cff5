#include "game/enemy/CEm027.h"

CEm027* CEm027::Create(SEnemyCreateData*, void*, int) { return nullptr; }  // not built yet
