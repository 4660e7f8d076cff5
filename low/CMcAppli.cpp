/*
 * Runs the memory card check, load and save, each moved on a little by every call until it returns
 * non-zero. Start resets the state and comes before each run, since a finished run stays at its
 * last step. The card library works in a buffer from the menu heap; HandleStatus takes its status,
 * holds progress messages on screen and calls React, which chooses the message number and answers
 * the library's questions. Loading unpacks the library's buffers into gSystemData and gConfigData;
 * saving fills them before the library is told to write.
 */
#include "low/CMcAppli.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/core/CGameW.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameMemory.h"
#include "game/core/GamePad.h"
#include "high/work/CLoad.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "low/Mcs.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinClock.h"

CMcAppli gMcAppli;

namespace {

constexpr const char* kSource = "low/CMcAppli";
constexpr const char* kSaveFolder = "BASLUS-40517GRM3SE";
constexpr const char* kImportFolder = "BASLUS-40516GRM3";
constexpr uint16_t kPadLeft = 0x8000;
constexpr uint16_t kPadRight = 0x2000;
constexpr int kMemModeMenu = 2;

// The icon files 1..4: their data-file ids and sizes.
constexpr int kIconIds[MCS_FILE_COUNT] = {-1, 235, 236, 237, 234};
// Index 0 is the slot file, which Start registers with sizes of its own; LoadIcon accepts only 1
// to 4.
constexpr int kIconSizes[MCS_FILE_COUNT] = {0, 109016, 128088, 109016, 964};
// 128088 rounds up to 63 * 2048 = 129024, so each of the four icons fits.
constexpr int kIconStaticSize = 129024;  // the largest icon rounded up to 2048 bytes

// Used for icons when the menu heap has no room.
alignas(16) uint8_t gIconStatic[kIconStaticSize];

// While these are null, StepClock and React use the real clock and pad. They are shared by all
// objects and Start does not reset them.
CMcAppli::ClockReader gClockReader = nullptr;
CMcAppli::InputReader gInputReader = nullptr;

// Left and right choose Yes and No from the stick as well as the direction buttons, as on every
// other screen.
McAppliInput ReadPadInput() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  return {(pressed & kPadLeft) != 0, (pressed & kPadRight) != 0, IsDecidePressed(), IsCancelPressed()};
}

// The mask works because 2048 is a power of two: 109016 becomes 110592, 964 becomes 2048, and an
// exact multiple stays as it is.
int RoundUp2048(int size) { return (size + 2047) & ~2047; }

// The statuses whose message HandleStatus keeps up for a minimum time, so that a quick step can
// still be read.
bool IsProgress(uint32_t status) {
  switch (status) {
    case MCS_STATUS_CHECKING: case MCS_STATUS_READING_HEADER: case MCS_STATUS_FORMATTING:
    case MCS_STATUS_WRITING_FILE: case MCS_STATUS_CREATING_FILE:
    case MCS_STATUS_READING_SLOT_HEADERS: case MCS_STATUS_SAVING: case MCS_STATUS_READING_SLOT_DATA:
      return true;
    default:
      return false;
  }
}

void Sound(int number) { gMseGrm.PlaySe(0, number, 0, 0); }

// Comparison key of a slot header: save date, save time, then play time.
void SlotKey(const uint8_t* header, uint8_t key[9]) {
  // Header offsets as BuildSaveData writes them. The most significant field comes first, which
  // lets FindNewestSlot order two keys with a plain memcmp.
  const int fields[9] = {1, 2, 3, 32, 33, 34, 4, 5, 6};
  for (int i = 0; i < 9; ++i) key[i] = header[fields[i]];
}

// The slot data's copies of CSystemData: {slot data offset, system data offset, size}.
struct Span {
  int data;
  int system;
  int size;
};
// BuildSaveData and LoadSlot both walk this table, so changing an offset or size makes slots
// already saved load into the wrong fields. As an example, {8, 80, 60} ties slot bytes 8 to 67 to
// system bytes 80 to 139.
constexpr Span kSlotSpans[] = {
    {0, 54, 1},      {1, 55, 1},       {4, 76, 4},       {8, 80, 60},     {68, 140, 2},
    {70, 142, 4},    {74, 146, 4},     {80, 152, 4},     {84, 156, 4},    {88, 160, 4},
    {92, 168, 172},  {264, 340, 36},   {300, 376, 96},   {396, 472, 624}, {1020, 1096, 624},
    {1644, 1720, 124}, {1768, 1844, 2}, {1770, 164, 1},
};

}  // namespace

// Both heap blocks must be back, through the end of the run or ReleaseHeap, before the object
// goes.
CMcAppli::~CMcAppli() {
  KernelAssert(workFrame_.GetAddress() == nullptr, "false", kSource, __LINE__);
  KernelAssert(iconFrame_.GetAddress() == nullptr, "false", kSource, __LINE__);
}

