/*
 * Browses the entries of a page by category, showing them at once as a column of five rows and a
 * grid of nine cells, with a detail view for an open entry. Move builds the rows once the name
 * file has settled and the cells once the thumbnail file has, then reads input, which picks the
 * step that handles the movement. mEntry is the real position; mRow and mCell say where it stands
 * in each window, and BuildCard works out the other entries from them. The result is published
 * only in STEP_LOADS, after pending loads have settled.
 */
#include "game/ui/status/CUIDStatusFileSec.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusFileSec";
constexpr int kAnyJoints = 0xFF;
constexpr int kFrameLevel[3] = {4, 2, 2};
constexpr int kPanelFrame = 1;
constexpr int kArrowUpPart = 1;
constexpr int kArrowDownPart = 2;
constexpr int kArrowDim = 512;  // texture offset of a resting arrow
// Page layout file chunks: the locked tab, the placeholder textures of missing and locked cards,
// the row and cell models.
constexpr int kLockedTabModel = 6;
constexpr int kLockedTabTextures = 7;
constexpr int kRowPlaceholderTextures = 8;
constexpr int kCellPlaceholderTextures = 9;
constexpr int kRowModel = 12;
constexpr int kCellModel = 13;
constexpr int kShownRows = 5;
constexpr int kShownCells = 9;
constexpr float kRowSpacing = -25.0f;
constexpr float kCellX = 85.0f;
constexpr float kCellY = -75.0f;
constexpr float kTabSpacing = 160.0f;
constexpr int kTextureRow = 512;
constexpr uint32_t kLit = UID_GREY_BRIGHT;
constexpr uint32_t kDim = UID_GREY_DIM;
constexpr uint32_t kMissingRow = 0x80E04040;
constexpr uint32_t kCellLit = UID_GREY_NEUTRAL;
constexpr uint32_t kCellDim = 0x80202020;
constexpr int kTutorialPage = 5;
constexpr int kFileTab = 4;
constexpr int kCategorySound = 12;
constexpr int kDetailFrames = 8;
constexpr float kPanelOpen = 1.2f;
constexpr int kTextSize = 16;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kPadL1 = 0x0004;
constexpr uint16_t kPadR1 = 0x0008;

// MoveInput clears these bits and sets the direction; MoveOne adds the two scroll bits when a
// cursor is already at the edge of its window.
enum : uint8_t {
  MOVE_BACK = 0x01,
  MOVE_ON = 0x02,
  MOVE_PREVIOUS_CATEGORY = 0x04,
  MOVE_NEXT_CATEGORY = 0x08,
  MOVE_FAST = 0x10,
  MOVE_LIST_SCROLLS = 0x40,
  MOVE_GRID_SCROLLS = 0x80,
};

// The order matters: Move compares with STEP_LOADS, so a step that an error has to interrupt must
// stay below it.
enum : uint8_t {
  STEP_SETUP = 0,
  STEP_ROWS = 1,
  STEP_ROWS_OPENING = 2,
  STEP_CELLS = 3,
  STEP_CELLS_OPENING = 4,
  STEP_INPUT = 5,
  STEP_ONE = 6,
  STEP_REFRESH = 7,
  STEP_JUMP = 8,
  STEP_DETAIL = 9,
  STEP_LOADS = 10,
  STEP_DONE = 11,
};

// The opening alpha sequence of the cards, one value a frame; then the override is removed.
constexpr int kOpenAlpha[3] = {21, 32, 64};
constexpr int kCloseAlpha[4] = {64, 48, 32, 16};

// A null record counts as settled, so a file whose request was refused holds nothing up. Where the
// content itself is needed, IsLoaded is the test.
bool IsSettled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}
bool IsLoaded(const SLoadOne* record) { return record != nullptr && record->state == LD_STATE_LOADED; }

// The caller's pointer is cleared as well, so a second release does nothing and IsSettled sees no
// pending load.
void Release(SLoadOne*& record) {
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
}

}  // namespace

// positionWord packs the place the cursor was left at: 0x01020005 gives tab slot 1, row 2 and cell
// 5, and bits 8 to 15 are not read. SetUp corrects values that do not fit.
CUIDStatusFileSec::CUIDStatusFileSec(SLoadOne* layout, SLoadOne* page, CCustomizeData* custom, int32_t positionWord,
                                     int pageNo, uint8_t category, uint8_t entry)
    : mPage(static_cast<uint8_t>(pageNo)),
      mCategory(category),
      mEntry(entry),
      mTabSlot(static_cast<uint8_t>(positionWord >> 24 & 0xFF)),
      mRow(static_cast<uint8_t>(positionWord >> 16 & 0xFF)),
      mCell(static_cast<uint8_t>(positionWord & 0xFF)),
      mpLayout(layout),
      mpPage(page),
      mpCustom(custom) {}

