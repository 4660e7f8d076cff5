/*
 * Steps a player through the frames of a registered record by counting a timer down. SetData
 * attaches the record, SetFrame picks a frame and loads the timer, Update moves on when the timer
 * runs out, and GetFrameRect unpacks a frame into signed values. The player only points at the
 * record, and without one it behaves as an animation of 0 frames.
 */
#include "high/effect/CTexAnime.h"

#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

constinit CTexAnimeMgr gTexAnimeMgr{};

namespace {

constexpr const char* kSource = "high/CTexAnime";

int FrameTime(const uint8_t* d) { return d[2]; }
int LastFrame(const uint8_t* d) { return d[3]; }
const uint8_t* Frame(const uint8_t* d, int f) { return d + TEXANIME_HEADER_BYTES + TEXANIME_FRAME_BYTES * f; }

}  // namespace

void CTexAnime::Reset() {
  mTimer = 0.0f;
  mFrame = 0;
}

const uint8_t* CTexAnime::SetData(int16_t no) {
  mpData = gTexAnimeMgr.Find(no);
  Reset();
  return mpData;
}

void CTexAnime::SetFrame(int f) {
  if (mpData == nullptr) return;
  mTimer = static_cast<float>(FrameTime(mpData));
  mFrame = static_cast<int16_t>(f >= 0 && f < GetFrameCount() ? f : 0);
}

bool CTexAnime::Update(float dt) {
  const uint8_t* d = mpData;
  if (d == nullptr || FrameTime(d) == 0) return true;
  mTimer -= dt;
  if (mTimer > 0.0f) return true;
  if (mFrame < LastFrame(d)) {
    ++mFrame;
  } else if (d[4] == 1) {
    // With last frame 3 and loop start 1 the frames run 0, 1, 2, 3, 1, 2, 3.
    mFrame = d[5];
  } else {
    // Holding the timer at 0 makes each later call with a positive dt end here again and return
    // false.
    mTimer = 0.0f;
    return false;
  }
  mTimer = static_cast<float>(FrameTime(d)) - mTimer;
  return true;
}

int CTexAnime::GetFrameCount() const { return mpData != nullptr ? LastFrame(mpData) + 1 : 0; }

void CTexAnime::GetFrameRect(int16_t out[8], int f) const {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  if (mpData == nullptr) return;
  if (f < 0 || f >= GetFrameCount()) f = 0;
  const uint8_t* frame = Frame(mpData, f);
  const uint16_t w = ReadU16LE(frame + 4);
  const uint16_t h = ReadU16LE(frame + 6);
  const int offsetX = static_cast<int8_t>(frame[8]);
  const int offsetY = static_cast<int8_t>(frame[9]);
  // The offset is the centre, so half the size is taken off: width 32 and offset 4 give x0 = -12.
  out[TEXANIME_X0] = static_cast<int16_t>(offsetX - (w >> 1));
  out[TEXANIME_Y0] = static_cast<int16_t>(offsetY - (h >> 1));
  out[TEXANIME_OFFSET_X] = static_cast<int16_t>(offsetX);
  out[TEXANIME_OFFSET_Y] = static_cast<int16_t>(offsetY);
  out[TEXANIME_U] = static_cast<int16_t>(ReadU16LE(frame));
  out[TEXANIME_V] = static_cast<int16_t>(ReadU16LE(frame + 2));
  out[TEXANIME_W] = static_cast<int16_t>(w);
  out[TEXANIME_H] = static_cast<int16_t>(h);
}

bool CTexAnimeMgr::Register(uint8_t* record, uint32_t size, int16_t no) {
  // The header test must come first because LastFrame reads byte 3. A last frame of 3 needs 6 + 10
  // * 4 = 46 bytes.
  if (record == nullptr || size < TEXANIME_HEADER_BYTES ||
      size < TEXANIME_HEADER_BYTES + TEXANIME_FRAME_BYTES * (static_cast<uint32_t>(LastFrame(record)) + 1)) {
    return KernelAssert(false, "size", kSource, __LINE__);
  }
  return mTable.Add(record, no, true) != EffectRegistryAdd::kFull;
}
