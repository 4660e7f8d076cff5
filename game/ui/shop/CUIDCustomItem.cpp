/*
 * Runs the item page of the shop: seven rows of goods with rising prices, a purchase question, a
 * description window and a picture of the row under the cursor. Move() drives the page through
 * mStep[0] and mStep[1], then gives the picture machine in UpdatePicture() one step. The two meet
 * in mPictureRequest, mPictureLoaded, mPictureState and mShownRow: the page raises or drops the
 * request, and the machine fades, releases and loads in answer. Purchases are written straight
 * into the shared CCustomizeData. On the normal way out the result is published only once the
 * picture machine rests.
 */
#include <algorithm>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "win32/WinSettings.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomItem";

// Layouts 1 to 3 have a joint per row and get their bones from mBonesA, mBonesB and mBonesC, so 9,
// 8 and 8 must agree with the sizes allocated in Create().
constexpr int kMaxJoints[CUIDCustomItem::kLayouts] = {2, 9, 8, 8, 2, 2, 2};
constexpr int kFrontLevel[CUIDCustomItem::kLayouts] = {4, 3, 2, 2, 2, 2, 2};
enum { LAYOUT_BACK, LAYOUT_BARS, LAYOUT_PLATES, LAYOUT_PRICES, LAYOUT_HELD, LAYOUT_SMALL_A, LAYOUT_SMALL_B };
constexpr int kWindowChunk = 15;
constexpr int kPictureModelChunk = 1;
constexpr int kPictureTextureChunk = 0;
constexpr int kPictureJoints = 5;
constexpr int kPictureFileBase = 500;
constexpr int kPictureAlpha = 64;

// Shop entries 0..7: limit 0 is none; prices by purchase count 0..7 (the eighth from then on).
struct SShopEntry {
  int name;
  int description;
  // Shown as two digits by UpdateDigits(), so it has to stay below 100.
  int mostHeld;
  // Compared with the purchase count, not with the amount held, so using an item up does not open
  // the entry again.
  int limit;
  int32_t price[8];
};
// Entries 0 to 5 belong to the rows of the same number, while 6 and 7 share the last row. With a
// limit of 6, entry 4 sells for 50000 the sixth time (count 5) and is refused from count 6 on.
constexpr SShopEntry kEntry[CUIDCustomItem::kEntries] = {
    {20003, 11017, 30, 0, {500, 750, 1200, 1800, 2500, 3500, 5000, 5000}},
    {20004, 11016, 30, 0, {2000, 3000, 4500, 6000, 7500, 10000, 10000, 10000}},
    {20005, 11018, 10, 0, {3000, 5000, 7000, 9000, 10000, 10000, 10000, 10000}},
    {20006, 11019, 30, 0, {10000, 15000, 20000, 25000, 30000, 30000, 30000, 30000}},
    {20000, 11007, 6, 6, {5000, 10000, 15000, 20000, 30000, 50000, 50000, 50000}},
    {20001, 11008, 7, 7, {3000, 5000, 7000, 9000, 10000, 20000, 30000, 30000}},
    {20002, 11005, 3, 0, {10000, 15000, 20000, 20000, 20000, 20000, 20000, 20000}},
    {20028, 11006, 99, 0, {1000, 1500, 2000, 3000, 3000, 3000, 3000, 3000}},
};
// The shop's purchase counts are kept after the item counts, one per entry.
constexpr int kPurchaseCountId = 62;
constexpr int kPurchaseCountMax = 254;
constexpr int kVitalEntry = 4;
constexpr int kGaugeEntry = 5;
constexpr float kMaximumStep = 1000.0f;

constexpr int kRowY[CUIDCustomItem::kRows] = {40, 62, 82, 102, 123, 143, 164};
constexpr int kNameX = 192;
constexpr int kMessageY = 126;

enum : int { STATUS_BUYABLE, STATUS_LIMIT, STATUS_FULL, STATUS_FEW_ORBS, STATUS_NOT_OFFERED };
constexpr int kStatusMessage[5] = {20101, 20103, 11059, 20102, 20104};
constexpr int kDeniedSound = 19;
constexpr int kBuySound = 25;
constexpr int kGuideMessage = 12551;

