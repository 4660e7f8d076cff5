#pragma once
// The data sets a character needs, requested through the load control before the player is
// built: the main package, the weapons, the forms and the motion files.
#include <cstdint>

#include "game/player/SPlayerStatus.h"

// One load request of a player data set.
enum : uint8_t {
  PL_REQ_MAIN = 0,    // (type, variant)
  PL_REQ_WEAPON = 1,  // (type, weapon, mode)
  PL_REQ_FORM = 2,    // (type, form)
  PL_REQ_MOTION = 3,  // (type, motion file)
};
struct SPlayerDataRequest {
  uint8_t what;
  int8_t type;
  int8_t a;
  int8_t b;
};
constexpr int PL_DATA_REQUESTS_MAX = 24;

// The data sets of a character through the load control.
void RequestPlayerData(int type, const SPlayerStatus* status);
// The requests of RequestPlayerData in order; the count.
int PlanPlayerData(int type, const SPlayerStatus* status, SPlayerDataRequest* out);
bool IsKesrinDataLoaded(int type);
void ReleaseKesrinData();
void RequestStyleData(int type, const SPlayerStatus* status);
// The motion files 13..26 that RequestStyleData wants (bit n for file n).
uint32_t PlanStyleData(int type, const SPlayerStatus* status);
