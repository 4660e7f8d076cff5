/*
 * Drives a scrolling list of picture sets and movies, and a viewer with a full-size zoom for the
 * pictures. mStep[0] selects the list, viewer, zoom or closing step and mStep[1] the stage within
 * it, with screen fades between the stages. The viewer and the zoom share RunPicture, a separate
 * state machine that loads, fades and releases one picture at a time, steered by mPictureWanted,
 * mSuspended, mScale and mZoom. Choosing a movie or backing out of the list stores mAnswer, which
 * becomes mResult once no file is loading.
 */
#include "game/ui/front/CUIDGallery.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDGallery";
constexpr uint32_t kBlack = 0x80000000;
constexpr uint32_t kLit = 0x80808080;
constexpr uint32_t kDim = 0x80404040;
constexpr int kFrontLevel[CUIDGallery::kLayouts] = {1, 3, 4};
constexpr int kLockedPicture = 7196;
constexpr int kClosedName = 20001;
constexpr int kCounterMessage = 20000;
constexpr int kListGuide = 12550;
constexpr int kViewerGuide = 12557;
constexpr int kZoomGuide = 12552;
constexpr int kClosedSound = 19;
// Highest picture index the cursor may reach, matching the largest set, which has 30 pictures. A
// larger set needs this raised too.
constexpr int kMaxPicture = 29;
constexpr uint16_t kL1 = 0x4;
constexpr uint16_t kR1 = 0x8;
constexpr int kAlphaFull = 64;
constexpr int kAlphaStep = 16;

enum : uint8_t { STEP_SETUP = 0, STEP_LIST = 1, STEP_VIEWER = 2, STEP_ZOOM = 3, STEP_CLOSING = 4, STEP_DONE = 5 };

struct SCategory {
  int set;    // the picture set, -1 for a movie
  int flag;   // the movie's progress flag
  int name;
  int iconPart;
  int icon;
  int movie;
};
constexpr SCategory kCategoryTable[CUIDGallery::kCategories] = {
    {0, -1, 20100, 0, 0, -1}, {2, -1, 20101, 0, 1, -1}, {3, -1, 20102, 0, 2, -1}, {1, -1, 20103, 0, 3, -1},
    {-1, 25, 20104, 0, 4, 13}, {-1, 24, 20105, 0, 5, 12}, {-1, 27, 20106, 0, 6, 15}, {-1, 26, 20107, 0, 7, 14},
    {-1, 28, 20108, 2, 0, 16}, {-1, 29, 20109, 2, 1, 1},
};

struct SPictureSet {
  int count;
  int firstFlag;
  int firstFile;  // -1: the files of kSetTwoFiles
};
// Picture p of a set has flag firstFlag + p and file firstFile + p, so the last picture of set 0
// has flag 77 and file 7169. The sets with a first file fill 7140 to 7195 without gaps, and
// kLockedPicture follows them. kSetTwoFiles needs one file for each picture counted in set 2.
constexpr SPictureSet kSets[4] = {{30, 48, 7140}, {16, 32, 7170}, {15, 91, -1}, {10, 80, 7186}};
constexpr int kSetTwoFiles[15] = {3800, 3802, 3808, 3823, 3814, 3829, 3831, 3804, 3810, 3825, 3816, 3806, 3812, 3827, 3818};

bool Idle(const SLoadOne* record) { return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED; }

// Null for a movie category as well as for an index out of range; callers use it to tell picture
// sets from movies.
const SPictureSet* SetOf(int category) {
  if (category < 0 || category >= CUIDGallery::kCategories || kCategoryTable[category].set < 0) return nullptr;
  return &kSets[kCategoryTable[category].set];
}

}  // namespace

