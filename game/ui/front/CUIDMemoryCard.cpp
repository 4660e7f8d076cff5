/*
 * Mirrors the state that gMcAppli holds. Each frame Move reads the state word to switch between
 * the choice step and the slot step, sets which model parts are visible, advances the picture
 * machine, prints the message and the guide line and requests the draw. SlotView only records what
 * it wants in mWantedMission, mRequest and mNoDetails, and UpdatePicture acts on these, so it has
 * to run after the steps. Text is issued from Move, models from Draw.
 */
#include "game/ui/front/CUIDMemoryCard.h"

#include <cstring>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "high/motion/CBone.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CMcAppli.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/Mcs.h"
#include "win32/WinClock.h"
#include "win32/WinSettings.h"

namespace {

constexpr char kSource[] = "game/CUIDMemoryCard";
constexpr int kFrontLevel[CUIDMemoryCard::kLayouts] = {4, 3, 1, 1, 1, 1, 1, 1, 1};
constexpr uint32_t kNeutral = 0x80808080;
constexpr uint32_t kDim = 0x80404040;
constexpr uint32_t kBright = 0x80c0c0c0;
constexpr uint32_t kOtherCharacter = 0x80c04040;
constexpr uint32_t kFirstCharacter = 0x804040c0;
constexpr uint32_t kWindowText = 0x585858;
constexpr uint32_t kWordChosen = 0xffffff;
constexpr uint32_t kWordOther = 0x404040;
constexpr uint32_t kWindowDepth = 0xfffff0;
constexpr uint32_t kSlotTextDepth = 0xfffff2;
constexpr int kDamaged = 20098;
constexpr int kEmpty = 20099;
constexpr int kGuide = 12550;
constexpr int kPictureFile = 7030;
constexpr int kSlotTextSize = 20;

enum : uint8_t { STEP_SETUP = 0, STEP_CHOICE = 1, STEP_SLOTS = 2, STEP_FAILED = 4 };

struct SCell {
  int u;
  int v;
};
constexpr SCell kStyleIcon[6] = {{0, 96}, {0, 128}, {0, 64}, {0, 160}, {0, 192}, {0, 224}};
constexpr SCell kMarkCell[6] = {{0, 0}, {64, 0}, {128, 0}, {192, 0}, {192, 64}, {128, 64}};
constexpr SCell kLevelCell = {168, 32};
// The difficulty icons (layout 2 parts) of difficulties 0 to 4; part 10 with the difficulty flag.
constexpr int kDifficultyPart[5] = {6, 7, 8, 11, 9};

// Both nibbles must be decimal digits and the number they form must not exceed max. With max 59,
// 0x59 passes, 0x5A fails on its low digit and 0x60 fails because 60 is too large.
bool IsBcd(uint8_t value, int max) { return (value & 0x0F) <= 9 && (value >> 4) <= 9 && (value >> 4) * 10 + (value & 0x0F) <= max; }
int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24); }

void SetDigit(CModel* model, int part, int digit) {
  model->ShowPart(part);
  // Digit cells stand 24 apart in one row and offsets are passed times 16, so digit 3 gives 24 * 3
  // * 16 = 1152.
  model->SetPartUvOffset(part, 24 * digit * 16, 0);
}

bool Idle(const SLoadOne* record) { return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED; }

// Messages after which the choice words follow.
bool HasChoiceWords(int message) {
  return (message >= 20003 && message <= 20012) || message == 20040 || message == 20043 || message == 20049 ||
         message == 20050 || message == 20062;
}

}  // namespace

CUIDMemoryCard* CUIDMemoryCard::Create(SLoadOne* file, int page) {
  CWorkPull pull;
  CUIDMemoryCard* screen = pull.Start<CUIDMemoryCard>(UID_WORK_LIST, file, page);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBonesFirst, kBonesFirst);
  pull.AllocBones(screen->mBonesSecond, kBonesSecond);
  return pull.End() ? screen : nullptr;
}

void CUIDMemoryCard::DrawGuide() { UidDrawGuideLine(kGuide); }

