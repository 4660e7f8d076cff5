#pragma once
// Model files (MOD, EFM and SCM models, SHW shadows): kinds, binding and readers.
//
// A model file is used in place. Its stored 32-bit offsets stay offsets: binding checks every
// count, offset and index of the file against its size once, then marks the file as bound in
// header bytes 4-15 (bytes no reader uses), and from then on the readers below resolve offsets
// into addresses (an offset of 0 is an absent stream, never the file's start). A model has at
// least one joint and its reference joint is one of them; no offset points into the header. A
// bad file is refused and reported; a file is bound only once.
//
// All values little-endian. Common header of MOD, EFM and SCM (48 bytes): +0 tag, +0x10 u8 part
// count, +0x11 u8 joint count, +0x13 u8 reference joint, +0x14 u32 kept by the instance, +0x18 u8
// texture-scroll entries, +0x1C u32 offset of the joint block, +0x30 part headers (48 bytes each).
// Joint block: four i32 offsets from the block itself: parent table, order table, part table
// (u8 per joint each) and joint records (32 bytes per joint: f32 tx, ty, tz, -, rx, ry, rz, -).
// Part header: +0 u8 material count, +1 u8 default alpha, +4 u32 first material, +8 u32 flags,
// +0x10, +0x14 u32 lighting words, +0x20 4 x f32 bounding sphere. MOD and EFM materials (48 bytes
// each, in a row): +0 u16 vertex count, +2 u16 texture number, +0x0C positions (3 x f32), +0x10
// normals (3 x f32), +0x14 texture coordinates (2 x i16), +0x18 skin (4 x u8), +0x1C flags (u16),
// EFM +0x20 vertex colours (4 x u8). SCM materials: +0 u16 vertex count, +2 u16 texture number,
// +0x0C positions, +0x10 normals, +0x14 texture coordinates, +0x18 i32 record size, +0x20 vertex
// colours with the strip byte. SHW: +0 tag, +0x10 u8 part count, +0x11 and +0x12 u8 counts kept
// by the shadow, +0x20 part records (48 bytes): +0 i16 vertices, +2 i16 triangles, +0x10 triangle
// list (3 x i32 and a word each), +0x14 a block not read, +0x18 positions (4 x f32), +0x1C joint
// index per vertex (u8).
#include <cstdint>

// Kind codes (bits 28-31, so that a kind fits the top of a flags word).
enum : uint32_t {
  MDL_KIND_MOD = 0x10000000,
  MDL_KIND_EFM = 0x20000000,
  MDL_KIND_SCM = 0x30000000,
  MDL_KIND_MRP = 0x40000000,
  MDL_KIND_MCV = 0x50000000,
  MDL_KIND_SHW = 0x60000000,
  MDL_KIND_MASK = 0xF0000000,
};

constexpr uint32_t MDL_HEADER_BYTES = 0x30;
constexpr uint32_t MDL_PART_BYTES = 48;
constexpr uint32_t MDL_MATERIAL_BYTES = 48;
constexpr uint32_t MDL_SCM_MATERIAL_MIN_BYTES = 0x24;
constexpr uint32_t MDL_JOINT_RECORD_BYTES = 32;
constexpr uint32_t MDL_SHW_HEADER_BYTES = 0x20;
constexpr uint32_t MDL_SHW_PART_BYTES = 48;

// Bytes per vertex of each stream.
constexpr uint32_t MDL_POSITION_BYTES = 12;
constexpr uint32_t MDL_NORMAL_BYTES = 12;
constexpr uint32_t MDL_UV_BYTES = 4;
constexpr uint32_t MDL_SKIN_BYTES = 4;
constexpr uint32_t MDL_FLAG_BYTES = 2;
constexpr uint32_t MDL_COLOR_BYTES = 4;
constexpr uint32_t MDL_SHW_POSITION_BYTES = 16;
constexpr uint32_t MDL_SHW_TRIANGLE_BYTES = 16;

// Offsets of the stream words in a material record.
enum : uint32_t {
  MDL_MAT_POSITIONS = 0x0C,
  MDL_MAT_NORMALS = 0x10,
  MDL_MAT_UVS = 0x14,
  MDL_MAT_SKIN = 0x18,       // MOD, EFM
  MDL_MAT_SCM_SIZE = 0x18,   // SCM: i32 record size
  MDL_MAT_FLAGS = 0x1C,      // MOD, EFM
  MDL_MAT_COLORS = 0x20,     // EFM, SCM
};

// The kind of the file from its four tag bytes ("MOD ", "SCM ", "EFM ", "MRP ", "MCV ", "SHW "),
// 0 for anything else or a file shorter than a tag.
uint32_t MdlGetKind(const void* file, uint32_t size);

// Bind a file of that kind; false (reported) when the file is refused or already bound.
bool MdlRelocMod(void* file, uint32_t size);
bool MdlRelocEfm(void* file, uint32_t size);
bool MdlRelocScm(void* file, uint32_t size);
bool MdlRelocShw(void* file, uint32_t size);

// The size the file was bound with, 0 when it is not bound.
uint32_t MdlBoundSize(const void* file);

// The bytes an offset word of a bound file names, null for 0.
uint8_t* MdlResolve(uint8_t* file, uint32_t offset);

// Readers of a bound file's records (addresses come from MdlResolve).
struct MdlHeader {
  static uint8_t PartCount(const uint8_t* file) { return file[0x10]; }
  static uint8_t JointCount(const uint8_t* file) { return file[0x11]; }
  static uint8_t ReferenceJoint(const uint8_t* file) { return file[0x13]; }
  static uint8_t ScrollCount(const uint8_t* file) { return file[0x18]; }
  static uint8_t* Part(uint8_t* file, int part) { return file + MDL_HEADER_BYTES + MDL_PART_BYTES * part; }
  static uint8_t* ShwPart(uint8_t* file, int part) { return file + MDL_SHW_HEADER_BYTES + MDL_SHW_PART_BYTES * part; }
};

// The four tables of the joint block (null without joints).
struct MdlJointTables {
  const uint8_t* parents;
  const uint8_t* order;
  const uint8_t* parts;
  const uint8_t* records;
};
MdlJointTables MdlGetJointTables(uint8_t* file);

// The largest joint index a bound SHW file uses, plus one (0 without vertices).
int MdlShwJointLimit(uint8_t* file);
