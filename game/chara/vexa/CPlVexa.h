#pragma once
// Player character type 2: a gun-only fighter with a fixed loadout of three guns, style 2 and
// every move available. The player framework does nearly all of its work; this class binds its
// data, keeps the costume model with its cloth, and adds one melee strike and a taunt.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerClass.h"
#include "game/world/CDrawShadow.h"
#include "high/motion/CCnsChain.h"

class CPlVexa : public CPlayer {
 public:
  CPlVexa();
  ~CPlVexa() override;

  // ---- The character's slots ----
  void OnExit() override { Release(); }
  void CopyStatusTo(SPlayerStatus* status) override;
  void SetStatus(const SPlayerStatus* status) override { LoadEquipSet(status); }
  void Init() override;
  void UpdateAttachments() override {}
  void OnInput(int) override {}
  void MoveCharacter() override {}
  void PostMoveForm() override { UpdateCloth(); }
  void DrawForm() override { DrawSubModels(); }
  void OnNotify(const SAttackStatus*, IActor*) override {}
  void UpdateClothSetting() override {}
  void AttackDispatch(int phase) override;
  void Action18() override { Taunt(); }

  void LoadEquipSet(const SPlayerStatus* status);
  void UpdateCloth();
  void DrawSubModels();
  void Release();
  void MeleeStrike();
  void Taunt();
  // True once Init has bound the character's data; false when the data were refused.
  bool IsDataBound() const { return mDataBound != 0; }

  // The fixed loadout: no melee weapons, guns 9, 10 and 11.
  static constexpr int8_t kLoadout[PL_WEAPON_SLOTS] = {-1, -1, 9, 10, 11};
  static constexpr int kCostumeBones = 26;
  // The costume chain's collision: bone 5 in a capsule that nothing fills.
  static constexpr uint8_t kCapsuleBone = 5;

  // ---- Members ----
  CDraw mCostumeModel;
  uint8_t mCostumeBound = 0;
  CDrawShadow mFormShadow[PL_FORM_NUM];
  CDrawShadow mCostumeShadow;
  CBone* mCostumeBones[kCostumeBones] = {};
  CCnsChain mCostumeChain;
  uint8_t mCapsuleShape[CNS_COLLISION_SHAPE_BYTES] = {};
  uint8_t mCapsuleEntry[CNS_COLLISION_ENTRY_BYTES] = {};
  FMATRIX mCoatBase = {};
  CLockOnTarget mLockOnRecord;
  uint8_t mDataBound = 0;
};

// The class record of character type 2 for CPlayer::Create.
extern const SPlayerClass gPlVexaClass;
