#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/RoomEvents.h"
#include "game/event/CEvent.h"
#include "game/event/CEventMission.h"

namespace {

// One frame of a room's events with nothing to do: the script scans a block of 200 events whose
// conditions all fail, and the player stands outside 12 doors and 32 areas.
void EventFrameNothingFiring(benchmark::State& state) {
  std::vector<uint8_t> file = bench::QuietEventFile();
  CEventMission event;
  if (!event.AttachEventFile(file.data(), static_cast<uint32_t>(file.size()))) {
    state.SkipWithError("the event file was refused");
    return;
  }
  event.BeginRoom(100);
  event.SetScene(EVS_ROOM, 100);
  event.EnterBlock();

  const std::string doors = bench::FarDoors();
  const std::vector<uint8_t> areas = bench::FarAreas();
  CEvent room;
  room.mpEventMission = &event;
  room.Init(doors.data(), static_cast<uint32_t>(doors.size()), areas.data(), static_cast<uint32_t>(areas.size()), -1);
  const FVECTOR player{0.0f, 10.0f, 5000.0f, 1.0f};
  for (auto _ : state) {
    room.UpdateAt(player);
    event.RunScript();
    benchmark::DoNotOptimize(event.GetCursor());
  }
}
BENCHMARK(EventFrameNothingFiring);

}  // namespace