void CMcAppli::SetClockReader(ClockReader reader) { gClockReader = reader; }
void CMcAppli::SetInputReader(InputReader reader) { gInputReader = reader; }

// Prepares a run; the mode is kept for BuildSaveData. It frees nothing, so a job that still holds
// its buffer needs ReleaseHeap first: StartJob sets work_ without looking at the old value.
void CMcAppli::Start(int mode) {
  McsReset();
  McsSetFolder(kSaveFolder);
  McsSetImportFolder(kImportFolder);
  // Dropped: fixed, valid registrations into the table just reset cannot be refused.
  (void)McsAddSlotFile(0, kSaveFolder, MC_APPLI_SLOTS, MC_APPLI_HEADER_SIZE, MC_APPLI_SLOT_HEADER_SIZE,
                       MC_APPLI_SLOT_DATA_SIZE);
  (void)McsAddFile(1, "icon00.ico", kIconSizes[1], 1);
  (void)McsAddFile(2, "icon01.ico", kIconSizes[2], 1);
  (void)McsAddFile(3, "icon02.ico", kIconSizes[3], 1);
  (void)McsAddFile(4, "icon.sys", kIconSizes[4], 2);
  status_ = 0;
  slotCursor_ = 0;
  slotCursorSet_ = false;
  // 1 is No, 0 is Yes.
  yesNoCursor_ = 1;
  message_ = -1;
  port_ = 0;
  brokenSlot_ = false;
  listReady_ = false;
  step_ = 0;
  detailShown_ = false;
  iconState_ = 0;
  iconIndex_ = -1;
  loaded_ = false;
  holdCounter_ = 0;
  holdStatus_ = 0;
  holdRead_ = 0;
  holdWrite_ = 0;
  const uint8_t defaultDate[6] = {0x00, 0x01, 0x01, 0, 0, 0};
  std::memcpy(saveDate_, defaultDate, sizeof saveDate_);
  clockTries_ = 0;
  // Below zero, StepClock reads the clock at its next call.
  clockCountdown_ = -1;
  std::memset(slotHeaders_, 0, sizeof slotHeaders_);
  std::fill(std::begin(slotUsed_), std::end(slotUsed_), false);
  mode_ = mode;
}

void CMcAppli::ReleaseHeap() {
  // A job still running (its screen went away before it ended) stops first: the card library
  // must not go on using the work buffer given back here. An icon read may still be queued
  // mid-job: whoever ends a job early empties the load queue first.
  if (work_ != nullptr) {
    McsCancelJob();
    // Neither RunJob nor RunSave has a case for step 5, so both report the run as ended from here
    // on.
    step_ = 5;
  }
  workFrame_.Release();
  iconFrame_.Release();
  work_ = nullptr;
  icon_ = nullptr;
}

// Takes a buffer of the size the library asks for, clears it and starts the job in it. On failure
// no buffer is kept, and the caller ends the run.
bool CMcAppli::StartJob(Run run) {
  const int size = McsGetWorkSize(0);
  work_ = size > 0 ? static_cast<uint8_t*>(MemAlloc(&workFrame_, static_cast<unsigned>(size), kMemModeMenu))
                   : nullptr;
  if (!KernelAssert(work_ != nullptr, "false", kSource, __LINE__)) {
    return false;
  }
  std::memset(work_, 0, static_cast<size_t>(size));
  const int started = run == Run::Check ? McsStartCheck(0, work_)
                      : run == Run::Save ? McsStartSave(0, work_)
                                         : McsStartLoad(0, work_);
  if (!KernelAssert(started == 1, "false", kSource, __LINE__)) {
    workFrame_.Release();
    work_ = nullptr;
    return false;
  }
  status_ = 0;
  // Each job answers the port question once; React takes a second asking as the way out.
  portGiven_ = false;
  return true;
}

// The library lets go of the buffer before the heap gets it back; the other order would leave it
// holding freed memory.
void CMcAppli::FinishJob() {
  McsReleaseWork();
  workFrame_.Release();
  work_ = nullptr;
}

// Drives check and load, returning 0 while running and 1 at the end. Step 0 starts the job, step 1
// handles one status per call until HandleStatus sets step 2, and step 2 frees the buffer. A job
// that cannot start goes straight to step 3 and also returns 1.
int CMcAppli::RunJob(Run run) {
  switch (step_) {
    case 0:
      step_ = StartJob(run) ? 1 : 3;
      return step_ == 3 ? 1 : 0;
    case 1:
      HandleStatus(run);
      return 0;
    case 2:
      FinishJob();
      step_ = 3;
      return 1;
    default:
      return 1;
  }
}

int CMcAppli::RunCheck() {
  KernelStep("CMcAppli::RunCheck");
  return RunJob(Run::Check);
}

