/*
 * Runs a shop page on which the player exchanges two weapons between the equipped places of the
 * customize record, with a gun list and a melee list taking turns in front. Move drives it: the
 * outer step in mStep[0] sets up, runs a list, waits for loads and ends, while MoveList uses
 * mStep[1] for the cursor, the two choices, the exchange and the slide between lists. MoveList
 * changes only flags and the record; UpdatePictureSlot and MoveInfo pick these up later in the
 * same frame to load pictures and open descriptions. Entries are bits 0 to 4 of masks for the
 * front list, so mFrontList must be set before those masks are built or read.
 */
#include <cmath>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomWeapon";
// Layouts 1 to 3 and 5 pose their own bones: a model with more joints than its bone array is
// refused, so no pose writes past the array.
constexpr int kMaxJoints[CUIDCustomWeapon::kLayouts] = {1, 4, 5, 6, 3, 3};
constexpr int kFrontLevel[CUIDCustomWeapon::kLayouts] = {4, 3, 1, 1, 1, 2};
// -1 marks a layout without motion. These entries must agree with the null entries of the bone
// table in Setup, which is what decides whether a motion is attached.
constexpr int kMotionChunk[CUIDCustomWeapon::kLayouts] = {-1, 12, 13, 14, -1, 15};
// These values index the tables above as well as mLayout and the bone table in Setup, so
// reordering them means reordering those too.
enum { LAYOUT_BACK, LAYOUT_SLOTS, LAYOUT_MELEE, LAYOUT_GUNS, LAYOUT_MARKS, LAYOUT_MARKER };
constexpr int kWindowChunk = 16;
constexpr int kFirstGun = 5;
constexpr int kFirstMelee = 0;
constexpr int kListCount = 5;
// The ring is wider than a list: bits 5 to 7 are not set in the ownership masks, so the search
// passes over them.
constexpr int kRingBits = 8;
constexpr uint8_t kEmptySlot = 255;
constexpr int kPictureAlpha = 64;

// Marker positions by list (guns, melee) and entry; entries past the table keep the marker.
constexpr int kMarkerPositions = 6;
constexpr float kMarker[2][kMarkerPositions][2] = {
    {{72.11f, 167.57f}, {78.02f, 138.89f}, {78.02f, 109.76f}, {79.84f, 81.08f}, {79.84f, 56.96f}, {0.0f, 0.0f}},
    {{42.07f, 167.11f}, {36.16f, 142.99f}, {40.71f, 115.22f}, {40.71f, 81.99f}, {40.71f, 55.13f}, {0.0f, 0.0f}},
};
constexpr float kPictureOne[2][2] = {{-73.902f, -131.054f}, {72.334f, -130.689f}};
constexpr float kFrontFrame = 14.0f;
constexpr float kBackFrame = 1.0f;
constexpr float kMarkerEndFrame = 17.0f;

// Descriptions by weapon number 0..9.
constexpr int kDescription[10] = {11022, 11023, 11024, 11026, 11027, 11028, 11029, 11030, 11031, 11033};
constexpr int kAlternateSwordDescription = 11025;
constexpr int kGunPictureBase = 627;
constexpr int kMeleePictureBase = 633;
constexpr int kAlternateSwordPicture = 642;

constexpr int kGuideMessage = 12551;
constexpr int kDeniedSound = 19;
constexpr int kExchangeSound = 25;
constexpr int kListSound = 12;
constexpr int kEquippedSound = 26;
constexpr int kLeftPan = -256;
constexpr int kRightPan = 256;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kPadL1 = 0x0004;
constexpr uint16_t kPadR1 = 0x0008;
constexpr uint16_t kDirections = 0xF000;
constexpr float kDegree = 3.14159265358979f / 180.0f;
constexpr int kDescriptionRequest = 4;

// What MoveList tells Move: keep going, set up the other list, or leave the page.
enum : int { LIST_STAY, LIST_SWITCHED, LIST_LEAVE };

// No record counts as settled, which lets a picture slot without a file pass through its reset
// instead of waiting for a load.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

bool NewPressOfCloseKeys(uint16_t pressed) {
  return UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0;
}

