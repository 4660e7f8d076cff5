/*
 * Mixes mono sample buffers and stereo streams into interleaved 16-bit output. One Mixer holds all
 * voices in slot vectors, and callers reach them through handles that are checked on each call.
 * The device callback and AudioMix both end in MixLocked, which adds the voices into float
 * accumulators in short chunks and then converts the sums to samples. The control calls change
 * slots under the same lock, so a change takes effect between two mixes. A stream must be filled
 * with AudioStreamWrite and started with AudioStreamRun, and its end marked if it is to stop by
 * itself.
 */
#include "host/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace host {
namespace {

// Handles: slot index + 1 in the low 20 bits, a generation in the high 12 bits, so a
// handle kept after its release never reaches the slot's next owner.
constexpr uint32_t kIndexBits = 20;
// The low 20 bits are all ones, so this is also the largest slot count: index + 1 must still fit.
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMixChunk = 256;   // frames mixed per pass through the voices

// PCM data shared by a buffer and its duplicates; it is const once in a slot, so sharing needs no
// copy.
struct Samples {
  std::vector<int16_t> data;
  uint32_t rate = 0;
};

// One voice over shared samples. The left and right gains are derived from volume and pan, so
// UpdateGains must follow a change to either.
struct BufferSlot {
  std::shared_ptr<const Samples> samples;
  uint64_t position = 0;   // 32.32 in source samples
  // Source samples to advance per output frame, in the same 32.32 format as position.
  uint64_t step = 0;
  float left = 1.0f;
  float right = 1.0f;
  int volume = 0;
  int pan = 0;
  uint32_t generation = 0;
  bool used = false;
  bool playing = false;
};

// One stereo ring with its playback state. The frames waiting are the count frames from read
// onwards, wrapping at capacity; current and next have already left the ring.
struct StreamSlot {
  std::vector<int16_t> ring;   // capacity x 2 interleaved
  uint32_t capacity = 0;
  uint32_t read = 0;
  uint32_t count = 0;
  uint64_t step = 0;
  uint32_t fraction = 0;   // position between `current` and `next`, 0.32 fixed point
  int16_t current[2] = {0, 0};
  int16_t next[2] = {0, 0};
  float gain = 1.0f;
  uint32_t generation = 0;
  bool used = false;
  bool primed = false;      // current holds a frame
  bool haveNext = false;    // next holds the frame after it
  bool endMarked = false;
  bool drained = false;     // ran past its end mark
  bool running = false;
};

// All shared audio state. The slot vectors may reallocate when a slot is added, so slot pointers
// must not be kept across an addition or beyond the lock.
struct Mixer {
  Mixer() {
    // Room for a game's worth of buffers up front, so plays rarely grow these.
    buffers.reserve(4096);
    playing.reserve(1024);
  }

