#include "sample/SampleMusic.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameBgmMgr.h"
#include "win32/WinStream.h"

namespace sample {

namespace {

constexpr int kRate = 48000;
constexpr double kTwoPi = 6.283185307179586;

// A stream's file: its table name, "sound\<name>.wav", read as "sound/<name>.bin".
std::string StreamPath(int stream) {
  std::string name = WinStreamGetEntry(stream)->name;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name.substr(0, name.size() - 3) + "bin";
}

void Put(std::vector<uint8_t>* out, double value) {
  const auto sample = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 12000.0));
  for (int channel = 0; channel < 2; ++channel) {
    out->push_back(static_cast<uint8_t>(sample & 0xFF));
    out->push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
  }
}

// Music: a loop of notes (Hz), each `noteSeconds` long with a soft start and end, over a quiet
// drone an octave below the first.
std::vector<uint8_t> Music(const std::vector<double>& notes, double noteSeconds) {
  std::vector<uint8_t> out;
  const int perNote = static_cast<int>(kRate * noteSeconds);
  out.reserve(notes.size() * perNote * 4);
  for (size_t n = 0; n < notes.size(); ++n) {
    for (int s = 0; s < perNote; ++s) {
      const double t = static_cast<double>(n * perNote + s) / kRate;
      const double envelope = std::min({1.0, s / 960.0, (perNote - s) / 960.0});
      Put(&out, 0.6 * envelope * std::sin(kTwoPi * notes[n] * t) + 0.2 * std::sin(kTwoPi * notes[0] / 2 * t));
    }
  }
  return out;
}

// Speech: syllables of a gliding voice-like tone with gaps between them.
std::vector<uint8_t> Speech(int syllables) {
  std::vector<uint8_t> out;
  constexpr double kSyllable = 0.18;
  constexpr double kGap = 0.07;
  double phase = 0.0;
  for (int i = 0; i < syllables; ++i) {
    const int length = static_cast<int>(kRate * kSyllable);
    for (int s = 0; s < length; ++s) {
      const double x = static_cast<double>(s) / length;
      const double pitch = 180.0 + 40.0 * (i % 3) - 30.0 * x;
      phase += kTwoPi * pitch / kRate;
      // A buzz rich in overtones under a rounded loudness.
      const double buzz = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
      Put(&out, 0.5 * std::sin(M_PI * x) * buzz);
    }
    for (int s = 0; s < static_cast<int>(kRate * kGap); ++s) Put(&out, 0.0);
  }
  return out;
}

}  // namespace

std::vector<SampleStreamFile> SampleStreamFiles() {
  std::vector<SampleStreamFile> files;
  const auto add = [&](int stream, std::vector<uint8_t> bytes) { files.push_back({StreamPath(stream), std::move(bytes)}); };
  add(SAMPLE_TITLE_STREAM, Music({220.0, 277.2, 329.6, 277.2}, 0.5));
  add(SAMPLE_MISSION_START_STREAM, Music({293.7, 370.0, 440.0, 587.3, 440.0, 587.3, 740.0, 880.0}, 0.25));
  add(BgmTrackStream(SAMPLE_ROOM_MUSIC_TRACK), Music({196.0, 196.0, 233.1, 261.6, 196.0, 174.6}, 0.3));
  add(BgmTrackStream(SAMPLE_ROOM_SPEECH_TRACK), Speech(10));
  add(SAMPLE_RESULT_STREAM, Music({392.0, 493.9, 587.3, 784.0}, 0.3));
  // The continue dialog's music (track 34; it stops the second channel).
  add(BgmTrackStream(34), Music({164.8, 155.6, 146.8, 138.6}, 0.5));
  // The option menu's music, opened from the title.
  add(SAMPLE_OPTIONS_STREAM, Music({261.6, 329.6, 392.0, 329.6}, 0.5));
  return files;
}

}  // namespace sample
