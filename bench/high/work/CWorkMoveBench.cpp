#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

#include "high/work/CWork.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"

namespace {

// A work that does what most works do each frame: update its speed, step, ask to be drawn.
class BenchWork : public CWork {
 public:
  void Move() override {
    UpdateSpeed();
    mPosition += mSpeed;
    CWorkTrans::RequestDraw(this);
  }
  void OnExit() override {}
  void Draw() override { mDrawn += 1; }
  void OnKillRequest() override {}

  float mPosition = 0.0f;
  int mDrawn = 0;
};

// One move pass and one draw pass over 2,000 live works spread over lists 0 to 62.
void WorkMoveAndDrawPass(benchmark::State& state) {
  constexpr int kWorks = 2000;
  HighInitStatics();
  gWorkMove.Init();
  struct Slot {
    alignas(BenchWork) unsigned char bytes[sizeof(BenchWork)];
  };
  std::unique_ptr<Slot[]> slots(new Slot[kWorks]);
  std::vector<BenchWork*> works;
  for (int i = 0; i < kWorks; ++i) {
    BenchWork* work = new (slots[i].bytes) BenchWork();
    CWork::LinkCreated(work, i % WORK_LIST_DOOR);
    works.push_back(work);
  }
  for (auto _ : state) {
    gWorkMove.Move();
    CWorkTrans::DrawPass();
  }
  benchmark::DoNotOptimize(works[0]->mDrawn);
  for (BenchWork* work : works) {
    gWorkMove.Unlink(work);
    work->~BenchWork();
  }
  state.SetItemsProcessed(state.iterations() * kWorks);
}
BENCHMARK(WorkMoveAndDrawPass)->Unit(benchmark::kMicrosecond);

}  // namespace