CUIDGallery* CUIDGallery::Create(SLoadOne* file, int32_t previousChoice) {
  CWorkPull pull;
  CUIDGallery* screen = pull.Start<CUIDGallery>(UID_WORK_LIST, file, previousChoice);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

// The position packs the category in the upper 16 bits and the list row in the lower 16, so
// 0x00050002 is category 5 on row 2. The unsigned shift turns a negative position into a large
// category, which is clamped: -1 gives the last category on the last row.
CUIDGallery::CUIDGallery(SLoadOne* file, int32_t position) : mpFile(file), mStartPosition(position) {
  int category = static_cast<int>(static_cast<uint32_t>(position) >> 16);
  int row = position & 0xFFFF;
  if (category >= kCategories) category = kCategories - 1;
  if (row >= kListRows) row = kListRows - 1;
  // The rows always show categories 0 to 9: the cursor's row lies within 0..4 of its category.
  if (row > category) row = category;
  // Keeps the first shown category, mChoice[0] - mChoice[1], low enough for all rows to be filled.
  // MoveList relies on this and preserves it.
  if (category - row > kCategories - kListRows) row = category - (kCategories - kListRows);
  mChoice[0] = static_cast<int16_t>(category);
  mChoice[1] = static_cast<int16_t>(row);
}

// A picture set opens as soon as one of its pictures is unlocked; a movie depends on its single
// flag.
bool CUIDGallery::IsCategoryOpen(int category) {
  if (category < 0 || category >= kCategories) return false;
  if (const SPictureSet* set = SetOf(category)) {
    for (int p = 0; p < set->count; ++p) {
      if (UidProgressFlag(set->firstFlag + p)) return true;
    }
    return false;
  }
  return UidProgressFlag(kCategoryTable[category].flag);
}

int CUIDGallery::PictureCount(int category) {
  const SPictureSet* set = SetOf(category);
  return set != nullptr ? set->count : -1;
}

// Gives -1 for a movie or a picture out of range, and the shared locked picture while the flag is
// clear. With their flags set, picture 3 of category 2 (set 3, flag 83) is file 7189 and picture 2
// of category 1 (set 2, flag 93) is file 3808.
int CUIDGallery::PictureFile(int category, int picture) {
  const SPictureSet* set = SetOf(category);
  if (set == nullptr || picture < 0 || picture >= set->count) return -1;
  if (!UidProgressFlag(set->firstFlag + picture)) return kLockedPicture;
  return set->firstFile >= 0 ? set->firstFile + picture : kSetTwoFiles[picture];
}

bool CUIDGallery::SetUp() {
  for (int k = 0; k < kLayouts; ++k) {
    mLayout[k].ResetRoot();
    mLayout[k].CalcRoot();
    if (!mLayout[k].SetModel(mpFile, 2 * k, 2 * k + 1, 255)) return false;
    mLayout[k].SetFrontLevel(kFrontLevel[k]);
  }
  for (int i = 0; i < kListRows; ++i) {
    mRows[i].ResetRoot();
    // The translation is set before CalcRoot so that the root is computed with it. Rows are 25
    // units apart: row 2 sits at -50.
    mRows[i].mRoot.SetTrans(0.0f, -25.0f * static_cast<float>(i), 0.0f);
    mRows[i].CalcRoot();
    // All rows are built from the same pair of file items, 6 and 7; Rows() makes them differ by
    // part, offset and colour.
    if (!mRows[i].SetModel(mpFile, 6, 7, 255)) return false;
    mRows[i].SetFrontLevel(1);
  }
  return true;
}

// Called for a failed setup and when RunPicture returns false. mFailed stops later Move and Draw
// calls, while OnExit still releases the layouts and the picture.
void CUIDGallery::Fail(int line) {
  // The owner still gets an answer: back.
  KernelAssert(false, "false", kSource, line);
  mFailed = 1;
  mResult = 2;
  mStep[0] = STEP_DONE;
}

void CUIDGallery::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(__LINE__);
        return;
      }
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      // The list starts in the same frame as the setup, so its header and rows are set before the
      // first draw.
      List();
      break;
    case STEP_LIST:
      List();
      break;
    case STEP_VIEWER:
      Viewer();
      break;
    case STEP_ZOOM:
      ZoomView();
      break;
    case STEP_CLOSING:
      if (Idle(mpPictureFile)) {
        mStep[0] = STEP_DONE;
        mResult = mAnswer;
      }
      break;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Viewer and ZoomView can fail during the switch above; nothing may be drawn for the screen
  // after that.
  if (mFailed != 0) return;
  if (mShowName == 1 && mZoom == 0) {
    const int category = mChoice[0];
    const int name = IsCategoryOpen(category) ? kCategoryTable[category].name : kClosedName;
    gMessage.DrawMessage(name, 80, 160, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
  }
  if (mGuide >= 0) UidDrawGuideLine(mGuide);
  CWorkTrans::RequestDraw(this);
}