CUIDStatusFileSec* CUIDStatusFileSec::Create(SLoadOne* layout, SLoadOne* page, CCustomizeData* custom,
                                             int32_t positionWord, int pageNo, uint8_t category, uint8_t entry) {
  CWorkPull pull;
  CUIDStatusFileSec* screen =
      pull.Start<CUIDStatusFileSec>(UID_WORK_LIST, layout, page, custom, positionWord, pageNo, category, entry);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

void CUIDStatusFileSec::GetEntryRecord(int32_t out[4]) const { Evaluate(mpCustom, mPage, mGroup, mCategory, mEntry, out); }

// The title is given only when the category's first entry is open; -1 makes DrawTexts leave it
// out.
int CUIDStatusFileSec::CategoryTitle() const {
  int32_t first[4];
  Evaluate(mpCustom, mPage, mGroup, mCategory, 0, first);
  return IsOpen(first) ? TitleMessage(mPage, mCategory) : -1;
}

// Leaves the result unpublished: STEP_LOADS does that once the loads have settled, and mError
// stops the drawing until then. The given number is handed to the assertion as its line.
void CUIDStatusFileSec::Fail(int line) {
  KernelAssert(false, "false", kSource, line);
  mError = 1;
  mPageResult = 2;
  mStep[0] = STEP_LOADS;
}

bool CUIDStatusFileSec::SetUp() {
  mGroup = Group();
  // Checked before mPage is used as an index into mVisible.
  if (mPage >= STATUS_FILE_PAGES) return false;
  for (int page = 0; page < STATUS_FILE_PAGES; ++page) mVisible[page] = VisibleCategories(mpCustom, page, mGroup);
  // The position the pages were left at, kept within the category.
  if (mCategory >= mVisible[mPage]) mCategory = 0;
  if (mEntry >= Count()) mEntry = 0;
  // The first tab shows category mCategory - mTabSlot, which must not be negative: category 1 in
  // slot 2 is moved to slot 1. Category and entry are corrected first because the three places
  // depend on them.
  if (mTabSlot > 2 || mTabSlot > mCategory) mTabSlot = static_cast<uint8_t>(mCategory < 2 ? mCategory : 2);
  // The top row shows entry mEntry - mRow, so entry 2 cannot stand in row 4 and is put in row 2.
  if (mRow > 4 || mRow > mEntry) mRow = static_cast<uint8_t>(mEntry < 4 ? mEntry : 4);
  // A cell that does not fit becomes the entry's column in the top line: entry 7 in cell 8 moves
  // to cell 1, which puts entry 6 in cell 0.
  if (mCell > 8 || mCell > mEntry) mCell = static_cast<uint8_t>(mEntry % 3);
  for (int i = 0; i < 3; ++i) {
    CUIDLayout& frame = mFrame[i];
    if (!frame.SetUpOwnModel(mpLayout, 2 * i, 2 * i + 1, i == kPanelFrame ? kBones : kAnyJoints)) return false;
    frame.SetFrontLevel(kFrameLevel[i]);
  }
  mFrame[kPanelFrame].mDraw.AttachMotion(nullptr, mBones);
  UidSetBoneScale(mBones[1], 1.0f, 1.0f);
  mFrame[kPanelFrame].Pose();
  CModel* panel = mFrame[kPanelFrame].GetModel();
  panel->SetPartUvOffset(kArrowUpPart, kArrowDim, 0);
  panel->SetPartUvOffset(kArrowDownPart, kArrowDim, 0);
  mPageLayout.ResetRoot();
  mPageLayout.mDraw.SetTexMode(DRAW_TEX_OWN);
  if (!mPageLayout.SetModel(mpPage, 0, 1, kAnyJoints)) return false;
  mPageLayout.SetFrontLevel(1);
  // The same model serves twice: here with part 1 hidden, and in BuildTabs as an open tab with
  // part 0 hidden.
  mPageLayout.GetModel()->HidePart(1);
  if (!BuildTabs()) return false;
  mTitle = CategoryTitle();
  // The files are only requested here; STEP_ROWS and STEP_CELLS wait for them.
  LoadCategoryFiles();
  return true;
}

bool CUIDStatusFileSec::BuildTabs() {
  for (int i = 0; i < kTabs; ++i) {
    CUIDLayout& tab = mTab[i];
    tab.Release();
    // The current category stands in slot mTabSlot: category 4 in slot 2 puts category 2 in the
    // first tab.
    const int category = mCategory - mTabSlot + i;
    int32_t first[4] = {};
    const bool visible = category < mVisible[mPage];
    if (visible) Evaluate(mpCustom, mPage, mGroup, category, 0, first);
    const bool open = visible && IsOpen(first);
    tab.mDraw.SetTexMode(DRAW_TEX_OWN);
    // A tab past the visible categories and one whose first entry is not open both get the locked
    // model.
    const bool set = open ? tab.SetModel(mpPage, 0, 1, kAnyJoints)
                          : tab.SetModel(mpLayout, kLockedTabModel, kLockedTabTextures, kAnyJoints);
    if (!set) return false;
    tab.SetFrontLevel(1);
    CModel* model = tab.GetModel();
    const uint32_t colour = i == mTabSlot ? kLit : kDim;
    if (open) {
      model->SetPartColor(1, colour);
      model->SetPartUvOffset(1, 0, category * kTextureRow);
      model->HidePart(0);
    } else {
      for (int part = 0; part < model->GetPartNum(); ++part) model->SetPartColor(part, colour);
    }
    Vu0UnitMatrix(&mTabMatrix[i]);
    // Slots 0, 1 and 2 lie at x = -160, 0 and 160.
    mTabMatrix[i].m[3][0] = kTabSpacing * static_cast<float>(i) - kTabSpacing;
  }
  mTabsReady = 1;
  return true;
}

void CUIDStatusFileSec::LoadCategoryFiles() {
  Release(mpNameFile);
  Release(mpThumbFile);
  mpNameFile = gLoadCtrl.LoadFileById(NameFile(mPage, mGroup, mCategory), 0, LANGUAGE_CURRENT);
  // A refused request is reported but does not stop the page: the null pointer counts as settled,
  // and BuildCard then passes no textures for open entries.
  if (mpNameFile == nullptr) KernelAssert(false, "false", kSource, 2776);
  mpThumbFile = gLoadCtrl.LoadFileById(ThumbnailFile(mPage, mGroup, mCategory), 0, LANGUAGE_CURRENT);
  if (mpThumbFile == nullptr) KernelAssert(false, "false", kSource, 2780);
}

// A card for a visible position (rows 0..4, cells 0..8): the entry at that position, its model
// with its picture, or the placeholder of a missing or locked entry.
bool CUIDStatusFileSec::BuildCard(SCard& card, bool row, int position) {
  card.layout.Release();
  // State 1 is an empty place, 2 a card that is kept but not drawn, and 3 a card that is drawn.
  // Until the end of this method the place counts as empty.
  card.state = 1;
  // With the cursor on entry 7 in row 2, row 3 shows entry 8.
  const int entry = mEntry + position - (row ? mRow : mCell);
  // Places before the first entry stay empty, which is not a failure.
  if (entry < 0) return true;
  Evaluate(mpCustom, mPage, mGroup, mCategory, entry, card.record);
  // Word 0 holds four bytes: 0x05020104 gives name chunk 4, name row 1, thumbnail chunk 2 and
  // thumbnail cell 5.
  const uint8_t nameChunk = static_cast<uint8_t>(card.record[0] & 0xFF);
  const uint8_t nameRow = static_cast<uint8_t>(card.record[0] >> 8 & 0xFF);
  const uint8_t thumbChunk = static_cast<uint8_t>(card.record[0] >> 16 & 0xFF);
  const uint8_t thumbCell = static_cast<uint8_t>(card.record[0] >> 24 & 0xFF);
  const bool open = IsOpen(card.record);
  card.layout.mDraw.SetTexMode(DRAW_TEX_OWN);
  uint32_t modelSize = 0;
  uint32_t textureSize = 0;
  void* model = mpLayout->GetChunk(row ? kRowModel : kCellModel, &modelSize);
  void* textures = nullptr;
  if (open) {
    const SLoadOne* pictures = row ? mpNameFile : mpThumbFile;
    textures = IsLoaded(pictures) ? pictures->GetChunk(row ? nameChunk : thumbChunk, &textureSize) : nullptr;
  } else {
    textures = mpLayout->GetChunk(row ? kRowPlaceholderTextures : kCellPlaceholderTextures, &textureSize);
  }
  if (model == nullptr || !card.layout.mDraw.SetModel(model, textures, textures != nullptr ? textureSize : 0)) return false;
  card.layout.SetFrontLevel(1);
  CModel* cardModel = card.layout.GetModel();
  if (row) {
    if (open) cardModel->SetPartUvOffset(0, 0, nameRow * kTextureRow);
  } else if (open) {
    cardModel->SetPartUvOffset(1, (thumbCell % 4) * 1024, (thumbCell / 4) * 768);
    cardModel->HidePart(0);
  } else if (nameChunk == STATUS_FILE_LOCKED) {
    cardModel->ShowPart(0);
    cardModel->HidePart(1);
  } else {
    cardModel->HidePart(0);
    cardModel->ShowPart(1);
  }
  Vu0UnitMatrix(&card.matrix);
  if (row) {
    card.matrix.m[3][1] = kRowSpacing * static_cast<float>(position);
  } else {
    card.matrix.m[3][0] = kCellX * static_cast<float>(position % 3);
    card.matrix.m[3][1] = kCellY * static_cast<float>(position / 3);
  }
  card.state = 3;
  return true;
}

bool CUIDStatusFileSec::BuildRows() {
  for (int p = 0; p < kRows; ++p) {
    // Places beyond the shown ones are emptied, so loops over all kRows find nothing to draw
    // there.
    if (p >= kShownRows) {
      mRowCard[p].layout.Release();
      mRowCard[p].state = 1;
    } else if (!BuildCard(mRowCard[p], true, p)) {
      return false;
    }
  }
  // The cards have new models, so the cursor's colours have to be set again.
  ColourCards();
  return true;
}

bool CUIDStatusFileSec::BuildCells() {
  for (int p = 0; p < kCells; ++p) {
    if (p >= kShownCells) {
      mCellCard[p].layout.Release();
      mCellCard[p].state = 1;
    } else if (!BuildCard(mCellCard[p], false, p)) {
      return false;
    }
  }
  ColourCards();
  return true;
}

void CUIDStatusFileSec::ColourCards() {
  for (int p = 0; p < kShownRows; ++p) {
    SCard& card = mRowCard[p];
    if (card.state != 3) continue;
    const bool missing = (card.record[0] & 0xFF) == STATUS_FILE_MISSING;
    // A missing entry keeps its own colour even under the cursor; cells make no such exception.
    card.layout.GetModel()->SetPartsColor(missing ? kMissingRow : p == mRow ? kLit : kDim);
  }
  for (int p = 0; p < kShownCells; ++p) {
    SCard& card = mCellCard[p];
    if (card.state == 3) card.layout.GetModel()->SetPartsColor(p == mCell ? kCellLit : kCellDim);
  }
}

void CUIDStatusFileSec::SetCardsAlpha(SCard* cards, int count, int alpha) {
  for (int p = 0; p < count; ++p) {
    if (cards[p].state == 3) cards[p].layout.mDraw.SetAlpha(alpha, 1);
  }
}

void CUIDStatusFileSec::ResetCardsAlpha(SCard* cards, int count) {
  for (int p = 0; p < count; ++p) {
    if (cards[p].state == 3) cards[p].layout.mDraw.ResetAlpha();
  }
}

// Hiding gives up the models, so the cards have to be built again before they can be drawn.
void CUIDStatusFileSec::ShowCards(SCard* cards, int count, bool shown) {
  for (int p = 0; p < count; ++p) {
    if (!shown) {
      cards[p].layout.Release();
      cards[p].state = 1;
    }
  }
}

void CUIDStatusFileSec::Move() {
  // STEP_LOADS and STEP_DONE are left alone, so that closing can still finish after an error.
  if (mError != 0 && mStep[0] < STEP_LOADS) mStep[0] = STEP_LOADS;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(1503);
        return;
      }
      mStep[0] = STEP_ROWS;
      mCounter = 0;
      [[fallthrough]];
    case STEP_ROWS:
      // Waiting leaves by break and so still reaches the drawing below: frames and tabs stay on
      // screen while the file loads.
      if (!IsSettled(mpNameFile)) break;
      if (!BuildRows()) {
        Fail(1503);
        return;
      }
      mCounter = 0;
      mStep[0] = STEP_ROWS_OPENING;
      [[fallthrough]];
    case STEP_ROWS_OPENING:
      // Three calls show the rows at alpha 21, 32 and 64; the fourth removes the override and goes
      // straight on to the cells.
      if (mCounter < 3) {
        SetCardsAlpha(mRowCard, kRows, kOpenAlpha[mCounter++]);
        break;
      }
      ResetCardsAlpha(mRowCard, kRows);
      mStep[0] = STEP_CELLS;
      [[fallthrough]];
    case STEP_CELLS:
      if (!IsSettled(mpThumbFile)) break;
      if (!BuildCells()) {
        Fail(1503);
        return;
      }
      mCounter = 0;
      mStep[0] = STEP_CELLS_OPENING;
      [[fallthrough]];
    case STEP_CELLS_OPENING:
      if (mCounter < 3) {
        SetCardsAlpha(mCellCard, kCells, kOpenAlpha[mCounter++]);
        break;
      }
      ResetCardsAlpha(mCellCard, kCells);
      mStep[0] = STEP_INPUT;
      break;
    case STEP_INPUT:
      MoveInput();
      break;
    case STEP_ONE:
      MoveOne();
      break;
    case STEP_REFRESH:
      MoveCategory();
      break;
    case STEP_JUMP:
      MoveJump();
      break;
    case STEP_DETAIL:
      MoveDetail();
      break;
    case STEP_LOADS:
      // The detail file is included because a failure can lead here while it is loading. The owner
      // may remove the page once the result is set, and OnExit then releases all three.
      if (IsSettled(mpNameFile) && IsSettled(mpThumbFile) && IsSettled(mpDetailFile)) {
        mResult = mPageResult;
        mStep[0] = STEP_DONE;
      }
      break;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, 1464);
      break;
  }
  if (mError != 0) return;
  DrawTexts();
  CWorkTrans::RequestDraw(this);
}

