#pragma once
// Player character type 3: what the player framework and the weapons ask of it.
#include <cstdint>

class CPlayer;

class CPlNewKesrin {
 public:
  // A summoned sword for a command (50, 51 or 52) when the character's cooldown allows; true when
  // one left.
  static bool FireShell(CPlayer* player, int command);
  // Raises the sword ring (costs 2000 of the gauge); false without the gauge.
  static bool RaiseSwordRing(CPlayer* player);
  // Sends the ring's swords out in pattern 0, 1 or 2.
  static bool LaunchSwordRing(CPlayer* player, int pattern);
  // The character's form hook after a form change.
  static void OnFormChange(CPlayer* player);
  // A summoned sword is up (the condition of some attacks).
  static bool HasSummonedSword(const CPlayer* player);
  // The sword-effect byte: 1 while the extra sword's glow should run.
  static uint8_t GetSwordEffect(const CPlayer* player);
};
