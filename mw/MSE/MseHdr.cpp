/*
 * Reads the bank headers of the sound engine: checks one against its buffer, looks up what a note
 * of a program plays, and merges several headers into one. MseHdrValidate has to accept a header
 * first, because the lookups follow its stored offsets without further bounds checks. A lookup
 * then runs MseHdrProgSplits for the split count, MseHdrFindSplit for one split, and
 * MseHdrKeyOnParams on the pointers found. Those pointers refer into the header itself, so it must
 * outlive the result. MseHdrCombine validates its inputs and renumbers their cross-references.
 */
#include "mw/MSE/MseHdr.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "low/LittleEndian.h"
#include "win32/WinSound.h"

namespace {

// Marks a program number without a program in the offset table, and fills the fourth word of each
// chunk head that MseHdrCombine writes.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr size_t kChunkHead = 16;   // tag, size, highest, -1

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

bool HasTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Entries in a chunk: its highest index + 1 (0 for a negative highest index).
uint64_t ChunkCount(const uint8_t* chunk) {
  // Read as signed, since a highest index of -1 means an empty chunk; 4 means five entries.
  const int32_t highest = ReadI32LE(chunk + 8);
  return highest < 0 ? 0 : static_cast<uint64_t>(highest) + 1;
}

struct Chunks {
  const uint8_t* prog = nullptr;
  const uint8_t* smpl = nullptr;
  const uint8_t* vagi = nullptr;
};

// The three chunks of a header that passed validation; null for a missing tag.
Chunks Find(const uint8_t* h) {
  // Each tag is read through its offset, so all three offsets must already be known to lie inside
  // the header.
  Chunks c;
  const uint8_t* prog = h + ReadU32LE(h + 20);
  const uint8_t* smpl = h + ReadU32LE(h + 24);
  const uint8_t* vagi = h + ReadU32LE(h + 28);
  c.prog = HasTag(prog, "Prog") ? prog : nullptr;
  c.smpl = HasTag(smpl, "Smpl") ? smpl : nullptr;
  c.vagi = HasTag(vagi, "Vagi") ? vagi : nullptr;
  return c;
}

// Null both for a number outside the table and for an entry marked kNone. The stored offset counts
// from the chunk start, not from the header start.
const uint8_t* ProgramAt(const uint8_t* prog, int program) {
  if (program < 0 || static_cast<uint64_t>(program) >= ChunkCount(prog)) {
    return nullptr;
  }
  const uint32_t offset = ReadU32LE(prog + kChunkHead + static_cast<size_t>(program) * 4);
  return offset == kNone ? nullptr : prog + offset;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void Put32(uint8_t* p, uint32_t v) { WriteU32LE(p, v); }

}  // namespace

// Sums are done in 64 bits so that a huge offset cannot wrap round and pass. A chunk with the
// wrong tag is no failure here; the lookups report it with their own codes. The sample and
// sample-data indices inside the entries are not checked either, which is why MseHdrFindSplit
// tests them.
bool MseHdrValidate(const void* header, size_t size) {
  const uint8_t* h = Bytes(header);
  if (h == nullptr || size < MSE_HEAD_SIZE || !HasTag(h, "Head")) {
    return false;
  }
  const uint64_t total = ReadU32LE(h + 12);
  if (total < MSE_HEAD_SIZE || total > size) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    // With 32-bit sums an offset of 0xFFFFFFF8 plus 16 would become 8 and be accepted.
    if (ReadU32LE(h + 20 + i * 4) + static_cast<uint64_t>(kChunkHead) > total) {
      return false;
    }
  }
  const uint64_t progAt = ReadU32LE(h + 20);
  const uint64_t smplAt = ReadU32LE(h + 24);
  const uint64_t vagiAt = ReadU32LE(h + 28);
  // Find reads tags at the three offsets, so it must come after the loop above.
  const Chunks c = Find(h);
  if (c.prog != nullptr) {
    const uint64_t programs = ChunkCount(c.prog);
    if (progAt + kChunkHead + programs * 4 > total) {
      return false;
    }
    for (uint64_t i = 0; i < programs; ++i) {
      const uint32_t offset = ReadU32LE(c.prog + kChunkHead + i * 4);
      if (offset == kNone) {
        continue;
      }
      const uint64_t at = progAt + offset;
      // The first test must come first: it proves the split count at h[at] can be read. A program
      // with 3 splits then needs 8 + 3 * 14 = 50 bytes.
      if (at + MSE_PROGRAM_SIZE > total || at + MSE_PROGRAM_SIZE + h[at] * uint64_t{MSE_SPLIT_SIZE} > total) {
        return false;
      }
    }
  }
  if (c.smpl != nullptr && smplAt + kChunkHead + ChunkCount(c.smpl) * MSE_SAMPLE_SIZE > total) {
    return false;
  }
  if (c.vagi != nullptr && vagiAt + kChunkHead + ChunkCount(c.vagi) * MSE_VAG_SIZE > total) {
    return false;
  }
  return true;
}

