#include "game/enemy/CEm034Shl03.h"

CEm034Shl03* CEm034Shl03::Create(const FVECTOR&, const FVECTOR&, const CEmItems&, CEm034*) {
  return nullptr;  // not built yet
}