constexpr uint32_t kDigitLit = 0x80c0c0c0;
constexpr uint32_t kDigitDenied = 0x80203050;
constexpr uint32_t kDigitOther = 0x80808080;
constexpr uint32_t kHeldFull = 0x802040b0;

constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kDirections = 0xF000;
constexpr int kUvUnit = 16;

// Takes texture positions before scaling. Offsets written directly to SetPartUvOffset(), such as
// 3072, already include the factor 16 (192 * 16).
void SetCell(CModel* model, int part, int u, int v) { model->SetPartUvOffset(part, u * kUvUnit, v * kUvUnit); }
void SetBigDigit(CModel* model, int part, int d, int rowOffset) {
  SetCell(model, part, 32 * (d % 5), rowOffset + 48 * (d / 5));
}
void SetSmallDigit(CModel* model, int part, int d) { SetCell(model, part, 24 * (d % 5), 40 * (d / 5)); }

bool NewPressOfCloseKeys(uint16_t pressed) {
  return UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0;
}

bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

}  // namespace

CUIDCustomItem* CUIDCustomItem::Create(SLoadOne* file, SVramTex*, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDCustomItem* screen = pull.Start<CUIDCustomItem>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBonesA, 9);
  pull.AllocBones(screen->mBonesB, 8);
  pull.AllocBones(screen->mBonesC, 8);
  return pull.End() ? screen : nullptr;
}

// Maps a row to its entry in kEntry. Only the last row varies: entry 7 while the orb mode is 0,
// entry 6 otherwise.
int CUIDCustomItem::RowEntry(int row) const {
  if (row < 6) return row;
  return gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 0 ? 7 : 6;
}

int CUIDCustomItem::ItemId(int entry) const { return CCustomizeData::GetShopItemId(entry); }

// Entry 0 costs 500 at count 0 and 1800 at count 3; count 9 is cut to index 7 and costs 5000. The
// count has to be zero or more.
int32_t CUIDCustomItem::Price(int entry) const {
  const int count = mpCustom->GetItemNum(kPurchaseCountId + entry);
  return kEntry[entry].price[std::min(count, 7)];
}

// The first reason that applies wins, and with it the message shown. An entry that is both at its
// limit and too dear is reported as STATUS_LIMIT.
int CUIDCustomItem::GetStatus(int row) const {
  const int entry = RowEntry(row);
  if (mpCustom->mStatus.costumeExtra == 0 && (entry == 2 || entry == 5)) return STATUS_NOT_OFFERED;
  if (kEntry[entry].limit > 0 && mpCustom->GetItemNum(kPurchaseCountId + entry) >= kEntry[entry].limit) return STATUS_LIMIT;
  const int id = ItemId(entry);
  const int32_t held = id == 0 ? mpCustom->mRedOrb : mpCustom->GetItemNum(id);
  if (held >= kEntry[entry].mostHeld) return STATUS_FULL;
  // Signed: a damaged, negative orb count buys nothing.
  if (mpCustom->mRedOrb < Price(entry)) return STATUS_FEW_ORBS;
  return STATUS_BUYABLE;
}

// Checks nothing itself: the caller must have seen STATUS_BUYABLE for this entry. The price is
// taken before the count goes up, since Price() depends on it; at count 1 entry 0 costs 750,
// afterwards 1200.
void CUIDCustomItem::Buy(int entry) {
  CCustomizeData& custom = *mpCustom;
  custom.mRedOrb -= Price(entry);
  const int id = ItemId(entry);
  custom.SetItemNum(id, custom.GetItemNum(id) + 1);
  const int count = custom.GetItemNum(kPurchaseCountId + entry);
  if (count < kPurchaseCountMax) custom.SetItemNum(kPurchaseCountId + entry, count + 1);
  // The maximum grows first, so the refill that follows is measured by the new maximum.
  if (entry == kVitalEntry) {
    custom.AddVitalMax(kMaximumStep);
    custom.AddVital(custom.mStatus.hpMax);
  } else if (entry == kGaugeEntry) {
    custom.AddDreadfireMax(kMaximumStep);
    custom.AddDreadfire(custom.mStatus.dtGaugeMax);
  }
}

