/*
 * Requests made during play wait in a fixed array, and Update works through them one step per
 * call. States 0 to 3 pick an entry, exchange fragments for the blue orb, run the entry's popup
 * and move on; states 4 to 8 take the screens down and then release the files. In state 2
 * mSubState belongs to the Run function chosen by the entry's kind, and Finish hands control back.
 * The Run functions share mpLoad and the screen pointers, so each must leave its records released
 * and null. Init has to come before Update, as it fetches the game record and resets both state
 * counters.
 */
#include "game/item/CItemGet.h"

#include <algorithm>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDComnBg.h"
#include "game/ui/popup/CUIDItemGet.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/ui/popup/CUIDStyleLvup.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/core/GameFileId.h"
#include "high/screen/CFadeControl.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

// The rows differ at ids 24 and 25 alone: 7052 and 7053 in row 0, 6851 and 6852 in row 1. A row
// needs ITEM_GET_HELP_NUM entries, since ids are checked against that constant.
const int16_t TutorialFileTable[2][ITEM_GET_HELP_NUM] = {
    {800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811, 812, 813, 814, 815,
     816, 7002, 817, 7004, 7005, 834, 835, 7062, 7052, 7053, 7054, 7055, 7056, 7057, 7058, 7059},
    {800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811, 812, 813, 814, 815,
     816, 7002, 817, 7004, 7005, 834, 835, 7062, 6851, 6852, 7054, 7055, 7056, 7057, 7058, 7059},
};

namespace {

constexpr const char* kSource = "game/CItemGet";

constexpr int kItemPopupFile = 500;  // + item id
constexpr int kStylePopupFile = 7060;
constexpr int kSmokeFile = 820;
constexpr int kAnnouncementFile = 7029;  // + announcement id
constexpr int kBackgroundStaySlot = 4;
constexpr int16_t kSmokeFront = 3;
constexpr int kRivalCharacter = 3;

// Four fragments make the blue orb, which raises the maximum vitality.
constexpr int kFragmentsPerOrb = 4;
constexpr int kBlueOrb = 58;
constexpr float kBlueOrbVitality = 1000.0f;

// The blue orb's flash: grey over four frames, then a faint black over 24.
constexpr uint32_t kFlashColour = 0x80C0C0C0;
constexpr uint32_t kFlashFrames = 4;
constexpr uint32_t kAfterFlashColour = 0x20000000;
constexpr uint32_t kAfterFlashFrames = 24;

constexpr int kJingleFirst = 79;  // announcement 0
constexpr int kJingleOther = 80;

constexpr int kStyleShown = 1;
constexpr int kStyleFinished = 2;
constexpr int kStyleEnded = 3;

bool Loaded(const SLoadOne* record) { return record != nullptr && record->state == LD_STATE_LOADED; }

// A null record counts as settled, so the closing steps also pass when a load was refused or never
// started. What holds them up is a record in a state other than free or loaded.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// Nulls the caller's pointer through the reference, so a second release of the same slot does
// nothing.
void Release(SLoadOne*& record) {
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
}

template <class Screen>
void Remove(Screen*& screen) {
  if (screen != nullptr) screen->RequestKill();
  screen = nullptr;
}

bool IsHelpKind(int kind) { return kind == ITEM_GET_HELP || kind == ITEM_GET_STYLE_LEVEL; }
bool IsHelpId(int id) { return id >= 0 && id < ITEM_GET_HELP_NUM; }

// The id indexes the row unchecked; Update turns away ids outside 0 to 31 before a Run function
// gets here. Id 24 gives file 6851 for character 3 and 7052 for the others.
int HelpFile(int id) {
  const int row = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == kRivalCharacter ? 1 : 0;
  return TutorialFileTable[row][id];
}

}  // namespace

// Entries go in at mQueueNum, which returns to zero once the whole queue has been shown, so
// entries already shown still fill their slots. With three queued and the first on screen, one
// more fits. A request made while a popup is still running is shown in the same session.
bool CItemGet::Request(int item, int kind) {
  const CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mStaffRollRoom != 0) return false;
  if (mQueueNum >= ITEM_GET_QUEUE_NUM) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  mQueue[mQueueNum].item = static_cast<uint16_t>(item);
  mQueue[mQueueNum].kind = kind;
  ++mQueueNum;
  return true;
}