// 2 means that a slot was loaded into the system data; 1 means that the run ended without that,
// for example by cancel.
int CMcAppli::RunLoad() {
  const int result = RunJob(Run::Load);
  return result == 1 && loaded_ ? 2 : result;
}

// Adds steps in front of the job: 0 takes an icon buffer, 10 repeats until the date of the save is
// settled, 11 starts the job. Steps 1 and 2 must keep the meaning they have in RunJob, because
// HandleStatus sets step 2 for both.
int CMcAppli::RunSave() {
  switch (step_) {
    case 0:
      icon_ = static_cast<uint8_t*>(MemAlloc(&iconFrame_, MC_APPLI_ICON_BUFFER_SIZE, kMemModeMenu));
      if (icon_ == nullptr) {
        icon_ = gIconStatic;
      }
      step_ = 10;
      return 0;
    case 10:
      if (StepClock()) {
        step_ = 11;
      }
      return 0;
    case 11:
      if (!StartJob(Run::Save)) {
        iconFrame_.Release();
        icon_ = nullptr;
        step_ = 5;
        return 1;
      }
      step_ = 1;
      return 0;
    case 1:
      HandleStatus(Run::Save);
      return 0;
    case 2:
      FinishJob();
      iconFrame_.Release();
      icon_ = nullptr;
      step_ = 5;
      return 1;
    default:
      return 1;
  }
}

// Returns true once saveDate_ is settled, either by a reading or by giving up after
// MC_APPLI_CLOCK_TRIES failures, so a dead clock delays a save but does not block it.
bool CMcAppli::StepClock() {
  // The countdown passes 0 and stops at -1, so a wait of n skips n + 1 calls before the next
  // reading.
  if (clockCountdown_ >= 0) {
    --clockCountdown_;
    return false;
  }
  uint8_t record[MC_CLOCK_RECORD_BYTES] = {};
  const int read = gClockReader != nullptr ? gClockReader(record) : McClockRead(record);
  if (read != 0) {
    // The record has the seconds first and the year last; it is turned round into year, month,
    // day, hour, minute, second. record[4] is not used.
    const uint8_t date[6] = {record[7], record[6], record[5], record[3], record[2], record[1]};
    std::memcpy(saveDate_, date, sizeof saveDate_);
    return true;
  }
  if (++clockTries_ >= MC_APPLI_CLOCK_TRIES) {
    return true;  // the date stays 00-01-01 00:00:00
  }
  clockCountdown_ = MC_APPLI_CLOCK_WAIT;
  return false;
}

// Takes one status per call, held or live, and passes it to React. The job counts as ended when
// the status is 0 and the queue is empty.
void CMcAppli::HandleStatus(Run run) {
  const uint32_t libraryStatus = McsGetStatus();
  const int libraryPort = McsGetPort();
  if (holdCounter_ > 0) {
    // A progress message stays up for its frames; what the library says meanwhile waits.
    const uint32_t last = holdWrite_ > 0 ? holdQueue_[holdWrite_ - 1].status : holdStatus_;
    // Only a change is queued. When the queue is full further changes are dropped, but the
    // library's status of the moment is read again once the queue has been replayed.
    if (libraryStatus != last && holdWrite_ < MC_APPLI_HOLD_QUEUE) {
      holdQueue_[holdWrite_++] = {libraryStatus, libraryPort};
    }
    --holdCounter_;
    return;
  }
  uint32_t current = libraryStatus;
  int port = libraryPort;
  // Held statuses are replayed in order, one per call, each with the port it arrived with. After
  // the last one the queue starts again at 0.
  if (holdRead_ < holdWrite_) {
    current = holdQueue_[holdRead_].status;
    port = holdQueue_[holdRead_].port;
    if (++holdRead_ == holdWrite_) {
      holdRead_ = 0;
      holdWrite_ = 0;
    }
  }
  const bool firstEntry = current != status_;
  port_ = port;
  status_ = current;
  if (current == 0) {
    message_ = -1;
    if (holdWrite_ == 0) {
      step_ = 2;  // the job ended and nothing is held back
    }
    return;
  }
  React(run, firstEntry);
  // The hold starts only when the status is new; starting it on every pass would keep adding full
  // waits to the message of a long step.
  if (firstEntry && IsProgress(current)) {
    holdCounter_ = MC_APPLI_HOLD_FRAMES;
    holdStatus_ = current;
  }
}