// Stages: 0 prepare and fade in, 1 wait for the fade, 2 take input, 3 wait for the fade to black
// and enter the viewer. Stage 0 also runs on return from the viewer, so the picture cursor starts
// again at 0 each time.
void CUIDGallery::List() {
  switch (mStep[1]) {
    case 0:
      mGuide = kListGuide;
      mShowName = 1;
      mPictureCursor = 0;
      Header(true);
      Rows(true);
      gFadeControl.FadeIn(kBlack, 16);
      mStep[1] = 1;
      break;
    case 1:
      if (gFadeControl.IsEnd() == 0) break;
      gFadeControl.Reset();
      mStep[1] = 2;
      break;
    case 2:
      Header(true);
      Rows(true);
      MoveList();
      break;
    case 3:
      if (gFadeControl.IsEnd() == 0) break;
      mStep[0] = STEP_VIEWER;
      mStep[1] = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CUIDGallery::MoveList() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  const int category = mChoice[0];
  if (UidIsDecide(pressed)) {
    if (!IsCategoryOpen(category)) {
      UidPlaySe(kClosedSound);
      return;
    }
    UidPlaySe(UID_SE_DECIDE);
    // A picture set stays inside this screen and fades over to the viewer. A movie ends the screen
    // with answer 1, with mMovie telling which one to play.
    if (SetOf(category) != nullptr) {
      gFadeControl.FadeOut(kBlack, 16);
      mStep[1] = 3;
    } else {
      mMovie = kCategoryTable[category].movie;
      mAnswer = 1;
      mStep[0] = STEP_CLOSING;
    }
    return;
  }
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mAnswer = 2;
    mStep[0] = STEP_CLOSING;
    return;
  }
  if (moved & UID_PAD_DOWN) {
    if (mChoice[0] < kCategories - 1) {
      ++mChoice[0];
      UidPlaySe(UID_SE_CURSOR);
      mDownFlash = 4;
    }
    // The row moves until it reaches the bottom, after which only the category grows and the list
    // scrolls. On the last category the row is already the last one, by the constructor's rule, so
    // this cannot move the row alone. Up mirrors this at the top.
    if (mChoice[1] < kListRows - 1) ++mChoice[1];
  } else if (moved & UID_PAD_UP) {
    if (mChoice[0] > 0) {
      --mChoice[0];
      UidPlaySe(UID_SE_CURSOR);
      mUpFlash = 4;
    }
    if (mChoice[1] > 0) --mChoice[1];
  }
}

// Stages: 0 prepare and fade in, 1 wait, 2 take input, 3 suspend the picture, 4 wait until it is
// gone, 5 fade to black and return to the list. The picture machine runs in all of them, so
// loading already begins during the fade in.
void CUIDGallery::Viewer() {
  switch (mStep[1]) {
    case 0:
      Header(false);
      Rows(false);
      mSuspended = 0;
      mPictureWanted = 1;
      mShowName = 0;
      mGuide = kViewerGuide;
      gFadeControl.FadeIn(kBlack, 16);
      mStep[1] = 1;
      break;
    case 1:
      if (gFadeControl.IsEnd() == 0) break;
      gFadeControl.Reset();
      mStep[1] = 2;
      break;
    case 2:
      MoveViewer();
      break;
    case 3:
      mSuspended = 1;
      mStep[1] = 4;
      break;
    case 4:
      // State 5 while suspended means the picture has faded out, its model is released and no new
      // load can start. Leaving sooner would stop RunPicture halfway, since the list does not call
      // it.
      if (mPictureState == 5 && mSuspended != 0) {
        gFadeControl.FadeOut(kBlack, 16);
        mStep[1] = 5;
      }
      break;
    case 5:
      if (gFadeControl.IsEnd() == 0) break;
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // The step may just have changed to the list or the zoom; the counter and the picture then skip
  // this frame.
  if (mStep[0] != STEP_VIEWER) return;
  Counter();
  if (!RunPicture()) Fail(__LINE__);
}

void CUIDGallery::MoveViewer() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  // While L1 or R1 is held no picture is requested, so paging quickly loads only the one the
  // player stops on.
  if ((CPad::GetOnWithStick(0) & (kL1 | kR1)) != 0) {
    mPictureWanted = 0;
  } else if ((mPictureCursor != mLoadedPicture || mPictureShown == 0) && mPictureWanted == 0) {
    mPictureWanted = 1;
  }
  if (UidIsDecide(pressed)) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_ZOOM;
    mStep[1] = 0;
    return;
  }
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mStep[1] = 3;
    return;
  }
  const int last = PictureCount(mChoice[0]) - 1;
  if (moved & kR1) {
    UidPlaySe(UID_SE_CURSOR);
    // The cursor stops at both ends of the set instead of wrapping, although the cursor sound
    // plays there too.
    if (mPictureCursor < kMaxPicture && mPictureCursor < last) ++mPictureCursor;
  } else if (moved & kL1) {
    UidPlaySe(UID_SE_CURSOR);
    if (mPictureCursor > 0) --mPictureCursor;
  }
}

