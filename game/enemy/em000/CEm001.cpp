/*
 * Creates the enemy through CreateClass without a fourth bone group.
 */
#include "game/enemy/em000/CEm001.h"

CNonPlayer* CEm001::Create(SEnemyCreateData* record, void* package) {
  return CreateClass<CEm001>(record, package, LoaderRecordOf(package, record), 0);
}
