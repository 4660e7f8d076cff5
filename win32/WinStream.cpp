/*
 * Plays the game's music and speech through driver voices, in two layers. The stream layer turns a
 * stream number into an entry of a fixed table (file name, loop flag, loop points); the voice
 * layer builds the path, calls the voice's operation table and keeps a record per row. The voices
 * have to be made by WinStreamDriverLoad first, and a row has to be opened before it can be
 * played. gVoices, gRecords and gCurrentStream are shared state under the same row index. Opening,
 * stopping and closing can put the caller to sleep, an open for 200 ms.
 */
#include "win32/WinStream.h"

#include <cstdio>
#include <cstring>

#include "host/Clock.h"
#include "host/ProgramPath.h"
#include "host/StreamVoice.h"

namespace {

// The driver's voice object: the table pointer first, then the stream voice behind it.
struct DriverVoice {
  // Has to stay the first member: callers hold only a pointer to it, and StreamOf and
  // OpVoiceDestroy cast that pointer back to the whole DriverVoice.
  WinVoice base;
  // Owned by this object from WinCreateVox until OpVoiceDestroy.
  host::StreamVoice* stream;
};

// Valid only for a voice made by WinCreateVox; a WinVoice from elsewhere has no stream pointer
// behind it.
host::StreamVoice* StreamOf(WinVoice* voice) { return reinterpret_cast<DriverVoice*>(voice)->stream; }

bool OpVoiceOpen(WinVoice* v, const char* path) { return host::StreamVoiceOpen(StreamOf(v), path); }
void OpVoicePlay(WinVoice* v) { host::StreamVoicePlay(StreamOf(v)); }
void OpVoiceStop(WinVoice* v) { host::StreamVoiceStop(StreamOf(v)); }
void OpVoiceClose(WinVoice* v) { host::StreamVoiceClose(StreamOf(v)); }
void OpVoiceDisableLoop(WinVoice* v, int) { host::StreamVoiceDisableLoop(StreamOf(v)); }
void OpVoiceSetVolume(WinVoice* v, float volume) { host::StreamVoiceSetVolume(StreamOf(v), volume); }
void OpVoiceDestroy(WinVoice* v) {
  // The cast back is needed for the delete, which must see the type that was allocated. The
  // caller's pointer is dead afterwards, so WinStreamDriverRelease clears its slot.
  auto* voice = reinterpret_cast<DriverVoice*>(v);
  host::StreamVoiceDestroy(voice->stream);
  delete voice;
}
int OpVoiceIsPlaying(WinVoice* v) { return host::StreamVoiceIsPlaying(StreamOf(v)) ? 1 : 0; }
void OpVoiceSetLoop(WinVoice* v, int count, float startMs, float endMs) {
  host::StreamVoiceSetLoop(StreamOf(v), count, startMs, endMs);
}

// Filled by position, so the order must match the fields of WinVoiceOps. Play, stop, close and
// destroy have the same signature: swapping two of them would still compile.
const WinVoiceOps kVoiceOps = {
    OpVoiceOpen, OpVoicePlay, OpVoiceStop, OpVoiceClose, OpVoiceDisableLoop,
    OpVoiceSetVolume, OpVoiceDestroy, OpVoiceIsPlaying, OpVoiceSetLoop,
};

// Loop flags and positions beyond rows 0, 2 and 28 belong with the audio data: the speech,
// cutscene and jingle streams play once, the music loops over the whole file (a loop end
// of 0) until the data gives its points. The name of row 31 comes with the audio data.
const WinStreamEntry kStreams[WIN_STREAM_COUNT] = {
    {"sound\\Battle_00.wav", 1, 0, 10456984},  // 0
    {"sound\\Battle_0a.wav", 1, 0, 0},  // 1
    {"sound\\Battle_01.wav", 1, 2928588, 22589396},  // 2
    {"sound\\Battle_01b.wav", 1, 0, 0},  // 3
    {"sound\\Battle_02.wav", 1, 0, 0},  // 4
    {"sound\\Battle_03.wav", 1, 0, 0},  // 5
    {"sound\\Battle_04.wav", 1, 0, 0},  // 6
    {"sound\\Battle_05.wav", 1, 0, 0},  // 7
    {"sound\\Battle_06.wav", 1, 0, 0},  // 8
    {"sound\\Battle_07.wav", 1, 0, 0},  // 9
    {"sound\\Battle_08.wav", 1, 0, 0},  // 10
    {"sound\\Boss_01.wav", 1, 0, 0},  // 11
    {"sound\\Boss_01b.wav", 1, 0, 0},  // 12
    {"sound\\Boss_02.wav", 1, 0, 0},  // 13
    {"sound\\Boss_02b.wav", 1, 0, 0},  // 14
    {"sound\\Boss_03.wav", 1, 0, 0},  // 15
    {"sound\\Boss_03b.wav", 1, 0, 0},  // 16
    {"sound\\Boss_04.wav", 1, 0, 0},  // 17
    {"sound\\Boss_04b.wav", 1, 0, 0},  // 18
    {"sound\\Boss_05.wav", 1, 0, 0},  // 19
    {"sound\\Boss_05b.wav", 1, 0, 0},  // 20
    {"sound\\Boss_06.wav", 1, 0, 0},  // 21
    {"sound\\Boss_06b.wav", 1, 0, 0},  // 22
    {"sound\\Boss_07.wav", 1, 0, 0},  // 23
    {"sound\\Boss_08.wav", 1, 0, 0},  // 24
    {"sound\\Boss_08b.wav", 1, 0, 0},  // 25
    {"sound\\Boss_09.wav", 1, 0, 0},  // 26
    {"sound\\Continue.wav", 1, 0, 0},  // 27
    {"sound\\dummy.wav", 0, 0, 0},  // 28
    {"sound\\Hine_01.wav", 1, 0, 0},  // 29
    {"sound\\Hine_02.wav", 1, 0, 0},  // 30
    {"", 1, 0, 0},  // 31
    {"sound\\Jikushinzou.wav", 1, 0, 0},  // 32
    {"sound\\Kaze_01.wav", 1, 0, 0},  // 33
    {"sound\\Kaze_02.wav", 1, 0, 0},  // 34
    {"sound\\Kaze_03.wav", 1, 0, 0},  // 35
    {"sound\\Kaze_04.wav", 1, 0, 0},  // 36
    {"sound\\Kaze_05.wav", 1, 0, 0},  // 37
    {"sound\\Kaze_06.wav", 1, 0, 0},  // 38
    {"sound\\Vexa.wav", 1, 0, 0},  // 39
    {"sound\\m01_c00.wav", 0, 0, 0},  // 40
    {"sound\\m01_v00.wav", 0, 0, 0},  // 41
    {"sound\\m01_v01.wav", 0, 0, 0},  // 42
    {"sound\\m01_v02.wav", 0, 0, 0},  // 43
    {"sound\\m01_v03.wav", 0, 0, 0},  // 44
    {"sound\\m01_v04.wav", 0, 0, 0},  // 45
    {"sound\\m01_v05.wav", 0, 0, 0},  // 46
    {"sound\\m01_v06.wav", 0, 0, 0},  // 47
    {"sound\\m01_v07.wav", 0, 0, 0},  // 48
    {"sound\\m01_v08.wav", 0, 0, 0},  // 49
    {"sound\\m01_v09.wav", 0, 0, 0},  // 50
    {"sound\\m02_c01.wav", 0, 0, 0},  // 51
    {"sound\\m02_s00.wav", 0, 0, 0},  // 52
    {"sound\\m03_b00.wav", 1, 0, 0},  // 53
    {"sound\\m03_b01.wav", 1, 0, 0},  // 54
    {"sound\\m03_c00.wav", 0, 0, 0},  // 55
    {"sound\\m03_s00.wav", 0, 0, 0},  // 56
    {"sound\\m03_s01.wav", 0, 0, 0},  // 57
    {"sound\\m04_c00.wav", 0, 0, 0},  // 58
    {"sound\\m04_s00.wav", 0, 0, 0},  // 59
    {"sound\\m05_b00.wav", 1, 0, 0},  // 60
    {"sound\\m05_c00.wav", 0, 0, 0},  // 61
    {"sound\\m05_s00.wav", 0, 0, 0},  // 62
    {"sound\\m06_c00.wav", 0, 0, 0},  // 63
    {"sound\\m07_b00.wav", 1, 0, 0},  // 64
    {"sound\\m07_s00.wav", 0, 0, 0},  // 65
    {"sound\\m08_c00.wav", 0, 0, 0},  // 66
    {"sound\\m09_b00.wav", 1, 0, 0},  // 67
    {"sound\\m09_b01.wav", 1, 0, 0},  // 68
    {"sound\\m09_c00.wav", 0, 0, 0},  // 69
    {"sound\\m10_c00.wav", 0, 0, 0},  // 70
    {"sound\\m10_s00.wav", 0, 0, 0},  // 71
    {"sound\\m11_b00.wav", 1, 0, 0},  // 72
    {"sound\\m11_b01.wav", 1, 0, 0},  // 73
    {"sound\\m11_c00.wav", 0, 0, 0},  // 74
    {"sound\\m11_s00.wav", 0, 0, 0},  // 75
    {"sound\\m12_b00.wav", 1, 0, 0},  // 76
    {"sound\\m12_b01.wav", 1, 0, 0},  // 77
    {"sound\\m12_b02.wav", 1, 0, 0},  // 78
    {"sound\\m12_c00.wav", 0, 0, 0},  // 79
    {"sound\\m12_s00.wav", 0, 0, 0},  // 80
    {"sound\\m13_b00.wav", 1, 0, 0},  // 81
    {"sound\\m13_s00.wav", 1, 0, 0},  // 82
    {"sound\\m14_s01.wav", 1, 0, 0},  // 83
    {"sound\\m15_c00.wav", 0, 0, 0},  // 84
    {"sound\\m15_s00.wav", 1, 0, 0},  // 85
    {"sound\\m16_b00.wav", 1, 0, 0},  // 86
    {"sound\\m16_c00.wav", 0, 0, 0},  // 87
    {"sound\\m16_s00.wav", 1, 0, 0},  // 88
    {"sound\\m17_b00.wav", 1, 0, 0},  // 89
    {"sound\\m17_c00.wav", 0, 0, 0},  // 90
    {"sound\\m17_s00.wav", 1, 0, 0},  // 91
    {"sound\\m18_c00.wav", 0, 0, 0},  // 92
    {"sound\\m18_s00.wav", 1, 0, 0},  // 93
    {"sound\\m19_b00.wav", 1, 0, 0},  // 94
    {"sound\\m19_b01.wav", 1, 0, 0},  // 95
    {"sound\\m19_s00.wav", 1, 0, 0},  // 96
    {"sound\\m20_b00.wav", 1, 0, 0},  // 97
    {"sound\\m20_c00.wav", 0, 0, 0},  // 98
    {"sound\\m20_s00.wav", 1, 0, 0},  // 99
    {"sound\\m99_c00.wav", 0, 0, 0},  // 100
    {"sound\\m99_c01.wav", 0, 0, 0},  // 101
    {"sound\\m99_c03.wav", 0, 0, 0},  // 102
    {"sound\\M_clear.wav", 0, 0, 0},  // 103
    {"sound\\m_demo_02_001.wav", 0, 0, 0},  // 104
    {"sound\\m_demo_04_004.wav", 0, 0, 0},  // 105
    {"sound\\m_demo_04_004v.wav", 0, 0, 0},  // 106
    {"sound\\m_demo_04_014.wav", 0, 0, 0},  // 107
    {"sound\\m_demo_06_007.wav", 0, 0, 0},  // 108
    {"sound\\m_demo_06_011.wav", 0, 0, 0},  // 109
    {"sound\\m_demo_06_012.wav", 0, 0, 0},  // 110
    {"sound\\m_demo_09_003.wav", 0, 0, 0},  // 111
    {"sound\\m_demo_09_003v.wav", 0, 0, 0},  // 112
    {"sound\\m_demo_10_002.wav", 0, 0, 0},  // 113
    {"sound\\m_demo_10_002v.wav", 0, 0, 0},  // 114
    {"sound\\m_demo_10_004.wav", 0, 0, 0},  // 115
    {"sound\\m_demo_10_005.wav", 0, 0, 0},  // 116
    {"sound\\m_demo_12_004.wav", 0, 0, 0},  // 117
    {"sound\\m_demo_12_005.wav", 0, 0, 0},  // 118
    {"sound\\m_demo_15_001.wav", 0, 0, 0},  // 119
    {"sound\\m_demo_15_001v.wav", 0, 0, 0},  // 120
    {"sound\\m_demo_19_001.wav", 0, 0, 0},  // 121
    {"sound\\m_demo_19_016.wav", 0, 0, 0},  // 122
    {"sound\\M_start2.wav", 0, 0, 0},  // 123
    {"sound\\M_start.wav", 0, 0, 0},  // 124
    {"sound\\Maguma.wav", 1, 0, 0},  // 125
    {"sound\\Mizu_01.wav", 1, 0, 0},  // 126
    {"sound\\Mizu_02.wav", 1, 0, 0},  // 127
    {"sound\\Rizivez.wav", 1, 0, 0},  // 128
    {"sound\\Option.wav", 1, 0, 0},  // 129
    {"sound\\Result.wav", 1, 0, 0},  // 130
    {"sound\\Room_01.wav", 1, 0, 0},  // 131
    {"sound\\Sm_clear.wav", 0, 0, 0},  // 132
    {"sound\\Sm_failure.wav", 0, 0, 0},  // 133
    {"sound\\Staffroll.wav", 1, 0, 0},  // 134
    {"sound\\Stage_01.wav", 1, 0, 0},  // 135
    {"sound\\Stage_02.wav", 1, 0, 0},  // 136
    {"sound\\Stage_02b.wav", 1, 0, 0},  // 137
    {"sound\\Stage_03.wav", 1, 0, 0},  // 138
    {"sound\\Stage_04.wav", 1, 0, 0},  // 139
    {"sound\\Stage_04b.wav", 1, 0, 0},  // 140
    {"sound\\Stage_05.wav", 1, 0, 0},  // 141
    {"sound\\Stage_05b.wav", 1, 0, 0},  // 142
    {"sound\\Stage_06.wav", 1, 0, 0},  // 143
    {"sound\\Stage_07.wav", 1, 0, 0},  // 144
    {"sound\\Stage_08.wav", 1, 0, 0},  // 145
    {"sound\\Stage_09.wav", 1, 0, 0},  // 146
    {"sound\\T_boss.wav", 1, 0, 0},  // 147
    {"sound\\T_bossb.wav", 1, 0, 0},  // 148
    {"sound\\Torocco.wav", 1, 0, 0},  // 149
    {"sound\\Kesrel_01.wav", 1, 0, 0},  // 150
    {"sound\\Kesrel_02.wav", 1, 0, 0},  // 151
    {"sound\\Kesrel_03.wav", 1, 0, 0},  // 152
    {"sound\\ZZZ.wav", 1, 0, 0},  // 153
    {"", 0, 0, 0},  // 154
};

// An empty slot is null: before the driver is loaded, after its release, or when a voice could not
// be made. The first two slots serve the stream rows.
WinVoice* gVoices[WIN_VOICE_MAX] = {};
// A nonzero "opened" implies a voice in the same row of gVoices. The play, stop, close and volume
// functions rely on this and use the voice without a null test.
WinVoiceRecord gRecords[WIN_VOICE_ROWS] = {{0.0f, 0, 0, 0.0f, 0.0f, 1.0f}, {0.0f, 0, 0, 0.0f, 0.0f, 1.0f}};
// Last stream number asked for in each row, kept even when its file did not open. It starts at 0,
// which is also a real stream number, so 0 does not mean "none".
int gCurrentStream[WIN_VOICE_ROWS] = {};

// The limit is the number of stream rows, not of voices, so indices 2 and 3 are refused here
// although WinGetVoice accepts them.
bool ValidRow(int row) { return row >= 0 && row < WIN_VOICE_ROWS; }

}  // namespace