// Gives false at the first layout whose model cannot be made, and Move() then fails the page. A
// missing window texture is not a failure, because LoadWindow() just leaves mpWindow alone.
bool CUIDCustomItem::SetUp() {
  mPicture.ResetRoot();
  const int language = WinGetLanguage();
  mPicture.mRoot.mTrans.x = language == 3 || language == 5 || language == 10 ? 170.0f : 176.0f;
  mPicture.CalcRoot();
  CBone** bones[kLayouts] = {nullptr, mBonesA, mBonesB, mBonesC, nullptr, nullptr, nullptr};
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    if (bones[i] != nullptr) layout.mDraw.AttachMotion(nullptr, bones[i]);
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  mPictureRequest = 1;
  LoadWindow(mpFile, kWindowChunk, &mpWindow);
  return true;
}

void CUIDCustomItem::Finish(int32_t result) {
  mPageResult = result;
  mStep[0] = STEP_LEAVE;
}

void CUIDCustomItem::Fail() {
  // Stopped and undrawn: the shop reads "back to the index" and removes the page.
  KernelAssert(false, "false", kSource, __LINE__);
  mFailed = 1;
  mPageResult = 2;
  mResult = 2;
  mStep[0] = STEP_DONE;
  mStep[1] = 0;
}

// The page step comes before UpdatePicture(), so a request raised or dropped by it counts in the
// same frame. A failure returns before RequestDraw().
void CUIDCustomItem::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail();
        return;
      }
      mStep[0] = STEP_FIRST_PICTURE;
      break;
    case STEP_FIRST_PICTURE:
      UpdateDigits();
      if (mPictureLoaded != 0) mStep[0] = STEP_LIST;
      break;
    case STEP_LIST:
      MoveList();
      // Skipped when the list has just opened a question or description: the cursor has not moved
      // in those branches, so the digits still hold.
      if (mStep[0] == STEP_LIST || mStep[0] == STEP_LEAVE) UpdateDigits();
      break;
    case STEP_INFO: MoveInfo(); break;
    case STEP_BUY: MoveBuy(); break;
    case STEP_LEAVE:
      // With the request gone, UpdatePicture() runs on to a resting state: a fade-in ends in 0, a
      // fade-out or a finished load ends in 3.
      mPictureRequest = 0;
      mStep[0] = STEP_SETTLE;
      break;
    case STEP_SETTLE:
      if ((mPictureState == 0 || mPictureState == 3) && mPictureRequest == 0) {
        mResult = mPageResult;
        mStep[0] = STEP_DONE;
        mStep[1] = 0;
      }
      break;
    case STEP_DONE: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (!UpdatePicture()) {
    Fail();
    return;
  }
  DrawNames();
  UidDrawFooter(kGuideMessage);
  CWorkTrans::RequestDraw(this);
}

void CUIDCustomItem::MoveList() {
  const uint16_t held = CPad::GetOnWithStick(0);
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  // The picture changes only once the cursor rests.
  if ((held & kDirections) != 0) {
    mPictureRequest = 0;
  } else if ((mShownRow != mCursor || mPictureLoaded == 0) && mPictureRequest == 0) {
    mPictureRequest = 1;
  }
  if (UidIsDecide(pressed)) {
    mStep[0] = STEP_BUY;
    mStep[1] = 0;
  } else if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    Finish(2);
  } else if ((pressed & gPadThirdMask) != 0) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_INFO;
    mStep[1] = 0;
  } else if (moved & UID_PAD_DOWN) {
    UidPlaySe(UID_SE_CURSOR);
    mCursor = mCursor + 1 >= kRows ? 0 : mCursor + 1;
  } else if (moved & UID_PAD_UP) {
    UidPlaySe(UID_SE_CURSOR);
    mCursor = mCursor <= 0 ? kRows - 1 : mCursor - 1;
  } else if (pressed & kPadL2) {
    UidPlaySe(UID_SE_CANCEL);
    Finish(3);
  } else if (pressed & kPadR2) {
    UidPlaySe(UID_SE_CANCEL);
    Finish(4);
  }
}

