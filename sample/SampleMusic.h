#pragma once
// The sample installation's music and speech: generated tones as the streams the road plays,
// raw 48 kHz 16-bit stereo files under sound/ in the installation's folder.
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// The streams the sample's road starts: the title's music, the mission start's, the first room's
// music (its event starts music track 0 on channel 0) and a line of speech (track 64 on channel 1,
// played once), the continue dialog's and the result's.
constexpr int SAMPLE_TITLE_STREAM = 33;
constexpr int SAMPLE_MISSION_START_STREAM = 124;
constexpr int SAMPLE_ROOM_MUSIC_TRACK = 0;
constexpr int SAMPLE_ROOM_MUSIC_STREAM = 0;     // the stream of music track 0
constexpr int SAMPLE_ROOM_SPEECH_TRACK = 64;
constexpr int SAMPLE_ROOM_SPEECH_STREAM = 104;  // the stream of track 64
constexpr int SAMPLE_RESULT_STREAM = 103;
constexpr int SAMPLE_OPTIONS_STREAM = 129;

struct SampleStreamFile {
  std::string path;  // under the installation's folder, '/' separated
  std::vector<uint8_t> bytes;
};

// Every stream file of the sample.
std::vector<SampleStreamFile> SampleStreamFiles();

}  // namespace sample
