#include "sample/SampleStage.h"

#include <array>

#include "high/model/CModel.h"
#include "formats/CameraAreaWriter.h"
#include "formats/ModelWriter.h"
#include "formats/Tim2Writer.h"
#include "formats/TexturePackageWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;
using Point = std::array<float, 3>;

// The tile picture: the floor colour framed by the line colour, 32 texels square, 8 bits a texel
// through a colour table (entry 0 the floor, 1 the line).
constexpr int kTileTexels = 32;
constexpr int kLineTexels = 2;

void PutColour(Bytes* table, uint32_t rgb) {
  table->push_back(static_cast<uint8_t>(rgb >> 16));
  table->push_back(static_cast<uint8_t>(rgb >> 8));
  table->push_back(static_cast<uint8_t>(rgb));
  table->push_back(0x80);  // opaque
}

// Vertex colours (the texel's scale, 0x80 leaving it as it is) and the strip-start flag.
using Shade = std::array<uint8_t, 3>;
constexpr Shade kLightTile = {0x80, 0x80, 0x80};
constexpr Shade kDarkTile = {0x60, 0x60, 0x60};
constexpr Shade kWall = {0x70, 0x48, 0x30};  // brownish on the teal texels
constexpr Shade kMark = {0xFF, 0x10, 0x10};      // red on the teal texels
constexpr Shade kShopMark = {0xFF, 0xFF, 0x20};  // green on the teal texels
constexpr uint8_t kStripStart = 1;

// A quad as one strip of four vertices: a, b, then c, d across from them.
void AddQuad(formats::MdlMaterialSpec* material, const Point& a, const Point& b, const Point& c, const Point& d, const Point& normal,
             const Shade& shade) {
  const Point corners[4] = {a, c, b, d};
  static constexpr int16_t kUv[4][2] = {{0, 0}, {4095, 0}, {0, 4095}, {4095, 4095}};
  for (int i = 0; i < 4; ++i) {
    material->positionList.push_back(corners[i]);
    material->normalList.push_back(normal);
    material->uvList.push_back({kUv[i][0], kUv[i][1]});
    material->colorList.push_back({shade[0], shade[1], shade[2], static_cast<uint8_t>(i < 2 ? kStripStart : 0)});
  }
}

// Scenery parts take their light from their own colour (a stage model is otherwise lit by point
// lights alone, and the sample's light is directional).
constexpr uint32_t kOwnLightColour = MDL_FILE_LIGHT_COLOR;

void Finish(formats::MdlPartSpec* part, float radius) {
  part->flags = kOwnLightColour;
  formats::MdlMaterialSpec& material = part->materials[0];
  material.vertices = static_cast<uint16_t>(material.positionList.size());
  part->sphere[0] = part->sphere[1] = part->sphere[2] = 0.0f;
  part->sphere[3] = radius;
}

}  // namespace

Bytes SampleStageTextures() {
  formats::Tim2Spec tim;
  tim.width = kTileTexels;
  tim.height = kTileTexels;
  tim.imageType = 5;
  tim.clutType = 3;
  tim.clutColours = 256;
  for (int v = 0; v < kTileTexels; ++v) {
    for (int u = 0; u < kTileTexels; ++u) {
      const bool line = u < kLineTexels || v < kLineTexels || u >= kTileTexels - kLineTexels || v >= kTileTexels - kLineTexels;
      tim.image.push_back(line ? 1 : 0);
    }
  }
  PutColour(&tim.clut, SAMPLE_FLOOR_RGB);
  PutColour(&tim.clut, SAMPLE_FLOOR_LINE_RGB);
  tim.clut.resize(256 * 4, 0);
  formats::PtxSpec package;
  package.pictures.push_back(formats::WriteTim2(tim));
  return formats::WritePtx(package);
}