// Chooses the message for status_ and answers the library where it waits for one. It runs again
// for as long as a status lasts, so work that must happen once is tied to firstEntry. Input is
// read only here, so a press during a held message is not seen.
void CMcAppli::React(Run run, bool firstEntry) {
  const bool check = run == Run::Check;
  // Port value 2 selects the other message number wherever a status below has a pair.
  const bool both = port_ == 2;
  input_ = gInputReader != nullptr ? gInputReader() : ReadPadInput();
  switch (status_) {
    case MCS_STATUS_CHECKING:
    case MCS_STATUS_READING_SLOT_HEADERS:
      message_ = check ? 20000 : 20031;
      break;
    case MCS_STATUS_READING_HEADER:
    case MCS_STATUS_READING_SLOT_DATA:
      message_ = 20001;
      break;
    case MCS_STATUS_FORMATTING: message_ = 20041; break;
    case MCS_STATUS_WRITING_FILE: message_ = 20044; break;
    case MCS_STATUS_CREATING_FILE:
      message_ = 20044;
      // Called on every pass, because reading an icon is spread over several calls.
      LoadIcon();
      break;
    case MCS_STATUS_SAVING: message_ = 20046; break;
    case MCS_STATUS_CHOOSE_PORT:
      // Both ports show the one card image: the question is answered with it at once. A job comes
      // back to it only when the player turned away from the card (cancel on the slot list, "no"
      // to a question) or after a message that trying again would only repeat (no save, no room,
      // a failed write); that return leaves the card screens, or nothing would.
      message_ = 20030;
      if (input_.cancel || portGiven_) {
        McsAnswerPort(-2);
      } else if (McsAnswerPort(0) == 1) {
        portGiven_ = true;
      }
      break;
    case MCS_STATUS_CHOOSE_SLOT: ChooseSlot(run, firstEntry); break;
    case MCS_STATUS_HEADER_VALID:
      if (firstEntry) LoadHeader();
      Continue(run, 20002);
      break;
    case MCS_STATUS_IMPORT_FOUND:
      if (firstEntry) {
        // Sets three bits, 0x100, 0x800 and 0x1000; LoadHeader marks the import in the library
        // only when all three are set.
        gSystemData.SetI32(SYSTEM_DATA_FLAGS, gSystemData.GetI32(SYSTEM_DATA_FLAGS) | 0x1900);
      }
      Continue(run, both ? 20014 : 20013);
      break;
    case MCS_STATUS_NO_CARD: Continue(run, 20020); break;
    case MCS_STATUS_FORMAT_FAILED: Continue(run, 20042); break;
    case MCS_STATUS_SAVED:
      // The slot just written has a new header, and the copies must follow it.
      if (firstEntry) CopySlotHeaders();
      Continue(run, 20051);
      break;
    case MCS_STATUS_NO_SPACE: Continue(run, 20022); break;
    case MCS_STATUS_FOLDER_DAMAGED:
    case MCS_STATUS_SLOT_DAMAGED: Continue(run, 20034); break;
    case MCS_STATUS_NO_SAVE: Continue(run, 20060); break;
    case MCS_STATUS_LOADED:
      if (firstEntry) {
        // slotCursor_ is still the slot given to McsAnswerSlot. Done once, as a repeat on later
        // passes would unpack the same data again while the message waits.
        LoadSlot(slotCursor_);
        loaded_ = true;
      }
      Continue(run, 20063);
      break;
    case MCS_STATUS_CREATE_FAILED: ShowError(run, firstEntry, 20045); break;
    case MCS_STATUS_SLOT_HEADERS_FAILED: ShowError(run, firstEntry, 20032); break;
    case MCS_STATUS_SAVE_FAILED: ShowError(run, firstEntry, 20047); break;
    case MCS_STATUS_SLOT_DATA_FAILED: ShowError(run, firstEntry, 20033); break;
    case MCS_STATUS_PORT_NO_CARD: AskYesNo(run, firstEntry, both ? 20004 : 20003); break;
    case MCS_STATUS_PORT_NO_SPACE: AskYesNo(run, firstEntry, both ? 20006 : 20005); break;
    case MCS_STATUS_PORT_BAD_HEADER: AskYesNo(run, firstEntry, both ? 20008 : 20007); break;
    case MCS_STATUS_PORT_NO_FOLDER: AskYesNo(run, firstEntry, both ? 20010 : 20009); break;
    case MCS_STATUS_PORT_NO_CARD_DAMAGED: AskYesNo(run, firstEntry, both ? 20012 : 20011); break;
    case MCS_STATUS_ASK_FORMAT: AskYesNo(run, firstEntry, 20040); break;
    case MCS_STATUS_ASK_CREATE:
      message_ = 20043;
      // Answered yes in every run without asking the player. Once the library accepts that, no
      // slot counts as used.
      if (McsAnswerYesNo(0) == 1) {
        std::fill(std::begin(slotUsed_), std::end(slotUsed_), false);
      }
      break;
    case MCS_STATUS_ASK_SAVE_EMPTY: AskYesNo(run, firstEntry, 20049); break;
    case MCS_STATUS_ASK_OVERWRITE: AskYesNo(run, firstEntry, 20050); break;
    case MCS_STATUS_ASK_LOAD: AskYesNo(run, firstEntry, 20062); break;
    default:
      break;
  }
}

