#pragma once
// The room's items: orbs and key items in work list 4, and the drop and creation functions the
// event objects call.
#include <cstdint>

#include "high/CWork.h"
#include "low/Vu0.h"

class CItem : public CWork {
 public:
  int32_t mFlagId = -1;  // the event system's id of the item when taken; -1 none
};

class CItemOrb : public CItem {
 public:
  uint8_t mHidden = 0;  // set and cleared by event commands for the reward item
};

// Item categories: 0 orbs, 1 pickups, 2 the others.
int ItemGetCategory(int kind);
bool ItemIsNotOrb(int kind);
// A falling or resting orb of the kind at the position.
CItemOrb* ItemCreateAt(int kind, const FVECTOR* position, bool falling);
// As ItemCreateAt, unless the item with that key byte was already taken (null).
CItemOrb* ItemCreateOnce(int kind, int key, const FVECTOR* position, bool falling);
// Red orbs worth the amount around the position; false when a creation failed.
bool ItemDropOrbs(int amount, const FVECTOR* position, float range);
bool ItemDropOrbsEx(int amount, const FVECTOR* position, float range, bool spread);
// One falling orb offset by up to range across and verticalRange up.
CItemOrb* ItemDropScatterRange(int kind, const FVECTOR* position, float range, float verticalRange);
// Work list 4 holds an orb.
bool ItemIsOrbPresent();
// Places the room's item set (an item of the room's config package, size bytes) but for the items
// already taken.
void ItemSetRoom(const void* itemSet, uint32_t size);

// Key items of this kind do nothing while it names them; 255 none.
extern uint8_t ItemHeldKind;
