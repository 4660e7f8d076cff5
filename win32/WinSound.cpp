/*
 * Decodes banks of ADPCM samples into audio buffers and plays duplicates of them. WinUploadSeBank
 * checks the bank header, then decodes each sample and stores its buffer under the bank and entry
 * number. To play, a caller selects bank and entry with WinSeSetBank and WinSeSetIndex and then
 * calls WinSePlay, which finds a duplicate and sets its volume and pan. The store, the selection
 * and the master volume are shared state. The device must be opened before an upload, or the
 * entries are counted without buffers.
 */
#include "win32/WinSound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/AudioOutput.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseVoiceRequest.h"
#include "win32/WinFrame.h"

namespace {

// Bank header "Head" chunk: byte 12 total header size, 16 sample-data size, 28 "Vagi" offset.
// "Vagi" chunk: byte 8 highest entry index (-1 none), entries of 16 bytes from byte 16:
// {u32 sample offset, u32 sample bytes, u32 unused, u32 sample rate}.
constexpr size_t kHeadSize = 32;
constexpr size_t kVagiEntriesAt = 16;
constexpr size_t kVagiEntrySize = 16;
constexpr size_t kAdpcmBlock = 16;
constexpr size_t kAdpcmBlockOut = 56;   // 28 samples of 16 bits

struct DeviceState {
  bool opened = false;
  int primaryVolume = 0;
};

// The sound-effect store.
struct SeStore {
  // These buffers are not played themselves; WinSePlay duplicates them. 0 marks an entry that has
  // no sound.
  host::AudioBuffer main[WIN_SE_BANK_MAX][WIN_SE_ENTRY_MAX] = {};
  // Copies fill from the front; the first 0 ends the list.
  host::AudioBuffer copies[WIN_SE_BANK_MAX][WIN_SE_ENTRY_MAX][WIN_SE_COPY_MAX] = {};
  uint32_t owners[WIN_SE_BANK_MAX][WIN_SE_ENTRY_MAX][WIN_SE_COPY_MAX] = {};   // frame of last start
  int counts[WIN_SE_BANK_MAX] = {};
  int currentBank = -1;
  int currentEntry = -1;
  // Scratch space shared by all decodes. It grows to the largest sample met and is freed by
  // WinSeReleaseAll.
  std::vector<int16_t> decode;
  int masterVolume = 0;
};

DeviceState gDevice;
SeStore gStore;
WinFrameSource gFrameSource = nullptr;

// Attenuation in tenths of a decibel: T[0] = -999, T[i] = 200 log10((i + 1) / 128).
const std::array<int, 128> kAttenuation = [] {
  std::array<int, 128> t{};
  t[0] = -999;
  for (int i = 1; i < 128; ++i) {
    t[i] = static_cast<int>(200.0 * std::log10((i + 1) / 128.0));
  }
  return t;
}();

// Predictor pairs of the console ADPCM format.
constexpr double kPredictor[5][2] = {
    {0.0, 0.0},
    {60.0 / 64.0, 0.0},
    {115.0 / 64.0, -52.0 / 64.0},
    {98.0 / 64.0, -55.0 / 64.0},
    {122.0 / 64.0, -60.0 / 64.0},
};

uint32_t CurrentFrame() { return gFrameSource ? gFrameSource() : WinGetGameFrameCounter(); }

// Relies on the copies being packed from the front: a gap in the list would leave the buffers
// behind it unreleased.
void ClearEntry(int bank, int entry) {
  for (int i = 0; i < WIN_SE_COPY_MAX && gStore.copies[bank][entry][i] != 0; ++i) {
    host::AudioReleaseBuffer(gStore.copies[bank][entry][i]);
    gStore.copies[bank][entry][i] = 0;
    gStore.owners[bank][entry][i] = 0;
  }
  if (gStore.main[bank][entry] != 0) {
    host::AudioReleaseBuffer(gStore.main[bank][entry]);
    gStore.main[bank][entry] = 0;
  }
}

void ClearBank(int bank) {
  for (int entry = 0; entry < WIN_SE_ENTRY_MAX; ++entry) {
    ClearEntry(bank, entry);
  }
  gStore.counts[bank] = 0;
}

struct SampleDescription {
  const uint8_t* entries = nullptr;
  int count = 0;
};

// Checks the "Vagi" description against the sizes the "Head" chunk states; false refuses.
bool ReadDescription(const uint8_t* header, const void* sampleData, SampleDescription* out) {
  if (header == nullptr || std::memcmp(header, "Head", 4) != 0) {
    return false;
  }
  const uint32_t total = ReadU32LE(header + 12);
  const uint32_t dataSize = ReadU32LE(header + 16);
  const uint32_t vagi = ReadU32LE(header + 28);
  // The order matters: vagi is known not to exceed total before the unsigned subtraction, which
  // could otherwise wrap. The last test makes sure that the chunk's first 16 bytes exist before
  // its count is read.
  if (total < kHeadSize || vagi < kHeadSize || vagi > total || total - vagi < kVagiEntriesAt) {
    return false;
  }
  const int32_t highest = ReadI32LE(header + vagi + 8);
  const int64_t count = highest < 0 ? 0 : static_cast<int64_t>(highest) + 1;
  // The stated count must fit between the chunk's start and the header's end. With total 96 and
  // vagi 32, (96 - 32 - 16) / 16 allows 3 entries. The count is 64-bit, so adding 1 to the highest
  // index cannot overflow.
  if (count > static_cast<int64_t>((total - vagi - kVagiEntriesAt) / kVagiEntrySize)) {
    return false;
  }
  const uint8_t* entries = header + vagi + kVagiEntriesAt;
  for (int64_t i = 0; i < count; ++i) {
    const uint64_t offset = ReadU32LE(entries + i * kVagiEntrySize);
    const uint64_t size = ReadU32LE(entries + i * kVagiEntrySize + 4);
    // The sum is made in 64 bits, so a large offset and size cannot wrap around and pass.
    if (offset + size > dataSize) {
      return false;
    }
  }
  // Null sample data is accepted for a bank that describes no samples.
  if (count > 0 && sampleData == nullptr) {
    return false;
  }
  out->entries = entries;
  out->count = static_cast<int>(count);
  return true;
}

// The playable buffer of sample `index` of a description, or 0 when it makes none.
host::AudioBuffer DecodeSample(const uint8_t* entries, int index, const uint8_t* data) {
  const uint8_t* entry = entries + static_cast<size_t>(index) * kVagiEntrySize;
  const uint32_t offset = ReadU32LE(entry);
  const uint32_t size = ReadU32LE(entry + 4);
  const uint32_t rate = ReadU32LE(entry + 12);
  // Room for the whole blocks in the sample: 64 bytes are 4 blocks, which give 224 bytes or 112
  // output samples.
  const size_t decodedBytes = static_cast<size_t>(size) / kAdpcmBlock * kAdpcmBlockOut;
  if (gStore.decode.size() * 2 < decodedBytes) {
    gStore.decode.assign(decodedBytes / 2, 0);
  }
  const int bytes = WinDecodeAdpcm(gStore.decode.data(), gStore.decode.size() * 2, data + offset, size);
  // Covers both a refused predictor (-1) and a sample that yields no output (0).
  if (bytes <= 0) {
    return 0;
  }
  return host::AudioCreateBuffer(gStore.decode.data(), static_cast<uint32_t>(bytes) / 2, rate);
}

}  // namespace

