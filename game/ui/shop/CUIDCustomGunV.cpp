/*
 * Runs the shop page that sells upgrades for two entries whose levels are stored as learned
 * skills. ReadLevels turns the skills into mLevel, the list and buy steps work on that copy, and
 * WriteLevels turns it back into skills. Move drives the steps in order from setup to done and
 * refreshes colours and parts before requesting a draw. There is no picture to load, so leaving
 * waits for no file.
 */
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomGunV";
constexpr int kFrontLevel[CUIDCustomGunV::kLayouts] = {4, 3, 1, 3, 1, 1, 1};
constexpr int kAnyJoints = 0xFF;
constexpr int kWindowChunk = 15;
constexpr int kNone = -1;
constexpr int kMaxLevel = 2;
// Per entry: the learned skills that stand for its levels 1, 2, 3 (none past the last), the
// price to the next level, where its prompt stands and its description by level.
constexpr int kLevelSkill[CUIDCustomGunV::kEntries][3] = {{51, 52, kNone}, {53, kNone, kNone}};
constexpr int32_t kPrice[CUIDCustomGunV::kEntries][3] = {{7500, 15000, -1}, {20000, -1, -1}};
constexpr int kPromptX[CUIDCustomGunV::kEntries] = {128, 128};
constexpr int kPromptY[CUIDCustomGunV::kEntries] = {82, 116};
constexpr int kDescription[CUIDCustomGunV::kEntries][3] = {{20020, 20021, 20021}, {20022, 20022, 20022}};

constexpr int kGuideMessage = 12550;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;

}  // namespace

CUIDCustomGunV* CUIDCustomGunV::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDCustomGunV* screen = pull.Start<CUIDCustomGunV>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

// The level is the number of learned skills, not the position of the highest: with only 52
// learned, entry 0 is at level 1.
void CUIDCustomGunV::ReadLevels() {
  for (int e = 0; e < kEntries; ++e) {
    int level = 0;
    for (int skill : kLevelSkill[e]) {
      if (skill != kNone && mpCustom->IsLearned(skill)) ++level;
    }
    // Keeps the level a valid index into the three-column tables.
    mLevel[e] = static_cast<uint8_t>(level > kMaxLevel ? kMaxLevel : level);
  }
}

// Learns the skills for the levels reached and never removes one. Entry 0 at level 2 learns 51 and
// 52; level 0 learns nothing.
void CUIDCustomGunV::WriteLevels() {
  for (int e = 0; e < kEntries; ++e) {
    for (int level = 0; level < mLevel[e]; ++level) {
      const int skill = kLevelSkill[e][level];
      if (skill != kNone) mpCustom->Learn(skill);
    }
  }
}

void CUIDCustomGunV::Fail() { FailPage(kSource, __LINE__, STEP_DONE); }

void CUIDCustomGunV::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      ReadLevels();
      for (int i = 0; i < kLayouts; ++i) {
        CUIDLayout& layout = mLayout[i];
        // Entries 2i and 2i + 1 of the file belong to layout i. On failure Move returns at once,
        // before UpdateParts touches models that were not set up.
        if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kAnyJoints)) {
          Fail();
          return;
        }
        layout.SetFrontLevel(kFrontLevel[i]);
      }
      LoadWindow(mpFile, kWindowChunk, &mpWindow);
      mStep[0] = STEP_START;
      break;
    case STEP_START:
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      break;
    case STEP_LIST: MoveList(); break;
    case STEP_BUY: MoveBuy(); break;
    case STEP_LEAVE:
      mStep[0] = STEP_WRITE;
      break;
    case STEP_WRITE:
      // The skills are stored before mResult is set, so the result appears only once the data is
      // complete.
      WriteLevels();
      mResult = mPageResult;
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  UpdateParts();
  // The text depends on the level too: entry 0 changes from 20020 to 20021 after its first raise.
  gMessage.DrawMessage(kDescription[mCursor][mLevel[mCursor]], 232, 164, UID_TEXT_COLOUR, 0, UID_DEPTH_VEIL, true);
  UidDrawFooter(kGuideMessage);
  CWorkTrans::RequestDraw(this);
}