  std::mutex lock;
  std::vector<BufferSlot> buffers;
  std::vector<uint32_t> freeBuffers;
  std::vector<uint32_t> playing;   // indexes of playing buffers
  std::vector<StreamSlot> streams;
  uint32_t bufferCount = 0;
  SDL_AudioDeviceID device = 0;
};

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

// Index 4 with generation 3 gives 0x300005. Adding 1 to the index keeps a handle from ever being
// 0, the value for none.
uint32_t MakeHandle(uint32_t index, uint32_t generation) {
  return ((generation & 0xFFFu) << kIndexBits) | (index + 1);
}

// The slot a handle names, or null for a stale or foreign handle.
template <typename Slot>
Slot* FindSlot(std::vector<Slot>& slots, uint32_t handle) {
  const uint32_t index = (handle & kIndexMask);
  if (index == 0 || index > slots.size()) {
    return nullptr;
  }
  Slot& slot = slots[index - 1];
  // Rebuilding the handle masks the slot's generation to 12 bits, so the 32-bit counter can run
  // past 4095 and still compare correctly.
  if (!slot.used || MakeHandle(index - 1, slot.generation) != handle) {
    return nullptr;
  }
  return &slot;
}

BufferSlot* FindBuffer(Mixer& m, AudioBuffer handle) { return FindSlot(m.buffers, handle); }
StreamSlot* FindStream(Mixer& m, AudioStream handle) { return FindSlot(m.streams, handle); }

// Source samples per output frame in 32.32 fixed point: 44100 gives exactly 1 << 32, and 22050
// gives 1 << 31, half a sample per frame. The widening must come before the shift or the rate
// would be lost.
uint64_t StepFor(uint32_t rate) {
  return (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(kAudioOutputRate);
}

// Turns hundredths of a decibel into a linear factor: -2000 gives 0.1 and 0 gives 1. The minimum
// is cut to true zero instead of a tiny remainder.
float DecibelGain(int hundredthsDb) {
  if (hundredthsDb <= kAudioVolumeMin) {
    return 0.0f;
  }
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Volume and pan attenuate each side: a positive pan lowers the left side, a negative
// pan the right side.
void UpdateGains(BufferSlot& slot) {
  // With volume -600 and pan 2000, level is about 0.5, so left becomes about 0.05 while right
  // stays at 0.5.
  const float level = DecibelGain(slot.volume);
  slot.left = level * (slot.pan > 0 ? DecibelGain(-slot.pan) : 1.0f);
  slot.right = level * (slot.pan < 0 ? DecibelGain(slot.pan) : 1.0f);
}

// Takes a released slot first and grows the vector only when none is free. Returns 0 when the
// handles' index range is used up. The caller holds the lock and passes non-null samples.
AudioBuffer AddBuffer(Mixer& m, std::shared_ptr<const Samples> samples) {
  uint32_t index;
  if (!m.freeBuffers.empty()) {
    index = m.freeBuffers.back();
    m.freeBuffers.pop_back();
  } else {
    if (m.buffers.size() >= kIndexMask) {
      return 0;
    }
    m.buffers.emplace_back();
    index = static_cast<uint32_t>(m.buffers.size() - 1);
  }
  BufferSlot& slot = m.buffers[index];
  // The generation has to survive the slot's reset, or handles from its earlier owners would match
  // again.
  const uint32_t generation = slot.generation;
  slot = BufferSlot{};
  slot.generation = generation;
  slot.used = true;
  // Must read the rate before the pointer is moved from on the next line.
  slot.step = StepFor(samples->rate);
  slot.samples = std::move(samples);
  UpdateGains(slot);
  ++m.bufferCount;
  return MakeHandle(index, generation);
}

// Adds one buffer's chunk into the accumulators; false when it reached its end.
bool MixBuffer(BufferSlot& slot, float* left, float* right, uint32_t frames) {
  const int16_t* data = slot.samples->data.data();
  const uint64_t size = slot.samples->data.size();
  uint64_t position = slot.position;
  const uint64_t step = slot.step;
  const float gainLeft = slot.left;
  const float gainRight = slot.right;
  for (uint32_t f = 0; f < frames; ++f) {
    const uint64_t index = position >> 32;
    // The end is noticed only when a frame past it is wanted, so a buffer that ends exactly with a
    // chunk is still playing until the next one. Rewinding here makes the next play start from the
    // beginning.
    if (index >= size) {
      slot.position = 0;
      return false;
    }
    const float a = data[index];
    // The last sample is blended towards zero. Samples 100 and 200 at half the output rate give
    // 100, 150, 200, 100, then the end.
    const float b = index + 1 < size ? data[index + 1] : 0.0f;
    const float t = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
    const float value = a + (b - a) * t;
    left[f] += value * gainLeft;
    right[f] += value * gainRight;
    position += step;
  }
  slot.position = position;
  return true;
}

// Takes the next frame of the ring into `next`; false when the ring is empty.
bool PullFrame(StreamSlot& s) {
  if (s.count == 0) {
    return false;
  }
  s.next[0] = s.ring[s.read * 2];
  s.next[1] = s.ring[s.read * 2 + 1];
  s.read = (s.read + 1) % s.capacity;
  --s.count;
  return true;
}

// Called when the ring is empty, to tell a late producer from a finished stream: without the mark
// the stream stays running and picks up when data arrives.
void EndIfMarked(StreamSlot& s) {
  if (s.endMarked) {
    s.drained = true;
    s.running = false;
  }
}

// Linear interpolation between `current` and `next`. Running out of data waits for the
// producer (silence meanwhile) unless the end is marked, which ends the stream.
void MixStream(StreamSlot& s, float* left, float* right, uint32_t frames) {
  // The first frame after a reset goes straight to current, since interpolation needs a pair
  // before it can produce anything.
  if (!s.primed) {
    if (!PullFrame(s)) {
      EndIfMarked(s);
      return;
    }
    s.current[0] = s.next[0];
    s.current[1] = s.next[1];
    s.primed = true;
    s.haveNext = false;
    s.fraction = 0;
  }
  // Also the way back in after the ring ran dry: current still holds the last frame, so playback
  // continues from it without a jump.
  if (!s.haveNext) {
    if (!PullFrame(s)) {
      EndIfMarked(s);
      return;
    }
    s.haveNext = true;
  }
  const float gain = s.gain;
  for (uint32_t f = 0; f < frames; ++f) {
    const float t = static_cast<float>(s.fraction) * (1.0f / 4294967296.0f);
    const float l = s.current[0] + (s.next[0] - s.current[0]) * t;
    const float r = s.current[1] + (s.next[1] - s.current[1]) * t;
    left[f] += l * gain;
    right[f] += r * gain;
    const uint64_t advanced = static_cast<uint64_t>(s.fraction) + s.step;
    // The cast keeps the fractional part; the whole frames to move on are in the upper half.
    s.fraction = static_cast<uint32_t>(advanced);
    // A rate above the output's can skip frames: at 88200 the step is 2 << 32, so two frames are
    // pulled for each one mixed. At lower rates the loop often does not run at all.
    for (uint64_t whole = advanced >> 32; whole > 0; --whole) {
      s.current[0] = s.next[0];
      s.current[1] = s.next[1];
      if (!PullFrame(s)) {
        s.haveNext = false;
        EndIfMarked(s);
        return;
      }
    }
  }
}

// Rounds to the nearest integer, halves away from zero, and saturates: -2.6 gives -3 and 40000
// gives 32767. The limits are tested before the cast because converting an out-of-range float is
// undefined.
int16_t ToSample(float value) {
  const float rounded = value >= 0.0f ? value + 0.5f : value - 0.5f;
  if (rounded >= 32767.0f) {
    return 32767;
  }
  if (rounded <= -32768.0f) {
    return -32768;
  }
  return static_cast<int16_t>(rounded);
}

// The caller must hold the mixer lock. Voices are summed in float, so several loud ones may exceed
// 16 bits in between and are limited only once, in ToSample.
void MixLocked(Mixer& m, int16_t* out, uint32_t frames) {
  float left[kMixChunk];
  float right[kMixChunk];
  while (frames > 0) {
    const uint32_t n = std::min(frames, kMixChunk);
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
    for (size_t i = 0; i < m.playing.size();) {
      BufferSlot& slot = m.buffers[m.playing[i]];
      if (slot.playing && MixBuffer(slot, left, right, n)) {
        ++i;
        continue;
      }
      slot.playing = false;
      // Fills the gap with the last entry, and i stays put so that the moved entry is mixed in
      // this chunk too.
      m.playing[i] = m.playing.back();
      m.playing.pop_back();
    }
    for (StreamSlot& s : m.streams) {
      if (s.used && s.running) {
        MixStream(s, left, right, n);
      }
    }
    for (uint32_t f = 0; f < n; ++f) {
      out[f * 2] = ToSample(left[f]);
      out[f * 2 + 1] = ToSample(right[f]);
    }
    out += n * 2;
    frames -= n;
  }
}

// SDL gives the length in bytes, and a stereo frame takes 4: 4096 bytes are 1024 frames. The
// device thread waits here for the lock, so work done under it elsewhere must stay short.
void DeviceCallback(void*, Uint8* stream, int length) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  MixLocked(m, reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4u);
}

}  // namespace

// Calling it again while open changes nothing and succeeds. A failed open gives the audio
// subsystem back.
bool AudioOpenDevice() {
  Mixer& m = TheMixer();
  if (m.device != 0) {
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = DeviceCallback;
  SDL_AudioSpec have{};
  // Allowing no changes makes SDL convert for the hardware, so the callback can rely on 16-bit
  // stereo at the requested rate.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  m.device = device;
  // SDL opens devices paused; this starts the callbacks.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioCloseDevice() {
  Mixer& m = TheMixer();
  if (m.device == 0) {
    return;
  }
  // Closing waits for a running callback, which itself needs the mixer lock, so holding that lock
  // here would deadlock. Buffers and streams outlive the device.
  SDL_CloseAudioDevice(m.device);
  m.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDeviceIsOpen() { return TheMixer().device != 0; }

int AudioDeviceVolume() { return 0; }

void AudioHoldDevice(bool hold) {
  Mixer& m = TheMixer();
  if (m.device != 0) {
    SDL_PauseAudioDevice(m.device, hold ? 1 : 0);
  }
}

// Advances the voices just as the callback does, so frames taken here are no longer heard from the
// device.
void AudioMix(int16_t* out, uint32_t frames) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  MixLocked(m, out, frames);
}

AudioBuffer AudioCreateBuffer(const int16_t* samples, uint32_t count, uint32_t rate) {
  // A rate of 0 would give a step of 0, and the buffer would never reach its end.
  if (samples == nullptr || count == 0 || rate == 0) {
    return 0;
  }
  // The samples are copied before the lock is taken, so a large buffer does not hold up the mixer.
  auto data = std::make_shared<Samples>();
  data->data.assign(samples, samples + count);
  data->rate = rate;
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  return AddBuffer(m, std::move(data));
}

AudioBuffer AudioDuplicateBuffer(AudioBuffer source) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  const BufferSlot* slot = FindBuffer(m, source);
  if (slot == nullptr) {
    return 0;
  }
  // Taking a share first matters because AddBuffer may reallocate the slots and leave slot
  // dangling; the original is therefore looked up again by index below.
  std::shared_ptr<const Samples> shared = slot->samples;
  const AudioBuffer copy = AddBuffer(m, std::move(shared));
  // Finds nothing when AddBuffer failed, as handle 0 names no slot, and 0 is returned.
  if (BufferSlot* dup = FindBuffer(m, copy)) {
    const BufferSlot& original = m.buffers[(source & kIndexMask) - 1];
    dup->volume = original.volume;
    dup->pan = original.pan;
    UpdateGains(*dup);
  }
  return copy;
}

void AudioReleaseBuffer(AudioBuffer buffer) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  BufferSlot* slot = FindBuffer(m, buffer);
  if (slot == nullptr) {
    return;
  }
  const uint32_t index = (buffer & kIndexMask) - 1;
  auto it = std::find(m.playing.begin(), m.playing.end(), index);
  if (it != m.playing.end()) {
    *it = m.playing.back();
    m.playing.pop_back();
  }
  // Gives up only this slot's share; the samples live on while a duplicate uses them.
  slot->samples.reset();
  slot->used = false;
  slot->playing = false;
  // Makes the released handle stale before the slot can be given to a new buffer.
  ++slot->generation;
  m.freeBuffers.push_back(index);
  --m.bufferCount;
}