WinVoice* WinCreateVox() {
  host::StreamVoice* stream = host::StreamVoiceCreate();
  if (stream == nullptr) {
    return nullptr;
  }
  // The caller owns the result and gives it back through ops->destroy, which frees the stream as
  // well as the wrapper.
  auto* voice = new DriverVoice{{&kVoiceOps}, stream};
  return &voice->base;
}

void WinStreamDriverLoad() {
  for (WinVoice*& voice : gVoices) {
    // Only empty slots are filled: a second call keeps the voices in use and tries again for those
    // that could not be made.
    if (voice == nullptr) {
      voice = WinCreateVox();
    }
  }
}

void WinStreamDriverRelease() {
  // The voices are closed in a first pass and destroyed in a second, so none is destroyed while
  // another is still open.
  for (WinVoice* voice : gVoices) {
    if (voice != nullptr) {
      voice->ops->close(voice);
    }
  }
  for (WinVoice*& voice : gVoices) {
    if (voice != nullptr) {
      voice->ops->destroy(voice);
      voice = nullptr;
    }
  }
  // Marks the rows closed now that their voices are gone; otherwise the next WinVoicePlay would
  // call through a null pointer. The volume stays and applies again after a reload.
  for (WinVoiceRecord& record : gRecords) {
    record.opened = 0.0f;
    record.playing = 0;
  }
}

