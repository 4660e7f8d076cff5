/*
 * Grades a finished mission and presents the outcome: values count up one after another, a rank
 * stamp lands, bonuses are counted, and a menu offers the next choice. Move dispatches on the
 * sub-step once a frame, and each state advances it itself, using smaller phase counters that must
 * be back at 0 when the next state begins. All numbers are computed and stored in the first state,
 * so later states only reveal them and a press of decide can cut the show short. The owner steers
 * through its bytes: one starts the counting and later reports the save as done, another lets the
 * menu open. The base class holds the steps that do not depend on this screen's layouts.
 */
#include "game/ui/result/CUIDResult.h"

#include <algorithm>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/CriAdx.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char kSource[] = "game/CUIDResult";
constexpr uint32_t kTimerMask = 0x87;
constexpr uint32_t kBlack = 0x80000000u;
constexpr uint32_t kWhite = 0x80ffffffu;
constexpr int kFadeFrames = 30;
constexpr int kMusicFader = 1;
constexpr int kJingleKind = 7;
constexpr int kJinglePan = 64;
constexpr int kJingleCount = 31;
constexpr int kJingleLetter = 32;
constexpr int kJingleCaption = 33;
constexpr int kJingleStamp = 36;
constexpr int kItems = 3;

// These values are visible outside through mPhase, so the result scene depends on the numbers and
// not just on their order.
enum : int32_t {
  SUB_GRADE = 0,
  SUB_WAIT_START = 1,
  SUB_VALUES = 2,
  SUB_STAMP = 3,
  SUB_BONUS = 4,
  SUB_SKIP = 5,
  SUB_MENU_OPEN = 6,
  SUB_MENU = 7,
  SUB_FADE_OUT = 8,
  SUB_SAVE = 9,
  SUB_FINAL = 10,
};

// The number is also the place in the layout file, since SetUpLayout derives both chunks from it.
// Numbers 2 to 5 are the digit layouts of criteria 1 to 4, reached as 1 + k.
enum : int {
  LAYOUT_FRAME = 0,
  LAYOUT_TIME = 1,
  LAYOUT_LETTERS = 6,
  LAYOUT_CAPTIONS = 7,
  LAYOUT_RANK_BONUS = 8,
  LAYOUT_MISSION_BONUS = 9,
  LAYOUT_RANK = 10,
  LAYOUT_MENU_FRAME = 11,
  LAYOUT_MENU_ITEMS = 12,
  LAYOUT_STAMP = 13,
};

// Criterion letters: rank 4, 3, 2, 1, 0 cells.
constexpr float kLetterU[5] = {0.375f, 0.1875f, 0.375f, 0.1875f, 0.0f};
// Indexed by the rank itself: rank 0 takes the offset (0.375, 0.1875) and rank 4 takes (0, 0).
constexpr float kLetterV[5] = {0.1875f, 0.1875f, 0.0f, 0.0f, 0.0f};

// Picture files: character 0 by its selector; the others by their selector and rank 0-1, 2, 3, 4.
constexpr int kPicture0[6] = {245, 246, 240, 247, 248, 249};
constexpr int kPictureOther[3][4] = {{275, 274, 273, 271}, {279, 278, 277, 276}, {270, 292, 291, 290}};

// The part comes from the overall rank, so a rank outside the model's parts asserts and shows
// nothing instead of indexing past them.
void ShowPartChecked(CModel* model, int part, int line) {
  if (!KernelAssert(part >= 0 && part < model->GetPartNum(), "false", kSource, line)) return;
  model->ShowPart(part);
}

}  // namespace

// ---- What both result screens share ----
void CUIDResultScreen::PlayJingle(int number) { gMseGrm.PlaySe(kJingleKind, number, kJinglePan, 0); }

// The waits count down by this rate, while the colour, zoom and pulse changes take a fixed step
// per call.
float CUIDResultScreen::Rate() const { return gWorkRate.GetRate(kTimerMask); }