// The next (step 1) or previous (step -1) set bit of an 8-bit ring after `from`; `from` when no
// other bit is set (one turn at most).
int NextInRing(uint32_t mask, int from, int step) {
  for (int i = 1; i <= kRingBits; ++i) {
    // The remainder of a negative number is negative or zero in C++, so the ring size is added
    // before the second remainder: -1 becomes 7.
    const int bit = ((from + step * i) % kRingBits + kRingBits) % kRingBits;
    if (bit != from && (mask & (1u << bit)) != 0) return bit;
  }
  return from;
}

void SetAllPartsColour(CModel* model, uint32_t colour) {
  for (int part = 0; part < model->GetPartNum(); ++part) model->SetPartColor(part, colour);
}

}  // namespace

// Returns null if the work can't be started or the pull doesn't complete. The bone counts 4, 5, 6
// and 3 must stay equal to kMaxJoints for layouts 1, 2, 3 and 5, because that table is the limit
// Setup passes for the models posed with these arrays.
CUIDCustomWeapon* CUIDCustomWeapon::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDCustomWeapon* screen = pull.Start<CUIDCustomWeapon>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones1, 4);
  pull.AllocBones(screen->mBones2, 5);
  pull.AllocBones(screen->mBones3, 6);
  pull.AllocBones(screen->mBones4, 3);
  return pull.End() ? screen : nullptr;
}

int CUIDCustomWeapon::FirstWeapon() const { return mFrontList == kGunList ? kFirstGun : kFirstMelee; }

// The record byte of the front list's first (0) or second (1) slot.
int CUIDCustomWeapon::SlotByte(int which) const { return (mFrontList == kGunList ? 2 : 0) + which; }

// The front list's entry that a slot number names, as a bit (0 for none).
uint8_t CUIDCustomWeapon::EntryBit(uint8_t slotNumber) const {
  if (slotNumber == kEmptySlot) return 0;
  for (int e = 0; e < kListCount; ++e) {
    if (CCustomizeData::GetWeaponSlot(FirstWeapon() + e) == slotNumber) return static_cast<uint8_t>(1u << e);
  }
  return 0;
}

// Builds the six layouts from one file: layout i takes chunks 2i and 2i + 1, so the models use
// chunks 0 to 11, motions 12 to 15 and the window 16. Returns false as soon as a model or motion
// can't be set up.
bool CUIDCustomWeapon::Setup() {
  CBone** bones[kLayouts] = {nullptr, mBones1, mBones2, mBones3, nullptr, mBones4};
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    if (bones[i] != nullptr) {
      if (!layout.AttachMotion(mpFile, kMotionChunk[i], bones[i])) return false;
      if (i == LAYOUT_SLOTS) {
        // The slots layout gets the same motion on four layers because its two sides run at
        // different frames: SetSideFrames moves layers 2 and 0 with the guns, 3 and 1 with the
        // melee weapons.
        for (int layer : {2, 3, 0, 1}) layout.mDraw.SetMotion(layer, layout.mpMotion, layout.mMotionSize, 0, 0);
      } else {
        layout.mDraw.SetMotion(0, layout.mpMotion, layout.mMotionSize, 0, 0);
      }
      layout.Pose();
    }
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  LoadWindow(mpFile, kWindowChunk, &mpWindow);
  mOwnedGuns = mOwnedMelee = 0;
  for (int e = 0; e < kListCount; ++e) {
    // Part e of a list model stands for entry e. A weapon with no item in the record is hidden and
    // stays out of the mask, so the cursor's search can't land on it. The masks are built once
    // here and not refreshed by an exchange.
    if (mpCustom->GetItemNum(CCustomizeData::GetWeaponItemId(kFirstGun + e)) != 0) mOwnedGuns |= static_cast<uint8_t>(1u << e);
    else mLayout[LAYOUT_GUNS].GetModel()->HidePart(e);
    if (mpCustom->GetItemNum(CCustomizeData::GetWeaponItemId(kFirstMelee + e)) != 0) mOwnedMelee |= static_cast<uint8_t>(1u << e);
    else mLayout[LAYOUT_MELEE].GetModel()->HidePart(e);
  }
  mNextList = 0;
  return true;
}

void CUIDCustomWeapon::Fail() { FailPage(kSource, __LINE__, STEP_DONE); }

