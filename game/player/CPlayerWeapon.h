#pragma once
// The weapon work of an equipped weapon: an actor in work list 5 that follows a bone of its
// player through the weapon's hold table, plays its own motion, drags its trails and effects and
// is drawn only while the player is drawn. The weapon classes derive from it; CPlayer::BuildWeapons
// creates them through gPlayerWeaponCreate, which their code fills.
//
// Weapon ids are one signed byte: 0 to 4, 11, 12 and 14 melee weapons, 5 to 10 guns, 13 a blade
// carried in a gun slot; -1 (255) an empty slot.
#include <cstdint>

#include "game/world/CActor.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"
#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"

class CAfterImage;
class CEffectBase;
class CLightSource;
class CBone;
class CPlayer;
struct SLoadOne;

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

constexpr int PLWP_ID_NUM = 15;
constexpr int PLWP_DRAW_LIST = 4;
constexpr int PLWP_WORK_LIST = 5;
// Hold indexes of a table: most weapons 50, the twin pistols and the staff 55 (costume pose 50),
// the second rival sword 100 (50 more while transformed).
constexpr int PLWP_HOLDS = 50;
constexpr int PLWP_HOLDS_COSTUME = 55;
constexpr int PLWP_HOLDS_MAX = 100;
constexpr uint8_t PLWP_HOLD_CARRIED = 1;

// Per weapon id: the motion banks in which the weapon counts as in hand, the gun flag and the
// shown-when-idle byte.
extern const int32_t PlWpMotionBankA[PLWP_ID_NUM];
extern const int32_t PlWpMotionBankB[PLWP_ID_NUM];
extern const int32_t PlWpGunFlag[PLWP_ID_NUM];
extern const uint8_t PlWpShownIdle[PLWP_ID_NUM][2];

// One part of a hold record: the player bone (from the character's additional table when the flag
// is set), the position and the rotation (Euler radians, X then Y then Z).
struct SPlWpHoldPart {
  uint8_t altBone = 0;
  uint8_t bone = 0;
  FVECTOR position{};
  FVECTOR rotation{};
};

// A hold record: mode -1 not shown (no motion), 0 a static pose, others a motion or a spin (per
// weapon); the motion parameter; one part, or two for the two-part weapons.
struct SPlWpHold {
  int8_t mode = -1;
  uint8_t param = 0;
  SPlWpHoldPart part[2];
};

// The hold table of a weapon class: the compiled records and those of data2/weapon_holds.txt;
// every other index reads the shared empty record (mode -1, zero pose).
struct SPlWpHoldTable {
  const SPlWpHold* records = nullptr;
  int32_t count = 0;  // 50, 55 or 100
};
const SPlWpHoldTable* PlWpGetHoldTable(int weaponClass);
// Forgets the tables read, so that the next look-up reads the file again (tests).
void PlWpResetHoldTables();

class CPlayerWeapon : public CActor {
 public:
  CPlayerWeapon();
  ~CPlayerWeapon() override = default;
  // A weapon ends with its player: a kill request asks nothing more of it.
  void OnKillRequest() override {}

  // Bone `index` of the weapon's skeleton; null without one.
  virtual CBone* GetBone(int index);
  // The launcher's missile (four values of the attack handler).
  virtual void Fire(const float* values) {}
  // A thrown weapon or a shot's recoil; true by default.
  virtual bool Launch(int flag, int16_t yaw, const FVECTOR* position) { return true; }
  // The muzzle effect of a kind 0..3 with its light record.
  virtual void MuzzleEffect(int kind, CLightSource* light) {}
  // The colour effect (the player's draw-effect kinds 0..9) on every drawing object of the weapon;
  // the value is the speed of kind 8.
  virtual void SetColorEffect(int kind, float value);
  // The ordering mode (the player's draw modes) of every drawing object.
  virtual void SetOtMode(int mode);
  // The matrix the weapon publishes (muzzle or blade tip); null without one.
  virtual const FMATRIX* GetTipMatrix();
  virtual void SetPartFlag(int index, int value) {}

  // The player's IActor learns of the damage its weapon gave.
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;