// Layout 13, for example, takes its model from chunk 27 and its textures from chunk 26. False
// means the model could not be set, and the caller must give up the set-up.
bool CUIDResultScreen::SetUpLayout(CUIDLayout& layout, int k, int frontLevel) {
  layout.mDraw.SetTexMode(1);
  if (!layout.SetModel(mpFile, 2 * k + 1, 2 * k, 255)) return false;
  layout.SetFrontLevel(frontLevel);
  layout.GetModel()->HideAllParts();
  return true;
}

void CUIDResultScreen::Fail(const char* source, int line, int32_t finalPhase) {
  KernelAssert(false, "false", source, line);
  mFailed = 1;
  mPhase = finalPhase;
  mCursor = 1;
  // The answer is the entry plus one because 0 means that nothing has been chosen yet; entry 1
  // therefore answers 2.
  mChoice = mCursor + 1;
  mStep[0] = STEP_FAILED;
}

void CUIDResultScreen::Start(int32_t cursor) {
  mRoot.Reset();
  mRoot.CalcMatrix(0);
  mStep[0] = STEP_RUN;
  mPhase = 0;
  mCursor = cursor;
}

void CUIDResultScreen::WaitStart(int32_t countsPhase) {
  // The countdown does not begin until the owner's byte is 1, so the full wait always follows the
  // owner's start.
  if (mGoOn != 1) return;
  mStartWait -= Rate();
  if (mStartWait < 0.0f) {
    mPhase = countsPhase;
    // Both inner phases go back to 0 because the counting state reads them to find its first step.
    mCountPhase = 0;
    mSubPhase = 0;
  }
}

void CUIDResultScreen::StartCount(const SUidNumber& record, int digits) {
  mCount.Reset(record);
  mDisplay.Fill(mCount.running, digits);
}

// On arrival the display record keeps its last running value, so the callers then place the final
// record itself.
bool CUIDResultScreen::StepCount(const SUidNumber& record, int digits, bool allDigits) {
  if ((gGraphEnv.frameCounter & 1) != 0) PlayJingle(kJingleCount);
  if (mCount.Step(record)) return true;
  mDisplay.Fill(mCount.running, digits, allDigits ? -1 : mCount.index);
  return false;
}

void CUIDResultScreen::RunMenu(CUIDLayout& layout, int items, bool locked, bool decide, int32_t fadePhase,
                               const char* source, int line) {
  if (!locked) {
    const uint16_t pressed = UidPadTrg();
    // Right is tested first and wins if both directions are pressed. The cursor wraps: with three
    // entries, right from 2 goes to 0 and left from 0 goes to 2.
    if ((pressed & UID_PAD_RIGHT) != 0) {
      mCursor = mCursor + 1 < items ? mCursor + 1 : 0;
      UidPlaySe(UID_SE_CURSOR);
      mPulse = 90.0f;
    } else if ((pressed & UID_PAD_LEFT) != 0) {
      mCursor = mCursor > 0 ? mCursor - 1 : items - 1;
      UidPlaySe(UID_SE_CURSOR);
      mPulse = 90.0f;
    }
  }
  mPulse += 3.0f;
  if (mPulse > 360.0f) mPulse = 0.0f;
  // The check stands before the colouring and the decision, so both work with a cursor that names
  // a real entry.
  if (!KernelAssert(mCursor >= 0 && mCursor < items, "false", source, line)) mCursor = items - 1;
  for (int i = 0; i < items; ++i) layout.mDraw.SetPartColor(i, i == mCursor ? UidResultPulseGrey(mPulse) : UID_GREY_DIM);
  // Decide is honoured even when the menu is locked; the lock only stops the cursor.
  if (!decide) return;
  mPhase = fadePhase;
  gFadeControl.FadeOut(kBlack, kFadeFrames);
  if (mCursor != 0) gCriAdx.GetStream(0).GetFader(kMusicFader).FadeTo(kFadeFrames, 0);
  UidPlaySe(UID_SE_DECIDE);
}

