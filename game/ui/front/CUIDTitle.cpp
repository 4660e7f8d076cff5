/*
 * Runs the title's main menu and the pages that set up a new game. Move takes mStep[0] through
 * set-up, menu and chosen; in the menu step, Menu reads the pad and passes it to the handler of
 * the page in mStep[1]. Each handler changes settings in gSystemData, picks the next page and sets
 * the parts to show. mChoice links the screen to the start menu: idle resets and the chosen item
 * go out, TITLE_RESET comes in. The hidden sequence is checked beside the pages and needs its
 * table filled first.
 */
#include "game/ui/front/CUIDTitle.h"

#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSettings.h"

namespace {

constexpr char kSource[] = "game/CUIDTitle";
constexpr uint32_t kLit = 0x80A0A0A0;
constexpr uint32_t kDim = 0x80404040;
// mCharacter holds either 0 or this value, and the handlers tell the two pictures apart by it.
constexpr int kRival = 3;
constexpr int kProgressEasy = 0;
constexpr int kProgressRival = 12;
constexpr int kJingleKind = 7;

// Chunks of each layout: textures, model, motion (-1 none).
struct SLayoutChunks {
  int texture;
  int model;
  int motion;
};
// The rows follow the order of the L_ values. Only rows 4 and 5 have a motion, and SetUp relies on
// that when it picks their bones.
constexpr SLayoutChunks kChunks[CUIDTitle::kLayouts] = {
    {0, 1, -1}, {2, 3, -1}, {4, 5, -1}, {6, 7, -1}, {8, 9, 10},
    {11, 12, 13}, {14, 15, -1}, {16, 17, -1}, {18, 19, -1},
};

enum : uint8_t { STEP_INIT = 0, STEP_MENU = 1, STEP_CHOSEN = 2, STEP_FAILED = 3 };
// The order matters: Menu treats every page from SUB_DIFFICULTY up as a question that holds off
// the idle timer, so a page added after it gets the same treatment.
enum : uint8_t { SUB_MAIN = 0, SUB_CHARACTER = 1, SUB_DIFFICULTY = 2, SUB_ASSIST = 3, SUB_ITEMS = 4, SUB_VARIANT = 5 };
// Phases of the character page, kept in mStep[2]: the MAIN and RIVAL phases start a motion, the
// MOVING ones play it, and only PHASE_SETTLED takes input.
enum : uint8_t { PHASE_MAIN = 0, PHASE_MAIN_MOVING = 1, PHASE_SETTLED = 2, PHASE_RIVAL = 3, PHASE_RIVAL_MOVING = 4 };

enum : int { L_BACK = 0, L_MENU = 1, L_ITEMS = 2, L_CHOICES = 3, L_MAIN = 4, L_RIVAL = 5, L_MARKS = 6,
             L_RIVAL_CAPTION = 7, L_MAIN_CAPTION = 8 };

// The hidden sequence read from the game tables; complete only when every entry is given.
uint16_t gSequence[TITLE_SEQUENCE_ENTRIES] = {};
// Kept apart from the masks because 0 is a valid mask and cannot stand for a missing entry.
bool gSequenceGiven[TITLE_SEQUENCE_ENTRIES] = {};
bool gSequenceMissingLogged = false;

bool SequenceComplete() {
  for (bool given : gSequenceGiven) {
    if (!given) return false;
  }
  return true;
}

int ModeNo() { return DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 0); }

}  // namespace

// Takes an index and a button mask. Both are checked before anything is stored, so a rejected line
// leaves the table as it was; a repeated index overwrites the earlier mask.
bool TitleSequenceParseLine(const GameTablesLine& line) {
  int32_t index = 0;
  int32_t mask = 0;
  if (line.Count() != 2 || !line.Int(0, 0, TITLE_SEQUENCE_ENTRIES - 1, &index) || !line.Int(1, 0, 65535, &mask)) return false;
  gSequence[index] = static_cast<uint16_t>(mask);
  gSequenceGiven[index] = true;
  return true;
}

void TitleSequenceReset() {
  for (int i = 0; i < TITLE_SEQUENCE_ENTRIES; ++i) {
    gSequence[i] = 0;
    gSequenceGiven[i] = false;
  }
  // Lets the message about an incomplete table be logged once more after a reset.
  gSequenceMissingLogged = false;
}

