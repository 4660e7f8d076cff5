#pragma once
// The player actor.
#include <cstdint>

#include "low/Vu0.h"

class CGameW;
class CLockOnTarget;
class CStylishCount;
class IActor;

// Player slots of the game context.
constexpr int PL_MAIN = 0;
constexpr int PL_GLOBALPTR_NUM = 2;

class CPlayer {
 public:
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
