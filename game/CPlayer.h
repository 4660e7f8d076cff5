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
  // The current form (0 normal, 1 and 2 transformed) and the transformed flag.
  int GetCurrentForm() const;
  uint8_t GetTransformedFlag() const;
};

// The current player actor of the game context; may be null.
CPlayer* GameGetPlayer();