// Stages: 0 fade to black, 1 wait for the right picture, 2 switch to full size and fade in, 3
// wait, 4 take input, 5 return to the viewer. The picture is settled behind the black screen, so
// the change of scale is not seen.
void CUIDGallery::ZoomView() {
  switch (mStep[1]) {
    case 0:
      mGuide = kZoomGuide;
      gFadeControl.FadeOut(kBlack, 4);
      mStep[1] = 1;
      break;
    case 1:
      // Looks only at a settled picture machine. If the cursor had moved on before the zoom, the
      // picture held is not the one under the cursor, so that one is requested and this stage
      // waits again.
      if ((mPictureState == 0 || mPictureState == 5) && mPictureWanted == 0) {
        // A picture whose file could not be requested is not asked for again: the zoom shows
        // nothing, as the viewer does, and still takes the button that leaves it.
        if (mLoadedPicture == mPictureCursor && (mPictureShown != 0 || mpPictureFile == nullptr)) {
          mStep[1] = 2;
        } else {
          mPictureWanted = 1;
        }
      }
      break;
    case 2:
      if (gFadeControl.IsEnd() == 0) break;
      mZoom = 1;
      // RunPicture applies mScale to the root on each resting frame, so the size changes without
      // reloading the model.
      mScale = 1.0f;
      gFadeControl.FadeIn(kBlack, 16);
      mStep[1] = 3;
      break;
    case 3:
      if (gFadeControl.IsEnd() != 0) mStep[1] = 4;
      break;
    case 4: {
      const uint16_t pressed = CPad::GetTrgWithStick(0);
      if (UidIsDecide(pressed) || UidIsCancel(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 5;
      } else {
        // The guide line disappears while a button of gPadThirdMask is held, leaving the picture
        // uncovered; -1 means no guide in Move.
        mGuide = (CPad::GetOn(0) & gPadThirdMask) != 0 ? -1 : kZoomGuide;
      }
      break;
    }
    case 5:
      mZoom = 0;
      mScale = 0.5f;
      mGuide = kViewerGuide;
      mStep[0] = STEP_VIEWER;
      // Returns to the viewer's input stage, not stage 0, so the picture and the cursor are kept
      // and no new fade starts.
      mStep[1] = 2;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (!RunPicture()) Fail(__LINE__);
}

void CUIDGallery::Header(bool list) {
  CModel* icon = mLayout[0].GetModel();
  CModel* frame = mLayout[1].GetModel();
  if (list) {
    for (int part : {0, 1, 2}) frame->ShowPart(part);
    // The offset switches between two images of the part, 0 while its flash runs and 512
    // otherwise. The flashes count down here, one per call, so the 4 set by MoveList lasts four
    // list frames.
    frame->SetPartUvOffset(2, mDownFlash > 0 ? 0 : 512, 0);
    frame->SetPartUvOffset(1, mUpFlash > 0 ? 0 : 512, 0);
    if (mDownFlash > 0) --mDownFlash;
    if (mUpFlash > 0) --mUpFlash;
    for (int part : {1, 2, 3}) icon->HidePart(part);
    return;
  }
  const int category = mChoice[0];
  for (int part : {1, 2, 3}) icon->HidePart(part);
  if (category > 7) {
    icon->ShowPart(3);
    icon->SetPartUvOffset(3, 0, (category - 8) * 512);
  } else {
    icon->ShowPart(2);
    // The icon images are 512 units apart, so category 2 uses offset 1024.
    icon->SetPartUvOffset(2, 0, category * 512);
  }
  for (int part : {0, 1, 2}) frame->HidePart(part);
}

void CUIDGallery::Rows(bool list) {
  for (int i = 0; i < kListRows; ++i) {
    CModel* row = mRows[i].GetModel();
    for (int part : {0, 1, 2}) row->HidePart(part);
    if (!list) continue;
    // The cursor's category minus its row is the category of the top row: category 5 on row 2 puts
    // category 3 at the top.
    const int category = mChoice[0] - mChoice[1] + i;
    if (category < 0 || category >= kCategories) continue;
    // Part 1 stands for a closed category and is used without an offset. An open one replaces it
    // with the part and image from its table entry.
    int part = 1;
    if (IsCategoryOpen(category)) {
      part = kCategoryTable[category].iconPart;
      row->SetPartUvOffset(part, 0, kCategoryTable[category].icon * 512);
    }
    row->ShowPart(part);
    row->SetPartColor(part, i == mChoice[1] ? kLit : kDim);
  }
}

void CUIDGallery::Counter() {
  gMessage.SetNumber(0, mPictureCursor + 1);
  gMessage.SetNumber(1, PictureCount(mChoice[0]));
  gMessage.DrawMessage(kCounterMessage, 408, 42, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
  if (ShowsPreviousMark()) gMessage.DrawMessage(12545, 24, 32, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
  if (ShowsNextMark()) gMessage.DrawMessage(12546, 448, 32, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
}

// States: 0 at rest, 1 fade out, 2 and 3 wait, 4 release, 5 request the file, 6 wait for it and
// build the model, 7 fade in. False means that the model could not be built or the state is
// unknown.
bool CUIDGallery::RunPicture() {
  switch (mPictureState) {
    case 0:
      if (mSuspended == 0 && mPictureWanted == 0) {
        mPicture.mRoot.SetScale(mScale, mScale, 0.0f);
        mPicture.CalcRoot();
      } else if (mPictureWanted != 0 && mSuspended == 0 && mLoadedPicture == mPictureCursor && mPictureShown != 0) {
        // The wanted picture is already on show, so the request is simply met. Past this test, a
        // shown picture has to fade out first, either for a new one or because the viewer is being
        // left.
        mPictureWanted = 0;
      } else if (mPictureShown != 0) {
        mPictureAlpha = kAlphaFull;
        mPictureState = 1;
      } else {
        mPictureState = 5;
      }
      break;
    case 1:
      if (mPicture.FadeOutStep(&mPictureAlpha, kAlphaStep)) {
        mPictureShown = 0;
        mPictureState = 2;
      }
      break;
    case 2:
    case 3:
      ++mPictureState;
      break;
    case 4:
      mPicture.Release();
      mPictureState = 5;
      break;
    case 5: {
      // Suspension holds the machine here, which is the condition the viewer waits for before
      // fading to the list.
      if (mPictureWanted == 0 || mSuspended != 0 || !Idle(mpPictureFile)) break;
      // Noted before the load is tried, so ZoomView can tell a failed request for this picture
      // from one not yet made.
      mLoadedPicture = mPictureCursor;
      if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
      mpPictureFile = gLoadCtrl.LoadFileById(PictureFile(mChoice[0], mPictureCursor), 0, LANGUAGE_CURRENT);
      if (mpPictureFile == nullptr) {
        mPictureWanted = 0;
        break;
      }
      mPictureState = 6;
      break;
    }
    case 6:
      if (!Idle(mpPictureFile)) break;
      // The request was dropped while loading, so the picture is not built. State 5 releases the
      // file when it next requests one.
      if (mPictureWanted == 0) {
        mPictureState = 5;
        break;
      }
      mPicture.Release();
      mPicture.ResetRoot();
      if (!mPicture.SetModel(mpPictureFile, 0, 1, 255)) return false;
      mPicture.SetFrontLevel(0);
      // The scale must be set before CalcRoot, or the new picture would first appear with the
      // root's reset size.
      mPicture.mRoot.SetScale(mScale, mScale, 0.0f);
      mPicture.CalcRoot();
      mPictureShown = 1;
      if (mZoom != 0) {
        mPicture.mDraw.ResetAlpha();
        mPictureWanted = 0;
        mPictureState = 0;
      } else {
        mPictureAlpha = 0;
        mPicture.mDraw.SetAlpha(0, 1);
        mPictureState = 7;
      }
      break;
    case 7:
      if (mPicture.FadeInStep(&mPictureAlpha, kAlphaStep, kAlphaFull)) {
        mPictureWanted = 0;
        mPictureState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return false;
  }
  return true;
}

void CUIDGallery::Draw() {
  if (mFailed != 0) return;
  // Zoomed, only the picture is drawn; the layouts and rows stay loaded for the return to the
  // viewer.
  if (mZoom == 0) {
    for (CUIDLayout& layout : mLayout) layout.Draw();
    for (CUIDLayout& row : mRows) row.Draw();
  }
  if (mPictureShown != 0) mPicture.Draw();
}

// Drops the picture's record and all models, and leaves the file given to Create to its owner.
void CUIDGallery::OnExit() {
  if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  for (CUIDLayout& layout : mLayout) layout.Release();
  for (CUIDLayout& row : mRows) row.Release();
  mPicture.Release();
}
