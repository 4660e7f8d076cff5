/*
 * Holds one movie sound stream in a single shared record and passes each call on to the audio
 * mixer. Every public function takes the record's lock, so the decoder's writes cannot meet a
 * half-finished open or close. With no stream open, writes and queue queries answer 0 and run
 * requests do nothing.
 */
#include "host/MovieAudio.h"

#include "host/AudioOutput.h"

#include <cmath>
#include <mutex>

namespace host {
namespace {

struct Stream {
  std::mutex lock;
  AudioStream stream = 0;
  uint32_t capacity = 0;
  int32_t volume = 0;
};

Stream gMovie;

// Amplitude falls tenfold every 20 dB, which is 2000 hundredths: -600 gives 10^-0.3, about 0.5.
// Levels above 0 do not amplify.
float GainOf(int32_t hundredthsDb) {
  if (hundredthsDb <= kAudioVolumeMin) {
    return 0.0f;
  }
  if (hundredthsDb >= 0) {
    return 1.0f;
  }
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

void MovieAudioOpen(uint32_t capacityFrames) {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  if (gMovie.stream != 0) {
    AudioReleaseStream(gMovie.stream);
  }
  gMovie.stream = AudioCreateStream(capacityFrames);
  gMovie.capacity = gMovie.stream != 0 ? capacityFrames : 0;
  gMovie.volume = 0;
  if (gMovie.stream != 0) {
    AudioStreamReset(gMovie.stream, kMovieAudioRate);
    AudioStreamSetGain(gMovie.stream, 1.0f);
  }
}

void MovieAudioClose() {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  if (gMovie.stream != 0) {
    AudioReleaseStream(gMovie.stream);
  }
  gMovie.stream = 0;
  gMovie.capacity = 0;
}

bool MovieAudioIsOpen() {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  return gMovie.stream != 0;
}

uint32_t MovieAudioWrite(const int16_t* frames, uint32_t count) {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  return gMovie.stream != 0 ? AudioStreamWrite(gMovie.stream, frames, count) : 0;
}

void MovieAudioSetVolume(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  // Kept even with no stream, so it reads back, but the next open returns it to 0.
  gMovie.volume = hundredthsDb;
  if (gMovie.stream != 0) {
    AudioStreamSetGain(gMovie.stream, GainOf(hundredthsDb));
  }
}

int32_t MovieAudioVolume() {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  return gMovie.volume;
}

void MovieAudioRun(bool run) {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  if (gMovie.stream != 0) {
    AudioStreamRun(gMovie.stream, run);
  }
}

uint32_t MovieAudioQueued() {
  std::lock_guard<std::mutex> hold(gMovie.lock);
  // The mixer reports free room, so what waits is the capacity less that.
  return gMovie.stream != 0 ? gMovie.capacity - AudioStreamFree(gMovie.stream) : 0;
}

}  // namespace host
