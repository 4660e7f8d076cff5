#pragma once
// The sound-effect device and the store of decoded sound-effect samples.
//
// Each bank's samples (4-bit console ADPCM) are decoded once into 16-bit buffers; a play
// starts a duplicate of the sample's buffer, so one effect can sound several times at once.
#include <cstddef>
#include <cstdint>

struct MseVoiceRequest;

inline constexpr int WIN_SE_BANK_MAX = 9;
inline constexpr int WIN_SE_ENTRY_MAX = 512;
inline constexpr int WIN_SE_COPY_MAX = 48;

// Opens the output device once; a second call returns false.
bool WinSoundInit();
// Closes the device; nothing when it is not open.
void WinSoundRelease();

// Decodes ADPCM blocks from `in` (inBytes long) into `out` (outBytes of room) until the
// sample's end; returns the bytes written, or -1 for a block with a predictor above 4.
int WinDecodeAdpcm(int16_t* out, size_t outBytes, const uint8_t* in, size_t inBytes);

// Decodes every sample that the bank header's "Vagi" chunk describes into playable buffers.
// Without `append` the bank is emptied first. The header's "Head" sizes bound every read:
// the header must hold its stated total size and the sample data its stated size. Returns
// the bank's entry count, or -1 when the bank number or the description is refused.
int WinUploadSeBank(int bank, const void* sampleData, const void* bankHeader, bool append);

void WinSeSetBank(int bank);
void WinSeSetIndex(int entry);
void WinSeSetMasterVolume(int volume);
// Plays the chosen sample with the request's volume, pan and per-frame instance limit.
void WinSePlay(const MseVoiceRequest* request);
// Releases every buffer of every bank and the decode buffer.
void WinSeReleaseAll();

// The hundredths of a decibel that WinSePlay gives the device for a volume (0..127, scaled
// by the master volume) and a pan (0..127, 64 the centre).
int WinSeVolumeToDb(int volume, int master);
int WinSePanToDb(int pan);

// Read-outs of the store for the engine and for checks.
int WinSeGetBankCount(int bank);
int WinSeGetPlayingCopies(int bank, int entry);

// The frame number the instance limit compares; the platform frame counter by default.
// Test seam: a test may install its own source (null restores the default).
using WinFrameSource = uint32_t (*)();
void WinSeSetFrameSource(WinFrameSource source);
