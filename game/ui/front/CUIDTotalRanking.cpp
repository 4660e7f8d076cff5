/*
 * Builds a grid of rank letters once, then waits for a press to close. The first Move reads ranks
 * and unlock flags into members, loads the layouts and sets their parts, in that order, because
 * SetParts needs both what ReadGrid stored and the loaded models. Later frames change no parts:
 * they read the pad, step through closing and ask for a draw. Draw leaves out whole layouts by the
 * same flags, and mResult carries the answer to the owner.
 */
#include "game/ui/front/CUIDTotalRanking.h"

#include <algorithm>
#include <initializer_list>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/core/CEventMissionLight.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDToatlRanking";
constexpr int kHelpMessage = 12552;
constexpr int kHelpX = 32;
constexpr int kHelpSize = 16;
constexpr int kMissions = 20;
constexpr int kFarMission = 10;

// Closing lasts one frame, so mResult is written a frame after the press.
enum : uint8_t {
  STEP_SETUP = 0,
  STEP_OPEN = 1,
  STEP_CLOSING = 2,
  STEP_CLOSED = 3,
};

struct SLayoutChunks {
  int8_t model;
  int8_t texture;
  int8_t level;
};
constexpr SLayoutChunks kLayouts[UID_RANKING_LAYOUTS] = {
    {1, 0, 4},   {3, 2, 4},   {5, 4, 3},   {7, 6, 2},   {8, 6, 2},   {9, 6, 2},   {11, 10, 1}, {12, 10, 1},
    {14, 13, 1}, {16, 15, 1}, {17, 15, 1}, {18, 15, 1}, {19, 15, 1}, {20, 15, 1}, {21, 15, 1},
};

// These values index kLayouts and mLayout, so their order must stay that of the chunk table. Row 4
// sits after the secrets, so a row's layout can't be had by adding the row number to LAYOUT_ROW_0.
enum : int {
  LAYOUT_FRAME_0 = 0,
  LAYOUT_FRAME_OTHER = 1,
  LAYOUT_CAPTIONS = 2,
  LAYOUT_LABELS = 3,
  LAYOUT_LABELS_FAR = 4,
  LAYOUT_SECRET_FRAME = 5,
  LAYOUT_NUMBERS = 6,
  LAYOUT_SECRET_PANEL = 7,
  LAYOUT_ROW_CAPTIONS = 8,
  LAYOUT_ROW_0 = 9,
  LAYOUT_ROW_1 = 10,
  LAYOUT_ROW_2 = 11,
  LAYOUT_ROW_3 = 12,
  LAYOUT_SECRETS = 13,
  LAYOUT_ROW_4 = 14,
};

// Offsets by rank, on a grid two cells wide and three high with 768 units a cell: rank 1 takes
// (768, 768), rank 5 takes (768, 1536).
constexpr int kCellU[6] = {0, 768, 0, 768, 0, 768};
constexpr int kCellV[6] = {1536, 768, 768, 0, 0, 1536};

void SetShown(CModel* model, int part, bool shown) {
  // A part number outside the model is passed over, so callers may loop past the parts a model
  // has.
  if (part < 0 || part >= model->GetPartNum()) return;
  if (shown) {
    model->ShowPart(part);
  } else {
    model->HidePart(part);
  }
}

bool ProgressFlag(int flag) {
  // The shift binds tighter than the mask, so this tests one bit of the 32-bit word; flag has to
  // be 0 to 31.
  return (static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)) >> flag & 1u) != 0;
}

}  // namespace

CUIDTotalRanking* CUIDTotalRanking::Create(SLoadOne* file, int callerKind) {
  CWorkPull pull;
  return pull.Start<CUIDTotalRanking>(UID_WORK_LIST, file, callerKind);
}

void CUIDTotalRanking::RankCell(int rank, int* u, int* v) {
  // A rank outside the table takes cell 0. FillRow hides the part for -1 before it gets here.
  const int r = rank >= 0 && rank <= 5 ? rank : 0;
  *u = kCellU[r];
  *v = kCellV[r];
}