// Checks the fields first and fills the view only when they have passed. A null header leaves out
// untouched, while a rejected one leaves it cleared, so the return value has to be tested before
// the view is used.
bool CUIDMemoryCard::ReadSlotHeader(const uint8_t* h, SCardSlotView* out) {
  if (h == nullptr) return false;
  *out = SCardSlotView{};
  // Every field the details show must lie in its range: a damaged header shows no details.
  if (!IsBcd(h[1], 99) || !IsBcd(h[2], 12) || !IsBcd(h[3], 31) || !IsBcd(h[32], 23) || !IsBcd(h[33], 59) ||
      !IsBcd(h[34], 59)) {
    return false;
  }
  if (FromBcd(h[2]) < 1 || FromBcd(h[3]) < 1) return false;
  if (h[4] > 99 || h[5] > 59 || h[6] > 59) return false;
  const int32_t mission = ReadI32(h + 12);
  const int32_t style = ReadI32(h + 24);
  const int32_t level = ReadI32(h + 28);
  // Read as signed: byte 0xFF becomes -1, which is accepted as no mark but refused as a secret
  // count.
  const int secret = static_cast<int8_t>(h[22]);
  const int mark = static_cast<int8_t>(h[23]);
  if (mission < 0 || mission > 21 || h[20] > 4 || h[21] > 1 || secret < 0 || secret > 99 || mark < -1 || mark > 5 ||
      style < 0 || style > 5 || level < 0 || level > 99) {
    return false;
  }
  // BCD, with seconds, minutes and hours at 1 to 3 and day, month and year at 5 to 7. The
  // conversion works on this array, so the date digits below are taken from it and not from h.
  uint8_t clock[8] = {0, h[34], h[33], h[32], 0, h[3], h[2], h[1]};
  // The date 1 January 2000, 00:00:00 counts as unset and is not converted; the step to local time
  // could otherwise turn it into the last day of 1999.
  const bool empty = h[1] == 0 && h[2] == 1 && h[3] == 1 && h[32] == 0 && h[33] == 0 && h[34] == 0;
  if (!empty) McClockToLocal(clock);
  const int year = FromBcd(clock[7]);
  // The header holds only two year digits. Local time can fall back from year 00 to 99, which must
  // read as 1999; a year of 24 gives 2024.
  const int shownYear = h[1] == 0 && year == 99 ? 1999 : 2000 + year;
  out->yearDigits[0] = shownYear / 1000 % 10;
  out->yearDigits[1] = shownYear / 100 % 10;
  out->yearDigits[2] = shownYear / 10 % 10;
  out->yearDigits[3] = shownYear % 10;
  out->month[0] = clock[6] >> 4;
  out->month[1] = clock[6] & 0x0F;
  out->day[0] = clock[5] >> 4;
  out->day[1] = clock[5] & 0x0F;
  out->missionNumber = mission;
  out->mission[0] = mission / 10;
  out->mission[1] = mission % 10;
  const int time[3] = {h[4], h[5], h[6]};
  for (int i = 0; i < 3; ++i) {
    out->time[2 * i] = time[i] / 10;
    out->time[2 * i + 1] = time[i] % 10;
  }
  out->difficulty = h[20];
  out->difficultyFlag = h[21];
  out->secretCount = secret;
  out->mark = mark;
  out->style = style;
  out->level = level;
  // These two bytes are not range-checked: SetSlotDetails compares them, continue mode with 1 and
  // character with 0, and uses neither as an index.
  out->continueMode = h[35];
  out->character = h[36];
  out->cleared = h[7] == 1;
  return true;
}

bool CUIDMemoryCard::SetUpLayouts() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.CalcRoot();
    // Layouts 1 and 2 are posed through the bone arrays, so their joint limits are the array
    // sizes, 8 and 12.
    const int maxJoints = i == 1 ? kBonesFirst : (i == 2 ? kBonesSecond : 255);
    if (!layout.SetModel(mpFile, 2 * i, 2 * i + 1, maxJoints)) return false;
    if (i == 1) layout.mDraw.AttachMotion(nullptr, mBonesFirst);
    if (i == 2) layout.mDraw.AttachMotion(nullptr, mBonesSecond);
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  mWindow.ResetRoot();
  mWindow.CalcRoot();
  // The window uses the same two chunks as layout 1 but is a layout of its own, so its parts can
  // be shown and hidden separately.
  if (!mWindow.SetModel(mpFile, 2, 3, 255)) return false;
  mWindow.SetFrontLevel(0);
  return true;
}

