#pragma once
// The queued orbs of the Guitar volley and their fire-flag table: ten bytes per player number
// (0 the main player, 1 the split copy); byte [player][order] non-zero lets the orb of that
// queue order fire. The attack handlers clear their player's row before the first orb and raise
// bytes to fire; the orbs only read it.
#include <cstdint>

constexpr int PL000_ORB_PLAYERS = 2;
constexpr int PL000_ORB_ORDERS = 10;

class CPl000Shl0e {
 public:
  // Every byte of a player's row; a player number outside 0..1 is reported and ignored.
  static void SetAllFlags(int playerNo, uint8_t value);
  // One byte; an order outside 0..9 is reported and ignored.
  static void SetFlag(int playerNo, int order, uint8_t value);
  // False outside the table.
  static bool IsFlagRaised(int playerNo, int order);
  // Both rows cleared (a new room).
  static void ResetFlags();
};
