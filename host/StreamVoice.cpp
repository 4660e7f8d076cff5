/*
 * Plays sound files by copying them piece by piece into the ring of an audio stream. Fill does the
 * copying: it reads file frames, widens them to 16-bit stereo and writes as many as the ring
 * takes. A single feeder thread runs it over the registered voices, and play and service calls run
 * it on the caller's thread. Locks are taken in one order, the feeder's before a voice's. A voice
 * is created, opened and then played; loop positions are worked out from the open file's rate, so
 * they are set after opening.
 */
#include "host/StreamVoice.h"

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/AudioOutput.h"

namespace host {

namespace {

constexpr uint32_t kRawRate = 48000;
constexpr uint32_t kRingFrames = 12000;   // a quarter second at 48 kHz
constexpr uint32_t kChunkFrames = 2048;   // frames read from the file at once
// A full ring lasts about 25 of these waits at 48 kHz, so a late pass does not at once leave the
// mixer without data.
constexpr auto kFeedInterval = std::chrono::milliseconds(10);

// Built byte by byte, low byte first, so the result depends on neither the host's byte order nor
// the buffer's alignment.
uint32_t Le32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t Le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

struct Format {
  uint64_t dataStart = 0;   // byte offset of the first frame
  uint64_t frames = 0;
  uint32_t rate = kRawRate;
  int channels = 2;
};

// Finds the "fmt " and "data" chunks of a RIFF WAVE file; every chunk size is checked
// against the file's size. Returns false for a WAVE file that cannot be played and sets
// `isWave` false for anything that is not RIFF WAVE at all.
bool ReadWaveFormat(std::FILE* file, uint64_t fileSize, Format* out, bool* isWave) {
  uint8_t head[12];
  *isWave = false;
  if (fileSize < 12 || std::fread(head, 1, 12, file) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    return false;
  }
  *isWave = true;
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= fileSize) {
    uint8_t chunk[8];
    if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) {
      return false;
    }
    // Sizes and offsets are 64-bit, so adding a 32-bit chunk size to a position cannot wrap and
    // send the walk backwards.
    const uint64_t size = Le32(chunk + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (size < 16 || body + 16 > fileSize || std::fread(fmt, 1, 16, file) != 16) {
        return false;
      }
      const uint16_t tag = Le16(fmt);
      out->channels = Le16(fmt + 2);
      out->rate = Le32(fmt + 4);
      const uint16_t bits = Le16(fmt + 14);
      if (tag != 1 || bits != 16 || out->channels < 1 || out->channels > 2 || out->rate == 0 || out->rate > 384000) {
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The frame size comes from the format chunk, so data that stands before it cannot be
      // counted in frames.
      if (!haveFormat) {
        return false;
      }
      // A size reaching past the file's end is cut to the bytes present, and a partial last frame
      // is dropped: 1003 bytes of stereo give 250 frames. The loop condition keeps body within the
      // file, so the subtraction cannot go below zero.
      const uint64_t bytes = std::min(size, fileSize - body);
      out->dataStart = body;
      out->frames = bytes / (static_cast<uint64_t>(out->channels) * 2);
      return true;
    }
    // Chunks are padded to an even length: a body at 20 with size 5 puts the next chunk at 26, not
    // 25.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

// The lock guards the playback state and both buffers. The stream handle is set before the feeder
// can see the voice and does not change afterwards, so it may be read without the lock.
struct StreamVoice {
  std::mutex lock;
  std::FILE* file = nullptr;
  Format format;
  uint64_t nextFrame = 0;   // next frame read from the file
  uint64_t loopStart = 0;
  uint64_t loopEnd = 0;     // exclusive
  int loopCount = 0;        // -1 endless, else loops left
  float loopStartMs = 0.0f;
  float loopEndMs = 0.0f;
  bool playing = false;
  bool ended = false;       // the reader reached the end; the ring drains what is left
  AudioStream stream = 0;
  std::vector<uint8_t> raw;
  std::vector<int16_t> frames;
};

namespace {

struct Feeder {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<StreamVoice*> voices;
  std::thread thread;
  bool stop = false;

  ~Feeder() { Stop(); }

  void Stop() {
    {
      // The flag changes under the lock so that the loop cannot test it, miss the change and then
      // sleep through the wake-up. The lock is released before the join because the loop must take
      // it again to leave its wait.
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) {
      thread.join();
    }
  }
};

Feeder& TheFeeder() {
  static Feeder feeder;
  return feeder;
}

// Turns the loop times into frame numbers of the open file: at 44100 Hz, 1000 to 2500 ms become
// frames 44100 to 110250. A negative start counts as 0, and a start at or past the final end falls
// back to 0.
void ApplyLoop(StreamVoice& v) {
  const double rate = v.format.rate;
  const uint64_t frames = v.format.frames;
  const uint64_t start = static_cast<uint64_t>(std::llround(std::max(0.0, v.loopStartMs * rate / 1000.0)));
  const double endFrames = v.loopEndMs * rate / 1000.0;
  uint64_t end = endFrames <= 0.0 ? 0 : static_cast<uint64_t>(std::llround(endFrames));
  if (end <= start || end > frames) {
    end = frames;
  }
  v.loopStart = start < end ? start : 0;
  v.loopEnd = end;
}

// Reads frames from the file into the ring while there is room. Called with the lock held.
void Fill(StreamVoice& v) {
  // Once ended is set nothing more is queued until a replay or a close clears it, so the end is
  // marked once.
  if (v.file == nullptr || !v.playing || v.ended) {
    return;
  }
  uint32_t room = AudioStreamFree(v.stream);
  while (room > 0) {
    const bool looping = v.loopCount != 0;
    const uint64_t limit = looping ? v.loopEnd : v.format.frames;
    // A count of 2 plays the section three times: two jumps bring the count to 0, then the limit
    // becomes the file's end and the part behind the loop follows. The test for a non-empty loop
    // keeps a file without frames from jumping forever.
    if (v.nextFrame >= limit) {
      if (looping && v.loopEnd > v.loopStart) {
        v.nextFrame = v.loopStart;
        if (v.loopCount > 0) {
          --v.loopCount;
        }
        continue;
      }
      v.ended = true;
      AudioStreamMarkEnd(v.stream);
      return;
    }
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({room, limit - v.nextFrame, kChunkFrames}));
    const size_t frameBytes = static_cast<size_t>(v.format.channels) * 2;
    const uint64_t at = v.format.dataStart + v.nextFrame * frameBytes;
    size_t got = 0;
    // The position is set for each read, since a loop jump or a partly accepted write leaves the
    // file's own position elsewhere.
    if (fseeko(v.file, static_cast<off_t>(at), SEEK_SET) == 0) {
      got = std::fread(v.raw.data(), frameBytes, n, v.file);
    }
    if (got == 0) {
      // The file shrank under us: end here.
      v.ended = true;
      AudioStreamMarkEnd(v.stream);
      return;
    }
    for (size_t i = 0; i < got; ++i) {
      const uint8_t* p = v.raw.data() + i * frameBytes;
      const int16_t left = static_cast<int16_t>(Le16(p));
      v.frames[i * 2] = left;
      // The ring takes two channels, so a mono sample goes to both sides.
      v.frames[i * 2 + 1] = v.format.channels == 2 ? static_cast<int16_t>(Le16(p + 2)) : left;
    }
    const uint32_t written = AudioStreamWrite(v.stream, v.frames.data(), static_cast<uint32_t>(got));
    // The position moves only by what the ring accepted; refused frames are read from the file
    // again on a later pass.
    v.nextFrame += written;
    room -= std::min(room, written);
    if (written < got) {
      return;
    }
  }
}

// The feeder lock is held except during the wait, so a voice taken off the list under that lock is
// no longer in use here. An early wake-up merely brings the next pass forward.
void FeederLoop() {
  Feeder& f = TheFeeder();
  std::unique_lock<std::mutex> guard(f.lock);
  while (!f.stop) {
    for (StreamVoice* v : f.voices) {
      std::lock_guard<std::mutex> voiceGuard(v->lock);
      Fill(*v);
    }
    f.wake.wait_for(guard, kFeedInterval);
  }
}

// The caller holds the voice's lock. The stream is stopped before its ring is emptied, and the
// loop settings stay as they are.
void CloseLocked(StreamVoice& v) {
  v.playing = false;
  AudioStreamRun(v.stream, false);
  AudioStreamReset(v.stream, kRawRate);
  if (v.file != nullptr) {
    std::fclose(v.file);
    v.file = nullptr;
  }
  v.ended = false;
  v.nextFrame = 0;
}

}  // namespace

StreamVoice* StreamVoiceCreate() {
  const AudioStream stream = AudioCreateStream(kRingFrames);
  if (stream == 0) {
    return nullptr;
  }
  auto* voice = new StreamVoice;
  voice->stream = stream;
  // Sized for the largest frame, stereo at 4 bytes, so a full chunk of either channel count fits.
  voice->raw.resize(static_cast<size_t>(kChunkFrames) * 4);
  voice->frames.resize(static_cast<size_t>(kChunkFrames) * 2);
  Feeder& f = TheFeeder();
  std::lock_guard<std::mutex> guard(f.lock);
  f.voices.push_back(voice);
  // The thread starts with the first voice, and again after the last one was destroyed; stop is
  // cleared because that shutdown left it set.
  if (!f.thread.joinable()) {
    f.stop = false;
    f.thread = std::thread(FeederLoop);
  }
  return voice;
}

void StreamVoiceDestroy(StreamVoice* voice) {
  if (voice == nullptr) {
    return;
  }
  Feeder& f = TheFeeder();
  bool last;
  {
    std::lock_guard<std::mutex> guard(f.lock);
    // Taking the voice off the list first keeps the feeder from touching it while it is closed and
    // freed.
    f.voices.erase(std::remove(f.voices.begin(), f.voices.end(), voice), f.voices.end());
    last = f.voices.empty();
  }
  if (last) {
    // Called with the feeder lock released: joining while holding it would block both threads for
    // good.
    f.Stop();
  }
  {
    std::lock_guard<std::mutex> guard(voice->lock);
    CloseLocked(*voice);
  }
  AudioReleaseStream(voice->stream);
  delete voice;
}

bool StreamVoiceOpen(StreamVoice* voice, const char* path) {
  if (voice == nullptr || path == nullptr) {
    return false;
  }
  std::lock_guard<std::mutex> guard(voice->lock);
  // The old file goes before the new one is tried, so a failed open leaves the voice closed.
  CloseLocked(*voice);
  std::string hostPath(path);
  std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  uint64_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0) {
    const off_t end = ftello(file);
    size = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  std::rewind(file);
  Format format;
  bool isWave = false;
  if (!ReadWaveFormat(file, size, &format, &isWave)) {
    if (isWave) {
      std::fclose(file);
      return false;
    }
    format = Format{};
    // A raw file has no header: its frames start at byte 0 and take 4 bytes each, so 192000 bytes
    // make 48000 frames, one second.
    format.frames = size / 4;
  }
  voice->file = file;
  voice->format = format;
  voice->loopCount = 0;
  AudioStreamReset(voice->stream, format.rate);
  return true;
}

void StreamVoiceClose(StreamVoice* voice) {
  if (voice != nullptr) {
    std::lock_guard<std::mutex> guard(voice->lock);
    CloseLocked(*voice);
  }
}

void StreamVoicePlay(StreamVoice* voice) {
  if (voice == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> guard(voice->lock);
  if (voice->file == nullptr) {
    return;
  }
  // ended alone means only that the last frames are queued; while the stream still runs they are
  // being heard, and the position is left alone.
  if (voice->ended && !AudioStreamIsRunning(voice->stream)) {
    // Played to its end: start again.
    AudioStreamReset(voice->stream, voice->format.rate);
    voice->ended = false;
    voice->nextFrame = 0;
  }
  voice->playing = true;
  // Filled before the stream runs, so the mixer finds data at once instead of waiting for the
  // feeder.
  Fill(*voice);
  AudioStreamRun(voice->stream, true);
}

void StreamVoiceStop(StreamVoice* voice) {
  if (voice != nullptr) {
    std::lock_guard<std::mutex> guard(voice->lock);
    voice->playing = false;
    AudioStreamRun(voice->stream, false);
  }
}

void StreamVoiceSetLoop(StreamVoice* voice, int count, float startMs, float endMs) {
  if (voice == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> guard(voice->lock);
  voice->loopCount = count < 0 ? -1 : count;
  voice->loopStartMs = startMs;
  voice->loopEndMs = endMs;
  ApplyLoop(*voice);
}

void StreamVoiceDisableLoop(StreamVoice* voice) {
  if (voice != nullptr) {
    std::lock_guard<std::mutex> guard(voice->lock);
    // The position stays, so playback runs on through the old loop end to the file's end.
    voice->loopCount = 0;
  }
}

void StreamVoiceSetVolume(StreamVoice* voice, float volume) {
  if (voice != nullptr) {
    AudioStreamSetGain(voice->stream, volume);
  }
}

bool StreamVoiceIsPlaying(StreamVoice* voice) {
  if (voice == nullptr) {
    return false;
  }
  std::lock_guard<std::mutex> guard(voice->lock);
  // Reaching the end does not clear playing, so the stream's own state has to tell when the sound
  // is over.
  return voice->playing && AudioStreamIsRunning(voice->stream);
}

void StreamVoiceService() {
  Feeder& f = TheFeeder();
  std::lock_guard<std::mutex> guard(f.lock);
  for (StreamVoice* v : f.voices) {
    std::lock_guard<std::mutex> voiceGuard(v->lock);
    Fill(*v);
  }
}

}  // namespace host
