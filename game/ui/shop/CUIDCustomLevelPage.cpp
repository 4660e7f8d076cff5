/*
 * Runs the purchase dialog shared by the level pages of the shop, one substep of mStep[1] per
 * call. The caller passes the entry, its price and whether it is at its maximum on every call,
 * since the dialog itself keeps only the message, the step and the flash. A yes takes the orbs and
 * calls RaiseLevel(), whose answer picks the closing message. The dialog ends by setting mStep[0]
 * back to the list.
 */
#include "game/core/CAppli.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr int kAskMessage = 20000;
constexpr int kFewOrbsMessage = 20001;
constexpr int kMaximumMessage = 20002;
constexpr int kLastLevelMessage = 20003;
constexpr int kLevelUpMessage = 20004;
constexpr int kDeniedSound = 19;
constexpr int kBuySound = 25;
constexpr int kFlashFrames = 30;
// The list step of every level page.
constexpr uint8_t kStepList = 2;

bool NewPressOfCloseKeys(uint16_t pressed) {
  return UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0;
}

}  // namespace

void CUIDCustomLevelPage::MoveBuyDialog(int entry, int x, int y, int32_t price, bool maximum, const char* source) {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  switch (mStep[1]) {
    case 0:
      // A negative price is refused with the same message as the maximum.
      if (maximum || price < 0) {
        mMessage = kMaximumMessage;
      } else if (mpCustom->mRedOrb >= price) {  // signed: a damaged, negative count buys nothing
        mMessage = kAskMessage;
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = 20;
        return;
      } else {
        mMessage = kFewOrbsMessage;
      }
      UidPlaySe(kDeniedSound);
      mStep[1] = 10;
      return;
    case 10:
      mStep[1] = 11;
      [[fallthrough]];
    case 11:
      UidDrawMessageOnBox(mMessage, x, y, mpWindow, 16);
      UidDrawVeil();
      if (NewPressOfCloseKeys(pressed)) mStep[1] = 12;
      return;
    // The message tells the endings apart: only a raised level gets the flash. The timer drops
    // before it is tested, so 30 gives 30 calls in step 13.
    case 12:
      if (mMessage == kLevelUpMessage) {
        UidPlaySe(kBuySound);
        mFlash = 1;
        mFlashTimer = kFlashFrames;
        mStep[1] = 13;
      } else {
        UidPlaySe(UID_SE_CANCEL);
        mStep[0] = kStepList;
        mStep[1] = 0;
      }
      return;
    case 13:
      if (--mFlashTimer > 0) return;
      mFlash = 0;
      mStep[0] = kStepList;
      mStep[1] = 0;
      return;
    case 20:
      gAppli.StartYesNo(x, y, mMessage);
      mStep[1] = 21;
      [[fallthrough]];
    case 21: {
      const uint32_t drawn = gMessage.DrawMessage(mMessage, x, y, UID_TEXT_COLOUR, 16, UID_DEPTH_TEXT, true);
      UidDrawTextBox(x, y, UidTextWidth(drawn), UidTextHeight(drawn) + 10, UID_BOX_COLOUR, mpWindow);
      UidDrawVeil();
      const int answer = gAppli.MoveYesNo();
      if (answer == YESNO_YES) {
        UidPlaySe(kBuySound);
        if (price > 0) mpCustom->mRedOrb -= price;
        mMessage = RaiseLevel(entry) ? kLevelUpMessage : kLastLevelMessage;
        // Joins the notice at 11, so both outcomes are closed by a key and pass through 12.
        mStep[1] = 11;
      } else if (answer == YESNO_NO || answer == YESNO_CANCEL) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[0] = kStepList;
        mStep[1] = 0;
      }
      return;
    }
    default:
      KernelAssert(false, "false", source, __LINE__);
      return;
  }
}