// The queue and its indexes are left as they are, because the entries were requested before this
// state began. The pointers are simply nulled: Update has removed the screens and released the
// records by the time it returns true.
void CItemGet::Init() {
  mState = 0;
  mSubState = 0;
  mEntry = SEntry{};
  for (SLoadOne*& record : mpLoad) record = nullptr;
  mpBackground = nullptr;
  mpItemPopup = nullptr;
  mpHelpText = nullptr;
  mpStylePopup = nullptr;
  mpSmoke = nullptr;
  mJingle = 0;
  mpGameW = gAppli.mpGameW;
  KernelAssert(mpGameW != nullptr, "mpGameW != NULL", kSource, __LINE__);
}

bool CItemGet::Update() {
  // An unknown state goes to the close-down, so Update still reaches its true and the scene can
  // leave.
  if (mState < 0 || mState > 8) {
    KernelAssert(false, "false", kSource, __LINE__);
    mState = 4;
  }
  switch (mState) {
    case 0:
      if (mReadIndex == mQueueNum) {
        mState = 4;
      } else {
        mEntry = mQueue[mReadIndex];
        mState = 1;
      }
      break;
    case 1:
      // The exchange has a state of its own because state 2 runs on many frames for one entry, and
      // the fragments must be taken once.
      TakeFragments();
      mSubState = 0;
      mState = 2;
      break;
    case 2:
      // A help id comes from script data and the style counter: one outside the help table has
      // no popup.
      if (IsHelpKind(mEntry.kind) && !IsHelpId(mEntry.item)) {
        KernelAssert(false, "id < ITEM_GET_HELP_NUM", kSource, __LINE__);
        if (mBadHelpLogged == 0) {
          mBadHelpLogged = 1;
          WinDebugLog(("item get: help id " + std::to_string(mEntry.item) + " has no help text; its popup is skipped")
                          .c_str());
        }
        Finish();
        break;
      }
      switch (mEntry.kind) {
        case ITEM_GET_ITEM:
        case ITEM_GET_LIMIT: RunItemPopup(); break;
        case ITEM_GET_HELP: RunHelpText(); break;
        case ITEM_GET_STYLE_LEVEL: RunStyleLevelUp(); break;
        case ITEM_GET_ANNOUNCEMENT: RunAnnouncement(); break;
        default:
          // Skipped, not left in the queue: a kept entry would bring the item-get state back for
          // ever.
          KernelAssert(false, "false", kSource, __LINE__);
          Finish();
          break;
      }
      break;
    case 3:
      ++mReadIndex;
      if (mReadIndex < mQueueNum) {
        mState = 0;
      } else {
        mQueueNum = 0;
        mReadIndex = 0;
        for (SEntry& entry : mQueue) entry = SEntry{};
        mState = 4;
      }
      break;
    case 4:
      // Nothing is taken down while a load is in progress, since state 7 releases the records.
      if (!std::all_of(std::begin(mpLoad), std::end(mpLoad), Settled)) break;
      RemoveScreens();
      mState = 5;
      break;
    // Two idle updates lie between the kill requests of state 4 and the release in state 7, so the
    // files stay a little longer than the screens created from them are wanted.
    case 5:
    case 6:
      ++mState;
      break;
    case 7:
      for (SLoadOne*& record : mpLoad) Release(record);
      mState = 8;
      break;
    case 8:
      return true;
  }
  return false;
}

