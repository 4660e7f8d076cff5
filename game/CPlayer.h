#pragma once
// The player actor.
#include <cstddef>
#include <cstdint>

#include "low/Vu0.h"

class CGameW;
class CLockOnTarget;
class CStylishCount;
class IActor;

// Player slots of the game context.
constexpr int PL_MAIN = 0;
constexpr int PL_GLOBALPTR_NUM = 2;

constexpr int PL_WEAPON_SLOTS = 5;
constexpr int PL_ABILITY_WORDS = 8;
// The action of the death and its step once the player has fallen.
constexpr int PL_ACTION_DEATH = 45;
constexpr int PL_DEATH_FALLEN_STEP = 2;

// The status record: the equipment and state a player is set up from and writes back.
struct SPlayerStatus {
  uint8_t weaponId[PL_WEAPON_SLOTS];     // 0: slots 0, 1 melee; 2..4 guns; 255 empty
  int32_t weaponLevel[PL_WEAPON_SLOTS];  // 8
  int32_t meleeSlot;                     // 28
  int32_t gunSlot;                       // 32
  uint8_t weaponInHand;                  // 36: the melee weapon's id
  int32_t formKind;                      // 40
  int32_t transformed;                   // 44
  int32_t mode;                          // 48: 2 and 3 are written back as 0
  uint8_t costume;                       // 52
  uint8_t costumeExtra;                  // 53: 0 cannot transform; 1 the alternative sword file
  int32_t style;                         // 56
  int32_t styleLevel;                    // 60
  uint32_t ability[PL_ABILITY_WORDS];    // 64: a cleared bit is a move not yet learned
  float styleExp;                        // 96
  float hp;                              // 100
  float hpMax;                           // 104
  float dtGauge;                         // 108
  float dtGaugeMax;                      // 112
  float styleSum;                        // 116: the style counter's weighted sum and weight
  float styleWeight;                     // 120
  int32_t extra;                         // 124
  int32_t reserved;                      // 128
};
static_assert(sizeof(SPlayerStatus) == 132);
static_assert(offsetof(SPlayerStatus, meleeSlot) == 28 && offsetof(SPlayerStatus, costume) == 52);
static_assert(offsetof(SPlayerStatus, ability) == 64 && offsetof(SPlayerStatus, styleSum) == 116);

class CPlayer {
 public:
  // Builds character type 0..3 into work list 5; null when it cannot be made.
  static CPlayer* Create(int type, uint8_t splitFlag, int playerNo);
  void Setup(SPlayerStatus* status);
  // Writes the player's equipment and state back into a status record.
  void CopyStatusTo(SPlayerStatus* status);
  // Asks the weapon works and the player to end.
  void Destroy();
  // True before the first running frame; afterwards while the position lies inside the stage's
  // collision grid widened by 1000.
  bool IsInStage();
  // The player data block of the room's stage package (item 7).
  void SetStageData(const void* block);
  // Kind 1: the continue's recovery.
  void SetActionRecover(int kind);
  // The continue from the restart point: the player's state for the next room.
  void ResetForRetry();
  void SetShadowMode(int mode);
  // 0 shown, 1 hidden by an event (its effects too).
  void SetEventHidden(int hidden);
  // The player work runs (neither set up nor ending).
  bool IsRunning() const;
  int GetActionId() const;
  uint8_t GetActionStep() const;
  // 1 while the player's time control slows the world (the sound engine lowers its sounds).
  uint8_t GetTimeControlHold() const;
  // Stores the player's state into the mission data.
  void StoreMissionData(CGameW* gameW);
  // The player as an actor: its position, kind and the target of notifications.
  IActor* GetActor();
  // The first bone of the current form in the player's bone table (0, 24 or 48), and the
  // world matrix of a bone of the current form.
  int GetBoneTop();
  const FMATRIX* GetBoneMatrix(int index);
  // The hold flag: 1 blocks gauges, interaction and the time control.
  uint8_t GetHoldFlag() const;
  // The kind of the current action.
  int GetActionKind() const;
  CStylishCount* GetStylishCount();

  // Places the player (yaw in radians) and restarts its step machine; start kind 0 normal,
  // 1 transformed, 2 appear.
  void SetStartPosition(const FVECTOR* position, float yaw, int startKind);
  // Places the player with a 16-bit yaw in a pose kind.
  void SetPose(const FVECTOR* position, int16_t yaw, int pose);
  // The yaw in radians and the world matrix.
  float GetYaw() const;
  const FMATRIX* GetWorldMatrix();
  void AddStyleExp(float exp);
  // The interact button was pressed and not yet used this frame; UseInteract consumes it.
  bool IsInteractPressed();
  void UseInteract();
  // A weapon found: the slot is filled.
  void SetNewWeapon(int slot);
  int GetCharType() const;
  int GetPlayerNo() const;
  // The status bits.
  uint32_t GetStatus() const;
  // 3: the main player's input is replayed to the split player.
  void SetMode(int mode);
  // The index of the event area the player stands in.
  void SetEventAreaNo(int area);
  // The current form (0 normal, 1 and 2 transformed) and the transformed flag.
  int GetCurrentForm() const;
  uint8_t GetTransformedFlag() const;

  // The logical lock-on button is held.
  bool IsLockOnHeld() const;
  // The filled multi-lock slots (0 to 10), and the target holding a slot with its position (null
  // when the slot holds none).
  int CountMultiLock();
  CLockOnTarget* GetMultiTarget(int slot, FVECTOR* position);

  // What the head-up display reads of the live player.
  float mDreadfire = 0.0f;          // transformation gauge
  float mDreadfireMax = 0.0f;
  float mDreadfireCharge = 0.0f;    // not 0 while the transformation button charges the gauge
  uint8_t mChargeCount = 0;
  int32_t mStyle = 0;               // 0..5
  int32_t mStyleLevel = 0;          // 0..2
  float mStyleExp = 0.0f;
  uint8_t mStyleAction = 0;         // the style's action is ready
  uint8_t mStyleAction2 = 0;        // the second style action runs, in its stage
  uint8_t mStyleAction2Stage = 0;
  uint8_t mStyleChargeStage = 0;    // 0..6
};

// The style experience that ends a level of a style.
float GetStyleNextExp(int style, int level);

// The current player actor of the game context; may be null.
CPlayer* GameGetPlayer();

// The data sets of a character through the load control, and its style's motions.
void RequestPlayerData(int type, const SPlayerStatus* status);
void RequestStyleData(int type, const SPlayerStatus* status);
// The character type 1 data that room 421 loads beside the player's.
void ReleaseKesrinData();
