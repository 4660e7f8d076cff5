/*
 * Creates the enemy through CreateClass, adding no bones of its own.
 */
#include "game/enemy/em000/CEm003.h"

CNonPlayer* CEm003::Create(SEnemyCreateData* record, void* package) {
  return CreateClass<CEm003>(record, package, LoaderRecordOf(package, record), 0);
}
