/*
 * Runs a scrolling item list with a fading picture of the entry under the cursor, and lets the
 * player use consumables or read descriptions. Move works through mStep[0], with mPhase counting
 * inside the use and description steps, and then advances a separate picture machine in
 * MovePicture. The two sides meet in mPictureRequest, which the steps raise or withdraw and
 * MovePicture clears once the picture is up. Rows come from mList, filled at set-up: slot mTop +
 * row holds a shop entry, or -1 past the end. Leaving sets mResult and passes through a closing
 * step that waits for the picture machine to rest.
 */
#include "game/ui/status/CUIDStatusItem.h"

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayer.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "win32/WinSettings.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusItem";

constexpr int kMaxJoints[CUIDStatusItem::kLayouts] = {2, 9, 8, 8, 2, 2, 2};
constexpr int kFrontLevel[CUIDStatusItem::kLayouts] = {4, 3, 1, 1, 2, 1, 1};
enum { LAYOUT_BACK, LAYOUT_BARS, LAYOUT_ICONS, LAYOUT_COUNTS, LAYOUT_ARROW, LAYOUT_ORBS, LAYOUT_FRAGMENTS };
constexpr int kWindowChunk = 15;
constexpr int kPictureModelChunk = 1;
constexpr int kPictureTextureChunk = 0;
constexpr int kPictureJoints = 5;
constexpr int kPictureFileBase = 500;
constexpr float kPictureX = -140.0f;

// Shop entries: 0..3 the consumables, always listed; 8..28 listed when held.
constexpr int kConsumables = 4;
constexpr int kFirstKeyEntry = 8;
constexpr int kLastKeyEntry = 28;
constexpr int kEntryReturnToPlay = 3;

constexpr int kMessageQuestion = 20051;
constexpr int kMessageFull = 20052;
constexpr int kGuideMessage = 12551;
constexpr int kDisabledSound = 19;
constexpr int kUseSound = 25;

constexpr float kVitalPotion = 3000.0f;
constexpr float kDreadfirePotion = 10000.0f;
constexpr int kScoreSmall = 200;
constexpr int kScoreLarge = 400;

constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kDirections = 0xF000;

// Texture windows, in texels (16 offset units a texel).
constexpr int kUvUnit = 16;
constexpr int kIconCell[kConsumables][2] = {{192, 0}, {0, 64}, {64, 64}, {128, 64}};
// The digits fill two rows of 48 texels, so 96 down is where a second set starts, used by the rows
// without the cursor.
constexpr int kOtherRowsDown = 96;
constexpr int kMarkCell[2] = {160, 0};
constexpr int kArrowMoving[2] = {160, 48};
constexpr int kArrowResting[2] = {160, 144};
constexpr int kFixedBarCell[2] = {0, 64};
constexpr int kFixedBarPart = 7;
constexpr uint32_t kFixedBarColour = 0x80741A21;
constexpr uint32_t kBarColourMain = 0x800C1096;
constexpr uint32_t kBarColourRival = 0x80C0242B;

constexpr int kRowX[CUIDStatusItem::kRows] = {224, 232, 232, 224, 216, 196, 160};
constexpr int kRowY[CUIDStatusItem::kRows] = {40, 61, 81, 101, 121, 142, 162};
constexpr uint32_t kNameLit = 0x808080;
constexpr uint32_t kNameDim = 0x303030;

constexpr int kItemGoldOrb = 5;
constexpr int kItemYellowOrb = 6;
constexpr int kItemFragment = 9;

enum : uint8_t { STEP_SETUP, STEP_FIRST_PICTURE, STEP_LIST, STEP_USE, STEP_DESCRIPTION, STEP_CLOSING, STEP_DONE };

void SetUv(CModel* model, int part, int u, int v) { model->SetPartUvOffset(part, u * kUvUnit, v * kUvUnit); }
// Digits stand five to a row in cells of 32 by 48 texels: 7 is column 2, row 1, so u = 64 and v =
// 48, or v = 144 with down = 96.
void SetDigit(CModel* model, int part, int digit, int down) {
  SetUv(model, part, 32 * (digit % 5), 48 * (digit / 5) + down);
}
// The same arrangement in cells of 24 by 40 texels, where 7 lands on u = 48, v = 40.
void SetSmallDigit(CModel* model, int part, int digit) { SetUv(model, part, 24 * (digit % 5), 40 * (digit / 5)); }

