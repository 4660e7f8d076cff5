/*
 * Makes a plain title work on the UI list while the shared switch is on, and records the latest
 * screen, its file and a count.
 */
#include "tests/game/scene/TitleFakes.h"

#include "game/ui/UIDCommon.h"

namespace fake {

TitleScreen& Title() {
  static TitleScreen title;
  return title;
}

}  // namespace fake

CUIDTitle* CUIDTitle::Create(SLoadOne* file) {
  fake::TitleScreen& fake = fake::Title();
  if (!fake.on) return nullptr;
  CUIDTitle* screen = CWork::Create<CUIDTitle>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  fake.last = screen;
  fake.file = file;
  ++fake.made;
  return screen;
}