void CUIDMemoryCard::Fail(int line) {
  KernelAssert(false, "false", kSource, line);
  // Stops the step machine, but Move still prints the card message and the guide line in later
  // frames.
  mFailed = 1;
  mStep[0] = STEP_FAILED;
}

// Group 0 hides the parts listed in its table; groups 1 and 2 only add parts. A change of view
// therefore calls group 0 first, or parts of the old view would stay visible. Layout 0 is in none
// of the groups.
void CUIDMemoryCard::ShowGroup(int group) {
  switch (group) {
    case 0: {
      const struct {
        CUIDLayout* layout;
        int parts;
      } hidden[] = {{&mWindow, 6},     {&mLayout[1], 6}, {&mLayout[2], 12}, {&mLayout[3], 10}, {&mLayout[4], 21},
                    {&mLayout[5], 9},  {&mLayout[6], 3}, {&mLayout[7], 3},  {&mLayout[8], 2}};
      for (const auto& entry : hidden) {
        for (int part = 0; part < entry.parts; ++part) entry.layout->GetModel()->HidePart(part);
      }
      break;
    }
    case 1:
      mWindow.GetModel()->ShowPart(1);
      mLayout[1].GetModel()->ShowPart(2);
      mLayout[1].GetModel()->ShowPart(3);
      mLayout[2].GetModel()->ShowPart(mMode == 6 ? 1 : 0);
      mLayout[2].GetModel()->ShowPart(2);
      mLayout[2].GetModel()->ShowPart(3);
      break;
    case 2:
      mWindow.GetModel()->ShowPart(1);
      mLayout[1].GetModel()->ShowPart(0);
      mLayout[2].GetModel()->ShowPart(mMode == 6 ? 1 : 0);
      for (int part = 0; part < 10; ++part) mLayout[3].GetModel()->ShowPart(part);
      break;
    default:
      break;
  }
}

void CUIDMemoryCard::SetChoiceHighlight(int cursor) {
  const int selected = cursor == 0 ? 2 : 3;
  CModel* first = mLayout[1].GetModel();
  CModel* second = mLayout[2].GetModel();
  for (int row : {2, 3}) {
    const bool lit = row == selected;
    const int bone = row == 2 ? 3 : 4;
    second->SetPartColor(row, lit ? kNeutral : kDim);
    for (CBone* b : {mBonesSecond[bone], mBonesFirst[bone]}) {
      if (b == nullptr) continue;
      b->SetCurveValue(BONE_CURVE_SX, lit ? 1.2f : 1.0f);
      b->SetCurveValue(BONE_CURVE_SY, lit ? 1.3f : 1.0f);
    }
    first->SetPartUvOffset(row, 0, lit ? 0 : 1024);
  }
  // The choice view shows the title and the message window only.
  for (int part = 0; part < first->GetPartNum(); ++part) first->HidePart(part);
  for (int part = 0; part < second->GetPartNum(); ++part) second->HidePart(part);
  second->ShowPart(mMode == 6 ? 1 : 0);
}

