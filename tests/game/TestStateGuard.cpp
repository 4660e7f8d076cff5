// Every test of this program leaves the game's process-wide records as it found them, whatever it
// set and however it ended: the records are saved before each test and put back after it.
#include <gtest/gtest.h>

#include <memory>

#include "support/SystemDataGuard.h"

namespace {

class StateGuardListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { guard_ = std::make_unique<test::SystemDataGuard>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { guard_.reset(); }

 private:
  std::unique_ptr<test::SystemDataGuard> guard_;
};

const bool gListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateGuardListener);
  return true;
}();

}  // namespace