// Brings the list named by mNextList to the front and returns the page to the list step. It runs
// at the start and again after a completed slide.
void CUIDCustomWeapon::SetUpList() {
  mFrontList = mNextList == 0 ? kGunList : kMeleeList;
  CModel* marks = mLayout[LAYOUT_MARKS].GetModel();
  // These are the level marks of the two picture slots, 9 to 11 for the first and 4 to 6 for the
  // second. They stay hidden until UpdatePictureSlot has a gun picture to go with them.
  for (int part : {9, 10, 11, 4, 5, 6}) marks->HidePart(part);
  const bool melee = mFrontList == kMeleeList;
  for (int part : {3, 2, 7}) {
    if (melee) marks->ShowPart(part);
    else marks->HidePart(part);
  }
  for (int part : {0, 1, 8}) {
    if (melee) marks->HidePart(part);
    else marks->ShowPart(part);
  }
  // Lets the picture slots start loading again; a list switch turns this off while the lists
  // slide.
  mPictureLoading = 1;
  mStep[0] = STEP_LIST;
  mStep[1] = 0;
}

// Advances the page by one frame. Setup falls through into the list steps, so the first frame
// already handles input. After a failure it returns before RequestDraw, so the page is not queued
// for drawing either.
void CUIDCustomWeapon::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!Setup()) {
        Fail();
        return;
      }
      mStep[0] = STEP_LIST_SETUP;
      [[fallthrough]];
    case STEP_LIST_SETUP:
      SetUpList();
      [[fallthrough]];
    case STEP_LIST: {
      const int code = MoveList();
      if (code == LIST_SWITCHED) mStep[0] = STEP_LIST_SETUP;
      if (code == LIST_LEAVE) mStep[0] = STEP_SETTLE;
      // Both other results restart the inner steps at 0, so a newly shown list begins with its
      // cursor and colours set afresh.
      if (code != LIST_STAY) mStep[1] = 0;
      break;
    }
    case STEP_SETTLE:
      // The result is published only once the loader is idle. MoveList has cleared mPictureLoading
      // by then, so the slots updated below start no new load during the wait.
      if (!gLoadCtrl.IsAllIdle()) break;
      mResult = mPageResult;
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  CUIDLayout& marker = mLayout[LAYOUT_MARKER];
  // The marker's visibility doubles as its on switch: MoveCursor shows it, and the start of a list
  // switch hides it, which also stops this animation.
  if (marker.GetModel()->IsPartVisible(0)) {
    if (marker.GetFrame() < kMarkerEndFrame) marker.Advance(1.0f);
    marker.Pose();
    const float q = static_cast<float>((gGraphEnv.frameCounter * 2) % 360) * kDegree;
    // The grey level swings between 80 and 144, one turn in 180 frames. It stays below 256, so
    // multiplying by 0x010101 copies it into three bytes without a carry.
    const uint32_t g = static_cast<uint32_t>(static_cast<int>(112.0f + 32.0f * std::sin(q)));
    SetAllPartsColour(marker.GetModel(), 0x80000000u | g * 0x010101u);
  }
  if (!UpdatePictureSlot(0) || !UpdatePictureSlot(1)) {
    Fail();
    return;
  }
  // Cleared after both slots have seen it. If it stayed set, it would force them back to state 6
  // each frame and no picture could load.
  mPictureReset = 0;
  MarkEquipped();
  MoveInfo();
  UidDrawMessage(kGuideMessage, UidCentredX(kGuideMessage, 16), UidBottomLineY(), 16);
  CWorkTrans::RequestDraw(this);
}

