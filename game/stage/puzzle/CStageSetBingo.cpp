// The star board: marks, lines, figures and the full board, all from the event flags.
#include "game/stage/puzzle/CStageSetBingo.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/stage/StageSetRead.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs the board as a small state machine over the room's event flags. Create attaches the model
// and calls Setup, which clears the flag table, so SetFlagNo has to fill it after that and before
// the first Move. That Move rebuilds the picture without sound; the board then waits for Start to
// name a cell, and MarkSequence marks it, looks for new lines and shows them after a pause.
// LineCheck fills mLineDone, which LineDisplay and CompletionChecks read. Stop halts the whole
// sequence, draw requests included.
constexpr char SOURCE[] = "game/CStageSetBingo";
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 44;
constexpr int kMarkSound = 140;
constexpr int kLineSound = 141;
constexpr int kFigureSound = 151;
constexpr int kFullSound = 152;
constexpr int kFigureFlag = 0;
constexpr int kFullFlag = 10;
constexpr float kMarkWait = 30.0f;
constexpr float kLineWait = 60.0f;
constexpr uint32_t kCellLight = 0x808080;

// The two end cells of each line.
constexpr int kLineEnds[SSBINGO_LINES][2] = {{4, 6}, {3, 6}, {3, 8}, {9, 8}, {2, 9}, {2, 7},
                                             {4, 7}, {4, 5}, {3, 5}, {1, 3}, {1, 5}, {1, 2}};
// The lines of each figure, -1 ending a shorter list.
constexpr int kFigures[SSBINGO_FIGURES][7] = {
    {0, 1, 7, 8, -1, -1, -1}, {8, 9, 10, -1, -1, -1, -1}, {2, 3, 4, 9, 11, -1, -1}, {5, 6, 7, 10, 11, -1, -1},
    {0, 1, 2, 3, 4, 5, 6},    {0, 1, 5, 6, 9, 11, -1},    {2, 3, 4, 5, 6, 7, 8},
};

constexpr int CellPart(int cell) { return cell + 1; }
constexpr int LinePart(int line) { return 11 + line; }

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

CStageSet* CStageSetBingo::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetBingo, SSBingoParam>(
      packages, scan, SOURCE, [&](SSBingoParam* param, const char* key) {
    if (Is(key, "model")) {
      param->model = scan->GetInt();
    } else if (Is(key, "pos")) {
      param->pos = StageSetReadPos(scan);
    } else {
      return false;
    }
    return true;
  });
}

CStageSetBingo::CStageSetBingo() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetBingo::~CStageSetBingo() = default;

CStageSetBingo* CStageSetBingo::Create(const SStageSetPackages& packages, const SSBingoParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(param.model, 0, &size);
  if (file == nullptr) return nullptr;
  CWorkPull pull;
  CStageSetBingo* set = pull.Start<CStageSetBingo>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  if (!KernelAssert(StageSetAttachModel(set, &set->mDrawFrame, &set->mpDraw, file, size, packages), "false", SOURCE,
                    __LINE__)) {
    return nullptr;
  }
  set->mPos = param.pos;
  Vu0SetMatrixTrans(&set->mWorldMatrix, &param.pos);
  // Setup shows and hides parts through mpDraw, so it has to follow the attach above.
  set->Setup();
  set->Register();
  return set;
}

void CStageSetBingo::ShowBoardPart(int part) { SetBoardPart(part, true); }

void CStageSetBingo::HideBoardPart(int part) { SetBoardPart(part, false); }

void CStageSetBingo::SetBoardPart(int part, bool shown) {
  if (!KernelAssert(part >= 0 && part < SSBINGO_PARTS, "part < SSBINGO_PARTS", SOURCE, __LINE__)) return;
  // A copy of the state is kept so that IsPartShown can answer without asking the model.
  mPartShown[part] = shown ? 1 : 0;
  if (shown) {
    mpDraw->GetModel()->ShowPartScm(part);
  } else {
    mpDraw->GetModel()->HidePartScm(part);
  }
}

void CStageSetBingo::Setup() {
  mKind = ACTOR_KIND_STAGE;
  mTimer = 0.0f;
  // -1 stands for a number not given: Flag reads it as not set, and the code that raises flags
  // skips it.
  for (int16_t& f : mFlag) f = -1;
  mFlagCount = 0;
  mMarked = -1;
  mActive = 1;
  mRequest = 0;
  mNewLine = 0;
  std::memset(mLineDone, 0, sizeof mLineDone);
  for (int part = 0; part < SSBINGO_PARTS; ++part) HideBoardPart(part);
  ShowBoardPart(0);
  ShowBoardPart(1);
  // Marks start visible. The first Move hides those whose flag has a number but is not set, so a
  // cell without a number stays shown.
  for (int cell = 1; cell <= SSBINGO_CELLS; ++cell) ShowBoardPart(CellPart(cell));
  mStep = 0;
  mSubStep = 0;
}

void CStageSetBingo::SetFlagNo(int value) {
  // Eleven numbers: a twelfth is reported and changes nothing.
  if (!KernelAssertMsg(mFlagCount < SSBINGO_FLAGS, "false", "star board flag over.", SOURCE, __LINE__)) return;
  // The order of the calls decides the meaning: the first number is the figure flag, the next nine
  // are cells 1 to 9, the eleventh is the full-board flag.
  mFlag[mFlagCount++] = static_cast<int16_t>(value);
}

