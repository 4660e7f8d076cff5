// The cutscene player.
#include "high/CDemo.h"

// Scans mTrack linearly; the result points into that array and lives with the player.
CTrack* CDemo::FindTrack(int type, int number) {
  for (CTrack& track : mTrack) {
    if (track.mStat == STAT_NOTUSE || track.mType != type) continue;
    if (number == -1 || track.mNumber == number) return &track;
  }
  return nullptr;
}
