/*
 * Keeps one shared table of bytes that the setters write and the query reads. A setter given a bad
 * index reports it and leaves the table alone, while the query answers false without a report.
 * Values last until a setter or the reset overwrites them.
 */
#include "game/chara/CPl000Shl0e.h"

#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPl000Shl0e";
uint8_t gOrbFireFlag[PL000_ORB_PLAYERS][PL000_ORB_ORDERS] = {};

bool ValidPlayer(int playerNo) {
  return KernelAssertMsg(playerNo >= 0 && playerNo < PL000_ORB_PLAYERS, "playerNo", "orb flag player out of range",
                         SOURCE, __LINE__);
}

bool ValidOrder(int order) {
  return KernelAssertMsg(order >= 0 && order < PL000_ORB_ORDERS, "order", "orb order out of range", SOURCE,
                         __LINE__);
}

}  // namespace

void CPl000Shl0e::SetAllFlags(int playerNo, uint8_t value) {
  if (!ValidPlayer(playerNo)) return;
  for (uint8_t& flag : gOrbFireFlag[playerNo]) flag = value;
}

void CPl000Shl0e::SetFlag(int playerNo, int order, uint8_t value) {
  // The player is checked first and the test stops there, so a call with both numbers bad reports
  // only the player.
  if (!ValidPlayer(playerNo) || !ValidOrder(order)) return;
  gOrbFireFlag[playerNo][order] = value;
}

bool CPl000Shl0e::IsFlagRaised(int playerNo, int order) {
  if (playerNo < 0 || playerNo >= PL000_ORB_PLAYERS || order < 0 || order >= PL000_ORB_ORDERS) return false;
  return gOrbFireFlag[playerNo][order] != 0;
}

void CPl000Shl0e::ResetFlags() {
  for (auto& row : gOrbFireFlag) {
    for (uint8_t& flag : row) flag = 0;
  }
}
