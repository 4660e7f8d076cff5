#pragma once
// Graphics-synthesizer register addresses and the packing of the register values the
// draw environment writes. Nothing on this host reads them back; they keep the console
// stream's shape.
#include <cstdint>

enum GraphReg : uint8_t {
  GS_PRIM = 0x00,
  GS_RGBAQ = 0x01,
  GS_ST = 0x02,
  GS_UV = 0x03,
  GS_XYZ2 = 0x05,
  GS_TEX0_1 = 0x06,
  GS_TEX0_2 = 0x07,
  GS_CLAMP_1 = 0x08,
  GS_TEX1_1 = 0x14,
  GS_TEX1_2 = 0x15,
  GS_XYOFFSET_1 = 0x18,
  GS_PRMODECONT = 0x1A,
  GS_SCANMSK = 0x22,
  GS_TEXA = 0x3B,
  GS_FOGCOL = 0x3D,
  GS_TEXFLUSH = 0x3F,
  GS_SCISSOR_1 = 0x40,
  GS_SCISSOR_2 = 0x41,
  GS_ALPHA_1 = 0x42,
  GS_ALPHA_2 = 0x43,
  GS_COLCLAMP = 0x46,
  GS_TEST_1 = 0x47,
  GS_TEST_2 = 0x48,
  GS_PABE = 0x49,
  GS_FBA_1 = 0x4A,
  GS_FBA_2 = 0x4B,
  GS_FRAME_1 = 0x4C,
  GS_ZBUF_1 = 0x4E,
  GS_ZBUF_2 = 0x4F,
  GS_BITBLTBUF = 0x50,
  GS_TRXPOS = 0x51,
  GS_TRXREG = 0x52,
  GS_TRXDIR = 0x53,
  GS_NOP = 0x7F,
};

// Primitive types of the PRIM register.
enum : uint32_t {
  GS_PRIM_LINE = 1,
  GS_PRIM_LINESTRIP = 2,
  GS_PRIM_TRIANGLE = 3,
  GS_PRIM_TRISTRIP = 4,
  GS_PRIM_TRIFAN = 5,
  GS_PRIM_SPRITE = 6,
};

// The A+D register descriptor of a PACKED GIF tag.
constexpr uint32_t GS_GIF_REG_AD = 0xE;

// Low 64 bits of a PACKED GIF tag with one register descriptor; the high half holds the
// descriptors.
inline uint64_t GsGifTagLow(uint32_t nloop, bool eop, uint32_t nreg, bool pre = false, uint32_t prim = 0) {
  return (nloop & 0x7FFF) | (eop ? 1ull << 15 : 0) | (pre ? 1ull << 46 : 0) |
         static_cast<uint64_t>(prim & 0x7FF) << 47 | static_cast<uint64_t>(nreg & 0xF) << 60;
}

inline uint64_t GsFrame(uint32_t pages, uint32_t width, uint32_t psm, uint32_t mask = 0) {
  return (pages & 0x1FF) | static_cast<uint64_t>((width / 64) & 0x3F) << 16 |
         static_cast<uint64_t>(psm & 0x3F) << 24 | static_cast<uint64_t>(mask) << 32;
}

inline uint64_t GsZbuf(uint32_t pages, uint32_t psm, bool noWrite = false) {
  return (pages & 0x1FF) | static_cast<uint64_t>(psm & 0xF) << 24 | (noWrite ? 1ull << 32 : 0);
}

inline uint64_t GsXyOffset(uint32_t x16, uint32_t y16) {
  return (x16 & 0xFFFF) | static_cast<uint64_t>(y16 & 0xFFFF) << 32;
}

inline uint64_t GsScissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  return (x0 & 0x7FF) | static_cast<uint64_t>(x1 & 0x7FF) << 16 |
         static_cast<uint64_t>(y0 & 0x7FF) << 32 | static_cast<uint64_t>(y1 & 0x7FF) << 48;
}

// Alpha test (method, reference, fail action) and depth test (method, 0: off).
inline uint64_t GsTest(uint32_t alphaMethod, uint32_t alphaRef, uint32_t alphaFail, uint32_t depthMethod) {
  const bool alphaOn = alphaMethod != 1;  // 1 = always passes
  return (alphaOn ? 1u : 0u) | (alphaMethod & 7) << 1 | (alphaRef & 0xFF) << 4 |
         (alphaFail & 3) << 12 | (depthMethod ? 1u << 16 : 0u) | (depthMethod & 3) << 17;
}

// (A - B) x C + D with A, B, D from {0 Cs, 1 Cd, 2 zero} and C from {0 As, 1 Ad, 2 FIX}.
inline uint64_t GsAlpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fix = 0) {
  return (a & 3) | (b & 3) << 2 | (c & 3) << 4 | (d & 3) << 6 | static_cast<uint64_t>(fix & 0xFF) << 32;
}

inline uint64_t GsTex0(uint32_t base, uint32_t bufferWidth, uint32_t psm, uint32_t widthLog2, uint32_t heightLog2,
                       uint32_t clutBase = 0, uint32_t clutPsm = 0, bool loadClut = false) {
  return (base & 0x3FFF) | static_cast<uint64_t>(bufferWidth & 0x3F) << 14 |
         static_cast<uint64_t>(psm & 0x3F) << 20 | static_cast<uint64_t>(widthLog2 & 0xF) << 26 |
         static_cast<uint64_t>(heightLog2 & 0xF) << 30 | 1ull << 34 |
         static_cast<uint64_t>(clutBase & 0x3FFF) << 37 | static_cast<uint64_t>(clutPsm & 0xF) << 51 |
         (loadClut ? 1ull << 61 : 0);
}

// Region clamp to [minU, maxU] x [minV, maxV].
inline uint64_t GsClampRegion(uint32_t minU, uint32_t maxU, uint32_t minV, uint32_t maxV) {
  return 2u | 2u << 2 | static_cast<uint64_t>(minU & 0x3FF) << 4 | static_cast<uint64_t>(maxU & 0x3FF) << 14 |
         static_cast<uint64_t>(minV & 0x3FF) << 24 | static_cast<uint64_t>(maxV & 0x3FF) << 34;
}

inline uint64_t GsTex1(bool linear) { return linear ? (1u << 5 | 1u << 6) : 0; }

inline uint64_t GsTexa(uint32_t alpha0, uint32_t alpha1) {
  return (alpha0 & 0xFF) | static_cast<uint64_t>(alpha1 & 0xFF) << 32;
}

inline uint64_t GsRgbaq(uint32_t rgba) { return rgba | 0x3F80000000000000ull; }  // q = 1.0f

inline uint64_t GsXyz2(uint32_t x16, uint32_t y16, uint32_t z) {
  return (x16 & 0xFFFF) | static_cast<uint64_t>(y16 & 0xFFFF) << 16 | static_cast<uint64_t>(z) << 32;
}

inline uint64_t GsUv(uint32_t u16, uint32_t v16) {
  return (u16 & 0x3FFF) | static_cast<uint64_t>(v16 & 0x3FFF) << 16;
}
