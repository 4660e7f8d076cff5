/*
 * Runs the shop page that lists five guns, shows a picture of the one under the cursor and sells
 * up to two level raises for each. Move steps through setup, a wait for the first picture, list or
 * buy, then write-back and done. Levels are copied from the customize data into mLevel, changed
 * there and written back by WriteLevel. UpdatePicture is a second state machine that runs beside
 * the page steps, steered by mPictureRequest and mTargetGun. Draw only renders what Move prepared,
 * and OnExit gives up the picture file, window and layouts.
 */
#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomGun";
constexpr int kFrontLevel[CUIDCustomGun::kLayouts] = {4, 1, 1, 3, 2, 1, 1};
constexpr int kAnyJoints = 0xFF;
constexpr int kWindowChunk = 15;
constexpr int kMaxLevel = 2;
constexpr int kRingBits = 16;

// By gun: the prices to levels 1 and 2 (none past 2), the description, where the prompt stands
// and the picture file.
constexpr int32_t kPrice[CUIDCustomGun::kGuns][3] = {
    {5000, 10000, -1}, {10000, 20000, -1}, {10000, 20000, -1}, {7500, 15000, -1}, {5000, 10000, -1}};
constexpr int kDescription[CUIDCustomGun::kGuns] = {20010, 20012, 20014, 20016, 20018};
constexpr int kPromptX[CUIDCustomGun::kGuns] = {128, 128, 128, 128, 128};
constexpr int kPromptY[CUIDCustomGun::kGuns] = {82, 112, 142, 100, 130};
constexpr int kPictureFile[CUIDCustomGun::kGuns] = {3010, 3011, 3012, 3013, 3014};

constexpr int kGuideMessage = 12550;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr float kDegree = 3.14159265358979f / 180.0f;
// Record bytes 2 and 3: the equipped gun slots.
constexpr int kGunSlotBytes[2] = {2, 3};

// A null record counts as settled, so a page that holds no picture file can still finish.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// The next (step 1) or previous (step -1) set bit of a 16-bit ring after `from`; `from` itself
// when no other bit is set (one turn at most).
int NextInRing(uint16_t mask, int from, int step) {
  for (int i = 1; i <= kRingBits; ++i) {
    // The second modulo brings negative steps back into the ring: from 0 with step -1 the first
    // try is (-1 + 16) % 16 = 15. With mask 0x13, going forward from 1 skips the clear bits 2 and
    // 3 and returns 4.
    const int bit = ((from + step * i) % kRingBits + kRingBits) % kRingBits;
    if (bit != from && (mask & (1u << bit)) != 0) return bit;
  }
  return from;
}

}  // namespace

CUIDCustomGun* CUIDCustomGun::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDCustomGun* screen = pull.Start<CUIDCustomGun>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

// Fills mOwned, one bit per gun, and mLevel from the customize data. Must run before Setup, which
// shows parts by mOwned.
void CUIDCustomGun::ReadLevels() {
  mOwned = 0;
  for (int i = 0; i < kGuns; ++i) {
    if (mpCustom->GetItemNum(CCustomizeData::GetWeaponItemId(kFirstGun + i)) != 0) mOwned |= 1u << i;
    const int32_t level = mpCustom->GetSlotValue(CCustomizeData::GetWeaponSlot(kFirstGun + i));
    // A damaged level outside 0..2 is shown as level 0.
    mLevel[i] = static_cast<uint8_t>(KernelAssert(level >= 0 && level <= kMaxLevel, "level <= 2", kSource, __LINE__) ? level : 0);
  }
  mCursor = 0;
  // If gun 0 is not owned, start on the next owned one. With no gun owned the cursor stays at 0.
  if ((mOwned & 1u) == 0) mCursor = static_cast<uint8_t>(NextInRing(mOwned, 0, 1));
}

// Stores the level twice: in the weapon's own slot and in the status record of each equipped gun
// that matches it. Without the second write an equipped gun would keep its old level there.
void CUIDCustomGun::WriteLevel(int gun) {
  const int slot = CCustomizeData::GetWeaponSlot(kFirstGun + gun);
  mpCustom->SetSlotValue(slot, mLevel[gun]);
  SPlayerStatus& record = mpCustom->mStatus;
  for (int index : kGunSlotBytes) {
    if (record.weaponId[index] == slot) record.weaponLevel[index] = mLevel[gun];
  }
}

// Layout i is built from the pair of file entries 2i and 2i + 1, so layout 3 uses 6 and 7. Stops
// at the first failure.
bool CUIDCustomGun::Setup() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kAnyJoints)) return false;
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  // Ownership does not change on this page, so these parts are set once here and not in
  // UpdateParts.
  CModel* owned = mLayout[3].GetModel();
  for (int i = 0; i < kGuns; ++i) {
    if ((mOwned & (1u << i)) != 0) owned->ShowPart(i);
    else owned->HidePart(i);
  }
  return true;
}

void CUIDCustomGun::Fail() { FailPage(kSource, __LINE__, STEP_DONE); }