bool WinSoundInit() {
  if (gDevice.opened) {
    return false;
  }
  if (!host::AudioOpenDevice()) {
    return false;
  }
  gDevice.opened = true;
  gDevice.primaryVolume = host::AudioDeviceVolume();
  return true;
}

// Closes the device alone. The buffer handles in gStore stay until the bank is cleared or
// WinSeReleaseAll runs.
void WinSoundRelease() {
  if (!gDevice.opened) {
    return;
  }
  host::AudioCloseDevice();
  gDevice.opened = false;
}

int WinDecodeAdpcm(int16_t* out, size_t outBytes, const uint8_t* in, size_t inBytes) {
  double s1 = 0.0;
  double s2 = 0.0;
  size_t written = 0;
  // The two previous samples, s1 and s2, carry over from block to block, so blocks must be decoded
  // in order from the sample's start. An incomplete block at the end is ignored.
  for (size_t at = 0; at + kAdpcmBlock <= inBytes; at += kAdpcmBlock) {
    const uint8_t* block = in + at;
    const uint8_t flags = block[1];
    // Flag value 7 ends the sample without decoding this block, while bit 0, tested after the
    // loop, ends it once the block has been written.
    if (flags == 7) {
      break;
    }
    const int shift = block[0] & 0x0F;
    const int predictor = block[0] >> 4;
    if (predictor > 4) {
      return -1;
    }
    // written grows by whole blocks that were checked to fit, so it stays within outBytes and this
    // subtraction cannot wrap.
    if (outBytes - written < kAdpcmBlockOut) {
      break;
    }
    const double f0 = kPredictor[predictor][0];
    const double f1 = kPredictor[predictor][1];
    for (int i = 0; i < 28; ++i) {
      // Each byte holds two samples, the low four bits first.
      const int nibble = (block[2 + i / 2] >> ((i & 1) * 4)) & 0x0F;
      // Moving the nibble to the top of a 16-bit value gives it its sign: 0xF becomes 0xF000, or
      // -4096, and a shift of 4 leaves -256.
      const int value = static_cast<int16_t>(nibble << 12) >> shift;
      const double sample = value + s1 * f0 + s2 * f1;
      s2 = s1;
      // The history keeps the unrounded value, so rounding errors do not build up through the
      // predictor.
      s1 = sample;
      // Stored without clamping: the 16 low bits of the truncated value.
      const double rounded = sample + 0.5;
      // Converting a double outside the 64-bit range is undefined in C++, so such values are
      // stored as 0.
      const int64_t whole = rounded >= 9.2e18 || rounded <= -9.2e18 ? 0 : static_cast<int64_t>(rounded);
      out[written / 2 + i] = static_cast<int16_t>(static_cast<uint16_t>(whole));
    }
    written += kAdpcmBlockOut;
    if (flags & 1) {
      break;
    }
  }
  return static_cast<int>(written);
}

