/*
 * Runs one menu page as a step machine that Move advances once per call. Set-up builds eight
 * layouts from one file, the menu step turns pad presses into a cursor position or a result, and
 * the description step lays a message box over the page until it is dismissed. MoveInput only
 * notes the outcome in mPageResult; the closing step copies it to mResult on the next call.
 * Highlight and DrawTexts use the models and mpCustom without checking them, so they may run only
 * after SetUp has succeeded.
 */
#include "game/ui/status/CUIDKesrinWeapon.h"

#include "game/core/CLoadCtrl.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayer.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDKesrinWeapon";
// One value per layout, in the order of the file's chunk pairs: layout 2, made of chunks 4 and 5,
// gets level 1.
constexpr int kFrontLevel[CUIDKesrinWeapon::kLayouts] = {4, 3, 1, 1, 1, 3, 2, 1};
constexpr int kAnyJoints = 0xFF;
constexpr int kBonedLayout = 7;
constexpr int kWindowChunk = 17;
constexpr int kDescriptionFirst = 20010;
constexpr int kGuideMessage = 12558;
constexpr int kStyleLine[3] = {12540, 12542, 12541};
constexpr int kStyleLineX = 144;
constexpr int kStyleLineY = 69;
constexpr int kTextSize = 16;
constexpr int kCursorSound = 12;
constexpr uint32_t kGaugeColour = 0x80A04080;
constexpr int kWeaponTab = 2;
// Skills 51 and 52: bits 19 and 20 of the second word of the learned-skill set.
constexpr uint32_t kSkill51 = 1u << 19;
constexpr uint32_t kSkill52 = 1u << 20;
// Styles 4 and 5 have no levels to show.
constexpr int kFirstStyleWithoutLevels = 4;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;

enum : uint8_t { STEP_SETUP, STEP_OPEN, STEP_MENU, STEP_DESCRIPTION, STEP_CLOSING, STEP_DONE };

}  // namespace

CUIDKesrinWeapon* CUIDKesrinWeapon::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDKesrinWeapon* screen = pull.Start<CUIDKesrinWeapon>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

bool CUIDKesrinWeapon::SetUp() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.mDraw.SetTexMode(DRAW_TEX_OWN);
    // Layout 7 takes chunks 14 and 15. It alone is limited to kBones, the size of the mBones array
    // attached to it on the next line.
    if (!layout.SetModel(mpFile, 2 * i, 2 * i + 1, i == kBonedLayout ? kBones : kAnyJoints)) return false;
    if (i == kBonedLayout) layout.mDraw.AttachMotion(nullptr, mBones);
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  const SPlayerStatus& status = mpCustom->mStatus;
  CModel* skills = mLayout[4].GetModel();
  for (int part = 0; part < 3; ++part) skills->HidePart(part);
  const uint32_t learned = status.ability[1];
  // Skill 52 is tested first and so wins when both are learned: 0x180000 shows part 2, 0x080000
  // part 1, and neither bit part 0.
  skills->ShowPart((learned & kSkill52) != 0 ? 2 : (learned & kSkill51) != 0 ? 1 : 0);
  CModel* levels = mLayout[3].GetModel();
  for (int part = 4; part <= 6; ++part) levels->HidePart(part);
  // Levels 0, 1 and 2 show parts 4, 5 and 6; with another level all three stay hidden.
  if (status.styleLevel >= 0 && status.styleLevel <= 2) levels->ShowPart(status.styleLevel + 4);
  const float next = GetStyleNextExp(status.style, status.styleLevel);
  // The bone is scaled to the share gathered towards the next level: 150 of 600 gives 0.25. A next
  // value of zero gives an empty gauge, not a division by zero.
  UidSetBoneScale(mBones[1], next > 0.0f ? status.styleExp / next : 0.0f, 1.0f);
  mLayout[kBonedLayout].GetModel()->SetPartColor(1, kGaugeColour);
  mLayout[kBonedLayout].Pose();
  Highlight();
  uint32_t size = 0;
  void* window = mpFile->GetChunk(kWindowChunk, &size);
  // The window picture is optional: without its chunk mpWindow stays null and set-up still
  // succeeds.
  if (window != nullptr) mpWindow = Tim2LoadTexture(window, size);
  return true;
}