  // ---- The operations the weapon classes share ----
  void ResetHoldFlags();
  // drawn := 0; false for the split player while its split hold is off and for an id that is not
  // among the player's five.
  bool IsEquipped();
  bool IsInHand() const;
  bool IsShown(int holdIndex) const;
  // The record of a hold index; an index outside the table reads the shared empty record (one
  // report per weapon).
  const SPlWpHold* HoldRecord(int holdIndex);
  void BuildHoldMatrix(FMATRIX* out, int holdIndex);
  void BuildHoldMatrix2(FMATRIX* outA, FMATRIX* outB, int holdIndex);
  void BuildHoldMatrixHalf(FMATRIX* out, int holdIndex, int half);
  // The player's hand-state byte when the weapon is in hand, else the carried pose 1.
  int CalcHoldIndex() const;
  // The player bone of a hold part (bone A or B, from the character's additional table when its
  // flag says so); null when the bone does not exist.
  const FMATRIX* PlayerBoneMatrix(int part) const;
  void RequestDraw();
  bool CastsShadow() const;
  // Item n of the weapon's file (load kind 2, type = character type x 15 + the file's weapon id).
  void* FileItem(int item, uint32_t* size = nullptr) const;
  // The effect package of the weapon file's item, registered for the player.
  void LoadEffectPack(int item) const;
  // The main drawing object from items 1 and 0 (the first entry of the draw list). False (reported
  // with the source and line) on failure.
  bool SetupMainDraw(CDraw* draw, const char* source, int line);
  // The drawing object's shadow from a weapon-file item when the main player casts shadows; false
  // (reported) when it cannot be set up.
  bool SetupShadow(CDraw* draw, CDrawShadow* shadow, int item, const char* source, int line);
  // A model of the weapon file on a drawing object; false (reported) on failure.
  bool SetupDraw(CDraw* draw, int modelItem, int textureItem, const char* source, int line);
  // Allocates `count` bones in their own heap frames into the weapon's bone array; false (and the
  // frames taken released) when memory runs out.
  bool AllocBones(CBone** bones, CHeapFrame* frames, int count);
  static void ReleaseBones(CBone** bones, CHeapFrame* frames, int count);
  // A trail renewed, or forgotten when its work is gone. Checked holds: a trail or an effect may
  // end on its own; renewing and ending reach one that is already ending, as long as it is linked.
  static void RenewTrail(const TWorkRef<CAfterImage>& trail);
  static void ForgetGone(TWorkRef<CAfterImage>* trail);
  static void KillTrail(TWorkRef<CAfterImage>* trail);
  // An engine effect (kind, number) that follows the matrix (link mode 0); null when none is made.
  static CEffectBase* SpawnEffect(int kind, int no, const FMATRIX* matrix);
  // Asks a held effect to end (with the end-mode byte when `endFlag`) and forgets it.
  static void KillEffect(CEffectRef* effect, bool endFlag = false);
  static void ForgetGone(CEffectRef* effect);
  // The hand state, its previous value and the motion flags (0x80, 0x40) of the motion table.
  uint8_t HandState() const;
  bool HandStateChanged() const;
  uint8_t MotionFlags() const;

  // Fields after the actor part.
  uint8_t mRotationPending = 0;
  uint8_t mDrawn = 0;
  int8_t mWeaponId = -1;
  uint8_t mVariant = 0;
  uint8_t mBoneA = 0;
  uint8_t mBoneB = 0;
  uint8_t mAltBoneA = 0;
  uint8_t mAltBoneB = 0;
  uint8_t mHoldIndex = 0;
  uint8_t mPrevHoldIndex = 0;
  int8_t mHoldMode = -1;
  uint8_t mMotionParam = 0;
  uint8_t mMotionPlaying = 0;
  uint8_t mShadowOn = 0;
  CPlayer* mpPlayer = nullptr;
  const SPlWpHoldTable* mpHoldTable = nullptr;
  IDraw* mpDrawList[PLWP_DRAW_LIST] = {};
  uint8_t mLastHandState = 0;
  int32_t mFileId = -1;   // the weapon id whose file the weapon reads (the id by default)
  uint8_t mHoldReported = 0;
};

// Creates the weapon work of a class for the player (the id tells variants apart); null when it
// cannot be made.
using PlayerWeaponCreate = CPlayerWeapon* (*)(CPlayer* player, int weaponId);
// The weapon classes' create functions; null while a class is not built.
extern PlayerWeaponCreate gPlayerWeaponCreate[PLWP_CLASS_NUM];

// The common creation of a weapon class T: the work in list 5 and its identity; null without
// memory. The class finishes its own set-up and kills the work when that fails.
template <class T>
T* PlWpCreateWork(CPlayer* player, int id);
void PlWpSetIdentity(CPlayerWeapon* weapon, CPlayer* player, int id, int variant);

template <class T>
T* PlWpCreateWork(CPlayer* player, int id) {
  T* weapon = CWork::Create<T>(PLWP_WORK_LIST, 1);
  if (weapon != nullptr) PlWpSetIdentity(weapon, player, id, 0);
  return weapon;
}

// ---- The stored equipment record (172 bytes of the save and the mission record) ----
constexpr int EQUIP_RECORD_BYTES = 172;
enum : int {
  EQUIP_OFS_WEAPON_ID = 0,     // 5 x u8, 255 empty
  EQUIP_OFS_LEVEL = 8,         // 15 x i32, by weapon id
  EQUIP_OFS_MELEE_SLOT = 68,   // i32
  EQUIP_OFS_GUN_SLOT = 72,     // i32
  EQUIP_OFS_COSTUME = 76,      // u8
  EQUIP_OFS_COSTUME_EXTRA = 77,  // u8
  EQUIP_OFS_HP_MAX = 80,       // f32
  EQUIP_OFS_GAUGE_MAX = 84,    // f32
  EQUIP_OFS_STYLE = 88,        // i32
  EQUIP_OFS_STYLE_LEVEL = 92,  // 6 x i32
  EQUIP_OFS_STYLE_EXP = 116,   // 6 x f32
  EQUIP_OFS_ABILITY = 140,     // 8 x u32
};
constexpr int EQUIP_STYLES = 6;

// The player's equipment: the status record made from the stored equipment record and written
// back into it.
struct SPlayerStatus;
// The new game's equipment of the selected character (system data).
void SetDefaultEquip(uint8_t* stored);
// Fills the status record from the stored equipment record.
void MakeEquipSet(SPlayerStatus* status, const uint8_t* stored);
// Writes the status record back into the stored equipment record (the costume is not written).
void CopyEquipSet(uint8_t* stored, const SPlayerStatus* status);
