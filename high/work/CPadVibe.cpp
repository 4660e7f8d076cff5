/*
 * Passes motor requests to CPad while gConfigData.vibration is 1 and remembers the number of the
 * last one passed on. RequestType looks up a row of kPresets and goes through Request, so presets
 * obey the same option check. A refused request leaves gLastRequest as it was.
 */
#include "high/work/CPadVibe.h"

#include "low/CPad.h"
#include "low/KernelCConfigData.h"

namespace {

struct Preset {
  int port;
  int smallMotor;
  int largeMotor;
  int frames;
  int requestNo;
};

// Each row's requestNo equals its index; type 4 asks for small motor 1 and large motor 50 for 3
// frames.
constexpr Preset kPresets[PAD_VIBE_PRESETS] = {
    {0, 0, 0, 0, 0},     {0, 1, 0, 3, 1},     {0, 1, 0, 5, 2},    {0, 0, 0, 0, 3},
    {0, 1, 50, 3, 4},    {0, 1, 50, 5, 5},    {0, 1, 100, 3, 6},  {0, 1, 100, 5, 7},
    {0, 1, 150, 3, 8},   {0, 1, 150, 5, 9},   {0, 1, 200, 3, 10}, {0, 1, 200, 5, 11},
    {0, 0, 0, 0, 12},    {0, 0, 0, 0, 13},    {0, 0, 0, 0, 14},   {0, 0, 0, 0, 15},
};

int gLastRequest = 0;

}  // namespace

bool CPadVibe::Request(int port, int smallMotor, int largeMotor, int frames, int requestNo) {
  if (gConfigData.vibration != 1) {
    return false;
  }
  CPad::SetActuator(port, smallMotor, largeMotor, frames);
  gLastRequest = requestNo;
  return true;
}

bool CPadVibe::RequestType(int type) {
  // Only 0..15 name a preset; a negative type must not index the table either.
  if (type < 0 || type >= PAD_VIBE_PRESETS) {
    return false;
  }
  const Preset& p = kPresets[type];
  return Request(p.port, p.smallMotor, p.largeMotor, p.frames, p.requestNo);
}

int CPadVibe::GetLastRequest() { return gLastRequest; }
