#pragma once
// Status parameters (floats of the character's player data) that the input checks, the
// transformation, the style actions and the attack conditions read.
enum : int {
  PL_PARAM_JUMP_HALF_ANGLE = 37,    // degrees: the front sector of a locked-on jump
  PL_PARAM_ENEMY_STEP_COOLDOWN = 38,
  PL_PARAM_FLIGHT_COOLDOWN = 39,
  PL_PARAM_WALL_RUN_DELAY = 40,     // frames Circle is held in the roll before a wall run
  PL_PARAM_WALL_RUN_ANGLE = 41,     // degrees
  PL_PARAM_WALL_AIR_ANGLE = 42,     // degrees: the wall attack in the air
  PL_PARAM_WALL_GROUND_ANGLE = 43,  // degrees: the wall attack on the ground
  PL_PARAM_EXTRA_HEIGHT_5 = 44,     // heights above the floor of extra conditions 5, 6, 7, 11
  PL_PARAM_EXTRA_HEIGHT_6 = 45,
  PL_PARAM_EXTRA_HEIGHT_7 = 46,
  PL_PARAM_EXTRA_HEIGHT_11 = 47,
  PL_PARAM_AIR_SHOTS = 75,
  PL_PARAM_CHARGE_RATE_A = 96,      // frames of the transformation charge display's steps
  PL_PARAM_CHARGE_RATE_B = 97,
  PL_PARAM_TIME_CONTROL_COOLDOWN = 98,
  PL_PARAM_SPLIT_COOLDOWN = 99,
  PL_PARAM_SWITCH_COOLDOWN = 100,
  PL_PARAM_FORM_SWITCH_COOLDOWN = 101,
  PL_PARAM_TIME_CONTROL_SPEED = 102,
  PL_PARAM_TRANSFORM_COOLDOWN = 124,
};