namespace {

// The chunks of a header: 0, or -1 without "Head" and -2 without "Prog".
int FindProg(const void* header, Chunks* c) {
  // Smpl and Vagi may still be null after a result of 0; a caller that needs them tests them
  // itself.
  const uint8_t* h = Bytes(header);
  if (!HasTag(h, "Head")) {
    return -1;
  }
  *c = Find(h);
  return c->prog == nullptr ? -2 : 0;
}

}  // namespace

// Returns the split count, which may be 0, or a negative code: -1 or -2 from FindProg, -11 when
// the program does not exist.
int MseHdrProgSplits(const void* header, int program) {
  Chunks c;
  if (const int error = FindProg(header, &c)) {
    return error;
  }
  const uint8_t* p = ProgramAt(c.prog, program);
  return p == nullptr ? -11 : p[0];
}

// Tests one split per call, so layered splits of a note take one call for each index below the
// split count. Returns 1 on a match. -1 covers a missing "Head", an unknown program or split, a
// note outside the split's range and an index past its table. The result is written on a match and
// left untouched otherwise.
int MseHdrFindSplit(MseSplitResult* result, const void* header, int program, int note, int split) {
  Chunks c;
  if (const int error = FindProg(header, &c)) {
    return error;
  }
  if (c.smpl == nullptr) {
    return -3;
  }
  if (c.vagi == nullptr) {
    return -4;
  }
  const uint8_t* p = ProgramAt(c.prog, program);
  if (p == nullptr || split < 0 || split >= p[0]) {
    return -1;
  }
  const uint8_t* s = p + MSE_PROGRAM_SIZE + static_cast<size_t>(split) * MSE_SPLIT_SIZE;
  if (note < s[2] || note > s[3]) {
    return -1;
  }
  const uint16_t sampleIndex = ReadU16LE(s + 12);
  if (sampleIndex >= ChunkCount(c.smpl)) {
    return -1;
  }
  const uint8_t* sample = c.smpl + kChunkHead + sampleIndex * MSE_SAMPLE_SIZE;
  const uint16_t vagIndex = ReadU16LE(sample + 10);
  if (vagIndex >= ChunkCount(c.vagi)) {
    return -1;
  }
  result->program = p;
  result->split = s;
  result->sample = sample;
  result->vag = c.vagi + kChunkHead + vagIndex * MSE_VAG_SIZE;
  // A side effect of a match: the sample-data index goes to the Windows sound side, so the last
  // successful lookup decides it.
  WinSeSetIndex(vagIndex);
  return 1;
}