// Runs one frame of the inner steps: 0 and 1 prepare the list and its masks, 2 and 3 take the
// first choice, 4 and 5 the second, 6 exchanges, 7 and 8 slide to the other list, and 9 leaves.
// Several steps fall through so that preparation costs no frame.
int CUIDCustomWeapon::MoveList() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moving = static_cast<uint16_t>((pressed | CPad::GetRepWithStick(0)) & kDirections);
  // Only the shoulder key leading to the list behind is accepted: R1 while guns are in front, L1
  // while melee weapons are.
  const uint16_t otherShoulder = mFrontList == kGunList ? kPadR1 : kPadL1;
  // The cursor sound answers a change of the cursor's entry in this frame; putting it back where a
  // list or a choice starts (the list's first entry, the first choice on a cancel) is no change.
  uint8_t before = mCursor;
  // The keys common to both choices: leaving the page and switching the lists.
  const auto leaveOrSwitch = [&]() {
    if ((pressed & otherShoulder) != 0) {
      UidPlaySe(kListSound, mFrontList == kGunList ? kLeftPan : kRightPan);
      mStep[1] = 7;
      return true;
    }
    if ((pressed & (kPadL2 | kPadR2)) != 0) {
      // Kept aside in mPageResult until Move has seen the loader idle: 3 for L2, 4 for R2, and 2
      // for a plain cancel.
      mPageResult = (pressed & kPadL2) != 0 ? 3 : 4;
      UidPlaySe(UID_SE_CANCEL);
      mStep[1] = 9;
      return true;
    }
    return false;
  };
  switch (mStep[1]) {
    case 0:
      mCursor = 0;
      before = mCursor;
      ColorList(0);
      ShowList();
      [[fallthrough]];
    // An exchange returns to this step rather than to 0, so the equipped and free masks are
    // rebuilt from the changed record while the cursor stays where it was.
    case 1: {
      mSelectable = mFrontList == kGunList ? mOwnedGuns : mOwnedMelee;
      const SPlayerStatus& record = mpCustom->mStatus;
      mEquipped = static_cast<uint8_t>(EntryBit(record.weaponId[SlotByte(0)]) | EntryBit(record.weaponId[SlotByte(1)]));
      mFree = static_cast<uint8_t>(mSelectable & ~mEquipped);
      mStep[1] = 2;
      [[fallthrough]];
    }
    case 2:
      // Also reached after a cancelled second choice, where it replaces the pulsing colour of the
      // first choice with its normal one.
      ColorList(1);
      MoveCursor();
      mStep[1] = 3;
      [[fallthrough]];
    case 3:
      // While a description is open its keys belong to MoveInfo. MoveInfo runs after this method,
      // so the press that closes the window is ignored here and doesn't also leave the page.
      if (mDescriptionRequest != 0) break;
      if (UidIsDecide(pressed)) {
        // True when the cursor is on the sole equipped weapon, for example mEquipped 0b00001 with
        // the cursor at 0. That weapon can still be replaced by choosing a free one first and this
        // one second.
        if (mEquipped == (1u << mCursor)) {
          UidPlaySe(kDeniedSound);
        } else {
          mFirstChoice = mCursor;
          UidPlaySe(UID_SE_DECIDE);
          mStep[1] = 4;
        }
      } else if (UidIsCancel(pressed)) {
        mPageResult = 2;
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 9;
      } else if ((pressed & gPadThirdMask) != 0) {
        mDescriptionRequest = kDescriptionRequest;
        UidPlaySe(UID_SE_DECIDE);
      } else if (leaveOrSwitch()) {
      } else if ((moving & UID_PAD_UP) != 0) {
        mCursor = static_cast<uint8_t>(NextInRing(mSelectable, mCursor, -1));
      } else if ((moving & UID_PAD_DOWN) != 0) {
        mCursor = static_cast<uint8_t>(NextInRing(mSelectable, mCursor, 1));
      }
      if (mCursor != before) {
        MoveCursor();
        UidPlaySe((mEquipped & (1u << mCursor)) != 0 ? kEquippedSound : UID_SE_CURSOR);
      }
      break;
    case 4: {
      // At least one side of an exchange must be equipped. With 0b01111 owned and 0b00011
      // equipped, choosing free entry 2 leaves 0b00011 to pick from and moves the cursor to 0;
      // choosing equipped entry 0 leaves 0b01110 and moves it to 1.
      const bool firstEquipped = (mEquipped & (1u << mFirstChoice)) != 0;
      mSecondMask = firstEquipped ? static_cast<uint8_t>(mSelectable & ~(1u << mFirstChoice)) : mEquipped;
      mCursor = static_cast<uint8_t>(NextInRing(mSecondMask, mCursor, 1));
      MoveCursor();
      mStep[1] = 5;
      [[fallthrough]];
    }
    case 5:
      ColorList(2);
      if (mDescriptionRequest != 0) break;
      if (UidIsDecide(pressed)) {
        mSecondChoice = mCursor;
        UidPlaySe(kExchangeSound);
        mStep[1] = 6;
      } else if (UidIsCancel(pressed)) {
        mCursor = mFirstChoice;
        // Keeps the return to the first choice from counting as a cursor move, which would add the
        // cursor sound to the cancel sound.
        before = mCursor;
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 2;
      } else if ((pressed & gPadThirdMask) != 0) {
        mDescriptionRequest = kDescriptionRequest;
        UidPlaySe(UID_SE_DECIDE);
      } else if (leaveOrSwitch()) {
      } else if ((moving & (UID_PAD_UP | UID_PAD_RIGHT)) != 0) {
        mCursor = static_cast<uint8_t>(NextInRing(mSecondMask, mCursor, -1));
      } else if ((moving & (UID_PAD_DOWN | UID_PAD_LEFT)) != 0) {
        mCursor = static_cast<uint8_t>(NextInRing(mSecondMask, mCursor, 1));
      }
      if (mCursor != before) {
        MoveCursor();
        UidPlaySe((mEquipped & (1u << mCursor)) != 0 ? kEquippedSound : UID_SE_CURSOR);
      }
      break;
    case 6:
      Exchange(mFirstChoice, mSecondChoice);
      mCursor = mFirstChoice;
      mStep[1] = 1;
      break;
    case 7:
      // Sends both picture slots into their reset later in this frame, while clearing
      // mPictureLoading keeps them empty until SetUpList runs for the other list.
      mPictureReset = 1;
      mPictureLoading = 0;
      ColorList(1);
      mLayout[LAYOUT_MARKER].GetModel()->HidePart(0);
      mNextList = mFrontList == kGunList ? 1 : 0;
      mStep[1] = 8;
      [[fallthrough]];
    case 8:
      return SwitchList() ? LIST_SWITCHED : LIST_STAY;
    case 9:
      mPictureLoading = 0;
      return LIST_LEAVE;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return LIST_STAY;
}

