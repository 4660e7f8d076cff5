#pragma once
// The gallery screen: the movies to replay.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDGallery : public CUIDMenuScreen {
 public:
  // The screen's file and its previous choice (the two 16-bit parts packed high and low); null
  // when it cannot be made.
  static CUIDGallery* Create(SLoadOne* file, int32_t previousChoice);

  int16_t mChoice[2] = {0, 0};  // the high and the low part of the choice
  int32_t mMovie = -1;          // the movie to play, -1 none
};
