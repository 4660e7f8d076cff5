/*
 * Lets the player pick a difficulty with its mission, or one of the other entries, together with a
 * costume, and stores that choice in gSystemData in Commit. Move runs the set-up, a first costume
 * preview that must finish before anything is drawn, the menu, and from there the assist question,
 * the commit or the leave prompt. The answer reaches mResult through STEP_CLOSING. Two preview
 * slots take turns and share mPreviewPhase: the arrival of the new picture starts the fade of the
 * old one.
 */
#include "game/ui/front/CUIDMisSelect.h"

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameFileId.h"
#include "game/player/CPlayerWeapon.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr char kSource[] = "game/CUIDMisSelect";
constexpr uint32_t kBright = 0x80C0C0C0;
constexpr uint32_t kDim = 0x80404040;
constexpr uint32_t kMissing = 0x80282828;  // an entry whose menu the installation lacks
constexpr uint32_t kQuestion = 0x8060C0C0;
constexpr int kMissionMax = 20;
constexpr int kPromptPictureChunk = 23;
constexpr int kLeaveMessage = 20000;
constexpr int kPromptX = 112;
constexpr int kPromptY = 96;
constexpr int kEquipCostume = 168 + EQUIP_OFS_COSTUME;
constexpr int kForbiddenSound = 19;
constexpr int kCostumeSound = 12;
constexpr uint16_t kL1 = 0x4;
constexpr uint16_t kR1 = 0x8;
constexpr int kFadeAlpha = 64;
constexpr int kFadeStep = 2;

enum : int { FLASH_HELP = 0, FLASH_DECREASE = 1, FLASH_INCREASE = 2, FLASH_L1 = 3, FLASH_R1 = 4 };
enum : uint8_t {
  STEP_SETUP = 0, STEP_READY = 1, STEP_FIRST_PREVIEW = 2, STEP_SHOWN = 3, STEP_MENU = 4, STEP_ASSIST = 5,
  STEP_COMMIT = 6, STEP_LEAVE = 7, STEP_CLOSING = 8, STEP_DONE = 9,
};
enum : int32_t { PHASE_FIRST = 0, PHASE_SETTLED = 1, PHASE_CHANGE = 2, PHASE_FADING = 3 };

// The difficulty entries' parts: arrows (decrease, increase) in layout 1, the number layout.
struct SEntryParts {
  int arrows[2];
  int numbers;
};
constexpr SEntryParts kEntryParts[CUIDMisSelect::kModes] = {
    {{0, 1}, 4}, {{2, 3}, 5}, {{4, 5}, 6}, {{14, 15}, 9}, {{6, 7}, 7}, {{8, 9}, 8},
};
// The label part of entries 0 to 11 in layout 3.
constexpr int kLabelPart[12] = {12, 1, 2, 13, 3, 4, 14, 15, 5, 6, 7, 8};
constexpr int kFrontLevel[CUIDMisSelect::kLayouts] = {4, 1, 2, 1, 1, 1, 0, 0, 0, 0, 0};
// The progress flag that offers entries 0 and 2 to 5 (-1 for the entries always offered).
constexpr int kEntryFlag[12] = {0, -1, 1, 2, 3, 4, 11, -1, -1, 9, -1, -1};

struct SCostume {
  int flag;  // -1 always, -2 never
  int number;
  int file;
};
// One row for each character. The last two places of the second row are fillers: flag -2 keeps
// them out of the costume mask.
constexpr SCostume kCostumes[2][7] = {
    {{-1, 0, 5001}, {14, 2, 5002}, {15, 3, 5003}, {16, 4, 5004}, {17, 6, 5005}, {18, 5, 5006}, {19, 7, 5204}},
    {{-1, 0, 5007}, {20, 1, 5008}, {21, 2, 5009}, {22, 3, 5200}, {23, 4, 5205}, {-2, -1, -1}, {-2, -1, -1}},
};

// Entries past the difficulties share the value 6. MenuInput relies on 0 meaning the first entry
// alone, the one that asks about assist.
int EntryModeOf(int entry) { return entry >= 0 && entry < CUIDMisSelect::kModes ? entry : 6; }

bool Idle(const SLoadOne* record) { return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED; }

}  // namespace

