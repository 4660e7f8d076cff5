/*
 * Runs the continue dialog after a death: it offers to pay with an orb, shows a menu of choices
 * and leaves a result for its owner. Move takes the screen through loading, set-up, running,
 * payment and end, and the result can be read only at the end. While running, a gold or yellow
 * flow, stepped by mStep[1], reads the pad and sends commands to small animation tasks, which
 * show, fade and hide the parts of three layouts. The flow runs before the tasks in each frame, so
 * a command takes effect in that same frame. The flows and the menu tasks share the cursors
 * mMenuCursor and mYesNoCursor.
 */
#include "game/ui/popup/CUIDGoldOrb.h"

#include "game/core/CAppli.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/core/GameFileId.h"
#include "game/core/GameServices.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDGoldOrb";
constexpr int kLayoutFile = 293;
constexpr int kSmokeFile = 820;
constexpr int16_t kSmokeLevel = 4;
// Follows the six chunks of the layouts: SetUpLayouts gives layout i the chunks 2i and 2i + 1, so
// the three use 0 to 5.
constexpr int kMotionChunk = 6;
constexpr int kHintMessage = 12601;
constexpr int kHintStartY = 128;
constexpr int kOrbCost = 500;
constexpr int kQuestionSound = 8;
constexpr int kCancelRefusedSound = 19;
constexpr int kConfirmSound = 25;
constexpr int kOrbSound = 28;
constexpr int kHintSound = 30;
constexpr uint32_t kLit = UID_GREY_BRIGHT;
constexpr uint32_t kDim = UID_GREY_DIM;
constexpr float kPanelOpenFrame = 50.0f;
constexpr float kPanelClosedFrame = 70.0f;
// The size of the ring that ReadInput walks, not the number of rows on screen; mRowMask tells
// which of the 16 can be chosen.
constexpr int kRows = 16;
// The orbs the two modes pay with (item ids).
constexpr int kGoldOrbItem = 5;
constexpr int kYellowOrbItem = 6;
// The bit of the game record's progress word that marks the hint as shown (once per game).
constexpr uint32_t kHintShown = 0x100000;
// The game record's progress word in the system data (the running mission's starts as its copy).
constexpr int kRecordProgress = 152;

enum : uint8_t {
  STEP_LOAD = 0,
  STEP_SETUP = 1,
  STEP_RUN = 2,
  STEP_PAY = 3,
  STEP_END = 6,
};
// Outside the range of the task steps below, so RunTask can test for it before it looks at the
// task's kind.
constexpr uint8_t TASK_CLEAN_UP = 255;

// The results.
enum : int32_t {
  // The values from 2 to 4 must stay consecutive and in menu order, because the flows compute the
  // result as a base plus the cursor row.
  RESULT_HERE = 1,
  RESULT_RESTART = 2,
  RESULT_RETRY = 3,
  RESULT_GIVE_UP = 4,
};

// Orb-count digit cells in texels of the layout's texture.
constexpr int16_t kDigitCell[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 76}, {24, 76}, {48, 76}, {72, 76}, {96, 76}};

struct SPart {
  uint8_t layout;
  uint8_t part;
};
// The parts each task kind fades, shows and hides.
struct SParts {
  SPart parts[9];
  int count;
};
// Indexed by task kind. The two menus share parts 2, 3 and 8 to 11 of layout 2, so they must not
// run together: cleaning up one would hide parts of the other. The question uses other parts and
// can overlap with a menu.
constexpr SParts kTaskParts[CUIDGoldOrb::kTasks] = {
    {{{0, 0}}, 1},
    {{{1, 0}, {1, 1}, {1, 3}}, 3},
    {{{0, 1}, {0, 2}, {1, 2}}, 3},
    {{{2, 0}, {2, 4}, {2, 5}}, 3},
    {{{2, 2}, {2, 3}, {2, 8}, {2, 9}, {2, 10}, {2, 11}}, 6},
    {{{2, 1}, {2, 2}, {2, 3}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}, {2, 11}}, 9},
};
// The rows of the two menus and the Yes/No words of each row (layout 2).
constexpr int kMenuRowParts[2][3] = {{2, 3, -1}, {1, 2, 3}};
// Indexed by menu (0 for two rows, 1 for three), row and word, Yes first. The two-row menu is the
// three-row one without its first row, so its row 0 has the words 8 and 9, like row 1 of the
// other. The -1 entries only fill the table; RunMenu keeps the row below the row count.
constexpr int kMenuPairParts[2][3][2] = {{{8, 9}, {10, 11}, {-1, -1}}, {{6, 7}, {8, 9}, {10, 11}}};

// Task steps.
enum : uint8_t {
  // The numbers are reused between task kinds: 3 is a fade-out for most tasks but the Yes/No stage
  // for a menu, and 4 is dimming, hidden or a menu's fade-out. A step means something only
  // together with the task's kind.
  TS_SHOW = 0,
  TS_FADE_IN = 1,
  TS_WAIT = 2,
  TS_FADE_OUT = 3,
  // Panel: command 2 dims to 8 and waits there; command 0 then brings it back.
  TS_DIM = 4,
  TS_DIMMED = 5,
  TS_VANISH = 6,
  TS_UNDIM = 7,
  // Count, question: hidden until command 0.
  TS_HIDDEN = 4,
  TS_FADE_TO_HIDDEN = 5,
  // Menus: the Yes/No words of the row are shown.
  TS_CONFIRM = 3,
  TS_MENU_FADE_OUT = 4,
};

// Gives null when there is no game context, so callers test the result before they use it.
CGameW* GameWorld() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr ? context->mpGameW : nullptr;
}

