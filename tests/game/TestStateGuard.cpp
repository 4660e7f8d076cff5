// Every test of this program leaves the game's process-wide records as it found them, whatever it
// set and however it ended: the records are saved before each test and put back after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "game/core/CAppli.h"
#include "game/enemy/em013/CEm013.h"
#include "game/enemy/CEmShl000.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsSurface.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "win32/WinMovie.h"
#include "tests/support/SystemDataGuard.h"

namespace {

class StateGuardListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    guard_ = std::make_unique<test::SystemDataGuard>();
    appliState_ = gAppli.mState;
    appliStep_ = gAppli.mStep;
    menuOnly_ = gAppli.mMenuOnly;
    frozen_ = gAppli.mFrozen;
    random_ = gMtRandom;
    workRate_ = gWorkRate;
    std::copy(std::begin(gEmArrowLobOffsets), std::end(gEmArrowLobOffsets), lobOffsets_);
    fadeTimer_ = CEm013::sFadeTimer;
    // The menu buttons follow the language the pad was opened in.
    padMasks_[0] = gPadDecideMask;
    padMasks_[1] = gPadCancelMask;
    padMasks_[2] = gPadThirdMask;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // A work left linked outlives the heap it lives in: the next test's heaps free it under the
    // list, and the next pass walks into whatever lives there then.
    for (int list = 0; list < WORK_LIST_NUM; ++list) {
      EXPECT_TRUE(gWorkMove.IsEmpty(list)) << "the test left works linked in list " << list;
      // Taken out, so that the next test does not fail for this one.
      while (CWork* work = gWorkMove.GetHead(list)) gWorkMove.Unlink(work);
    }
    guard_.reset();
    // The application's boot or run step, which the frame tests drive.
    gAppli.mState = appliState_;
    gAppli.mStep = appliStep_;
    // A menu left open leaves the frames drawing the front layers alone.
    gAppli.mMenuOnly = menuOnly_;
    Gs_SetFrameMode(1);
    // A capture leaves the picture frozen and a movie frame marked for the next copy.
    gAppli.mFrozen = frozen_;
    Gs_MovieResetForTest();
    // A movie left open or pending (its stop is served by the frame step) keeps the pad passing
    // START alone to every later test.
    EXPECT_EQ(MovieGetState(), 0) << "the test left a movie open or its stop unserved";
    MovieResetForTest();
    // A test that draws without presenting leaves its draw lists and frame memory behind; each
    // later draw would walk them. End the frame as the device would.
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    // The shared random sequence: particles and choices draw from it.
    gMtRandom = random_;
    // The frame rates: a player's time trick or a cutscene's speed left set makes every later
    // frame count otherwise.
    gWorkRate = workRate_;
    // The archers' class-wide records: the arrows' landing offsets and the death fade.
    std::copy(std::begin(lobOffsets_), std::end(lobOffsets_), gEmArrowLobOffsets);
    CEm013::sFadeTimer = fadeTimer_;
    gPadDecideMask = padMasks_[0];
    gPadCancelMask = padMasks_[1];
    gPadThirdMask = padMasks_[2];
  }

 private:
  std::unique_ptr<test::SystemDataGuard> guard_;
  uint8_t appliState_ = 0;
  uint32_t padMasks_[3] = {};
  uint8_t appliStep_ = 0;
  uint8_t menuOnly_ = 0;
  uint8_t frozen_ = 0;
  CMtRandom random_;
  CWorkRate workRate_;
  float lobOffsets_[EM_ARROW_LOB_OFFSETS] = {};
  float fadeTimer_ = 0.0f;
};

const bool gListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateGuardListener);
  return true;
}();

}  // namespace
