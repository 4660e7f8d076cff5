#pragma once
// The part of a character's player data that the lock-on, the damage reactions and the guard
// read. Each character gives its block (CPlayer::mpReactData); the values come with its data.
// Times are frames, speeds units per frame, angles degrees.

struct SLockOnSearch {
  float range;
  float halfAngle;
};

// By the knock-away launch: reaction kinds 0..2, 3, 4, and 5 and above.
constexpr int PL_LAUNCH_KINDS = 4;
// Guard outcomes that award points and gauge: late (0), late against a heavy reaction (1), just
// (3) and normal (4), in that order.
constexpr int PL_GUARD_AWARDS = 4;

struct SPlayerLaunch {
  float vy;        // vertical launch velocity
  float gravity;   // its acceleration
  float speed;     // ground speed along the hit yaw
  float friction;  // the horizontal speed is multiplied by it on landing
};

struct SPlayerReactData {
  SLockOnSearch lockOn[3];
  // By style level 0..2.
  float releaseWindow[3][3];
  float justWindow[3];
  float normalWindow[3];
  float guardStageLimit[3];
  // Guard-gauge gain per damage of outcomes 1, 3 and 4 (outcome 0 gains the damage itself).
  float guardRateHeavy;
  float guardRateJust;
  float guardRateNormal;
  float guardPoints[PL_GUARD_AWARDS];
  float guardMemoryTime[PL_GUARD_AWARDS];
  float guardDtValue[PL_GUARD_AWARDS];
  float holdGuardDivisor;  // vitality gained per absorbed damage: damage / divisor
  float guardInvulTime;
  float airGuardAdjust;    // the air-guard hold's change of the ground speed per frame
  SPlayerLaunch launch[PL_LAUNCH_KINDS];
  SPlayerLaunch held;      // thrown by enemy 43
  float heldTime;          // before the throw
  SPlayerLaunch fall;      // the fall reaction (friction unused)
};