void CUIDCustomGun::RequestPicture() {
  // mShownGun changes when a load starts, not when its picture appears. The mPictureLoaded test
  // therefore allows a new request for the same gun after its load was abandoned.
  if (mPictureRequest == 0 && (mTargetGun != mShownGun || mPictureLoaded == 0)) mPictureRequest = 1;
}

void CUIDCustomGun::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP: {
      ReadLevels();
      if (!Setup()) {
        Fail();
        return;
      }
      LoadWindow(mpFile, kWindowChunk, &mpWindow);
      mPictureRequest = 1;
      mTargetGun = kFirstGun + mCursor;
      mStep[0] = STEP_FIRST_PICTURE;
      break;
    }
    case STEP_FIRST_PICTURE:
      // mPictureLoaded is set before the fade and the request is cleared after it, so both
      // together mean the first picture is fully in.
      if (mPictureLoaded != 0 && mPictureRequest == 0) {
        mStep[0] = STEP_LIST;
        mStep[1] = 0;
      }
      break;
    case STEP_LIST: MoveList(); break;
    case STEP_BUY: MoveBuy(); break;
    case STEP_LEAVE:
      // Dropping the request keeps UpdatePicture from starting another load while the page is
      // closing.
      mPictureRequest = 0;
      mStep[0] = STEP_WRITE;
      break;
    case STEP_WRITE:
      // Wait for a load in progress to end before publishing mResult.
      if (!Settled(mpPictureFile)) break;
      for (int i = 0; i < kGuns; ++i) WriteLevel(i);
      mResult = mPageResult;
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Runs in each step, so pictures keep fading while the list or the dialog is active. A failure
  // returns before a draw is requested.
  if (!UpdatePicture()) {
    Fail();
    return;
  }
  UpdateParts();
  gMessage.DrawMessage(kDescription[mCursor], 232, 164, UID_TEXT_COLOUR, 0, UID_DEPTH_VEIL, true);
  UidDrawFooter(kGuideMessage);
  CWorkTrans::RequestDraw(this);
}

// mStep[1] is 0 for one pass without input, 1 while the list reads the pad, and 2 after a
// decision, which opens the dialog on the next pass.
void CUIDCustomGun::MoveList() {
  if (mStep[1] == 0) {
    mStep[1] = 1;
    return;
  }
  if (mStep[1] == 2) {
    mStep[0] = STEP_BUY;
    mStep[1] = 0;
    return;
  }
  const uint16_t held = CPad::GetOnWithStick(0);
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  // While up or down is held no picture is requested, so scrolling past several guns does not load
  // each of them. Releasing the stick or button asks for the gun it stopped on.
  if ((held & (UID_PAD_UP | UID_PAD_DOWN)) != 0) mPictureRequest = 0;
  else RequestPicture();
  const uint8_t before = mCursor;
  if (UidIsDecide(pressed)) {
    mStep[1] = 2;
  } else if (UidIsCancel(pressed) || (pressed & (kPadL2 | kPadR2)) != 0) {
    UidPlaySe(UID_SE_CANCEL);
    // Page results: 2 for cancel, 3 for L2, 4 for R2. It reaches mResult only in STEP_WRITE, after
    // the levels are stored.
    mPageResult = UidIsCancel(pressed) ? 2 : (pressed & kPadL2) != 0 ? 3 : 4;
    mStep[0] = STEP_LEAVE;
  } else if (moved & UID_PAD_DOWN) {
    mCursor = static_cast<uint8_t>(NextInRing(mOwned, mCursor, 1));
  } else if (moved & UID_PAD_UP) {
    mCursor = static_cast<uint8_t>(NextInRing(mOwned, mCursor, -1));
  }
  if (mCursor != before) {
    mTargetGun = kFirstGun + mCursor;
    UidPlaySe(UID_SE_CURSOR);
  }
}

void CUIDCustomGun::MoveBuy() {
  RequestPicture();
  const int gun = mCursor;
  // The level indexes the price of the next raise: gun 3 at level 1 costs 15000. At level 2 the
  // price is -1 and the maximum flag is true.
  MoveBuyDialog(gun, kPromptX[gun], kPromptY[gun], kPrice[gun][mLevel[gun]], mLevel[gun] >= kMaxLevel, kSource);
}

// Writes the new level at once and returns whether another raise remains: 0 to 1 gives true, 1 to
// 2 gives false.
bool CUIDCustomGun::RaiseLevel(int gun) {
  if (mLevel[gun] < kMaxLevel) ++mLevel[gun];
  WriteLevel(gun);
  return mLevel[gun] != kMaxLevel;
}

uint32_t CUIDCustomGun::GetEntryColor(int gun) const {
  const bool maximum = mLevel[gun] >= kMaxLevel;
  if (gun != mCursor) return maximum ? 0x80202050 : 0x80404040;
  if (mFlash != 0) return UidCycleColour();
  return maximum ? 0x808080e0 : 0x80e0e0e0;
}

