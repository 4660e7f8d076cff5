#include "tests/game/scene/MenuFakes.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/UIDCommon.h"

namespace fake {

MenuScreens& Menus() {
  static MenuScreens screens;
  return screens;
}

}  // namespace fake

namespace {

int FileNo(const SLoadOne* file) { return file != nullptr && file->desc != nullptr ? file->desc->fileNo : -1; }

template <class T>
T* OpenOption(const char* name, const SLoadOne* file) {
  fake::MenuScreens& fake = fake::Menus();
  if (!fake.on || fake.failing.count(name) != 0) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  fake.options.emplace_back(name);
  fake.optionFiles.push_back(FileNo(file));
  fake.lastOption = screen;
  return screen;
}

}  // namespace

CUIDOption* CUIDOption::Create(SLoadOne* file) { return OpenOption<CUIDOption>("list", file); }
CUIDGameOptions* CUIDGameOptions::Create(SLoadOne* file) { return OpenOption<CUIDGameOptions>("game", file); }
CUIDLanguage* CUIDLanguage::Create(SLoadOne* file) { return OpenOption<CUIDLanguage>("language", file); }
CUIDBright* CUIDBright::Create(SLoadOne* file) { return OpenOption<CUIDBright>("bright", file); }
CUIDKeybord* CUIDKeybord::Create(SLoadOne* file) { return OpenOption<CUIDKeybord>("keyboard", file); }
CUIDControl* CUIDControl::Create(SLoadOne* file) { return OpenOption<CUIDControl>("control", file); }