void CUIDStatusFileSec::MoveInput() {
  mMoveFlags = 0;
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t repeated = CPad::GetRepWithStick(0);
  const uint16_t held = CPad::GetOnWithStick(0);
  if (UidIsDecide(pressed)) {
    int32_t record[4];
    GetEntryRecord(record);
    // Decide on an entry that is not open does nothing and makes no sound.
    if (!IsOpen(record)) return;
    if (mPage == kTutorialPage && mCategory == 0) {
      mPageResult = 5;
      mStep[0] = STEP_LOADS;
      return;
    }
    UidPlaySe(UID_SE_DECIDE);
    const int content = record[2];
    // Both ranges include their ends: content 5999 leaves the page with result 6, while 6000 opens
    // the detail view here.
    if ((content >= 5500 && content <= 5999) || (content >= 6900 && content <= 6999)) {
      mPageResult = 6;
      mStep[0] = STEP_LOADS;
      return;
    }
    mTitle = -1;
    // MoveDetail and MoveCategory share mPhase, so it is set to 0 before either of them is
    // entered.
    mPhase = 0;
    mStep[0] = STEP_DETAIL;
    return;
  }
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mPageResult = 2;
    mStep[0] = STEP_LOADS;
    return;
  }
  const uint16_t moved = static_cast<uint16_t>(pressed | repeated);
  // Up or down held without a new press means that the movement comes from the repeat; MoveOne
  // then lights the arrow for half the time.
  if ((held & (UID_PAD_UP | UID_PAD_DOWN)) != 0 && (pressed & (UID_PAD_UP | UID_PAD_DOWN)) == 0) mMoveFlags |= MOVE_FAST;
  // Directions accept repeats, while the shoulder buttons below need a new press.
  if (moved & UID_PAD_DOWN) {
    mMoveFlags |= MOVE_ON;
    mStep[0] = STEP_ONE;
  } else if (moved & UID_PAD_UP) {
    mMoveFlags |= MOVE_BACK;
    mStep[0] = STEP_ONE;
  } else if (moved & UID_PAD_RIGHT) {
    mMoveFlags |= MOVE_ON;
    mStep[0] = STEP_JUMP;
  } else if (moved & UID_PAD_LEFT) {
    mMoveFlags |= MOVE_BACK;
    mStep[0] = STEP_JUMP;
  } else if (pressed & kPadL1) {
    mMoveFlags |= MOVE_PREVIOUS_CATEGORY;
    mPhase = 0;
    mStep[0] = STEP_REFRESH;
  } else if (pressed & kPadR1) {
    mMoveFlags |= MOVE_NEXT_CATEGORY;
    mPhase = 0;
    mStep[0] = STEP_REFRESH;
  } else if ((mpCustom == nullptr || mpCustom->mDirectTab != kFileTab) && (pressed & (kPadL2 | kPadR2)) != 0) {
    mPageResult = (pressed & kPadL2) != 0 ? 3 : 4;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_LOADS;
  }
}