// Swaps the two weapons in the record. If both are equipped they trade places; if one is, the
// other takes its place. With a in the first place and b free, the first place ends up holding b
// and the second is untouched.
void CUIDCustomWeapon::Exchange(int first, int second) {
  SPlayerStatus& record = mpCustom->mStatus;
  const uint8_t a = CCustomizeData::GetWeaponSlot(FirstWeapon() + first);
  const uint8_t b = CCustomizeData::GetWeaponSlot(FirstWeapon() + second);
  const int s1 = SlotByte(0);
  const int s2 = SlotByte(1);
  // The slot number and its level are written together, so the two arrays keep describing the same
  // weapon.
  const auto put = [&](int index, uint8_t slot) {
    record.weaponId[index] = slot;
    record.weaponLevel[index] = mpCustom->GetSlotValue(slot);
  };
  // The weapon in hand follows the exchange: if the outgoing weapon was held, its replacement now
  // is. The else matters, since a second plain test would turn the new value straight back.
  if (record.weaponInHand == b) record.weaponInHand = a;
  else if (record.weaponInHand == a) record.weaponInHand = b;
  if (record.weaponId[s1] == b) {
    put(s1, a);
    // Both weapons were equipped. Without this second write the record would hold a twice and lose
    // b.
    if (record.weaponId[s2] == a) put(s2, b);
  } else if (record.weaponId[s2] == b) {
    put(s2, a);
    if (record.weaponId[s1] == a) put(s1, b);
  } else if (record.weaponId[s1] == a) {
    put(s1, b);
  } else if (record.weaponId[s2] == a) {
    put(s2, b);
  } else {
    KernelAssert(false, "false", kSource, __LINE__);
  }
}

// Mode 0 dims both lists, mode 1 lights the front list, and mode 2 pulses the first choice. Mode 1
// relies on mEquipped and mFree, so those masks must be current when it is called.
void CUIDCustomWeapon::ColorList(int mode) {
  const SPlayerStatus& record = mpCustom->mStatus;
  if (mode == 0) {
    CModel* melee = mLayout[LAYOUT_MELEE].GetModel();
    CModel* guns = mLayout[LAYOUT_GUNS].GetModel();
    for (int e = 0; e < kListCount; ++e) {
      const uint8_t meleeSlot = CCustomizeData::GetWeaponSlot(kFirstMelee + e);
      const uint8_t gunSlot = CCustomizeData::GetWeaponSlot(kFirstGun + e);
      if ((mOwnedMelee & (1u << e)) != 0) {
        // Reads the record directly because mEquipped covers just the front list, while this mode
        // colours both.
        const bool equipped = record.weaponId[0] == meleeSlot || record.weaponId[1] == meleeSlot;
        melee->SetPartColor(e, equipped ? 0x80104040 : 0x80202020);
      }
      if ((mOwnedGuns & (1u << e)) != 0) {
        const bool equipped = record.weaponId[2] == gunSlot || record.weaponId[3] == gunSlot;
        guns->SetPartColor(e, equipped ? 0x80204040 : 0x80202020);
      }
    }
    return;
  }
  CModel* front = mLayout[mFrontList == kGunList ? LAYOUT_GUNS : LAYOUT_MELEE].GetModel();
  if (mode == 1) {
    for (int e = 0; e < kListCount; ++e) {
      if ((mEquipped & (1u << e)) != 0) front->SetPartColor(e, 0x80808080);
      else if ((mFree & (1u << e)) != 0) front->SetPartColor(e, 0x8030a0a0);
    }
    return;
  }
  const float s = std::sin(static_cast<float>((gGraphEnv.frameCounter * 16) % 360) * kDegree);
  // Red swings between 64 and 192 and the other two components between 36 and 60, one turn in 22.5
  // frames. The values fit a byte, so the shifts below can't run into each other.
  const uint32_t red = static_cast<uint32_t>(static_cast<int>(128.0f + 64.0f * s)) & 0xFF;
  const uint32_t other = static_cast<uint32_t>(static_cast<int>(48.0f + 12.0f * s)) & 0xFF;
  if (mFirstChoice < kListCount) front->SetPartColor(mFirstChoice, 0x80000000u | other << 16 | other << 8 | red);
}

