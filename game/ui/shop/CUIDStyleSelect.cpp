/*
 * Runs the shop page where a player browses six styles, reads their level pages and equips one.
 * Move() is a state machine: mStep[0] holds the phase (set up, run, finished), mStep[1] the view
 * and mStep[2] the step inside that view. The active view reads the pad and sets parts, offsets
 * and the wanted picture; the rest of Move() then loads or swaps that picture, ties the gauges to
 * their rows and requests the draw. A chosen style stays in mEquipped until WriteBack() copies it
 * to the player's status. The page reports its end through mChoice and mResult.
 */
#include <algorithm>
#include <cmath>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/GameServices.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayer.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStyleSelect";
constexpr int kPositions = CUIDStyleSelect::kPositions;
// The list shows the styles in the order 2, 0, 1, 3, 4, 5.
constexpr int kStyleAt[kPositions] = {2, 0, 1, 3, 4, 5};
// Inverse of kStyleAt, so the two tables must change together: style 0 sits at position 1, and
// kStyleAt[1] is 0 again. The page's own arrays are indexed by position; style numbers are needed
// when talking to CCustomizeData.
constexpr int kPositionOf[kPositions] = {1, 2, 0, 3, 4, 5};
// Added to kLayouts to find a layout's texture in the file, behind the models. Layout 3 uses entry
// 3 as its model and entry kLayouts + 1 as its texture.
constexpr int kTextureOffset[CUIDStyleSelect::kLayouts] = {0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr int kFrontLevel[CUIDStyleSelect::kLayouts] = {30, 16, 16, 15, 14, 18, 18, 18, 18, 18, 18, 5, 5, 5, 5, 5, 5, 13};
// Rows take 5 to 10 and gauges 11 to 16, so both are reached by adding the position to the first.
// UpdateDetails() also hides LAYOUT_MOVES_2 to LAYOUT_DETAIL_GAUGE as one run, which depends on
// this order.
enum { LAYOUT_BACK, LAYOUT_MOVES_2, LAYOUT_MOVES_1, LAYOUT_PAGES, LAYOUT_DETAIL_GAUGE, LAYOUT_ROW, LAYOUT_GAUGE = 11, LAYOUT_LABEL = 17 };
enum : uint8_t { VIEW_LIST, VIEW_DETAILS, VIEW_FIRST_VISIT, VIEW_EQUIPPED, VIEW_LEAVING };
// List pictures follow the position: position 3 uses picture 323.
constexpr int kListPicture = 320;
constexpr int kLastListPicture = 324;
constexpr int kExplanationFile = 817;
constexpr int kExplanationMessage = 12510;
// Detail pictures by position and level page; positions 1 and 2 by move.
constexpr int kDetailPicture[kPositions][3] = {{330, 336, 337}, {0, 0, 0}, {0, 0, 0}, {333, 342, 343}, {334, 334, 334}, {335, 335, 335}};
// Indexed by move list (position minus 1), then move, then level page.
constexpr int kMovePicture[2][5][3] = {
    {{331, 338, 339}, {344, 345, 346}, {347, 348, 349}, {350, 351, 352}, {353, 354, 355}},
    {{332, 340, 341}, {356, 357, 358}, {359, 360, 361}, {362, 363, 364}, {365, 366, 367}},
};
constexpr float kMoveNameV[5] = {0.0f, 0.25f, 0.5f, 0.75f, 0.125f};
constexpr float kRowOffset[kPositions][2] = {
    {0.0f, 0.0f}, {-13.3616f, 28.6424f}, {-19.7242f, 57.9213f}, {-37.2277f, 85.0671f}, {-29.7822f, 112.5081f}, {-19.2017f, 139.5571f}};
// Four entries are enough because UpdateDetails() calls DetailsPages() for positions 0 to 3.
constexpr uint32_t kDetailColour[4] = {0xff1e4a58, 0xff3142b0, 0xff7c3d2f, 0xff419a40};
constexpr int kListGuide = 12551;
constexpr int kDetailGuide = 12550;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr float kDegree = 3.14159265358979f / 180.0f;
constexpr float kSlideFrames = 10.0f;

// Values from 10000 up count as five digits and negative ones as one.
int DigitCount(int value) {
  if (value < 10) return 1;
  if (value < 100) return 2;
  if (value < 1000) return 3;
  if (value < 10000) return 4;
  return 5;
}

void ShowAll(CUIDLayout& layout) { layout.GetModel()->ShowAllParts(); }
void HideAll(CUIDLayout& layout) { layout.GetModel()->HideAllParts(); }

// A load still under way is the one case that is not idle. Having no record counts as idle, so a
// load that could not start does not hold up a caller.
bool Idle(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// The level label fades in with the style picture: the picture's alpha, then none.
void FadeWithPicture(CModel* label, int32_t alpha) {
  if (alpha <= 127) {
    label->SetAlpha(alpha, 1);
  } else {
    label->ResetAlpha();
  }
}

}  // namespace

// Turns experience into a fill in whole tenths. The added 0.09 lifts a started segment to the next
// tenth once it is slightly past its start: 50 of 200 gives 0.34, so three segments and 0.3. The
// cap keeps the result at 1.0 when exp exceeds need, and a zero or negative need gives an empty
// gauge instead of a division by zero.
float StyleGaugeFill(float exp, float need) {
  if (exp <= 0.0f || need <= 0.0f) return 0.0f;
  const float segments = std::min(std::floor((exp / need + 0.09f) * 10.0f), 10.0f);
  return segments * 0.1f;
}

// Right-aligns both numbers by moving the start left 8 units per digit. With x = 145, a value of
// 250 starts at 161 and a value of 7 at 177, so both end at 185. The numbers must be set before
// the messages that print them are drawn.
void DrawStyleExpText(float exp, float need, int x, int y) {
  const int e = static_cast<int>(exp);
  const int n = static_cast<int>(need);
  gMessage.SetNumber(0, e);
  gMessage.SetNumber(1, n);
  UidDrawMessage(12540, x - 8 * DigitCount(e) + 40, y, 16);
  UidDrawMessage(12541, x - 8 * DigitCount(n) + 90, y, 16);
  UidDrawMessage(12542, x + 41, y, 16);
}

// Parts 0 to 9 are the segments, part 10 is shown at each level, and parts 11 to 13 are level
// marks that add up: level 1 lights 11 and 12. A levelless style shows the whole model, whatever
// fill and level say.
void ShowStyleGauge(CUIDLayout& gauge, float fill, int level, bool levelless) {
  CModel* model = gauge.GetModel();
  if (levelless) {
    model->ShowAllParts();
    return;
  }
  // The added half rounds to the nearest integer, so a fill such as 0.3, which a float cannot hold
  // exactly, still gives 3 segments and not 2.
  const int segments = static_cast<int>(fill * 10.0f + 0.5f);
  for (int part = 0; part < 10; ++part) {
    if (part < segments) model->ShowPart(part);
    else model->HidePart(part);
  }
  model->ShowPart(10);
  for (int mark = 0; mark < 3; ++mark) model->HidePart(11 + mark);
  if (!KernelAssert(level >= 0 && level <= 2, "false", "game/CUIDStyleSelect", 1661)) return;
  for (int mark = 0; mark <= level; ++mark) model->ShowPart(11 + mark);
}

// Brings the picture on screen in line with wanted, one state per call. Callers just set wanted; a
// change made during a load is noticed in state 2, after the old picture has been set up, so one
// load is finished before another begins.
void SStylePicture::Update() {
  switch (state) {
    case 0:
      if (wanted < 0) return;
      loaded = wanted;
      record = gLoadCtrl.LoadFileById(loaded, 0, LANGUAGE_CURRENT);
      // With no record the state stays 0 and the load is asked for again on the next call.
      if (record != nullptr) state = 1;
      return;
    case 1:
      if (record->state != LD_STATE_LOADED && record->state != LD_STATE_FREE) return;
      // A failed set-up goes through state 5, which gives the file back and then starts over from
      // state 0.
      if (!draw.SetUpOwnModel(record, 1, 0, 0xFF)) {
        state = 5;
        return;
      }
      draw.SetFrontLevel(20);
      draw.GetModel()->ShowAllParts();
      alpha = 0;
      draw.GetModel()->SetAlpha(0, 1);
      state = 2;
      return;
    case 2:
      if (wanted == loaded) {
        shown = 1;
        if (alpha <= 127) {
          // Steps of 4 from 0 reach 128 after 32 calls; passing 127 ends the fade and removes the
          // alpha override.
          alpha += 4;
          if (alpha > 127) draw.GetModel()->ResetAlpha();
          else draw.GetModel()->SetAlpha(alpha, 1);
        }
        return;
      }
      // The old picture stops being drawn at once, but its model and file are kept through states
      // 3 and 4 and released in state 5. The new load is requested on the call after that.
      shown = 0;
      state = 3;
      return;
    case 3:
    case 4:
      ++state;
      return;
    case 5:
      Release();
      state = 0;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// The model is dropped before the file it was set up from. Clearing record keeps a second call, as
// from OnExit(), from releasing the same file twice.
void SStylePicture::Release() {
  draw.Release();
  shown = 0;
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
}

void SStylePicture::Draw() {
  if (shown != 0) draw.Draw();
}

// Null means that the work did not start or that End() reported failure, so a caller has a single
// result to test.
CUIDStyleSelect* CUIDStyleSelect::Create(SLoadOne* file, CCustomizeData* custom, uint8_t variant) {
  CWorkPull pull;
  CUIDStyleSelect* screen = pull.Start<CUIDStyleSelect>(UID_WORK_LIST, file, custom, variant);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

bool CUIDStyleSelect::Setup() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    // On failure the layouts already set up are left as they are; OnExit() releases the whole
    // array.
    if (!layout.SetUpOwnModel(mpFile, i, kLayouts + kTextureOffset[i], 0xFF)) return false;
    layout.SetFrontLevel(kFrontLevel[i]);
    HideAll(layout);
  }
  const CCustomizeData& custom = *mpCustom;
  const int style = custom.mStatus.style;
  // A damaged equipped style is shown as the first position.
  mEquipped = KernelAssert(style >= 0 && style < kPositions, "style < 6", kSource, __LINE__) ? kPositionOf[style] : 0;
  mCursor = mEquipped;
  for (int p = 0; p < kPositions; ++p) {
    // Positions 0 to 3 are always open, which guarantees the cursor search in UpdateList() a row
    // to land on. Positions 4 and 5 depend on the player's data.
    mAvailable[p] = p < 4 ? 1 : custom.mStyleAvailable[p - 4];
    int32_t level = custom.GetStyleLevel(kStyleAt[p]);
    // The level is forced into 0 to 2 before it is used, because it picks label parts, gauge marks
    // and the number of pages, and is passed on to GetStyleNextExp().
    if (!KernelAssert(level >= 0 && level <= 2, "level <= 2", kSource, __LINE__)) level = 0;
    mLevel[p] = static_cast<uint8_t>(level);
    mExp[p] = custom.GetStyleExp(kStyleAt[p]);
    mNeed[p] = GetStyleNextExp(kStyleAt[p], level);
    mFill[p] = StyleGaugeFill(mExp[p], mNeed[p]);
  }
  // The moves of the melee style (list 0) and of the gun style (list 1) are those of the weapons
  // owned: a weapon's flag is the count of its item (weapons 0 to 4, then 5 to 9).
  for (int list = 0; list < 2; ++list) {
    mMoveCount[list] = 0;
    for (int i = 0; i < 5; ++i) {
      mMoveFlag[list][i] = custom.GetItemNum(CCustomizeData::GetWeaponItemId(5 * list + i));
      // Counts the kinds owned, not the copies: item counts 2, 0, 1, 0, 0 make two moves.
      if (mMoveFlag[list][i] != 0) ++mMoveCount[list];
    }
  }
  mPicture.wanted = kListPicture + mEquipped;
  return true;
}

void CUIDStyleSelect::Fail() {
  // Stopped and undrawn: the shop reads the end with "back to the index" and removes the page.
  KernelAssert(false, "false", kSource, 465);
  mFailed = 1;
  mPageResult = 2;
  mChoice = 2;
  mResult = 1;
  mStep[0] = 2;
}

void CUIDStyleSelect::Move() {
  // A failed page skips the rest of Move() as well, which uses layout models that may not have
  // been set up and would request a draw.
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case 0:
      if (!Setup()) {
        Fail();
        return;
      }
      mStep[0] = 1;
      mStep[1] = mFirstVisit != 0 ? VIEW_FIRST_VISIT : VIEW_LIST;
      mStep[2] = 0;
      mPulseAngle = 0.0f;
      break;
    case 1:
      switch (mStep[1]) {
        case VIEW_LIST: UpdateList(); break;
        case VIEW_DETAILS: UpdateDetails(); break;
        case VIEW_FIRST_VISIT: UpdateFirstVisit(); break;
        // Both closing views share these steps: two frames of delay, a wait for the picture, then
        // a countdown. VIEW_EQUIPPED runs first when a style was chosen and hands over to
        // VIEW_LEAVING, which fades out and ends the page.
        case VIEW_EQUIPPED:
        case VIEW_LEAVING:
          if (mStep[2] < 2) {
            ++mStep[2];
          } else if (mStep[2] == 2) {
            if (mStep[1] == VIEW_EQUIPPED) {
              // Holds until the chosen style's picture is visible; the 30 frames set in
              // UpdateList() start counting from there.
              if (mPicture.shown != 0) mStep[2] = 3;
            } else if (Idle(mPicture.record)) {
              gFadeControl.FadeOut(0x80000000, 16);
              mExitTimer = 16.0f;
              mStep[2] = 3;
            }
          } else {
            mExitTimer -= 1.0f;
            // The test is for below zero, so a timer of 16 lasts 17 frames.
            if (mExitTimer < 0.0f) {
              if (mStep[1] == VIEW_EQUIPPED) {
                mStep[1] = VIEW_LEAVING;
                mStep[2] = 0;
              } else {
                mStep[0] = 2;
                mStep[1] = VIEW_LIST;
                mChoice = mPageResult;
                mResult = 1;
              }
            }
          }
          // The rows are still coloured, but the pulse angle is not advanced here, so the equipped
          // row keeps the brightness it had.
          ColourRows(true);
          break;
        default:
          KernelAssert(false, "false", kSource, 458);
          break;
      }
      break;
    case 2: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Runs after the view, so a wanted picture set in this frame already hides the old one before
  // the label is decided below.
  mPicture.Update();
  CModel* label = mLayout[LAYOUT_LABEL].GetModel();
  label->HideAllParts();
  // The label belongs to list pictures of the four styles with levels. Detail pictures start at
  // 330, outside the range, so it goes off by itself in the details.
  if (mPicture.shown != 0 && mPicture.loaded >= kListPicture && mPicture.loaded <= kLastListPicture && mCursor <= 3) {
    label->ShowPart(mLevel[mCursor]);
    FadeWithPicture(label, mPicture.alpha);
  }
  // Copies the row offsets before CalcRoot() works them into the roots; done later, the gauges
  // would trail their sliding rows by a frame.
  for (int p = 0; p < kPositions; ++p) mLayout[LAYOUT_GAUGE + p].mRoot.mTrans = mLayout[LAYOUT_ROW + p].mRoot.mTrans;
  for (CUIDLayout& layout : mLayout) layout.CalcRoot();
  CWorkTrans::RequestDraw(this);
}

// The angle takes the values 0, 3, up to 360 and then restarts, a cycle of 121 frames.
void CUIDStyleSelect::AdvancePulse() {
  mPulseAngle += 3.0f;
  if (mPulseAngle > 360.0f) mPulseAngle = 0.0f;
}

// Level and experience are read again from the customize data, not from mLevel, which may have
// been forced into range. mEquipped must be set beforehand.
void CUIDStyleSelect::WriteBack() {
  SPlayerStatus& record = mpCustom->mStatus;
  const int style = kStyleAt[mEquipped];
  record.style = style;
  record.styleLevel = mpCustom->GetStyleLevel(style);
  record.styleExp = mpCustom->GetStyleExp(style);
}

void CUIDStyleSelect::ShowGauge(int position) {
  ShowStyleGauge(mLayout[LAYOUT_GAUGE + position], mFill[position], mLevel[position], position >= 4);
}

// Colours the rows of the available styles and shows the equipped one's gauge. With listView false
// it does not show row parts again, so the rows hidden by the details stay hidden.
void CUIDStyleSelect::ColourRows(bool listView) {
  // The sine swings the grey from 96 to 256, capped at 255 to fit a byte; angle 0 gives 176.
  // Multiplying by 0x010101 below copies it into three colour channels.
  const uint32_t grey = static_cast<uint32_t>(std::min(std::floor((std::sin(mPulseAngle * kDegree) + 1.0f) * 0.5f * 160.0f + 96.0f), 255.0f));
  for (int p = 0; p < kPositions; ++p) {
    CModel* row = mLayout[LAYOUT_ROW + p].GetModel();
    if (mAvailable[p] == 0) continue;
    if (listView) {
      row->ShowPart(0);
      row->ShowPart(1);
    }
    HideAll(mLayout[LAYOUT_GAUGE + p]);
    if (p == mEquipped) {
      row->SetPartUvOffsetF(0, 0.0f, 0.75f);
      row->SetPartUvOffsetF(1, 0.0f, 0.15625f);
      row->SetPartLightColor(0, 0x80000000u | grey * 0x010101u);
      if (listView) row->SetPartColor(1, 0x80808080);
      // In the details the gauge is shown just when the row on screen is the equipped one, since
      // the other rows are hidden.
      if (listView || mCursor == mEquipped) ShowGauge(p);
    } else {
      row->SetPartUvOffsetF(0, 0.0f, 0.0f);
      row->SetPartUvOffsetF(1, 0.0f, 0.0f);
      row->SetPartColor(0, 0x80808080);
      row->SetPartColor(1, p == mCursor ? 0x80a0a0a0 : 0x80202020);
    }
  }
}

void CUIDStyleSelect::UpdateList() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  if ((pressed & (UID_PAD_UP | UID_PAD_DOWN)) != 0) {
    const int step = (pressed & UID_PAD_UP) != 0 ? -1 : 1;
    int position = mCursor;
    // Skips closed styles and wraps round. With 4 and 5 closed, down from 3 tries 4 and 5 and
    // stops at 0. Six steps lead back to the start, so the loop ends even if nothing else is open.
    for (int i = 0; i < kPositions; ++i) {
      position = (position + step + kPositions) % kPositions;
      if (mAvailable[position] != 0) break;
    }
    mCursor = position;
    UidPlaySe(UID_SE_CURSOR);
  }
  if (UidIsCancel(pressed) || (pressed & (kPadL2 | kPadR2)) != 0) {
    UidPlaySe(UID_SE_CANCEL);
    // Result 2 is cancel, 3 is L2 and 4 is R2. Cancel wins over the shoulder buttons, and L2 over
    // R2 if both are pressed.
    mPageResult = UidIsCancel(pressed) ? 2 : (pressed & kPadL2) != 0 ? 3 : 4;
    mStep[1] = VIEW_LEAVING;
    mStep[2] = 0;
    // Needed on cancel too: a style equipped in the details has so far changed mEquipped alone.
    WriteBack();
  } else if ((pressed & gPadThirdMask) != 0) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[1] = VIEW_DETAILS;
    mStep[2] = 0;
  } else if (UidIsDecide(pressed)) {
    UidPlaySe(25);
    mPageResult = 2;
    // Must come before WriteBack(), which saves the style at mEquipped.
    mEquipped = mCursor;
    mExitTimer = 30.0f;
    mStep[1] = VIEW_EQUIPPED;
    mStep[2] = 0;
    WriteBack();
  }
  mPicture.wanted = kListPicture + mCursor;
  AdvancePulse();
  ColourRows(true);
  ShowAll(mLayout[LAYOUT_BACK]);
  HideAll(mLayout[LAYOUT_MOVES_2]);
  HideAll(mLayout[LAYOUT_MOVES_1]);
  UidDrawMessage(kListGuide, 50, UidBottomLineY(), 16);
}