// Runs before the fragment's own popup. With four or more fragments held, the blue orb is queued
// as a further entry, so its popup comes later; of five fragments one is left. The blue orb's
// entry has another item number and does not set off a second exchange.
void CItemGet::TakeFragments() {
  if (mEntry.kind != ITEM_GET_ITEM || mEntry.item != ITEM_KIND_FRAGMENT || mpGameW == nullptr) return;
  if (mpGameW->GetItemCount(ITEM_KIND_FRAGMENT) < kFragmentsPerOrb) return;
  Request(kBlueOrb, ITEM_GET_ITEM);
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player != nullptr && ItemPickupBlocked(*player)) return;
  if (player != nullptr) {
    const float hpMax = player->mStatusBlock.calc.hp + kBlueOrbVitality;
    player->mStatusBlock.calc.hp = hpMax;
    // For a vitality of zero or more the sum reaches the new maximum and is capped there, so the
    // player is refilled: 4000 of 6000 becomes 7000 of 7000.
    player->mDamageResult.hp = std::min(player->mDamageResult.hp + hpMax, hpMax);
  }
  mpGameW->AddItemCount(ITEM_KIND_FRAGMENT, -kFragmentsPerOrb);
}

void CItemGet::Finish() {
  mSubState = 0;
  mState = 3;
}

// The style level-up and the announcement do not use the common background, so it is closed ahead
// of them and at the end of the queue.
bool CItemGet::NextSharesBackground() const {
  const int next = mReadIndex + 1;
  if (next >= mQueueNum) return false;
  const SEntry& entry = mQueue[next];
  switch (entry.kind) {
    case ITEM_GET_ITEM:
    case ITEM_GET_LIMIT: return true;
    case ITEM_GET_HELP: return IsHelpId(entry.item);  // a skipped help text opens nothing
    default: return false;
  }
}

// A background kept open by the previous popup is reused. RemoveBackground nulls the pointer, so
// the popup after a removal creates a new one.
bool CItemGet::OpenBackground() {
  if (mpBackground != nullptr) return true;
  mpBackground = CUIDComnBg::Create(gLoadCtrl.GetLoadedOne(LD_KIND_STAY, kBackgroundStaySlot));
  return KernelAssert(mpBackground != nullptr, "false", kSource, __LINE__);
}

bool CItemGet::BackgroundSettled() const { return mpBackground->IsOpened() || mpBackground->IsClosed() != 0; }

bool CItemGet::Pressed() const { return (CPad::GetTrg(0) & (gPadDecideMask | gPadCancelMask)) != 0; }

SLoadOne* CItemGet::Load(int file) { return gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT); }

void CItemGet::RemoveBackground() { Remove(mpBackground); }

void CItemGet::RemoveScreens() {
  Remove(mpBackground);
  Remove(mpItemPopup);
  Remove(mpHelpText);
  Remove(mpStylePopup);
  Remove(mpSmoke);
}

// Sub-states 0-2 open the background, load the item's file and create the popup; 3 and 4 show it
// until decide or cancel; 5 and 6 flash the screen for the blue orb; 7-13 close and release.
void CItemGet::RunItemPopup() {
  SLoadOne*& record = mpLoad[0];
  switch (mSubState) {
    case 0:
      // Failures jump to 9, past the steps that use the popup, so the entry is cleaned up and the
      // queue moves on. The removals from there on accept null pointers.
      mSubState = OpenBackground() ? 1 : 9;
      break;
    case 1:
      record = Load(kItemPopupFile + mEntry.item);
      mSubState = KernelAssert(record != nullptr, "false", kSource, __LINE__) ? 2 : 9;
      break;
    case 2:
      if (!Loaded(record) || !BackgroundSettled()) break;
      mpItemPopup = CUIDItemGet::Create(record, mEntry.item, mEntry.kind == ITEM_GET_LIMIT ? 1 : 0);
      mSubState = KernelAssert(mpItemPopup != nullptr, "false", kSource, __LINE__) ? 3 : 9;
      break;
    case 3:
      // A popup whose set-up failed has ended without showing anything: nothing to wait for.
      if (mpItemPopup->IsMessageShown() || mpItemPopup->IsEnd() != 0) mSubState = 4;
      break;
    case 4:
      if (mpItemPopup->IsEnd() == 0 && !Pressed()) break;
      if (!NextSharesBackground()) mpBackground->RequestClose();
      mpItemPopup->RequestClose();
      if (mEntry.item == kBlueOrb) {
        // The flash runs while the popup closes. Sub-state 7 still waits for the popup afterwards,
        // so either may finish first.
        gpFadeControl->FadeIn(kFlashColour, kFlashFrames);
        mSubState = 5;
      } else {
        mSubState = 7;
      }
      break;
    case 5:
      if (gpFadeControl->IsEnd() == 0) break;
      gpFadeControl->FadeIn(kAfterFlashColour, kAfterFlashFrames);
      mSubState = 6;
      break;
    case 6:
      if (gpFadeControl->IsEnd() == 0) break;
      gpFadeControl->SetColor(0, 0);
      mSubState = 7;
      break;
    case 7:
      if (mpItemPopup->IsEnd() == 0) break;
      // Asks the background itself, not the queue, so the decision made in sub-state 4 stands even
      // if a Request has come in since. With no close requested the next popup inherits it, and 8
      // and 9 are skipped.
      mSubState = mpBackground->IsCloseRequested() != 0 ? 8 : 10;
      break;
    case 8:
      if (mpBackground->IsClosed() != 0) mSubState = 9;
      break;
    case 9:
      RemoveBackground();
      mSubState = 10;
      break;
    case 10:
      if (!Settled(record)) break;
      Remove(mpItemPopup);
      mSubState = 11;
      break;
    case 11:
    case 12:
      ++mSubState;
      break;
    case 13:
      Release(record);
      Finish();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mSubState = 9;
      break;
  }
}

