/*
 * Turns plain descriptions of models and shadows into file bytes. WriteModel and WriteShadow first
 * reserve the header and the fixed row of part records, then append each further block with
 * detail::Append and patch its offset into the record that refers to it. Offsets are absolute,
 * except in the joint block, where they count from the block itself. A block that is left out
 * keeps offset 0. ChainSkeleton prepares an MdlSpec that can be changed before it goes to
 * WriteModel.
 */
#pragma once
// Model files: MOD, EFM and SCM models and SHW shadows, little-endian, every record and
// stream on a 16-byte boundary. The offsets of the records come back with the bytes so that a
// test can damage exactly the field it means.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/KeyChannelWriter.h"
#include "high/model/MdlFile.h"

namespace formats {

struct MdlJointSpec {
  float translation[3] = {0.0f, 0.0f, 0.0f};
  float rotation[3] = {0.0f, 0.0f, 0.0f};
};

// The switches decide whether a stream is written at all; the lists and single values decide what
// it holds. A switched-off stream takes no space and its offset field stays 0.
struct MdlMaterialSpec {
  uint16_t vertices = 3;
  uint16_t texture = 0;
  bool positions = true;
  bool normals = true;
  bool uvs = true;
  bool skin = true;      // MOD, EFM
  bool flags = true;     // MOD, EFM
  bool colors = true;    // EFM, SCM
  uint8_t skinJoint = 0; // every vertex moved by this joint alone
  uint16_t flagWord = 0; // every vertex's flag word
  uint8_t color[4] = {0x80, 0x80, 0x80, 0x80};
  // When unset, the record gets its true size, MDL_MATERIAL_BYTES.
  std::optional<int32_t> scmSizeField;  // SCM record size
  // Per-vertex streams in place of the defaults above (when not empty, one entry per vertex).
  std::vector<std::array<float, 3>> positionList;
  std::vector<std::array<float, 3>> normalList;
  std::vector<std::array<int16_t, 2>> uvList;
  std::vector<std::array<uint8_t, 4>> skinList;  // byte 0 unused, bytes 1-3 joint x 4
  std::vector<uint16_t> flagList;
  std::vector<std::array<uint8_t, 4>> colorList;
};

// The sphere is the centre x, y, z followed by the radius. A new part already has one default
// material, so callers may set materials[0] directly.
struct MdlPartSpec {
  uint32_t flags = 0;
  uint8_t alpha = 128;
  float sphere[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t lightWords[2] = {0, 0};
  std::vector<MdlMaterialSpec> materials = {MdlMaterialSpec{}};
};

// Each of the three joint tables is replaced by its default only when empty. A table that is given
// is written at its own length, even if that differs from the joint count.
struct MdlSpec {
  std::string tag = "MOD ";
  std::vector<MdlJointSpec> joints = {MdlJointSpec{}};
  // Defaults: order 0, 1, ...; each joint's parent the one before it (255 for the first); part 0.
  std::vector<uint8_t> order;
  std::vector<uint8_t> parents;
  std::vector<uint8_t> partTable;
  std::vector<MdlPartSpec> parts = {MdlPartSpec{}};
  uint8_t referenceJoint = 0;
  uint32_t headerWord = 0;
  uint8_t scrollEntries = 0;  // header byte 0x18
};

// Offsets of the pieces of a written file.
struct MdlBytes {
  std::vector<uint8_t> bytes;
  // Stays 0 for a model without joints.
  uint32_t jointBlock = 0;
  std::vector<uint32_t> parts;                       // part headers
  std::vector<uint32_t> materials;                   // material records, all parts in order
  // An entry of 0 means that the stream was not written.
  std::vector<std::array<uint32_t, 6>> streams;      // per material: positions, normals, uvs, skin, flags, colours
};

// Vertex v of a stream: positions (v, 2v, 3v), normals (0, 1, 0), texture coordinates (256 v, 0).
inline float VertexPosition(int v, int axis) { return static_cast<float>(v * (axis + 1)); }

namespace detail {

// Rounds the end up to the next multiple of 16, adds `bytes` zero bytes there and returns their
// offset: a 100-byte file gets its next block at 112. Growing may move the buffer, so callers keep
// offsets across calls, not pointers.
inline uint32_t Append(std::vector<uint8_t>& out, size_t bytes) {
  const uint32_t at = static_cast<uint32_t>((out.size() + 15) & ~size_t{15});
  out.resize(at + bytes, 0);
  return at;
}

}  // namespace detail

inline MdlBytes WriteModel(const MdlSpec& spec) {
  // The comparison covers all four characters, so the tag needs its trailing space; any other tag
  // is written with the MOD streams.
  const bool scm = spec.tag == "SCM ";
  const bool efm = spec.tag == "EFM ";
  const size_t joints = spec.joints.size();
  MdlBytes file;
  std::vector<uint8_t>& out = file.bytes;
  out.resize(MDL_HEADER_BYTES + MDL_PART_BYTES * spec.parts.size(), 0);
  std::memcpy(out.data(), spec.tag.data(), 4);
  // The part and joint counts are single bytes, so 255 is the largest that can be described.
  out[0x10] = static_cast<uint8_t>(spec.parts.size());
  out[0x11] = static_cast<uint8_t>(joints);
  out[0x13] = spec.referenceJoint;
  WriteU32LE(&out[0x14], spec.headerWord);
  out[0x18] = spec.scrollEntries;

  if (joints > 0) {
    // Four words: the offsets of the parents, order and part tables and of the joint records.
    file.jointBlock = detail::Append(out, 16);
    WriteU32LE(&out[0x1C], file.jointBlock);
    std::vector<uint8_t> tables[3] = {spec.parents, spec.order, spec.partTable};
    for (size_t j = 0; j < joints; ++j) {
      // The tests look at the spec and not at `tables`, which stops being empty after the first
      // joint.
      if (spec.parents.empty()) tables[0].push_back(j == 0 ? 0xFF : static_cast<uint8_t>(j - 1));
      if (spec.order.empty()) tables[1].push_back(static_cast<uint8_t>(j));
      if (spec.partTable.empty()) tables[2].push_back(0);
    }
    for (int t = 0; t < 3; ++t) {
      const uint32_t at = detail::Append(out, tables[t].size());
      std::memcpy(&out[at], tables[t].data(), tables[t].size());
      // Relative to the joint block. With the block at 160 and three joints, the tables land at
      // 176, 192 and 208 and the records at 224, so the four words are 16, 32, 48 and 64.
      WriteU32LE(&out[file.jointBlock + 4 * t], at - file.jointBlock);
    }
    const uint32_t records = detail::Append(out, MDL_JOINT_RECORD_BYTES * joints);
    WriteU32LE(&out[file.jointBlock + 12], records - file.jointBlock);
    for (size_t j = 0; j < joints; ++j) {
      for (int k = 0; k < 3; ++k) {
        PutF32LE(out, records + MDL_JOINT_RECORD_BYTES * j + 4 * k, spec.joints[j].translation[k]);
        // The rotation starts at byte 16, not 12; the word between it and the translation stays 0.
        PutF32LE(out, records + MDL_JOINT_RECORD_BYTES * j + 16 + 4 * k, spec.joints[j].rotation[k]);
      }
    }
  }

  for (size_t i = 0; i < spec.parts.size(); ++i) {
    const MdlPartSpec& part = spec.parts[i];
    const uint32_t header = MDL_HEADER_BYTES + MDL_PART_BYTES * static_cast<uint32_t>(i);
    file.parts.push_back(header);
    out[header] = static_cast<uint8_t>(part.materials.size());
    out[header + 1] = part.alpha;
    WriteU32LE(&out[header + 8], part.flags);
    WriteU32LE(&out[header + 0x10], part.lightWords[0]);
    WriteU32LE(&out[header + 0x14], part.lightWords[1]);
    for (int k = 0; k < 4; ++k) PutF32LE(out, header + 0x20 + 4 * k, part.sphere[k]);
    // Such a part keeps material offset 0 and adds nothing to file.materials or file.streams.
    if (part.materials.empty()) continue;
    // MOD and EFM materials lie in a row; SCM records are 48 bytes here, chained by their size.
    const uint32_t first = detail::Append(out, MDL_MATERIAL_BYTES * part.materials.size());
    WriteU32LE(&out[header + 4], first);
    // The whole row of records is reserved before any stream is appended, so the streams of one
    // material cannot land between two records.
    for (size_t m = 0; m < part.materials.size(); ++m) {
      const MdlMaterialSpec& mat = part.materials[m];
      const uint32_t record = first + MDL_MATERIAL_BYTES * static_cast<uint32_t>(m);
      file.materials.push_back(record);
      WriteU16LE(&out[record], mat.vertices);
      WriteU16LE(&out[record + 2], mat.texture);
      if (scm) WriteU32LE(&out[record + MDL_MAT_SCM_SIZE], static_cast<uint32_t>(mat.scmSizeField.value_or(MDL_MATERIAL_BYTES)));
      const size_t n = mat.vertices;
      std::array<uint32_t, 6> streams{};
      // Reserves the stream and patches its offset into the material record. The returned pointer
      // serves only as a yes or no for the conditions below; the writes go through streams[which].
      auto stream = [&](int which, bool present, uint32_t field, size_t stride) {
        if (!present) return static_cast<uint8_t*>(nullptr);
        streams[which] = detail::Append(out, stride * n);
        WriteU32LE(&out[record + field], streams[which]);
        return &out[streams[which]];
      };
      if (stream(0, mat.positions, MDL_MAT_POSITIONS, MDL_POSITION_BYTES)) {
        for (size_t v = 0; v < n; ++v) {
          for (int k = 0; k < 3; ++k) {
            const float value = mat.positionList.empty() ? VertexPosition(static_cast<int>(v), k) : mat.positionList[v][k];
            PutF32LE(out, streams[0] + MDL_POSITION_BYTES * v + 4 * k, value);
          }
        }
      }
      if (stream(1, mat.normals, MDL_MAT_NORMALS, MDL_NORMAL_BYTES)) {
        for (size_t v = 0; v < n; ++v) {
          for (int k = 0; k < 3; ++k) {
            PutF32LE(out, streams[1] + MDL_NORMAL_BYTES * v + 4 * k, mat.normalList.empty() ? (k == 1 ? 1.0f : 0.0f) : mat.normalList[v][k]);
          }
        }
      }
      if (stream(2, mat.uvs, MDL_MAT_UVS, MDL_UV_BYTES)) {
        for (size_t v = 0; v < n; ++v) {
          // The default u is cut to 16 signed bits, so it wraps from vertex 128 on: 256 x 128 =
          // 32768 becomes -32768.
          const std::array<int16_t, 2> uv = mat.uvList.empty() ? std::array<int16_t, 2>{static_cast<int16_t>(256 * v), 0} : mat.uvList[v];
          WriteU16LE(&out[streams[2] + MDL_UV_BYTES * v], static_cast<uint16_t>(uv[0]));
          WriteU16LE(&out[streams[2] + MDL_UV_BYTES * v + 2], static_cast<uint16_t>(uv[1]));
        }
      }
      // `scm` is tested first so that no space is reserved for a stream that SCM files lack.
      if (!scm && stream(3, mat.skin, MDL_MAT_SKIN, MDL_SKIN_BYTES)) {
        for (size_t v = 0; v < n; ++v) {
          if (mat.skinList.empty()) {
            // The joint times 4 has to fit in a byte, so 63 (stored as 252) is the highest joint
            // that can be named.
            out[streams[3] + MDL_SKIN_BYTES * v + 1] = static_cast<uint8_t>(mat.skinJoint * 4);
          } else {
            std::memcpy(&out[streams[3] + MDL_SKIN_BYTES * v], mat.skinList[v].data(), MDL_SKIN_BYTES);
          }
        }
      }
      if (!scm && stream(4, mat.flags, MDL_MAT_FLAGS, MDL_FLAG_BYTES)) {
        for (size_t v = 0; v < n; ++v) WriteU16LE(&out[streams[4] + MDL_FLAG_BYTES * v], mat.flagList.empty() ? mat.flagWord : mat.flagList[v]);
      }
      if ((scm || efm) && stream(5, mat.colors, MDL_MAT_COLORS, MDL_COLOR_BYTES)) {
        for (size_t v = 0; v < n; ++v) std::memcpy(&out[streams[5] + MDL_COLOR_BYTES * v], mat.colorList.empty() ? mat.color : mat.colorList[v].data(), MDL_COLOR_BYTES);
      }
      // Pushed once per material, so file.streams and file.materials share their indices.
      file.streams.push_back(streams);
    }
  }
  return file;
}

// The length of `joints` sets the vertex count. `positions`, when given, needs at least as many
// entries, and the triangles hold vertex indices, which are written unchecked.
struct ShwPartSpec {
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<uint8_t> joints;  // one per vertex
  std::vector<std::array<float, 3>> positions = {};  // one per vertex; empty: VertexPosition
};

// By default one part with a single triangle, its three vertices all on joint 0.
struct ShwSpec {
  std::vector<ShwPartSpec> parts = {ShwPartSpec{{{0, 1, 2}}, {0, 0, 0}, {}}};
};

// Offsets: parts holds the part records; streams per part: triangles, -, positions, joints.
inline MdlBytes WriteShadow(const ShwSpec& spec) {
  MdlBytes file;
  std::vector<uint8_t>& out = file.bytes;
  out.resize(MDL_SHW_HEADER_BYTES + MDL_SHW_PART_BYTES * spec.parts.size(), 0);
  std::memcpy(out.data(), "SHW ", 4);
  out[0x10] = static_cast<uint8_t>(spec.parts.size());
  for (size_t i = 0; i < spec.parts.size(); ++i) {
    const ShwPartSpec& part = spec.parts[i];
    const uint32_t record = MDL_SHW_HEADER_BYTES + MDL_SHW_PART_BYTES * static_cast<uint32_t>(i);
    file.parts.push_back(record);
    WriteU16LE(&out[record], static_cast<uint16_t>(part.joints.size()));
    WriteU16LE(&out[record + 2], static_cast<uint16_t>(part.triangles.size()));
    std::array<uint32_t, 6> streams{};
    // Without triangles the count, the offset word and streams[0] are all 0.
    if (!part.triangles.empty()) {
      streams[0] = detail::Append(out, MDL_SHW_TRIANGLE_BYTES * part.triangles.size());
      WriteU32LE(&out[record + 0x10], streams[0]);
      for (size_t t = 0; t < part.triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) WriteU32LE(&out[streams[0] + MDL_SHW_TRIANGLE_BYTES * t + 4 * k], static_cast<uint32_t>(part.triangles[t][k]));
      }
    }
    if (!part.joints.empty()) {
      streams[2] = detail::Append(out, MDL_SHW_POSITION_BYTES * part.joints.size());
      WriteU32LE(&out[record + 0x18], streams[2]);
      for (size_t v = 0; v < part.joints.size(); ++v) {
        for (int k = 0; k < 3; ++k) {
          const float value = part.positions.empty() ? VertexPosition(static_cast<int>(v), k) : part.positions[v][k];
          PutF32LE(out, streams[2] + MDL_SHW_POSITION_BYTES * v + 4 * k, value);
        }
        // Each position takes four floats; the fourth is 1.
        PutF32LE(out, streams[2] + MDL_SHW_POSITION_BYTES * v + 12, 1.0f);
      }
      streams[3] = detail::Append(out, part.joints.size());
      WriteU32LE(&out[record + 0x1C], streams[3]);
      std::memcpy(&out[streams[3]], part.joints.data(), part.joints.size());
    }
    file.streams.push_back(streams);
  }
  return file;
}

// A chain of `joints` joints (10 apart along y), one part per joint up to `parts`, each part
// skinned to its joint (the last joint for the parts past it).
inline MdlSpec ChainSkeleton(int joints, int parts) {
  MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(std::max(joints, 1)), MdlJointSpec{});
  for (size_t j = 1; j < spec.joints.size(); ++j) spec.joints[j].translation[1] = 10.0f;
  // Drops the part that a new MdlSpec already has, which would otherwise come before the ones
  // added here.
  spec.parts.clear();
  for (int p = 0; p < std::max(parts, 1); ++p) {
    MdlPartSpec part;
    // With 3 joints and 5 parts, the parts go to joints 0, 1, 2, 2 and 2.
    part.materials[0].skinJoint = static_cast<uint8_t>(std::min(p, joints - 1));
    spec.parts.push_back(part);
  }
  spec.partTable.assign(spec.joints.size(), 0);
  for (size_t j = 0; j < spec.joints.size(); ++j) {
    // The opposite clamp, for joints past the last part: 4 joints and 2 parts give 0, 1, 1, 1.
    spec.partTable[j] = static_cast<uint8_t>(std::min<size_t>(j, spec.parts.size() - 1));
  }
  return spec;
}

}  // namespace formats