CUIDTitle* CUIDTitle::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDTitle* screen = pull.Start<CUIDTitle>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  // The bone memory has to be requested between Start and End; if End fails, the caller gets null
  // just as when Start fails.
  pull.UseBoneFrames(&screen->mBoneFrames);
  for (auto& bones : screen->mBones) pull.AllocBones(bones, kBonesPerPicture);
  return pull.End() ? screen : nullptr;
}

// Covers the two flags Menu reads, 0 and 12. Menu reads them before it calls CheckSequence, so the
// unlock takes effect on the next frame.
void CUIDTitle::UnlockAll() {
  for (int flag = 0; flag < 128; ++flag) UidSetProgressFlag(flag);
}

bool CUIDTitle::SetUp() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    // A failure leaves the earlier layouts set up; OnExit releases them along with the rest.
    if (!layout.SetModel(mpFile, kChunks[i].model, kChunks[i].texture, 255)) return false;
    layout.SetFrontLevel(0);
    // mBones has entries for the moving pictures only, so layout 4 uses entry 0 and layout 5 entry
    // 1.
    if (kChunks[i].motion >= 0 && !layout.AttachMotion(mpFile, kChunks[i].motion, mBones[i - L_MAIN])) return false;
  }
  return true;
}

void CUIDTitle::Move() {
  // The start menu takes the screen back (after the options or a No to quit): the main menu again.
  if (mChoice == TITLE_RESET) {
    mChoice = TITLE_NONE;
    // Only a chosen screen goes back; in any other step the request is just cleared. The cursor
    // stays on the item that was chosen.
    if (mStep[0] == STEP_CHOSEN) {
      mStep[0] = STEP_MENU;
      mStep[1] = SUB_MAIN;
      mStep[2] = PHASE_MAIN;
    }
  }
  switch (mStep[0]) {
    case STEP_INIT:
      if (!SetUp()) {
        // The start menu sees no choice: its idle timer brings the opening back.
        KernelAssert(false, "false", kSource, __LINE__);
        mChoice = TITLE_NONE;
        mStep[0] = STEP_FAILED;
        return;
      }
      for (CUIDLayout& layout : mLayout) layout.CalcRoot();
      mInputOn = 1;
      mChoice = TITLE_NONE;
      mStep[1] = SUB_MAIN;
      mStep[2] = PHASE_MAIN;
      mLayout[L_MARKS].GetModel()->HidePart(2);
      mLayout[L_MARKS].GetModel()->HidePart(3);
      mLayout[L_MARKS].GetModel()->ShowPart(0);
      mLayout[L_RIVAL_CAPTION].GetModel()->HideAllParts();
      mLayout[L_MAIN_CAPTION].GetModel()->HideAllParts();
      mCursor = gSystemData.GetI32(SYSTEM_DATA_SAVED) != 0 ? 1 : 0;
      mSequenceDone = 0;
      // Matching starts at entry 1 because the check also looks at the entry before the current
      // one.
      mSequenceIndex = 1;
      // Set before Menu runs, since a press in this same frame may already move the step on to
      // STEP_CHOSEN.
      mStep[0] = STEP_MENU;
      Menu();
      break;
    case STEP_MENU:
      Menu();
      break;
    case STEP_CHOSEN:
      // The new-game pages are entered only with the cursor on TITLE_NEW_GAME and leave it there,
      // so finishing them reports that item. Menu still writes mChoice in the frame of the press,
      // so the item goes out from the next Move.
      mChoice = mCursor;
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mInputOn == 1) CWorkTrans::RequestDraw(this);
}

void CUIDTitle::Colour(int layout, int part, bool lit) { mLayout[layout].GetModel()->SetPartColor(part, lit ? kLit : kDim); }

// Matches the held buttons against the table, at most one entry per call, and completes on the
// call after the last match. Once done, it does nothing more for the life of the screen.
void CUIDTitle::CheckSequence() {
  if (mSequenceDone != 0) return;
  GameTablesRead();
  if (!SequenceComplete()) {
    if (!gSequenceMissingLogged) {
      gSequenceMissingLogged = true;
      WinDebugLog("data2/gametables.txt [title-sequence] is not complete: the title's hidden sequence never completes");
    }
    return;
  }
  if (mSequenceIndex >= TITLE_SEQUENCE_ENTRIES - 1) {
    mSequenceDone = 1;
    const uint32_t pick = gMtRandom.GetU32() & 3;
    // Of the four equally likely picks, 1 gives sound 2, 2 gives sound 4, and both 0 and 3 give
    // sound 0, which therefore plays half the time.
    const int number = pick == 1 ? 2 : (pick == 2 ? 4 : 0);
    gMseGrm.PlaySe(kJingleKind, number, 64, 0);
    UnlockAll();
    return;
  }
  const uint16_t held = CPad::GetOnWithStick(0);
  const uint16_t entry = gSequence[mSequenceIndex];
  // Buttons of the previous entry may still be down while the next is pressed. With previous mask
  // 1 and current mask 2, holding 3 or 2 advances, holding 1 or nothing waits, and holding 4
  // starts over at entry 1.
  if ((held & entry) == entry) {
    ++mSequenceIndex;
  } else if ((held & ~(entry | gSequence[mSequenceIndex - 1])) != 0) {
    mSequenceIndex = 1;
  }
}

