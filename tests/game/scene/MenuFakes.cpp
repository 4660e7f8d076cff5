/*
 * Keeps one shared record of option screens by comparing the live work list with the works present
 * at the previous scan. A new option screen adds one name and one file number together, so both
 * vectors stay aligned by index.
 */
#include "tests/game/scene/MenuFakes.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/front/CUIDControl.h"
#include "game/ui/front/CUIDGameOptions.h"
#include "high/work/CWorkMove.h"
#include "win32/CUIDKeybord.h"

namespace fake {

MenuScreens& Menus() {
  static MenuScreens screens;
  return screens;
}

}  // namespace fake

namespace {

int FileNo(const SLoadOne* file) { return file != nullptr && file->desc != nullptr ? file->desc->fileNo : -1; }

}  // namespace

void fake::ScanOptions() {
  MenuScreens& fake = Menus();
  std::set<const CWork*> now;
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    now.insert(work);
    auto* screen = dynamic_cast<CUIDOptionScreen*>(work);
    if (screen == nullptr || fake.seen.count(work) != 0) continue;
    // The first matching class wins; an option screen of none of these four becomes "other".
    const char* name = dynamic_cast<CUIDOption*>(work) != nullptr        ? "list"
                       : dynamic_cast<CUIDGameOptions*>(work) != nullptr ? "game"
                       : dynamic_cast<CUIDKeybord*>(work) != nullptr     ? "keyboard"
                       : dynamic_cast<CUIDControl*>(work) != nullptr     ? "control"
                                                                         : "other";
    fake.options.emplace_back(name);
    fake.optionFiles.push_back(FileNo(screen->GetFile()));
    fake.lastOption = screen;
  }
  // Replacing the set forgets works that have gone, so a later screen at a reused address counts
  // as new if a scan ran between.
  fake.seen = now;
}
