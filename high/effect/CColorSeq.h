#pragma once
// Colour sequences: the vertex colours of a quad-like primitive fade through up to four colour
// points, each over its own duration, optionally looping. The owner copies the four output
// colours into its vertices after each update.
//
// Sequence data (in the effect data, little-endian):
//   20k (k = 0..3)  i16  duration of point k (owner's time units; 0 halts the sequence there)
//   20k + 4         4 x (u8 r, g, b, a)  the point's four vertex colours
//   80              u8   valid (0: not played)
//   81              u8   loop (1: start again after the last transition)
//   82              i8   reference-vertex mode: 0 one colour, 1 two, 2 four
#include <cstdint>

constexpr int COLSEQ_POINT_NUM = 4;
constexpr int COLSEQ_DATA_SIZE = 83;
enum : int { CSRV_ONE = 0, CSRV_TWO = 1, CSRV_FOUR = 2, CSRV_NUM = 3 };

class CColorSeq {
 public:
  // Binds the data and starts at point 0 with its duration.
  void Start(const uint8_t* data);
  // Plays the sequence for vertex count n over the step; returns the finished flag.
  uint8_t Update(int n, float step);
  // Writes the outputs between two points at rate 0..1 for the first min(n, count) vertex colours,
  // then copies them to the others of the reference-vertex mode's count (1, 2 or 4).
  void Interpolate(int from, int to, float rate, int n, int count);

  uint8_t mColor[4][4] = {};  // r, g, b, a of each output
  uint8_t mFinished = 0;
  uint8_t mVtxColSeqIdx = 0;
  float mTimer = 0.0f;         // time left in the current point
  const uint8_t* mpVtxColSeq = nullptr;
};