void CUIDResultScreen::EndMenuFade(int32_t savePhase, int32_t finalPhase) {
  if (gFadeControl.IsEnd() == 0) return;
  if (mCursor == 0) {
    // The byte is still set from the start of the counting. Without clearing it, ReturnFromSave
    // would take that old value for a finished save and reopen the menu at once.
    mGoOn = 0;
    mPhase = savePhase;
  } else {
    mPhase = finalPhase;
    // The save branch leaves the choice at 0, so the owner sees a result only when the screen is
    // really final.
    mChoice = mCursor + 1;
  }
}

void CUIDResultScreen::ReturnFromSave(int32_t menuPhase) {
  if (mGoOn == 0) return;
  gCriAdx.GetStream(0).GetFader(kMusicFader).FadeIn(kFadeFrames, false);
  // Undoes the black-out's companion fade on the music stream; the cursor is untouched, so the
  // menu resumes on the first entry.
  mPhase = menuPhase;
}

void CUIDResultScreen::ReleaseLayouts(CUIDLayout* layouts, int count) {
  // The layouts go first because their models and textures were set from this file.
  for (int k = 0; k < count; ++k) layouts[k].Release();
  if (mpFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpFile);
  // Clearing the pointer keeps a second call from releasing the file again.
  mpFile = nullptr;
}

// ---- The mission result ----
CUIDResult* CUIDResult::Create(SLoadOne* file, uint8_t menuLock) {
  CWorkPull pull;
  CUIDResult* screen = pull.Start<CUIDResult>(UID_WORK_LIST, file, menuLock);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  // The bones are reserved while the pull is open; if the pull does not end well the caller gets
  // null, even though the screen itself was started.
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

// Ranks 0 and 1 share the first column: character 2 with selector 1 and rank 3 uses column 2 and
// gives file 277. A selector outside the character's table gives -1, while a rank outside 1 to 4
// is clamped.
int CUIDResult::PictureFile(int character, int selector, int rank) {
  if (character == 0) return selector >= 0 && selector < 6 ? kPicture0[selector] : -1;
  if (selector < 0 || selector >= 3) return -1;
  const int column = std::clamp(rank, 1, 4) - 1;
  return kPictureOther[selector][column];
}

bool CUIDResult::SetUp() {
  // The picture's layout, one past these, is left out: State0 sets it up once its own file has
  // loaded.
  for (int k = 0; k < kLayouts; ++k) {
    if (!SetUpLayout(mLayout[k], k, 2)) return false;
  }
  // The stamp's bones without a motion: the screen poses them itself.
  CUIDLayout& stamp = mLayout[LAYOUT_STAMP];
  stamp.mDraw.AttachMotion(nullptr, mBones);
  for (int i = 0; i < kBones; ++i) {
    if (mBones[i] == nullptr) return false;
    // These rest poses are the source for every zoom and shake, so the effects never build on each
    // other and can be undone exactly.
    mSaved[i] = mBones[i]->mLocal;
  }
  return true;
}

void CUIDResult::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        // Graded nothing, answering the mission select; the scene removes it.
        Fail(kSource, 1438, SUB_FINAL);
        return;
      }
      // The cursor starts on the third entry, the only one shown when the menu is locked. The
      // set-up ends with a break, so grading runs in this same call.
      Start(2);
      break;
    case STEP_RUN:
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, 176);
      return;
  }
  // The press is read once a frame and handed to the states that can be cut short.
  const bool decide = UidIsDecide(UidPadTrg());
  switch (mPhase) {
    case SUB_GRADE:
      State0();
      break;
    case SUB_WAIT_START:
      WaitStart(SUB_VALUES);
      break;
    case SUB_VALUES:
      State2(decide);
      break;
    case SUB_STAMP:
      State3(decide);
      break;
    case SUB_BONUS:
      State4(decide);
      break;
    case SUB_SKIP:
      State5();
      break;
    case SUB_MENU_OPEN:
      State6(decide);
      break;
    case SUB_MENU:
      State7(decide);
      break;
    case SUB_FADE_OUT:
      EndMenuFade(SUB_SAVE, SUB_FINAL);
      break;
    case SUB_SAVE:
      ReturnFromSave(SUB_MENU);
      break;
    case SUB_FINAL:
      mChoice = mCursor + 1;
      break;
    default:
      KernelAssert(false, "false", kSource, 176);
      break;
  }
  // The owner's byte suppresses only the drawing; the sub-steps above keep running.
  if (mExtra == 0) CWorkTrans::RequestDraw(this);
}