bool NewPressOfCloseKeys(uint16_t pressed) {
  return UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0;
}

bool IsSettled(const SLoadOne* record) {
  return record != nullptr && (record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED);
}

}  // namespace

// Returns -1 for a shop entry without an item (id 255); otherwise item 5, for example, has picture
// file 505.
int CUIDStatusItem::PictureFile(int shopEntry) {
  const uint8_t item = CCustomizeData::GetShopItemId(shopEntry);
  return item == 255 ? -1 : kPictureFileBase + item;
}

// The names are numbered without a gap although entries 4 to 7 are not listed: 3 gives 20006, 8
// gives 20007, 10 gives 20009 and 28 gives 20027. Callers must pass a real entry; DrawNames skips
// -1 beforehand.
int CUIDStatusItem::NameMessage(int shopEntry) {
  if (shopEntry >= 0 && shopEntry < kConsumables) return 20003 + shopEntry;
  if (shopEntry == 8 || shopEntry == 9) return 20007 + shopEntry - 8;
  return 20009 + shopEntry - 10;
}

// The consumables do not follow entry order, hence the table. Entries 8 and 9 give 11036 and
// 11037, and entry 10 resumes at 11039, so 11038 is passed over.
int CUIDStatusItem::DescriptionMessage(int shopEntry) {
  constexpr int kConsumable[kConsumables] = {11017, 11016, 11018, 11019};
  if (shopEntry >= 0 && shopEntry < kConsumables) return kConsumable[shopEntry];
  if (shopEntry == 8 || shopEntry == 9) return 11036 + shopEntry - 8;
  return 11039 + shopEntry - 10;
}

CUIDStatusItem* CUIDStatusItem::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDStatusItem* screen = pull.Start<CUIDStatusItem>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mRowBarBones, kRowBarBones);
  pull.AllocBones(screen->mIconBones, kRowBones);
  pull.AllocBones(screen->mCountBones, kRowBones);
  return pull.End() ? screen : nullptr;
}

// A null working copy and item id 255 both read as none held, which keeps such key entries out of
// BuildList.
int CUIDStatusItem::ItemCount(int shopEntry) const {
  if (mpCustom == nullptr) return 0;
  const uint8_t item = CCustomizeData::GetShopItemId(shopEntry);
  return item == 255 ? 0 : mpCustom->GetItemNum(item);
}

int CUIDStatusItem::ShopEntryAtCursor() const {
  const int slot = mTop + mCursor;
  return slot >= 0 && slot < kListSlots ? mList[slot] : -1;
}

// The consumables take slots 0 to 3 even at a count of zero, and UpdateRows relies on that when it
// treats a slot below 4 as a consumable. Held key entries follow in entry order. The remaining
// slots stay -1, which the cursor code takes as the end of the list.
void CUIDStatusItem::BuildList() {
  for (int32_t& slot : mList) slot = -1;
  mListLength = 0;
  for (int entry = 0; entry < kConsumables; ++entry) mList[mListLength++] = entry;
  for (int entry = kFirstKeyEntry; entry <= kLastKeyEntry; ++entry) {
    if (ItemCount(entry) == 0) continue;
    if (mListLength >= kListSlots) {
      KernelAssert(false, "false", kSource, __LINE__);
      continue;
    }
    mList[mListLength++] = entry;
  }
  // The furthest mTop that still fills the rows: 9 entries in 7 rows give 2. A shorter list gives
  // a negative value, such as -3 for 4 entries, so the mTop < mLastTop tests fail and the list
  // does not scroll.
  mLastTop = mListLength - kRows;
}

bool CUIDStatusItem::SetUp() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.mDraw.SetTexMode(DRAW_TEX_OWN);
    if (!layout.SetModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    if (i == LAYOUT_BARS) layout.mDraw.AttachMotion(nullptr, mRowBarBones);
    if (i == LAYOUT_ICONS) layout.mDraw.AttachMotion(nullptr, mIconBones);
    if (i == LAYOUT_COUNTS) layout.mDraw.AttachMotion(nullptr, mCountBones);
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  uint32_t size = 0;
  void* window = mpFile->GetChunk(kWindowChunk, &size);
  // A file without the window chunk is accepted; only a layout that cannot take its model fails
  // the set-up.
  if (window != nullptr) mpWindow = Tim2LoadTexture(window, size);
  BuildList();
  mPictureRequest = 1;
  return true;
}