// The voice still belongs to the driver table, and the pointer must not be used after
// WinStreamDriverRelease.
WinVoice* WinGetVoice(int index) { return index >= 0 && index < WIN_VOICE_MAX ? gVoices[index] : nullptr; }

// A voice that could not be made behaves as one whose file never opens.
bool WinVoiceOpen(int row, const char* name) {
  if (!ValidRow(row)) {
    return false;
  }
  WinVoiceRecord& record = gRecords[row];
  WinVoice* voice = gVoices[row];
  record.playing = 0;
  if (voice != nullptr) {
    voice->ops->stop(voice);
  }
  // Both waits run even without a voice, so an open on a valid row takes at least 200 ms whether
  // it succeeds or not.
  host::SleepMilliseconds(100);
  if (voice != nullptr) {
    voice->ops->close(voice);
  }
  host::SleepMilliseconds(100);
  // Cleared before the returns below, so any failure from here on leaves the row closed and a
  // later WinVoicePlay does nothing.
  record.opened = 0.0f;
  if (voice == nullptr || name == nullptr) {
    return false;
  }
  // The program folder, then the name with its last three characters made "bin".
  char folder[512];
  if (host::GetProgramFolder(folder, sizeof folder) == 0) {
    return false;
  }
  char path[512];
  // Folder and name are joined without a separator, so the folder text has to end with one.
  const int length = std::snprintf(path, sizeof path, "%s%s", folder, name);
  // snprintf returns the length the full text needs, so a value of 512 or more means the path was
  // cut off. A name under three characters is refused because the new ending would overwrite the
  // end of the folder.
  if (length < 3 || length >= static_cast<int>(sizeof path) || std::strlen(name) < 3) {
    return false;
  }
  // Three characters replace three, so the length and the terminator stay: "sound\Battle_00.wav"
  // is opened as "sound\Battle_00.bin".
  std::memcpy(path + length - 3, "bin", 3);
  const bool opened = voice->ops->open(voice, path);
  if (opened) {
    record.opened = 1.0f;
  }
  return opened;
}

