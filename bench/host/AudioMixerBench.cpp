// The audio mixer with 48 sound-effect copies and 2 streams playing: CPU time per second
// of audio. The counter "audio_s_per_cpu_s" is how many seconds of audio one second of CPU
// mixes; the share of one core is 1 / that.
#include <benchmark/benchmark.h>

#include <cmath>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/AudioOutput.h"
#include "host/StreamVoice.h"

namespace {

constexpr int kEffects = 48;
constexpr uint32_t kChunk = 1024;   // frames per device callback

// Each channel of a frame gets the same value, so the result holds count * channels interleaved
// samples, peaking at 3,000 of the 16-bit range.
std::vector<int16_t> Tone(uint32_t count, double frequency, uint32_t rate, int channels) {
  std::vector<int16_t> out(static_cast<size_t>(count) * channels);
  for (uint32_t i = 0; i < count; ++i) {
    for (int c = 0; c < channels; ++c) {
      out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(3000.0 * std::sin(6.2831853 * frequency * i / rate));
    }
  }
  return out;
}

// Owns one source buffer and its duplicates for the length of a benchmark; the destructor releases
// the duplicates first, then the source.
struct Effects {
  std::vector<host::AudioBuffer> copies;
  host::AudioBuffer main = 0;

  Effects() {
    const std::vector<int16_t> sample = Tone(22050 * 4, 440.0, 22050, 1);
    main = host::AudioCreateBuffer(sample.data(), static_cast<uint32_t>(sample.size()), 22050);
    for (int i = 0; i < kEffects; ++i) {
      const host::AudioBuffer b = host::AudioDuplicateBuffer(main);
      host::AudioSetVolume(b, -600);
      // i % 7 - 3 runs from -3 to 3, so the copies take seven pans from -900 to 900; i = 8 gives
      // -600.
      host::AudioSetPan(b, (i % 7 - 3) * 300);
      copies.push_back(b);
    }
  }
  ~Effects() {
    for (host::AudioBuffer b : copies) {
      host::AudioReleaseBuffer(b);
    }
    host::AudioReleaseBuffer(main);
  }
  // Runs before each mix: the sample lasts four seconds, so without this call copies would end
  // during a long run and later iterations would have fewer voices to mix.
  void KeepPlaying() {
    for (host::AudioBuffer b : copies) {
      host::AudioPlay(b);   // restarts a copy that ended; no effect on a playing one
    }
  }
};

void BM_MixEffectsAndRingStreams(benchmark::State& state) {
  Effects effects;
  // 4,096 values, or 2,048 stereo frames; a write asks for 2,048 at most, so it stays inside.
  const std::vector<int16_t> music = Tone(kChunk * 2, 220.0, 48000, 2);
  host::AudioStream streams[2];
  for (host::AudioStream& s : streams) {
    s = host::AudioCreateStream(12000);
    host::AudioStreamReset(s, 48000);
    host::AudioStreamRun(s, true);
  }
  std::vector<int16_t> out(kChunk * 2);
  for (auto _ : state) {
    effects.KeepPlaying();
    for (host::AudioStream s : streams) {
      host::AudioStreamWrite(s, music.data(), host::AudioStreamFree(s) < kChunk * 2 ? host::AudioStreamFree(s) : kChunk * 2);
    }
    host::AudioMix(out.data(), kChunk);
    benchmark::DoNotOptimize(out.data());
  }
  // Iterations times 1,024 frames over the output rate is the audio mixed, in seconds; kIsRate
  // then divides by the measured time. The cast to double keeps the fraction in the division.
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kChunk / host::kAudioOutputRate, benchmark::Counter::kIsRate);
  for (host::AudioStream s : streams) {
    host::AudioReleaseStream(s);
  }
}
BENCHMARK(BM_MixEffectsAndRingStreams);

// The same with the two streams read from raw files by the stream driver.
void BM_MixEffectsAndFileStreams(benchmark::State& state) {
  Effects effects;
  // The process id keeps two runs at once from sharing a file.
  const std::string path = "/tmp/grm_bench_stream_" + std::to_string(::getpid()) + ".bin";
  {
    const std::vector<int16_t> music = Tone(48000 * 4, 220.0, 48000, 2);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(music.data(), 2, music.size(), f);
    // Closing flushes the samples to the file before a voice opens it.
    std::fclose(f);
  }
  host::StreamVoice* voices[2];
  for (host::StreamVoice*& v : voices) {
    v = host::StreamVoiceCreate();
    host::StreamVoiceOpen(v, path.c_str());
    host::StreamVoiceSetLoop(v, -1, 0.0f, 0.0f);
    host::StreamVoicePlay(v);
  }
  std::vector<int16_t> out(kChunk * 2);
  for (auto _ : state) {
    effects.KeepPlaying();
    // Inside the timed loop, so the driver's work counts as well as the mixing.
    host::StreamVoiceService();
    host::AudioMix(out.data(), kChunk);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kChunk / host::kAudioOutputRate, benchmark::Counter::kIsRate);
  for (host::StreamVoice* v : voices) {
    host::StreamVoiceDestroy(v);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_MixEffectsAndFileStreams);

}  // namespace