void CUIDStatusFileSec::MoveOne() {
  // Set first, so that a move past either end simply returns to input and Fail can still replace
  // the step further down.
  mStep[0] = STEP_INPUT;
  if ((mMoveFlags & MOVE_ON) != 0) {
    if (mEntry + 1 >= Count()) return;
    ++mEntry;
    // The row cursor runs down to row 4 and then stays there while the list moves under it.
    if (mRow < 4) {
      ++mRow;
    } else {
      mMoveFlags |= MOVE_LIST_SCROLLS;
    }
    if (mCell < 8) {
      ++mCell;
    } else {
      // The grid scrolls by a whole line: from entry 8 in cell 8 the cursor goes to entry 9 in
      // cell 6, and cell 0 then shows entry 3.
      mCell = 6;
      mMoveFlags |= MOVE_GRID_SCROLLS;
    }
  } else {
    if (mRow == 0 && mEntry == 0) return;
    --mEntry;
    if (mRow > 0) {
      --mRow;
    } else {
      mMoveFlags |= MOVE_LIST_SCROLLS;
    }
    if (mCell > 0) {
      --mCell;
    } else {
      // Going back from entry 3 in cell 0 leads to entry 2 in cell 2, the end of the new top line.
      mCell = 2;
      mMoveFlags |= MOVE_GRID_SCROLLS;
    }
  }
  UidPlaySe(UID_SE_CURSOR);
  if ((mMoveFlags & MOVE_LIST_SCROLLS) != 0) {
    // Kept apart from mMoveFlags, which MoveInput clears on the next call while the arrow is still
    // lit.
    mArrowFlags = mMoveFlags;
    mArrowTimer = (mMoveFlags & MOVE_FAST) != 0 ? 4 : 8;
  }
  if (!BuildRows() || !BuildCells()) Fail(1503);
}

