#pragma once
// What the player's parts and the characters share beside the class: the player's limits, the
// action ids, state flags and action attribute bits, the form's status block, the per-frame pad
// record and the command tables.
#include <cstdint>

#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"

// Player slots of the game context.
constexpr int PL_MAIN = 0;
constexpr int PL_GLOBALPTR_NUM = 2;

constexpr int PL_TYPE_NUM = 4;
constexpr int PL_FORM_NUM = 3;
constexpr int PL_MELEE_SLOTS = 2;       // slots 0 and 1; 2 to 4 are guns
constexpr int PL_BONE_TABLE = 96;       // 24 per form, then 24 of the shared motion
constexpr int PL_FORM_BONES = 24;
constexpr int PL_SHARED_BONE_TOP = 72;
constexpr int PL_BONE_FRAME_MAX = 209;
constexpr int PL_MOTION_BANK_NUM = 34;  // bank 33 holds the room's own player motions
constexpr int PL_ACTION_NUM = 48;
constexpr int PL_COMMAND_NUM = 58;
constexpr int PL_SLOT_STATES = 16;
constexpr int PL_STATUS_PARAM_MAX = 209;  // the last status parameter entry
constexpr int PL_WORK_LIST = 5;
constexpr uint8_t PL_WEAPON_EMPTY = 255;
constexpr int32_t PL_WEAPON_STATE_NONE = 4;
constexpr int PL_DELAY_LV_NUM = 3;
constexpr int PL_KEY_BUFFER_FRAMES = 60;

// The bones of the characters' own two bone tables, by character type.
constexpr int PL_CHAR_BONES[PL_TYPE_NUM][2] = {{72, 39}, {74, 39}, {26, 0}, {74, 39}};

// Action ids.
enum : int32_t {
  eActNone = 0,
  eActNeutral,
  eActRunStart,
  eActRun,
  eActStop,
  eActJump,
  eActJumpRise,
  eActAirJump,
  eActLand,
  eActAirborne,
  eActGunStance,
  eActLockOnStart,
  eActGunWalk,
  eActGunMove,
  eActGunStop,
  eActSideJump,
  eActSideJumpMove,
  eActAttack,
  eActCharacter,
  eActGuard,
  eActGuardHit,
  eActKnockBack,
  eActRoll,
  eActAirRoll,
  eActDash,
  eActTimeControl,
  eActSplit,
  eActVanishTarget,
  eActVanishUp,
  eActVanishDown,
  eActNotify,
  eActWallRun,
  eActWallKick,
  eActEnemyStep,
  eActRide,
  eActRideJump,
  eActTransform,
  eActHoverIdle,
  eActHoverMove,
  eActHoverAim,
  eActHoverStart,
  eActLaunch,
  eActWallChange,
  eActRecover,
  eActDown,
  eActDeath,
  eActCaught,
  eActAppear,
};

// State flags.
enum : uint32_t {
  PL_STATE_GROUND = 0x1,
  PL_STATE_AIR = 0x2,
  PL_STATE_CHAINED = 0x10000,   // the last attack was a chained attack
  PL_STATE_GUN_MOVE = 0x20000,
  PL_STATE_GUARDING = 0x40000,  // guard input blocked
  PL_STATE_GROUND_MOVE = 0x80000,
  PL_STATE_HOVER = 0x100000,
};

// Action attribute bits.
enum : uint32_t {
  PL_ATTR_PRESS_DOWN = 0x1,      // pressed 10 down each frame (outside mode 2)
  PL_ATTR_RUN = 0x2,
  PL_ATTR_JUMP = 0x8,
  PL_ATTR_FOOT_PLACEMENT = 0x1000,
  PL_ATTR_KEEP_RETURNED = 0x10000,  // a weapon back from a throw (state 3) stays so
  PL_ATTR_CHARACTER_REACTS = 0x1000000,
};


// The status block of the current form (damage and gauge rates of the situation). Its first
// three floats are what the damage calculation reads: the maximum vitality and both gauge maxima.
struct SPlayerStatusBlock {
  SDamageCalcParam calc;  // 0
  SDamageRates rates;     // 12: the damage object's rates
  uint8_t ignore[2];      // 52: by the hit type, non-zero ignores it
  uint8_t rest[30];       // 54
};
static_assert(sizeof(SPlayerStatusBlock) == 84);

// The pad state of a frame as the input checks read it; the split player replays these records.
struct SPlayerInput {
  uint16_t mPadOn;        // held
  uint16_t mPadOld;       // held in the previous frame
  uint16_t mPadTrg;       // newly pressed
  uint16_t mPadRel;       // released
  uint16_t mStickAngle[2];  // right (0) and left (1) stick angles: 0 pulled down, 0x4000 right
  uint16_t mStickPower[2];  // deflections 0..127
  uint16_t mFaceToCamera;   // the player's yaw less the camera yaw
};
static_assert(sizeof(SPlayerInput) == 18);

// The matching state of one command.
struct SCommandWork {
  uint8_t step;
  uint8_t result;  // 0 none, 1 on while held, 2 fire once
  uint8_t hold;
  uint8_t window;
  uint8_t presses;
  uint8_t flags;   // bit 0 charged
  float timer;     // frames, by the time rate
};

// One step of a command pattern.
struct SCommandStep {
  uint16_t flags;   // kind 0x1 button, 0x2 stick, 0x4 charge, 0x8 rapid; 0x8000 pressed, 0x4000 released, 0x2000 held
  uint16_t button;  // logical button
  uint16_t value;   // stick: direction code (bits 0xF0); rapid: the longest gap in frames
  uint16_t threshold;  // charge: frames; rapid: presses
  uint8_t window;   // frames allowed for the next step
};

struct SCommandData {
  uint16_t steps;      // 1 or 2; 0 is skipped
  uint16_t condition;  // 0..3
  uint32_t holdFrames;
  const SCommandStep* pattern;
};

extern const SCommandData CommandDataTbl[PL_COMMAND_NUM];

// Per action: {kind, upper-body state}, and {attribute word, state flags}.
extern const uint32_t PlayerActionTbl[PL_ACTION_NUM][2];
extern const uint32_t PlayerActionAttrTbl[PL_ACTION_NUM][2];
