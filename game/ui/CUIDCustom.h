#pragma once
// The customize shop's page screens (works of list 44). Each page screen reports through its
// result: 0 while running, 1 or 2 to leave, 3 for the previous page, 4 for the next page; the
// index reports its chosen entry in the choice, the style screens finish with result 1 and their
// choice value. The shop reads the fields directly, once per frame.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;
struct SVramTex;
class CCustomizeData;

class CUIDCustomPage : public CUIDMenuScreen {
 public:
  int32_t mChoice = 0;
};

class CUIDCustomIndex : public CUIDCustomPage {
 public:
  static CUIDCustomIndex* Create(SLoadOne* file, int cursorPage);
};
class CUIDCustomItem : public CUIDCustomPage {
 public:
  static CUIDCustomItem* Create(SLoadOne* file, SVramTex* picture, CCustomizeData* custom);
};
class CUIDCustomSkill : public CUIDCustomPage {
 public:
  static CUIDCustomSkill* Create(SLoadOne* file, CCustomizeData* custom);
};
class CUIDCustomGun : public CUIDCustomPage {
 public:
  static CUIDCustomGun* Create(SLoadOne* file, CCustomizeData* custom);
};
class CUIDCustomGunV : public CUIDCustomPage {
 public:
  static CUIDCustomGunV* Create(SLoadOne* file, CCustomizeData* custom);
};
class CUIDCustomWeapon : public CUIDCustomPage {
 public:
  static CUIDCustomWeapon* Create(SLoadOne* file, CCustomizeData* custom);
};
// The rival's weapons page, shared with the status menu: CUIDKesrinWeapon.h.
class CUIDKesrinWeapon;
class CUIDStyleSelect : public CUIDCustomPage {
 public:
  static CUIDStyleSelect* Create(SLoadOne* file, CCustomizeData* custom, uint8_t variant);
};
class CUIDStyleSelectV : public CUIDCustomPage {
 public:
  static CUIDStyleSelectV* Create(SLoadOne* file, CCustomizeData* custom);
};

struct SFileDesc;
// The customize picture file of a language (11 the current one); null when there is none.
const SFileDesc* CustomizePictureDesc(int language);