CUIDMisSelect* CUIDMisSelect::Create(SLoadOne* file, int cursorRow, uint8_t startedBelowZero, uint8_t secondFlag) {
  CWorkPull pull;
  CUIDMisSelect* screen = pull.Start<CUIDMisSelect>(UID_WORK_LIST, file, cursorRow, startedBelowZero, secondFlag);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

int CUIDMisSelect::CostumeNumber(int character, int slot) {
  return slot >= 0 && slot < 7 ? kCostumes[character != 0 ? 1 : 0][slot].number : -1;
}

int CUIDMisSelect::CostumeFile(int character, int slot) {
  return slot >= 0 && slot < 7 ? kCostumes[character != 0 ? 1 : 0][slot].file : -1;
}

void CUIDMisSelect::FailSetUp(int line) {
  // The owner still gets an answer: the player leaves.
  KernelAssert(false, "false", kSource, line);
  // Sets the result directly and not through STEP_CLOSING, and Move then requests no more draws. A
  // preview that cannot be built ends here too.
  mFailed = 1;
  mResult = 2;
  mStep[0] = STEP_DONE;
}

bool CUIDMisSelect::SetUp() {
  mCharacter = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) != 0 ? 1 : 0;
  mEntryMask = 0;
  for (int entry = 0; entry < 12; ++entry) {
    if (kEntryFlag[entry] < 0 || UidProgressFlag(kEntryFlag[entry])) mEntryMask = static_cast<uint16_t>(mEntryMask | 1u << entry);
  }
  // Entry 12 has no progress flag and no label part; it is put into the mask in every case.
  mEntryMask = static_cast<uint16_t>(mEntryMask | 1u << 12);
  mCostumeMask = 0;
  for (int slot = 0; slot < 7; ++slot) {
    const int flag = kCostumes[mCharacter][slot].flag;
    if (flag == -1 || (flag >= 0 && UidProgressFlag(flag))) mCostumeMask = static_cast<uint16_t>(mCostumeMask | 1u << slot);
  }
  mAssist = gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0 ? 1 : 0;
  const int currentMode = DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  // Start state 0 puts the cursor on the current difficulty; otherwise state 1 gives entry 6 and
  // state 2 entry 7. A value outside the entries falls back to 0.
  int entry = mStartState == 0 ? currentMode : mStartState + 5;
  if (entry < 0 || entry >= kEntries) entry = 0;
  // Steps on to the next choosable entry, wrapping round. The try count ends the search when there
  // is none, with entry back where it began.
  for (int tries = 0; tries < kEntries && !IsChoosable(entry); ++tries) entry = (entry + 1) % kEntries;
  mRow = entry;
  mEntryMode = static_cast<uint8_t>(EntryModeOf(mRow));
  for (int mode = 0; mode < kModes; ++mode) {
    int highest = 1;
    for (int mission = 1; mission <= kMissionMax; ++mission) {
      // One past the last mission that has a result, gaps included: results for 1, 2 and 5 give 6.
      // With none it stays 1, and a result for mission 20 is capped to 20 below.
      if (gSystemData.GetI8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * mode + mission) != -1) highest = mission + 1;
    }
    mHighestMission[mode] = static_cast<int8_t>(highest > kMissionMax ? kMissionMax : highest);
    if (mode == currentMode && IsOffered(mode)) {
      if (gSystemData.GetI32(SYSTEM_DATA_MISSION_NO) == 0) gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
      mChosenMission[mode] = static_cast<int8_t>(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO));
    } else {
      mChosenMission[mode] = mHighestMission[mode];
    }
  }
  for (int k = 0; k < kLayouts; ++k) {
    mLayout[k].ResetRoot();
    mLayout[k].CalcRoot();
    if (!mLayout[k].SetModel(mpFile, 2 * k, 2 * k + 1, 255)) return false;
    mLayout[k].SetFrontLevel(kFrontLevel[k]);
  }
  // Reads the models, the row and the mission numbers, so it has to come after all of them.
  UpdateParts(false);
  uint32_t size = 0;
  if (void* picture = mpFile->GetChunk(kPromptPictureChunk, &size)) mpPromptPicture = Tim2LoadTexture(picture, size);
  const int costume = gSystemData.GetU8(kEquipCostume);
  // Slot 0 is in the mask for both characters, which makes it the fallback when the equipped
  // costume is not offered.
  mCostumeCursor = 0;
  for (int slot = 0; slot < 7; ++slot) {
    if (IsCostumeOffered(slot) && kCostumes[mCharacter][slot].number == costume) mCostumeCursor = static_cast<int8_t>(slot);
  }
  mChosenCostume = mCostumeCursor;
  mPreviewPhase = PHASE_FIRST;
  mPreview[0].slot = 0;
  mPreview[1].slot = 1;
  // Only the first slot loads now. The second stays empty until the costume changes for the first
  // time.
  mPreview[0].pending = 1;
  return true;
}

