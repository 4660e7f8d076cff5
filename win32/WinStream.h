#pragma once
// Streaming-driver voices and the stream numbers of the game's music and speech.
//
// The driver hands out voice objects whose first member points to a table of operations;
// every operation takes the voice first. Four voices are made at start-up, rows 0 and 1
// carry streams. The driver lives in the program (host/StreamVoice), so nothing is loaded
// from the search path.
#include <cstdint>

struct WinVoice;

// The voice operations in their table order; the driver's slot numbers are given.
struct WinVoiceOps {
  bool (*open)(WinVoice* voice, const char* path);                          // 0
  void (*play)(WinVoice* voice);                                            // 1: with the loop and volume set before
  void (*stop)(WinVoice* voice);                                            // 2
  void (*close)(WinVoice* voice);                                           // 3
  void (*disableLoop)(WinVoice* voice, int unused);                         // 4
  void (*setVolume)(WinVoice* voice, float volume);                         // 6: 0.0 .. 1.0
  void (*destroy)(WinVoice* voice);                                         // 9: the voice is gone
  int (*isPlaying)(WinVoice* voice);                                        // 13
  void (*setLoop)(WinVoice* voice, int count, float startMs, float endMs);  // 17: count -1 endless
};

struct WinVoice {
  const WinVoiceOps* ops;
};

// Makes a new voice object; null when the driver cannot make one.
WinVoice* WinCreateVox();

inline constexpr int WIN_VOICE_MAX = 4;
inline constexpr int WIN_VOICE_ROWS = 2;     // rows carrying streams
inline constexpr int WIN_STREAM_COUNT = 155;
inline constexpr int WIN_STREAM_LAST = 154;  // has no name: opening it leaves the voice closed

// The record kept per stream row.
struct WinVoiceRecord {
  float opened;      // 1.0 while a file is open, else 0.0
  int32_t playing;
  int32_t loop;
  float loopStart;   // milliseconds
  float loopEnd;
  float volume;      // initially 1.0
};
static_assert(sizeof(WinVoiceRecord) == 24);

// The built-in stream table; loop positions in 1/192,000 second (bytes of 48 kHz 16-bit
// stereo audio).
struct WinStreamEntry {
  const char* name;     // "sound\<stream>.wav", or "" for none
  uint32_t loop;
  uint32_t loopStart;
  uint32_t loopEnd;
};

void WinStreamDriverLoad();
void WinStreamDriverRelease();
WinVoice* WinGetVoice(int index);

// Voice layer (row 0 or 1).
bool WinVoiceOpen(int row, const char* name);
void WinVoicePlay(int row, bool loop, int startMs, int endMs);
void WinVoiceStop(int row);
void WinVoiceClose(int row);
void WinVoiceSetVolume(int row, float volume);
bool WinVoiceIsPlaying(int row);
const WinVoiceRecord* WinVoiceGetRecord(int row);

// Stream-number layer.
bool WinStreamOpen(int row, int stream);
void WinStreamPlay(int row, int unused);
void WinStreamStop(int row);
void WinStreamSetVolume(int row, int volume);   // -1,000 (silent) .. 0 (full)
bool WinStreamIsPlaying(int row);
const WinStreamEntry* WinStreamGetEntry(int stream);
int WinStreamGetCurrent(int row);