void MseHdrKeyOnParams(MseKeyOnParams* out, const MseSplitResult* r, int note, int bankAddr) {
  const uint8_t* p = r->program;
  const uint8_t* s = r->split;
  const uint8_t* m = r->sample;
  // Integer division cuts off after each stage, so the order of operations matters: three volumes
  // of 100 give 10000 / 127 = 78, then 7800 / 127 = 61.
  out->volume = static_cast<uint8_t>(p[2] * s[8] / 127 * m[6] / 127);
  const int programPan = static_cast<int8_t>(p[3]) < 0 ? -64 : p[3] - 64;
  // Clamping after each stage changes the result: program and split pans of 127 add up to 126 and
  // are cut to 63, so a sample pan of 0 gives -1, stored as 63.
  int pan = Clamp(programPan + s[9] - 64, -64, 63);
  pan = Clamp(pan + m[7] - 64, -64, 63);
  out->pan = static_cast<uint8_t>(pan + 64);
  // In cents: each coarse step counts 100, and so does each note above the sample's base note.
  // Note 72 on base note 60 with no tuning gives 1200.
  out->pitch = static_cast<int16_t>((p[4] * 100 + p[5]) + (s[10] * 100 + s[11]) + (m[8] * 100 + m[9]) + (note - m[5]) * 100);
  out->envelope1 = ReadU16LE(s + 4);
  out->envelope2 = ReadU16LE(s + 6);
  out->value1 = ReadU16LE(m);
  out->value2 = ReadU16LE(m + 2);
  out->rate = ReadI32LE(r->vag + 12);
  // The entry's offset counts from the start of the bank's sample data, so the bank's own address
  // is added.
  out->address = static_cast<uint32_t>(bankAddr) + ReadU32LE(r->vag);
}

int MseHdrGetBdSize(const void* header) {
  const uint8_t* h = Bytes(header);
  return HasTag(h, "Head") ? ReadI32LE(h + 16) : -1;
}