// For statuses that need only an acknowledgement. A check answers at once, without the player;
// load and save wait for decide or cancel, which here do the same.
void CMcAppli::Continue(Run run, int message) {
  message_ = message;
  if (run == Run::Check) {
    McsAnswerContinue();
  } else if (input_.decide || input_.cancel) {
    Sound(4);
    McsAnswerContinue();
  }
}

// Shows an error in up to two stages. With detail 2 the first press changes the message to 20019 +
// 2 = 20021 and the second answers the library; with a detail outside 1 to 3 the first press
// answers it. A check answers at once.
void CMcAppli::ShowError(Run run, bool firstEntry, int message) {
  if (firstEntry) {
    detailShown_ = false;
  }
  const int detail = McsGetErrorDetail();
  message_ = detailShown_ ? 20019 + detail : message;
  if (run == Run::Check) {
    McsAnswerContinue();
    return;
  }
  if (!input_.decide && !input_.cancel) {
    return;
  }
  Sound(4);
  if (!detailShown_ && detail >= 1 && detail <= 3) {
    detailShown_ = true;
    message_ = 20019 + detail;
  } else {
    McsAnswerContinue();
  }
}

void CMcAppli::AskYesNo(Run run, bool firstEntry, int message) {
  message_ = message;
  if (firstEntry) {
    // Each question opens on No, so pressing decide without moving the cursor changes nothing on
    // the card.
    yesNoCursor_ = 1;
  }
  const bool saveQuestion = status_ == MCS_STATUS_ASK_SAVE_EMPTY || status_ == MCS_STATUS_ASK_OVERWRITE;
  // A check has no player to ask and answers 0, yes.
  if (run == Run::Check) {
    McsAnswerYesNo(0);
    return;
  }
  const int before = yesNoCursor_;
  if (input_.right) yesNoCursor_ = 1;
  // Tested after right, so left wins when both are pressed.
  if (input_.left) yesNoCursor_ = 0;
  if (yesNoCursor_ != before) Sound(2);
  if (input_.decide) {
    Sound(25);
    // The buffers must be filled before the yes is given, since that answer lets the library go on
    // to write them.
    if (yesNoCursor_ == 0 && saveQuestion) {
      BuildSaveData(slotCursor_);
    }
    McsAnswerYesNo(yesNoCursor_);
  } else if (input_.cancel) {
    Sound(3);
    McsAnswerYesNo(1);
  }
}

// Shows the slot list and sends the chosen slot to the library, or -2 on cancel.
void CMcAppli::ChooseSlot(Run run, bool firstEntry) {
  message_ = run == Run::Save ? 20048 : 20061;
  if (firstEntry) {
    CopySlotHeaders();
    listReady_ = true;
    // The cursor goes to the newest save only the first time. When the list comes back, after a No
    // for instance, it stays on the player's slot.
    if (!slotCursorSet_) {
      const int newest = FindNewestSlot();
      slotCursor_ = newest < 0 ? 0 : newest;
      slotCursorSet_ = true;
    }
  }
  // Adding MC_APPLI_SLOTS keeps the left side from going negative: from slot 0 the cursor wraps to
  // the last slot.
  if (input_.left) slotCursor_ = (slotCursor_ + MC_APPLI_SLOTS - 1) % MC_APPLI_SLOTS;
  if (input_.right) slotCursor_ = (slotCursor_ + 1) % MC_APPLI_SLOTS;
  // Asked after the move, so the flag describes the slot now under the cursor.
  brokenSlot_ = McsIsSlotBroken(0, slotCursor_);
  if (input_.decide) {
    Sound(4);
    McsAnswerSlot(slotCursor_);
  } else if (input_.cancel) {
    Sound(3);
    McsAnswerSlot(-2);
  }
}

// Keeps copies of the object's own, so the screens do not depend on the library's pointers. A null
// header leaves the earlier copy in place, while the used flag is always refreshed.
void CMcAppli::CopySlotHeaders() {
  for (int slot = 0; slot < MC_APPLI_SLOTS; ++slot) {
    const uint8_t* header = McsGetSlotHeader(0, slot);
    if (header != nullptr) {
      std::memcpy(slotHeaders_[slot], header, MC_APPLI_SLOT_HEADER_SIZE);
    }
    slotUsed_[slot] = McsIsSlotUsed(0, slot);
  }
}