void AudioSetVolume(AudioBuffer buffer, int hundredthsDb) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (BufferSlot* slot = FindBuffer(m, buffer)) {
    // The upper limit of 0 means a volume can only attenuate.
    slot->volume = std::clamp(hundredthsDb, kAudioVolumeMin, 0);
    UpdateGains(*slot);
  }
}

void AudioSetPan(AudioBuffer buffer, int hundredthsDb) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (BufferSlot* slot = FindBuffer(m, buffer)) {
    slot->pan = std::clamp(hundredthsDb, kAudioVolumeMin, -kAudioVolumeMin);
    UpdateGains(*slot);
  }
}

void AudioPlay(AudioBuffer buffer) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  BufferSlot* slot = FindBuffer(m, buffer);
  if (slot == nullptr || slot->playing) {
    return;
  }
  slot->playing = true;
  m.playing.push_back((buffer & kIndexMask) - 1);
}

void AudioStop(AudioBuffer buffer) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (BufferSlot* slot = FindBuffer(m, buffer)) {
    slot->playing = false;   // the mixer drops it from the playing list
  }
}

bool AudioIsPlaying(AudioBuffer buffer) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  const BufferSlot* slot = FindBuffer(m, buffer);
  return slot != nullptr && slot->playing;
}

// Duplicates count as buffers of their own, though they share samples.
uint32_t AudioBufferCount() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.bufferCount;
}

