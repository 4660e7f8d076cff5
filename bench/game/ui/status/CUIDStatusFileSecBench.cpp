// A frame of the status menu's record pages at rest: the three frames, the page picture, three
// category tabs and the five list rows and nine grid cells, moved by the work lists and drawn.
// The Gs_ frame is ended outside the measured time; nothing is rasterised.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/BenchModels.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "game/core/GameMemory.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "formats/ModelWriter.h"

namespace {

using bench::Bytes;
using bench::Model;
using bench::Package;

// A package held as the load control leaves a loaded file.
struct Record {
  explicit Record(const Bytes& file, int16_t number) {
    desc = SFileDesc{0, number};
    one.desc = &desc;
    one.data = MemAlloc(&one.memory, static_cast<unsigned>(file.size()), 0);
    std::memcpy(one.data, file.data(), file.size());
    PackageFixUp(one.data, one.GetDataSize());
    one.state = LD_STATE_LOADED;
  }
  ~Record() { one.memory.Release(); }
  SFileDesc desc{};
  SLoadOne one;
};

void BM_RecordPagesFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  // Frames (the second with eight joints and its arrows), the locked tab, the row and cell models.
  std::vector<Bytes> layout(16);
  layout[0] = Model(1, 4);
  layout[2] = Model(8, 3);
  layout[4] = Model(1, 4);
  layout[6] = Model(1, 3);
  layout[12] = Model(1, 2);
  layout[13] = Model(1, 2);
  Record layoutFile(Package(layout), 1);
  Record pageFile(Package({Model(1, 2)}), 2);
  CCustomizeData custom;
  // Page 4's category 1 has 25 entries: the rows and cells all show entries (missing records).
  CUIDStatusFileSec* pages = CUIDStatusFileSec::Create(&layoutFile.one, &pageFile.one, &custom, 1 << 24 | 2 << 16 | 4,
                                                       4, 0, 6);
  if (pages == nullptr) {
    state.SkipWithError("the pages could not be created");
    return;
  }
  for (int i = 0; i < 12; ++i) {
    GraphResetOtLists();
    gWorkMove.Move();
    CWorkTrans::DrawPass();
    bench::EndGsFrame();
  }
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    gWorkMove.Move();
    CWorkTrans::DrawPass();
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int cards = 0;
  for (int p = 0; p < CUIDStatusFileSec::kRows; ++p) cards += pages->GetRow(p).state == 3 ? 1 : 0;
  for (int p = 0; p < CUIDStatusFileSec::kCells; ++p) cards += pages->GetCell(p).state == 3 ? 1 : 0;
  state.counters["cards"] = cards;
  state.counters["step"] = pages->mStep[0];

  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  CView::SetCurrent(nullptr);
  HighInitStatics();
}
BENCHMARK(BM_RecordPagesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
