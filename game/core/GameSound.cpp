/*
 * Turns a menu sound kind into a system-bank effect; others stay silent.
 */
#include "game/core/GameSound.h"

#include "mw/MSE/MseGrm.h"

void PlayMenuSe(int kind) {
  if (kind == 0) {
    gMseGrm.PlaySe(SND_BANK_SYSTEM, 2, 64, 0);
  } else if (kind == 1) {
    gMseGrm.PlaySe(SND_BANK_SYSTEM, 4, 64, 0);
  }
}