void CUIDStatusFileSec::MoveJump() {
  int passed = 0;
  if ((mMoveFlags & MOVE_ON) != 0) {
    // Forward leads to the first entry after the nine shown: from cell 4 that is 5 entries on, or
    // fewer where the list ends.
    const int most = 9 - mCell;
    while (passed < most && mEntry + 1 < Count()) {
      ++mEntry;
      ++passed;
    }
  } else {
    // Back leads to the entry in cell 0, or a full nine entries back when the cursor is already
    // there.
    const int most = mCell == 0 ? 9 : mCell;
    while (passed < most && mEntry > 0) {
      --mEntry;
      ++passed;
    }
  }
  if (passed == 0) {
    mStep[0] = STEP_INPUT;
    return;
  }
  UidPlaySe(UID_SE_CURSOR);
  // The places follow from the entry number: entry 13 gives row 3 and, going forward, cell 1,
  // since 13 % 9 is 4 and 4 % 3 is 1. Neither can exceed the entry, so no window starts before
  // entry 0.
  mRow = static_cast<uint8_t>(mEntry % 5);
  mCell = (mMoveFlags & MOVE_ON) != 0 ? static_cast<uint8_t>(mEntry % 9 % 3) : 0;
  mArrowFlags = mMoveFlags;
  mArrowTimer = 8;
  // Without the category bits MoveCategory only closes the cards and has them built again, keeping
  // the category and its files.
  mMoveFlags &= static_cast<uint8_t>(~(MOVE_PREVIOUS_CATEGORY | MOVE_NEXT_CATEGORY));
  mPhase = 0;
  mStep[0] = STEP_REFRESH;
}