void CStageSetBingo::Start(int value) {
  mActive = 1;
  // Zero only wakes a stopped board; no cell is requested.
  if (value == 0) return;
  // Only the nine cells can be marked.
  if (!KernelAssertMsg(value >= 1 && value <= SSBINGO_CELLS, "false", "star board cell out of range.", SOURCE,
                       __LINE__)) {
    return;
  }
  mMarked = static_cast<int8_t>(value);
  // Step 1 alone consumes the request. Once the board has reached step 3, no further cell is
  // marked until Setup resets it.
  mRequest = 1;
}

bool CStageSetBingo::Flag(int index) const {
  const CEventMissionLight* event = RoomEvent();
  return mFlag[index] >= 0 && event != nullptr && event->IsFlag(mFlag[index]);
}

void CStageSetBingo::LineCheck() {
  mNewLine = 0;
  for (int k = 0; k < SSBINGO_LINES; ++k) {
    if (mLineDone[k] == 0 && Flag(kLineEnds[k][0]) && Flag(kLineEnds[k][1])) {
      mLineDone[k] = 1;
      mNewLine = 1;
    }
  }
}

void CStageSetBingo::LineDisplay(bool sound) {
  for (int k = 0; k < SSBINGO_LINES; ++k) {
    if (mLineDone[k] != 0) ShowBoardPart(LinePart(k));
  }
  if (sound && mNewLine != 0) gMseGrm.PlaySe3d(kRoomBank, kLineSound, mPos, kSoundSet, 0, 0);
}

void CStageSetBingo::CellDisplay() {
  for (int cell = 1; cell <= SSBINGO_CELLS; ++cell) {
    if (mFlag[cell] < 0) continue;
    if (Flag(cell)) {
      ShowBoardPart(CellPart(cell));
    } else {
      HideBoardPart(CellPart(cell));
    }
  }
}

void CStageSetBingo::CompletionChecks() {
  CEventMissionLight* event = RoomEvent();
  if (event == nullptr) return;
  // The flag guards itself: once it is set, this block is skipped, so the sound is not repeated on
  // later frames or visits.
  if (mFlag[kFullFlag] >= 0 && !Flag(kFullFlag)) {
    bool all = true;
    for (int cell = 1; cell <= SSBINGO_CELLS; ++cell) all = all && Flag(cell);
    if (all) {
      event->SetFlag(mFlag[kFullFlag]);
      gMseGrm.PlaySe3d(kRoomBank, kFullSound, mPos, kSoundSet, 0, 0);
    }
  }
  if (mFlag[kFigureFlag] >= 0 && !Flag(kFigureFlag)) {
    for (const auto& figure : kFigures) {
      bool done = true;
      for (int line : figure) done = done && (line < 0 || mLineDone[line] != 0);
      if (done) {
        event->SetFlag(mFlag[kFigureFlag]);
        gMseGrm.PlaySe3d(kRoomBank, kFigureSound, mPos, kSoundSet, 0, 0);
      }
    }
  }
}

void CStageSetBingo::MarkSequence() {
  if (mMarked < 0) {
    mStep = 3;
    return;
  }
  switch (mSubStep) {
    case 0:
      mTimer = kMarkWait;
      mSubStep = 1;
      break;
    case 1:
      mTimer -= mSpeed;
      // The test is strictly below zero: at a speed of 1 the wait of 30 reaches 0 after 30 frames
      // and the mark appears on the next one.
      if (mTimer < 0.0f) {
        ShowBoardPart(CellPart(mMarked));
        CEventMissionLight* event = RoomEvent();
        if (mFlag[mMarked] >= 0 && event != nullptr) event->SetFlag(mFlag[mMarked]);
        gMseGrm.PlaySe3d(kRoomBank, kMarkSound, mPos, kSoundSet, 0, 0);
        // The cell's flag has to be raised first, because LineCheck reads the flags and not the
        // parts shown.
        LineCheck();
        mTimer = kLineWait;
        mSubStep = 2;
      }
      break;
    default:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        LineDisplay(true);
        mStep = 3;
      }
      break;
  }
}

void CStageSetBingo::Move() {
  UpdateSpeed();
  if (mActive == 0) return;
  switch (mStep) {
    case 0:
      // Lines completed on earlier visits are found again here and shown without sound, since
      // mLineDone is not kept between visits.
      LineCheck();
      LineDisplay(false);
      CellDisplay();
      mSubStep = 0;
      mStep = 1;
      break;
    case 1:
      CompletionChecks();
      if (mRequest != 0) {
        mRequest = 0;
        mSubStep = 0;
        mStep = 2;
      }
      break;
    case 2:
      // This runs before the sequence advances, so a mark made in this frame counts from the next
      // one, while the wait for the lines is still running.
      CompletionChecks();
      MarkSequence();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  CWorkTrans::RequestDraw(this);
}

void CStageSetBingo::Draw() {
  CModel* model = mpDraw->GetModel();
  for (int cell = 1; cell <= SSBINGO_CELLS; ++cell) model->SetPartLightColorScm(CellPart(cell), kCellLight);
  mpDraw->Draw(&mWorldMatrix);
}

void CStageSetBingo::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
}
