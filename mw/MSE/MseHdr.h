#pragma once
// Bank headers (PHD): the "Head", "Prog", "Smpl" and "Vagi" chunks, little-endian, chunk
// offsets from the header start, chunks on 16-byte boundaries padded with 0xFF.
//
// "Head" (32 bytes at 0): tag, u32 32, u32 1, u32 total header size, u32 sample-data size,
//   u32 "Prog" offset, u32 "Smpl" offset, u32 "Vagi" offset.
// "Prog": tag, u32 chunk size, u32 highest program number, u32 -1, one u32 offset per
//   program from the chunk start (-1 none). A program: {u8 split count, u8, u8 volume,
//   i8 pan (negative: -64, else pan - 64), u8 coarse, u8 fine, 2 bytes}, then 14-byte splits
//   {2 bytes, u8 lowest note, u8 highest note, u16 envelope 1, u16 envelope 2, u8 volume,
//   u8 pan, u8 coarse, u8 fine, u16 sample index}.
// "Smpl": tag, u32 chunk size, u32 highest index, u32 -1, 12-byte samples {u16 value 1,
//   u16 value 2, u8, u8 base note, u8 volume, u8 pan, u8 coarse, u8 fine, u16 sample-data index}.
// "Vagi": tag, u32 chunk size, u32 highest index (-1 none), u32 -1, 16-byte entries
//   {u32 offset in the sample data, u32 size, u32, u32 sample rate}.
#include <cstddef>
#include <cstdint>

inline constexpr size_t MSE_HEAD_SIZE = 32;
inline constexpr size_t MSE_PROGRAM_SIZE = 8;
inline constexpr size_t MSE_SPLIT_SIZE = 14;
inline constexpr size_t MSE_SAMPLE_SIZE = 12;
inline constexpr size_t MSE_VAG_SIZE = 16;

// What MseHdrFindSplit finds: pointers into the header.
struct MseSplitResult {
  const uint8_t* program;
  const uint8_t* split;
  const uint8_t* sample;
  const uint8_t* vag;
};

// The key-on parameters computed for a voice (20 bytes on the command queue).
struct MseKeyOnParams {
  uint8_t volume;
  uint8_t pan;
  int16_t pitch;
  uint16_t envelope1;
  uint16_t envelope2;
  uint16_t value1;
  uint16_t value2;
  int32_t rate;
  uint32_t address;
};
static_assert(sizeof(MseKeyOnParams) == 20);

// True when a header of `size` bytes holds its stated total size and every chunk, program
// offset, split list and entry table lies inside it. Registration refuses anything else.
bool MseHdrValidate(const void* header, size_t size);

// The functions below take headers that passed MseHdrValidate.
int MseHdrProgSplits(const void* header, int program);
int MseHdrFindSplit(MseSplitResult* result, const void* header, int program, int note, int split);
void MseHdrKeyOnParams(MseKeyOnParams* out, const MseSplitResult* result, int note, int bankAddr);
int MseHdrGetBdSize(const void* header);
// Builds one header from `count` headers into `out` (outSize bytes of room); returns the
// total size, or -1 when two inputs define the same program, an input is not a valid
// header, or the result does not fit.
int MseHdrCombine(void* out, size_t outSize, const void* const* headers, int count);