int WinUploadSeBank(int bank, const void* sampleData, const void* bankHeader, bool append) {
  if (bank < 0 || bank >= WIN_SE_BANK_MAX) {
    return -1;
  }
  SampleDescription description;
  // Checked before the bank is cleared, so a refused header leaves the existing bank as it was.
  if (!ReadDescription(static_cast<const uint8_t*>(bankHeader), sampleData, &description)) {
    return -1;
  }
  if (!append) {
    ClearBank(bank);
  }
  const auto* data = static_cast<const uint8_t*>(sampleData);
  // Appended samples continue after the last entry. Samples beyond WIN_SE_ENTRY_MAX are dropped,
  // and the returned count shows where the bank stopped.
  for (int i = 0; i < description.count && gStore.counts[bank] < WIN_SE_ENTRY_MAX; ++i) {
    // Every sample keeps its index, so the sequence tables' sample numbers stay right: one
    // without a device, empty or broken (a predictor above 4) holds its entry with no buffer
    // and plays nothing.
    gStore.main[bank][gStore.counts[bank]++] = gDevice.opened ? DecodeSample(description.entries, i, data) : 0;
  }
  return gStore.counts[bank];
}

void WinSeSetBank(int bank) { gStore.currentBank = bank; }
void WinSeSetIndex(int entry) { gStore.currentEntry = entry; }
void WinSeSetMasterVolume(int volume) { gStore.masterVolume = volume; }

int WinSeVolumeToDb(int volume, int master) {
  // Out-of-range request volumes (offsets can push them below 0 or above 127) are held
  // inside the table.
  volume = std::clamp(volume, 0, 127);
  master = std::clamp(master, 0, 127);
  // Scales the volume by the master, then maps 0..127 to 0..48, so the loudest result is not full
  // level: 127 with master 127 gives index 48, entry -83 and a result of -830. A zero volume or
  // master gives -9990.
  const int index = ((volume * master) / 127 * 48) / 127;
  return 10 * kAttenuation[index];
}

