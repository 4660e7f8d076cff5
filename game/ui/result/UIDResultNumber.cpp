/*
 * Turns numbers into digit slots and shows them through texture offsets on model parts. Fill must
 * come first, since both the count-up and the placing functions read its slots; SUidCountUp also
 * needs a Reset for each new target before Step is called once a frame. The remaining functions
 * supply the greys and the fade of the result menu.
 */
#include "game/ui/result/UIDResultNumber.h"

#include <algorithm>
#include <cmath>

#include "game/ui/CUIDLayout.h"
#include "high/model/CModel.h"

namespace {

// The digit cells lie in two rows of five: 0 to 4 in the first, 5 to 9 in the second. Digit 7 is
// at u 0.1875, v 0.15625.
constexpr float kDigitU[10] = {0.0f, 0.09375f, 0.1875f, 0.28125f, 0.375f, 0.0f, 0.09375f, 0.1875f, 0.28125f, 0.375f};
constexpr float kDigitV[10] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.15625f, 0.15625f, 0.15625f, 0.15625f, 0.15625f};
constexpr int kTimeParts = 6;
constexpr float kDegree = 3.14159265358979f / 180.0f;

}  // namespace

void SUidNumber::Fill(int32_t number, int digitCount, int shown) {
  value = std::min(number, UID_NUMBER_MAX);
  digits = std::clamp(digitCount, 1, UID_NUMBER_SLOTS);
  for (int32_t& s : slot) s = UID_NUMBER_BLANK;
  // A negative value shows its magnitude's digits.
  uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int count = digits;
  // With 7 digits and shown 5, three slots are written, 6, 5 and 4, leading zeros included.
  if (shown > 0) count = std::clamp(digits - shown + 1, 1, digits);
  for (int i = digits - 1; i >= digits - count; --i) {
    slot[i] = static_cast<int32_t>(rest % 10);
    rest /= 10;
    // The test follows the write, so a value of 0 still gets one digit. A value too long for its
    // slots loses its front digits: 12345 in four becomes 2345.
    if (shown <= 0 && rest == 0) break;
  }
}

void SUidCountUp::Reset(const SUidNumber& target) {
  running = 0;
  frames = 0;
  index = target.digits;
  phase = 0;
}

// For a target of 23 the units spin from 1 to 9, drop back to 0 and settle at 3; the tens then
// spin from 13 to 93, drop back to 3 and settle at 23, where it returns true. The spin may
// overshoot the target, so arrival is tested only while settling.
bool SUidCountUp::Step(const SUidNumber& target) {
  if (target.value == 0) return true;
  if (index < 1 || index > target.digits) return true;
  const int32_t digit = target.slot[index - 1];
  if (digit == UID_NUMBER_BLANK) return true;
  int32_t place = 1;
  // Slot 5 of 7 is the hundreds, giving 100.
  for (int i = 0; i < target.digits - index; ++i) place *= 10;
  if (phase == 0) {
    if (frames < 9) {
      running += place;
      ++frames;
    } else {
      running -= 9 * place;
      frames = 0;
      phase = 1;
    }
    return false;
  }
  if (frames < digit) {
    running += place;
    ++frames;
  } else {
    --index;
    frames = 0;
    phase = 0;
  }
  if (running >= target.value) {
    running = target.value;
    return true;
  }
  return false;
}

void UidDigitCell(int digit, float* u, float* v) {
  const int d = std::clamp(digit, 0, 9);
  *u = kDigitU[d];
  *v = kDigitV[d];
}

void UidPlaceDigits(CModel* model, const SUidNumber& number, bool hideBlanks, int firstPart) {
  for (int i = 0; i < number.digits; ++i) {
    const int part = firstPart + i;
    if (part < 0 || part >= model->GetPartNum()) continue;
    if (number.slot[i] == UID_NUMBER_BLANK) {
      if (hideBlanks) model->HidePart(part);
      continue;
    }
    float u = 0.0f;
    float v = 0.0f;
    UidDigitCell(number.slot[i], &u, &v);
    model->SetPartUvOffsetF(part, u, v);
    if (hideBlanks) model->ShowPart(part);
  }
}

void UidPlaceTime(CModel* model, const SUidNumber& number, bool showAll) {
  for (int part = 0; part < kTimeParts && part < model->GetPartNum(); ++part) {
    // Part 0 takes slot 1, so the front slot of a seven-digit record is not drawn.
    const int slotIndex = part + 1;
    const int32_t digit = slotIndex < number.digits ? number.slot[slotIndex] : UID_NUMBER_BLANK;
    float u = 0.0f;
    float v = 0.0f;
    UidDigitCell(digit == UID_NUMBER_BLANK ? 0 : digit, &u, &v);
    model->SetPartUvOffsetF(part, u, v);
    if (showAll) model->ShowPart(part);
  }
}

uint32_t UidResultPulseGrey(float phase) {
  // The grey swings between 96 and 255: phase 0 gives 176, and the peak at 90 degrees would be 256
  // without the limit.
  const int g = std::min(static_cast<int>((std::sin(phase * kDegree) + 1.0f) * 0.5f * 160.0f + 96.0f), 255);
  return UidGreyColour(g);
}

uint32_t UidGreyColour(int level) {
  const auto g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return 0x80000000u | g << 16 | g << 8 | g;
}

void UidMenuFrameFadeIn(CUIDLayout* frame, uint8_t* phase, int32_t* colour, float* wait, float speed, float rate) {
  if (*phase == 0) {
    *wait = 60.0f;
    frame->GetModel()->ShowAllParts();
    *colour = 0;
    frame->mDraw.SetPartsColor(UidGreyColour(0));
    *phase = 1;
    return;
  }
  if (*colour < 128) {
    *colour = std::min(*colour + static_cast<int>(8.0f * speed), 128);
    frame->mDraw.SetPartsColor(UidGreyColour(*colour));
  }
  *wait -= rate;
  // Both conditions are needed. At speed and rate 1 the grey is full after 16 calls and the wait
  // decides; a slower fade holds the phase until it is done.
  if (*wait < 0.0f && *colour >= 128) {
    *wait = 60.0f;
    *phase = 2;
  }
}