bool IsReady(const SLoadOne* record) {
  return record != nullptr && (record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED);
}

}  // namespace

// Starts the work on the UI list and reserves the bones that the motion of layout 1 needs. Returns
// null when either the work or the memory for the bones can't be had.
CUIDGoldOrb* CUIDGoldOrb::Create() {
  CWorkPull pull;
  CUIDGoldOrb* screen = pull.Start<CUIDGoldOrb>(UID_WORK_LIST);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

// mResult is set as soon as the player confirms, while the fades still run and the orb is not yet
// taken. Giving 0 until STEP_END keeps the owner from acting too early.
int32_t CUIDGoldOrb::GetResult() const { return mStep[0] == STEP_END ? mResult : 0; }

// The smoke background is a work of its own, made from a file that OnExit releases, so a kill
// request has to be handed on to it.
void CUIDGoldOrb::OnKillRequest() {
  if (mpSmoke != nullptr) mpSmoke->RequestKill();
}

int CUIDGoldOrb::OrbItem() const { return mMode == MODE_GOLD ? kGoldOrbItem : kYellowOrbItem; }

// Binds the three models and hides all their parts; from then on a part appears only when a task
// shows it. Returns false at the first model or motion that fails, which leaves the later layouts
// without a model.
bool CUIDGoldOrb::SetUpLayouts() {
  mTransA.Reset();
  mTransB.Reset();
  for (int i = 0; i < 3; ++i) {
    CUIDLayout& layout = mLayout[i];
    // Only layout 1 is animated, so only it gets the real bone count, and its motion is attached
    // and posed once here before anything is drawn.
    if (!layout.SetModel(mpLayoutFile, 2 * i, 2 * i + 1, i == 1 ? kBones : 255)) return false;
    if (i == 1) {
      if (!layout.AttachMotion(mpLayoutFile, kMotionChunk, mBones)) return false;
      layout.PlayAttachedMotion();
      layout.Pose(&mTransA.mMatrix);
    }
    layout.SetFrontLevel(3 - i);
  }
  for (int part = 0; part <= 2; ++part) mLayout[0].GetModel()->HidePart(part);
  for (int part = 0; part <= 3; ++part) mLayout[1].GetModel()->HidePart(part);
  for (int part = 0; part <= 11; ++part) mLayout[2].GetModel()->HidePart(part);
  return true;
}

void CUIDGoldOrb::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case STEP_LOAD: {
      mpLayoutFile = nullptr;
      mpSmokeFile = nullptr;
      mpSmoke = nullptr;
      // The mode must be known before OrbItem is called two lines below, since it decides which
      // item is counted. A stored value of 1 gives gold and any other value yellow.
      mMode = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 1 ? MODE_GOLD : MODE_YELLOW;
      const CGameW* world = GameWorld();
      mOrbStart = static_cast<uint8_t>(world != nullptr ? world->GetItemCount(OrbItem()) : 0);
      mpLayoutFile = gLoadCtrl.LoadFileById(kLayoutFile, 0, LANGUAGE_CURRENT);
      mpSmokeFile = gLoadCtrl.LoadFileById(kSmokeFile, 0, LANGUAGE_CURRENT);
      // A copy for display only: the flows lower it when the player pays, while the real item
      // count stays as it is until STEP_PAY.
      mOrbShown = mOrbStart;
      mResult = 0;
      mStep[0] = STEP_SETUP;
      [[fallthrough]];
    }
    case STEP_SETUP:
      // A file that could not even be asked for never becomes ready: the set-up fails.
      if (mpLayoutFile != nullptr && mpSmokeFile != nullptr && (!IsReady(mpLayoutFile) || !IsReady(mpSmokeFile))) return;
      if (!SetUpLayouts()) {
        // The owner waits for a result: continue from the restart point, no orb taken.
        KernelAssert(false, "false", kSource, 224);
        mResult = RESULT_RESTART;
        mStep[0] = STEP_END;
        return;
      }
      mpSmoke = CUIDSmorkBg::Create(mpSmokeFile, kSmokeLevel);
      // The only later use of mpSmoke, in OnKillRequest, tests it for null.
      KernelAssert(mpSmoke != nullptr, "false", kSource, 164);
      mStep[0] = STEP_RUN;
      mStep[1] = 0;
      return;
    case STEP_RUN:
      if (mMode == MODE_GOLD) {
        UpdateGoldMode();
      } else if (mMode == MODE_YELLOW) {
        UpdateYellowMode();
      } else {
        KernelAssert(false, "false", kSource, 178);
      }
      RunTasks();
      // Also reached in the frame in which a flow has just moved on to STEP_PAY; Draw tests the
      // step and draws nothing then.
      CWorkTrans::RequestDraw(this);
      return;
    case STEP_PAY:
      // Only one result costs an orb in each mode: RESULT_HERE in gold and RESULT_RESTART in
      // yellow. In gold a restart is free, so the mode has to be part of the test.
      if (mOrbStart > 0 && ((mMode == MODE_GOLD && mResult == RESULT_HERE) || (mMode == MODE_YELLOW && mResult == RESULT_RESTART))) {
        if (CGameW* world = GameWorld()) {
          // The count is read again here rather than taken from mOrbStart, so that it is not
          // lowered below zero.
          if (world->GetItemCount(OrbItem()) > 0) world->AddItemCount(OrbItem(), -1);
          world->mItemUseTotal += kOrbCost;
        }
      }
      mStep[0] = STEP_END;
      return;
    case STEP_END:
      return;
    default:
      KernelAssert(false, "false", kSource, 215);
      mResult = RESULT_RESTART;
      mStep[0] = STEP_END;
      return;
  }
}