// ---- State 0: grading and the picture ----
void CUIDResult::Grade() {
  const CGameW* gameW = gAppli.mpGameW;
  SMissionPlay play;
  if (gameW != nullptr) {
    play.frames = gameW->mPlayTime;
    play.orbs = gameW->OrbsGainedInMission();
    play.styleSum = gameW->mStyleSum;
    play.styleWeight = gameW->mStyleWeight;
    // 2147483520 is the largest float below 2 to the power 31. Clamping to it keeps the conversion
    // in range, as converting a larger float to int32_t is undefined.
    play.damage = static_cast<int32_t>(std::clamp(gameW->mDamageTotal, -2147483520.0f, 2147483520.0f));
    play.itemPoints = gameW->mItemUseTotal;
  }
  const int mission = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO);
  const int character = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  mGrade = GradeMission(character == 3 ? 1 : 0, mission, gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), play,
                        gSystemData.GetFrameRate());
  for (int k = 0; k < RANK_CRITERION_COUNT; ++k) {
    // The digit count must match the one used when counting: seven for the criteria, five for the
    // bonuses.
    mRecord[k].Fill(mGrade.values[k], 7);
    mRecord[k].rank = mGrade.ranks[k];
  }
  mOverall = mGrade.overall;
  mBreakType = std::min(mOverall, 3);
  // The rank is stored during grading, before anything is shown, so skipping the presentation
  // cannot lose it.
  if (gAppli.mpGameW != nullptr) StoreMissionRank(gAppli.mpGameW->mMissionResult, mission, mGrade.stored);
  mBonus = mGrade.totalBonus;
  mRecord[RECORD_RANK_BONUS].Fill(mGrade.rankBonus, 5);
  // The mission bonus record is filled only when the bonus is paid; later uses test the same flag.
  if (mGrade.paysMissionBonus != 0) {
    mRecord[RECORD_MISSION_BONUS].Fill(mGrade.missionBonus, 5);
  }
  UidPlaceTime(mLayout[LAYOUT_TIME].GetModel(), mRecord[0], false);
  for (int k = 1; k < RANK_CRITERION_COUNT; ++k) UidPlaceDigits(mLayout[1 + k].GetModel(), mRecord[k], false);
  UidPlaceDigits(mLayout[LAYOUT_RANK_BONUS].GetModel(), mRecord[RECORD_RANK_BONUS], false);
  if (mGrade.paysMissionBonus != 0) {
    UidPlaceDigits(mLayout[LAYOUT_MISSION_BONUS].GetModel(), mRecord[RECORD_MISSION_BONUS], false);
  }
  CModel* letters = mLayout[LAYOUT_LETTERS].GetModel();
  // The letter cells are chosen now while the parts are still hidden; the count-up reveals them
  // one by one. The second bound protects a model with fewer parts than criteria.
  for (int k = 0; k < RANK_CRITERION_COUNT && k < letters->GetPartNum(); ++k) {
    const int rank = std::clamp(mRecord[k].rank, 0, 4);
    letters->SetPartUvOffsetF(k, kLetterU[rank], kLetterV[rank]);
  }
}