// Positions 1 and 2 choose by move and by that move's own page: position 1, move 2, page 1 gives
// 348. The zero rows of kDetailPicture are therefore not reached.
int CUIDStyleSelect::GetDetailPicture() const {
  const int p = mCursor;
  if (p == 1 || p == 2) return kMovePicture[p - 1][mMove[p - 1]][mMovePage[p - 1][mMove[p - 1]]];
  return kDetailPicture[p][std::clamp(mPage[p], 0, 2)];
}

// Pages run from 0 to level and wrap: at level 2, left from 0 goes to 2 and right from 2 goes to
// 0. The pressed arrow is lit for 30 frames and the other goes dark. Callers skip this at level 0,
// where there is one page.
void CUIDStyleSelect::StepPage(int* page, int level, uint16_t pressed) {
  const int before = *page;
  if ((pressed & UID_PAD_LEFT) != 0) {
    *page = *page <= 0 ? level : *page - 1;
    mArrowTimer[0] = 30.0f;
    mArrowTimer[1] = 0.0f;
  } else if ((pressed & UID_PAD_RIGHT) != 0) {
    *page = *page >= level ? 0 : *page + 1;
    mArrowTimer[0] = 0.0f;
    mArrowTimer[1] = 30.0f;
  }
  if (*page != before) UidPlaySe(UID_SE_CURSOR);
}