// ---- input, hint, music ----

int CUIDGoldOrb::ReadInput() {
  const uint16_t pressed = UidPadTrg();
  // Returns 0 for no decision, 1 for a confirmed row or Yes, and 2 for cancel or No. Buttons are
  // tested before directions, so a press that decides never moves the cursor in the same frame.
  // Yes/No cursor 0 is Yes and 1 is No.
  if (UidIsDecide(pressed)) {
    if (mYesNo == 1) return mYesNoCursor == 1 ? 2 : 1;
    return 1;
  }
  if (UidIsCancel(pressed)) {
    // Puts the cursor on No, so the words on screen agree with the answer that is returned.
    if (mYesNo == 1) mYesNoCursor = 1;
    return 2;
  }
  const uint16_t moved = static_cast<uint16_t>(pressed | UidPadRep());
  const int8_t cursor = mMenuCursor;
  const uint8_t yesNo = mYesNoCursor;
  if (moved & (UID_PAD_DOWN | UID_PAD_UP)) {
    // The next (or previous) row that can be chosen; an empty mask keeps the cursor.
    const int direction = (moved & UID_PAD_DOWN) != 0 ? 1 : kRows - 1;
    // Going up adds 15, which is one step back in a ring of 16. With mask 7 and the cursor on row
    // 0, the walk passes 15, 14 and so on down to 3 and stops at 2, so up from the first row leads
    // to the last. With a single row in the mask the walk comes back to where it began and no
    // sound is played.
    int row = mMenuCursor;
    for (int i = 0; i < kRows; ++i) {
      row = (row + direction) % kRows;
      if (mRowMask >> row & 1) {
        mMenuCursor = static_cast<int8_t>(row);
        break;
      }
    }
  } else if ((moved & (UID_PAD_LEFT | UID_PAD_RIGHT)) != 0 && mYesNo == 1) {
    mYesNoCursor ^= 1;
  }
  if (cursor != mMenuCursor || yesNo != mYesNoCursor) UidPlaySe(UID_SE_CURSOR);
  return 0;
}

// True only from the third death on and while neither progress word has the bit. Without a game
// world the hint is skipped.
bool CUIDGoldOrb::NeedsHint() const {
  const CGameW* world = GameWorld();
  if (world == nullptr || gSystemData.GetI32(SYSTEM_DATA_DEATHS) <= 2) return false;
  // The running mission's flag and the record's: a retry starts the mission again from the record,
  // and the hint stays shown once a game.
  const auto recorded = static_cast<uint32_t>(gSystemData.GetI32(kRecordProgress));
  return ((world->mProgress | recorded) & kHintShown) == 0;
}

// Returns true once the hint has been confirmed, and false in each frame before that. It waits for
// the backdrop to finish its fade-in, raises the text, then waits for the decide button.
bool CUIDGoldOrb::RunHint() {
  switch (mHintState) {
    case 0:
      if (GetTaskStatus(TASK_BACKDROP) != TASK_WAITING) return false;
      mHintAlpha = 0;
      mHintY = kHintStartY;
      mHintX = static_cast<int16_t>(UidCentredX(kHintMessage));
      mHintState = 1;
      [[fallthrough]];
    case 1:
      // Eight frames in all: the level goes from 0 to 128 in steps of 16 while y goes from 128 to
      // 112 in steps of 2. The first of them runs in the frame that set the start values. Decide
      // is not read until the text has arrived.
      if (mHintAlpha < 128) {
        mHintY = static_cast<int16_t>(mHintY - 2);
        mHintAlpha = static_cast<uint8_t>(mHintAlpha + 16);
        if (mHintAlpha >= 128) {
          UidPlaySe(kHintSound);
          mHintState = 2;
        }
      }
      return false;
    case 2:
      if (!UidIsDecide(UidPadTrg())) return false;
      if (CGameW* world = GameWorld()) {
        world->mProgress |= kHintShown;
      }
      gSystemData.SetI32(kRecordProgress,
                         static_cast<int32_t>(static_cast<uint32_t>(gSystemData.GetI32(kRecordProgress)) | kHintShown));
      UidPlaySe(UID_SE_DECIDE);
      mHintState = 3;
      return true;
    default:
      return true;
  }
}

// Fader 0 holds the player's music volume: the dialog halves it and gives it back, never more.
void CUIDGoldOrb::FadeMusic(bool down) {
  // Both directions start from the player's setting, not from the fader's current level, so
  // repeated calls can't halve it twice: a setting of 100 goes to 50 and back to 100.
  const int volume = GetMusicVolume();
  for (int i = 0; i < CCriAdx::STREAM_COUNT; ++i) {
    CCriAdxFader& fader = gCriAdx.GetStream(i).GetFader(0);
    if (down) {
      fader.FadeTo(30, volume / 2);
    } else {
      fader.FadeTo(20, volume);
    }
  }
}

void CUIDGoldOrb::PlayContinueMusic() {
  CGameW* world = GameWorld();
  if (world != nullptr && world->mpBgmMgr != nullptr) world->mpBgmMgr->PlayContinueBgm();
}

// ---- the two flows ----

void CUIDGoldOrb::OpenRows(uint8_t mask) {
  // Bit n of the mask makes row n selectable: 7 opens three rows and 3 opens two. Called once the
  // menu has faded in, so the pad can't move the cursor before that.
  mRowMask = mask;
  mYesNo = 0;
  mYesNoCursor = 0;
  mMenuCursor = 0;
}

