#pragma once
// The mission-start screen: the mission's title and objectives; it offers the start and the shop.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDMissionStart : public CUIDMenuScreen {
 public:
  // Made from the title page and the second page; null when it cannot be made.
  static CUIDMissionStart* Create(SLoadOne* title, SLoadOne* second, uint8_t palace);
  // Hands over the third page (with the flag for a mission start without an entry).
  void TakePage(SLoadOne* third, uint8_t noEntry) {
    mpThird = third;
    mNoEntry = noEntry;
  }

  SLoadOne* mpThird = nullptr;
  uint8_t mNoEntry = 0;
};
