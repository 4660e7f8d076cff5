#pragma once
// What the screen-effect manager's files share: the work areas in emulated video memory, the
// register values the passes use, keyed-curve evaluation and the view the effects read.
#include <bit>
#include <cstdint>

#include "high/screen/CScrEfcMgr.h"
#include "low/LittleEndian.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"

class CView;

namespace screfc {

constexpr char SOURCE[] = "high/CScrEfcMgr";

// Register values.
constexpr uint64_t TEST_ALWAYS = 0x30000;  // depth test ALWAYS
constexpr uint64_t TEST_GEQUAL = 0x50000;  // depth test GEQUAL
constexpr uint64_t TEX1_LINEAR = 0x60;
constexpr uint64_t TEX1_NEAREST = 0;
constexpr uint64_t ALPHA_BLEND = 0x44;     // (Cs - Cd) x As + Cd
constexpr uint64_t ALPHA_ADD = 0x48;       // Cs x As + Cd
constexpr uint64_t ALPHA_SUBTRACT = 0x42;  // Cd - Cs x As
constexpr uint64_t ALPHA_FIX_ADD = 0x68;   // Cs x FIX + Cd
constexpr uint64_t ALPHA_FIX_MIX = 0x64;   // (Cs - Cd) x FIX + Cd
constexpr uint64_t ALPHA_FIX_MULTIPLY = 0x89;

// PRIM bits.
constexpr uint32_t PRIM_SPRITE = GS_PRIM_SPRITE;
constexpr uint32_t PRIM_GOURAUD = 1u << 3;
constexpr uint32_t PRIM_TEXTURED = 1u << 4;
constexpr uint32_t PRIM_BLENDED = 1u << 6;
constexpr uint32_t PRIM_UV = 1u << 8;  // texture coordinates as UV, not ST
constexpr uint32_t PRIM_COPY = PRIM_SPRITE | PRIM_TEXTURED | PRIM_UV;

// Pixel formats.
constexpr uint32_t PSM_32 = 0;
constexpr uint32_t PSM_24 = 1;
constexpr uint32_t PSM_16 = 2;
constexpr uint32_t PSM_8 = 0x13;
constexpr uint32_t PSM_Z16 = 0x32;

// The frame areas, in pages of video memory (32 blocks).
inline uint32_t DrawFrame() { return static_cast<uint32_t>(GraphGetDrawBase(0)); }
inline uint32_t DisplayFrame() { return static_cast<uint32_t>(GraphGetDisplayBase(0)); }
inline uint32_t WorkArea() { return gGraphEnv.workBase / GRAPH_PAGE_BLOCKS; }
inline uint32_t DepthBuffer() { return gGraphEnv.depthBase / GRAPH_PAGE_BLOCKS; }
// The page that follows a picture of width x height 32-bit pixels placed at `pages`.
uint32_t AreaAfter(uint32_t pages, int width, int height);

uint64_t FrameRegister(uint32_t pages, int width, uint32_t psm, uint32_t mask = 0);
uint64_t TextureRegister(uint32_t pages, int width, int height, uint32_t psm, uint32_t clutBlocks = 0);
uint64_t ClampRegister(int width, int height);
constexpr float DEGREE = 0.017453292f;

// ST texture coordinates (two floats).
inline uint64_t St(float s, float t) {
  return std::bit_cast<uint32_t>(s) | static_cast<uint64_t>(std::bit_cast<uint32_t>(t)) << 32;
}

// Rewrites an A+D quadword of a cached packet (nothing for null).
inline void PutAd(uint8_t* quadword, uint8_t reg, uint64_t value) {
  if (quadword != nullptr) {
    WriteU64LE(quadword, value);
    WriteU64LE(quadword + 8, reg);
  }
}

// A fixed-weight blend (FIX in bits 32-39).
constexpr uint64_t Blend(uint64_t alpha, uint32_t fix) { return alpha | static_cast<uint64_t>(fix & 0xFF) << 32; }

int Half();

// The current view's matrices, the identity without a view.
const FMATRIX* WorldView();
const FMATRIX* ViewWorld();
const FMATRIX* WorldScreen();
bool HasView();

// Keyed curves: the segment that holds position p.
struct CurveStep {
  int i;  // key at or after p, -1 when no key reaches p
  int j;  // the key before it (i, for the first key)
  int t;  // step from j to i, in 1/128
};
CurveStep FindStep(const uint8_t* keys, int count, int position);
inline int Lerp(int a, int b, int t) { return a + (((b - a) * t) >> 7); }
// Red, green and blue (low 24 bits), channel by channel.
uint32_t LerpColour(uint32_t a, uint32_t b, int t);
// The level curve at p; `missing` when no key reaches p.
int LevelAt(const SScrEfcLevelCurve& curve, int position, int missing);
// The colour curve's red, green and blue at p; 128 each when no key reaches p.
uint32_t ColourAt(const SScrEfcColorCurve& curve, int position);

// Keeps the count of a curve within its 16 keys.
inline int KeyCount(int count) { return count < 0 ? 0 : (count > SCREFC_CURVE_KEYS ? SCREFC_CURVE_KEYS : count); }

// The position 0..255 of distance d between start and end (truncated, clamped).
int DistancePosition(float distance, float start, float end);

// The 8-bit depth index i of the depth source stands for depth (255 - i) x 256.
inline float IndexDepth(int i) { return static_cast<float>((255 - i) * 256); }

}  // namespace screfc