// A null view means no details: the frame goes neutral and the digits, labels, marks, modes and
// portraits are hidden. With a view, each optional part must be set one way or the other, since
// the models still hold what the previous slot left.
void CUIDMemoryCard::SetSlotDetails(int slot, const SCardSlotView* view) {
  CModel* frame = mLayout[1].GetModel();
  CModel* icons = mLayout[2].GetModel();
  CModel* rows = mLayout[3].GetModel();
  CModel* digits = mLayout[4].GetModel();
  CModel* labels = mLayout[5].GetModel();
  CModel* marks = mLayout[6].GetModel();
  CModel* modes = mLayout[7].GetModel();
  CModel* portraits = mLayout[8].GetModel();
  for (int part = 4; part <= 11; ++part) icons->HidePart(part);
  for (int row = 0; row < 10; ++row) rows->SetPartColor(row, row == slot && gMcAppli.IsListReady() ? kBright : kDim);
  if (view == nullptr) {
    frame->SetPartColor(0, kNeutral);
    for (int part = 0; part <= 20; ++part) digits->HidePart(part);
    for (int part = 0; part <= 8; ++part) labels->HidePart(part);
    for (int part = 0; part <= 2; ++part) {
      marks->HidePart(part);
      modes->HidePart(part);
    }
    portraits->HidePart(0);
    portraits->HidePart(1);
    return;
  }
  const bool first = view->character == 0;
  frame->SetPartColor(0, first ? kFirstCharacter : kOtherCharacter);
  // Parts 4 to 11 were all hidden above, so one icon shows. The flag overrides the difficulty; the
  // index is in range because ReadSlotHeader refuses a difficulty above 4.
  icons->ShowPart(view->difficultyFlag == 1 ? 10 : kDifficultyPart[view->difficulty]);
  for (int part = 0; part <= 8; ++part) labels->ShowPart(part);
  if (!view->cleared) labels->HidePart(6);
  if (view->secretCount == 0) labels->HidePart(1);
  for (int part = 0; part <= 20; ++part) digits->ShowPart(part);
  if (view->style == 4 || view->style == 5) {
    digits->SetPartUvOffset(0, kLevelCell.u * 16, kLevelCell.v * 16);
  } else {
    // The level counts from 0 and is shown from 1 in a single digit: 2 shows as 3, 9 as 0.
    SetDigit(digits, 0, (view->level + 1) % 10);
  }
  // The mission number has two places, parts 3 and 4 for a cleared slot and 19 and 20 otherwise;
  // the pair not used must be hidden.
  if (view->cleared) {
    SetDigit(digits, 3, view->mission[0]);
    SetDigit(digits, 4, view->mission[1]);
    digits->HidePart(19);
    digits->HidePart(20);
  } else {
    SetDigit(digits, 19, view->mission[0]);
    SetDigit(digits, 20, view->mission[1]);
    digits->HidePart(3);
    digits->HidePart(4);
  }
  for (int i = 0; i < 6; ++i) SetDigit(digits, 5 + i, view->time[i]);
  for (int i = 0; i < 4; ++i) SetDigit(digits, 15 + i, view->yearDigits[i]);
  SetDigit(digits, 13, view->month[0]);
  SetDigit(digits, 14, view->month[1]);
  SetDigit(digits, 11, view->day[0]);
  SetDigit(digits, 12, view->day[1]);
  if (view->secretCount == 0) {
    digits->HidePart(1);
    digits->HidePart(2);
  } else {
    SetDigit(digits, 2, view->secretCount % 10);
    SetDigit(digits, 1, view->secretCount / 10 % 10);
  }
  if (first) {
    marks->ShowPart(1);
    marks->SetPartUvOffset(1, kStyleIcon[view->style].u * 16, kStyleIcon[view->style].v * 16);
    marks->HidePart(2);
  } else {
    marks->HidePart(1);
    marks->ShowPart(2);
  }
  if (view->mark < 0) {
    marks->HidePart(0);
  } else {
    marks->ShowPart(0);
    marks->SetPartUvOffset(0, kMarkCell[view->mark % 6].u * 16, kMarkCell[view->mark % 6].v * 16);
  }
  const bool gold = view->continueMode == 1;
  if (gold) {
    modes->ShowPart(0);
    modes->HidePart(2);
  } else {
    modes->HidePart(0);
    modes->ShowPart(2);
  }
  modes->HidePart(1);
  portraits->HidePart(first ? 1 : 0);
  portraits->ShowPart(first ? 0 : 1);
}

void CUIDMemoryCard::SlotView() {
  ShowGroup(2);
  const int slot = gMcAppli.GetSlotCursor();
  const uint8_t* header = gMcAppli.GetSlotHeaderCopy(slot);
  SCardSlotView view{};
  const bool readable = gMcAppli.IsSlotCopyUsed(slot) && ReadSlotHeader(header, &view);
  if (gMcAppli.IsCursorSlotBroken() || (gMcAppli.IsSlotCopyUsed(slot) && !readable)) {
    SetSlotDetails(slot, nullptr);
    const int width = UidTextWidth(gMessage.DrawMessageNoUpload(kDamaged, kSlotTextSize));
    gMessage.DrawMessage(kDamaged, 256 - width / 2, 96, kBright & 0xFFFFFF, kSlotTextSize, kSlotTextDepth, true);
    mCentreMessage = kDamaged;
    mNoDetails = 1;
  } else if (readable && gMcAppli.IsListReady()) {
    SetSlotDetails(slot, &view);
    mWantedMission = view.missionNumber;
    mNoDetails = 0;
    mCentreMessage = -1;
    // No picture loads while the player scrolls through the slots.
    if ((CPad::GetOnWithStick(0) & (UID_PAD_LEFT | UID_PAD_RIGHT)) != 0) {
      mRequest = 0;
    } else if (!(mWantedMission == mLoadedMission && mPictureReady != 0)) {
      mRequest = 1;
    }
  } else {
    SetSlotDetails(slot, nullptr);
    gMessage.DrawMessage(kEmpty, 192, 96, kBright & 0xFFFFFF, kSlotTextSize, kSlotTextDepth, true);
    mCentreMessage = kEmpty;
    mNoDetails = 1;
  }
}

