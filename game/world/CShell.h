#pragma once
// The shell bases: short-lived actors that a player, an enemy or a gimmick launches or spawns
// (bullets, thrown weapons, missiles, falling rocks, sub-objects that follow their owner).
// CShell is an actor (CShell2, in game/enemy/CShell2.h, is an enemy as well, so that it can be
// targeted and take damage). Both carry one movement block and the routines the derived shells
// call from their Move: constant-speed flight with homing, accelerated flight with horizontal
// homing, the homing test, the distance to a target and the vertical acceleration of a
// ballistic arc. The bases never move a shell by themselves.
#include <cstdint>

#include "game/world/CActor.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

// Movement parameters, kept by the derived shells in static tables.
struct SShellMoveParam {
  float speed;
  float valueA;           // only stored
  float gravity;          // the vertical acceleration
  float homingTime;
  float homingInterval;   // the first turn comes one interval after the load
  int16_t maxTurn;        // largest turn of one homing step, 16-bit angle
  float reach;            // homing ends nearer than this
  int32_t extra;          // only stored
};

// Flags of the moves.
enum : uint32_t {
  SHELL_MOVE_POSITION = 1,  // advance the position by velocity x step
  SHELL_MOVE_VELOCITY = 2,  // scale the velocity to the speed, or add the acceleration
  SHELL_MOVE_FLY = 3,
};

// Results of CheckHoming.
enum : int32_t {
  SHELL_HOMING_ON = 0,
  SHELL_HOMING_REACHED = 1,   // or homing off
  SHELL_HOMING_TIMED_OUT = -1,
};

// The movement block of both bases.
struct SShellMove {
  FVECTOR velocity{};       // direction x speed between frames
  FVECTOR acceleration{};   // added to the velocity by the accelerated move
  float speed = 0.0f;
  float valueA = 0.0f;
  float gravity = 0.0f;     // vertical acceleration; CalcArcGravity overwrites it
  float homingTime = 0.0f;  // while positive the shell may still home
  float homingInterval = 0.0f;
  float homingTimer = 0.0f;
  int16_t maxTurn = 0;
  float reach = 0.0f;
  int32_t extra = 0;
  uint8_t homing = 1;       // 1: homing on

  void SetParam(const SShellMoveParam* param);
  // The turn of a re-aim is the smaller of the maximum turn and the angle to the target, times
  // the step when scaleTurn is set.
  void MoveConstSpeed(FVECTOR* position, const FVECTOR* target, uint32_t flags, float step, bool scaleTurn);
  void MoveAccel(FVECTOR* position, const FVECTOR* target, uint32_t flags, float step);
  int32_t CheckHoming(const FVECTOR* position, const FVECTOR* target);
  void HomingTurn(const FVECTOR* position, const FVECTOR* target, float turnScale);
  void HomingTurnXZ(const FVECTOR* position, const FVECTOR* target, float step);
};

class CShell : public CActor {
 public:
  CShell() = default;
  ~CShell() override = default;

  // The shell's end: the child work (when it has one) is asked to go first, then the shell.
  bool KillWithChild();

  void SetMoveParam(const SShellMoveParam* param) { mMove.SetParam(param); }
  // Constant-speed flight: the timers run, the shell re-aims when the homing timer runs out
  // (otherwise its direction is made unit), then by the flags the velocity gets the speed and the
  // position moves.
  void MoveConstSpeed(const FVECTOR* target, uint32_t flags, float step);
  // Accelerated flight with horizontal homing; the velocity's length is the shell's speed.
  void MoveAccel(const FVECTOR* target, uint32_t flags, float step);
  // SHELL_HOMING_REACHED when homing is off or has just ended at the target,
  // SHELL_HOMING_TIMED_OUT when it has just run out of time, else SHELL_HOMING_ON.
  int32_t CheckHoming(const FVECTOR* target) { return mMove.CheckHoming(&mPos, target); }
  float GetTargetDist(const FVECTOR* target) const;
  // The vertical acceleration that takes a flight at the current velocity from the start to the
  // target's height when it has covered the horizontal distance; returns the flight time in
  // frames. Without horizontal speed or distance: 0, acceleration unchanged.
  float CalcArcGravity(const FVECTOR* target, const FVECTOR* start);
  void HomingTurn(const FVECTOR* target, float step) { mMove.HomingTurn(&mPos, target, step); }
  void HomingTurnXZ(const FVECTOR* target, float step) { mMove.HomingTurnXZ(&mPos, target, step); }

  // A dependent work (a trail, an effect) that ends with the shell: a checked reference, since the
  // child may end on its own first.
  CWorkRef mChild;
  // The followed owner, for shells that follow one: a checked reference, so that a shell that
  // outlives its owner finds it gone and never reads its memory.
  TWorkRef<CActor> mOwnerActor;
  SShellMove mMove;
};