AudioStream AudioCreateStream(uint32_t capacityFrames) {
  if (capacityFrames < 2) {
    return 0;
  }
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  uint32_t index = 0;
  // Reuses the first released slot. Stream slots are never erased, so the indexes inside other
  // handles stay valid.
  while (index < m.streams.size() && m.streams[index].used) {
    ++index;
  }
  if (index == m.streams.size()) {
    m.streams.emplace_back();
  }
  StreamSlot& s = m.streams[index];
  const uint32_t generation = s.generation;
  s = StreamSlot{};
  s.generation = generation;
  s.used = true;
  s.capacity = capacityFrames;
  s.ring.assign(static_cast<size_t>(capacityFrames) * 2, 0);
  // Plays at the output rate until AudioStreamReset sets another.
  s.step = StepFor(kAudioOutputRate);
  return MakeHandle(index, generation);
}

void AudioReleaseStream(AudioStream stream) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (StreamSlot* s = FindStream(m, stream)) {
    s->used = false;
    s->running = false;
    s->ring.clear();
    s->ring.shrink_to_fit();
    ++s->generation;
  }
}

// Leaves the gain and the running flag alone. Clearing drained is what lets a finished stream be
// run again.
void AudioStreamReset(AudioStream stream, uint32_t rate) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (StreamSlot* s = FindStream(m, stream)) {
    s->read = 0;
    s->count = 0;
    s->fraction = 0;
    s->primed = false;
    s->haveNext = false;
    s->endMarked = false;
    s->drained = false;
    s->step = StepFor(rate == 0 ? kAudioOutputRate : rate);
  }
}

