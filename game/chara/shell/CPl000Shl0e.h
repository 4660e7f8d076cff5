#pragma once
// The queued orbs of the Guitar volley and their fire-flag table: ten bytes per player number
// (0 the main player, 1 the split copy); byte [player][order] non-zero lets the orb of that
// queue order fire. The attack handlers clear their player's row before the first orb and raise
// bytes to fire; the orbs only read it.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

constexpr int PL000_ORB_PLAYERS = 2;
constexpr int PL000_ORB_ORDERS = 10;

// An orb hovers at the point of its queue order beside the player of its player number until
// its flag is raised, waits 13 frames per order and flies off toward the player's lock-on target
// (or straight ahead, or anywhere with the spread flag), bursting on a touch.
class CPl000Shl0e : public CPl000ShlBase {
 public:
  static constexpr float kHoverTime = 7.0f;
  static constexpr float kAimDistance = 600.0f;
  static constexpr float kRange = 600.0f;
  static constexpr float kLife = 100.0f;

  // An orb of the order (0..9; another is reported and not made) for the player number; the
  // bone matrix is kept, not read. Null for a null owner or a full heap.
  static CPl000Shl0e* Create(CPlayer* owner, const FMATRIX* bone, int16_t yaw, uint8_t order, uint8_t playerNo,
                             uint8_t spread);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  CEffectRef mEffect;
  uint8_t mArmed = 0;
  uint8_t mSpread = 0;
  uint8_t mOrder = 0;
  uint8_t mMoving = 0;
  uint8_t mPlayerNo = 0;
  uint8_t mSubPhase = 0;
  const FMATRIX* mpBone = nullptr;
  FVECTOR mAnchor{};
  FVECTOR mDirection{};
  float mV = 0.0f;
  float mLife = 0.0f;
  float mHoverTimer = 0.0f;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};

  // ---- The fire-flag table ----
  // Every byte of a player's row; a player number outside 0..1 is reported and ignored.
  static void SetAllFlags(int playerNo, uint8_t value);
  // One byte; an order outside 0..9 is reported and ignored.
  static void SetFlag(int playerNo, int order, uint8_t value);
  // False outside the table.
  static bool IsFlagRaised(int playerNo, int order);
  // Both rows cleared (a new room).
  static void ResetFlags();

 private:
  // The player of the orb's number in the game context; null without one.
  CPlayer* Holder() const;
  FVECTOR HoverPoint(const CPlayer* holder) const;
  void Hover(CPlayer* holder);
  void Launch(CPlayer* holder);
  void Burst();
};
