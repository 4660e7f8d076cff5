#pragma once
// Player character type 1: the rival swordsman in his older, smaller build. He carries only his
// own sword (weapon 14), has every ability, no shells and no charge effects, and a short attack
// list (ids 1 to 14). He is mostly the partner that the first character's event script brings in
// as the second player, and can bring himself next to the main player (attack 9).
#include <cstdint>

#include "game/chara/SCostumeCapsule.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerClass.h"
#include "game/world/CDrawShadow.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"

struct SLoadOne;

class CPlKesrin : public CPlayer {
 public:
  CPlKesrin();
  ~CPlKesrin() override;

  // ---- The character's slots (CPlKesrin.cpp) ----
  void OnExit() override { Release(); }
  void CopyStatusTo(SPlayerStatus* status) override { StoreEquipSet(status); }
  void SetStatus(const SPlayerStatus* status) override { LoadEquipSet(status); }
  void Init() override;
  void UpdateAttachments() override { ResetCloth(); }
  // No weapon state of its own; the partner keeps up with the main player.
  void OnInput(int) override { KeepUpWithMainPlayer(); }
  void MoveCharacter() override { PostUpdate(); }
  void PostMoveForm() override { UpdateCloth(); }
  void DrawForm() override { DrawSubModels(); }
  void OnNotify(const SAttackStatus*, IActor*) override { SetAction(eActNotify); }
  void UpdateClothSetting() override { ApplyClothSetting(&mCostumeChain[0]); }
  void AttackDispatch(int phase) override;
  void Action18() override { Taunt(); }

  // ---- Equipment, set-up, models and cloth (CPlKesrin.cpp) ----
  void LoadEquipSet(const SPlayerStatus* status);
  void StoreEquipSet(SPlayerStatus* status) const;
  // The rival look {0, 0x0032328C, 200, 40} on the base and costume models, only beside a type-3
  // first player.
  void SetRivalLook();
  void ResetCloth();
  void UpdateCloth();
  void DrawSubModels();
  void PostUpdate();
  void Release();
  bool IsDataBound() const { return mDataBound != 0; }
  // The attack routines read entry 11 up to +0x560.
  static constexpr uint32_t kEntry11Size = 0x564;
  // The motion bank of each weapon id 0..14.
  static int WeaponBank(int weaponId);
  // The game's first player is the type-3 character.
  static bool FirstPlayerIsNewKesrin();

  // ---- Attacks and taunt (CPlKesrinAttack.cpp) ----
  void Taunt();
  void SwordCombo1();
  void SwordCombo2();
  void SwordSheathe1();
  void SwordSheathe2();
  void SwordSheathe3();
  void SwordTriple();
  void SwordDouble();
  void SwordDive();
  void WarpToPartner();
  void FistStrike1();
  void FistStrike2();
  // Moves toward the arrival point beside the first player (hidden while it travels); true on
  // arrival (within 50) or once mWarpTime ran out.
  bool MoveToPartner(float speed, int16_t angle);
  // The arrival point for this player number and extra angle; false without a first player.
  bool PartnerArrival(int16_t angle, FVECTOR* out) const;
  // The partner (player 1) standing or running more than kPartnerReach from the main player moves
  // itself to its side (attack 9); once that move is over (or a blow cut it short) it is shown
  // again.
  void KeepUpWithMainPlayer();
  static constexpr float kPartnerReach = 1500.0f;
  float Param(uint32_t offset) const { return CharEntryF32(11, offset); }

  // ---- Members ----
  static constexpr int kSubModels = 5;
  CDraw mSubModel[kSubModels];
  uint8_t mSubModelBound[kSubModels] = {};
  CDrawShadow mFormShadow[PL_FORM_NUM];
  CDrawShadow mSubShadow[kSubModels];
  CBone* mCostumeBones[39] = {};
  CCnsChain mCostumeChain[2];
  CBone* mFormBones[74] = {};
  CCnsChain mFormChain[3];
  FMATRIX mChainBase[3] = {};
  CCnsMatrix mFormCns[12];
  // The sword form (kind 0: first part, second part, accessory) and the fists form (kind 4): the
  // form's first bone in the player's bone table and, per part, extra model (-1 none), chain and
  // chain-matrix index.
  struct SFormRecord {
    int32_t firstBone = 0;
    int32_t subModel[3] = {-1, -1, -1};
    int32_t chain[2] = {-1, -1};
    int32_t chainMatrix[2] = {-1, -1};
  };
  SFormRecord mSwordForm;
  SFormRecord mFistForm;
  static constexpr int kCapsules = COSTUME_CAPSULES;
  uint8_t mCapsuleShape[kCapsules][CNS_COLLISION_SHAPE_BYTES] = {};
  uint8_t mCapsuleEntry[kCapsules][CNS_COLLISION_ENTRY_BYTES] = {};
  FMATRIX mCostumeBase = {};
  float mWarpTime = 0.0f;
  int16_t mWarpAngle = 0;
  FMATRIX mWarpEffectMatrix = {};  // the arrival effect's matrix (bone 1 turned half a turn)
  uint8_t mDataBound = 0;

 private:
  // One form from its form file: kind 0 (sword) or 4 (fists).
  void InitForm(int formNo, int kind, SLoadOne* file, int* nextSubModel);
  // The costume cloth sets of entry 13 into the two costume chains.
  void LoadCostumeCloth(const char* text);
};

// The class record of character type 1 for CPlayer::Create.
extern const SPlayerClass gPlKesrinClass;