void CUIDCustomItem::MoveInfo() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  switch (mStep[1]) {
    case 0:
      if (PictureIdle()) mPictureRequest = 1;
      mStep[1] = 1;
      return;
    case 1:
      // Dropped: a description: the page waits for the keys, not for the window.
      (void)gMessage.Start(kEntry[RowEntry(mCursor)].description);
      mStep[1] = 2;
      return;
    case 2:
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        UidCloseMessage();
        mStep[1] = 3;
        return;
      }
      UidDrawBox(64, 126, 384, 64, UID_BOX_COLOUR, mpWindow);
      UidDrawVeil();
      return;
    case 3:
      // A picture that was fading out when the window opened has left the machine resting without
      // a request: ask for the row's picture, or the list would never come back.
      RequestPictureWhenResting();
      if (mPictureState == 0 && mPictureRequest == 0) {
        mStep[0] = STEP_LIST;
        mStep[1] = 0;
      }
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// The first call only supplies the size, which centres the text on x 256: a width of 200 gives x
// 156. extraHeight makes room below the text, 10 for the yes/no question and 0 for a notice.
void CUIDCustomItem::DrawMessageBox(int extraHeight) {
  const uint32_t size = gMessage.DrawMessageNoUpload(mMessage, 0);
  const int width = UidTextWidth(size);
  const int x = 256 - width / 2;
  gMessage.DrawMessage(mMessage, x, kMessageY, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
  UidDrawBox(x, kMessageY, width, UidTextHeight(size) + extraHeight, UID_BOX_COLOUR, mpWindow);
  UidDrawVeil();
}

// Raises the request only from a resting state and only when the picture is missing or belongs to
// another row, so it can be called every frame without restarting a fade.
void CUIDCustomItem::RequestPictureWhenResting() {
  if ((mPictureState == 0 || mPictureState == 3) && mPictureRequest == 0 && (mShownRow != mCursor || mPictureLoaded == 0)) {
    mPictureRequest = 1;
  }
}

// Substeps: 0 checks the row, 10 to 12 show a refusal, 20 and 21 ask, 22 and 23 flash and buy, 24
// goes back to the list, 30 and 31 show the description. MoveList() does not run meanwhile, so the
// cursor stays on the row checked in substep 0.
void CUIDCustomItem::MoveBuy() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  RequestPictureWhenResting();
  const int entry = RowEntry(mCursor);
  switch (mStep[1]) {
    case 0: {
      const int status = GetStatus(mCursor);
      mMessage = kStatusMessage[status];
      if (status == STATUS_BUYABLE) {
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = 20;
      } else {
        UidPlaySe(kDeniedSound);
        mStep[1] = 10;
      }
      UidDrawVeil();
      return;
    }
    // Moves to 11 before drawing because DrawNames() looks for 11 to leave out the names under the
    // box; the first frame is then already right.
    case 10:
      mStep[1] = 11;
      [[fallthrough]];
    case 11:
      DrawMessageBox(0);
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 12;
      }
      return;
    case 12:
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      return;
    case 20: {
      const int width = UidTextWidth(gMessage.DrawMessageNoUpload(mMessage, 0));
      gAppli.StartYesNo(256 - width / 2, kMessageY, mMessage);
      mStep[1] = 21;
      [[fallthrough]];
    }
    case 21: {
      DrawMessageBox(10);
      if ((pressed & gPadThirdMask) != 0) {
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = 30;
        return;
      }
      const int answer = gAppli.MoveYesNo();
      if (answer == YESNO_YES) {
        UidPlaySe(kBuySound);
        if (entry == kVitalEntry || entry == kGaugeEntry) {
          // A grey flash; the purchase falls on the frame it has faded.
          gFadeControl.FadeOut(0x80808080, 4);
          mStep[1] = 22;
        } else {
          Buy(entry);
          mStep[1] = 24;
        }
      } else if (answer == YESNO_NO || answer == YESNO_CANCEL) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 24;
      }
      return;
    }
    case 22:
      if (gFadeControl.IsEnd() == 0) return;
      gFadeControl.FadeIn(0x20000000, 8);
      mStep[1] = 23;
      return;
    // Buy() runs here, after the second fade too has ended, and just once, since 24 follows.
    case 23:
      if (gFadeControl.IsEnd() == 0) return;
      Buy(entry);
      mStep[1] = 24;
      return;
    case 24:
      gFadeControl.SetColor(0, 0);
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      return;
    // Describes the row whose picture is shown; a mShownRow of 7 or more names no row, and the
    // cursor's row is used.
    case 30:
      // Dropped: a description: the page waits for the keys, not for the window.
      (void)gMessage.Start(kEntry[RowEntry(mShownRow < kRows ? mShownRow : mCursor)].description);
      mStep[1] = 31;
      return;
    case 31:
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        UidCloseMessage();
        mStep[1] = 20;
        return;
      }
      UidDrawBox(64, 126, 384, 64, UID_BOX_COLOUR, mpWindow);
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CUIDCustomItem::UpdateDigits() {
  CModel* bars = mLayout[LAYOUT_BARS].GetModel();
  CModel* plates = mLayout[LAYOUT_PLATES].GetModel();
  CModel* prices = mLayout[LAYOUT_PRICES].GetModel();
  const bool mainCharacter = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0;
  for (int r = 0; r < kRows; ++r) {
    const int status = GetStatus(r);
    const int32_t price = Price(RowEntry(r));
    const bool atCursor = r == mCursor;
    const uint32_t colour = !atCursor ? kDigitOther : status == STATUS_BUYABLE ? kDigitLit : kDigitDenied;
    if (status == STATUS_LIMIT) plates->SetPartUvOffset(r, 0, 3072);
    const int rowOffset = atCursor ? 0 : 96;
    // Leading zeros are hidden: 750 hides places 0 to 2 and shows 7, 5 and 0. Place 5 is shown
    // regardless, so a price of 0 still gives one digit.
    int32_t divisor = 100000;
    bool shown = false;
    for (int place = 0; place < 6; ++place, divisor /= 10) {
      const int part = 6 * r + place;
      const int digit = static_cast<int>((price / divisor) % 10);
      shown = shown || digit != 0 || place == 5;
      if (!shown) {
        prices->HidePart(part);
        continue;
      }
      // The part may be hidden from before, as when a price rises from 750 to 1200.
      prices->ShowPart(part);
      if (status == STATUS_NOT_OFFERED) SetCell(prices, part, 224, rowOffset + 48);
      else SetBigDigit(prices, part, digit, rowOffset);
      prices->SetPartColor(part, colour);
    }
    bars->SetPartColor(r, mainCharacter ? 0x800c1096 : 0x80c0242b);
    UidSetBoneScale(mBonesA[r + 1], 1.0f, atCursor ? 1.5f : 1.0f);
    UidSetBoneScale(mBonesB[r + 1], atCursor ? 1.5f : 1.0f, atCursor ? 1.5f : 1.0f);
    UidSetBoneScale(mBonesC[r + 1], 1.0f, atCursor ? 1.3f : 1.0f);
  }
  bars->SetPartUvOffset(7, 0, 1024);
  bars->SetPartColor(7, 0x80741a21);

  const int entry = RowEntry(mCursor);
  const int id = ItemId(entry);
  const int held = std::clamp(id == 0 ? mpCustom->mRedOrb : mpCustom->GetItemNum(id), 0, 99);
  const int most = kEntry[entry].mostHeld;
  CModel* counts = mLayout[LAYOUT_HELD].GetModel();
  const uint32_t heldColour = held >= most ? kHeldFull : kDigitOther;
  SetBigDigit(counts, 0, held / 10, 0);
  SetBigDigit(counts, 1, held % 10, 0);
  SetBigDigit(counts, 3, most / 10, 0);
  SetBigDigit(counts, 4, most % 10, 0);
  for (int part : {0, 1, 3, 4}) counts->SetPartColor(part, heldColour);

  const int countedItem = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 1 ? 5 : 6;
  const int counted = mpCustom->GetItemNum(countedItem) % 100;
  CModel* small = mLayout[LAYOUT_SMALL_A].GetModel();
  SetSmallDigit(small, 1, counted / 10);
  SetSmallDigit(small, 0, counted % 10);
  CModel* fragments = mLayout[LAYOUT_SMALL_B].GetModel();
  SetSmallDigit(fragments, 2, mpCustom->GetItemNum(9) % 10);
  SetSmallDigit(fragments, 0, 4);

  mLayout[LAYOUT_BARS].Pose();
  mLayout[LAYOUT_PRICES].Pose();
  mLayout[LAYOUT_PLATES].Pose();
}