uint32_t AudioStreamWrite(AudioStream stream, const int16_t* frames, uint32_t count) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  StreamSlot* s = FindStream(m, stream);
  if (s == nullptr || s->endMarked) {
    return 0;
  }
  // Only what fits is taken, so the producer must offer the rest again. With capacity 8, read 6
  // and count 3, up to 5 frames go in, starting at index 1.
  const uint32_t n = std::min(count, s->capacity - s->count);
  uint32_t write = (s->read + s->count) % s->capacity;
  for (uint32_t i = 0; i < n; ++i) {
    s->ring[write * 2] = frames[i * 2];
    s->ring[write * 2 + 1] = frames[i * 2 + 1];
    write = write + 1 == s->capacity ? 0 : write + 1;
  }
  s->count += n;
  return n;
}

// Returns 0 for a full ring, a marked end and a stale handle alike.
uint32_t AudioStreamFree(AudioStream stream) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  const StreamSlot* s = FindStream(m, stream);
  return s == nullptr || s->endMarked ? 0 : s->capacity - s->count;
}

// The stream keeps running until the mixer wants a frame and finds the ring empty. Writes are
// refused from here until a reset.
void AudioStreamMarkEnd(AudioStream stream) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (StreamSlot* s = FindStream(m, stream)) {
    s->endMarked = true;
  }
}

void AudioStreamSetGain(AudioStream stream, float gain) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (StreamSlot* s = FindStream(m, stream)) {
    s->gain = std::clamp(gain, 0.0f, 1.0f);
  }
}

void AudioStreamRun(AudioStream stream, bool run) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  if (StreamSlot* s = FindStream(m, stream)) {
    // A drained stream refuses to run until AudioStreamReset.
    s->running = run && !s->drained;
  }
}

bool AudioStreamIsRunning(AudioStream stream) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  const StreamSlot* s = FindStream(m, stream);
  return s != nullptr && s->running;
}

}  // namespace host