void CUIDMisSelect::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        FailSetUp(__LINE__);
        return;
      }
      mStep[0] = STEP_FIRST_PREVIEW;
      break;
    case STEP_FIRST_PREVIEW:
      if (!RunPreviews()) return;
      if (mPreviewPhase == PHASE_SETTLED) mStep[0] = STEP_READY;
      break;
    case STEP_READY:
      mStep[0] = STEP_SHOWN;
      [[fallthrough]];
    case STEP_SHOWN:
      mStep[0] = STEP_MENU;
      mStep[1] = 0;
      break;
    case STEP_MENU:
      MenuInput();
      UpdateParts(false);
      if (!RunPreviews()) return;
      break;
    case STEP_ASSIST:
      AssistQuestion();
      UpdateParts(true);
      if (!RunPreviews()) return;
      break;
    case STEP_COMMIT:
      Commit();
      break;
    case STEP_LEAVE:
      // The prompt steps neither parts nor previews, so a fade that is under way halts until the
      // player returns to the menu.
      LeavePrompt();
      break;
    case STEP_CLOSING:
      mStep[0] = STEP_DONE;
      // The owner can see the answer from here on, one call after Commit or LeavePrompt set it.
      mResult = mAnswer;
      break;
    case STEP_DONE:
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  CWorkTrans::RequestDraw(this);
}

// One chain of branches, so a frame carries out one action at most: decide comes before cancel,
// then L1, R1, Down, Up, Right and Left. The sounds for a new row or costume come after the chain
// from comparing old and new values, which keeps a search that ends where it began silent.
void CUIDMisSelect::MenuInput() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t repeated = CPad::GetRepWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | repeated);
  const int rowBefore = mRow;
  const int costumeBefore = mCostumeCursor;
  const bool difficultyEntry = mRow < kModes;
  if (UidIsDecide(pressed)) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = mEntryMode == 0 ? STEP_ASSIST : STEP_COMMIT;
  } else if (UidIsCancel(pressed)) {
    if (mCancelForbidden != 0) {
      UidPlaySe(kForbiddenSound);
    } else {
      UidPlaySe(UID_SE_CANCEL);
      mStep[0] = STEP_LEAVE;
      mStep[1] = 0;
    }
  } else if (pressed & kL1) {
    int slot = mCostumeCursor;
    for (int tries = 0; tries < kCostumeSlots; ++tries) {
      // Adding kCostumeSlots - 1 steps back by one without a negative operand: from slot 0 it
      // leads to the last slot.
      slot = (slot + kCostumeSlots - 1) % kCostumeSlots;
      if (IsCostumeOffered(slot)) break;
    }
    mCostumeCursor = static_cast<int8_t>(slot);
  } else if (pressed & kR1) {
    int slot = mCostumeCursor;
    for (int tries = 0; tries < kCostumeSlots; ++tries) {
      slot = (slot + 1) % kCostumeSlots;
      if (IsCostumeOffered(slot)) break;
    }
    mCostumeCursor = static_cast<int8_t>(slot);
  } else if (moved & UID_PAD_DOWN) {
    int entry = mRow;
    for (int tries = 0; tries < kEntries; ++tries) {
      entry = (entry + 1) % kEntries;
      if (IsChoosable(entry)) break;
    }
    mRow = entry;
  } else if (moved & UID_PAD_UP) {
    int entry = mRow;
    for (int tries = 0; tries < kEntries; ++tries) {
      entry = (entry + kEntries - 1) % kEntries;
      if (IsChoosable(entry)) break;
    }
    mRow = entry;
  } else if ((moved & UID_PAD_RIGHT) && difficultyEntry) {
    int8_t& chosen = mChosenMission[mRow];
    if (chosen + 1 > mHighestMission[mRow]) {
      chosen = mHighestMission[mRow];
    } else {
      ++chosen;
      // A fresh press lights the arrow for 8 frames, an auto-repeat for 4; UpdateParts counts this
      // down.
      mFlash[FLASH_INCREASE] = (pressed & UID_PAD_RIGHT) != 0 ? 8 : 4;
      UidPlaySe(UID_SE_CURSOR);
    }
  } else if ((moved & UID_PAD_LEFT) && difficultyEntry) {
    int8_t& chosen = mChosenMission[mRow];
    if (chosen - 1 <= 0) {
      chosen = 1;
    } else {
      --chosen;
      mFlash[FLASH_DECREASE] = (pressed & UID_PAD_LEFT) != 0 ? 8 : 4;
      UidPlaySe(UID_SE_CURSOR);
    }
  }
  if (mRow != rowBefore) {
    mEntryMode = static_cast<uint8_t>(EntryModeOf(mRow));
    UidPlaySe(UID_SE_CURSOR);
  }
  if (mCostumeCursor != costumeBefore) {
    mChosenCostume = mCostumeCursor;
    UidPlaySe(kCostumeSound);
    mFlash[(pressed & kL1) != 0 ? FLASH_L1 : FLASH_R1] = 8;
  }
  // A costume picked during a change is not lost: mChosenCostume keeps it, and this test finds it
  // once the phase is settled again.
  if (mPreviewPhase == PHASE_SETTLED) TestPreviews();
}

