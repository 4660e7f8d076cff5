// A frame of the status menu's map page in the room view: the background, the title and room
// pictures, twenty room pieces and a marker model of 64 parts (twenty of them doors), moved by the
// work lists and drawn. The files come from a temporary installation through the load control.
// The Gs_ frame is ended outside the measured time; nothing is rasterised.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/BenchModels.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/event/CMapData.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/status/CUIDStatusMap.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/MapScreenTables.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

using bench::Bytes;
using bench::Model;
using bench::Package;

// Map 3: the base, the 64-part marker model and twenty one-quad pieces 2..21.
Bytes MapFile() {
  // Chunks go in pairs, a model and then an empty chunk, so pair n starts at chunk 2n: the base is
  // pair 0, the marker pair 1, and the pieces are pairs 2 to 21, the last starting at chunk 42.
  std::vector<Bytes> chunks = {Model(1, 4), {}, Model(1, 64), {}};
  for (int p = 0; p < 20; ++p) {
    chunks.push_back(Model(1, 1));
    chunks.push_back({});
  }
  return Package(chunks);
}

// Each file gets the next data number from 100, which joins the two tables: logical id 1908
// becomes "1908 fixed 0:100" in one and "100 f100.pac" in the other. The twenty room pictures,
// 1030 to 1049, end up as 103 to 122. Both tables are written before the resets and inits, so
// whatever those read is already complete.
void Install(const rigs::TempInstall& install) {
  std::vector<std::pair<int, Bytes>> files = {{1908, Package({Model(1, 4)})}, {2100, MapFile()}, {1902, Package({Model(1, 2)})}};
  for (int room = 1030; room <= 1049; ++room) files.push_back({room, Package({Model(1, 2)})});
  std::string table;
  std::string tables = "[file-ids]\n";
  int data = 100;
  for (const auto& [logical, bytes] : files) {
    const std::string name = "f" + std::to_string(data) + ".pac";
    install.WriteFile("data2/" + name, bytes);
    table += std::to_string(data) + " " + name + "\n";
    tables += std::to_string(logical) + " fixed 0:" + std::to_string(data) + "\n";
    ++data;
  }
  tables += formats::MapScreenTables(3, 30, 20, 10) + "[map-menu]\n2 3\n[map-links]\n";
  for (int link = 0; link < MAP_LINK_NUM; ++link) tables += "3 " + std::to_string(link) + " 0 63 30 31\n";
  tables += "[map-markers]\n";
  for (int marker = 0; marker < MAP_MARKER_NUM; ++marker) tables += "3 " + std::to_string(marker) + " " + std::to_string(marker) + "\n";
  install.WriteText("data2/filetable.txt", table);
  install.WriteText("data2/gametables.txt", tables);
  GameTablesReset();
  WinAfsReset();
  AfsInit();
  gLoadCtrl.Init();
}

void Frame() {
  AfsUpdate();
  gLoadCtrl.Update();
  GraphResetOtLists();
  gVram.ResetTransferSlots();
  gWorkMove.Move();
  CWorkTrans::DrawPass();
}

void BM_MapRoomViewFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  rigs::TempInstall install;
  Install(install);
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  CMapData map;
  // Four bytes per map, so map 3 starts at byte 12. The bits set below are 8 + 8 + 4 = 20, one for
  // each room piece.
  uint8_t explored[MAP_NUM * 4] = {};
  uint8_t visited[MAP_NUM * 4] = {};
  explored[12] = explored[13] = 0xFF;
  explored[14] = 0x0F;
  map.LoadRecord(explored, visited);
  map.Update(132, 3, 0);
  CCustomizeData custom;
  custom.mpMapData = &map;
  SLoadOne* layout = gLoadCtrl.LoadFileById(1908, 0, LANGUAGE_CURRENT);
  // Waits at most ten frames for the layout. A null layout skips the wait and the creation, and
  // ends in the error below.
  for (int i = 0; i < 10 && layout != nullptr && layout->state != LD_STATE_LOADED; ++i) Frame();
  CUIDStatusMap* page = layout != nullptr ? CUIDStatusMap::Create(layout, &custom) : nullptr;
  if (page == nullptr) {
    state.SkipWithError("the page could not be created");
    return;
  }
  // Opening the page takes many frames, so this runs until the room view is reached and the model
  // slot is in state 2, or for 300 frames. Each is ended like a measured one, so no queued drawing
  // piles up before the timing starts.
  for (int i = 0; i < 300 && !(page->mStep[0] == CUIDStatusMap::STEP_ROOM_VIEW && page->GetModelSlot().state == 2);
       ++i) {
    page->IsReady();
    Frame();
    bench::EndGsFrame();
  }
  if (page->mStep[0] != CUIDStatusMap::STEP_ROOM_VIEW) {
    state.SkipWithError("the room view did not open");
    return;
  }
  for (auto _ : state) {
    Frame();
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  // Read once after the loop, so the counters describe the last frame and are not sums over the
  // iterations.
  int pieces = 0;
  for (int k = 0; k < CUIDStatusMap::kRooms; ++k) pieces += page->GetSlot(k).shown;
  state.counters["pieces"] = pieces;
  state.counters["markerParts"] = page->GetMarker().GetModel()->GetPartNum();

  // The page holds on to the layout, and was given the address of a local, so the works are killed
  // and the list run before the layout is released and the locals go.
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  gLoadCtrl.ReleaseLoadOne(layout);
  CView::SetCurrent(nullptr);
  HighInitStatics();
}
BENCHMARK(BM_MapRoomViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
