// The sound clip.
#include "high/demo/CSoundClip.h"

#include "low/CriAdx.h"

bool CSoundClip::Start() {
  // A refusal here leaves the paused streams as they were.
  if (!ScaleUsable()) return false;
  gCriAdx.PauseAll(0);
  return true;
}