// Moves from choosing a row to its Yes/No question. The empty mask locks the cursor on the chosen
// row, which the result is later computed from, and the answer starts on No so that a second press
// of decide does not confirm.
void CUIDGoldOrb::AskRow(int menuTask) {
  UidPlaySe(UID_SE_DECIDE);
  SetTaskCommand(menuTask, 0);
  mRowMask = 0;
  mYesNo = 1;
  mYesNoCursor = 1;
}

// One frame of choosing a row, for menus that can't be cancelled: cancel only plays the refusal
// sound. True when the Yes/No question has been opened.
bool CUIDGoldOrb::ChooseRow(int menuTask) {
  const int input = ReadInput();
  if (input == 1) AskRow(menuTask);
  if (input == 2) UidPlaySe(kCancelRefusedSound);
  return input == 1;
}

// The reverse of AskRow: command 1 hides the Yes/No words and the mask makes the rows selectable
// again. mMenuCursor is left alone, so the player returns to the same row.
void CUIDGoldOrb::BackToRows(int menuTask, uint8_t mask) {
  UidPlaySe(UID_SE_CANCEL);
  SetTaskCommand(menuTask, 1);
  mYesNo = 0;
  mRowMask = mask;
}

// Steps 0 to 2 bring in the backdrop and the hint. With an orb, steps 3 to 5 ask whether to use
// it; a No, or having no orb, leads to the three-row menu in steps 6 to 8. Step 9 waits for the
// fades on every route.
void CUIDGoldOrb::UpdateGoldMode() {
  uint8_t& sub = mStep[1];
  switch (sub) {
    case 0:
      StartTask(TASK_BACKDROP);
      sub = NeedsHint() ? 1 : 2;
      break;
    case 1:
      if (RunHint()) sub = 2;
      break;
    case 2:
      if (GetTaskStatus(TASK_BACKDROP) != TASK_WAITING) break;
      if (mOrbStart > 0) {
        StartTask(TASK_PANEL);
        UidPlaySe(kQuestionSound);
        FadeMusic(true);
        sub = 3;
      } else {
        StartTask(TASK_THREE_ROWS);
        sub = 6;
      }
      break;
    case 3:
      if (GetTaskStatus(TASK_PANEL) != TASK_WAITING) break;
      StartTask(TASK_QUESTION);
      StartTask(TASK_COUNT);
      mMenuCursor = 0;
      // No is preselected before the question fades in, because RunQuestion colours the words from
      // this cursor.
      mYesNoCursor = 1;
      sub = 4;
      break;
    case 4:
      if (GetTaskStatus(TASK_QUESTION) != TASK_WAITING || GetTaskStatus(TASK_COUNT) != TASK_WAITING) break;
      mRowMask = 0;
      mYesNo = 1;
      mMenuCursor = 0;
      mYesNoCursor = 1;
      sub = 5;
      break;
    case 5: {
      const int input = ReadInput();
      if (input == 1) {
        // Lowered before the tasks run in this frame, so the count fades out already showing the
        // number that is left: 3 becomes 2.
        if (mOrbShown > 0) --mOrbShown;
        // Every live task needs an ending here. One left out would stay in use, and step 9 would
        // wait for it forever.
        for (int kind : {TASK_BACKDROP, TASK_PANEL, TASK_COUNT, TASK_QUESTION}) SetTaskCommand(kind, 0);
        mResult = RESULT_HERE;
        UidPlaySe(kOrbSound);
        FadeMusic(false);
        sub = 9;
      } else if (input == 2) {
        UidPlaySe(UID_SE_CANCEL);
        StartTask(TASK_THREE_ROWS);
        // Aborted tasks are gone in this same frame without a fade, and their parts make room for
        // the menu. The panel stays behind the menu, dimmed.
        AbortTask(TASK_COUNT);
        AbortTask(TASK_QUESTION);
        SetTaskCommand(TASK_PANEL, 2);
        FadeMusic(false);
        sub = 6;
      }
      break;
    }
    case 6:
      if (GetTaskStatus(TASK_THREE_ROWS) != TASK_WAITING) break;
      OpenRows(7);
      // In this mode the continue music starts only when the orb was refused or there was none;
      // the yellow flow starts it at once.
      PlayContinueMusic();
      sub = 7;
      break;
    case 7:
      if (ChooseRow(TASK_THREE_ROWS)) sub = 8;
      break;
    case 8: {
      const int input = ReadInput();
      if (input == 1) {
        UidPlaySe(kConfirmSound);
        // Rows 0, 1 and 2 give 2, 3 and 4: restart, retry and give up.
        mResult = RESULT_RESTART + mMenuCursor;
        // The panel is dimmed by now, and in that step command 0 would bring it back instead of
        // ending it, so it is aborted. Without an orb no panel was started, and there would be no
        // task to abort.
        if (mOrbStart > 0) AbortTask(TASK_PANEL);
        SetTaskCommand(TASK_BACKDROP, 0);
        SetTaskCommand(TASK_THREE_ROWS, 0);
        sub = 9;
      } else if (input == 2) {
        BackToRows(TASK_THREE_ROWS, 7);
        sub = 7;
      }
      break;
    }
    case 9:
      if (AllTasksDone()) {
        mStep[0] = STEP_PAY;
        sub = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 571);
      break;
  }
}

