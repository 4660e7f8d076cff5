/*
 * Defines Create for two shop page screens. One shared switch decides whether it returns null or a
 * new work whose step is already 2, so no loading frames are needed.
 */
#include "tests/game/item/CustomizeFakes.h"

#include "game/ui/UIDCommon.h"

namespace fake {

CustomizeScreens& Customize() {
  static CustomizeScreens screens;
  return screens;
}

}  // namespace fake

namespace {

template <class T>
T* Open() {
  if (!fake::Customize().on) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  screen->mStep[0] = 2;
  return screen;
}

}  // namespace

CUIDStyleSelect* CUIDStyleSelect::Create(SLoadOne*, CCustomizeData*, uint8_t) { return Open<CUIDStyleSelect>(); }
CUIDStyleSelectV* CUIDStyleSelectV::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDStyleSelectV>(); }

