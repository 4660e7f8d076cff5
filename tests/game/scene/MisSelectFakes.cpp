#include "tests/game/scene/MisSelectFakes.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/CUIDDemoDigest.h"
#include "game/ui/CUIDGallery.h"
#include "game/ui/CUIDMemoryCard.h"
#include "game/ui/CUIDMisSelect.h"
#include "game/ui/CUIDMissionStart.h"
#include "game/ui/UIDCommon.h"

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

}  // namespace fake

namespace {

template <class T>
T* Open(const char* name, SLoadOne* file, std::vector<int32_t> args) {
  fake::MisSelectScreens& fake = fake::MisSelectMenus();
  if (!fake.on) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  screen->mStep[0] = 2;
  fake.created.push_back({name, std::move(args), fake::FileNo(file), -1, screen});
  return screen;
}

}  // namespace

CUIDMisSelect* CUIDMisSelect::Create(SLoadOne* file, int cursorRow, uint8_t belowZero, uint8_t second) {
  return Open<CUIDMisSelect>("misSelect", file, {cursorRow, belowZero, second});
}
CUIDGallery* CUIDGallery::Create(SLoadOne* file, int32_t previousChoice) {
  return Open<CUIDGallery>("gallery", file, {previousChoice});
}
CUIDMemoryCard* CUIDMemoryCard::Create(SLoadOne* file, int page) {
  return Open<CUIDMemoryCard>("memoryCard", file, {page});
}
CUIDDemoDigest* CUIDDemoDigest::Create(SLoadOne* file, int firstEntry, uint8_t flag) {
  return Open<CUIDDemoDigest>("demoDigest", file, {firstEntry, flag});
}
CUIDMissionStart* CUIDMissionStart::Create(SLoadOne* title, SLoadOne* second, uint8_t palace) {
  CUIDMissionStart* screen = Open<CUIDMissionStart>("missionStart", title, {palace});
  if (screen != nullptr) fake::MisSelectMenus().created.back().second = fake::FileNo(second);
  return screen;
}
