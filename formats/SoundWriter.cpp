/*
 * Builds sound data by appending little-endian fields to byte vectors, and writes PCM files.
 * Blocks from AdpcmEncode can serve as the bodies of MakeSimpleBank, which joins them into the
 * sample data and has BankHeader describe them. In that header a program's splits name samples by
 * index, and a sample names its Vag entry the same way. Each chunk is begun, filled and ended
 * before the next, because the offsets in "Head" need the finished sizes.
 */
#include "formats/SoundWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "low/LittleEndian.h"

namespace formats::sound {
namespace {

// Each row weighs the previous sample and the one before it; the row's index is what goes into the
// block's high bits.
constexpr double kPredictor[5][2] = {
    {0.0, 0.0}, {60.0 / 64.0, 0.0}, {115.0 / 64.0, -52.0 / 64.0}, {98.0 / 64.0, -55.0 / 64.0}, {122.0 / 64.0, -60.0 / 64.0},
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  const size_t at = out.size();
  out.resize(at + 4);
  WriteU32LE(&out[at], v);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  const size_t at = out.size();
  out.resize(at + 2);
  WriteU16LE(&out[at], v);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
// Adds nothing when the size is already a multiple of 16.
void Pad16(std::vector<uint8_t>& out) {
  while (out.size() % 16 != 0) {
    out.push_back(0xFF);
  }
}
// A chunk's 16-byte head: tag, size (filled by EndChunk), highest index, -1.
std::vector<uint8_t> BeginChunk(const char* tag, uint32_t highest) {
  std::vector<uint8_t> out;
  PutTag(out, tag);
  Put32(out, 0);
  Put32(out, highest);
  Put32(out, 0xFFFFFFFFu);
  return out;
}
// Padding comes first so that the stored size includes it and the next chunk starts on a 16-byte
// boundary: a "Smpl" chunk with one 12-byte record is 28 bytes, stored as 32.
void EndChunk(std::vector<uint8_t>& chunk) {
  Pad16(chunk);
  WriteU32LE(&chunk[4], static_cast<uint32_t>(chunk.size()));
}

}  // namespace

std::vector<uint8_t> AdpcmBlock(int shift, int predictor, uint8_t flags, const int8_t (&nibbles)[28]) {
  std::vector<uint8_t> block(16, 0);
  block[0] = static_cast<uint8_t>((predictor << 4) | (shift & 0x0F));
  block[1] = flags;
  for (int i = 0; i < 28; ++i) {
    // The mask keeps a negative value's low four bits: 3 followed by -1 gives the byte 0xF3. The
    // OR relies on the block starting as zeros.
    block[2 + i / 2] |= static_cast<uint8_t>((nibbles[i] & 0x0F) << ((i & 1) * 4));
  }
  return block;
}

// Tries all 65 pairs of predictor and shift for each block, decodes every trial as it goes and
// keeps the one with the least squared error. 29 samples make two blocks, the second filled up
// with 27 zeros; empty input gives no block and so no end flag.
std::vector<uint8_t> AdpcmEncode(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  double s1 = 0.0;
  double s2 = 0.0;
  const size_t blocks = (pcm.size() + 27) / 28;
  for (size_t b = 0; b < blocks; ++b) {
    double bestError = std::numeric_limits<double>::max();
    std::vector<uint8_t> best;
    double bestS1 = 0.0;
    double bestS2 = 0.0;
    for (int predictor = 0; predictor < 5; ++predictor) {
      for (int shift = 0; shift <= 12; ++shift) {
        double a = s1;
        double c = s2;
        double error = 0.0;
        int8_t nibbles[28];
        for (int i = 0; i < 28; ++i) {
          const size_t at = b * 28 + i;
          const double target = at < pcm.size() ? pcm[at] : 0.0;
          // Predicts from the decoded samples, not the source, so that the encoder sees the same
          // rounding errors as the decoder and they don't build up unnoticed.
          const double predicted = a * kPredictor[predictor][0] + c * kPredictor[predictor][1];
          // The inverse of the decoding step below: a difference of 1000 at shift 2 scales to
          // 0.98, is rounded to 1 and decodes to 4096 >> 2 = 1024.
          const double scaled = (target - predicted) * std::pow(2.0, shift) / 4096.0;
          const int n = static_cast<int>(std::lround(std::fmax(-8.0, std::fmin(7.0, scaled))));
          nibbles[i] = static_cast<int8_t>(n);
          // Moving the nibble to the top of 16 bits restores its sign: -1 becomes 0xF000, which is
          // -4096, before the shift.
          const double sample = (static_cast<int16_t>((n & 0x0F) << 12) >> shift) + predicted;
          error += (sample - target) * (sample - target);
          c = a;
          a = sample;
        }
        // On a tie the earlier pair stays, so silence at the start is coded with predictor 0 and
        // shift 0.
        if (error < bestError) {
          bestError = error;
          best = AdpcmBlock(shift, predictor, b + 1 == blocks ? 1 : 0, nibbles);
          bestS1 = a;
          bestS2 = c;
        }
      }
    }
    out.insert(out.end(), best.begin(), best.end());
    // The decoder's history runs on across blocks, so the next one must start from the winner's
    // last two samples, not those of the last trial.
    s1 = bestS1;
    s2 = bestS2;
  }
  return out;
}

// The amplitude must fit 16 bits, since the cast doesn't clamp. At a quarter of the rate and
// amplitude 1000 the samples run 0, 1000, 0, -1000.
std::vector<int16_t> Sine(double frequency, uint32_t rate, uint32_t count, double amplitude) {
  std::vector<int16_t> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
  }
  return out;
}

std::vector<uint8_t> BankHeader(const std::vector<Program>& programs, const std::vector<Sample>& samples,
                                const std::vector<Vag>& vags, uint32_t sampleDataSize) {
  // Without programs this stays -1, which is stored as 0xFFFFFFFF with an empty table.
  int highest = -1;
  for (const Program& p : programs) {
    highest = std::max(highest, p.number);
  }
  std::vector<uint8_t> prog = BeginChunk("Prog", static_cast<uint32_t>(highest));
  const size_t table = prog.size();
  // The table is indexed by program number, and a number without a program keeps 0xFFFFFFFF:
  // programs 0 and 2 make three entries, of which entry 1 is unset.
  for (int i = 0; i <= highest; ++i) {
    Put32(prog, 0xFFFFFFFFu);
  }
  for (const Program& p : programs) {
    // The offset counts from the chunk's start, its head included. With that three-entry table the
    // first program lies at 16 + 12 = 28.
    WriteU32LE(&prog[table + p.number * 4], static_cast<uint32_t>(prog.size()));
    // The split count is a single byte, so a program can hold at most 255 splits.
    prog.push_back(static_cast<uint8_t>(p.splits.size()));
    prog.push_back(0);
    prog.push_back(p.volume);
    prog.push_back(p.pan);
    prog.push_back(p.coarse);
    prog.push_back(p.fine);
    prog.push_back(0);
    prog.push_back(0);
    for (const Split& s : p.splits) {
      prog.push_back(0);
      prog.push_back(0);
      prog.push_back(s.low);
      prog.push_back(s.high);
      Put16(prog, s.envelope1);
      Put16(prog, s.envelope2);
      prog.push_back(s.volume);
      prog.push_back(s.pan);
      prog.push_back(s.coarse);
      prog.push_back(s.fine);
      Put16(prog, s.sample);
    }
  }
  EndChunk(prog);

  // An empty list wraps to 0xFFFFFFFF, the same mark as a "Prog" chunk without programs.
  std::vector<uint8_t> smpl = BeginChunk("Smpl", static_cast<uint32_t>(samples.size()) - 1);
  for (const Sample& s : samples) {
    Put16(smpl, s.value1);
    Put16(smpl, s.value2);
    smpl.push_back(0);
    smpl.push_back(s.baseNote);
    smpl.push_back(s.volume);
    smpl.push_back(s.pan);
    smpl.push_back(s.coarse);
    smpl.push_back(s.fine);
    Put16(smpl, s.vagIndex);
  }
  EndChunk(smpl);

  std::vector<uint8_t> vagi = BeginChunk("Vagi", static_cast<uint32_t>(vags.size()) - 1);
  for (const Vag& v : vags) {
    Put32(vagi, v.offset);
    Put32(vagi, v.size);
    Put32(vagi, 0);
    Put32(vagi, v.rate);
  }
  EndChunk(vagi);

  std::vector<uint8_t> out;
  // "Head" is a tag and seven 32-bit fields, 32 bytes in all, so "Prog" follows at 32.
  const uint32_t progAt = 32;
  const uint32_t smplAt = progAt + static_cast<uint32_t>(prog.size());
  const uint32_t vagiAt = smplAt + static_cast<uint32_t>(smpl.size());
  PutTag(out, "Head");
  Put32(out, 32);
  Put32(out, 1);
  Put32(out, vagiAt + static_cast<uint32_t>(vagi.size()));
  Put32(out, sampleDataSize);
  Put32(out, progAt);
  Put32(out, smplAt);
  Put32(out, vagiAt);
  out.insert(out.end(), prog.begin(), prog.end());
  out.insert(out.end(), smpl.begin(), smpl.end());
  out.insert(out.end(), vagi.begin(), vagi.end());
  return out;
}

// Each body gets its own sample and Vag entry, but the only split plays sample 0; the others are
// described without being reached from the program.
SimpleBank MakeSimpleBank(const std::vector<std::vector<uint8_t>>& bodies, uint32_t rate) {
  SimpleBank bank;
  std::vector<Sample> samples;
  std::vector<Vag> vags;
  Program program;
  for (size_t i = 0; i < bodies.size(); ++i) {
    // The offset is read before the body is appended: bodies of 32 and 48 bytes start at 0 and 32.
    vags.push_back({static_cast<uint32_t>(bank.data.size()), static_cast<uint32_t>(bodies[i].size()), rate});
    bank.data.insert(bank.data.end(), bodies[i].begin(), bodies[i].end());
    Sample s;
    s.vagIndex = static_cast<uint16_t>(i);
    samples.push_back(s);
  }
  Split split;
  split.sample = 0;
  program.splits.push_back(split);
  bank.header = BankHeader({program}, samples, vags, static_cast<uint32_t>(bank.data.size()));
  return bank;
}

// Entry i starts at 16 + 32 * i. Signed fields are stored in two's complement, so the default next
// of -1 becomes 0xFFFF.
std::vector<uint8_t> SequenceTable(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out(16, 0);
  WriteU32LE(&out[12], static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    std::vector<uint8_t> r(32, 0);
    r[0] = e.kind;
    WriteU16LE(&r[4], e.flags);
    r[6] = e.program;
    r[7] = e.note;
    r[8] = e.flagsByte;
    r[9] = e.byte9;
    r[10] = e.byte10;
    r[11] = e.byte11;
    r[12] = e.volume;
    r[13] = e.pan;
    WriteU16LE(&r[14], static_cast<uint16_t>(e.pitch));
    WriteU32LE(&r[16], static_cast<uint32_t>(e.word16));
    r[20] = e.limit;
    WriteU16LE(&r[22], static_cast<uint16_t>(e.next));
    WriteU16LE(&r[24], static_cast<uint16_t>(e.word24));
    WriteU16LE(&r[26], static_cast<uint16_t>(e.word26));
    WriteU16LE(&r[28], static_cast<uint16_t>(e.word28));
    WriteU16LE(&r[30], static_cast<uint16_t>(e.word30));
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

std::vector<uint8_t> MemoryMap(const std::vector<std::vector<uint32_t>>& maps) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'S', 'P', 'U', 'M', 'A', 'P', 'D', 'T'});
  Put32(out, static_cast<uint32_t>(maps.size()));
  Put32(out, 0);
  for (const auto& map : maps) {
    // Each map takes 64 bytes: a shorter one is filled with zeros, and sizes past the sixteenth
    // are dropped.
    for (int i = 0; i < 16; ++i) {
      Put32(out, i < static_cast<int>(map.size()) ? map[i] : 0);
    }
  }
  return out;
}

void WriteWave(const std::string& path, uint32_t rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 4 bytes of "WAVE", 24 of "fmt " and the
  // 8-byte head of "data" make 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, rate);
  // Bytes a second: 48000 Hz in stereo gives 192000. The samples are expected interleaved, and
  // their count covers all channels.
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : samples) {
    Put16(out, static_cast<uint16_t>(s));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Nothing but samples is written, so the reader must already know the rate and the channel count.
void WriteRaw(const std::string& path, const std::vector<int16_t>& stereoFrames) {
  std::vector<uint8_t> out;
  for (int16_t s : stereoFrames) {
    Put16(out, static_cast<uint16_t>(s));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace formats::sound