// Here the orb pays for the first row of the menu instead of a separate question. With an orb the
// path is 3, 6, 7, 8 with three rows beside the panel and count; without one it is 9, 10, 11 with
// two rows. Both end in step 12.
void CUIDGoldOrb::UpdateYellowMode() {
  uint8_t& sub = mStep[1];
  switch (sub) {
    case 0:
      StartTask(TASK_BACKDROP);
      PlayContinueMusic();
      sub = NeedsHint() ? 1 : 2;
      break;
    case 1:
      if (RunHint()) sub = 2;
      break;
    case 2:
      if (GetTaskStatus(TASK_BACKDROP) != TASK_WAITING) break;
      if (mOrbStart > 0) {
        StartTask(TASK_PANEL);
        UidPlaySe(kQuestionSound);
        sub = 3;
      } else {
        StartTask(TASK_TWO_ROWS);
        sub = 9;
      }
      break;
    case 3:
      if (GetTaskStatus(TASK_PANEL) != TASK_WAITING) break;
      StartTask(TASK_THREE_ROWS);
      StartTask(TASK_COUNT);
      // The menu moves up under the orb panel.
      mTransB.SetTrans(0.0f, -66.0f, 0.0f);
      // Only layout 2 is drawn with mTransB, so the shift moves the menu and leaves the panel and
      // count in place.
      mTransB.CalcMatrix(0);
      sub = 6;
      break;
    case 6:
      if (GetTaskStatus(TASK_THREE_ROWS) != TASK_WAITING) break;
      OpenRows(7);
      sub = 7;
      break;
    case 7: {
      const int input = ReadInput();
      if (input == 0) {
        // The orb count is shown on the row that pays with an orb.
        if (mMenuCursor < 0 || mMenuCursor > 2) {
          KernelAssert(false, "false", kSource, 714);
        } else if (mMenuCursor == 0) {
          // The status is tested first because command 0 means show only to a hidden count; a
          // waiting one would take it as the order to fade out and end.
          if (GetTaskStatus(TASK_COUNT) == TASK_HIDDEN) SetTaskCommand(TASK_COUNT, 0);
        } else if (GetTaskStatus(TASK_COUNT) == TASK_WAITING) {
          SetTaskCommand(TASK_COUNT, 2);
        }
      } else if (input == 1) {
        AskRow(TASK_THREE_ROWS);
        sub = 8;
      } else {
        UidPlaySe(kCancelRefusedSound);
      }
      break;
    }
    case 8: {
      const int input = ReadInput();
      if (input == 1) {
        if (mMenuCursor == 0) {
          UidPlaySe(kOrbSound);
          mResult = RESULT_RESTART;
          SetTaskCommand(TASK_PANEL, 0);
          SetTaskCommand(TASK_COUNT, 0);
          // Lowering the number after the command is still in time, as the count task reads both
          // later in this frame.
          if (mOrbShown > 0) --mOrbShown;
        } else {
          UidPlaySe(kConfirmSound);
          mResult = RESULT_RESTART + mMenuCursor;
          // The orb is not used on these rows, so the panel fades away without the closing motion
          // that command 0 would play.
          SetTaskCommand(TASK_PANEL, 3);
          // The count is normally hidden on rows 1 and 2, and command 0 would make it show again,
          // so it is removed directly.
          AbortTask(TASK_COUNT);
        }
        SetTaskCommand(TASK_BACKDROP, 0);
        SetTaskCommand(TASK_THREE_ROWS, 0);
        sub = 12;
      } else if (input == 2) {
        BackToRows(TASK_THREE_ROWS, 7);
        sub = 7;
      }
      break;
    }
    case 9:
      if (GetTaskStatus(TASK_TWO_ROWS) != TASK_WAITING) break;
      OpenRows(3);
      sub = 10;
      break;
    case 10:
      if (ChooseRow(TASK_TWO_ROWS)) sub = 11;
      break;
    case 11: {
      const int input = ReadInput();
      if (input == 1) {
        UidPlaySe(kConfirmSound);
        // The two-row menu has no restart row, so the base is one higher: row 0 gives 3 and row 1
        // gives 4.
        mResult = RESULT_RETRY + mMenuCursor;
        SetTaskCommand(TASK_BACKDROP, 0);
        SetTaskCommand(TASK_TWO_ROWS, 0);
        sub = 12;
      } else if (input == 2) {
        BackToRows(TASK_TWO_ROWS, 3);
        sub = 10;
      }
      break;
    }
    case 12:
      if (AllTasksDone()) {
        mStep[0] = STEP_PAY;
        sub = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 859);
      break;
  }
}

// ---- animation tasks ----

CUIDGoldOrb::STask* CUIDGoldOrb::FindTask(int kind) {
  for (STask& task : mTask) {
    if (task.inUse != 0 && task.kind == kind) return &task;
  }
  return nullptr;
}

// A kind may run only once at a time, since status and commands are looked up by kind. The new
// task starts at TS_SHOW with no command (-1), and RunTasks shows its parts in the same frame.
void CUIDGoldOrb::StartTask(int kind) {
  if (!KernelAssert(FindTask(kind) == nullptr, "false", kSource, 1030)) return;
  for (STask& task : mTask) {
    if (task.inUse != 0) continue;
    task = STask{1, TS_SHOW, kind, TASK_NEW, -1, 0};
    return;
  }
  KernelAssert(false, "false", kSource, 1036);
}

// The kind must be running. The flows use this to hold back input and further tasks until a fade
// has come to rest at TASK_WAITING.
int CUIDGoldOrb::GetTaskStatus(int kind) {
  const STask* task = FindTask(kind);
  if (!KernelAssert(task != nullptr, "false", kSource, 1061)) return TASK_NEW;
  return task->status;
}