// The two arrows (parts firstPart, firstPart + 1) lit while their timers run.
void CUIDStyleSelect::ShowArrows(int firstPart, int level, int page) {
  CModel* pages = mLayout[LAYOUT_PAGES].GetModel();
  if (level != 0) {
    pages->ShowPart(firstPart);
    pages->ShowPart(firstPart + 1);
    // The page mark follows the two arrows: firstPart 10 and page 1 show part 13.
    pages->ShowPart(firstPart + 2 + page);
    for (int a = 0; a < 2; ++a) {
      pages->SetPartColor(firstPart + a, mArrowTimer[a] > 0.0f ? 0xffffffff : 0x80808080);
      if (mArrowTimer[a] > 0.0f) mArrowTimer[a] -= 1.0f;
    }
  }
  pages->ShowPart(30 + level);
}

void CUIDStyleSelect::DetailsPages(int position, uint16_t pressed) {
  const int level = mLevel[position];
  CModel* pages = mLayout[LAYOUT_PAGES].GetModel();
  if (position == 0 || position == 3) {
    if (level != 0) StepPage(&mPage[position], level, pressed);
    pages->HideAllParts();
    ShowArrows(25, level, mPage[position]);
  } else {
    // Two indices move together here: mMove counts through all five moves, while mRowCursor counts
    // the rows on screen, which hold owned moves without gaps. With moves 0 and 2 owned, one step
    // down takes mMove from 0 to 2 and mRowCursor from 0 to 1.
    const int list = position - 1;
    CUIDLayout& moves = mLayout[position == 1 ? LAYOUT_MOVES_1 : LAYOUT_MOVES_2];
    if (level != 0) StepPage(&mMovePage[list][mMove[list]], level, pressed);
    // The count check also protects the remainder below from a division by zero when no weapon of
    // this list is owned.
    if ((pressed & (UID_PAD_UP | UID_PAD_DOWN)) != 0 && mMoveCount[list] > 0) {
      const int step = (pressed & UID_PAD_UP) != 0 ? -1 : 1;
      const int before = mMove[list];
      int move = before;
      for (int i = 0; i < 5; ++i) {
        move = (move + step + 5) % 5;
        if (mMoveFlag[list][move] != 0) break;
      }
      mMove[list] = move;
      mRowCursor = (mRowCursor + step + mMoveCount[list]) % mMoveCount[list];
      mArrowTimer[0] = mArrowTimer[1] = 0.0f;
      if (move != before) UidPlaySe(UID_SE_CURSOR);
    }
    for (int k = 0; k < 5; ++k) moves.GetModel()->SetPartColor(k, k == mRowCursor ? 0x80808080 : 0x40404040);
    pages->HideAllParts();
    const int r = mRowCursor;
    // Part colours persist, so an arrow lit on the row just left is dimmed here before
    // ShowArrows() colours the current row's pair.
    if (level != 0) {
      for (int k = 0; k < 5; ++k) {
        pages->SetPartColor(5 * k, 0x80808080);
        pages->SetPartColor(5 * k + 1, 0x80808080);
      }
    }
    ShowArrows(5 * r, level, mMovePage[list][mMove[list]]);
  }
  ShowAll(mLayout[LAYOUT_DETAIL_GAUGE]);
  CModel* gauge = mLayout[LAYOUT_DETAIL_GAUGE].GetModel();
  // Scales the bar's joint along x by the fill, so 0.3 draws it at three tenths. A model without a
  // second joint is left alone.
  if (gauge->GetJointNum() > 1) gauge->GetJoints()[1].local.m[0][0] = mFill[position];
  gauge->SetPartColor(1, kDetailColour[position]);
  DrawStyleExpText(mExp[position], mNeed[position], 145, 83);
}