// Negative results lie on the side of pan 0, positive ones on the side of pan 127. Pan 32 reads
// entry 64 (-58) and gives -580; pan 96 reads entry 62 (-61) and gives 610. The ends, 0 and 127,
// give -9990 and 9990.
int WinSePanToDb(int pan) {
  pan = std::clamp(pan, 0, 127);
  if (pan == 64) {
    return 0;
  }
  if (pan < 64) {
    return 10 * kAttenuation[2 * pan];
  }
  return -10 * kAttenuation[254 - 2 * pan];
}

void WinSePlay(const MseVoiceRequest* request) {
  const int bank = gStore.currentBank;
  const int entry = gStore.currentEntry;
  // The selection starts at -1, so nothing plays until both a bank and an entry have been chosen.
  if (request == nullptr || bank < 0 || bank >= WIN_SE_BANK_MAX || entry < 0 || entry >= gStore.counts[bank]) {
    return;
  }
  const host::AudioBuffer main = gStore.main[bank][entry];
  if (main == 0) {
    return;
  }
  host::AudioBuffer* copies = gStore.copies[bank][entry];
  uint32_t* owners = gStore.owners[bank][entry];
  const uint32_t frame = CurrentFrame();
  // A limit of 0 means no limit. Otherwise copies started in this same frame and still sounding
  // are counted: with a limit of 2, a third request in one frame is dropped, but one in the next
  // frame is let through.
  if (request->limit != 0) {
    int started = 0;
    for (int i = 0; i < WIN_SE_COPY_MAX && copies[i] != 0; ++i) {
      if (owners[i] == frame && host::AudioIsPlaying(copies[i])) {
        ++started;
      }
    }
    if (started >= request->limit) {
      return;
    }
  }
  int slot = -1;
  // A new duplicate is made as long as a slot is empty, even if an earlier copy is idle. When
  // duplication fails, the slot stays 0, the list stays packed and the request is dropped.
  for (int i = 0; i < WIN_SE_COPY_MAX; ++i) {
    if (copies[i] == 0) {
      copies[i] = host::AudioDuplicateBuffer(main);
      if (copies[i] == 0) {
        return;
      }
      slot = i;
      break;
    }
  }
  // Reached without a slot only when all the copies exist; the first idle one is then reused.
  for (int i = 0; slot < 0 && i < WIN_SE_COPY_MAX; ++i) {
    if (!host::AudioIsPlaying(copies[i])) {
      slot = i;
    }
  }
  // With all copies sounding, the new request is dropped rather than cutting one off.
  if (slot < 0) {
    return;
  }
  // This stamp is what the limit check compares on later calls.
  owners[slot] = frame;
  host::AudioSetVolume(copies[slot], WinSeVolumeToDb(request->volume, gStore.masterVolume));
  host::AudioSetPan(copies[slot], WinSePanToDb(request->pan));
  host::AudioPlay(copies[slot]);
}

void WinSeReleaseAll() {
  for (int bank = 0; bank < WIN_SE_BANK_MAX; ++bank) {
    ClearBank(bank);
  }
  // Clearing the selection makes WinSePlay do nothing until a bank and an entry are chosen again.
  gStore.currentBank = -1;
  gStore.currentEntry = -1;
  gStore.decode.clear();
  gStore.decode.shrink_to_fit();
}

int WinSeGetBankCount(int bank) {
  return bank >= 0 && bank < WIN_SE_BANK_MAX ? gStore.counts[bank] : 0;
}

int WinSeGetPlayingCopies(int bank, int entry) {
  if (bank < 0 || bank >= WIN_SE_BANK_MAX || entry < 0 || entry >= WIN_SE_ENTRY_MAX) {
    return 0;
  }
  int playing = 0;
  for (int i = 0; i < WIN_SE_COPY_MAX && gStore.copies[bank][entry][i] != 0; ++i) {
    playing += host::AudioIsPlaying(gStore.copies[bank][entry][i]) ? 1 : 0;
  }
  return playing;
}

void WinSeSetFrameSource(WinFrameSource source) { gFrameSource = source; }
