/*
 * Wraps the message, pad, sound, drawing and system-data globals in free functions, so that
 * screens share one set of depths, colours and row arithmetic. Text helpers pass on a size word
 * whose width and height then place right-aligned lines, centred texts and boxes. Rows and box
 * heights follow the display's interlace field, read at each call. The lag bar keeps its state in
 * its struct, the shake in the caller's timer.
 */
#include "game/ui/UIDCommon.h"

#include <cmath>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/MenuText.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr int kGuideRight = 472;
constexpr int kFooterSize = 16;
// A 2D screen of this many lines or fewer runs in field mode.

}  // namespace

void UidPlaySe(int number, int pan) { gMseGrm.PlaySe(SND_BANK_SYSTEM, number, pan, 0); }

uint16_t UidPadTrg() { return CPad::GetTrgWithStick(0); }
uint16_t UidPadRep() { return CPad::GetRepWithStick(0); }
bool UidIsDecide(uint16_t pressed) { return (pressed & gPadDecideMask) != 0; }
bool UidIsCancel(uint16_t pressed) { return (pressed & gPadCancelMask) != 0; }

uint32_t UidDrawMessage(int message, int x, int y, int size) {
  return gMessage.DrawMessage(message, x, y, UID_TEXT_COLOUR, size, UID_DEPTH_TEXT, true);
}

// The text must later be drawn at this same size to sit centred; width 101 gives 256 - 50 = 206.
int UidCentredX(int message, int size) { return 256 - UidTextWidth(gMessage.DrawMessageNoUpload(message, size)) / 2; }

uint32_t UidDrawMessageOnBox(int message, int x, int y, const SVramTex* box, int size) {
  const uint32_t drawn = UidDrawMessage(message, x, y, size);
  // The text goes first because its size word sets the box's size; the box's own depth still puts
  // it behind. An unregistered message gets no box.
  if (drawn == 0) return 0;
  UidDrawBox(x, y, UidTextWidth(drawn), UidTextHeight(drawn), UID_BOX_COLOUR, box);
  return drawn;
}

void UidDrawVeil() { CDrawPrim::FillScreen(UID_VEIL_COLOUR, UID_DEPTH_VEIL); }

int UidDisplayHeight(int layoutHeight) { return gGraphEnv.interlace != 0 ? layoutHeight / 2 : layoutHeight; }

void UidDrawBox(int x, int y, int width, int height, uint32_t colour, const SVramTex* picture) {
  CDrawPrim::DrawBoxSprite(x, y, UID_DEPTH_BOX, width, UidDisplayHeight(height), colour, picture);
}

int UidFieldRowY(int field, int frame) {
  const int offset = gGraphEnv.offsetY;
  return gGraphEnv.interlace != 0 ? field - offset : frame - offset;
}

int UidBottomLineY() { return UidFieldRowY(206, 413); }

// At counter 0 the bytes are 183, 183 and 128, giving 0x80B7B780. The pattern repeats every 15
// counts, since 15 * 48 is two full turns.
uint32_t UidCycleColour() {
  constexpr float kDegree = 3.14159265358979f / 180.0f;
  const float p = static_cast<float>((gGraphEnv.frameCounter * 48) % 360);
  const auto byte = [p](float shift) {
    return static_cast<uint32_t>(static_cast<int>(128.0f + 64.0f * std::sin((p + shift) * kDegree))) & 0xFF;
  };
  return 0x80000000u | byte(120.0f) << 16 | byte(60.0f) << 8 | byte(0.0f);
}


void UidDrawGuideLine(int message) {
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(message, 0));
  UidDrawMessage(message, kGuideRight - width, UidBottomLineY());
}

void UidDrawFooter(int message) {
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(message, kFooterSize));
  UidDrawMessage(message, kGuideRight - width, UidBottomLineY(), kFooterSize);
}

bool UidIsMessageShown() { return gMessage.GetState() != MSG_STATE_IDLE; }
void UidCloseMessage() { gMessage.Close(); }

bool UidStartMessage(int number, const char* popup) {
  if (gMessage.Start(number)) return true;
  WinDebugLog((std::string(popup) + ": message " + std::to_string(number) +
               " is not in the installation's texts; the popup shows without it")
                  .c_str());
  return false;
}

void SUidLagBar::Update(float previous, float current) {
  constexpr float kHoldFrames = 60.0f;
  constexpr float kCapFrames = 300.0f;
  constexpr float kDrain = 20.0f;
  // A rise overrides any hold or drain. The switch then still enters state 0 and starts a hold,
  // with value already level with current.
  if (previous < current) {
    state = 0;
    value = current;
  }
  switch (state) {
    case 0:
      if (previous != current) {
        state = 1;
        hold = kHoldFrames;
        cap = kCapFrames;
      }
      break;
    case 1:
      // Each new change renews the hold but not the cap, so steady damage cannot put off the drain
      // for good.
      if (previous != current) hold = kHoldFrames;
      hold -= 1.0f;
      cap -= 1.0f;
      if (hold < 0.0f || cap < 0.0f) state = 2;
      break;
    case 2:
      // From 1000 with current 950 the bar goes 980, 960, then 940 is raised to 950. Damage during
      // the drain lowers the target without a new hold.
      value -= kDrain;
      if (value < current) {
        value = current;
        state = 0;
      }
      break;
    default:
      break;
  }
}

float UidShakeOffset(float* timer, int amplitude, float speed) {
  if (*timer <= 0.0f) return 0.0f;
  *timer -= speed;
  if (*timer < 0.0f) *timer = 0.0f;
  const bool plus = (gMtRandom.GetU32() & 1) != 0;
  // Amplitude 4 gives sizes 0 to 3; an amplitude of 0 must not reach the modulo.
  const int size = amplitude > 0 ? static_cast<int>(gMtRandom.GetU32() % static_cast<uint32_t>(amplitude)) : 0;
  return static_cast<float>(plus ? size : -size);
}

bool UidProgressFlag(int flag) {
  if (flag < 0 || flag >= 128) return false;
  // Flag 37 is bit 5 of word 1, 4 bytes into the flags.
  const uint32_t word = static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS + flag / 32 * 4));
  return (word >> (flag % 32) & 1) != 0;
}

void UidSetProgressFlag(int flag) {
  if (flag < 0 || flag >= 128) return;
  const int offset = SYSTEM_DATA_FLAGS + flag / 32 * 4;
  // Starts from the stored word so that its other 31 flags survive.
  const uint32_t word = static_cast<uint32_t>(gSystemData.GetI32(offset)) | 1u << (flag % 32);
  gSystemData.SetI32(offset, static_cast<int32_t>(word));
}

const char* UidChoiceWord(int language, int which) {
  const char* word = which == 0 ? QuitPromptYes(language) : QuitPromptNo(language);
  return word != nullptr ? word : "";
}

// The mission's displays stand aside while the room is frozen (an event scene, the pause and
// status menus, the item-get sequence, the shop, the continue dialog, a door): the screens of those
// draw in their place, and the event timer does not count the frozen time.
bool UidIsHudHidden() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr && context->mSuspended != 0;
}

void UidRequestHudDraw(CWork* work) {
  if (!UidIsHudHidden()) CWorkTrans::RequestDraw(work);
}