// Sub-states 0-2 open the background, load the help file and create the text; 3 and 4 show it
// until decide or cancel; 5-9 close and release.
void CItemGet::RunHelpText() {
  SLoadOne*& record = mpLoad[0];
  switch (mSubState) {
    case 0:
      mSubState = OpenBackground() ? 1 : 7;
      break;
    case 1:
      record = Load(HelpFile(mEntry.item));
      mSubState = KernelAssert(record != nullptr, "false", kSource, __LINE__) ? 2 : 7;
      break;
    case 2:
      if (!Loaded(record) || !BackgroundSettled()) break;
      mpHelpText = CUIDTutorial::Create(record, mEntry.item);
      mSubState = KernelAssert(mpHelpText != nullptr, "false", kSource, __LINE__) ? 3 : 7;
      break;
    case 3:
      if (mpHelpText->IsReadyToClose() || mpHelpText->IsEnd() != 0) mSubState = 4;
      break;
    case 4:
      if (mpHelpText->IsEnd() == 0 && !Pressed()) break;
      if (!NextSharesBackground()) mpBackground->RequestClose();
      mpHelpText->RequestClose();
      mSubState = 5;
      break;
    case 5:
      if (mpHelpText->IsEnd() == 0) break;
      mSubState = mpBackground->IsCloseRequested() != 0 ? 6 : 8;
      break;
    case 6:
      if (mpBackground->IsClosed() != 0) mSubState = 7;
      break;
    case 7:
      RemoveBackground();
      mSubState = 8;
      break;
    case 8:
      if (!Settled(record)) break;
      Remove(mpHelpText);
      mSubState = 9;
      break;
    case 9:
      Release(record);
      Finish();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mSubState = 7;
      break;
  }
}

