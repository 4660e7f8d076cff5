#pragma once
// Camera-area data for the game-main scene's room tests, written in a file of its own: the
// camera-area writer and the layout-file helpers those tests use share a helper's name.
#include <cstdint>
#include <vector>

namespace test {

// One area of the player camera (type 5) over the whole room.
std::vector<uint8_t> WholeRoomPlayerCameraArea();

}  // namespace test
