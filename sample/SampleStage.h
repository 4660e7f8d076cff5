#pragma once
// The sample rooms' scenery as it is drawn: a tiled floor, a low wall along each side and a mark
// on the floor where a door or the shop lies.
#include <cstdint>
#include <vector>

namespace sample {

// The drawn room matches the scenery collision: a floor at height 0 over x and z from -half to
// +half, walls standing on its edges.
constexpr float SAMPLE_ROOM_HALF = 1000.0f;
constexpr float SAMPLE_ROOM_TILE = 250.0f;       // floor tiles of 250 x 250
constexpr float SAMPLE_ROOM_WALL_DRAWN = 120.0f;  // the walls are drawn this high (their collision goes higher)

// The floor's colours: two shades of teal in a checker, each tile framed by a lighter line, and the
// door marks in red. Every one keeps its red channel low and apart from green and blue, so that the
// figures (grey) and the display (white) stand out from the scenery by colour alone.
constexpr uint32_t SAMPLE_FLOOR_RGB = 0x10585Au;
constexpr uint32_t SAMPLE_FLOOR_LINE_RGB = 0x1890A0u;

// A mark on the floor over x0..x1 and z0..z1: a door's in red, the shop's in green.
struct SampleFloorMark {
  float x0, z0, x1, z1;
  bool shop = false;
};

// The stage package's texture package (item 1) and scene model (item 2) of a room with these marks.
std::vector<uint8_t> SampleStageTextures();
std::vector<uint8_t> SampleStageModel(const std::vector<SampleFloorMark>& marks);

// Every room's camera (the config package's camera areas): one area over the whole room whose
// camera keeps its place behind the player, high and to the +z side, looking at a point ahead of
// it. The view never turns, so the stick's directions keep their meaning on the floor wherever
// the player goes: up is towards -z.
constexpr float SAMPLE_CAMERA_BEHIND = 650.0f;
constexpr float SAMPLE_CAMERA_HIGH = 480.0f;
constexpr float SAMPLE_CAMERA_LOOK_AHEAD = 200.0f;
constexpr float SAMPLE_CAMERA_LOOK_HIGH = 80.0f;
std::vector<uint8_t> SampleRoomCamera();

}  // namespace sample
