#pragma once
// The thrown copy of a twin-blade fighter's blade: it flies off, sticks and returns to the hand by
// the owner's shell signal.
class CEm026;
class CNonPlayer;

class CEm026Shl00 {
 public:
  // The blade of hand `side` (0 first, 1 second) from the owner's items; null when it cannot be made.
  static CNonPlayer* Create(CEm026* owner, int side);
};
