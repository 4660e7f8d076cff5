/*
 * Makes option screens and credit pages as works in UID_WORK_LIST and records each one in a shared
 * MenuScreens that the test sets up and reads. While `on` is false every create returns null, and
 * an option screen also fails when its name is in `failing`.
 */
#include "MenuFakes.h"

#include "game/CLoadCtrl.h"
#include "game/UIDCommon.h"

namespace fake {

MenuScreens& Menus() {
  static MenuScreens screens;
  return screens;
}

}  // namespace fake

namespace {

template <class T>
T* OpenOption(const char* name) {
  fake::MenuScreens& fake = fake::Menus();
  if (!fake.on || fake.failing.count(name) != 0) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  // Recorded only once the work exists, so a failed create leaves `options` and `lastOption` as
  // they were.
  fake.options.emplace_back(name);
  fake.lastOption = screen;
  return screen;
}

}  // namespace

CUIDStaffRoll* CUIDStaffRoll::Create(SLoadOne* file, float displayTime, int position) {
  fake::MenuScreens& fake = fake::Menus();
  if (!fake.on) return nullptr;
  CUIDStaffRoll* page = CWork::Create<CUIDStaffRoll>(UID_WORK_LIST, 0);
  if (page == nullptr) return nullptr;
  // A page made without a file or without a descriptor is recorded with file number -1.
  const int fileNo = file != nullptr && file->desc != nullptr ? file->desc->fileNo : -1;
  fake.pages.push_back(fake::CreditPage{fileNo, displayTime, position, page});
  return page;
}

CUIDOption* CUIDOption::Create(SLoadOne*) { return OpenOption<CUIDOption>("list"); }
CUIDGameOptions* CUIDGameOptions::Create(SLoadOne*) { return OpenOption<CUIDGameOptions>("game"); }
CUIDLanguage* CUIDLanguage::Create(SLoadOne*) { return OpenOption<CUIDLanguage>("language"); }
CUIDBright* CUIDBright::Create(SLoadOne*) { return OpenOption<CUIDBright>("bright"); }
CUIDKeybord* CUIDKeybord::Create(SLoadOne*) { return OpenOption<CUIDKeybord>("keyboard"); }
CUIDControl* CUIDControl::Create(SLoadOne*) { return OpenOption<CUIDControl>("control"); }
