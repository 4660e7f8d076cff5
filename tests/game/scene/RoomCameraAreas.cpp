/*
 * Builds camera-area data with one box spanning 20000 by 20000 by 30000, leaving other settings at
 * their defaults.
 */
#include "tests/game/scene/RoomCameraAreas.h"

#include "formats/CameraAreaWriter.h"

namespace test {

using namespace formats;

std::vector<uint8_t> WholeRoomPlayerCameraArea() {
  CameraAreaSpec area;
  area.volumes = {{-10000.0f, -10000.0f, 10000.0f, 10000.0f, -10000.0f, 20000.0f}};
  return WriteCameraAreas({area});
}

}  // namespace test