// Supplies the icon file the library is creating, in three states: 0 finds out which file is
// wanted, 1 allocates a buffer and queues the read, 2 waits for the read and hands the buffer
// over. States 0 and 1 can pass in one call. iconIndex_ remembers the file already served, so it
// is not read twice.
void CMcAppli::LoadIcon() {
  if (iconState_ == 0) {
    const int creating = McsGetCreatingFile();
    if (creating == iconIndex_) {
      return;  // given already; the library writes it next
    }
    // The previous icon's buffer goes back first: by now the library has moved on to another file.
    iconFrame_.Release();
    icon_ = nullptr;
    iconIndex_ = creating;
    if (!KernelAssert(creating >= 1 && creating <= 4, "false", kSource, __LINE__)) {
      return;
    }
    iconState_ = 1;
  }
  if (iconState_ == 1) {
    const int size = RoundUp2048(kIconSizes[iconIndex_]);
    icon_ = static_cast<uint8_t*>(MemAlloc(&iconFrame_, static_cast<unsigned>(size), kMemModeMenu));
    if (icon_ == nullptr) {
      icon_ = gIconStatic;
    }
    // A missing icon file leaves a blank icon rather than stale bytes.
    std::memset(icon_, 0, static_cast<size_t>(size));
    // The read copies the file's own bytes, not its whole sectors.
    const int fileSize = gLoad.GetFileBytes(0, kIconIds[iconIndex_]);
    if (fileSize > size) {
      KernelAssert(false, "false", kSource, __LINE__);  // would not fit: the icon stays blank
      // Dropped: the icon file was registered at the start: the data cannot be refused.
      (void)McsSetFileData(iconIndex_, icon_);
      iconState_ = 0;
      return;
    }
    // The read was not accepted: the buffer is given back and iconState_ stays 1, so the next call
    // tries again from the allocation.
    if (!gLoad.EntryRead(0, kIconIds[iconIndex_], icon_, LOAD_QUEUE_MAIN, &iconLoadResult_)) {
      iconFrame_.Release();
      icon_ = nullptr;
      return;
    }
    iconState_ = 2;
    return;
  }
  // Handing the buffer over during the read would let the library write a half-filled icon.
  if (iconState_ == 2 && !gLoad.IsBusy()) {
    // Dropped: the icon file was registered at the start: the data cannot be refused.
    (void)McsSetFileData(iconIndex_, icon_);
    iconState_ = 0;
  }
}

// The library's status carries the flags itself: the slot question has the slot-list bit and the
// port question the choice bit. A yes/no question sets neither, so the screens keep the view
// they have (the slot list stays up while a slot's load or save is confirmed and carried out).
uint32_t CMcAppli::GetStateWord() const { return status_; }

// Null for a slot number outside the list.
const uint8_t* CMcAppli::GetSlotHeaderCopy(int slot) const {
  return slot >= 0 && slot < MC_APPLI_SLOTS ? slotHeaders_[slot] : nullptr;
}

bool CMcAppli::IsSlotCopyUsed(int slot) const {
  return slot >= 0 && slot < MC_APPLI_SLOTS && slotUsed_[slot];
}

// Returns -1 when no slot is used. Of two saves with the same date and time, the one with the
// longer play time wins.
int CMcAppli::FindNewestSlot() const {
  int newest = -1;
  uint8_t best[9] = {};
  for (int slot = 0; slot < MC_APPLI_SLOTS; ++slot) {
    if (!slotUsed_[slot]) {
      continue;
    }
    uint8_t key[9];
    SlotKey(slotHeaders_[slot], key);
    if (newest < 0 || std::memcmp(key, best, sizeof key) >= 0) {  // a later slot wins a tie
      newest = slot;
      std::memcpy(best, key, sizeof best);
    }
  }
  return newest;
}

