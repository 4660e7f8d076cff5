#pragma once
// The weapons page of the status menu (tab 2, the main character): the weapons carried, their
// models and levels, and the style panel.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusWeapon : public CUIDMenuScreen {
 public:
  // The weapons layout file and the menu's working copy. Null when there is no memory.
  static CUIDStatusWeapon* Create(SLoadOne* file, CCustomizeData* custom);

};
