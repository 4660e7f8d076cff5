#pragma once
// What the result screens share: the number record of a displayed value (its decimal digits in
// slots, units last), the digit-by-digit count-up that shows a value arriving, the placement of a
// record's digits into a layout's digit parts and the pulse of the menu item under the cursor.
#include <cstdint>

class CModel;

constexpr int UID_NUMBER_SLOTS = 7;
constexpr int32_t UID_NUMBER_BLANK = -1;
constexpr int32_t UID_NUMBER_MAX = 9999999;

struct SUidNumber {
  // The value limited to UID_NUMBER_MAX, every slot blank, then the digits from the units (slot
  // digits - 1) towards the front: as many as the value has, or with `shown` (an index 1..digits)
  // digits - shown + 1 of them. Only the first `digits` slots are ever written.
  void Fill(int32_t number, int digitCount, int shown = -1);

  int32_t value = 0;
  int32_t digits = UID_NUMBER_SLOTS;
  int32_t slot[UID_NUMBER_SLOTS] = {UID_NUMBER_BLANK, UID_NUMBER_BLANK, UID_NUMBER_BLANK, UID_NUMBER_BLANK,
                                    UID_NUMBER_BLANK, UID_NUMBER_BLANK, UID_NUMBER_BLANK};
  int32_t rank = 0;  // the criterion's rank 0-4 (criterion records only)
};

// The count-up of one record: the units digit spins through nine values and settles on its
// digit, then the tens, and so on; the running value is what is shown meanwhile.
struct SUidCountUp {
  void Reset(const SUidNumber& target);
  // One frame; true once the running value has arrived at the target's value.
  bool Step(const SUidNumber& target);

  int32_t running = 0;
  int32_t frames = 0;
  int32_t index = 0;  // 1-based slot of the digit in work, from the back
  uint8_t phase = 0;  // 0 spinning, 1 settling
};

// The texture window of a digit's cell (digits 0-9).
void UidDigitCell(int digit, float* u, float* v);
// Places the record's used slots into parts firstPart.. of the model: a digit sets its part's
// texture window; a blank leaves the part as it is, or hides it with `hideBlanks` (a digit then
// shows its part).
void UidPlaceDigits(CModel* model, const SUidNumber& number, bool hideBlanks, int firstPart = 0);
// The time layout: six parts from slots 1-6, a blank drawn as 0; every part shown with `showAll`.
void UidPlaceTime(CModel* model, const SUidNumber& number, bool showAll);

// The grey of the item under a menu cursor at the pulse phase (degrees).
uint32_t UidResultPulseGrey(float phase);
// The colour word (0x80 top byte) of a grey level.
uint32_t UidGreyColour(int level);

class CUIDLayout;
// The result menu's frame fading in, phases 0 and 1 of the menu step: phase 0 shows the frame black
// and sets a 60-frame wait; phase 1 raises its grey by 8 a frame (times the speed) up to 128 and
// counts the wait down by the rate; once the wait ran out with the grey full, the wait is 60 again
// and the phase becomes 2.
void UidMenuFrameFadeIn(CUIDLayout* frame, uint8_t* phase, int32_t* colour, float* wait, float speed, float rate);