// Places the marker on the cursor's entry and restarts its animation at frame 1; Move then
// advances it to frame 17, where it holds.
void CUIDCustomWeapon::MoveCursor() {
  CUIDLayout& marker = mLayout[LAYOUT_MARKER];
  if (mCursor < kMarkerPositions) {
    const int list = mFrontList == kGunList ? 0 : 1;
    marker.ResetRoot();
    marker.mRoot.mTrans.x = kMarker[list][mCursor][0];
    marker.mRoot.mTrans.y = kMarker[list][mCursor][1];
    marker.CalcRoot();
  }
  marker.GetModel()->ShowPart(0);
  marker.SetFrame(1.0f);
  marker.Pose();
}

// Poses both lists and the slots layout for the given frames. The frames are set on the layers
// before the Pose calls, which would otherwise show the previous ones.
void CUIDCustomWeapon::SetSideFrames(float gunSide, float meleeSide) {
  CUIDLayout& slots = mLayout[LAYOUT_SLOTS];
  slots.mDraw.SetFrame(2, gunSide);
  slots.mDraw.SetFrame(0, gunSide);
  slots.mDraw.SetFrame(3, meleeSide);
  slots.mDraw.SetFrame(1, meleeSide);
  mLayout[LAYOUT_GUNS].SetFrame(gunSide);
  mLayout[LAYOUT_MELEE].SetFrame(meleeSide);
  UidSetBoneScale(mBones1[1], 1.1f, 1.1f);
  UidSetBoneScale(mBones1[2], 1.1f, 1.1f);
  mLayout[LAYOUT_MELEE].Pose();
  mLayout[LAYOUT_GUNS].Pose();
  mLayout[LAYOUT_SLOTS].Pose();
}

// Puts the lists at their end positions without a slide. After a finished SwitchList these are the
// frames already reached, so nothing jumps.
void CUIDCustomWeapon::ShowList() {
  const bool guns = mFrontList == kGunList;
  mGunSideFrame = guns ? kFrontFrame : kBackFrame;
  mMeleeSideFrame = guns ? kBackFrame : kFrontFrame;
  SetSideFrames(mGunSideFrame, mMeleeSideFrame);
}

// Returns true once both sides have arrived. The references pick which member moves which way, so
// mFrontList must keep naming the list being left until the slide is over.
bool CUIDCustomWeapon::SwitchList() {
  // The list being left goes back one frame a frame, the coming one forward: 13 frames.
  const bool leavingGuns = mFrontList == kGunList;
  float& leaving = leavingGuns ? mGunSideFrame : mMeleeSideFrame;
  float& coming = leavingGuns ? mMeleeSideFrame : mGunSideFrame;
  if (leaving > kBackFrame) leaving -= 1.0f;
  if (coming < kFrontFrame) coming += 1.0f;
  SetSideFrames(mGunSideFrame, mMeleeSideFrame);
  return leaving <= kBackFrame && coming >= kFrontFrame;
}