void CUIDTotalRanking::ReadGrid() {
  const bool fromMission = mCaller == UID_RANKING_FROM_MISSION;
  const int currentMode =
      DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  const CGameW* gameW = fromMission ? gAppli.mpGameW : nullptr;
  if (fromMission) KernelAssert(gameW != nullptr, "pGameW != NULL", kSource, 195);
  for (int row = 0; row < UID_RANKING_ROWS; ++row) {
    mFurthest[row] = 0;
    // Missions count from 1, so column 0 holds no result and stays at -1.
    mRank[row][0] = -1;
    for (int k = 1; k <= kMissions; ++k) {
      int8_t rank = gSystemData.GetI8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * row + k);
      // From the result scene, the running mission record replaces the saved ranks of the mode
      // being played; the other rows still come from the system data.
      if (gameW != nullptr && row == currentMode) rank = static_cast<int8_t>(gameW->mMissionResult[k]);
      mRank[row][k] = rank;
      // This keeps the last mission with a rank, gaps allowed: ranks at missions 1, 2 and 5 give
      // 5, and a row without ranks stays 0.
      if (rank != -1) mFurthest[row] = static_cast<int8_t>(k);
    }
  }
  const CEventMissionLight* event = gameW != nullptr ? MissionEvent() : nullptr;
  if (fromMission) KernelAssert(event != nullptr, "pGameW != NULL", kSource, 214);
  mAnySecret = 0;
  for (int i = 0; i < UID_RANKING_SECRETS; ++i) {
    if (fromMission) {
      mSecret[i] = event != nullptr && event->GetSecretResult(i + 1) != 0 ? 1 : 0;
    } else {
      mSecret[i] = gSystemData.GetU8(SYSTEM_DATA_SECRET_FLAGS + i) != 0 ? 1 : 0;
    }
    if (mSecret[i] != 0) mAnySecret = 1;
  }
  // Row and flag numbers differ after row 0: rows 2, 3 and 4 hang on flags 1, 2 and 3. Row 5 is
  // read above but stays locked.
  mUnlocked[0] = ProgressFlag(0) ? 1 : 0;
  mUnlocked[1] = 1;
  mUnlocked[2] = ProgressFlag(1) ? 1 : 0;
  mUnlocked[3] = ProgressFlag(2) ? 1 : 0;
  mUnlocked[4] = ProgressFlag(3) ? 1 : 0;
  mUnlocked[5] = 0;
  mFar = 0;
  // Row 3 doesn't count here, and SetParts leaves it out of the reached number too. Mission 10
  // isn't far yet; mission 11 is.
  for (int row : {0, 1, 2, 4}) {
    if (mFurthest[row] > kFarMission) mFar = 1;
  }
}

bool CUIDTotalRanking::SetUp() {
  mRoot.Reset();
  mRoot.CalcMatrix(0);
  for (int i = 0; i < UID_RANKING_LAYOUTS; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.mDraw.SetTexMode(0);
    // A failure stops here with the earlier layouts already loaded; OnExit releases them.
    if (!layout.SetModel(mpFile, kLayouts[i].model, kLayouts[i].texture, 255)) {
      KernelAssert(false, "false", kSource, 478);
      return false;
    }
    layout.SetFrontLevel(kLayouts[i].level);
  }
  return true;
}

void CUIDTotalRanking::FillRow(int layoutIndex, int row) {
  CModel* model = mLayout[layoutIndex].GetModel();
  for (int k = 1; k <= kMissions; ++k) {
    // Mission k is part k - 1. A model with fewer parts than missions ends the loop early.
    const int part = k - 1;
    if (part >= model->GetPartNum()) break;
    const int rank = mRank[row][k];
    if (rank == -1) {
      model->HidePart(part);
      continue;
    }
    model->ShowPart(part);
    int u = 0;
    int v = 0;
    RankCell(rank, &u, &v);
    model->SetPartUvOffset(part, u, v);
  }
}

// captions must hold two part numbers: the row's own caption, and the one added when mFar is set.
// A labelPart of -1 means there is no label to switch.
void CUIDTotalRanking::ShowUnlockedRow(bool unlocked, std::initializer_list<int> captions, int letters, int labelPart) {
  CModel* rowCaptions = mLayout[LAYOUT_ROW_CAPTIONS].GetModel();
  auto it = captions.begin();
  SetShown(rowCaptions, *it, unlocked);
  SetShown(rowCaptions, *(it + 1), unlocked && mFar != 0);
  if (unlocked) FillRow(letters, letters == LAYOUT_ROW_0 ? 0 : letters == LAYOUT_ROW_2 ? 2 : letters == LAYOUT_ROW_3 ? 3 : 4);
  if (labelPart >= 0) {
    SetShown(mLayout[LAYOUT_LABELS].GetModel(), labelPart, unlocked);
    SetShown(mLayout[LAYOUT_LABELS_FAR].GetModel(), labelPart, unlocked);
  }
}