void CUIDTitle::Menu() {
  if (mLeaving != 0) {
    // While leaving, no input is read and mChoice keeps its last value.
    for (int i : {L_MENU, L_ITEMS, L_CHOICES}) mLayout[i].GetModel()->HideAllParts();
    return;
  }
  mLanguageZero = WinGetLanguage() == 0;
  mRivalUnlocked = UidProgressFlag(kProgressRival);
  mEasyUnlocked = UidProgressFlag(kProgressEasy);
  if (mLanguageZero) {
    // Language 0 sets the progress flags themselves, not just the two members, so whatever else
    // reads the flags sees them set too.
    UidSetProgressFlag(kProgressEasy);
    UidSetProgressFlag(kProgressRival);
    mRivalUnlocked = true;
    mEasyUnlocked = true;
  }
  CheckSequence();
  const uint16_t moved = CPad::GetTrgWithStick(0) & (UID_PAD_RIGHT | UID_PAD_LEFT | UID_PAD_UP | UID_PAD_DOWN);
  const uint16_t pressed = CPad::GetTrg(0);
  const bool decide = (pressed & UID_PAD_START) != 0 || UidIsDecide(pressed);
  // Decide wins when both are pressed in one frame, so a handler never gets the two together.
  const bool cancel = !decide && UidIsCancel(pressed);
  // Kept because the handler may change the page, and leaving a page must count as activity as
  // well as entering one.
  const uint8_t subBefore = mStep[1];
  bool activity = false;
  switch (mStep[1]) {
    case SUB_MAIN: activity = MainMenu(moved, decide); break;
    case SUB_CHARACTER: activity = CharacterChoice(moved, decide, cancel); break;
    case SUB_ITEMS: ItemsMode(moved, decide, cancel); break;
    case SUB_DIFFICULTY: Difficulty(moved, decide, cancel); break;
    case SUB_VARIANT: Variant(moved, decide, cancel); break;
    case SUB_ASSIST: Assist(moved, decide, cancel); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
  // The question pages answer TITLE_IDLE_RESET every frame, even without a press. The main and
  // character pages do so only on a press they act on or a change of page, so the start menu's
  // idle timer can run out there.
  const bool questions = (subBefore >= SUB_DIFFICULTY || mStep[1] >= SUB_DIFFICULTY);
  mChoice = questions || activity || subBefore != mStep[1] ? TITLE_IDLE_RESET : TITLE_NONE;
}

bool CUIDTitle::MainMenu(uint16_t moved, bool decide) {
  // The fourth item exists only in language 0; the cursor wraps within this count, and the part
  // beyond it is hidden below.
  const int items = mLanguageZero ? 4 : 3;
  bool activity = false;
  if (mCursor < 0 || mCursor >= items) {
    KernelAssert(false, "false", kSource, __LINE__);
    mCursor = 0;
  }
  if (moved & UID_PAD_RIGHT) {
    mCursor = static_cast<int8_t>((mCursor + 1) % items);
    UidPlaySe(UID_SE_CURSOR);
    activity = true;
  } else if (moved & UID_PAD_LEFT) {
    // Adding the count first keeps the remainder from going negative: with 3 items, left from 0
    // gives (0 + 3 - 1) % 3 = 2.
    mCursor = static_cast<int8_t>((mCursor + items - 1) % items);
    UidPlaySe(UID_SE_CURSOR);
    activity = true;
  }
  if (decide) {
    activity = true;
    UidPlaySe(UID_SE_DECIDE);
    if (mCursor != TITLE_NEW_GAME) {
      mStep[0] = STEP_CHOSEN;
    } else if (mRivalUnlocked) {
      EnterCharacterChoice(PHASE_MAIN);
    } else {
      // With the rival locked there is no character page, so the defaults that page would store on
      // decide are stored here.
      mCharacter = 0;
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(ModeNoToDifficulty(1)));
      gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 0);
      gSystemData.SetU8(SYSTEM_DATA_HELP, 1);
      mStep[1] = SUB_ITEMS;
    }
  }
  // The parts are set after the input, so a moved cursor lights up in the same frame. On a change
  // of page this frame still shows the main menu, and the new page's handler sets its own parts on
  // the next one.
  CModel* menu = mLayout[L_MENU].GetModel();
  menu->ShowAllParts();
  for (int part = 0; part < 4; ++part) {
    if (part < items) {
      Colour(L_MENU, part, part == mCursor);
    } else {
      menu->HidePart(part);
    }
  }
  mLayout[L_ITEMS].GetModel()->HideAllParts();
  mLayout[L_CHOICES].GetModel()->HideAllParts();
  mLayout[L_MAIN].GetModel()->ShowAllParts();
  mLayout[L_RIVAL].GetModel()->ShowAllParts();
  mLayout[L_MAIN].GetModel()->SetPartsColor(kLit);
  mLayout[L_RIVAL].GetModel()->SetPartsColor(mRivalUnlocked ? kLit : kDim);
  CModel* marks = mLayout[L_MARKS].GetModel();
  marks->HidePart(2);
  marks->HidePart(3);
  marks->ShowPart(0);
  mLayout[L_RIVAL_CAPTION].GetModel()->HideAllParts();
  mLayout[L_MAIN_CAPTION].GetModel()->HideAllParts();
  return activity;
}