Bytes SampleStageModel(const std::vector<SampleFloorMark>& marks) {
  constexpr float kHalf = SAMPLE_ROOM_HALF;
  constexpr float kMarkHeight = 1.0f;  // just above the floor
  constexpr Point kUp = {0.0f, 1.0f, 0.0f};
  formats::MdlSpec model;
  model.tag = "SCM ";
  // Part 0 the floor, part 1 the walls, part 2 the marks.
  model.parts.assign(marks.empty() ? 2 : 3, formats::MdlPartSpec{});
  for (formats::MdlPartSpec& part : model.parts) part.materials[0].positionList.clear();

  formats::MdlMaterialSpec* floor = &model.parts[0].materials[0];
  const int tiles = static_cast<int>(2.0f * kHalf / SAMPLE_ROOM_TILE);
  for (int i = 0; i < tiles; ++i) {
    for (int k = 0; k < tiles; ++k) {
      const float x0 = -kHalf + SAMPLE_ROOM_TILE * static_cast<float>(i);
      const float z0 = -kHalf + SAMPLE_ROOM_TILE * static_cast<float>(k);
      const float x1 = x0 + SAMPLE_ROOM_TILE;
      const float z1 = z0 + SAMPLE_ROOM_TILE;
      AddQuad(floor, {x0, 0.0f, z0}, {x1, 0.0f, z0}, {x0, 0.0f, z1}, {x1, 0.0f, z1}, kUp, (i + k) % 2 == 0 ? kLightTile : kDarkTile);
    }
  }
  Finish(&model.parts[0], 1.5f * kHalf);

  // Each wall faces into the room: corners from one end to the other along the floor's edge.
  formats::MdlMaterialSpec* walls = &model.parts[1].materials[0];
  const float corners[5][2] = {{kHalf, kHalf}, {kHalf, -kHalf}, {-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
  constexpr float kH = SAMPLE_ROOM_WALL_DRAWN;
  for (int i = 0; i < 4; ++i) {
    const float* p = corners[i];
    const float* q = corners[i + 1];
    const Point inwards = {p[0] == q[0] ? -p[0] / kHalf : 0.0f, 0.0f, p[1] == q[1] ? -p[1] / kHalf : 0.0f};
    AddQuad(walls, {p[0], 0.0f, p[1]}, {q[0], 0.0f, q[1]}, {p[0], kH, p[1]}, {q[0], kH, q[1]}, inwards, kWall);
  }
  Finish(&model.parts[1], 1.5f * kHalf);

  if (!marks.empty()) {
    formats::MdlMaterialSpec* door = &model.parts[2].materials[0];
    for (const SampleFloorMark& m : marks) {
      AddQuad(door, {m.x0, kMarkHeight, m.z0}, {m.x1, kMarkHeight, m.z0}, {m.x0, kMarkHeight, m.z1}, {m.x1, kMarkHeight, m.z1}, kUp,
              m.shop ? kShopMark : kMark);
    }
    Finish(&model.parts[2], 1.5f * kHalf);
  }
  return formats::WriteModel(model).bytes;
}

Bytes SampleRoomCamera() {
  constexpr uint8_t kRelative = 3;
  constexpr uint8_t kFromPlayer = 2;  // the look-at point: the player's position and an offset
  formats::CameraPanSpec view;
  view.source = kFromPlayer;
  view.positionOffset[1] = SAMPLE_CAMERA_LOOK_HIGH;
  view.positionOffset[2] = -SAMPLE_CAMERA_LOOK_AHEAD;
  view.eye[0] = 0.0f;
  view.eye[1] = SAMPLE_CAMERA_HIGH;
  view.eye[2] = SAMPLE_CAMERA_BEHIND;
  formats::CameraAreaSpec area;
  area.type = kRelative;
  area.block = formats::CameraPanBlock(view);
  constexpr float kHalf = SAMPLE_ROOM_HALF;
  area.volumes = {formats::CameraVolume{-kHalf, -kHalf, kHalf, kHalf, -200.0f, 2000.0f}};
  return formats::WriteCameraAreas({area});
}

}  // namespace sample
