/*
 * Creates the enemy through CreateClass with 35 bones, no extras.
 */
#include "game/enemy/em000/CEm002.h"

CNonPlayer* CEm002::Create(SEnemyCreateData* record, void* package) {
  return CreateClass<CEm002>(record, package, LoaderRecordOf(package, record), 0);
}