void CUIDResult::State0() {
  switch (mCountPhase) {
    case 0: {
      Grade();
      const int character = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
      const CGameW* gameW = gAppli.mpGameW;
      const int selector = gameW != nullptr ? gameW->mResultPicture[character == 0 ? 0 : 1] : -1;
      // A selector outside the table has no picture.
      mPictureFileNo = PictureFile(character, selector, mOverall);
      mpPicture = mPictureFileNo >= 0 ? gLoadCtrl.LoadFileById(mPictureFileNo, 0, LANGUAGE_CURRENT) : nullptr;
      if (mpPicture == nullptr) {
        KernelAssert(false, "false", kSource, 419);
        mCountPhase = 2;
        // Runs phase 2 in the same call, so a missing picture costs no frame. It nests only once,
        // because phase 2 does not call back.
        State0();
        return;
      }
      mCountPhase = 1;
      break;
    }
    case 1: {
      // Waits while the load is in any other state. A file that ends up unusable is caught by
      // SetModel below, and the screen goes on without a picture.
      if (mpPicture->state != LD_STATE_FREE && mpPicture->state != LD_STATE_LOADED) break;
      CUIDLayout& picture = mLayout[kPictureLayout];
      picture.mDraw.SetTexMode(1);
      if (picture.SetModel(mpPicture, 1, 0, 255)) {
        picture.SetFrontLevel(2);
        mPictureReady = 1;
      } else {
        KernelAssert(false, "false", kSource, 440);
      }
      mCountPhase = 2;
      [[fallthrough]];
    }
    case 2:
      mLayout[LAYOUT_FRAME].GetModel()->ShowAllParts();
      if (gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3) mLayout[LAYOUT_FRAME].GetModel()->HidePart(0);
      mPhase = SUB_WAIT_START;
      mCountPhase = 0;
      // This wait is used up in WaitStart, after the owner's start byte.
      mStartWait = 60.0f;
      break;
    default:
      break;
  }
}

// ---- State 2: the five values ----
void CUIDResult::PlaceCriterion(int k, const SUidNumber& number) {
  // Criterion 0 is the time and needs its own placing. The others are plain digits in the next
  // layouts: criterion 1 goes to layout 2 and criterion 4 to layout 5.
  if (k == 0) {
    UidPlaceTime(mLayout[LAYOUT_TIME].GetModel(), number, true);
  } else {
    UidPlaceDigits(mLayout[1 + k].GetModel(), number, true);
  }
}

void CUIDResult::CountCriterion(int phase) {
  // Phases 1 to 5 stand for criteria 0 to 4. Each one counts up, pauses, flashes its letter and
  // then passes on.
  const int k = phase - 1;
  CModel* letters = mLayout[LAYOUT_LETTERS].GetModel();
  switch (mSubPhase) {
    case 0:
      StartCount(mRecord[k], 7);
      PlaceCriterion(k, mDisplay);
      mSubPhase = 1;
      break;
    case 1:
      if (!StepCount(mRecord[k], 7, k == 0)) {
        PlaceCriterion(k, mDisplay);
        break;
      }
      PlaceCriterion(k, mRecord[k]);
      mCountWait = 30.0f;
      mSubPhase = 2;
      break;
    case 2:
      mCountWait -= Rate();
      if (mCountWait >= 0.0f) break;
      mColour = 255;
      if (k < letters->GetPartNum()) {
        letters->ShowPart(k);
        mLayout[LAYOUT_LETTERS].mDraw.SetPartColor(k, kWhite);
      }
      mCountWait = 20.0f;
      PlayJingle(kJingleLetter);
      mSubPhase = 3;
      break;
    case 3:
      if (mCountWait >= 0.0f) {
        mCountWait -= Rate();
        break;
      }
      // The letter fades from 255 by 8 a call: 247, 239, down to 135, and the sixteenth step is
      // held at 128.
      mColour = std::max(mColour - 8, 128);
      if (k < letters->GetPartNum()) mLayout[LAYOUT_LETTERS].mDraw.SetPartColor(k, UidGreyColour(mColour));
      if (mColour <= 128) mSubPhase = 4;
      break;
    case 4:
      // After the last criterion this yields 6, the phase in which State2 places all the final
      // values.
      ++mCountPhase;
      mSubPhase = 0;
      break;
    default:
      break;
  }
}