// Holds a single command: a second one before the task has read the first replaces it. What a
// number means depends on the task's kind and its current step, and -1 stands for none.
void CUIDGoldOrb::SetTaskCommand(int kind, int command) {
  STask* task = FindTask(kind);
  if (KernelAssert(task != nullptr, "false", kSource, 1081)) task->command = command;
}

// Skips any fade: the next RunTask hides the parts and frees the slot.
void CUIDGoldOrb::AbortTask(int kind) {
  STask* task = FindTask(kind);
  if (KernelAssert(task != nullptr, "false", kSource, 1101)) task->step = TASK_CLEAN_UP;
}

bool CUIDGoldOrb::AllTasksDone() const {
  for (const STask& task : mTask) {
    if (task.inUse != 0) return false;
  }
  return true;
}

void CUIDGoldOrb::RunTasks() {
  for (STask& task : mTask) {
    if (task.inUse != 0) RunTask(task);
  }
  // Posed once after all tasks, so the frame that the panel advanced to is the one drawn.
  mLayout[1].Pose(&mTransA.mMatrix);
}

void CUIDGoldOrb::RunTask(STask& task) {
  // Resetting comes before clearing the slot, because the task's kind is needed to find its parts.
  if (task.step == TASK_CLEAN_UP) {
    ResetTaskParts(task.kind);
    task = STask{};
    return;
  }
  switch (task.kind) {
    case TASK_BACKDROP: RunBackdrop(task); break;
    case TASK_PANEL: RunPanel(task); break;
    case TASK_COUNT: RunCount(task); break;
    case TASK_QUESTION: RunQuestion(task); break;
    case TASK_TWO_ROWS: RunMenu(task, 2); break;
    case TASK_THREE_ROWS: RunMenu(task, 3); break;
    default:
      KernelAssert(false, "false", kSource, 1009);
      return;
  }
  // The slot is freed one call later, so the last faded state is kept for one more frame.
  // AllTasksDone is asked before the tasks run and so turns true in the frame after the clean-up.
  if (task.status == TASK_FINISHED) task.step = TASK_CLEAN_UP;
}

void CUIDGoldOrb::EndTask(STask& task) {
  task.status = TASK_FINISHED;
  task.command = -1;
}

void CUIDGoldOrb::SetTaskPartsAlpha(int kind, int alpha) {
  const SParts& parts = kTaskParts[kind];
  for (int i = 0; i < parts.count; ++i) mLayout[parts.parts[i].layout].mDraw.SetPartAlpha(parts.parts[i].part, alpha, 1);
}

// Removes the alpha override as well as hiding the part, so a later task that shows the part does
// not begin with a leftover fade level.
void CUIDGoldOrb::ResetTaskParts(int kind) {
  const SParts& parts = kTaskParts[kind];
  for (int i = 0; i < parts.count; ++i) {
    CUIDLayout& layout = mLayout[parts.parts[i].layout];
    layout.mDraw.ResetPartAlpha(parts.parts[i].part);
    layout.GetModel()->HidePart(parts.parts[i].part);
  }
}

void CUIDGoldOrb::RunBackdrop(STask& task) {
  CUIDLayout& layout = mLayout[0];
  switch (task.step) {
    case TS_SHOW:
      layout.GetModel()->ShowPart(0);
      task.alpha = 4;
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      task.status = TASK_BUSY;
      task.step = TS_FADE_IN;
      break;
    case TS_FADE_IN:
      // From 4 to 64 by 2, which takes 30 frames. The flows start nothing else until this fade
      // ends.
      task.alpha = static_cast<uint8_t>(task.alpha + 2 < 64 ? task.alpha + 2 : 64);
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      if (task.alpha >= 64) {
        task.status = TASK_WAITING;
        task.step = TS_WAIT;
      }
      break;
    case TS_WAIT:
      if (task.command != 0) break;
      task.command = -1;
      task.alpha = 64;
      task.status = TASK_BUSY;
      task.step = TS_FADE_OUT;
      break;
    case TS_FADE_OUT:
      task.alpha = static_cast<uint8_t>(task.alpha > 8 ? task.alpha - 8 : 0);
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      if (task.alpha == 0) {
        layout.GetModel()->HidePart(0);
        EndTask(task);
      }
      break;
    default:
      break;
  }
}

