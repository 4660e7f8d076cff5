#include "ResultFakes.h"

#include "game/CLoadCtrl.h"
#include "game/CMisSelect.h"
#include "game/CUIDResultBP.h"
#include "game/UIDCommon.h"

namespace fake {

ResultScreens& Result() {
  static ResultScreens screens;
  return screens;
}

}  // namespace fake

namespace {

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
    if (this->mPhase == 0) {
      this->mPhase = 1;
    } else if (this->mPhase == 1 && this->mGoOn != 0) {
      this->mGoOn = 0;
      this->mPhase = 4;
    } else if (this->mPhase >= 4 && this->mPhase < mLastPage) {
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
      for (int32_t message : mMessage) {
        if (message >= 0) last = message;
      }
      fake::Result().messagesShown.push_back(last);
      mNewMessage = 0;
    }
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
  return fake::Result().saveBgResult >= 0 ? Open<ScriptedSaveBg>("save bg", file) : nullptr;
}

CUIDExtraInfo* CUIDExtraInfo::Create(SLoadOne* file) { return Open<ScriptedExtraInfo>("extra", file); }

// The mission-select menu's entry points, seen through the linker's wrapping of their symbols
// (tests/CMakeLists.txt): while the stand-ins are on, a started page is logged and answers at
// once; while off, the menu as linked runs.
extern "C" {
void __real__ZN10CMisSelect5StartEiiii(CMisSelect* self, int page, int parameter, int value, int flag);
void __real__ZN10CMisSelect6UpdateEv(CMisSelect* self);
int32_t __real__ZNK10CMisSelect9GetResultEv(const CMisSelect* self);

void __wrap__ZN10CMisSelect5StartEiiii(CMisSelect* self, int page, int parameter, int value, int flag) {
  if (!fake::Result().on) {
    __real__ZN10CMisSelect5StartEiiii(self, page, parameter, value, flag);
    return;
  }
  fake::Result().log.push_back("prompt " + std::to_string(page) + " " + std::to_string(parameter));
  fake::Result().files.push_back(SFileDesc{0, -1});
}
void __wrap__ZN10CMisSelect6UpdateEv(CMisSelect* self) {
  if (!fake::Result().on) __real__ZN10CMisSelect6UpdateEv(self);
}
int32_t __wrap__ZNK10CMisSelect9GetResultEv(const CMisSelect* self) {
  return fake::Result().on ? fake::Result().promptAnswer : __real__ZNK10CMisSelect9GetResultEv(self);
}
}
