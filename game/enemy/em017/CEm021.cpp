// The group enemies of ids 39 and 40: their create and set-up.
#include "game/enemy/em017/CEm021.h"

#include "game/enemy/EmRoutine.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm021";

}  // namespace

CNonPlayer* CEm021::Create(SEnemyCreateData* record, void* package) {
  return EmRoutineCreate<CEm021, EM017_BONES>(record, package);
}

void CEm021::Move() {
  // A step above 3 skips CEm017::Move for this frame but still raises the member flag, so the
  // member count in Think38 keeps including it.
  if (!KernelAssert(CWork::mStep[0] <= 3, "false", kSource, 155)) {
    mStatusFlags |= EM017_STATUS_MEMBER;
    return;
  }
  CEm017::Move();
}

void CEm021::Setup() {
  mStatusFlags |= EM017_STATUS_RUNNING;
  const int id = mEnemyCreateData.EnemyID;
  // A wrong id ends the test before SetupKind is tried.
  if (!KernelAssert(id == 39 || id == 40, "false", kSource, 193) || !SetupKind(EM017_ITEMS_LARGE)) RequestKill();
}
