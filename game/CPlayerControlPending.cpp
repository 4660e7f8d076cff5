#include "game/CPlayer.h"
#include "low/KernelStep.h"

// ---- The continue ----

// not built yet
void CPlayer::ResetForRetry() { KernelStep("CPlayer::ResetForRetry"); }