void WinVoicePlay(int row, bool loop, int startMs, int endMs) {
  if (!ValidRow(row) || gRecords[row].opened == 0.0f) {
    return;
  }
  WinVoiceRecord& record = gRecords[row];
  WinVoice* voice = gVoices[row];
  // Either branch states the loop setting, so a play never relies on what an earlier one left in
  // the voice.
  if (loop) {
    voice->ops->setLoop(voice, -1, static_cast<float>(startMs), static_cast<float>(endMs));
  } else {
    voice->ops->disableLoop(voice, 0);
  }
  // A volume set while the row was closed exists only in the record; this is where it reaches the
  // voice.
  voice->ops->setVolume(voice, record.volume);
  voice->ops->play(voice);
  // Means "started and not stopped since". Nothing here clears it when the sound runs out, so
  // WinVoiceIsPlaying asks the voice instead.
  record.playing = 1;
  record.loop = loop ? 1 : 0;
  record.loopStart = static_cast<float>(startMs);
  record.loopEnd = static_cast<float>(endMs);
}

// The row stays open, so WinVoicePlay is accepted again without another open.
void WinVoiceStop(int row) {
  if (!ValidRow(row) || gRecords[row].playing == 0) {
    return;  // not played since its last stop: nothing to stop or wait for
  }
  gRecords[row].playing = 0;
  if (gRecords[row].opened != 0.0f) {
    gVoices[row]->ops->stop(gVoices[row]);
    host::SleepMilliseconds(10);
  }
}

