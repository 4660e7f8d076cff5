/*
 * Records new mission-select screens by comparing the work list with the set left by the last
 * scan. A recognised work becomes one entry holding its name, creation values, file numbers and a
 * pointer, through which a test can write the screen's answer. The entries don't own the screens.
 */
#include "tests/game/scene/MisSelectFakes.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/front/CUIDDemoDigest.h"
#include "game/ui/front/CUIDGallery.h"
#include "game/ui/front/CUIDMemoryCard.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "high/work/CWorkMove.h"

namespace fake {

MisSelectScreens& MisSelectMenus() {
  static MisSelectScreens screens;
  return screens;
}

std::vector<std::string> MisSelectScreens::Names() const {
  std::vector<std::string> names;
  for (const MisSelectScreen& made : created) names.push_back(made.name);
  return names;
}

int FileNo(const SLoadOne* record) {
  return record != nullptr && record->desc != nullptr ? record->desc->fileNo : -1;
}

void MisSelectScreens::Scan() {
  std::set<const CWork*> now;
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    now.insert(work);
    if (seen.count(work) != 0) continue;
    MisSelectScreen made;
    if (auto* s = dynamic_cast<CUIDMisSelect*>(work)) {
      made = {"misSelect", {s->GetStartState(), s->IsCancelForbidden(), s->IsAskingBeforeLeaving()}, FileNo(s->GetFile()), -1, s};
    } else if (auto* s = dynamic_cast<CUIDDemoDigest*>(work)) {
      made = {"demoDigest", {s->GetStartKey(), s->mFlag}, FileNo(s->GetFile()), -1, s};
    } else if (auto* s = dynamic_cast<CUIDGallery*>(work)) {
      made = {"gallery", {s->GetStartPosition()}, FileNo(s->GetFile()), -1, s};
    } else if (auto* s = dynamic_cast<CUIDMemoryCard*>(work)) {
      // The mode goes into args, so a card page made with mode 5 is logged by ResultRig as
      // "memoryCard 5"; that rig reads args.at(0), so an entry needs at least one value.
      made = {"memoryCard", {s->GetMode()}, FileNo(s->GetFile()), -1, s};
    } else if (auto* s = dynamic_cast<CUIDMissionStart*>(work)) {
      made = {"missionStart", {s->IsPalace()}, FileNo(s->GetCardFile()), FileNo(s->GetNameFile()), s};
    } else {
      // The work is already in `now`, so an unrecognised one is not examined again at the next
      // scan.
      continue;
    }
    created.push_back(made);
  }
  seen = now;
}

}  // namespace fake
