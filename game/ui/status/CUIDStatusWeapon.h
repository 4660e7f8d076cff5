#pragma once
// The weapons page of the status menu (tab 2, the main character): a gun page and a melee page,
// each showing which of its five weapons are owned and which two are equipped, the models of the
// two equipped weapons, the levels of the equipped guns and the style with its level and
// experience. It only shows: nothing is chosen or written.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusWeapon : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 7;
  static constexpr int kBones = 5;
  static constexpr int kWeaponModels = 11;

  // One of the two weapon models: slot 0 the page's weapon in hand, slot 1 the other one.
  struct SModelSlot {
    uint8_t state = 0;
    uint8_t weaponSlot = 0;  // the weapon slot byte it shows
    uint8_t weapon = 255;    // 255 none
    uint8_t request = 0;
    uint8_t shown = 0;
    SLoadOne* file = nullptr;
    CUIDLayout layout;
  };

  // The weapons layout file (layout i: model chunk 2i, textures chunk 2i + 1) and the menu's
  // working copy. Null when there is no memory.
  static CUIDStatusWeapon* Create(SLoadOne* file, CCustomizeData* custom);
  // The model file of a weapon number 0..10 (the first one's alternative with the equipment
  // flag); -1 outside.
  static int ModelFile(int weapon, bool alternative);

  // mResult stays 0 until the page has finished (step 5): then 2 back, 3 previous tab, 4 next tab;
  // a page whose set-up or files failed finishes with 2.
  CUIDStatusWeapon(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  CUIDLayout& GetPicture() { return mPicture; }
  const SModelSlot& GetModelSlot(int index) const { return mSlot[index]; }
  CBone* GetBone(int index) { return mBones[index]; }

  uint8_t mPage = 0;       // 0 guns, 1 melee weapons
  uint8_t mShownPage = 0;  // what the pieces show
  uint16_t mOwned[2] = {};  // by page: bit i weapon (first + i) owned
  uint8_t mPictureState = 0;
  uint8_t mPicturePage = 0;
  uint8_t mPictureLoaded = 0;
  uint8_t mPictureRequest = 0;
  int32_t mPhase = 0;
  int32_t mPageResult = 2;
  uint8_t mFailed = 0;

 private:
  bool SetUp();
  void MoveInput();
  void MovePageChange();
  bool IsReady() const;
  bool MovePicture();
  bool MoveSlot(int index);
  void UpdatePieces(int page);
  void DrawTexts();
  void PulseMarkers();
  bool IsEquipped(int page, int weapon) const;
  void Fail(int line);

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  SLoadOne* mpPictureFile = nullptr;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mPicture;
  SModelSlot mSlot[2];
  FMATRIX mSlotMatrix{};
  CCustomizeData* mpCustom;
  CBone* mBones[kBones] = {};
};