// Brings the system data up to date for the save mode, then packs it into the library's three
// buffers: the common header, the header of this slot and the slot's data. LoadHeader and LoadSlot
// read the same offsets back, so both directions must change together.
void CMcAppli::BuildSaveData(int slot) {
  CSystemData& sd = gSystemData;
  if (mode_ == MC_SAVE_MODE_MISSION || mode_ == MC_SAVE_MODE_RESULT) {
    CGameW* gameW = GameGetMissionData();
    KernelAssert(gameW != nullptr, "pGameW != NULL", kSource, __LINE__);
    // Only a save during a mission has a live player whose status must be collected. This comes
    // before StoreRecord, which runs for both modes.
    if (mode_ == MC_SAVE_MODE_MISSION) {
      CPlayer* player = GameGetPlayer();
      KernelAssert(player != nullptr, "pPlayer != NULL", kSource, __LINE__);
      if (gameW != nullptr && player != nullptr) {
        SPlayerStatus status{};
        player->CopyStatusTo(&status);
        CopyEquipSet(gameW->mEquip, &status);
      }
    }
    if (gameW != nullptr) {
      gameW->StoreRecord(&sd);
    }
  }
  sd.SetI32(SYSTEM_DATA_SAVED, 1);

  uint8_t* header = McsGetHeader(0);
  uint8_t* slotHeader = McsGetSlotHeader(0, slot);
  uint8_t* data = McsGetSlotData(0);
  if (!KernelAssert(header != nullptr && slotHeader != nullptr && data != nullptr, "false", kSource,
                    __LINE__)) {
    return;
  }

  // Bytes 4 to 7 hold the system value at 4, bytes 8 to 27 the five values at 16 to 35, and bytes
  // 28 to 69 the 42 configuration bytes; 70 to 305 are cleared.
  WriteU32LE(header, 0);
  WriteU32LE(header + 4, static_cast<uint32_t>(sd.GetI32(4)));
  for (int i = 0; i < 5; ++i) {
    WriteU32LE(header + 8 + 4 * i, static_cast<uint32_t>(sd.GetI32(16 + 4 * i)));
  }
  uint8_t config[CONFIG_DATA_BYTES];
  gConfigData.WriteBytes(config);
  std::memcpy(header + 28, config, 40);
  std::memcpy(header + 68, config + 40, 2);
  std::memset(header + 70, 0, 192 + 44);

  // Play time is counted in frames. A frame rate of 0 is taken as 60, which also avoids a division
  // by zero, and a negative count becomes 0. 1310520 frames at 60 are 21842 seconds, stored below
  // as 6, 4 and 2; hours wrap at 100.
  const int32_t frameRate = sd.GetU8(SYSTEM_DATA_FRAME_RATE) != 0 ? sd.GetU8(SYSTEM_DATA_FRAME_RATE) : 60;
  const int64_t seconds = std::max<int32_t>(0, sd.GetI32(SYSTEM_DATA_PLAY_FRAMES)) / frameRate;
  const int mission = sd.GetI32(SYSTEM_DATA_SECOND_MISSION_NO);
  const int row = DifficultyToModeNo(sd.GetU8(SYSTEM_DATA_DIFFICULTY), sd.GetU8(SYSTEM_DATA_ONE_HIT));
  bool cleared = false;
  // The indexes are checked before the lookup. A stored -1 is a mission without a result, so a row
  // or mission outside the table also counts as not cleared.
  if (row >= 0 && row < SYSTEM_DATA_RESULT_ROWS && mission >= 0 && mission < SYSTEM_DATA_RESULT_COLUMNS) {
    cleared = sd.GetI8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * row + mission) != -1;
  }
  // A result save outside the palace mode already counts the next story mission.
  int32_t nextMission = sd.GetI32(SYSTEM_DATA_MISSION_NO);
  // The limit keeps the number at 20 or below: 7 becomes 8, while 20 stays 20.
  if (mode_ == MC_SAVE_MODE_RESULT && nextMission < 20 && sd.GetU8(SYSTEM_DATA_PALACE_MODE) == 0) {
    ++nextMission;
  }
  int secrets = 0;
  for (int i = 0; i < SYSTEM_DATA_SECRET_COUNT; ++i) {
    secrets += sd.GetU8(SYSTEM_DATA_SECRET_FLAGS + i) != 0 ? 1 : 0;
  }
  // Mark of the hardest difficulty on which the last mission was cleared.
  static constexpr int kRowMarks[SYSTEM_DATA_RESULT_ROWS] = {-1, 0, 1, 5, 2, 3};
  // 255 when no row gives a mark. Later rows replace earlier ones: with results in rows 0, 1 and 3
  // the mark goes from 0 to 5. Row 0 gives no mark of its own but counts towards the full set,
  // which gives 4.
  int mark = 255;
  int rowsCleared = 0;
  for (int j = 0; j < SYSTEM_DATA_RESULT_ROWS; ++j) {
    if (sd.GetI8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * j + 20) != -1) {
      ++rowsCleared;
      if (kRowMarks[j] >= 0) mark = kRowMarks[j];
    }
  }
  if (rowsCleared == SYSTEM_DATA_RESULT_ROWS) mark = 4;
  const int32_t tableIndex = sd.GetI32(SYSTEM_DATA_TABLE_INDEX);
  const int tableOffset = SYSTEM_DATA_TABLE + 4 * tableIndex;
  // The index comes from saved data: an entry outside the table is never read.
  const bool tableOk = tableIndex >= 0 && tableOffset + 4 <= SYSTEM_DATA_TABLE_END;

  // Bytes 1 to 3 and 32 to 34 are the date and time that SlotKey compares, and bytes 4 to 6 the
  // play time.
  slotHeader[0] = 1;
  slotHeader[1] = saveDate_[0];
  slotHeader[2] = saveDate_[1];
  slotHeader[3] = saveDate_[2];
  slotHeader[4] = static_cast<uint8_t>((seconds / 3600) % 100);
  slotHeader[5] = static_cast<uint8_t>((seconds / 60) % 60);
  slotHeader[6] = static_cast<uint8_t>(seconds % 60);
  slotHeader[7] = cleared ? 1 : 0;
  WriteU32LE(slotHeader + 8, static_cast<uint32_t>(nextMission));
  WriteU32LE(slotHeader + 12, static_cast<uint32_t>(mission));
  WriteU32LE(slotHeader + 16, static_cast<uint32_t>(sd.GetI32(SYSTEM_DATA_ROOM_NO)));
  slotHeader[20] = sd.GetU8(SYSTEM_DATA_DIFFICULTY);
  slotHeader[21] = sd.GetU8(SYSTEM_DATA_ONE_HIT);
  slotHeader[22] = static_cast<uint8_t>(secrets);
  slotHeader[23] = static_cast<uint8_t>(mark);
  WriteU32LE(slotHeader + 24, static_cast<uint32_t>(tableIndex));
  WriteU32LE(slotHeader + 28, static_cast<uint32_t>(tableOk ? sd.GetI32(tableOffset) : 0));
  slotHeader[32] = saveDate_[3];
  slotHeader[33] = saveDate_[4];
  slotHeader[34] = saveDate_[5];
  slotHeader[35] = sd.GetU8(SYSTEM_DATA_ORB_MODE);
  slotHeader[36] = sd.GetU8(SYSTEM_DATA_CHARACTER);
  WriteU16LE(slotHeader + 38, static_cast<uint16_t>(sd.GetI16(SYSTEM_DATA_PALACE_FLOOR)));
  std::memset(slotHeader + 40, 0, 14);

  for (const Span& span : kSlotSpans) {
    sd.CopyOut(span.system, data + span.data, span.size);
  }
  std::memset(data + 1771, 0, 24 + 2);
}