// A new category, or the list rebuilt at a new position: the cards close, are made again (with
// the category's picture files on a category change) and open, rows first.
void CUIDStatusFileSec::MoveCategory() {
  switch (mPhase) {
    case 0: {
      if ((mMoveFlags & (MOVE_PREVIOUS_CATEGORY | MOVE_NEXT_CATEGORY)) != 0) {
        const bool next = (mMoveFlags & MOVE_NEXT_CATEGORY) != 0;
        // Categories do not wrap: at either end control goes back to input without a sound.
        if (next ? mCategory + 1 >= mVisible[mPage] : mCategory == 0) {
          mStep[0] = STEP_INPUT;
          return;
        }
        if (next) {
          ++mCategory;
          // The lit tab moves until it reaches the last slot, then the strip moves: next from
          // category 2 in slot 2 gives category 3 in slot 2, with category 1 in the first tab.
          if (mTabSlot < 2) ++mTabSlot;
        } else {
          --mCategory;
          if (mTabSlot > 0) --mTabSlot;
        }
        UidPlaySe(kCategorySound);
        mEntry = 0;
        mRow = 0;
        mCell = 0;
        if (!BuildTabs()) {
          Fail(1503);
          return;
        }
        LoadCategoryFiles();
      }
      mCounter = 0;
      mPhase = 1;
      [[fallthrough]];
    }
    case 1:
      // Four calls fade both sets of cards through 64, 48, 32 and 16; the fifth removes them.
      if (mCounter < 4) {
        SetCardsAlpha(mRowCard, kRows, kCloseAlpha[mCounter]);
        SetCardsAlpha(mCellCard, kCells, kCloseAlpha[mCounter]);
        ++mCounter;
        return;
      }
      ShowCards(mRowCard, kRows, false);
      ShowCards(mCellCard, kCells, false);
      mTitle = CategoryTitle();
      mCounter = 0;
      // From here the normal opening takes over: it waits for the files and builds the cards at
      // the new position.
      mStep[0] = STEP_ROWS;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mStep[0] = STEP_INPUT;
      return;
  }
}

