#pragma once
// A light-station boss that does nothing by itself: a work of the bosses' list whose lit counts
// the test sets. The stations read it through their attached-boss link.
#include "game/enemy/em031/CEm031.h"
#include "high/work/CWork.h"
#include "high/work/CWorkMove.h"

namespace test {

class FakeStationBoss : public CEm031 {
 public:
  static constexpr int kList = 6;

  static FakeStationBoss* Make() { return CWork::Create<FakeStationBoss>(kList, 1); }
  // Asks the work to end and runs its list until it is gone.
  void End() {
    RequestKill();
    gWorkMove.MoveList(kList);
    gWorkMove.MoveList(kList);
  }
  void SetLitCounts(int now, int before) {
    mLitCount = static_cast<int16_t>(now);
    mLitCountPrev = static_cast<int16_t>(before);
  }

  void Move() override {}
  void PostMove() override {}
  void Draw() override {}
  void OnExit() override {}
  void OnKillRequest() override {}
};

}  // namespace test