// Both pictures start the same motion number at the same frame, so that CharacterChoice can
// advance them in step.
void CUIDTitle::StartPictures(float frame) {
  for (int i : {L_MAIN, L_RIVAL}) {
    mLayout[i].PlayMotionIndex(0);
    mLayout[i].SetFrame(frame);
  }
}

void CUIDTitle::EnterCharacterChoice(int phase) {
  mStep[1] = SUB_CHARACTER;
  mStep[2] = static_cast<uint8_t>(phase);
}

bool CUIDTitle::CharacterChoice(uint16_t moved, bool decide, bool cancel) {
  bool activity = false;
  switch (mStep[2]) {
    case PHASE_MAIN:
    case PHASE_RIVAL:
      mCharacter = mStep[2] == PHASE_MAIN ? 0 : kRival;
      // Each direction plays its own stretch of the motion: frames 1 to 5 bring the main character
      // forward, 6 to 10 the rival. The end of each stretch is the limit tested in the moving
      // phases.
      StartPictures(mStep[2] == PHASE_MAIN ? 1.0f : 6.0f);
      mStep[2] = mStep[2] == PHASE_MAIN ? PHASE_MAIN_MOVING : PHASE_RIVAL_MOVING;
      break;
    case PHASE_MAIN_MOVING:
    case PHASE_RIVAL_MOVING: {
      const float limit = mStep[2] == PHASE_MAIN_MOVING ? 5.0f : 10.0f;
      mLayout[L_MAIN].Advance(1.0f);
      const int state = mLayout[L_RIVAL].Advance(1.0f);
      // The frame limit stops the first stretch at 5, before the motion runs on into the rival's;
      // a motion that has ended or is not playing settles the page as well, so it cannot get
      // stuck.
      if (state == MOTION_STATE_END || state == MOTION_STATE_NONE || mLayout[L_MAIN].GetFrame() >= limit) mStep[2] = PHASE_SETTLED;
      break;
    }
    case PHASE_SETTLED:
      if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
        // Only the phase changes here; mCharacter follows on the next frame, when that phase
        // starts the motion.
        mStep[2] = mCharacter == 0 ? PHASE_RIVAL : PHASE_MAIN;
        UidPlaySe(UID_SE_CURSOR);
        activity = true;
      } else if (decide) {
        UidPlaySe(UID_SE_DECIDE);
        activity = true;
        mLayout[mCharacter == kRival ? L_MAIN : L_RIVAL].GetModel()->HideAllParts();
        mLayout[L_MARKS].GetModel()->HidePart(2);
        mLayout[L_MARKS].GetModel()->HidePart(3);
        mLayout[L_RIVAL_CAPTION].GetModel()->HideAllParts();
        mLayout[L_MAIN_CAPTION].GetModel()->HideAllParts();
        gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(ModeNoToDifficulty(1)));
        gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 0);
        if (mCharacter == kRival) {
          gSystemData.SetU8(SYSTEM_DATA_HELP, 0);
          // The rival skips the items page and gets its setting fixed at 0 instead. The difficulty
          // page is shown only when easy is unlocked; otherwise mode 1, stored above, stands.
          mStep[1] = mEasyUnlocked ? SUB_DIFFICULTY : SUB_VARIANT;
        } else {
          gSystemData.SetU8(SYSTEM_DATA_HELP, 1);
          mStep[1] = SUB_ITEMS;
        }
        // Returning here skips the code below, which would show the other picture and the marks
        // again.
        return activity;
      } else if (cancel) {
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = SUB_MAIN;
        mStep[2] = PHASE_MAIN;
        // Puts both pictures back to the start of the motion, even when the rival was in front.
        StartPictures(1.0f);
        return true;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  for (int i : {L_MENU, L_ITEMS, L_CHOICES}) mLayout[i].GetModel()->HideAllParts();
  const bool rival = mCharacter == kRival;
  mLayout[L_MAIN].GetModel()->ShowAllParts();
  mLayout[L_RIVAL].GetModel()->ShowAllParts();
  mLayout[L_MAIN].GetModel()->SetPartsColor(rival ? kDim : kLit);
  mLayout[L_RIVAL].GetModel()->SetPartsColor(rival ? kLit : kDim);
  CModel* marks = mLayout[L_MARKS].GetModel();
  marks->ShowPart(2);
  marks->ShowPart(3);
  Colour(L_MARKS, 2, !rival);
  Colour(L_MARKS, 3, rival);
  // The captions appear only at rest, and just the one of the character in front; while the
  // pictures move, both are hidden.
  const bool settled = mStep[2] == PHASE_SETTLED;
  if (settled && rival) {
    mLayout[L_RIVAL_CAPTION].GetModel()->ShowAllParts();
  } else {
    mLayout[L_RIVAL_CAPTION].GetModel()->HideAllParts();
  }
  if (settled && !rival) {
    mLayout[L_MAIN_CAPTION].GetModel()->ShowAllParts();
  } else {
    mLayout[L_MAIN_CAPTION].GetModel()->HideAllParts();
  }
  return activity;
}

