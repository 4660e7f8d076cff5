/*
 * Replaces the factories of the result screens with ones that make scripted works. A factory goes
 * through Open(), which refuses while the script is off and otherwise creates and logs the screen.
 * The Move() methods then read the shared script as they run, so a test can change an answer after
 * the screen is made.
 */
#include "tests/game/scene/ResultFakes.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/CUIDResultBP.h"
#include "game/ui/UIDCommon.h"

namespace fake {

ResultScreens& Result() {
  static ResultScreens screens;
  return screens;
}

}  // namespace fake

namespace {

// Pushes to both vectors, keeping them aligned; a screen without a file descriptor gets file
// number -1.
void Log(const std::string& what, const SLoadOne* file) {
  fake::Result().log.push_back(what);
  fake::Result().files.push_back(file != nullptr && file->desc != nullptr ? *file->desc : SFileDesc{0, -1});
}

// Shows (1), waits for "go on" and passes its bonus page (4) to its last page (6 story, 4 palace);
// told "next", it offers the save (9 story, 7 palace) when scripted, then makes its choice.
template <class Base>
class ScriptedResult : public Base {
 public:
  ScriptedResult(int32_t lastPage, int32_t savePage) : mLastPage(lastPage), mSavePage(savePage) {}
  void Move() override {
    const fake::ResultScreens& script = fake::Result();
    // One call makes at most one phase change. The story screen (6, 9) goes 0, 1, 4, 6, then 9 and
    // 10 with a save offered, or straight to 10 without.
    if (this->mPhase == 0) {
      this->mPhase = 1;
    } else if (this->mPhase == 1 && this->mGoOn != 0) {
      // Left set, this request would also pass the save page later.
      this->mGoOn = 0;
      this->mPhase = 4;
    } else if (this->mPhase >= 4 && this->mPhase < mLastPage) {
      // With the palace's last page at 4 this branch is never taken, and phase 4 itself waits for
      // "next".
      this->mPhase = mLastPage;
    } else if (this->mPhase == mLastPage && this->mNext != 0) {
      this->mNext = 0;
      this->mPhase = script.offerSave ? mSavePage : mSavePage + 1;
    } else if (this->mPhase == mSavePage && this->mGoOn != 0) {
      this->mGoOn = 0;
      this->mPhase = mSavePage + 1;
    } else if (this->mPhase == mSavePage + 1) {
      this->mChoice = script.choice;
    }
  }

 private:
  int32_t mLastPage;
  int32_t mSavePage;
};

// Takes the reward list when asked to keep open, closes (step 10) when asked to.
class ScriptedExtraInfo : public CUIDExtraInfo {
 public:
  void Move() override {
    if (mKeepOpen != 0) mMessageReady = 1;
    if (mNewMessage != 0) {
      // The last non-negative entry wins; if there is none, the previous value is logged again, -1
      // at first.
      for (int32_t message : mMessage) {
        if (message >= 0) last = message;
      }
      fake::Result().messagesShown.push_back(last);
      mNewMessage = 0;
    }
    // Keeping open outranks closing; the request is not cleared here, so it can still take effect
    // once mKeepOpen is zero.
    if (mCloseRequest != 0 && mKeepOpen == 0) mPhase = UID_EXTRA_INFO_CLOSED;
  }
  int32_t last = -1;
};

class ScriptedSaveBg : public CUIDSaveBg {
 public:
  void Move() override { mResult = fake::Result().saveBgResult; }
};

template <class T, class... Args>
T* Open(const char* what, const SLoadOne* file, Args&&... args) {
  if (!fake::Result().on) return nullptr;
  T* screen = CWork::Create<T>(UID_WORK_LIST, 0, std::forward<Args>(args)...);
  if (screen != nullptr) Log(what, file);
  return screen;
}

}  // namespace

CUIDResult* CUIDResult::Create(SLoadOne* file, uint8_t finalMission) {
  auto* screen = Open<ScriptedResult<CUIDResult>>(finalMission != 0 ? "result final" : "result", file, 6, 9);
  if (screen != nullptr) {
    screen->mBreakType = fake::Result().breakType;
    screen->mBonus = fake::Result().bonus;
    fake::Result().screen = screen;
  }
  return screen;
}

CUIDResultBP* CUIDResultBP::Create(SLoadOne* file) {
  auto* screen = Open<ScriptedResult<CUIDResultBP>>("palace", file, 4, 7);
  if (screen != nullptr) fake::Result().screen = screen;
  return screen;
}

CUIDSaveBg* CUIDSaveBg::Create(SLoadOne* file) {
  // A negative result refuses the screen even while the script is on, and nothing is logged.
  return fake::Result().saveBgResult >= 0 ? Open<ScriptedSaveBg>("save bg", file) : nullptr;
}

CUIDExtraInfo* CUIDExtraInfo::Create(SLoadOne* file) { return Open<ScriptedExtraInfo>("extra", file); }