void CUIDMemoryCard::Move() {
  if (mFailed == 0) {
    switch (mStep[0]) {
      case STEP_SETUP:
        if (!SetUpLayouts()) {
          Fail(342);
          return;
        }
        mStep[0] = STEP_CHOICE;
        mStep[1] = 0;
        [[fallthrough]];
      case STEP_CHOICE:
        mCentreMessage = -1;
        if (mStep[1] == 0) {
          ShowGroup(0);
          ShowGroup(1);
          mStep[1] = 1;
        }
        if ((gMcAppli.GetStateWord() & CMcAppli::kStateSlotList) != 0) {
          // Falls through, so the list shows in this same frame; the way back to the choice view
          // waits for the next Move.
          mStep[0] = STEP_SLOTS;
          mStep[1] = 0;
        } else {
          SetChoiceHighlight(gMcAppli.GetChoiceCursor());
          break;
        }
        [[fallthrough]];
      case STEP_SLOTS:
        if (mStep[1] == 0) {
          ShowGroup(0);
          ShowGroup(2);
          mNoDetails = 0;
          mStep[1] = 1;
        }
        if ((gMcAppli.GetStateWord() & CMcAppli::kStateChoice) != 0) {
          mNoDetails = 1;
          mCentreMessage = -1;
          mStep[0] = STEP_CHOICE;
          mStep[1] = 0;
        } else {
          SlotView();
        }
        break;
      default:
        KernelAssert(false, "false", kSource, 307);
        break;
    }
    if (!UpdatePicture()) {
      Fail(342);
      return;
    }
  }
  // Outside the check of mFailed, so the card's text still appears when the models could not be
  // set up.
  DrawCardMessage();
  DrawGuide();
  if (mFailed != 0) return;
  mLayout[2].Pose();
  mLayout[1].Pose();
  CWorkTrans::RequestDraw(this);
}

// State 0 rests, 1 and 2 take the old picture down, 3 asks for the file, 4 waits for it and builds
// the model, and 5 fades it in. A change of mission runs through all of them in order, with 2
// going on into 3 and 3 into 4 within one call. False means that the model could not be set or the
// state is unknown, and Move then fails the screen.
bool CUIDMemoryCard::UpdatePicture() {
  // Without details a visible picture is itself the request, namely to take it down. State 0 then
  // clears mPictureReady, the next call makes mRequest 0, and state 3 stops there without loading.
  if (mNoDetails == 1) mRequest = mPictureReady;
  switch (mPictureState) {
    case 0:
      if (mRequest == 0) break;
      if (mLoadedMission == mWantedMission && mNoDetails == 0) {
        mRequest = 0;
      } else if (mPictureReady != 0) {
        mPictureReady = 0;
        mPictureState = 1;
      } else {
        mPictureState = 3;
      }
      break;
    case 1:
      // Draw has left the picture out since mPictureReady was cleared; this step adds a frame
      // before case 2 releases the model.
      mPictureState = 2;
      break;
    case 2:
      mPicture.Release();
      mPictureBuilt = 0;
      mPictureState = 3;
      [[fallthrough]];
    case 3:
      // Missions 0 and 21 pass the header check but get no picture; 1 to 20 map to files 7031 to
      // 7050.
      if (mRequest == 0 || mWantedMission < 1 || mWantedMission > 20) break;
      {
        SLoadOne* next = gLoadCtrl.LoadFileById(kPictureFile + mWantedMission, 0, LANGUAGE_CURRENT);
        // Without a record the request is tried again next frame.
        if (next == nullptr) break;
        // The old record goes only once a new one is held, and by then no model built from it is
        // left.
        if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
        mpPictureFile = next;
      }
      mLoadedMission = mWantedMission;
      mPictureState = 4;
      [[fallthrough]];
    case 4:
      if (!Idle(mpPictureFile)) break;
      // The request was withdrawn while the file loaded. The record is kept until the next one
      // replaces it or OnExit releases it.
      if (mRequest == 0) {
        mPictureState = 3;
        break;
      }
      mPicture.Release();
      mPicture.ResetRoot();
      mPicture.CalcRoot();
      if (!mPicture.SetModel(mpPictureFile, 0, 1, 255)) return false;
      mPicture.SetFrontLevel(1);
      mPictureReady = 1;
      mPictureBuilt = 1;
      mPicture.mDraw.SetAlpha(0, 1);
      mPictureAlpha = 0;
      mPictureState = 5;
      break;
    case 5:
      if (mPictureAlpha < 64) {
        mPictureAlpha += 8;
        mPicture.mDraw.SetAlpha(mPictureAlpha, 1);
      } else {
        mPicture.mDraw.ResetAlpha();
        // If the cursor moved to another mission during the fade, SlotView finds that
        // mLoadedMission differs and asks again.
        mRequest = 0;
        mPictureState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1245);
      return false;
  }
  return true;
}