// Reapplies visibility and colours from mOwned, mLevel and mCursor, so no other method has to
// refresh these parts after a change.
void CUIDCustomGun::UpdateParts() {
  CModel* entries = mLayout[1].GetModel();
  CModel* lastEntry = mLayout[2].GetModel();
  CModel* marks = mLayout[4].GetModel();
  CModel* levels = mLayout[5].GetModel();
  CModel* pieces = mLayout[6].GetModel();
  // Two degrees per frame make one pulse last 180 frames.
  const float q = static_cast<float>((gGraphEnv.frameCounter * 2) % 360) * kDegree;
  // Swings between 80 and 144, so it fits a byte and the multiplication below copies it into three
  // channels: 112 (0x70) gives 0x80707070.
  const uint32_t g = static_cast<uint32_t>(static_cast<int>(112.0f + 32.0f * std::sin(q)));
  const uint32_t markGrey = 0x80000000u | g * 0x010101u;
  for (int i = 0; i < kGuns; ++i) {
    const bool owned = (mOwned & (1u << i)) != 0;
    const bool atCursor = i == mCursor;
    // Guns 0 to 3 are parts of layout 1; gun 4 is part 0 of layout 2.
    CModel* entry = i < 4 ? entries : lastEntry;
    const int entryPart = i < 4 ? i : 0;
    if (owned) {
      entry->ShowPart(entryPart);
      entry->SetPartColor(entryPart, GetEntryColor(i));
    } else {
      entry->HidePart(entryPart);
    }
    if (atCursor) {
      marks->ShowPart(i);
      marks->SetPartColor(i, markGrey);
    } else {
      marks->HidePart(i);
    }
    for (int k = 0; k < 3; ++k) levels->HidePart(3 * i + k);
    pieces->HidePart(i);
    pieces->HidePart(i + 5);
    if (!owned) continue;
    const int level = mLevel[i];
    // Three parts per gun, one for each level: gun 1 at level 2 uses part 5. All three were hidden
    // above, so just the current one shows.
    const int mark = 3 * i + level;
    levels->ShowPart(mark);
    if (level == kMaxLevel) levels->SetPartColor(mark, atCursor ? 0x80204080 : 0x80102040);
    else levels->SetPartColor(mark, atCursor ? 0x80808080 : 0x80404040);
    // Levels 1 and 2 share the second piece; level 2 differs by its colour.
    const int piece = level == 0 ? i : i + 5;
    pieces->ShowPart(piece);
    pieces->SetPartColor(piece, level == kMaxLevel ? 0x80202050 : atCursor ? 0x80c0c0c0 : 0x80404040);
  }
}

// States 0 to 2 take the old picture out, 3 waits for a request and starts the load, 4 waits for
// the file, 5 fades in. Returns false when the page cannot go on.
bool CUIDCustomGun::UpdatePicture() {
  switch (mPictureState) {
    case 0:
    case 1:
    case 2:
      StepPictureOut(&mPicture, &mPictureState, &mPictureRequest, &mPictureLoaded, &mPictureAlpha, &mReleaseWait,
                     mTargetGun == mShownGun);
      break;
    case 3:
      if (mPictureRequest == 0) break;
      // Checked before use, because the gun number indexes kPictureFile below.
      if (mTargetGun < kFirstGun || mTargetGun >= kFirstGun + kGuns) return false;
      mShownGun = mTargetGun;
      if (mpPictureFile != nullptr && !gLoadCtrl.ReleaseLoadOne(mpPictureFile)) KernelAssert(false, "false", kSource, __LINE__);
      mpPictureFile = gLoadCtrl.LoadFileById(kPictureFile[mShownGun - kFirstGun], 0, LANGUAGE_CURRENT);
      if (mpPictureFile == nullptr) return false;
      mPictureState = 4;
      break;
    case 4:
      if (mpPictureFile->state != LD_STATE_FREE && mpPictureFile->state != LD_STATE_LOADED) break;
      // The request was withdrawn during the load. The file stays held until the next load or
      // OnExit releases it.
      if (mPictureRequest == 0) {
        mPictureState = 3;
        break;
      }
      if (!SetUpPicture(&mPicture, mpPictureFile, 0, &mPictureAlpha)) return false;
      mPictureLoaded = 1;
      mPictureState = 5;
      [[fallthrough]];
    case 5:
      if (FadePictureIn(&mPicture, &mPictureAlpha)) {
        // Clearing the request marks the fade as complete, which STEP_FIRST_PICTURE waits for.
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

void CUIDCustomGun::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  // Drawn after the layouts and placed by the root matrix of layout 0.
  if (mPictureLoaded != 0) mPicture.Draw(&mLayout[0].mRoot.mMatrix);
}

void CUIDCustomGun::OnExit() {
  if (mpPictureFile != nullptr && !gLoadCtrl.ReleaseLoadOne(mpPictureFile)) KernelAssert(false, "false", kSource, __LINE__);
  mpPictureFile = nullptr;
  FreeWindow(&mpWindow);
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPicture.Release();
}
