// The orb collector record: which gimmick draws the room's orbs to itself.
#include "game/item/CItem.h"
#include "game/stage/organ/CStageSetEye.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "low/KernelAssert.h"

// There is one shared record, so the latest registration replaces the earlier one whole, and the
// target is emptied with it.
void OrbCollectorRegister(int kind, IActor* actor, const FMATRIX* matrix, float effectScale) {
  OrbCollector.active = 1;
  OrbCollector.kind = kind;
  OrbCollector.effectScale = effectScale;
  OrbCollector.actor = actor;
  OrbCollector.target = nullptr;
  OrbCollector.matrix = matrix;
}

void OrbCollectorClear(const IActor* actor) {
  // An actor that was already replaced by a later registration must not wipe its successor's
  // entry.
  if (OrbCollector.actor != actor) return;
  OrbCollector = SOrbCollector{};
}

void OrbCollectorReceive(int collectorKind, int kind, int amount) {
  switch (collectorKind) {
    case 0:
      // The cast checks the registered actor against the kind passed in; a null actor also fails
      // it and ends at the report below.
      if (auto* eye = dynamic_cast<CStageSetEye*>(OrbCollector.actor)) {
        eye->AbsorbOrb(kind, amount);
        return;
      }
      break;
    case 1:
      if (auto* lungs = dynamic_cast<CStageSetLungs*>(OrbCollector.actor)) {
        lungs->AbsorbOrb(kind, amount);
        return;
      }
      break;
    default:
      break;
  }
  KernelAssertMsg(false, "false", "orb collector of another kind.", "game/OrbCollector", __LINE__);
}
