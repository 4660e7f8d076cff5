#pragma once
// The player actor.
#include <cstdint>

#include "low/Vu0.h"

class CGameW;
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

  // ---- what the cameras and the effect works read and ask of the player ----
  // The lock-on button is held; the locked target's position (false without one).
  bool IsLockOnHeld();
  bool GetLockOnPos(FVECTOR* out);
  // Shadow mode 0..3.
  void SetShadowMode(int mode);
  // The stick keeps its old camera reference across a camera cut.
  void HoldInputYaw();
  bool IsSplitPlayer() const;
  // 1 while the split player runs beside the main player.
  uint8_t GetSplitFlag() const;
  // The transformed player's hover request.
  int GetHoverRequest() const;
  // The persistent state flags: bit 1 (0x2) in the air, bit 2 (0x4) see EfcFootStep.
  uint32_t GetStateFlags() const;
  int GetActionId() const;
  int GetAttackId() const;
  const FVECTOR* GetVelocity() const;
  int16_t GetTargetYaw() const;
  // 0 hidden and idle, 1 normal, 2 late ordering layer.
  int GetDrawMode() const;
  // 0 shown, 1 hidden by an event, 2 its effects removed.
  int GetEventHidden() const;
  int GetCostume() const;
  uint8_t IsCostumeSpecial() const;
  // The current style 0..5, -1 none.
  int GetStyle() const;
  // The attribute and height of the ground under the player.
  int GetGroundAttribute() const;
  float GetGroundHeight() const;
};

// The current player actor of the game context; may be null.
CPlayer* GameGetPlayer();