// The caller passes its own line so that the assert points at the place that failed.
void CUIDStatusItem::Fail(int line) {
  // Stopped and undrawn with "back": the menu reads it and removes the page.
  KernelAssert(false, "false", kSource, line);
  mResult = 2;
  mFailed = 1;
  mStep[0] = STEP_DONE;
}

void CUIDStatusItem::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(__LINE__);
        return;
      }
      mStep[0] = STEP_FIRST_PICTURE;
      [[fallthrough]];
    case STEP_FIRST_PICTURE:
      UpdateRows();
      // The list takes no input before the first picture has its model; from then on the picture
      // fades in while the player can already move.
      if (mPictureShown == 1) mStep[0] = STEP_LIST;
      break;
    case STEP_LIST:
      MoveList();
      UpdateRows();
      break;
    case STEP_USE:
      MoveUse();
      break;
    case STEP_DESCRIPTION:
      MoveDescription();
      break;
    case STEP_CLOSING:
      // States 0 and 5 without a request are the resting points of MovePicture, so no load or fade
      // is still under way when the page reports itself done.
      if ((mPictureState == 0 || mPictureState == 5) && mPictureRequest == 0) mStep[0] = STEP_DONE;
      break;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Runs after the step so that a request raised in this tick is acted on at once. It also runs
  // while a question or a description is open, so a picture change carries on behind them.
  if (!MovePicture()) {
    Fail(__LINE__);
    return;
  }
  DrawNames();
  UidDrawFooter(kGuideMessage);
  CWorkTrans::RequestDraw(this);
}

// The first matching key wins, in the order decide, cancel, third button, left, right, down, up,
// then L2 and R2, so one tick performs one action. Only the directions honour auto-repeat.
void CUIDStatusItem::MoveList() {
  const uint16_t held = CPad::GetOnWithStick(0);
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t repeated = CPad::GetRepWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | repeated);
  // The picture follows the cursor once no direction is held.
  if ((held & kDirections) != 0) {
    // Withdrawing the request during a scroll keeps entries that are merely passed from being
    // loaded.
    mPictureRequest = 0;
  } else if (mTop + mCursor != mShownEntry || mPictureShown == 0) {
    mPictureRequest = 1;
  }
  if (UidIsDecide(pressed)) {
    mStep[0] = STEP_USE;
    mPhase = 0;
  } else if (UidIsCancel(pressed)) {
    mResult = 2;
    mStep[0] = STEP_CLOSING;
    UidPlaySe(UID_SE_CANCEL);
  } else if ((pressed & gPadThirdMask) != 0) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_DESCRIPTION;
    mPhase = 0;
  } else if (moved & UID_PAD_LEFT) {
    if (mTop != 0 || mCursor != 0) UidPlaySe(UID_SE_CURSOR);
    // Left jumps six rows up, and what does not fit above row 0 goes into the scroll position:
    // mTop 5 with mCursor 2 gives mCursor -4, so mTop becomes 1 and the cursor lands on row 0.
    mCursor -= kRows - 1;
    mPrevTop = mTop;
    if (mCursor < 0) {
      mTop += mCursor;
      if (mTop < 0) mTop = 0;
      mCursor = 0;
    }
  } else if (moved & UID_PAD_RIGHT) {
    // Right runs the cursor down to the last row, or scrolls by a whole page if it is already
    // there: row 2 takes 4 steps, row 6 takes 7. Going one step at a time lets the move end early
    // at the last entry or at mLastTop.
    const int steps = mCursor == kRows - 1 ? kRows : kRows - 1 - mCursor;
    bool movedAny = false;
    for (int i = 0; i < steps; ++i) {
      ++mCursor;
      if (mCursor < kRows) {
        if (mList[mTop + mCursor] == -1) {
          --mCursor;  // the cursor stops on the last entry
        } else {
          movedAny = true;
        }
      } else {
        mCursor = kRows - 1;
        if (mTop < mLastTop) {
          mPrevTop = mTop;
          ++mTop;
          movedAny = true;
        }
      }
    }
    if (movedAny) UidPlaySe(UID_SE_CURSOR);
    mArrowCounter = 8;
  } else if (moved & UID_PAD_DOWN) {
    ++mCursor;
    if (mCursor < kRows) {
      if (mList[mTop + mCursor] == -1) {
        --mCursor;
      } else {
        UidPlaySe(UID_SE_CURSOR);
      }
    } else {
      mCursor = kRows - 1;
      if (mTop < mLastTop) {
        mPrevTop = mTop;
        ++mTop;
        UidPlaySe(UID_SE_CURSOR);
      }
    }
    // A new press keeps the moving arrow for 8 updates and a repeat for 4; UpdateRows counts them
    // down while the arrow is visible.
    mArrowCounter = (pressed & UID_PAD_DOWN) != 0 ? 8 : 4;
  } else if (moved & UID_PAD_UP) {
    bool movedAny = true;
    --mCursor;
    if (mCursor < 0) {
      mCursor = 0;
      mPrevTop = mTop;
      if (mTop > 0) {
        --mTop;
      } else {
        movedAny = false;
      }
    }
    if (movedAny) UidPlaySe(UID_SE_CURSOR);
  } else if (mpCustom == nullptr || mpCustom->mDirectTab != 1) {
    if (pressed & (kPadL2 | kPadR2)) {
      // L2 wins if both buttons are pressed in the same tick.
      mResult = (pressed & kPadL2) != 0 ? 3 : 4;
      mStep[0] = STEP_CLOSING;
      UidPlaySe(UID_SE_CANCEL);
    }
  }
}

