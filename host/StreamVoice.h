#pragma once
// The streaming sound driver: voices that play music and speech files from disk.
//
// A voice reads RIFF WAVE PCM 16-bit files (mono or stereo, any rate) and raw 48 kHz
// 16-bit stereo files (anything that is not a RIFF WAVE file) in chunks into a short ring
// that the audio mixer drains; a feeder thread keeps the rings topped up. Loops jump from
// the loop end back to the loop start on the exact sample. Stop keeps the position, so a
// stop followed by play resumes; play after the end starts again from the beginning.
#include <cstdint>

namespace host {

struct StreamVoice;

StreamVoice* StreamVoiceCreate();
void StreamVoiceDestroy(StreamVoice* voice);
// Opens a file; backslashes in the path are folder separators. False when the file cannot
// be read or is a RIFF WAVE file of a form not played here.
bool StreamVoiceOpen(StreamVoice* voice, const char* path);
void StreamVoiceClose(StreamVoice* voice);
void StreamVoicePlay(StreamVoice* voice);
void StreamVoiceStop(StreamVoice* voice);
// count -1 loops forever, n loops n times; positions in milliseconds of the file. An end
// at or before the start, or past the file's end, means the file's end.
void StreamVoiceSetLoop(StreamVoice* voice, int count, float startMs, float endMs);
void StreamVoiceDisableLoop(StreamVoice* voice);
void StreamVoiceSetVolume(StreamVoice* voice, float volume);   // linear 0..1
bool StreamVoiceIsPlaying(StreamVoice* voice);

// Tops up every playing voice's ring now (the feeder thread calls it every 10 ms).
void StreamVoiceService();

}  // namespace host
