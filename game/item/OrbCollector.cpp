// The orb collector record: which gimmick draws the room's orbs to itself.
#include "game/item/CItem.h"

void OrbCollectorRegister(int kind, IActor* actor, const FMATRIX* matrix, float effectScale) {
  OrbCollector.active = 1;
  OrbCollector.kind = kind;
  OrbCollector.effectScale = effectScale;
  OrbCollector.actor = actor;
  OrbCollector.target = nullptr;
  OrbCollector.matrix = matrix;
}

void OrbCollectorClear(const IActor* actor) {
  if (OrbCollector.actor != actor) return;
  OrbCollector = SOrbCollector{};
}
