// Every test of this program leaves the game's process-wide records as it found them, whatever it
// set and however it ended: the records are saved before each test and put back after it.
#include <gtest/gtest.h>

#include <memory>

#include "game/core/CAppli.h"
#include "gs/GsLayer.h"
#include "gs/GsSurface.h"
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
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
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
  }

 private:
  std::unique_ptr<test::SystemDataGuard> guard_;
  uint8_t appliState_ = 0;
  uint8_t appliStep_ = 0;
  uint8_t menuOnly_ = 0;
  uint8_t frozen_ = 0;
};

const bool gListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateGuardListener);
  return true;
}();

}  // namespace
