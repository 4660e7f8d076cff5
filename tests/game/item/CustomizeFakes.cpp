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
T* Open(const char* name) {
  fake::CustomizeScreens& fake = fake::Customize();
  if (!fake.on) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0);
  if (screen == nullptr) return nullptr;
  screen->mStep[0] = 2;
  fake.created.emplace_back(name);
  fake.last = screen;
  return screen;
}

}  // namespace

CUIDCustomIndex* CUIDCustomIndex::Create(SLoadOne*, int cursorPage) {
  fake::Customize().cursorPage = cursorPage;
  return Open<CUIDCustomIndex>("index");
}
CUIDCustomItem* CUIDCustomItem::Create(SLoadOne*, SVramTex*, CCustomizeData*) { return Open<CUIDCustomItem>("item"); }
CUIDCustomSkill* CUIDCustomSkill::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDCustomSkill>("skill"); }
CUIDCustomGun* CUIDCustomGun::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDCustomGun>("gun"); }
CUIDCustomGunV* CUIDCustomGunV::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDCustomGunV>("gunV"); }
CUIDCustomWeapon* CUIDCustomWeapon::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDCustomWeapon>("weapon"); }
CUIDStyleSelect* CUIDStyleSelect::Create(SLoadOne*, CCustomizeData*, uint8_t) { return Open<CUIDStyleSelect>("style"); }
CUIDStyleSelectV* CUIDStyleSelectV::Create(SLoadOne*, CCustomizeData*) { return Open<CUIDStyleSelectV>("styleV"); }

const SFileDesc* CustomizePictureDesc(int) {
  const SFileDesc& picture = fake::Customize().picture;
  return picture.fileNo >= 0 ? &picture : nullptr;
}
