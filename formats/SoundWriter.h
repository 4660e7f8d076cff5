#pragma once
// Sound files: console ADPCM blocks, bank headers ("Head", "Prog", "Smpl",
// "Vagi"), sequence tables, bank packages, sound-memory maps and stream files.
#include <cstdint>
#include <string>
#include <vector>

namespace formats::sound {

// One 16-byte ADPCM block: shift (low 4 bits) and predictor (high 4 bits), flags, then 28
// nibbles, low nibble first.
std::vector<uint8_t> AdpcmBlock(int shift, int predictor, uint8_t flags, const int8_t (&nibbles)[28]);

// Encodes PCM into ADPCM blocks (best predictor and shift per block, as the decoder
// reconstructs them); the last block carries the end flag 1.
std::vector<uint8_t> AdpcmEncode(const std::vector<int16_t>& pcm);

// A sine of `frequency` Hz at `rate` Hz, `count` samples, peak `amplitude`.
std::vector<int16_t> Sine(double frequency, uint32_t rate, uint32_t count, double amplitude);

struct Split {
  uint8_t low = 0;
  uint8_t high = 127;
  uint8_t volume = 127;
  uint8_t pan = 64;
  uint8_t coarse = 0;
  uint8_t fine = 0;
  uint16_t sample = 0;
  uint16_t envelope1 = 0;
  uint16_t envelope2 = 0;
};

struct Program {
  int number = 0;
  uint8_t volume = 127;
  uint8_t pan = 64;      // stored as a signed byte
  uint8_t coarse = 0;
  uint8_t fine = 0;
  std::vector<Split> splits;
};

struct Sample {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint8_t baseNote = 60;
  uint8_t volume = 127;
  uint8_t pan = 64;
  uint8_t coarse = 0;
  uint8_t fine = 0;
  uint16_t vagIndex = 0;
};

struct Vag {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t rate = 0;
};

// A complete bank header; the sample-data size goes into the "Head" chunk.
std::vector<uint8_t> BankHeader(const std::vector<Program>& programs, const std::vector<Sample>& samples,
                                const std::vector<Vag>& vags, uint32_t sampleDataSize);

// A bank with one program (0) of one split over every note, one sample per ADPCM body.
struct SimpleBank {
  std::vector<uint8_t> header;
  std::vector<uint8_t> data;
};
SimpleBank MakeSimpleBank(const std::vector<std::vector<uint8_t>>& bodies, uint32_t rate);

// One 32-byte sequence-table entry.
struct Entry {
  uint8_t kind = 1;
  uint16_t flags = 0;
  uint8_t program = 0;
  uint8_t note = 60;
  uint8_t flagsByte = 0;
  uint8_t byte9 = 0;
  uint8_t byte10 = 0;
  uint8_t byte11 = 0;
  uint8_t volume = 100;
  uint8_t pan = 64;
  int16_t pitch = 0;
  int32_t word16 = 0;
  uint8_t limit = 0;
  int16_t next = -1;
  int16_t word24 = 0;
  int16_t word26 = 0;
  int16_t word28 = 0;
  int16_t word30 = 0;
};
std::vector<uint8_t> SequenceTable(const std::vector<Entry>& entries);

// A sound-memory map "SPUMAPDT" with maps of 16 bank sizes each.
std::vector<uint8_t> MemoryMap(const std::vector<std::vector<uint32_t>>& maps);

// Stream files: RIFF WAVE PCM 16-bit and raw 48 kHz 16-bit stereo.
void WriteWave(const std::string& path, uint32_t rate, int channels, const std::vector<int16_t>& samples);
void WriteRaw(const std::string& path, const std::vector<int16_t>& stereoFrames);

}  // namespace formats::sound