// Left means 1 and Right means 0; with both pressed Right wins, as it is tested last. Cancel
// returns to the menu with mAssist as it was set, but nothing is stored before Commit.
void CUIDMisSelect::AssistQuestion() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  if (UidIsDecide(pressed)) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_COMMIT;
    return;
  }
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_MENU;
    return;
  }
  const uint8_t before = mAssist;
  if (pressed & UID_PAD_LEFT) mAssist = 1;
  if (pressed & UID_PAD_RIGHT) mAssist = 0;
  if (mAssist != before) UidPlaySe(UID_SE_CURSOR);
}

void CUIDMisSelect::Commit() {
  // Entries past the difficulties leave the mission and the difficulty alone and store just the
  // costume.
  if (mRow < kModes) {
    const int mode = mRow;
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, mChosenMission[mode]);
    // Mode 5 is difficulty 2 with the one-hit flag. The other modes must clear that flag, or an
    // earlier choice of mode 5 would stay in force.
    if (mode == 5) {
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
      gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
    } else {
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(ModeNoToDifficulty(mode)));
      gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    }
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, mode == 0 ? mAssist : 0);
  }
  const int costume = CostumeNumber(mCharacter, mChosenCostume);
  if (costume >= 0) gSystemData.SetU8(kEquipCostume, static_cast<uint8_t>(costume));
  mAnswer = 1;
  mStep[0] = STEP_CLOSING;
}