// Chooses the reply to a decide on the current entry. 0 means it cannot be used, being a key entry
// or none held, and the sound is then left to MoveUse; the other two results play theirs here.
// Entries 0 and 1 are refused when hp is at hpMax and entry 2 when dtGauge is at its maximum,
// while entry 3 has no such test.
int CUIDStatusItem::CheckUse() {
  const int entry = ShopEntryAtCursor();
  if (entry < 0 || entry >= kConsumables || ItemCount(entry) == 0 || mpCustom == nullptr) return 0;
  const SPlayerStatus& status = mpCustom->mStatus;
  bool full = false;
  if (entry == 0 || entry == 1) full = status.hp >= status.hpMax;
  if (entry == 2) full = status.dtGauge >= status.dtGaugeMax;
  if (full) {
    UidPlaySe(kDisabledSound);
    return kMessageFull;
  }
  UidPlaySe(UID_SE_DECIDE);
  return kMessageQuestion;
}

// Takes one item away, so the count must be above zero on entry. CheckUse has tested that, and the
// cursor cannot move in between because MoveList does not run during STEP_USE.
void CUIDStatusItem::Use() {
  const int entry = ShopEntryAtCursor();
  if (entry < 0 || entry >= kConsumables || mpCustom == nullptr) return;
  int score = kScoreSmall;
  switch (entry) {
    case 0:
      mpCustom->AddVital(kVitalPotion);
      break;
    case 1:
      // Adds the whole maximum rather than the missing part, so any limit at hpMax has to come
      // from AddVital.
      mpCustom->AddVital(mpCustom->mStatus.hpMax);
      score = kScoreLarge;
      break;
    case 2:
      mpCustom->AddDreadfire(kDreadfirePotion);
      break;
    case kEntryReturnToPlay:
      if (CPlayer* player = GameGetPlayer()) player->SetActionRecover(0);
      // Phase 24 of MoveUse reads this 1 and closes the page instead of going back to the list.
      mResult = 1;
      score = kScoreLarge;
      break;
    default:
      break;
  }
  if (CGameW* gameW = GameGetMissionData()) gameW->mItemUseTotal += score;
  const uint8_t item = CCustomizeData::GetShopItemId(entry);
  mpCustom->SetItemNum(item, mpCustom->GetItemNum(item) - 1);
}

// MoveList does not run while an item is being used, so MoveUse calls this to fetch a picture that
// was still missing or out of date when the player decided. Outside states 0 and 5 the picture
// machine is already busy and is left alone.
void CUIDStatusItem::RaisePictureRequestIfStale() {
  if ((mPictureState == 0 || mPictureState == 5) && mPictureRequest == 0 &&
      (mShownEntry != mTop + mCursor || mPictureShown == 0)) {
    mPictureRequest = 1;
  }
}

