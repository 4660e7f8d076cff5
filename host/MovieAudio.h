#pragma once
// Where a movie's sound goes: one 44,100 Hz 16-bit stereo stream of the audio mixer
// (host/AudioOutput.h).
//
// The movie decoder writes on its own thread; the mixer drains the stream on the audio thread.
// Writing never waits: frames that do not fit are dropped, so a mixer that stops pulling cannot
// stall the picture. One movie plays at a time, so there is one stream.
#include <cstdint>

namespace host {

inline constexpr uint32_t kMovieAudioRate = 44100;

// Opens the stream with room for `capacityFrames` frames, stopped and empty, at 0 dB.
void MovieAudioOpen(uint32_t capacityFrames);
void MovieAudioClose();
bool MovieAudioIsOpen();
// Appends up to `count` interleaved stereo frames; returns how many fit.
uint32_t MovieAudioWrite(const int16_t* frames, uint32_t count);
// Volume in hundredths of a decibel: 0 full level, -10,000 or less silence.
void MovieAudioSetVolume(int32_t hundredthsDb);
int32_t MovieAudioVolume();
// A stopped stream keeps what it holds and the mixer skips it.
void MovieAudioRun(bool run);
// Frames waiting in the stream.
uint32_t MovieAudioQueued();

}  // namespace host
