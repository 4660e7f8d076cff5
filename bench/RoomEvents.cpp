/*
 * Builds the inputs of an idle room: a script file, a door text and an area table, each returned
 * by value and owned by the caller. The functions share no state and can be called in any order.
 * Doors go along +x and areas along -x, which leaves the space around x 0 free.
 */
#include "bench/RoomEvents.h"

#include <cstring>

#include "game/event/CEvent.h"
#include "game/event/EventScript.h"
#include "formats/EventScriptWriter.h"

namespace bench {

std::vector<uint8_t> QuietEventFile() {
  std::vector<uint8_t> script;
  EventScriptAppend(&script, 3, {100, 0});
  EventScriptAppend(&script, 7, {100});
  EventScriptAppend(&script, 13, {0, -1});
  EventScriptAppend(&script, 14, {});
  // Each pass appends the same seven commands, and only two operands vary with i.
  for (int i = 0; i < 200; ++i) {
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
  // The writer wraps the list of scripts, here just one, into the file.
  return formats::EventScriptWriter::File({script});
}

std::string FarDoors() {
  std::string doors;
  for (int d = 0; d < 12; ++d) {
    // Spaced 1000 apart, from 1000 for door 0 to 12000 for door 11.
    const std::string x = std::to_string(1000 * (d + 1));
    doors += "# DOOR " + std::to_string(d) + " Type BtnOff BoxIn 0 " + x + " 0 0 100 300 100 30 BoxLoad -1 0 NextRoom 101\n";
  }
  return doors + "# END";
}

std::vector<uint8_t> FarAreas() {
  // Zero-filled, so header and record bytes not written below stay 0.
  std::vector<uint8_t> areas(EVENT_AREA_HEADER + EVENT_AREA_RECORD * 32, 0);
  areas[6] = 32;
  for (int i = 0; i < 32; ++i) {
    uint8_t* r = areas.data() + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i;
    // Centres run from -1000 to -32000; with corners 100 to each side, neighbouring squares stay
    // 800 apart.
    const float x = -1000.0f * static_cast<float>(i + 1);
    const float corners[4][2] = {{x + 100, 100}, {x + 100, -100}, {x - 100, -100}, {x - 100, 100}};
    for (int c = 0; c < 4; ++c) {
      const float v[4] = {corners[c][0], 0.0f, corners[c][1], 1.0f};
      // Corner c lands at 32 + 16 * c, the last at 80, ending just before the height at 96.
      std::memcpy(r + 32 + 16 * c, v, 16);
    }
    const float height = 500.0f;
    std::memcpy(r + 96, &height, 4);
  }
  return areas;
}

}  // namespace bench