void CUIDTotalRanking::SetParts() {
  const bool character0 = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0;
  if (character0) {
    mLayout[LAYOUT_FRAME_0].GetModel()->ShowAllParts();
    mLayout[LAYOUT_FRAME_OTHER].GetModel()->HideAllParts();
  } else {
    mLayout[LAYOUT_FRAME_0].GetModel()->HideAllParts();
    mLayout[LAYOUT_FRAME_OTHER].GetModel()->ShowAllParts();
  }
  SetShown(mLayout[LAYOUT_CAPTIONS].GetModel(), 1, mAnySecret != 0);
  CModel* numbers = mLayout[LAYOUT_NUMBERS].GetModel();
  // With 12 as the furthest mission, number parts 0 to 11 show and the rest hide.
  const int reached = std::max({mFurthest[0], mFurthest[1], mFurthest[2], mFurthest[4]});
  for (int m = 1; m <= kMissions; ++m) SetShown(numbers, m - 1, reached >= m);
  FillRow(LAYOUT_ROW_1, 1);
  SetShown(mLayout[LAYOUT_ROW_CAPTIONS].GetModel(), 5, mFar != 0);
  ShowUnlockedRow(mUnlocked[0] != 0, {0, 4}, LAYOUT_ROW_0, -1);
  ShowUnlockedRow(mUnlocked[2] != 0, {2, 6}, LAYOUT_ROW_2, 14);
  ShowUnlockedRow(mUnlocked[3] != 0, {3, 7}, LAYOUT_ROW_3, 15);
  ShowUnlockedRow(mUnlocked[4] != 0, {8, 9}, LAYOUT_ROW_4, 16);
  CModel* secrets = mLayout[LAYOUT_SECRETS].GetModel();
  for (int i = 0; i < UID_RANKING_SECRETS; ++i) SetShown(secrets, i, mSecret[i] != 0);
}

void CUIDTotalRanking::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      ReadGrid();
      if (!SetUp()) {
        // The owner polls the answer: the screen closes at once, answering as a press would.
        KernelAssert(false, "false", kSource, 294);
        // With mFailed set, Draw and later Moves do nothing, since some layouts may have no model.
        mFailed = 1;
        mAnswer = 2;
        mResult = mAnswer;
        mStep[0] = STEP_CLOSED;
        return;
      }
      SetParts();
      mStep[0] = STEP_OPEN;
      break;
    case STEP_OPEN: {
      const uint16_t pressed = UidPadTrg();
      if (UidIsDecide(pressed) || UidIsCancel(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mAnswer = 2;
        mStep[0] = STEP_CLOSING;
      }
      break;
    }
    case STEP_CLOSING:
      // The picture is still requested in this step and in the closed one, so the screen stays
      // visible after the answer is given.
      mStep[0] = STEP_CLOSED;
      mResult = mAnswer;
      break;
    case STEP_CLOSED:
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, 282);
      break;
  }
  if (mCaller != UID_RANKING_FROM_MISSION) {
    gMessage.DrawMessage(kHelpMessage, kHelpX, UidBottomLineY(), UID_TEXT_COLOUR, kHelpSize,
                         static_cast<int>(UID_DEPTH_TEXT), true);
  }
  CWorkTrans::RequestDraw(this);
}

void CUIDTotalRanking::Draw() {
  if (mFailed != 0) return;
  for (int i = 0; i < UID_RANKING_LAYOUTS; ++i) {
    // These tests go with SetParts: a locked row's letters were not filled, so its layout must not
    // be drawn.
    if (i == LAYOUT_LABELS_FAR && mFar == 0) continue;
    if ((i == LAYOUT_SECRET_FRAME || i == LAYOUT_SECRET_PANEL || i == LAYOUT_SECRETS) && mAnySecret == 0) continue;
    if (i == LAYOUT_ROW_0 && mUnlocked[0] == 0) continue;
    if (i == LAYOUT_ROW_2 && mUnlocked[2] == 0) continue;
    if (i == LAYOUT_ROW_3 && mUnlocked[3] == 0) continue;
    if (i == LAYOUT_ROW_4 && mUnlocked[4] == 0) continue;
    mLayout[i].Draw(&mRoot.mMatrix);
  }
}

void CUIDTotalRanking::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
}
