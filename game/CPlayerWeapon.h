#pragma once
// The weapon work of an equipped weapon: an actor in work list 5 that follows a bone of its
// player. The weapon classes derive from it; CPlayer::BuildWeapons creates them through
// gPlayerWeaponCreate, which their code fills.
#include <cstdint>

#include "game/CActor.h"
#include "low/Vu0.h"

class CBone;
class CPlayer;

// The weapon classes.
enum : int {
  PLWP_SWORD = 0,
  PLWP_NUNCHAKU,
  PLWP_2SWORD,
  PLWP_GUITAR,
  PLWP_FIGHT,
  PLWP_NEWKESRIN_SWORD,
  PLWP_KESRIN_SWORD,
  PLWP_GUN,
  PLWP_SHOTGUN,
  PLWP_LASER,
  PLWP_RIFLE,
  PLWP_VEXAGUN,
  PLWP_SUNDERBLADE,
  PLWP_ORYN_SWORD,
  PLWP_CLASS_NUM,
};

class CPlayerWeapon : public CActor {
 public:
  // Bone `index` of the weapon's skeleton; null without one.
  virtual CBone* GetBone(int index);
  // The colour effect (the player's draw-effect kinds) on every drawing object of the weapon.
  virtual void SetColorEffect(int kind, uint32_t value);
  // The ordering mode (the player's draw modes) of every drawing object.
  virtual void SetOtMode(int mode);
  // The matrix the weapon publishes (muzzle or blade tip); null without one.
  virtual const FMATRIX* GetTipMatrix();

  int8_t mWeaponId = -1;
  CPlayer* mpPlayer = nullptr;
};

// Creates the weapon work of a class for the player (the id tells variants apart); null when it
// cannot be made.
using PlayerWeaponCreate = CPlayerWeapon* (*)(CPlayer* player, int weaponId);
// The weapon classes' create functions; null while a class is not built.
extern PlayerWeaponCreate gPlayerWeaponCreate[PLWP_CLASS_NUM];

// The player's equipment: the status record made from the stored equipment record (172 bytes, the
// mission record's and the system data's) and written back into it.
struct SPlayerStatus;
// Fills the status record from the stored equipment record.
void MakeEquipSet(SPlayerStatus* status, const uint8_t* stored);
// Writes the status record back into the stored equipment record (the costume is not written).
void CopyEquipSet(uint8_t* stored, const SPlayerStatus* status);