// Sub-state 0 loads the level-up popup, the help text and the smoke background; 1-5 show them
// until decide or cancel; 6 and 7 remove and release.
void CItemGet::RunStyleLevelUp() {
  SLoadOne*& popupFile = mpLoad[0];
  SLoadOne*& helpFile = mpLoad[1];
  SLoadOne*& smokeFile = mpLoad[2];
  switch (mSubState) {
    case 0:
      // All three files are requested before any result is checked. If one is refused, sub-state 6
      // finds no text to wait for, and 7 releases the others once they have settled.
      popupFile = Load(kStylePopupFile);
      helpFile = Load(HelpFile(mEntry.item));
      smokeFile = Load(kSmokeFile);
      mSubState = KernelAssert(popupFile != nullptr, "false", kSource, __LINE__) &&
                          KernelAssert(helpFile != nullptr, "false", kSource, __LINE__) &&
                          KernelAssert(smokeFile != nullptr, "false", kSource, __LINE__)
                      ? 1
                      : 6;
      break;
    case 1:
      // The popup waits for its own file alone, so it can appear while the text and the smoke are
      // still loading.
      if (!Loaded(popupFile)) break;
      mpStylePopup = CUIDStyleLvup::Create(popupFile, 0);
      mSubState = KernelAssert(mpStylePopup != nullptr, "false", kSource, __LINE__) ? 2 : 6;
      break;
    case 2:
      // A popup that failed its set-up reports its end at once.
      if (mpStylePopup->GetPhase() >= kStyleShown) mSubState = 3;
      break;
    case 3:
      if (!Loaded(helpFile) || !Loaded(smokeFile)) break;
      mpHelpText = CUIDTutorial::Create(helpFile, mEntry.item);
      mpSmoke = CUIDSmorkBg::Create(smokeFile, kSmokeFront);
      if (!KernelAssert(mpHelpText != nullptr && mpSmoke != nullptr, "false", kSource, __LINE__)) {
        // A text never asked to close would be waited for without end: it goes with the others.
        Remove(mpHelpText);
        mSubState = 6;
        break;
      }
      mSubState = 4;
      break;
    case 4: {
      const int phase = mpStylePopup->GetPhase();
      const bool popupDone = phase == kStyleFinished || phase == kStyleEnded;
      if (popupDone && (mpHelpText->IsReadyToClose() || mpHelpText->IsEnd() != 0)) mSubState = 5;
      break;
    }
    case 5:
      if (mpHelpText->IsEnd() == 0 && !Pressed()) break;
      mpHelpText->RequestClose();
      mSubState = 6;
      break;
    case 6:
      // A null text comes from a failure and passes at once; one that was created has been asked
      // to close in sub-state 5.
      if (mpHelpText != nullptr && mpHelpText->IsEnd() == 0) break;
      Remove(mpStylePopup);
      Remove(mpHelpText);
      Remove(mpSmoke);
      mSubState = 7;
      break;
    case 7:
      if (!Settled(popupFile) || !Settled(helpFile) || !Settled(smokeFile)) break;
      Release(popupFile);
      Release(helpFile);
      Release(smokeFile);
      Finish();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mSubState = 6;
      break;
  }
}

// Sub-state 0 loads the announcement and starts its jingle; 1 and 2 show it until its end; 3 and
// 4 remove it, bring the music back and release.
void CItemGet::RunAnnouncement() {
  SLoadOne*& record = mpLoad[0];
  switch (mSubState) {
    case 0:
      // Announcement 0 loads file 7029 with jingle 79 and popup form 1; announcement 1 loads 7030
      // with jingle 80 and form 2.
      record = Load(kAnnouncementFile + mEntry.item);
      if (!KernelAssert(record != nullptr, "false", kSource, __LINE__)) {
        mSubState = 3;
        break;
      }
      if (mpGameW != nullptr && mpGameW->mpBgmMgr != nullptr) {
        mpGameW->mpBgmMgr->PlayItemJingle(mEntry.item != 0 ? kJingleOther : kJingleFirst);
        // Records that the music was replaced, so sub-state 3 restores it in that case alone.
        mJingle = 1;
      }
      mSubState = 1;
      break;
    case 1:
      if (!Loaded(record)) break;
      mpStylePopup = CUIDStyleLvup::Create(record, mEntry.item + 1);
      mSubState = KernelAssert(mpStylePopup != nullptr, "false", kSource, __LINE__) ? 2 : 3;
      break;
    case 2:
      // No button is read here: the popup runs to its end by itself.
      if (mpStylePopup->GetPhase() == kStyleEnded) mSubState = 3;
      break;
    case 3:
      Remove(mpStylePopup);
      // The pointers need no check, because mJingle is set just where both were found non-null.
      if (mJingle != 0) mpGameW->mpBgmMgr->Restore();
      mJingle = 0;
      mSubState = 4;
      break;
    case 4:
      if (!Settled(record)) break;
      Release(record);
      Finish();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      mSubState = 3;
      break;
  }
}