void CUIDKesrinWeapon::Move() {
  // After a failed set-up some layouts may have no model, so Highlight below must not be reached.
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      // mpCustom is tested first because SetUp dereferences it.
      if (mpCustom == nullptr || !SetUp()) {
        // Stopped and undrawn with "back": the owner reads it and removes the page.
        KernelAssert(false, "false", kSource, __LINE__);
        mFailed = 1;
        mPageResult = 2;
        mResult = mPageResult;
        mStep[0] = STEP_DONE;
        return;
      }
      mStep[0] = STEP_OPEN;
      [[fallthrough]];
    case STEP_OPEN:
      // The first call highlights and draws the page but reads no pad; input starts with the
      // second.
      mStep[0] = STEP_MENU;
      break;
    case STEP_MENU:
      MoveInput();
      break;
    case STEP_DESCRIPTION: {
      const int message = kDescriptionFirst + mCursor;
      const int x = UidCentredX(message);
      UidDrawMessageOnBox(message, x, 128, mpWindow);
      UidDrawVeil();
      const uint16_t pressed = CPad::GetTrgWithStick(0);
      // Closing the window leaves mPageResult alone, so cancel here leads back to the menu and not
      // out of the page.
      if (UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[0] = STEP_MENU;
      }
      break;
    }
    case STEP_CLOSING:
      mResult = mPageResult;
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE:
      // A finished page, unlike a failed one, goes on requesting its draw until it is removed.
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  Highlight();
  DrawTexts();
  CWorkTrans::RequestDraw(this);
}

void CUIDKesrinWeapon::MoveInput() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  // The first match wins, so a call handles one action: up together with L2 only moves the cursor.
  if ((pressed & gPadThirdMask) != 0) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_DESCRIPTION;
  } else if (UidIsCancel(pressed)) {
    mPageResult = 2;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_CLOSING;
  } else if (pressed & UID_PAD_UP) {
    UidPlaySe(kCursorSound);
    // The test for 0 makes the wrap to entry 3; without it 0 - 1 would be stored in the unsigned
    // byte as 255.
    mCursor = static_cast<uint8_t>(mCursor == 0 ? kEntries - 1 : mCursor - 1);
  } else if (pressed & UID_PAD_DOWN) {
    UidPlaySe(kCursorSound);
    mCursor = static_cast<uint8_t>(mCursor + 1 >= kEntries ? 0 : mCursor + 1);
  } else if (mpCustom->mDirectTab != kWeaponTab && (pressed & (kPadL2 | kPadR2)) != 0) {
    mPageResult = (pressed & kPadL2) != 0 ? 3 : 4;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_CLOSING;
  }
}

void CUIDKesrinWeapon::Highlight() {
  CModel* names = mLayout[2].GetModel();
  CModel* frames = mLayout[5].GetModel();
  CModel* icons = mLayout[6].GetModel();
  CModel* skills = mLayout[4].GetModel();
  // Everything is dimmed before the chosen parts are lit, so the previous cursor position need not
  // be remembered.
  for (int part = 1; part <= 8; ++part) names->SetPartColor(part, UID_GREY_DIM);
  for (int part = 0; part < kEntries; ++part) {
    frames->SetPartColor(part, UID_GREY_DIM);
    icons->SetPartColor(part, UID_GREY_DIM);
  }
  for (int part = 0; part < 3; ++part) skills->SetPartColor(part, UID_GREY_DIM);
  const int c = mCursor;
  // Each entry has two name parts: cursor 2 lights parts 3 and 7.
  names->SetPartColor(c + 1, UID_GREY_BRIGHT);
  names->SetPartColor(c + 5, UID_GREY_BRIGHT);
  frames->SetPartColor(c, UID_GREY_BRIGHT);
  icons->SetPartColor(c, UID_GREY_BRIGHT);
  if (c == kEntries - 1) {
    for (int part = 0; part < 3; ++part) skills->SetPartColor(part, UID_GREY_BRIGHT);
  }
}

void CUIDKesrinWeapon::DrawTexts() {
  // This call serves only to measure the text, so that it can end at x = 472: a width of 200
  // starts it at 272.
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(kGuideMessage, kTextSize));
  UidDrawMessage(kGuideMessage, 472 - width, UidBottomLineY(), kTextSize);
  const SPlayerStatus& status = mpCustom->mStatus;
  if (status.style >= kFirstStyleWithoutLevels) return;
  gMessage.SetNumber(0, static_cast<int32_t>(status.styleExp));
  gMessage.SetNumber(1, static_cast<int32_t>(GetStyleNextExp(status.style, status.styleLevel)));
  int x = kStyleLineX;
  // Each piece starts where the one before it ended: widths of 30 and 10 put the three at x = 144,
  // 174 and 184.
  for (int message : kStyleLine) x += UidTextWidth(UidDrawMessage(message, x, kStyleLineY, kTextSize));
}

void CUIDKesrinWeapon::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
}

void CUIDKesrinWeapon::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  if (mpWindow != nullptr) gVram.Free(mpWindow);
  mpWindow = nullptr;
  mBoneFrames.Release();
}