// The panel's entry and normal exit follow the motion of layout 1: frames 0 to 50 open it and 50
// to 70 close it. Dimming and vanishing change only the alpha and leave the motion where it is.
void CUIDGoldOrb::RunPanel(STask& task) {
  CUIDLayout& layout = mLayout[1];
  CModel* model = layout.GetModel();
  switch (task.step) {
    case TS_SHOW:
      model->ShowPart(0);
      model->ShowPart(1);
      task.alpha = 14;
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      task.status = TASK_BUSY;
      task.step = TS_FADE_IN;
      break;
    case TS_FADE_IN:
      if (task.alpha < 64) ++task.alpha;
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      layout.Advance(mSpeed);
      // The motion decides when the panel is open, not the alpha. At one motion frame a call the
      // two meet: 14 + 50 = 64. At a higher speed the alpha is still below 64, and removing the
      // override completes it.
      if (layout.GetFrame() >= kPanelOpenFrame) {
        layout.mDraw.ResetPartAlpha(1);
        task.status = TASK_WAITING;
        task.step = TS_WAIT;
      }
      break;
    case TS_WAIT:
      // The command is cleared below only when one of these three was taken. All three leave the
      // waiting state and set the alpha to 64, the level their fades count down from.
      if (task.command == 0) {
        task.alpha = 64;
        model->ShowPart(3);
        layout.mDraw.SetPartAlpha(1, task.alpha, 1);
        layout.mDraw.SetPartAlpha(3, task.alpha, 1);
        task.step = TS_FADE_OUT;
      } else if (task.command == 2) {
        task.alpha = 64;
        task.step = TS_DIM;
      } else if (task.command == 3) {
        task.alpha = 64;
        task.step = TS_VANISH;
      } else {
        break;
      }
      task.command = -1;
      task.status = TASK_BUSY;
      break;
    case TS_FADE_OUT: {
      task.alpha = static_cast<uint8_t>(task.alpha > 4 ? task.alpha - 4 : 0);
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      layout.mDraw.SetPartAlpha(3, task.alpha, 1);
      const int state = layout.Advance(mSpeed);
      // The alpha reaches 0 after 16 calls, but the task lasts until the motion reaches frame 70
      // or its end, whichever is first.
      if (layout.GetFrame() >= kPanelClosedFrame || state == MOTION_STATE_END) EndTask(task);
      break;
    }
    case TS_DIM:
      // Seven frames: 56, 48, 40, 32, 24, 16 and then 8. The test against 16 makes 8 the floor, so
      // the panel stays faintly visible.
      task.alpha = static_cast<uint8_t>(task.alpha > 16 ? task.alpha - 8 : 8);
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      if (task.alpha <= 8) {
        task.status = TASK_WAITING;
        task.step = TS_DIMMED;
      }
      break;
    case TS_DIMMED:
      if (task.command != 0) break;
      task.command = -1;
      task.alpha = 0;
      task.status = TASK_BUSY;
      task.step = TS_UNDIM;
      break;
    case TS_UNDIM:
      task.alpha = static_cast<uint8_t>(task.alpha + 8 < 64 ? task.alpha + 8 : 64);
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      if (task.alpha >= 64) {
        layout.mDraw.ResetPartAlpha(0);
        layout.mDraw.ResetPartAlpha(1);
        task.status = TASK_WAITING;
        task.step = TS_WAIT;
      }
      break;
    case TS_VANISH:
      task.alpha = static_cast<uint8_t>(task.alpha > 4 ? task.alpha - 4 : 0);
      layout.mDraw.SetPartAlpha(0, task.alpha, 1);
      layout.mDraw.SetPartAlpha(1, task.alpha, 1);
      if (task.alpha <= 4) EndTask(task);
      break;
    default:
      break;
  }
}

// Writes mOrbShown into the two digit parts and shows them with the count's part on the panel
// layout. Only the last two digits appear.
void CUIDGoldOrb::ShowCount() {
  CModel* digits = mLayout[0].GetModel();
  const int tens = mOrbShown / 10 % 10;
  const int ones = mOrbShown % 10;
  // The cells are in texels and the call gets them times 16. For 37 the tens digit uses cell (72,
  // 0), passed as 1152 and 0, and the ones digit cell (48, 76), passed as 768 and 1216.
  digits->SetPartUvOffset(1, kDigitCell[tens][0] * 16, kDigitCell[tens][1] * 16);
  digits->SetPartUvOffset(2, kDigitCell[ones][0] * 16, kDigitCell[ones][1] * 16);
  digits->ShowPart(1);
  digits->ShowPart(2);
  mLayout[1].GetModel()->ShowPart(2);
}

// A fade-in that reached its end: the override goes, the parts stand as drawn, the task waits.
void CUIDGoldOrb::EndFadeIn(STask& task) {
  const SParts& parts = kTaskParts[task.kind];
  for (int i = 0; i < parts.count; ++i) mLayout[parts.parts[i].layout].mDraw.ResetPartAlpha(parts.parts[i].part);
  task.status = TASK_WAITING;
  task.step = TS_WAIT;
}

void CUIDGoldOrb::StartFade(STask& task, uint8_t alpha, uint8_t step) {
  // The alpha is set on the parts in the same call that starts the fade, so parts that were only
  // just shown are not drawn at full strength for one frame.
  task.alpha = alpha;
  SetTaskPartsAlpha(task.kind, task.alpha);
  task.status = TASK_BUSY;
  task.step = step;
}

void CUIDGoldOrb::ColourYesNo(CModel* model, int yesPart, int noPart) const {
  model->SetPartColor(yesPart, mYesNoCursor == 0 ? kLit : kDim);
  model->SetPartColor(noPart, mYesNoCursor == 0 ? kDim : kLit);
}

// Alpha 0, +4 a frame; above 63 the task waits.
void CUIDGoldOrb::FadeIn(STask& task) {
  // Sixteen calls from 0 to 64; the last one removes the override instead of setting 64.
  task.alpha = static_cast<uint8_t>(task.alpha + 4);
  if (task.alpha > 63) {
    EndFadeIn(task);
  } else {
    SetTaskPartsAlpha(task.kind, task.alpha);
  }
}

// From 64, -4 a frame; the task is finished at 4.
void CUIDGoldOrb::FadeOut(STask& task) {
  // Fifteen calls from 64 down to 4. The little that is left disappears when the clean-up hides
  // the parts.
  task.alpha = static_cast<uint8_t>(task.alpha > 4 ? task.alpha - 4 : 0);
  SetTaskPartsAlpha(task.kind, task.alpha);
  if (task.alpha <= 4) EndTask(task);
}

