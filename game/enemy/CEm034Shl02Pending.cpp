#include "game/enemy/CEm034Shl02.h"

CEm034Shl02* CEm034Shl02::Create(const FVECTOR&, const FVECTOR&, const CEmItems&, uint8_t) {
  return nullptr;  // not built yet
}
