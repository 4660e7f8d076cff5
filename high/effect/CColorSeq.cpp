/*
 * Plays a four-point colour sequence straight from its data bytes, which the caller must keep
 * alive. Start binds the data and loads the first duration, and Update then blends for the current
 * time before it takes the step off, so the first call shows point 0 unmixed. Interpolate can also
 * be called alone after Start to fill the colours without moving time.
 */
#include "high/effect/CColorSeq.h"

#include <cstring>

#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "high/CColorSeq";

int Duration(const uint8_t* data, int point) { return ReadI16LE(data + 20 * point); }
// Vertex 2 of point 1 lies at 20 + 4 + 8 = 32.
const uint8_t* Colour(const uint8_t* data, int point, int vertex) { return data + 20 * point + 4 + 4 * vertex; }

}  // namespace

void CColorSeq::Start(const uint8_t* data) {
  mpVtxColSeq = data;
  mVtxColSeqIdx = 0;
  mFinished = 0;
  mTimer = data != nullptr ? static_cast<float>(Duration(data, 0)) : 0.0f;
}

uint8_t CColorSeq::Update(int n, float step) {
  const uint8_t* data = mpVtxColSeq;
  if (data == nullptr) return mFinished;
  const int mode = static_cast<int8_t>(data[82]);
  // A mode outside the three plays nothing.
  if (!KernelAssert(mode >= CSRV_ONE, "mpVtxColSeq->RefVtx >= CSRV_ONE", kSource, 71) ||
      !KernelAssert(mode < CSRV_NUM, "mpVtxColSeq->RefVtx < CSRV_NUM", kSource, 72)) {
    return mFinished;
  }
  if (data[80] == 0 || (data[81] == 0 && mFinished != 0)) return mFinished;
  if (!KernelAssert(mVtxColSeqIdx < COLSEQ_POINT_NUM, "mVtxColSeqIdx < COLSEQ_POINT_NUM", kSource, 80)) {
    return mFinished;
  }
  const int duration = Duration(data, mVtxColSeqIdx);
  if (duration <= 0) return mFinished;
  static constexpr int kCounts[CSRV_NUM] = {1, 2, 4};
  // With 15 of 20 time units left the rate is 0.25.
  Interpolate(mVtxColSeqIdx, (mVtxColSeqIdx + 1) % COLSEQ_POINT_NUM,
              1.0f - mTimer / static_cast<float>(duration), n, kCounts[mode]);
  mTimer -= step;
  while (mTimer <= 0.0f) {
    // Index 2 is the last fade, from point 2 to point 3, so the duration of point 3 is not used.
    if (mVtxColSeqIdx >= 2) {
      mVtxColSeqIdx = 0;
      mFinished = 1;
    } else {
      ++mVtxColSeqIdx;
    }
    const int next = Duration(data, mVtxColSeqIdx);
    // Adding keeps the overshoot: a timer at -3 and a next duration of 10 leave 7. Without the
    // break below, a zero duration would loop forever.
    mTimer += static_cast<float>(next);
    // A point without duration holds the sequence there.
    if (next <= 0) break;
  }
  return mFinished;
}

void CColorSeq::Interpolate(int from, int to, float rate, int n, int count) {
  const uint8_t* data = mpVtxColSeq;
  if (data == nullptr) return;
  if (n > count) n = count;
  if (n > COLSEQ_POINT_NUM) n = COLSEQ_POINT_NUM;
  for (int v = 0; v < n; ++v) {
    const uint8_t* a = Colour(data, from, v);
    const uint8_t* b = Colour(data, to, v);
    for (int c = 0; c < 4; ++c) {
      mColor[v][c] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(b[c] - a[c]) * rate + a[c]));
    }
  }
  switch (count) {
    case 1:
      std::memcpy(mColor[1], mColor[0], 4);
      std::memcpy(mColor[2], mColor[0], 4);
      std::memcpy(mColor[3], mColor[0], 4);
      break;
    case 2:
      std::memcpy(mColor[2], mColor[1], 4);
      // Two colours are laid out as 0, 1, 1, 0.
      std::memcpy(mColor[3], mColor[0], 4);
      break;
    case 4:
      break;
    default:
      KernelAssert(false, "false", kSource, 200);
      break;
  }
}