// Leaves out names lying under an open window. The large box covers y 126 to 190 and so rows 4 to
// 6 (y 123, 143, 164); the small one takes out rows 4 and 5 only.
void CUIDCustomItem::DrawNames() {
  const bool bigWindow = mStep[0] == STEP_INFO || (mStep[0] == STEP_BUY && mStep[1] == 31);
  const bool smallWindow = mStep[0] == STEP_BUY && (mStep[1] == 11 || mStep[1] == 21);
  const int language = WinGetLanguage();
  for (int r = 0; r < kRows; ++r) {
    const char* text = gMessageMgr.Find(kEntry[RowEntry(r)].name);
    if (text == nullptr) break;
    if (bigWindow && r >= 4) continue;
    if (smallWindow && (r == 4 || r == 5)) continue;
    const bool atCursor = r == mCursor;
    uint32_t colour = 0;
    if (GetStatus(r) == STATUS_LIMIT) colour = atCursor ? 0x804040a0 : 0x80101030;
    else colour = atCursor ? 0x80a0a0a0 : 0x80303030;
    const int size = r <= 1 && language == 3 ? 16 : 0;
    gMessage.DrawText(text, kNameX, kRowY[r], colour, size, UID_DEPTH_VEIL, true);
  }
}

bool CUIDCustomItem::SetupPicture() {
  mPicture.mDraw.SetTexMode(DRAW_TEX_OWN);
  if (!mPicture.SetModel(mpPictureFile, kPictureModelChunk, kPictureTextureChunk, kPictureJoints)) return false;
  mPicture.GetModel()->HidePart(1);
  mPicture.GetModel()->HidePart(3);
  mPicture.SetFrontLevel(2);
  mPictureLoaded = 1;
  return true;
}

