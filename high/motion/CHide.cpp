// Visibility animation.
#include "high/motion/CHide.h"

#include "high/motion/CDrawOperate.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CHide";

constexpr uint32_t HID_LOOP = 8;
constexpr uint32_t HID_START = 12;
constexpr uint32_t HID_END = 16;
constexpr uint32_t HID_LOOP_START = 20;
constexpr uint32_t HID_LOOP_END = 24;
constexpr uint32_t HID_PART_COUNT = 28;

}  // namespace

// The base is set before each curve's Reset because that copies mBase into the value.
void CHide::Reset() {
  for (CKeyCurve& curve : mCurve) {
    curve.mBase = 1.0f;
    curve.Reset();
  }
  mpData = nullptr;
  mDataSize = 0;
  mChannelNum = 0;
  mpModel = nullptr;
  mpModelScm = nullptr;
  mState = MOTION_STATE_NONE;
  mFrame = 0.0f;
}

// Drops the hide data and the other target too, so the model has to be set before SetHideData.
void CHide::SetModel(CModel* model) {
  Reset();
  mpModel = model;
}

void CHide::SetModelScm(CModel* model) {
  Reset();
  mpModelScm = model;
}

void CHide::SetHideData(const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The count is one byte, so the sum is at most 29 + 255 = 284 and cannot wrap. A refused file
  // leaves the previous animation in place.
  const bool fits = bytes != nullptr && size >= HIDE_HEADER_BYTES && HIDE_HEADER_BYTES + bytes[HID_PART_COUNT] <= size;
  if (!KernelAssert(fits, "part flags inside the file", SOURCE, __LINE__)) return;
  mpData = bytes;
  mDataSize = size;
  for (CKeyCurve& curve : mCurve) curve.Reset();
  int channels = 0;
  uint32_t cursor = 0;
  const int parts = bytes[HID_PART_COUNT];
  for (int j = 0; j < parts; ++j) {
    // Channels are numbered over the flagged parts only: flags 1, 0, 1 give part 0 curve 0 and
    // part 2 curve 1.
    if (bytes[HIDE_HEADER_BYTES + j] == 0) continue;
    // The animator has a curve for each of 128 parts; the parts after them stay shown.
    if (!KernelAssert(channels < HIDE_CURVE_COUNT, "128 animated parts at most", SOURCE, __LINE__)) break;
    mCurve[channels].SetChannelSeq(channels, bytes, size, channels - 1, &cursor);
    mPartOfCurve[channels] = j;
    ++channels;
  }
  mChannelNum = channels;
  // Has to come before SetFrame, which refuses to run in the state NONE.
  mState = MOTION_STATE_PLAY;
  SetFrame(ReadF32LE(bytes + HID_START));
}

void CHide::Update(float step) {
  if (!KernelAssert(mState != MOTION_STATE_NONE, "false", SOURCE, 161)) return;
  const bool loop = ReadI32LE(mpData + HID_LOOP) != 0;
  const float start = ReadF32LE(mpData + HID_START);
  const float end = ReadF32LE(mpData + HID_END);
  const float loopStart = ReadF32LE(mpData + HID_LOOP_START);
  const float loopEnd = ReadF32LE(mpData + HID_LOOP_END);
  mFrame += step;
  if (step > 0.0f) {
    if (loop) {
      if (mFrame > loopEnd || mFrame > end) {
        // The overshoot is dropped: with a loop end of 30, frame 29.5 plus step 1 lands exactly on
        // the loop start. END then lasts until the next forward update that does not wrap.
        mFrame = loopStart;
        mState = MOTION_STATE_END;
      } else {
        mState = MOTION_STATE_PLAY;
      }
    } else if (mFrame > end) {
      mFrame = end;
      mState = MOTION_STATE_END;
    }
  } else if (!loop) {
    if (mFrame >= start) {
      mState = MOTION_STATE_PLAY;
    } else {
      mFrame = start;
      mState = MOTION_STATE_END;
    }
  } else if (mFrame < loopStart || mFrame < start) {
    mFrame = loopEnd;
    mState = MOTION_STATE_END;
  }
  SetFrame(mFrame);
}

void CHide::SetFrame(float frame) {
  if (!KernelAssert(mState != MOTION_STATE_NONE, "false", SOURCE, 214)) return;
  mFrame = frame;
  for (int i = 0; i < mChannelNum; ++i) mCurve[i].Calc(frame);
  CModel* model = mpModel != nullptr ? mpModel : mpModelScm;
  if (model == nullptr) return;
  const bool scm = model == mpModelScm;
  const int parts = mpData[HID_PART_COUNT];
  int next = 0;
  int hidden = 0;
  for (int i = 0; i < parts && i < model->GetPartNum(); ++i) {
    // Each part is shown first and hidden again only if its curve says so, which keeps parts
    // without a channel visible.
    if (scm) {
      model->ShowPartScm(i);
    } else {
      model->ShowPart(i);
    }
    // next moves on once per flagged part, in the order SetHideData bound the curves; flagged
    // parts beyond the bound curves stay shown.
    if (mpData[HIDE_HEADER_BYTES + i] == 0 || next >= mChannelNum) continue;
    if (mCurve[next++].GetSwitch() == 0) {
      if (scm) {
        model->HidePartScm(i);
      } else {
        model->HidePart(i);
      }
      ++hidden;
    }
  }
  // Also true for a model with no parts, since 0 >= 0.
  if (hidden >= model->GetPartNum()) {
    if (scm) {
      model->HideAllPartsScm();
    } else {
      model->HideAllParts();
    }
  }
}