void CUIDMisSelect::LeavePrompt() {
  switch (mStep[1]) {
    case 0:
      if (mAskBeforeLeaving != 0) {
        gAppli.StartYesNo(kPromptX, kPromptY, kLeaveMessage);
        mStep[1] = 1;
      } else {
        // Left at once, without the question.
        mAnswer = 2;
        mStep[0] = STEP_CLOSING;
      }
      break;
    case 1: {
      // The text is drawn again in each frame, and its size gives the box: the same width and 10
      // more in height.
      const uint32_t size = gMessage.DrawMessage(kLeaveMessage, kPromptX, kPromptY, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
      UidDrawBox(kPromptX, kPromptY, UidTextWidth(size), UidTextHeight(size) + 10, kDim, mpPromptPicture);
      int answer = gAppli.MoveYesNo();
      if (answer != YESNO_NONE && answer != YESNO_YES && answer != YESNO_NO && answer != YESNO_CANCEL) {
        KernelAssert(false, "false", kSource, __LINE__);
        answer = YESNO_NO;
      }
      if (answer == YESNO_YES) {
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = 2;
      } else if (answer != YESNO_NONE) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[0] = STEP_MENU;
      }
      break;
    }
    case 2:
      mAnswer = 2;
      mStep[0] = STEP_CLOSING;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Meant for one call a frame, since it also counts the flashes down. While the question is up, the
// mission arrows stay hidden and entry 0 loses its label and number.
void CUIDMisSelect::UpdateParts(bool question) {
  CModel* arrows = mLayout[1].GetModel();
  CModel* labels = mLayout[3].GetModel();
  for (int entry = 0; entry < 12; ++entry) {
    const bool offered = IsOffered(entry);
    const bool cursor = entry == mRow;
    if (entry < kModes) {
      const SEntryParts& parts = kEntryParts[entry];
      CModel* numbers = mLayout[parts.numbers].GetModel();
      for (int part = 0; part < 20; ++part) numbers->HidePart(part);
      arrows->HidePart(parts.arrows[0]);
      arrows->HidePart(parts.arrows[1]);
      if (offered) {
        if (cursor && !question) {
          // An arrow shows only where the number can still move: no increase at the highest
          // mission, no decrease at 1.
          if (mChosenMission[entry] != mHighestMission[entry]) arrows->ShowPart(parts.arrows[1]);
          if (mChosenMission[entry] != 1) arrows->ShowPart(parts.arrows[0]);
          arrows->SetPartColor(parts.arrows[0], mFlash[FLASH_DECREASE] != 0 ? kBright : kDim);
          arrows->SetPartColor(parts.arrows[1], mFlash[FLASH_INCREASE] != 0 ? kBright : kDim);
        }
        // Parts 0 to 19 are missions 1 to 20, so mission 7 shows part 6.
        const int part = mChosenMission[entry] - 1;
        if (part >= 0 && part < 20 && !(question && entry == 0)) {
          numbers->ShowPart(part);
          numbers->SetPartColor(part, cursor ? kBright : kDim);
        }
      }
    }
    if (offered && !(question && entry == 0)) {
      labels->ShowPart(kLabelPart[entry]);
      labels->SetPartColor(kLabelPart[entry], cursor ? kBright : (mMissing >> entry & 1) != 0 ? kMissing : kDim);
    } else {
      labels->HidePart(kLabelPart[entry]);
    }
  }
  if (question) {
    for (int part : {0, 11}) {
      labels->ShowPart(part);
      labels->SetPartColor(part, kQuestion);
    }
    labels->ShowPart(9);
    labels->ShowPart(10);
    labels->SetPartColor(9, mAssist == 1 ? kQuestion : kDim);
    labels->SetPartColor(10, mAssist == 0 ? kQuestion : kDim);
  } else {
    for (int part : {0, 11, 9, 10}) labels->HidePart(part);
  }
  // Mask 1 means that slot 0 is the only costume offered, so there is nothing to switch to.
  if (mCostumeMask == 1) {
    for (int part = 10; part <= 13; ++part) arrows->HidePart(part);
  } else {
    arrows->SetPartColor(10, mFlash[FLASH_R1] != 0 ? kBright : kDim);
    arrows->SetPartColor(11, mFlash[FLASH_L1] != 0 ? kBright : kDim);
  }
  // Counted down after the colours are set, so a flash of 8 lasts 8 frames.
  for (int flash = FLASH_DECREASE; flash <= FLASH_R1; ++flash) {
    if (mFlash[flash] != 0) --mFlash[flash];
  }
  CModel* guide = mLayout[10].GetModel();
  guide->HidePart(2);
  if (gConfigData.speedFlag == 0) {
    guide->HidePart(0);
  } else {
    guide->ShowPart(0);
  }
  const bool variant = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) != 0;
  if (variant) {
    guide->ShowPart(1);
    guide->HidePart(3);
  } else {
    guide->HidePart(1);
    guide->ShowPart(3);
  }
}

// Starts a change only when both slots are at rest and neither shows the chosen costume. The phase
// alone is not enough: the new picture settles it while the old slot may still have its release
// step to do.
void CUIDMisSelect::TestPreviews() {
  for (const SPreview& preview : mPreview) {
    if (preview.state != 0 || preview.pending != 0) return;
    if (preview.shown != 0 && preview.shownCostume == mChosenCostume) return;
  }
  mPreviewPhase = PHASE_CHANGE;
  // Both are marked: the slot with the old picture goes to state 1 and waits, the empty one goes
  // to state 6 and loads.
  mPreview[0].pending = 1;
  mPreview[1].pending = 1;
}

bool CUIDMisSelect::RunPreviews() {
  for (SPreview& preview : mPreview) {
    if (!RunPreview(preview)) {
      FailSetUp(__LINE__);
      return false;
    }
  }
  return true;
}

// Take a change with the old costume in slot 0. Slot 0 waits in state 1 while slot 1 passes 6 and
// 7. Once its model is built, slot 1 sets PHASE_FADING and fades in through 8, which lets slot 0
// go on to 2 and fade out. Slot 1 ends in 9, where the phase is settled, and slot 0 gives up its
// file and model in 5. The old picture thus stays up while the new one loads.
bool CUIDMisSelect::RunPreview(SPreview& preview) {
  switch (preview.state) {
    case 0:
      if (preview.pending == 0) break;
      if (preview.shown != 0 && preview.shownCostume == mChosenCostume) {
        preview.pending = 0;
      } else {
        // Copied so that the file and shownCostume agree even if the player picks another costume
        // while it loads.
        preview.wanted = mChosenCostume;
        preview.state = preview.shown != 0 ? 1 : 6;
      }
      break;
    case 1:
      if (mPreviewPhase != PHASE_FADING) break;
      preview.alpha = kFadeAlpha;
      preview.draw.mDraw.SetAlpha(preview.alpha, 1);
      preview.state = 2;
      break;
    case 2:
      // Compared before subtracting, so that the unsigned value cannot wrap below 0. From 64 in
      // steps of 2 the fade takes 32 calls.
      preview.alpha = static_cast<uint8_t>(preview.alpha > kFadeStep ? preview.alpha - kFadeStep : 0);
      if (preview.alpha == 0) {
        preview.draw.mDraw.ResetAlpha();
        preview.shown = 0;
        preview.shownCostume = -1;
        preview.state = 5;
      } else {
        preview.draw.mDraw.SetAlpha(preview.alpha, 1);
      }
      break;
    case 3:
    case 4:
      ++preview.state;
      break;
    case 5:
      if (preview.file != nullptr) gLoadCtrl.ReleaseLoadOne(preview.file);
      preview.file = nullptr;
      preview.draw.Release();
      preview.pending = 0;
      preview.state = 0;
      break;
    case 6:
      if (preview.file != nullptr) gLoadCtrl.ReleaseLoadOne(preview.file);
      preview.file = gLoadCtrl.LoadFileById(CostumeFile(mCharacter, preview.wanted), 0, LANGUAGE_CURRENT);
      preview.state = 7;
      break;
    case 7:
      if (!Idle(preview.file)) break;
      preview.draw.Release();
      preview.draw.ResetRoot();
      preview.draw.CalcRoot();
      if (!preview.draw.SetModel(preview.file, 0, 1, 255)) return false;
      preview.draw.SetFrontLevel(3);
      preview.shown = 1;
      preview.shownCostume = preview.wanted;
      // The first picture replaces nothing and the screen is not drawn yet, so it skips the fade.
      if (mPreviewPhase == PHASE_FIRST) {
        preview.state = 9;
      } else {
        mPreviewPhase = PHASE_FADING;
        preview.alpha = 0;
        preview.draw.mDraw.SetAlpha(0, 1);
        preview.state = 8;
      }
      break;
    case 8:
      preview.alpha = static_cast<uint8_t>(preview.alpha + kFadeStep);
      if (preview.alpha >= kFadeAlpha) {
        preview.draw.mDraw.ResetAlpha();
        preview.state = 9;
      } else {
        preview.draw.mDraw.SetAlpha(preview.alpha, 1);
      }
      break;
    case 9:
      preview.pending = 0;
      mPreviewPhase = PHASE_SETTLED;
      preview.state = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return false;
  }
  return true;
}

void CUIDMisSelect::Draw() {
  if (mFailed != 0 || mStep[0] == STEP_SETUP || mStep[0] == STEP_READY || mStep[0] == STEP_FIRST_PREVIEW) return;
  for (CUIDLayout& layout : mLayout) layout.Draw();
  for (SPreview& preview : mPreview) {
    if (preview.shown != 0) preview.draw.Draw();
  }
}

void CUIDMisSelect::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  for (SPreview& preview : mPreview) {
    // The file is tested by itself and not through shown, because a slot that is still loading
    // already holds a record.
    if (preview.file != nullptr) gLoadCtrl.ReleaseLoadOne(preview.file);
    preview.file = nullptr;
    preview.draw.Release();
  }
  if (mpPromptPicture != nullptr) gVram.Free(mpPromptPicture);
  mpPromptPicture = nullptr;
}