// Opens the details of the style under the cursor, runs them and folds them away. Steps 0 to 2
// reset and slide the row to its place, 3 brings in the move list, 4 takes input, and 5 to 7 slide
// the row back and restore the list.
void CUIDStyleSelect::UpdateDetails() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  AdvancePulse();
  CUIDLayout& row = mLayout[LAYOUT_ROW + mCursor];
  switch (mStep[2]) {
    case 0:
      for (int& page : mPage) page = 0;
      for (auto& pages : mMovePage) for (int& page : pages) page = 0;
      mMove[0] = mMove[1] = 0;
      // Starts on the first owned move, which is row 0 on screen. With a count above zero a set
      // flag exists, so the search stops inside the array.
      for (int list = 0; list < 2; ++list) {
        while (mMoveCount[list] > 0 && mMoveFlag[list][mMove[list]] == 0) ++mMove[list];
      }
      mRowCursor = 0;
      mArrowTimer[0] = mArrowTimer[1] = 0.0f;
      mPicture.wanted = GetDetailPicture();
      mStep[2] = 1;
      [[fallthrough]];
    case 1:
      for (int p = 0; p < kPositions; ++p) HideAll(mLayout[LAYOUT_ROW + p]);
      HideAll(mLayout[LAYOUT_LABEL]);
      HideAll(mLayout[LAYOUT_MOVES_2]);
      HideAll(mLayout[LAYOUT_MOVES_1]);
      for (int part = 0; part < 3; ++part) row.GetModel()->ShowPart(part);
      mSlide = 0.0f;
      mStep[2] = 2;
      [[fallthrough]];
    case 2:
      mSlide += 1.0f;
      // Ten frames move the row by tenths of its offset; the eleventh sets the exact end. For
      // position 3, x is about -18.6 on the fifth frame.
      if (mSlide > kSlideFrames) {
        row.mRoot.mTrans.x = kRowOffset[mCursor][0];
        row.mRoot.mTrans.y = kRowOffset[mCursor][1];
        mSlide = 0.0f;
        mStep[2] = 3;
      } else {
        row.mRoot.mTrans.x = kRowOffset[mCursor][0] * mSlide * 0.1f;
        row.mRoot.mTrans.y = kRowOffset[mCursor][1] * mSlide * 0.1f;
      }
      break;
    case 3: {
      if (mCursor != 1 && mCursor != 2) {
        mStep[2] = 4;
        break;
      }
      const int list = mCursor - 1;
      CUIDLayout& moves = mLayout[mCursor == 1 ? LAYOUT_MOVES_1 : LAYOUT_MOVES_2];
      mSlide += 1.0f;
      if (mSlide > kSlideFrames) {
        moves.mRoot.mTrans.x = 0.0f;
        mSlide = 0.0f;
        mStep[2] = 4;
      } else {
        // The list slides in from x = -90 on the first frame to 0 on the tenth.
        moves.mRoot.mTrans.x = mSlide * 10.0f - 100.0f;
      }
      CModel* model = moves.GetModel();
      int shown = 0;
      for (int i = 0; i < 5; ++i) {
        if (mMoveFlag[list][i] == 0) continue;
        // Owned moves fill the parts from 0 without gaps, and the V offset gives each part the
        // name of its move. DetailsPages() relies on this packing for mRowCursor.
        model->ShowPart(shown);
        model->SetUvOffsetF(shown, mCursor == 1 ? 7 : 6, 0.0f, kMoveNameV[i]);
        ++shown;
      }
      for (int k = 0; k < 5; ++k) model->SetPartColor(k, 0x40404040);
      model->SetPartColor(0, 0x80808080);
      break;
    }
    case 4:
      // Runs before the cancel check, because it shows parts that cancel must then hide in the
      // same frame.
      if (mCursor <= 3) DetailsPages(mCursor, pressed);
      if (UidIsDecide(pressed)) {
        UidPlaySe(UID_SE_DECIDE);
        // Equips without leaving the details; the status is written when the list is left.
        mEquipped = mCursor;
      } else if (UidIsCancel(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mSlide = 0.0f;
        for (int i = LAYOUT_MOVES_2; i <= LAYOUT_DETAIL_GAUGE; ++i) HideAll(mLayout[i]);
        mStep[2] = 5;
        break;
      }
      mPicture.wanted = GetDetailPicture();
      break;
    case 5:
      mSlide += 1.0f;
      if (mSlide > kSlideFrames) {
        row.mRoot.mTrans.x = 0.0f;
        row.mRoot.mTrans.y = 0.0f;
        mSlide = 0.0f;
        mRowAlpha = 0;
        // The other rows are made transparent while still hidden, so that step 6 can show them and
        // fade them in.
        for (int p = 0; p < kPositions; ++p) {
          if (p != mCursor) mLayout[LAYOUT_ROW + p].GetModel()->SetAlpha(0, 1);
        }
        mStep[2] = 6;
      } else {
        row.mRoot.mTrans.x = kRowOffset[mCursor][0] - kRowOffset[mCursor][0] * mSlide * 0.1f;
        row.mRoot.mTrans.y = kRowOffset[mCursor][1] - kRowOffset[mCursor][1] * mSlide * 0.1f;
      }
      break;
    case 6:
      mRowAlpha = std::min(mRowAlpha + 8, 128);
      mSlide += 1.0f;
      for (int p = 0; p < kPositions; ++p) {
        if (p == mCursor || mAvailable[p] == 0) continue;
        CUIDLayout& other = mLayout[LAYOUT_ROW + p];
        for (int part = 0; part < 3; ++part) other.GetModel()->ShowPart(part);
        // The remaining rows come in from the left while their alpha rises by 8 a frame. Step 7
        // then puts the offsets back to zero.
        other.mRoot.mTrans.x = mSlide * 10.0f - 100.0f;
        other.SetPartsAlphaValue(mRowAlpha);
      }
      if (mSlide > kSlideFrames) {
        for (int p = 0; p < kPositions; ++p) {
          if (p != mCursor) mLayout[LAYOUT_ROW + p].GetModel()->ResetAlpha();
        }
        mStep[2] = 7;
      }
      break;
    case 7:
      mStep[1] = VIEW_LIST;
      mStep[2] = 0;
      for (int p = 0; p < kPositions; ++p) {
        mLayout[LAYOUT_ROW + p].mRoot.mTrans.x = 0.0f;
        mLayout[LAYOUT_ROW + p].mRoot.mTrans.y = 0.0f;
      }
      mPicture.wanted = kListPicture + mEquipped;
      break;
    default:
      KernelAssert(false, "false", kSource, 1490);
      break;
  }
  ColourRows(false);
  ShowAll(mLayout[LAYOUT_BACK]);
  UidDrawMessage(kDetailGuide, 50, UidBottomLineY(), 16);
}