// Restores the settings shared by all slots: the system values and the configuration at the
// offsets BuildSaveData uses. A null header leaves everything unchanged.
void CMcAppli::LoadHeader() {
  CSystemData& sd = gSystemData;
  const uint8_t* header = McsGetHeader(0);
  if (!KernelAssert(header != nullptr, "false", kSource, __LINE__)) {
    return;
  }
  sd.SetI32(4, ReadI32LE(header + 4));
  for (int i = 0; i < 5; ++i) {
    sd.SetI32(16 + 4 * i, ReadI32LE(header + 8 + 4 * i));
  }
  uint8_t current[CONFIG_DATA_BYTES];
  // The current configuration is fetched first only to keep its bytes 2 and 3 across the load.
  gConfigData.WriteBytes(current);
  uint8_t loaded[CONFIG_DATA_BYTES];
  std::memcpy(loaded, header + 28, 40);
  std::memcpy(loaded + 40, header + 68, 2);
  loaded[2] = current[2];  // the language code and index stay those of this installation
  loaded[3] = current[3];
  gConfigData.ReadBytes(loaded);
  sd.SetI32(SYSTEM_DATA_SAVED, 1);
  if ((sd.GetI32(SYSTEM_DATA_FLAGS) & 0x1900) == 0x1900) {
    McsSetImported(1);
  }
}

// Unpacks a loaded slot into the system data. The data buffer is not indexed by slot, so it must
// already hold this slot when the status is MCS_STATUS_LOADED.
void CMcAppli::LoadSlot(int slot) {
  CSystemData& sd = gSystemData;
  const uint8_t* slotHeader = McsGetSlotHeader(0, slot);
  const uint8_t* data = McsGetSlotData(0);
  if (!KernelAssert(slotHeader != nullptr && data != nullptr, "false", kSource, __LINE__)) {
    return;
  }
  // For a result save this is the number BuildSaveData may already have moved on by one, so play
  // resumes at the next mission.
  sd.SetI32(SYSTEM_DATA_MISSION_NO, ReadI32LE(slotHeader + 8));
  sd.SetI32(SYSTEM_DATA_ROOM_NO, ReadI32LE(slotHeader + 16));
  sd.SetU8(SYSTEM_DATA_DIFFICULTY, slotHeader[20]);
  sd.SetU8(SYSTEM_DATA_ONE_HIT, slotHeader[21]);
  sd.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, ReadI32LE(slotHeader + 12));
  sd.SetU8(SYSTEM_DATA_ORB_MODE, slotHeader[35]);
  sd.SetU8(SYSTEM_DATA_CHARACTER, slotHeader[36]);
  sd.SetI16(SYSTEM_DATA_PALACE_FLOOR, ReadI16LE(slotHeader + 38));
  // Turns the play time back into frames with the same fallback of 60: 6, 4 and 2 give 21842 * 60
  // = 1310520. Frames short of a full second are lost in a save.
  const int32_t frameRate = sd.GetU8(SYSTEM_DATA_FRAME_RATE) != 0 ? sd.GetU8(SYSTEM_DATA_FRAME_RATE) : 60;
  sd.SetI32(SYSTEM_DATA_PLAY_FRAMES,
            frameRate * (slotHeader[4] * 3600 + slotHeader[5] * 60 + slotHeader[6]));
  // The same table as in BuildSaveData, copied the other way.
  for (const Span& span : kSlotSpans) {
    sd.CopyIn(span.system, data + span.data, span.size);
  }
  sd.SetI32(SYSTEM_DATA_SAVED, 1);
}