void WinVoiceClose(int row) {
  if (!ValidRow(row)) {
    return;
  }
  gRecords[row].playing = 0;
  // Tests "opened" rather than "playing", so a stream that was stopped, or never started, is
  // closed too.
  if (gRecords[row].opened != 0.0f) {
    gRecords[row].opened = 0.0f;
    gVoices[row]->ops->close(gVoices[row]);
    host::SleepMilliseconds(10);
  }
}

// Expects 0.0 to 1.0 and does not clamp; WinStreamSetVolume keeps its own callers within that
// range.
void WinVoiceSetVolume(int row, float volume) {
  if (!ValidRow(row)) {
    return;
  }
  gRecords[row].volume = volume;
  if (gRecords[row].opened != 0.0f) {
    gVoices[row]->ops->setVolume(gVoices[row], volume);
  }
}

bool WinVoiceIsPlaying(int row) {
  // The null test is needed here because this call does not depend on the row being open.
  if (!ValidRow(row) || gVoices[row] == nullptr) {
    return false;
  }
  return gVoices[row]->ops->isPlaying(gVoices[row]) != 0;
}

// Points at the live record, whose values change with later calls on the row.
const WinVoiceRecord* WinVoiceGetRecord(int row) { return ValidRow(row) ? &gRecords[row] : nullptr; }

