#pragma once
// Audio output: a 44,100 Hz 16-bit stereo mix of sample buffers and streams.
//
// Sample buffers hold mono 16-bit PCM at their own rate and play once with a volume and a
// pan in hundredths of a decibel (0 = full level, -10,000 = silence). Duplicates share the
// samples of their source. Streams are stereo rings of 16-bit frames at their own rate,
// filled by a producer and drained by the mixer. Every call may come from any thread; the
// mixer and the calls hand over under one short lock.
#include <cstdint>

namespace host {

inline constexpr int kAudioOutputRate = 44100;
inline constexpr int kAudioVolumeMin = -10000;   // hundredths of a decibel: silence

// A sample buffer or stream; 0 is none.
using AudioBuffer = uint32_t;
using AudioStream = uint32_t;

// The output device. Opening starts the mixer on the device's thread; closing stops it.
bool AudioOpenDevice();
void AudioCloseDevice();
bool AudioDeviceIsOpen();
// The output level of the device, hundredths of a decibel (0: no attenuation).
int AudioDeviceVolume();
// Test seam: while held the device stops pulling from the mixer, so a test can pull frames
// itself with AudioMix.
void AudioHoldDevice(bool hold);

// Mixes the next `frames` stereo frames (interleaved left, right) into `out`.
void AudioMix(int16_t* out, uint32_t frames);

// Sample buffers. Creation copies the samples; 0 samples or rate 0 make no buffer.
AudioBuffer AudioCreateBuffer(const int16_t* samples, uint32_t count, uint32_t rate);
AudioBuffer AudioDuplicateBuffer(AudioBuffer source);
void AudioReleaseBuffer(AudioBuffer buffer);
void AudioSetVolume(AudioBuffer buffer, int hundredthsDb);
void AudioSetPan(AudioBuffer buffer, int hundredthsDb);   // negative: left, positive: right
// Plays from the current position to the end once; the position returns to 0 at the end.
void AudioPlay(AudioBuffer buffer);
void AudioStop(AudioBuffer buffer);
bool AudioIsPlaying(AudioBuffer buffer);
// Buffers that exist now (for tests and checks of release paths).
uint32_t AudioBufferCount();

// Streams: a ring of `capacityFrames` stereo frames; the rate is set by AudioStreamReset.
AudioStream AudioCreateStream(uint32_t capacityFrames);
void AudioReleaseStream(AudioStream stream);
// Empties the ring, forgets the end mark and sets the rate of what follows.
void AudioStreamReset(AudioStream stream, uint32_t rate);
// Appends up to `frames` frames; returns how many fit.
uint32_t AudioStreamWrite(AudioStream stream, const int16_t* frames, uint32_t count);
uint32_t AudioStreamFree(AudioStream stream);
// Marks that nothing follows what was written: the stream stops once it is drained.
void AudioStreamMarkEnd(AudioStream stream);
void AudioStreamSetGain(AudioStream stream, float gain);   // linear, 0..1
// A running stream is mixed; a stopped one keeps its ring and position.
void AudioStreamRun(AudioStream stream, bool run);
// Running and not yet drained past its end mark.
bool AudioStreamIsRunning(AudioStream stream);

}  // namespace host