// States: 0 rest, 1 fade-out, 2 delay before release, 3 empty and ready to load, 4 loading, 5
// fade-in. False means that a file or model could not be had, and Move() fails the page.
bool CUIDCustomItem::UpdatePicture() {
  switch (mPictureState) {
    case 0:
      if (mPictureRequest == 0) break;
      if (mShownRow == mCursor) {
        mPictureRequest = 0;
      } else if (mPictureLoaded != 0) {
        mPictureAlpha = kPictureAlpha;
        mPictureState = 1;
      } else {
        mPictureState = 3;
      }
      break;
    case 1:
      if (mPicture.FadeOutStep(&mPictureAlpha, 16)) {
        // Draw() stops using the picture at once, but its release waits: 2 falls to 1 on the next
        // pass, to 0 on the one after, and only then is it freed.
        mPictureLoaded = 0;
        mReleaseWait = 2;
        mPictureState = 2;
      }
      break;
    case 2:
      if (mReleaseWait > 0 && --mReleaseWait > 0) break;
      mPicture.Release();
      mPictureState = 3;
      break;
    case 3: {
      if (mPictureRequest == 0) break;
      if (mpPictureFile != nullptr) {
        if (!Settled(mpPictureFile)) break;
        gLoadCtrl.ReleaseLoadOne(mpPictureFile);
        mpPictureFile = nullptr;
      }
      // Noted when the load starts, so a cursor moved during the load shows up as a difference and
      // brings a new request.
      mShownRow = static_cast<uint8_t>(mCursor);
      mpPictureFile = gLoadCtrl.LoadFileById(ItemId(RowEntry(mCursor)) + kPictureFileBase, 0, LANGUAGE_CURRENT);
      if (mpPictureFile == nullptr) return false;
      mPictureState = 4;
      [[fallthrough]];
    }
    case 4:
      if (!Settled(mpPictureFile)) break;
      // The request was dropped while loading. The file is kept until state 3 sees a new request,
      // then released in favour of the cursor's row.
      if (mPictureRequest == 0) {
        mPictureState = 3;
        break;
      }
      if (!SetupPicture()) return false;
      mPictureAlpha = 0;
      mPicture.mDraw.SetAlpha(0, 1);
      mPictureState = 5;
      break;
    case 5:
      if (mPicture.FadeInStep(&mPictureAlpha, 8, kPictureAlpha)) {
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

void CUIDCustomItem::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  if (mPictureLoaded != 0) mPicture.Draw();
}

// The model goes before the file it was set up from.
void CUIDCustomItem::OnExit() {
  mPicture.Release();
  if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  FreeWindow(&mpWindow);
  UidReleaseLayouts(mLayout, kLayouts, &mBoneFrames);
}