// Works in two passes: the first validates the inputs and adds up sizes, the second copies entries
// and shifts their indices. Program numbers stay as they are, so no two inputs may share one.
int MseHdrCombine(void* out, size_t outSize, const void* const* headers, int count) {
  if (out == nullptr || headers == nullptr || count <= 0) {
    return -1;
  }
  struct Input {
    Chunks c;
    uint64_t programs, samples, vags, dataSize;
  };
  std::vector<Input> inputs;
  int64_t highest = -1;
  uint64_t programBytes = 0;
  uint64_t samples = 0;
  uint64_t vags = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* h = Bytes(headers[i]);
    // The header's own stated size serves as the limit, so the caller must make sure each input
    // buffer really holds that many bytes.
    if (h == nullptr || !HasTag(h, "Head") || !MseHdrValidate(h, ReadU32LE(h + 12))) {
      return -1;
    }
    Input in{Find(h), 0, 0, 0, ReadU32LE(h + 16)};
    if (in.c.prog == nullptr || in.c.smpl == nullptr || in.c.vagi == nullptr) {
      return -1;
    }
    in.programs = ChunkCount(in.c.prog);
    in.samples = ChunkCount(in.c.smpl);
    in.vags = ChunkCount(in.c.vagi);
    // The offset table is as long as the largest program number needs: inputs ending at programs 3
    // and 9 give 10 entries, not 14.
    highest = std::max<int64_t>(highest, static_cast<int64_t>(in.programs) - 1);
    for (uint64_t n = 0; n < in.programs; ++n) {
      if (const uint8_t* p = ProgramAt(in.c.prog, static_cast<int>(n))) {
        programBytes += MSE_PROGRAM_SIZE + p[0] * MSE_SPLIT_SIZE;
      }
    }
    samples += in.samples;
    vags += in.vags;
    inputs.push_back(in);
  }
  // Rounds up to a multiple of 16: 50 becomes 64, and 64 stays.
  auto pad = [](uint64_t n) { return (n + 15) & ~uint64_t{15}; };
  const uint64_t progSize = pad(kChunkHead + (highest + 1) * 4 + programBytes);
  const uint64_t smplSize = pad(kChunkHead + samples * MSE_SAMPLE_SIZE);
  const uint64_t vagiSize = pad(kChunkHead + vags * MSE_VAG_SIZE);
  const uint64_t progAt = MSE_HEAD_SIZE;
  const uint64_t smplAt = progAt + progSize;
  const uint64_t vagiAt = smplAt + smplSize;
  const uint64_t total = vagiAt + vagiSize;
  // The total is returned as an int, hence the second limit.
  if (total > outSize || total > 0x7FFFFFFF) {
    return -1;
  }
  uint8_t* o = static_cast<uint8_t*>(out);
  // The fill does two jobs: it pads the chunks, and it sets each program offset to kNone, which
  // the duplicate test below relies on.
  std::memset(o, 0xFF, total);

  uint8_t* prog = o + progAt;
  std::memcpy(prog, "Prog", 4);
  Put32(prog + 4, static_cast<uint32_t>(progSize));
  Put32(prog + 8, static_cast<uint32_t>(highest));
  Put32(prog + 12, kNone);
  uint64_t at = kChunkHead + (highest + 1) * 4;
  uint64_t sampleBase = 0;
  uint64_t vagBase = 0;
  uint64_t dataBase = 0;
  uint8_t* smpl = o + smplAt;
  uint8_t* vagi = o + vagiAt;
  for (const Input& in : inputs) {
    for (uint64_t n = 0; n < in.programs; ++n) {
      const uint8_t* p = ProgramAt(in.c.prog, static_cast<int>(n));
      if (p == nullptr) {
        continue;
      }
      if (ReadU32LE(prog + kChunkHead + n * 4) != kNone) {
        return -1;   // the program number is taken by an earlier input
      }
      Put32(prog + kChunkHead + n * 4, static_cast<uint32_t>(at));
      const size_t bytes = MSE_PROGRAM_SIZE + p[0] * MSE_SPLIT_SIZE;
      std::memcpy(prog + at, p, bytes);
      for (int s = 0; s < p[0]; ++s) {
        uint8_t* split = prog + at + MSE_PROGRAM_SIZE + s * MSE_SPLIT_SIZE;
        // Earlier inputs' samples come first in the merged table: after an input with 5 samples,
        // index 2 becomes 7.
        WriteU16LE(split + 12, static_cast<uint16_t>(ReadU16LE(split + 12) + sampleBase));
      }
      at += bytes;
    }
    for (uint64_t n = 0; n < in.samples; ++n) {
      uint8_t* sample = smpl + kChunkHead + (sampleBase + n) * MSE_SAMPLE_SIZE;
      std::memcpy(sample, in.c.smpl + kChunkHead + n * MSE_SAMPLE_SIZE, MSE_SAMPLE_SIZE);
      WriteU16LE(sample + 10, static_cast<uint16_t>(ReadU16LE(sample + 10) + vagBase));
    }
    for (uint64_t n = 0; n < in.vags; ++n) {
      uint8_t* vag = vagi + kChunkHead + (vagBase + n) * MSE_VAG_SIZE;
      std::memcpy(vag, in.c.vagi + kChunkHead + n * MSE_VAG_SIZE, MSE_VAG_SIZE);
      // Data offsets move by the data sizes of the earlier inputs, so the sample data must be
      // joined in the same order as the headers.
      Put32(vag, static_cast<uint32_t>(ReadU32LE(vag) + dataBase));
    }
    sampleBase += in.samples;
    vagBase += in.vags;
    dataBase += in.dataSize;
  }
  std::memcpy(smpl, "Smpl", 4);
  Put32(smpl + 4, static_cast<uint32_t>(smplSize));
  // With no samples this stores 0xFFFFFFFF, which ChunkCount reads back as an empty chunk.
  Put32(smpl + 8, static_cast<uint32_t>(samples - 1));
  Put32(smpl + 12, kNone);
  std::memcpy(vagi, "Vagi", 4);
  Put32(vagi + 4, static_cast<uint32_t>(vagiSize));
  Put32(vagi + 8, static_cast<uint32_t>(vags - 1));
  Put32(vagi + 12, kNone);

  // Written last, so an output given up at a duplicate program still holds 0xFF here and fails the
  // "Head" test.
  std::memcpy(o, "Head", 4);
  Put32(o + 4, 32);
  Put32(o + 8, 1);
  Put32(o + 12, static_cast<uint32_t>(total));
  Put32(o + 16, static_cast<uint32_t>(dataBase));
  Put32(o + 20, static_cast<uint32_t>(progAt));
  Put32(o + 24, static_cast<uint32_t>(smplAt));
  Put32(o + 28, static_cast<uint32_t>(vagiAt));
  return static_cast<int>(total);
}