// True says only that the row is valid. Whether the file opened shows in the "opened" field of
// WinVoiceGetRecord.
bool WinStreamOpen(int row, int stream) {
  if (!ValidRow(row)) {
    return false;
  }
  // A number outside the table, such as -1 or 200, becomes 154 instead of being refused, so the
  // row's previous stream is still stopped and closed.
  if (stream > WIN_STREAM_LAST || stream < 0) {
    stream = WIN_STREAM_LAST;
  }
  gCurrentStream[row] = stream;
  WinVoiceOpen(row, kStreams[stream].name);
  return true;
}

void WinStreamPlay(int row, int) {
  if (!ValidRow(row)) {
    return;
  }
  // The loop data comes from the last WinStreamOpen. After a direct WinVoiceOpen on the row, it
  // would still be that of the earlier stream number.
  const WinStreamEntry& entry = kStreams[gCurrentStream[row]];
  // One frame (16.667 ms) before the stated end.
  const int startMs = static_cast<int>(entry.loopStart / 192.0);
  // Computed in floating point, so an end of 0 does not wrap as unsigned: it gives -16.667 and is
  // passed on as -16.
  const int endMs = static_cast<int>(entry.loopEnd / 192.0 - 16.667);
  WinVoicePlay(row, entry.loop != 0, startMs, endMs);
}

void WinStreamStop(int row) { WinVoiceStop(row); }

void WinStreamSetVolume(int row, int volume) {
  if (volume < -1000) {
    volume = -1000;
  }
  if (volume > 0) {
    volume = 0;
  }
  // A linear scale, not decibels: -1,000 gives 0.0, -250 gives 0.75 and 0 gives 1.0.
  WinVoiceSetVolume(row, static_cast<float>((volume + 1000) * 0.001));
}

bool WinStreamIsPlaying(int row) { return WinVoiceIsPlaying(row); }

// Unlike WinStreamOpen, a number outside the table gives null, not the last entry.
const WinStreamEntry* WinStreamGetEntry(int stream) {
  return stream >= 0 && stream < WIN_STREAM_COUNT ? &kStreams[stream] : nullptr;
}

// Gives the number after WinStreamOpen's correction, so 154 for one outside the table; an invalid
// row gives 0.
int WinStreamGetCurrent(int row) { return ValidRow(row) ? gCurrentStream[row] : 0; }
