/*
 * Replaces the map page's factory: while switched on it makes a page, puts it at step 2, records
 * it and marks it ready. While off, or if creation fails, it returns null and records nothing.
 */
#include "tests/game/scene/StatusFakes.h"

#include "game/ui/CUIDStatusMap.h"
#include "game/ui/UIDCommon.h"

namespace fake {

StatusPages& Status() {
  static StatusPages pages;
  return pages;
}

}  // namespace fake

namespace {

template <class T>
T* Open(const char* name) {
  fake::StatusPages& fake = fake::Status();
  if (!fake.on) return nullptr;
  T* page = CWork::Create<T>(UID_WORK_LIST, 0);
  if (page == nullptr) return nullptr;
  page->mStep[0] = 2;
  fake.created.emplace_back(name);
  fake.last = page;
  return page;
}

}  // namespace

CUIDStatusMap* CUIDStatusMap::Create(SLoadOne*, CCustomizeData*) {
  CUIDStatusMap* page = Open<CUIDStatusMap>("map");
  if (page != nullptr) page->mReady = 1;
  return page;
}