void CUIDGoldOrb::RunCount(STask& task) {
  switch (task.step) {
    case TS_SHOW:
      ShowCount();
      StartFade(task, 0, TS_FADE_IN);
      break;
    case TS_FADE_IN:
      FadeIn(task);
      break;
    case TS_WAIT:
      if (task.command == 0) {
        // Refreshes the digits before they fade, since the flow may have lowered the number in
        // this frame.
        ShowCount();
        StartFade(task, 64, TS_FADE_OUT);
      } else if (task.command == 2) {
        // Hides the parts but keeps the task alive, so the count can come back at once, without a
        // fade, when the cursor returns to the orb row.
        ResetTaskParts(TASK_COUNT);
        task.status = TASK_HIDDEN;
        task.step = TS_HIDDEN;
      }
      task.command = -1;
      break;
    case TS_FADE_OUT:
      FadeOut(task);
      break;
    case TS_HIDDEN:
      if (task.command != 0) break;
      task.command = -1;
      ShowCount();
      EndFadeIn(task);
      break;
    default:
      break;
  }
}

void CUIDGoldOrb::RunQuestion(STask& task) {
  CUIDLayout& layout = mLayout[2];
  CModel* model = layout.GetModel();
  switch (task.step) {
    case TS_SHOW:
      for (int part : {0, 4, 5}) model->ShowPart(part);
      model->SetPartColor(4, kDim);
      model->SetPartColor(5, kDim);
      StartFade(task, 0, TS_FADE_IN);
      break;
    case TS_FADE_IN:
      FadeIn(task);
      break;
    case TS_WAIT:
      // Coloured anew each frame, because ReadInput may have moved the Yes/No cursor. During the
      // fade-in both words stay dim.
      ColourYesNo(model, 4, 5);
      if (task.command != 0 && task.command != 2) break;
      StartFade(task, 64, task.command == 0 ? TS_FADE_OUT : TS_FADE_TO_HIDDEN);
      task.command = -1;
      break;
    case TS_FADE_OUT:
      FadeOut(task);
      break;
    case TS_FADE_TO_HIDDEN:
      task.alpha = static_cast<uint8_t>(task.alpha > 4 ? task.alpha - 4 : 0);
      SetTaskPartsAlpha(TASK_QUESTION, task.alpha);
      if (task.alpha <= 4) {
        ResetTaskParts(TASK_QUESTION);
        task.status = TASK_HIDDEN;
        task.step = TS_HIDDEN;
      }
      break;
    case TS_HIDDEN:
      if (task.command != 0) break;
      task.command = -1;
      task.step = TS_SHOW;
      break;
    default:
      break;
  }
}

void CUIDGoldOrb::RunMenu(STask& task, int rows) {
  const int menu = rows == 3 ? 1 : 0;
  CModel* model = mLayout[2].GetModel();
  // A cursor outside this menu's rows counts as row 0, which keeps the table lookup below valid.
  const int row = mMenuCursor >= 0 && mMenuCursor < rows ? mMenuCursor : 0;
  const int* pair = kMenuPairParts[menu][row];
  switch (task.step) {
    case TS_SHOW:
      for (int i = 0; i < rows; ++i) {
        model->ShowPart(kMenuRowParts[menu][i]);
        model->SetPartColor(kMenuRowParts[menu][i], kDim);
      }
      StartFade(task, 0, TS_FADE_IN);
      break;
    case TS_FADE_IN:
      FadeIn(task);
      break;
    case TS_WAIT:
      for (int i = 0; i < rows; ++i) model->SetPartColor(kMenuRowParts[menu][i], i == row ? kLit : kDim);
      // In this step command 0 opens the Yes/No words, and in the next one it confirms and fades
      // the menu out. The status stays TASK_WAITING across both, so only the step tells them
      // apart.
      if (task.command == 0) {
        model->ShowPart(pair[0]);
        model->ShowPart(pair[1]);
        task.step = TS_CONFIRM;
      } else if (task.command == 3) {
        task.alpha = 64;
        task.status = TASK_BUSY;
        task.step = TS_MENU_FADE_OUT;
      }
      task.command = -1;
      break;
    case TS_CONFIRM:
      ColourYesNo(model, pair[0], pair[1]);
      if (task.command == 0) {
        task.alpha = 64;
        task.status = TASK_BUSY;
        task.step = TS_MENU_FADE_OUT;
      } else if (task.command == 1) {
        // Uses the pair of the current row, which is the pair shown earlier because the cursor is
        // locked while the question is open.
        model->HidePart(pair[0]);
        model->HidePart(pair[1]);
        task.step = TS_WAIT;
      }
      task.command = -1;
      break;
    case TS_MENU_FADE_OUT:
      FadeOut(task);
      break;
    default:
      break;
  }
}

// ---- drawing and exit ----

void CUIDGoldOrb::Draw() {
  if (mStep[0] > STEP_RUN) return;
  mLayout[0].Draw(&mTransA.mMatrix);
  mLayout[1].Draw(&mTransA.mMatrix);
  mLayout[2].Draw(&mTransB.mMatrix);
  if (mHintState == 1 || mHintState == 2) {
    // The factor copies the level into the three lower bytes: 16 gives 0x80101010 and the full 128
    // gives 0x80808080. The level never exceeds 128, so no byte carries into the next.
    gMessage.DrawMessage(kHintMessage, mHintX, mHintY, 0x80000000u + mHintAlpha * 0x010101u, 0, UID_DEPTH_TEXT, true);
  }
}

void CUIDGoldOrb::OnExit() {
  // The layouts let their textures go before the file that holds them is freed.
  for (CUIDLayout& layout : mLayout) layout.Release();
  // Each file is tested first, because the exit can come after a load that gave no record.
  if (mpLayoutFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpLayoutFile);
  if (mpSmokeFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpSmokeFile);
  mpLayoutFile = nullptr;
  mpSmokeFile = nullptr;
  mBoneFrames.Release();
}