// The card's own progress and device messages (20000 to 20047) stay off the window. "The game is
// saved." (20051) and "no save to load" (20060) show in every language: each waits for a press,
// which a blank window would never ask for.
bool CUIDMemoryCard::ShowsCardMessage(int message) { return message >= 0 && (message < 20000 || message > 20047); }

void CUIDMemoryCard::DrawCardMessage() {
  const int message = gMcAppli.GetMessage();
  const int language = WinGetLanguage();
  if (!ShowsCardMessage(message)) return;
  gMessage.SetNumber(0, McsGetRequiredClusters());
  gMessage.SetNumber(1, gMcAppli.GetPort() + 1);
  const uint32_t size = gMessage.DrawMessageNoUpload(message, 0);
  const int height = UidTextHeight(size);
  int y = 154;
  int part = 1;
  // Taller text starts higher and uses another window part: a height up to 40 takes part 1 at y
  // 154, 41 to 60 part 5 at y 132, and more than 60 part 4 at y 112.
  if (height > 60) {
    y = 112;
    part = 4;
  } else if (height > 40) {
    y = 132;
    part = 5;
  }
  if (mFailed == 0) {
    for (int p : {1, 4, 5}) mWindow.GetModel()->HidePart(p);
    mWindow.GetModel()->ShowPart(part);
  }
  gMessage.DrawMessage(message, 80, y, kWindowText, 0, kWindowDepth, true);
  if (!HasChoiceWords(message)) return;
  const int cursor = gMcAppli.GetChoiceCursor();
  const int wordY = y + UidDisplayHeight(height);
  // The first word starts a third of the text's width in: width 300 gives 80 + 100 = 180. The
  // second follows 20 past the end of the first.
  const int firstX = 80 + UidTextWidth(size) / 3;
  const uint32_t firstSize = gMessage.DrawText(UidChoiceWord(language, 0), firstX, wordY, cursor == 0 ? kWordChosen : kWordOther, 0,
                                               kWindowDepth, true);
  gMessage.DrawText(UidChoiceWord(language, 1), firstX + UidTextWidth(firstSize) + 20, wordY, cursor != 0 ? kWordChosen : kWordOther,
                    0, kWindowDepth, true);
}

void CUIDMemoryCard::Draw() {
  if (mFailed != 0) return;
  for (CUIDLayout& layout : mLayout) layout.Draw();
  if (mPictureReady != 0) mPicture.Draw();
  mWindow.Draw();
}

void CUIDMemoryCard::OnExit() {
  if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  for (CUIDLayout& layout : mLayout) layout.Release();
  // mPictureBuilt and not mPictureReady tells whether a model is held, because the latter is
  // already 0 in states 1 and 2.
  if (mPictureBuilt != 0) mPicture.Release();
  mWindow.Release();
  mBoneFrames.Release();
}
