#pragma once
// Movie decoding: an ".mpg" file (MPEG-1/2 system stream, or any container the decoder knows)
// decoded on its own thread. The thread only decodes: finished pictures wait in a small queue
// for the game thread, which takes each one when its time on the movie clock has come; the
// sound goes into the movie audio stream (host/MovieAudio.h) as 44,100 Hz stereo.
//
// Pictures are 32-bit X8R8G8B8 (in memory: blue, green, red, 0xFF), rows top to bottom, at the
// movie's own size.
#include <cstdint>

namespace host {

class MovieDecoder;

struct MovieFrame {
  const uint32_t* pixels;  // width x height, valid until MovieDecoderReleaseFrame
  uint32_t width;
  uint32_t height;
  uint32_t timeMs;  // on the movie clock; the first picture is at 0
};

// Opens the file and its first video stream (and its first audio stream, when there is one)
// and starts decoding, with the movie clock stopped. Null when the file is missing, is not a
// movie, has no decodable video, or its picture is larger than maxWidth x maxHeight.
MovieDecoder* MovieDecoderOpen(const char* path, uint32_t maxWidth, uint32_t maxHeight);
// Stops the thread and frees everything; the audio stream is closed.
void MovieDecoderClose(MovieDecoder* movie);

uint32_t MovieDecoderWidth(const MovieDecoder* movie);
uint32_t MovieDecoderHeight(const MovieDecoder* movie);
bool MovieDecoderHasAudio(const MovieDecoder* movie);

// Runs or holds the movie clock and the sound.
void MovieDecoderRun(MovieDecoder* movie, bool run);
bool MovieDecoderIsRunning(const MovieDecoder* movie);

// True once the first picture is waiting, or decoding ended without one.
bool MovieDecoderIsReady(const MovieDecoder* movie);
// Waits until MovieDecoderIsReady, for at most `milliseconds` of real time (not the movie clock);
// returns whether it is ready.
bool MovieDecoderWaitReady(const MovieDecoder* movie, uint32_t milliseconds);
// The picture to show now: the newest one whose time has come (older due ones are dropped, so a
// late game thread catches up rather than runs behind). When the clock has come to a picture the
// decoder has not finished yet, waits for it (at most a quarter of a second of real time), so a
// decoder that falls behind slows the frames it drives rather than letting the movie clock run past
// pictures not yet made. False while the clock is held or none is due yet.
bool MovieDecoderTakeFrame(MovieDecoder* movie, MovieFrame* frame);
// Gives the taken picture's memory back to the decoder.
void MovieDecoderReleaseFrame(MovieDecoder* movie);
// True when decoding has ended, every picture was taken or dropped and the last one's time
// is over. Once the last picture made is over, waits for the decoder (as long as a late picture
// is waited for) to say whether it has ended or has another.
bool MovieDecoderIsFinished(const MovieDecoder* movie);
// Pictures decoded and dropped as late so far.
uint32_t MovieDecoderDroppedFrames(const MovieDecoder* movie);
// Pictures decoded and waiting (the taken one among them), at most three: with three the decoder
// waits for room.
uint32_t MovieDecoderQueuedPictures(const MovieDecoder* movie);

// Test seam: every decoder thread sleeps this long (real time) before it queues each picture, as
// a starved thread would; 0 (the default) for none.
void MovieDecoderSetPictureDelayForTest(uint32_t milliseconds);
// Test seam: how long, in real time, taking a due picture (and the end's check) waits for a decoder
// behind the clock, in place of a quarter of a second; 0 restores that.
void MovieDecoderSetLatePictureWaitForTest(uint32_t milliseconds);

}  // namespace host