// Shows an explanation over the page before the list starts. The list's rows and back are still
// hidden from Setup(), but the equipped style's picture already loads meanwhile.
void CUIDStyleSelect::UpdateFirstVisit() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  switch (mStep[2]) {
    case 0:
      mpExplanationFile = gLoadCtrl.LoadFileById(kExplanationFile, 0, LANGUAGE_CURRENT);
      // Fader 0 holds the player's music volume: halved under the explanation, then given back.
      for (int i = 0; i < CCriAdx::STREAM_COUNT; ++i) gCriAdx.GetStream(i).GetFader(0).FadeTo(30, GetMusicVolume() / 2);
      mStep[2] = 1;
      break;
    case 1:
      if (mpExplanationFile != nullptr && !Idle(mpExplanationFile)) break;
      mExplanation.ResetRoot();
      mExplanation.CalcRoot();
      mExplanation.mDraw.SetTexMode(DRAW_TEX_OWN);
      // Without a file or model the explanation is skipped: step 5 cleans up and opens the list.
      if (mpExplanationFile == nullptr || !mExplanation.SetModel(mpExplanationFile, 1, 0, 0xFF)) {
        mStep[2] = 5;
        break;
      }
      mExplanation.SetFrontLevel(0);
      mExplanation.GetModel()->ShowAllParts();
      mExplanationAlpha = 0;
      mExplanation.GetModel()->SetAlpha(0, 1);
      mExplanationShown = 1;
      UidPlaySe(16, 64);
      mStep[2] = 2;
      break;
    case 2:
      mExplanationAlpha = std::min(mExplanationAlpha + 4, 127);
      mExplanation.GetModel()->SetAlpha(mExplanationAlpha, 1);
      // Reached after 32 frames; keys are not looked at before step 3, so an early press does not
      // close the explanation.
      if (mExplanationAlpha >= 127) mStep[2] = 3;
      break;
    case 3:
      // Dropped: an explanation: the page waits for the keys, not for the window.
      (void)gMessage.Start(kExplanationMessage);
      if (UidIsDecide(pressed) || UidIsCancel(pressed)) {
        UidPlaySe(17, 64);
        UidCloseMessage();
        for (int i = 0; i < CCriAdx::STREAM_COUNT; ++i) gCriAdx.GetStream(i).GetFader(0).FadeTo(30, GetMusicVolume());
        mStep[2] = 4;
      }
      break;
    case 4:
      mExplanationAlpha = std::max(mExplanationAlpha - 4, 0);
      mExplanation.GetModel()->SetAlpha(mExplanationAlpha, 1);
      if (mExplanationAlpha == 0) {
        mExplanation.GetModel()->ResetAlpha();
        mStep[2] = 5;
      }
      break;
    case 5:
      // Also reached when the set-up failed, hence the null check on the file. The model goes
      // before the file it was made from.
      mExplanation.Release();
      mExplanationShown = 0;
      if (mpExplanationFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpExplanationFile);
      mpExplanationFile = nullptr;
      mStep[1] = VIEW_LIST;
      mStep[2] = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CUIDStyleSelect::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  // The flag is set once the model exists, so nothing is drawn while the file is still loading.
  if (mStep[1] == VIEW_FIRST_VISIT && mExplanationShown != 0) mExplanation.Draw();
  mPicture.Draw();
}

// Can run at any step: the explanation file is still held here if the page ends during the first
// visit, and null otherwise.
void CUIDStyleSelect::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPicture.Release();
  mExplanation.Release();
  if (mpExplanationFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpExplanationFile);
  mpExplanationFile = nullptr;
}