void CUIDTitle::ItemsMode(uint16_t moved, bool decide, bool cancel) {
  if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
    // Any nonzero value turns to 0 and 0 turns to 1, so left and right do the same.
    gSystemData.SetU8(SYSTEM_DATA_HELP, gSystemData.GetU8(SYSTEM_DATA_HELP) != 0 ? 0 : 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  if (decide) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[1] = mEasyUnlocked ? SUB_DIFFICULTY : SUB_VARIANT;
  } else if (cancel) {
    UidPlaySe(UID_SE_DECIDE);
    if (mRivalUnlocked) {
      // Going back enters at a starting phase, so the motion plays again before the character page
      // takes input.
      EnterCharacterChoice(mCharacter == kRival ? PHASE_RIVAL : PHASE_MAIN);
    } else {
      // With the rival locked the character page was never shown, so cancel leads straight to the
      // main menu.
      mStep[1] = SUB_MAIN;
    }
  }
  const bool earned = gSystemData.GetU8(SYSTEM_DATA_HELP) == 1;
  mLayout[L_ITEMS].GetModel()->ShowAllParts();
  Colour(L_ITEMS, 0, earned);
  Colour(L_ITEMS, 1, !earned);
  const bool rival = mCharacter == kRival;
  if (rival) {
    mLayout[L_MAIN].GetModel()->HideAllParts();
    mLayout[L_RIVAL].GetModel()->ShowAllParts();
  } else {
    mLayout[L_MAIN].GetModel()->ShowAllParts();
    mLayout[L_RIVAL].GetModel()->HideAllParts();
  }
  mLayout[L_MENU].GetModel()->HideAllParts();
  mLayout[L_CHOICES].GetModel()->HideAllParts();
}