void CUIDStatusFileSec::MoveDetail() {
  CModel* panel = mFrame[kPanelFrame].GetModel();
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  // Phases 0 to 3 open the view, 4 waits for a button, and 5 and 6 restore the list. Loading
  // overlaps the movement: the detail file is fetched while the panel opens, the thumbnails while
  // it closes.
  switch (mPhase) {
    case 0: {
      panel->HidePart(kArrowUpPart);
      panel->HidePart(kArrowDownPart);
      mTitle = -1;
      ShowCards(mCellCard, kCells, false);
      // Released only after the cells that show its pictures; phase 4 requests it again.
      Release(mpThumbFile);
      int32_t record[4];
      GetEntryRecord(record);
      mpDetailFile = gLoadCtrl.LoadFileById(record[2], 0, LANGUAGE_CURRENT);
      if (mpDetailFile == nullptr) {
        Fail(2178);
        return;
      }
      mCounter = kDetailFrames;
      mPhase = 1;
      [[fallthrough]];
    }
    case 1: {
      // Counted 8 down to 1: the panel opens to 2.2 and the row rises to the top.
      const float counter = static_cast<float>(mCounter);
      // The scale is 1.15 at counter 8, 1.3 at 4 and 2.2 at 1, so most of the opening comes at the
      // end.
      UidSetBoneScale(mBones[1], 1.0f, kPanelOpen / counter + 1.0f);
      mFrame[kPanelFrame].Pose();
      for (int p = 0; p < kShownRows; ++p) {
        SCard& card = mRowCard[p];
        if (card.state != 3) continue;
        if (p == mRow) {
          // Row 4 starts at y = -100 and has reached -50 at counter 4, while the other rows fade
          // from alpha 64 to 8.
          card.matrix.m[3][1] = kRowSpacing * static_cast<float>(mRow) * counter / kDetailFrames;
        } else {
          card.layout.mDraw.SetAlpha(8 * mCounter, 1);
        }
      }
      if (--mCounter > 0) return;
      // The last counted value is 1, which leaves the row an eighth of its way short, so the top
      // position is set outright.
      mRowCard[mRow].matrix.m[3][1] = 0.0f;
      for (int p = 0; p < kShownRows; ++p) {
        // State 2 stops the drawing but keeps the model, so phase 5 can bring the row back without
        // building it again.
        if (p != mRow && mRowCard[p].state == 3) mRowCard[p].state = 2;
      }
      int32_t record[4];
      GetEntryRecord(record);
      mTitle = record[1];
      mPhase = 2;
      return;
    }
    case 2:
      if (!IsSettled(mpDetailFile)) return;
      mDetail.ResetRoot();
      mDetail.mDraw.SetTexMode(DRAW_TEX_OWN);
      // Detail files are pictures like the items': chunk 1 the model, chunk 0 its textures.
      if (!mDetail.SetModel(mpDetailFile, 1, 0, kAnyJoints)) {
        Fail(1503);
        return;
      }
      mDetail.SetFrontLevel(1);
      Vu0UnitMatrix(&mDetailMatrix);
      mDetailShown = 1;
      mCounter = 1;
      mPhase = 3;
      [[fallthrough]];
    case 3:
      // Seven calls raise the alpha from 8 to 56; the next one removes the override.
      if (mCounter < 8) {
        mDetail.mDraw.SetAlpha(8 * mCounter++, 1);
        return;
      }
      mDetail.mDraw.ResetAlpha();
      mPhase = 4;
      return;
    case 4:
      if (!UidIsDecide(pressed) && !UidIsCancel(pressed)) return;
      UidPlaySe(UID_SE_CANCEL);
      // The layout goes before the file that its model and textures came from.
      mDetail.Release();
      mDetailShown = 0;
      Release(mpDetailFile);
      mpThumbFile = gLoadCtrl.LoadFileById(ThumbnailFile(mPage, mGroup, mCategory), 0, LANGUAGE_CURRENT);
      if (mpThumbFile == nullptr) KernelAssert(false, "false", kSource, 2780);
      mCounter = kDetailFrames;
      mPhase = 5;
      return;
    case 5: {
      // Counted 8 down to 1: the panel closes to 1.0 and the row returns to its place.
      const float counter = static_cast<float>(mCounter);
      // The scale is 2.05 at counter 8, 1.9 at 4 and exactly 1.0 at 1.
      UidSetBoneScale(mBones[1], 1.0f, 2.2f - kPanelOpen / counter);
      mFrame[kPanelFrame].Pose();
      for (int p = 0; p < kShownRows; ++p) {
        SCard& card = mRowCard[p];
        if (p == mRow && card.state == 3) {
          // Row 4 passes y = -12.5 at counter 8 and -50 at 2 and reaches -100 at 1, so no final
          // correction is needed.
          card.matrix.m[3][1] = kRowSpacing * static_cast<float>(mRow) / counter;
        } else if (card.state == 2 || card.state == 3) {
          card.state = 3;
          // Whole-number division: 64 / 5 gives 12. The counter is at least 1 here, because the
          // call that brings it to 0 moves on to phase 6.
          card.layout.mDraw.SetAlpha(64 / mCounter, 1);
        }
      }
      if (--mCounter > 0) return;
      ResetCardsAlpha(mRowCard, kRows);
      mPhase = 6;
      return;
    }
    case 6:
      // The cells need the thumbnails requested in phase 4, so the arrows and the category title
      // come back only after that load.
      if (!IsSettled(mpThumbFile)) return;
      if (!BuildCells()) {
        Fail(1503);
        return;
      }
      panel->ShowPart(kArrowUpPart);
      panel->ShowPart(kArrowDownPart);
      mTitle = CategoryTitle();
      mPhase = 0;
      mStep[0] = STEP_INPUT;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mStep[0] = STEP_INPUT;
      return;
  }
}