void CUIDCustomWeapon::MarkEquipped() {
  CModel* slots = mLayout[LAYOUT_SLOTS].GetModel();
  // The normal colour is restored first, so a highlight from the previous frame goes away when the
  // cursor moves on.
  for (int part = 0; part < 4; ++part) slots->SetPartColor(part, 0x80606060);
  for (int s = 0; s < 2; ++s) {
    if (mSlot[s].loaded != 0) mPicture[s].GetModel()->SetPartColor(0, 0x80606060);
  }
  const SPlayerStatus& record = mpCustom->mStatus;
  const bool guns = mFrontList == kGunList;
  const int markerPart[2] = {guns ? 2 : 3, guns ? 0 : 1};
  for (int s = 0; s < 2; ++s) {
    const uint8_t slot = record.weaponId[SlotByte(s)];
    if (slot == kEmptySlot) return;
    // A slot number outside the front list gives 0 here, which can't equal the cursor's single
    // bit.
    if (EntryBit(slot) != (1u << mCursor)) continue;
    slots->SetPartColor(markerPart[s], 0x80a0a0a0);
    if (mSlot[s].loaded != 0) SetAllPartsColour(mPicture[s].GetModel(), 0x80c0c0c0);
  }
}

// Runs one picture slot: 0 watches the record, 1 and 2 fade out and release the old model, 3 and 4
// load and build the new one, 5 fades it in, and 6 to 8 empty the slot on a list switch. Returns
// false if a load can't start or the model can't be built, and Move then fails the page.
bool CUIDCustomWeapon::UpdatePictureSlot(int s) {
  SPictureSlot& slot = mSlot[s];
  CUIDLayout& picture = mPicture[s];
  CModel* marks = mLayout[LAYOUT_MARKS].GetModel();
  const int firstMark = s == 0 ? 9 : 4;
  // The reset overrides whatever state the slot is in. State 6 then waits by itself for a running
  // load to settle, so the flag is needed for one frame only.
  if (mPictureReset != 0) slot.state = 6;
  switch (slot.state) {
    case 0: {
      if (mPictureLoading == 0) break;
      const uint8_t number = mpCustom->mStatus.weaponId[SlotByte(s)];
      if (number == kEmptySlot) break;
      const int32_t weapon = CCustomizeData::GetSlotWeapon(static_cast<int8_t>(number));
      // A slot byte naming no weapon is shown as empty.
      if (!KernelAssert(weapon >= 0 && weapon <= 9, "weapon <= 9", kSource, __LINE__)) break;
      // The number last handled is remembered, so a picture is reloaded only when the record names
      // another weapon; after an exchange of two equipped weapons both slots reload.
      if (weapon == slot.weapon) break;
      slot.weapon = weapon;
      if (slot.loaded != 0) {
        slot.alpha = kPictureAlpha;
        slot.state = 1;
      } else {
        slot.state = 3;
      }
      break;
    }
    case 1:
      if (!picture.FadeOutStep(&slot.alpha, 8)) break;
      if (mFrontList == kGunList) {
        for (int k = 0; k < 3; ++k) marks->HidePart(firstMark + k);
      }
      slot.loaded = 0;
      // loaded is cleared first so Draw stops using the model. The count of 2 then holds back its
      // release: the next frame brings it to 1, the one after to 0, and the model goes.
      slot.releaseWait = 2;
      slot.state = 2;
      break;
    case 2:
      if (slot.releaseWait > 0 && --slot.releaseWait > 0) break;
      picture.Release();
      slot.modelSet = 0;
      slot.state = 3;
      break;
    case 3: {
      if (mpPictureFile[s] != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile[s]);
      mpPictureFile[s] = nullptr;
      if (mPictureLoading == 0) break;
      // Weapon 7 loads file 627 + 2 = 629 and weapon 3 loads 633 + 3 = 636. Weapon 0 loads 633, or
      // 642 when costumeExtra is 1.
      const bool alternate = slot.weapon == 0 && mpCustom->mStatus.costumeExtra == 1;
      const int file = alternate ? kAlternateSwordPicture
                       : slot.weapon >= kFirstGun ? kGunPictureBase + (slot.weapon - kFirstGun)
                                                  : kMeleePictureBase + slot.weapon;
      mpPictureFile[s] = gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT);
      if (mpPictureFile[s] == nullptr) return false;
      slot.state = 4;
      break;
    }
    case 4:
      if (mPictureLoading == 0 || !Settled(mpPictureFile[s])) break;
      if (!picture.SetUpOwnModel(mpPictureFile[s], 0, 1, 0xFF)) {
        KernelAssert(false, "false", kSource, __LINE__);
        return false;
      }
      picture.SetFrontLevel(1);
      slot.loaded = 1;
      slot.modelSet = 1;
      if (slot.weapon >= kFirstGun) {
        const int32_t level = mpCustom->GetSlotValue(CCustomizeData::GetWeaponSlot(slot.weapon));
        // One of three marks is shown, by level: level 2 gives part 11 for the first slot and part
        // 6 for the second. Other levels show none.
        if (level >= 0 && level <= 2) marks->ShowPart(firstMark + level);
      }
      slot.alpha = 0;
      picture.mDraw.SetAlpha(0, 1);
      slot.state = 5;
      break;
    case 5:
      if (picture.FadeInStep(&slot.alpha, 8, kPictureAlpha)) slot.state = 0;
      break;
    case 6:
      if (!Settled(mpPictureFile[s])) break;
      for (int part : {9, 10, 11, 4, 5, 6}) marks->HidePart(part);
      // Forgetting the weapon makes state 0 load a picture again even if the next number equals
      // the old one.
      slot.weapon = -1;
      // A pending releaseWait means the reset interrupted a fade-out after drawing had stopped.
      // The model still exists then, so this slot must also go through state 7.
      if (slot.loaded != 0 || slot.releaseWait != 0) {
        slot.alpha = 0;
        picture.mDraw.ResetAlpha();
        slot.loaded = 0;
        slot.releaseWait = 2;
        slot.state = 7;
      } else {
        slot.state = 8;
      }
      break;
    case 7:
      if (slot.releaseWait > 0 && --slot.releaseWait > 0) break;
      if (slot.modelSet != 0) picture.Release();
      slot.modelSet = 0;
      slot.state = 8;
      [[fallthrough]];
    case 8:
      if (mpPictureFile[s] != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile[s]);
      mpPictureFile[s] = nullptr;
      slot.state = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

// Opens and closes the description of the weapon under the cursor. The window starts a frame after
// the request and reads keys from the frame after that, so the press that opened it can't close
// it, although the same key does both.
void CUIDCustomWeapon::MoveInfo() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  switch (mDescriptionState) {
    case 0:
      mDescriptionRequest = 0;
      mDescriptionState = 1;
      break;
    case 1: {
      if (mDescriptionRequest != kDescriptionRequest) break;
      const int weapon = FirstWeapon() + mCursor;
      mDescriptionMessage = weapon == 0 && mpCustom->mStatus.costumeExtra == 1 ? kAlternateSwordDescription
                            : weapon >= 0 && weapon < 10                        ? kDescription[weapon]
                                                                                : 0;
      mDescriptionState = 10;
      break;
    }
    case 10:
      // Dropped: a description: the page waits for the keys, not for the window.
      (void)gMessage.Start(mDescriptionMessage);
      mDescriptionState = 11;
      break;
    case 11:
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        UidCloseMessage();
        // Hands the keys back to MoveList, which does nothing in its choice steps while the
        // request is set.
        mDescriptionRequest = 0;
        mDescriptionState = 1;
        break;
      }
      UidDrawBox(64, 132, 384, 52, UID_BOX_COLOUR, mpWindow);
      UidDrawVeil();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CUIDCustomWeapon::Draw() {
  for (int i = 0; i < kLayouts; ++i) mLayout[i].Draw();
  if (mSlot[0].loaded != 0) mPicture[0].Draw();
  if (mSlot[1].loaded != 0) {
    CUIDLayout& picture = mPicture[1];
    // The second picture's place depends on the front list, so its root is set again before it is
    // drawn; the first is drawn without a change to its root.
    picture.ResetRoot();
    const int list = mFrontList == kGunList ? 0 : 1;
    picture.mRoot.mTrans.x = kPictureOne[list][0];
    picture.mRoot.mTrans.y = kPictureOne[list][1];
    picture.CalcRoot();
    picture.Draw();
  }
}

void CUIDCustomWeapon::OnExit() {
  for (SLoadOne*& record : mpPictureFile) {
    if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
    record = nullptr;
  }
  FreeWindow(&mpWindow);
  for (int s = 0; s < 2; ++s) {
    // Tests modelSet rather than loaded: a slot waiting to release has stopped drawing but still
    // holds its model.
    if (mSlot[s].modelSet != 0) mPicture[s].Release();
  }
  UidReleaseLayouts(mLayout, kLayouts, &mBoneFrames);
}