void CUIDResult::State2(bool decide) {
  mSkipped = 0;
  // A press during the counting jumps to phase 6, which returns after placing the values, so the
  // same press cannot also end the pause that follows.
  if (decide && mCountPhase < 6) {
    mCountPhase = 6;
    mSkipped = 1;
  }
  if (mCountPhase == 0) mCountPhase = 1;
  if (mCountPhase >= 1 && mCountPhase <= 5) {
    CountCriterion(mCountPhase);
    return;
  }
  if (mCountPhase == 6) {
    for (int k = 0; k < RANK_CRITERION_COUNT; ++k) PlaceCriterion(k, mRecord[k]);
    mLayout[LAYOUT_LETTERS].GetModel()->ShowAllParts();
    mLayout[LAYOUT_LETTERS].mDraw.SetPartsColor(UID_GREY_NEUTRAL);
    // The letters have already sounded one by one in a full run, so the jingle is played here only
    // after a skip.
    if (mSkipped != 0) PlayJingle(kJingleLetter);
    mCountWait = 20.0f;
    mCountPhase = 7;
    return;
  }
  mCountWait -= Rate();
  if (mCountWait < 0.0f || decide) {
    mPhase = SUB_STAMP;
    mCountPhase = 0;
  }
}

// ---- State 3: the overall rank stamp ----
void CUIDResult::StampBones(float scale) {
  // Bone 0 keeps its pose. Scaling only the first two rows enlarges each bone along its own x and
  // y axes and leaves its position in row 3 alone.
  for (int i = 1; i < kBones; ++i) {
    FMATRIX m = mSaved[i];
    for (int c = 0; c < 4; ++c) {
      m.m[0][c] *= scale;
      m.m[1][c] *= scale;
    }
    mBones[i]->mLocal = m;
  }
}

void CUIDResult::RestoreBones() {
  for (int i = 0; i < kBones; ++i) mBones[i]->mLocal = mSaved[i];
}

void CUIDResult::ShakeBones() {
  for (int i = 1; i < kBones; ++i) {
    // The remainder is made signed before 5 is taken off, since an unsigned 3 - 5 would wrap. The
    // offsets run from -5 to 4.
    const float x = static_cast<float>(static_cast<int>(gMtRandom.GetU32() % 10) - 5);
    const float y = static_cast<float>(static_cast<int>(gMtRandom.GetU32() % 10) - 5);
    FMATRIX m = mSaved[i];
    // The shift is added along the bone's own axes, taken from the saved pose, so successive
    // shakes do not drift.
    for (int c = 0; c < 3; ++c) m.m[3][c] += x * mSaved[i].m[0][c] + y * mSaved[i].m[1][c];
    mBones[i]->mLocal = m;
  }
}

void CUIDResult::State3(bool decide) {
  if (decide) {
    mPhase = SUB_SKIP;
    // State5 is run at once and sets the sub-step to the menu's opening, so the skip value does
    // not last beyond this call.
    State5();
    return;
  }
  CUIDLayout& stamp = mLayout[LAYOUT_STAMP];
  // The parts run from the best rank down: rank 4 is part 0 and rank 0 is part 4.
  const int part = 4 - mOverall;
  switch (mCountPhase) {
    case 0:
      mLayout[LAYOUT_CAPTIONS].GetModel()->ShowPart(0);
      PlayJingle(kJingleCaption);
      mStampWait = 60.0f;
      mCountPhase = 1;
      break;
    case 1:
      mStampWait -= Rate();
      if (mStampWait < 0.0f) mCountPhase = 2;
      break;
    case 2:
      ShowPartChecked(stamp.GetModel(), part, 916);
      mStampScale = 10.0f;
      mStampAlpha = 0;
      mColour = 255;
      StampBones(mStampScale);
      // The stamp is shown but fully transparent, so it stays unseen during the wait of 30 before
      // the zoom.
      stamp.mDraw.SetAlpha(0, 1);
      stamp.mDraw.SetPartsColor(kWhite);
      mStampWait = 30.0f;
      mCountPhase = 3;
      break;
    case 3:
      if (mStampWait >= 0.0f) {
        mStampWait -= Rate();
        break;
      }
      mColour = std::max(mColour - 4, 128);
      mStampScale = std::max(mStampScale - 1.0f / 3.0f, 1.0f);
      mStampAlpha = static_cast<uint8_t>(std::min(mStampAlpha + 4, 128));
      StampBones(mStampScale);
      stamp.mDraw.SetAlpha(mStampAlpha, 1);
      stamp.mDraw.SetPartsColor(UidGreyColour(mColour));
      // The colour decides the end: from 255 by 4 it needs 32 calls to reach 128. In that time the
      // alpha climbs from 0 to 128 and the scale has already come down from 10 to 1.
      if (mColour <= 128) {
        mStampScale = 1.0f;
        mStampAlpha = 128;
        mCountPhase = 4;
      }
      break;
    case 4:
      ShowPartChecked(mLayout[LAYOUT_RANK].GetModel(), part, 980);
      PlayJingle(kJingleStamp);
      // Puts back the exact saved poses before the shake begins.
      RestoreBones();
      stamp.mDraw.ResetAlpha();
      stamp.mDraw.SetPartsColor(UID_GREY_NEUTRAL);
      mLayout[LAYOUT_RANK].mDraw.SetPartsColor(UID_GREY_NEUTRAL);
      mStampWait = 10.0f;
      mCountPhase = 5;
      break;
    case 5:
      mStampWait -= Rate();
      // At a rate of 1 this shakes for ten calls, and the eleventh restores the bones and moves
      // on.
      if (mStampWait >= 0.0f) {
        ShakeBones();
        break;
      }
      RestoreBones();
      mPhase = SUB_BONUS;
      mCountPhase = 0;
      break;
    default:
      break;
  }
}