// mStep[1] goes from 0, a pass without input, to 1, reading the pad, to 2, which opens the dialog
// on the next pass.
void CUIDCustomGunV::MoveList() {
  if (mStep[1] == 0) {
    mStep[1] = 1;
    return;
  }
  if (mStep[1] == 2) {
    mStep[0] = STEP_BUY;
    mStep[1] = 0;
    return;
  }
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  if (UidIsDecide(pressed)) {
    mStep[1] = 2;
  } else if (UidIsCancel(pressed) || (pressed & (kPadL2 | kPadR2)) != 0) {
    UidPlaySe(UID_SE_CANCEL);
    // 2 is cancel, 3 is L2 and 4 is R2; STEP_WRITE later copies it to mResult.
    mPageResult = UidIsCancel(pressed) ? 2 : (pressed & kPadL2) != 0 ? 3 : 4;
    mStep[0] = STEP_LEAVE;
  } else if (moved & (UID_PAD_UP | UID_PAD_DOWN)) {
    // With two entries, up and down both just switch to the other one.
    mCursor ^= 1;
    UidPlaySe(UID_SE_CURSOR);
  }
}

void CUIDCustomGunV::MoveBuy() {
  const int entry = mCursor;
  // For entry 1 at level 1 the price is -1 and the skill is kNone, so the dialog is told that the
  // entry is at its maximum.
  MoveBuyDialog(entry, kPromptX[entry], kPromptY[entry], kPrice[entry][mLevel[entry]],
                kLevelSkill[entry][mLevel[entry]] == kNone, kSource);
}

// Stores the raise at once and returns whether a further level exists. Entry 0 gives true at level
// 1 and false at level 2; entry 1 gives false at level 1.
bool CUIDCustomGunV::RaiseLevel(int entry) {
  if (mLevel[entry] < kMaxLevel) ++mLevel[entry];
  WriteLevels();
  return kLevelSkill[entry][mLevel[entry]] != kNone;
}

uint32_t CUIDCustomGunV::GetEntryColor(int entry) const {
  // Read from the table and not compared with kMaxLevel, because entry 1 is complete at level 1.
  const bool maximum = kLevelSkill[entry][mLevel[entry]] == kNone;
  if (entry != mCursor) return maximum ? 0x80202050 : 0x80404040;
  if (mFlash != 0) return UidCycleColour();
  return maximum ? 0x808080e0 : 0x80e0e0e0;
}

void CUIDCustomGunV::UpdateParts() {
  const uint32_t first = GetEntryColor(0);
  const uint32_t second = GetEntryColor(1);
  CModel* marks = mLayout[5].GetModel();
  marks->SetPartColor(0, first);
  marks->SetPartColor(1, first);
  marks->SetPartColor(2, second);
  marks->SetPartColor(3, second);
  CModel* pieces = mLayout[6].GetModel();
  for (int part = 0; part < 3; ++part) pieces->HidePart(part);
  // Entry 0 has one piece per level, so its level is the part number; the other two stay hidden.
  pieces->ShowPart(mLevel[0]);
  pieces->SetPartColor(mLevel[0], first);
  CModel* entries = mLayout[2].GetModel();
  // Part 0 stands for entry 0 before its first raise, part 1 for any level after it. Part 2
  // belongs to entry 1.
  if (mLevel[0] == 0) {
    entries->ShowPart(0);
    entries->HidePart(1);
  } else {
    entries->HidePart(0);
    entries->ShowPart(1);
  }
  entries->SetPartColor(0, first);
  entries->SetPartColor(1, first);
  entries->SetPartColor(2, second);
}

void CUIDCustomGunV::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
}

void CUIDCustomGunV::OnExit() {
  FreeWindow(&mpWindow);
  for (CUIDLayout& layout : mLayout) layout.Release();
}
