#include "host/MovieAudio.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace host {
namespace {

struct Stream {
  std::mutex lock;
  std::vector<int16_t> ring;  // interleaved stereo
  uint32_t capacity = 0;      // frames
  uint32_t readFrame = 0;
  uint32_t queued = 0;
  bool open = false;
  bool running = false;
  int32_t volume = 0;
  float gain = 1.0f;
};

Stream gStream;

float GainOf(int32_t hundredthsDb) {
  if (hundredthsDb <= -10000) {
    return 0.0f;
  }
  if (hundredthsDb >= 0) {
    return 1.0f;
  }
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

void MovieAudioOpen(uint32_t capacityFrames) {
  std::lock_guard<std::mutex> hold(gStream.lock);
  gStream.ring.assign(static_cast<size_t>(capacityFrames) * 2, 0);
  gStream.capacity = capacityFrames;
  gStream.readFrame = 0;
  gStream.queued = 0;
  gStream.open = capacityFrames != 0;
  gStream.running = false;
  gStream.volume = 0;
  gStream.gain = 1.0f;
}

void MovieAudioClose() {
  std::lock_guard<std::mutex> hold(gStream.lock);
  gStream.ring.clear();
  gStream.ring.shrink_to_fit();
  gStream.capacity = 0;
  gStream.readFrame = 0;
  gStream.queued = 0;
  gStream.open = false;
  gStream.running = false;
}

bool MovieAudioIsOpen() {
  std::lock_guard<std::mutex> hold(gStream.lock);
  return gStream.open;
}

uint32_t MovieAudioWrite(const int16_t* frames, uint32_t count) {
  std::lock_guard<std::mutex> hold(gStream.lock);
  if (!gStream.open) {
    return 0;
  }
  const uint32_t n = std::min(count, gStream.capacity - gStream.queued);
  uint32_t write = (gStream.readFrame + gStream.queued) % gStream.capacity;
  for (uint32_t i = 0; i < n; ++i) {
    gStream.ring[write * 2] = frames[i * 2];
    gStream.ring[write * 2 + 1] = frames[i * 2 + 1];
    write = write + 1 == gStream.capacity ? 0 : write + 1;
  }
  gStream.queued += n;
  return n;
}

void MovieAudioSetVolume(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> hold(gStream.lock);
  gStream.volume = hundredthsDb;
  gStream.gain = GainOf(hundredthsDb);
}

int32_t MovieAudioVolume() {
  std::lock_guard<std::mutex> hold(gStream.lock);
  return gStream.volume;
}

void MovieAudioRun(bool run) {
  std::lock_guard<std::mutex> hold(gStream.lock);
  gStream.running = run && gStream.open;
}

uint32_t MovieAudioPull(int16_t* out, uint32_t count) {
  std::lock_guard<std::mutex> hold(gStream.lock);
  const uint32_t n = gStream.running ? std::min(count, gStream.queued) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = gStream.readFrame * 2;
    out[i * 2] = static_cast<int16_t>(std::lrint(gStream.ring[at] * gStream.gain));
    out[i * 2 + 1] = static_cast<int16_t>(std::lrint(gStream.ring[at + 1] * gStream.gain));
    gStream.readFrame = gStream.readFrame + 1 == gStream.capacity ? 0 : gStream.readFrame + 1;
  }
  gStream.queued -= n;
  std::fill(out + static_cast<size_t>(n) * 2, out + static_cast<size_t>(count) * 2, int16_t{0});
  return n;
}

uint32_t MovieAudioQueued() {
  std::lock_guard<std::mutex> hold(gStream.lock);
  return gStream.queued;
}

}  // namespace host