// ---- State 4: the bonuses ----
bool CUIDResult::CountBonus(int record, int layout) {
  CModel* model = mLayout[layout].GetModel();
  if (StepCount(mRecord[record], 5, false)) {
    UidPlaceDigits(model, mRecord[record], true);
    return true;
  }
  UidPlaceDigits(model, mDisplay, true);
  return false;
}

void CUIDResult::State4(bool decide) {
  if (decide) {
    mPhase = SUB_SKIP;
    State5();
    return;
  }
  CModel* captions = mLayout[LAYOUT_CAPTIONS].GetModel();
  switch (mCountPhase) {
    case 0:
      mStampWait = 20.0f;
      captions->ShowPart(1);
      captions->ShowPart(2);
      PlayJingle(kJingleCaption);
      mCountPhase = 1;
      break;
    case 1:
    // Both waits share this code: phase 1 starts the rank bonus and leads to 2, phase 3 starts the
    // mission bonus and leads to 4.
    case 3: {
      mStampWait -= Rate();
      if (mStampWait >= 0.0f) break;
      StartCount(mRecord[mCountPhase == 1 ? RECORD_RANK_BONUS : RECORD_MISSION_BONUS], 5);
      UidPlaceDigits(mLayout[mCountPhase == 1 ? LAYOUT_RANK_BONUS : LAYOUT_MISSION_BONUS].GetModel(), mDisplay, true);
      ++mCountPhase;
      break;
    }
    case 2:
      if (!CountBonus(RECORD_RANK_BONUS, LAYOUT_RANK_BONUS)) break;
      if (mGrade.paysMissionBonus != 0) {
        mStampWait = 20.0f;
        captions->ShowPart(3);
        captions->ShowPart(4);
        PlayJingle(kJingleCaption);
        mCountPhase = 3;
      } else {
        // Without a mission bonus its two captions and its count are passed over.
        mCountPhase = 5;
      }
      break;
    case 4:
      if (CountBonus(RECORD_MISSION_BONUS, LAYOUT_MISSION_BONUS)) mCountPhase = 5;
      break;
    case 5:
      mPhase = SUB_MENU_OPEN;
      mCountPhase = 0;
      break;
    default:
      break;
  }
}

