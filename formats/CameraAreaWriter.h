#pragma once
// Camera data of a room: camera areas (header, the camera's parameter block, volumes)
// with the pan, rail and relative blocks, and mini-demo flights.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/EffectRecordWriter.h"
#include "game/camera/CCameraCtrl.h"
#include "game/camera/CCameraMiniDemo.h"
#include "game/camera/CCameraRail.h"

namespace formats {

// An upright box over the rectangle x0..x1, z0..z1, from the floor up by the height.
struct CameraVolume {
  float x0, z0, x1, z1;
  float floor = -100.0f;
  float height = 1000.0f;
};

struct CameraAreaSpec {
  uint8_t type = 5;
  uint8_t shadow = 0;  // the room's shadow mode + 1, 0 the room's
  uint8_t condition = 0;
  uint8_t priority = 0;
  uint8_t effectSet = 0;
  std::vector<std::pair<uint8_t, uint8_t>> blends;  // {area came from, frames}
  std::vector<uint8_t> block;                       // the camera's parameter block
  std::vector<CameraVolume> volumes;
};

inline std::vector<uint8_t> WriteCameraAreas(const std::vector<CameraAreaSpec>& areas, uint8_t major = 1,
                                             uint8_t minor = 0, std::optional<uint16_t> countField = {}) {
  std::vector<uint8_t> b(CAM_AREA_HEADER_BYTES, 0);
  b[4] = major;
  b[5] = minor;
  PutU16(b, 6, countField.value_or(static_cast<uint16_t>(areas.size())));
  for (const CameraAreaSpec& a : areas) {
    const size_t at = b.size();
    b.resize(at + CAM_AREA_BYTES, 0);
    b[at + 1] = a.type;
    b[at + 2] = a.shadow;
    b[at + 6] = a.condition;
    b[at + 20] = static_cast<uint8_t>(a.volumes.size());
    for (size_t i = 0; i < a.blends.size() && i < CAM_AREA_BLEND_PAIRS; ++i) {
      b[at + 21 + 2 * i] = a.blends[i].first;
      b[at + 22 + 2 * i] = a.blends[i].second;
    }
    // Unused blend pairs come from no area in no time.
    for (size_t i = a.blends.size(); i < CAM_AREA_BLEND_PAIRS; ++i) b[at + 21 + 2 * i] = 254;
    b[at + 53] = a.priority;
    b[at + 60] = a.effectSet;
    b.insert(b.end(), a.block.begin(), a.block.end());
    for (const CameraVolume& v : a.volumes) {
      const size_t vat = b.size();
      b.resize(vat + CAM_AREA_VOLUME_BYTES, 0);
      const float corners[4][2] = {{v.x0, v.z0}, {v.x1, v.z0}, {v.x1, v.z1}, {v.x0, v.z1}};
      for (int c = 0; c < 4; ++c) {
        PutF32(b, vat + 16 * c, corners[c][0]);
        PutF32(b, vat + 16 * c + 4, v.floor);
        PutF32(b, vat + 16 * c + 8, corners[c][1]);
        PutF32(b, vat + 16 * c + 12, 1.0f);
      }
      PutF32(b, vat + 64, v.height);
    }
  }
  return b;
}

struct CameraPanSpec {
  uint8_t axisLock = 0;
  uint8_t source = 0;  // 0 the fixed point, 1 in the player's matrix, 2 from the player's position
  uint8_t distanceMode = 0;
  uint8_t jump = 0;
  float battleZoom = 0.0f;
  float fixed[3] = {0, 0, 0};
  float matrixOffset[3] = {0, 0, 0};
  float positionOffset[3] = {0, 0, 0};
  float factors[4] = {0, 0, 0, 0};  // near, far, factor near, factor far
  float eye[3] = {0, 0, -500};      // relative: offset from the player
  float fov = 0.9599310f;
  float roll = 0.0f;
};

// The 112-byte block of the pan and relative cameras.
inline std::vector<uint8_t> CameraPanBlock(const CameraPanSpec& s) {
  std::vector<uint8_t> b(CAMERA_PAN_BLOCK_BYTES, 0);
  b[0] = s.axisLock;
  b[1] = s.source;
  b[2] = s.distanceMode;
  b[3] = s.jump;
  PutF32(b, 4, s.battleZoom);
  for (int i = 0; i < 3; ++i) {
    PutF32(b, 16 + 4 * i, s.fixed[i]);
    PutF32(b, 32 + 4 * i, s.matrixOffset[i]);
    PutF32(b, 48 + 4 * i, s.positionOffset[i]);
    PutF32(b, 80 + 4 * i, s.eye[i]);
  }
  PutF32(b, 28, 1.0f);
  for (int i = 0; i < 4; ++i) PutF32(b, 64 + 4 * i, s.factors[i]);
  PutF32(b, 96, s.fov);
  PutF32(b, 100, s.roll);
  return b;
}

struct CameraRailSpec {
  uint8_t axisLock = 0;
  uint8_t source = 0;
  uint8_t distanceMode = 0;
  uint8_t jump = 0;
  float battleZoom = 0.0f;
  std::vector<std::array<float, 3>> eye;     // eye path points
  std::vector<std::array<float, 3>> target;  // look-at path points (same count)
  float fov = 0.9599310f;
  std::optional<uint8_t> countField;
};

// The 1,104-byte rail block (or, with a second pair, the 2,144-byte double-rail block).
inline std::vector<uint8_t> CameraRailBlock(const CameraRailSpec& s, const CameraRailSpec* second = nullptr) {
  std::vector<uint8_t> b(second != nullptr ? CAMERA_RAILW_BLOCK_BYTES : CAMERA_RAIL_BLOCK_BYTES, 0);
  b[0] = s.axisLock;
  b[1] = s.source;
  b[2] = s.distanceMode;
  b[3] = s.jump;
  PutF32(b, 4, s.battleZoom);
  for (size_t i = 0; i < s.eye.size() && i < 32; ++i) {
    for (int k = 0; k < 3; ++k) {
      PutF32(b, 64 + 12 * i + 4 * k, s.eye[i][k]);
      PutF32(b, 448 + 12 * i + 4 * k, s.target[i][k]);
    }
    PutF32(b, 832 + 4 * i, s.fov);
  }
  b[1088] = s.countField.value_or(static_cast<uint8_t>(s.eye.size()));
  if (second != nullptr) {
    for (size_t i = 0; i < second->eye.size() && i < 32; ++i) {
      for (int k = 0; k < 3; ++k) {
        PutF32(b, CAMERA_RAIL_BLOCK_BYTES + 12 * i + 4 * k, second->eye[i][k]);
        PutF32(b, 1488 + 12 * i + 4 * k, second->target[i][k]);
      }
    }
    b[2128] = second->countField.value_or(static_cast<uint8_t>(second->eye.size()));
  }
  return b;
}

struct MiniDemoFlight {
  std::vector<std::array<float, 3>> eye;
  std::vector<std::array<float, 3>> target;
  std::vector<float> fov;
  int32_t frames = 60;
  std::optional<uint8_t> countField;
};

inline std::vector<uint8_t> WriteMiniDemo(const std::vector<MiniDemoFlight>& flights) {
  std::vector<uint8_t> b(MINIDEMO_HEADER_BYTES + MINIDEMO_FLIGHT_BYTES * flights.size(), 0);
  PutU16(b, 6, static_cast<uint16_t>(flights.size()));
  for (size_t f = 0; f < flights.size(); ++f) {
    const size_t at = MINIDEMO_HEADER_BYTES + MINIDEMO_FLIGHT_BYTES * f;
    const MiniDemoFlight& m = flights[f];
    for (size_t i = 0; i < m.eye.size() && i < 32; ++i) {
      for (int k = 0; k < 3; ++k) {
        PutF32(b, at + 12 * i + 4 * k, m.eye[i][k]);
        PutF32(b, at + 384 + 12 * i + 4 * k, m.target[i][k]);
      }
      PutF32(b, at + 768 + 4 * i, i < m.fov.size() ? m.fov[i] : 0.9599310f);
    }
    b[at + 1024] = m.countField.value_or(static_cast<uint8_t>(m.eye.size()));
    PutU32(b, at + 1028, static_cast<uint32_t>(m.frames));
  }
  return b;
}

}  // namespace formats