// mPhase selects the branch: 1 refuses, 10 to 12 show the "full" message, 20 and 21 ask the
// question, 22 to 24 carry out the use, and 30 and 31 show the description before asking again.
// The rows are not updated during this step, so a lowered count appears once the list is running
// again.
void CUIDStatusItem::MoveUse() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  RaisePictureRequestIfStale();
  switch (mPhase) {
    case 0:
      mMessage = CheckUse();
      mPhase = mMessage == 0 ? 1 : mMessage == kMessageQuestion ? 20 : 10;
      return;
    case 1:
      UidPlaySe(kDisabledSound);
      mStep[0] = STEP_LIST;
      mPhase = 0;
      return;
    case 10:
    case 11:
      mPhase = 11;
      UidDrawMessageOnBox(mMessage, 32, 140, mpWindow);
      UidDrawVeil();
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mPhase = 12;
      }
      return;
    case 12:
      gFadeControl.SetColor(0, 0);
      mStep[0] = STEP_LIST;
      mPhase = 0;
      return;
    case 20:
      gAppli.StartYesNo(32, 140, kMessageQuestion);
      mPhase = 21;
      return;
    case 21: {
      // The text is drawn first because the size it returns decides the size of the box.
      const uint32_t drawn = UidDrawMessage(kMessageQuestion, 32, 140);
      UidDrawBox(32, 140, UidTextWidth(drawn), UidTextHeight(drawn) + 10, UID_BOX_COLOUR,
                               mpWindow);
      UidDrawVeil();
      if ((pressed & gPadThirdMask) != 0) {
        UidPlaySe(UID_SE_DECIDE);
        mPhase = 30;
        return;
      }
      const int answer = gAppli.MoveYesNo();
      if (answer == YESNO_YES) {
        gFadeControl.FadeOut(0x80808080, 4);
        UidPlaySe(kUseSound);
        mPhase = 22;
      } else if (answer == YESNO_NO || answer == YESNO_CANCEL) {
        UidPlaySe(UID_SE_CANCEL);
        mPhase = 24;
      }
      return;
    }
    case 22:
      if (gFadeControl.IsEnd() == 0) return;
      gFadeControl.FadeIn(0x20000000, 8);
      mPhase = 23;
      return;
    case 23:
      if (gFadeControl.IsEnd() == 0) return;
      // The item takes effect only after the fade out and the fade in have both ended. Answering
      // no goes directly to phase 24 and leaves the count alone.
      Use();
      mPhase = 24;
      return;
    case 24:
      gFadeControl.SetColor(0, 0);
      mStep[0] = mResult == 1 ? STEP_CLOSING : STEP_LIST;
      mPhase = 0;
      return;
    case 30:
      // Dropped: a description: the page waits for the keys, not for the window.
      (void)gMessage.Start(DescriptionMessage(ShopEntryAtCursor()));
      mPhase = 31;
      return;
    case 31:
      UidDrawBox(64, 132, 384, 52, UID_BOX_COLOUR, mpWindow);
      UidDrawVeil();
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        UidCloseMessage();
        // Goes to 20 rather than 21 so that the yes/no choice is started afresh.
        mPhase = 20;
      }
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// Phase 0 lets a running picture change finish and then asks for the current picture, phase 1
// waits for it, and phase 2 shows the text until a close key. If the right picture is already up,
// MovePicture drops the request in the same tick and phase 1 passes on the next one.
void CUIDStatusItem::MoveDescription() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  UidDrawVeil();
  switch (mPhase) {
    case 0:
      if ((mPictureState != 0 && mPictureState != 5) || mPictureRequest != 0) return;
      mPictureRequest = 1;
      mPhase = 1;
      return;
    case 1:
      // State 5 is not enough here, because the machine can rest there with no picture shown.
      if (mPictureState != 0 || mPictureRequest != 0) return;
      // Dropped: a description: the page waits for the keys, not for the window.
      (void)gMessage.Start(DescriptionMessage(ShopEntryAtCursor()));
      mDescriptionOpen = 1;
      mPhase = 2;
      return;
    case 2:
      UidDrawBox(64, 120, 384, 76, UID_BOX_COLOUR, mpWindow);
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        UidCloseMessage();
        mDescriptionOpen = 0;
        mStep[0] = STEP_LIST;
        mPhase = 0;
      }
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// The states are 0 rest, 1 fade out, 2 to 4 delay and release, 5 fetch the file, 6 wait for the
// load and 7 fade in. Returns false when the file request or the model set-up fails, and Move then
// stops the page.
bool CUIDStatusItem::MovePicture() {
  const int underCursor = mTop + mCursor;
  switch (mPictureState) {
    case 0:
      if (mPictureRequest == 0) break;
      // mShownEntry holds a list slot, mTop + mCursor, and not a shop entry.
      if (mShownEntry == underCursor) {
        mPictureRequest = 0;
      } else if (mPictureShown != 0) {
        mPictureAlpha = 64;
        mPictureState = 1;
      } else {
        mPictureState = 5;
      }
      break;
    case 1:
      if (mPicture.FadeOutStep(&mPictureAlpha, 16)) {
        mPictureShown = 0;
        mPictureState = 2;
      }
      break;
    case 2:
    case 3:
      // These two states only let time pass. Draw leaves the picture out once the fade has ended,
      // and the model is released on the third tick after that.
      ++mPictureState;
      break;
    case 4:
      mPicture.Release();
      mPictureState = 5;
      [[fallthrough]];
    case 5: {
      if (mPictureRequest == 0) break;
      const int entry = underCursor < kListSlots ? mList[underCursor] : -1;
      if (mShownEntry != underCursor) {
        mShownEntry = static_cast<uint8_t>(underCursor);
        // The old file is given back before the next is requested, and the pointer is cleared so
        // that OnExit does not release it again. When the slot is unchanged, the file already held
        // is reused.
        if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
        mpPictureFile = nullptr;
      }
      if (mpPictureFile == nullptr && !UidRequestFile(PictureFile(entry), &mpPictureFile)) return false;
      // While there is still no record the state stays at 5, and the request is repeated on the
      // next tick.
      if (mpPictureFile != nullptr) mPictureState = 6;
      break;
    }
    case 6:
      if (!IsSettled(mpPictureFile)) break;
      // A withdrawn request is looked at only after the load has settled. The file is then kept in
      // case the cursor comes back to the same slot.
      if (mPictureRequest == 0) {
        mPictureState = 5;
        break;
      }
      mPicture.ResetRoot();
      mPicture.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!mPicture.SetModel(mpPictureFile, kPictureModelChunk, kPictureTextureChunk, kPictureJoints)) return false;
      mPicture.GetModel()->HidePart(1);
      mPicture.GetModel()->HidePart(3);
      mPicture.SetFrontLevel(1);
      mPictureShown = 1;
      mPictureAlpha = 0;
      mPicture.mDraw.SetAlpha(0, 1);
      mPictureState = 7;
      break;
    case 7:
      // Eight steps of 8 take the alpha from 0 to 64, the same value from which the fade out
      // starts.
      mPictureAlpha = static_cast<uint8_t>(mPictureAlpha + 8);
      mPicture.mDraw.SetAlpha(mPictureAlpha, 1);
      if (mPictureAlpha >= 64) {
        mPicture.mDraw.ResetAlpha();
        mPictureRequest = 0;
        mPictureState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

// Row r uses bar and icon part r, bone r + 1 and three count parts from 3r on, for the mark, the
// tens and the ones: row 2 has count parts 6, 7 and 8.
void CUIDStatusItem::UpdateRows() {
  CModel* bars = mLayout[LAYOUT_BARS].GetModel();
  CModel* icons = mLayout[LAYOUT_ICONS].GetModel();
  CModel* counts = mLayout[LAYOUT_COUNTS].GetModel();
  const uint32_t barColour = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0 ? kBarColourMain : kBarColourRival;
  for (int r = 0; r < kRows; ++r) {
    const int slot = mTop + r;
    const int entry = slot < kListSlots ? mList[slot] : -1;
    if (entry == -1) {
      icons->HidePart(r);
      for (int p = 3 * r; p < 3 * r + 3; ++p) counts->HidePart(p);
      bars->HidePart(r);
      continue;
    }
    const bool lit = r == mCursor;
    bars->ShowPart(r);
    bars->SetPartColor(r, barColour);
    UidSetBoneScale(mRowBarBones[r + 1], 1.0f, lit ? 1.5f : 1.0f);
    UidSetBoneScale(mCountBones[r + 1], 1.0f, lit ? 1.3f : 1.0f);
    UidSetBoneScale(mIconBones[r + 1], lit ? 1.5f : 1.0f, lit ? 1.5f : 1.0f);
    // Slots 0 to 3 hold entries 0 to 3, so the slot can index kIconCell. Key entries get a bar and
    // a name but no icon or count.
    if (slot < kConsumables) {
      icons->ShowPart(r);
      SetUv(icons, r, kIconCell[slot][0], kIconCell[slot][1]);
      // There are two digits only, so a count of 100 would read 00.
      const int count = ItemCount(entry) % 100;
      const int down = lit ? 0 : kOtherRowsDown;
      for (int p = 3 * r; p < 3 * r + 3; ++p) counts->ShowPart(p);
      SetUv(counts, 3 * r, kMarkCell[0], kMarkCell[1] + down);
      SetDigit(counts, 3 * r + 1, count / 10, down);
      SetDigit(counts, 3 * r + 2, count % 10, down);
    } else {
      icons->HidePart(r);
      for (int p = 3 * r; p < 3 * r + 3; ++p) counts->HidePart(p);
    }
  }
  SetUv(bars, kFixedBarPart, kFixedBarCell[0], kFixedBarCell[1]);
  bars->SetPartColor(kFixedBarPart, kFixedBarColour);

  CModel* arrow = mLayout[LAYOUT_ARROW].GetModel();
  // The arrow means that more entries lie below the last row. A list too short to fill the rows
  // has a negative mLastTop, but its cursor cannot reach the last row, so the arrow stays hidden.
  if (mCursor == kRows - 1 && mTop != mLastTop) {
    arrow->ShowPart(0);
    if (mArrowCounter > 0) {
      --mArrowCounter;
      SetUv(arrow, 0, kArrowMoving[0], kArrowMoving[1]);
    } else {
      mPrevTop = mTop;
      SetUv(arrow, 0, kArrowResting[0], kArrowResting[1]);
    }
  } else {
    arrow->HidePart(0);
  }

  const int orbItem = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 1 ? kItemGoldOrb : kItemYellowOrb;
  const int orbs = mpCustom != nullptr ? mpCustom->GetItemNum(orbItem) % 100 : 0;
  CModel* orbModel = mLayout[LAYOUT_ORBS].GetModel();
  // Here the ones come first: a count of 42 puts 4 on part 1 and 2 on part 0.
  SetSmallDigit(orbModel, 1, orbs / 10);
  SetSmallDigit(orbModel, 0, orbs % 10);
  CModel* fragments = mLayout[LAYOUT_FRAGMENTS].GetModel();
  SetSmallDigit(fragments, 0, 4);
  SetSmallDigit(fragments, 2, (mpCustom != nullptr ? mpCustom->GetItemNum(kItemFragment) : 0) % 10);

  // These are the three layouts with attached bones, posed after the scales above have been set.
  mLayout[LAYOUT_BARS].Pose();
  mLayout[LAYOUT_COUNTS].Pose();
  mLayout[LAYOUT_ICONS].Pose();
}

void CUIDStatusItem::DrawNames() {
  const int language = WinGetLanguage();
  for (int r = 0; r < kRows; ++r) {
    // The description box starts at y = 120 and row 4 at y = 121, so the names from row 4 on would
    // collide with the box and its text.
    if (mStep[0] == STEP_DESCRIPTION && mDescriptionOpen != 0 && r >= 4) break;
    const int slot = mTop + r;
    const int entry = slot < kListSlots ? mList[slot] : -1;
    if (entry == -1) continue;
    int size = 0;
    int x = kRowX[r];
    // Languages 3 and 5 pass a size of 16 for some consumables. Language 3 also starts those names
    // 16 further left, so row 0 moves from x = 224 to 208.
    if ((entry == 0 || entry == 1) && language == 3) {
      size = 16;
      x -= 16;
    } else if (entry <= 2 && language == 5) {
      size = 16;
    }
    gMessage.DrawMessage(NameMessage(entry), x, kRowY[r], r == mCursor ? kNameLit : kNameDim, size, UID_DEPTH_VEIL, true);
  }
}

void CUIDStatusItem::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  // Between the end of a fade out and the next model set-up the picture's model may already be
  // released, so it must not be drawn.
  if (mPictureShown == 0) return;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][0] = kPictureX;
  mPicture.Draw(&at);
}

// Gives back what the page obtained itself: the picture file, the window texture, the models and
// the bone frames. mpFile was handed in by the creator and is left alone.
void CUIDStatusItem::OnExit() {
  if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  if (mpWindow != nullptr) gVram.Free(mpWindow);
  mpWindow = nullptr;
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPicture.Release();
  mBoneFrames.Release();
}