// ---- State 5: the end at once ----
void CUIDResult::State5() {
  // Shows at once what States 3 and 4 would have revealed, whichever phase they were in, so
  // nothing here may depend on their progress.
  mPhase = SUB_MENU_OPEN;
  mCountPhase = 0;
  CModel* captions = mLayout[LAYOUT_CAPTIONS].GetModel();
  captions->ShowAllParts();
  if (mGrade.paysMissionBonus == 0) {
    captions->HidePart(3);
    captions->HidePart(4);
  }
  const int part = 4 - mOverall;
  ShowPartChecked(mLayout[LAYOUT_RANK].GetModel(), part, 1184);
  mLayout[LAYOUT_RANK].mDraw.SetPartsColor(UID_GREY_NEUTRAL);
  // The stamp's part is hidden, leaving the rank layout alone to show the rank. The range test is
  // needed because HidePart is called without the checked helper.
  if (part >= 0 && part < mLayout[LAYOUT_STAMP].GetModel()->GetPartNum()) mLayout[LAYOUT_STAMP].GetModel()->HidePart(part);
  // A stamp cut short leaves no zoom or shake behind.
  RestoreBones();
  mLayout[LAYOUT_STAMP].mDraw.ResetAlpha();
  PlayJingle(kJingleStamp);
  UidPlaceDigits(mLayout[LAYOUT_RANK_BONUS].GetModel(), mRecord[RECORD_RANK_BONUS], true);
  if (mGrade.paysMissionBonus != 0) {
    UidPlaceDigits(mLayout[LAYOUT_MISSION_BONUS].GetModel(), mRecord[RECORD_MISSION_BONUS], true);
  }
  PlayJingle(kJingleCaption);
}

// ---- States 6 and 7: the menu ----
void CUIDResult::State6(bool decide) {
  if (mNext == 0) return;
  CUIDLayout& frame = mLayout[LAYOUT_MENU_FRAME];
  switch (mCountPhase) {
    case 0:
    case 1:
      // The helper receives the phase by pointer and must advance it, as nothing else here leads
      // from phases 0 and 1 to phase 2.
      UidMenuFrameFadeIn(&frame, &mCountPhase, &mColour, &mStampWait, mSpeed, Rate());
      break;
    case 2: {
      CUIDLayout& items = mLayout[LAYOUT_MENU_ITEMS];
      if (mMenuLock != 0) {
        items.GetModel()->HideAllParts();
        items.GetModel()->ShowPart(2);
      } else {
        items.GetModel()->ShowAllParts();
      }
      items.mDraw.SetPartColor(0, UID_GREY_DIM);
      items.mDraw.SetPartColor(1, UID_GREY_DIM);
      items.mDraw.SetPartColor(2, UID_GREY_NEUTRAL);
      mStampWait -= Rate();
      // A press only shortens the wait. The menu takes input from a later call, so this press does
      // not choose an entry as well.
      if (decide || mStampWait < 0.0f) mCountPhase = 3;
      break;
    }
    case 3:
      mPhase = SUB_MENU;
      mCountPhase = 0;
      break;
    default:
      break;
  }
}

void CUIDResult::State7(bool decide) {
  RunMenu(mLayout[LAYOUT_MENU_ITEMS], kItems, mMenuLock != 0, decide, SUB_FADE_OUT, kSource, 1349);
}

void CUIDResult::Draw() {
  // After a failed set-up some layouts may have no model, so nothing is drawn.
  if (mFailed != 0) return;
  CUIDLayout& stamp = mLayout[LAYOUT_STAMP];
  // Move writes the stamp's bones directly, so they have to be posed again before each draw.
  stamp.Pose(&mRoot.mMatrix);
  stamp.Draw(&mRoot.mMatrix);
  mLayout[LAYOUT_RANK].Draw(&mRoot.mMatrix);
  mLayout[LAYOUT_FRAME].Draw(&mRoot.mMatrix);
  for (int k = 1; k <= 9; ++k) mLayout[k].Draw(&mRoot.mMatrix);
  mLayout[LAYOUT_MENU_ITEMS].Draw(&mRoot.mMatrix);
  mLayout[LAYOUT_MENU_FRAME].Draw(&mRoot.mMatrix);
  if (mPictureReady != 0) mLayout[kPictureLayout].Draw(&mRoot.mMatrix);
}

void CUIDResult::OnExit() {
  // The count includes the picture's layout, which must be released before the picture file below
  // that it was built from.
  ReleaseLayouts(mLayout, kLayouts + 1);
  mBoneFrames.Release();
  if (mpPicture != nullptr) gLoadCtrl.ReleaseLoadOne(mpPicture);
  mpPicture = nullptr;
}
