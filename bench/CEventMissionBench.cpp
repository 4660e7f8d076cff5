/*
 * Measures the per-frame cost of a room's door, area and script checks when none of them has
 * anything to do. The event file, door text and area table are built in memory before the loop, so
 * only UpdateAt and RunScript are timed. CEvent holds a pointer to the CEventMission, which has
 * its file attached and its room entered first.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/CEvent.h"
#include "game/CEventMission.h"
#include "game/EventScript.h"

namespace {

// One frame of a room's events with nothing to do: the script scans a block of 200 events whose
// conditions all fail, and the player stands outside 12 doors and 32 areas.
void EventFrameNothingFiring(benchmark::State& state) {
  std::vector<uint8_t> script;
  EventScriptAppend(&script, 3, {100, 0});
  EventScriptAppend(&script, 7, {100});
  EventScriptAppend(&script, 13, {0, -1});
  EventScriptAppend(&script, 14, {});
  for (int i = 0; i < 200; ++i) {
    // The second operand runs through 0 to 99 twice and the next command's through 0 to 31, so
    // event 199 gets 99 and 7.
    EventScriptAppend(&script, 13, {0, i % 100});
    EventScriptAppend(&script, 16, {i % 32});
    EventScriptAppend(&script, 44, {1});
    EventScriptAppend(&script, 103, {0});
    EventScriptAppend(&script, 61, {1});
    EventScriptAppend(&script, 49, {});
    EventScriptAppend(&script, 14, {});
  }
  EventScriptAppend(&script, 8, {});
  EventScriptAppend(&script, 1, {});
  // A 16-byte header, one offset entry, then the script. The header's word at 8 gives the table's
  // place, 16, and the entry there gives the script's, 20; inserting anything before the script
  // means changing these.
  std::vector<uint8_t> file(16, 0);
  file[6] = 1;
  const uint32_t table = 16;
  const uint32_t at = 20;
  std::memcpy(&file[8], &table, 4);
  file.resize(20);
  std::memcpy(&file[16], &at, 4);
  file.insert(file.end(), script.begin(), script.end());

  CEventMission event;
  if (!event.AttachEventFile(file.data(), static_cast<uint32_t>(file.size()))) {
    state.SkipWithError("the event file was refused");
    return;
  }
  // The same 100 that the script's first commands carry.
  event.BeginRoom(100);
  event.SetScene(EVS_ROOM, 100);
  event.EnterBlock();

  std::string doors;
  for (int d = 0; d < 12; ++d) {
    // Door 0 gets x 1000 and door 11 gets 12000.
    const std::string x = std::to_string(1000 * (d + 1));
    doors += "# DOOR " + std::to_string(d) + " Type BtnOff BoxIn 0 " + x + " 0 0 100 300 100 30 BoxLoad -1 0 NextRoom 101\n";
  }
  doors += "# END";
  std::vector<uint8_t> areas(EVENT_AREA_HEADER + EVENT_AREA_RECORD * 32, 0);
  areas[6] = 32;
  for (int i = 0; i < 32; ++i) {
    uint8_t* r = areas.data() + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i;
    // Squares of side 200 centred on z 0: area 0 spans x -1100 to -900, area 31 is centred on
    // -32000.
    const float x = -1000.0f * (i + 1);
    const float corners[4][2] = {{x + 100, 100}, {x + 100, -100}, {x - 100, -100}, {x - 100, 100}};
    for (int c = 0; c < 4; ++c) {
      const float v[4] = {corners[c][0], 0.0f, corners[c][1], 1.0f};
      // Four corners of 16 bytes fill 32 to 95 of the record, so the height follows at 96.
      std::memcpy(r + 32 + 16 * c, v, 16);
    }
    const float height = 500.0f;
    std::memcpy(r + 96, &height, 4);
  }
  CEvent room;
  room.mpEventMission = &event;
  room.Init(doors.data(), static_cast<uint32_t>(doors.size()), areas.data(), static_cast<uint32_t>(areas.size()), -1);
  // With x 0 and z 5000 the player is clear of the areas, which reach only 100 either side of z 0.
  const FVECTOR player{0.0f, 10.0f, 5000.0f, 1.0f};
  for (auto _ : state) {
    room.UpdateAt(player);
    event.RunScript();
    // Keeps the script's result in use, so the compiler cannot drop the work as dead.
    benchmark::DoNotOptimize(event.GetCursor());
  }
}
BENCHMARK(EventFrameNothingFiring);

}  // namespace