void CUIDStatusFileSec::DrawTexts() {
  const bool detail = mStep[0] == STEP_DETAIL;
  if (mTitle >= 0) {
    gMessage.DrawMessage(mTitle, detail ? 38 : 44, detail ? 82 : 160, UID_TEXT_COLOUR, kTextSize, UID_DEPTH_TEXT, false);
  }
  const int guide = detail ? 12552 : 12550;
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(guide, kTextSize));
  UidDrawMessage(guide, 472 - width, UidBottomLineY() + 2, kTextSize);
  if (mCategory > 0) UidDrawMessage(12545, 24, 32, kTextSize);
  if (mCategory + 1 < mVisible[mPage]) UidDrawMessage(12546, 448, 32, kTextSize);
  gMessage.SetNumber(0, mEntry + 1);
  gMessage.SetNumber(1, Count());
  // The counter is set around x = 176: the current number ends there, the slash starts there and
  // the total follows it. A number 20 wide starts at 156.
  const int counterWidth = UidTextWidth(gMessage.DrawMessageNoUpload(12540, kTextSize));
  UidDrawMessage(12540, 176 - counterWidth, 56, kTextSize);
  const uint32_t slash = UidDrawMessage(12542, 176, 56, kTextSize);
  UidDrawMessage(12541, 176 + UidTextWidth(slash), 56, kTextSize);
  CModel* panel = mFrame[kPanelFrame].GetModel();
  // The timer counts calls of this method. Texture offset 0 is the lit arrow; when the timer runs
  // out both arrows go back to the resting offset.
  if (mArrowTimer > 0) {
    --mArrowTimer;
    panel->SetPartUvOffset((mArrowFlags & MOVE_BACK) != 0 ? kArrowUpPart : kArrowDownPart, 0, 0);
    if (mArrowTimer == 0) {
      panel->SetPartUvOffset(kArrowUpPart, kArrowDim, 0);
      panel->SetPartUvOffset(kArrowDownPart, kArrowDim, 0);
    }
  }
}

void CUIDStatusFileSec::Draw() {
  for (CUIDLayout& frame : mFrame) frame.Draw();
  if (mTabsReady != 0) {
    for (int i = 0; i < kTabs; ++i) mTab[i].Draw(&mTabMatrix[i]);
  }
  mPageLayout.Draw();
  if (mDetailShown != 0) mDetail.Draw(&mDetailMatrix);
  // Cards in state 2 keep their model but are passed over here, which is how the other rows vanish
  // behind an open detail view.
  for (SCard& card : mRowCard) {
    if (card.state == 3) card.layout.Draw(&card.matrix);
  }
  for (SCard& card : mCellCard) {
    if (card.state == 3) card.layout.Draw(&card.matrix);
  }
}

void CUIDStatusFileSec::OnExit() {
  // This may follow a failed set-up, so files may be null, which the helper allows. mpLayout and
  // mpPage came from the caller and are not released here.
  Release(mpNameFile);
  Release(mpThumbFile);
  Release(mpDetailFile);
  for (CUIDLayout& frame : mFrame) frame.Release();
  for (CUIDLayout& tab : mTab) tab.Release();
  mPageLayout.Release();
  mDetail.Release();
  for (SCard& card : mRowCard) card.layout.Release();
  for (SCard& card : mCellCard) card.layout.Release();
  mBoneFrames.Release();
}