void CUIDTitle::Difficulty(uint16_t moved, bool decide, bool cancel) {
  if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
    const int mode = ModeNo();
    // Only modes 0 and 1 can be swapped; the assert's result guards the write, so a mode outside
    // the pair is not turned into one of them.
    if (KernelAssert(mode == 0 || mode == 1, "false", kSource, __LINE__)) {
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(ModeNoToDifficulty(mode == 0 ? 1 : 0)));
    }
    UidPlaySe(UID_SE_CURSOR);
  }
  if (decide) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[1] = SUB_VARIANT;
  } else if (cancel) {
    UidPlaySe(UID_SE_DECIDE);
    if (mCharacter == kRival) {
      // The rival came here without passing the items page, so cancel returns to the character
      // page.
      EnterCharacterChoice(PHASE_RIVAL);
    } else {
      mStep[1] = SUB_ITEMS;
    }
  }
  CModel* choices = mLayout[L_CHOICES].GetModel();
  choices->ShowPart(0);
  choices->ShowPart(1);
  Colour(L_CHOICES, 0, ModeNo() == 0);
  Colour(L_CHOICES, 1, ModeNo() == 1);
  // Three pages share this layout: parts 0 and 1 belong to the difficulty, 2 to 4 to the assist
  // page, 5 and 6 to the variant. Each page has to hide the parts of the other two.
  for (int part = 2; part <= 6; ++part) choices->HidePart(part);
  mLayout[L_MENU].GetModel()->HideAllParts();
  mLayout[L_ITEMS].GetModel()->HideAllParts();
}

void CUIDTitle::Variant(uint16_t moved, bool decide, bool cancel) {
  if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) != 0 ? 0 : 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  if (decide) {
    // Mode 0 has one more question to answer; for mode 1 this is the last page, and deciding
    // completes the choice.
    if (ModeNo() == 0) {
      UidPlaySe(UID_SE_DECIDE);
      mStep[1] = SUB_ASSIST;
    } else {
      mStep[0] = STEP_CHOSEN;  // the start menu plays its own jingle
    }
  } else if (cancel) {
    UidPlaySe(UID_SE_DECIDE);
    // Cancel retraces the way in: the difficulty page if it was shown, else the character page for
    // the rival and the items page for the main character.
    if (mEasyUnlocked) {
      mStep[1] = SUB_DIFFICULTY;
    } else if (mCharacter == kRival) {
      EnterCharacterChoice(PHASE_RIVAL);
    } else {
      mStep[1] = SUB_ITEMS;
    }
  }
  CModel* choices = mLayout[L_CHOICES].GetModel();
  for (int part = 0; part <= 4; ++part) choices->HidePart(part);
  choices->ShowPart(5);
  choices->ShowPart(6);
  const bool on = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 1;
  Colour(L_CHOICES, 6, on);
  Colour(L_CHOICES, 5, !on);
}

void CUIDTitle::Assist(uint16_t moved, bool decide, bool cancel) {
  if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
    // This page is reached only in mode 0, so a game in mode 1 keeps whatever value was stored
    // before.
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0 ? 0 : 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  if (decide) {
    mStep[0] = STEP_CHOSEN;  // the start menu plays its own jingle
  } else if (cancel) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[1] = SUB_VARIANT;
  }
  CModel* choices = mLayout[L_CHOICES].GetModel();
  choices->HidePart(0);
  choices->HidePart(1);
  // Part 2 is shown but never coloured here; only 3 and 4 are lit or dimmed with the setting.
  for (int part = 2; part <= 4; ++part) choices->ShowPart(part);
  choices->HidePart(5);
  choices->HidePart(6);
  const bool on = gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 1;
  Colour(L_CHOICES, 3, on);
  Colour(L_CHOICES, 4, !on);
}

void CUIDTitle::Draw() {
  if (mStep[0] == STEP_FAILED) return;
  for (int i : {L_CHOICES, L_ITEMS, L_MENU, L_MARKS, L_MAIN_CAPTION, L_RIVAL_CAPTION}) mLayout[i].Draw();
  const int first = mCharacter == kRival ? L_RIVAL : L_MAIN;
  // The picture of the current character is drawn before the other. The casts give both list
  // entries the type int, without which the loop's list would not compile.
  for (int i : {first, first == L_RIVAL ? static_cast<int>(L_MAIN) : static_cast<int>(L_RIVAL)}) {
    // Only these two layouts have a motion, so only they are posed before drawing.
    mLayout[i].Pose();
    mLayout[i].Draw();
  }
  mLayout[L_BACK].Draw();
}

void CUIDTitle::OnExit() {
  // Runs for all layouts, also after a set-up that stopped half way. The page file is not released
  // here.
  for (CUIDLayout& layout : mLayout) layout.Release();
  mBoneFrames.Release();
}
