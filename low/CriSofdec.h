#pragma once
// The movie player wrapper: the console movie middleware's interface (open a movie of the movie
// table, start, stop, poll for the end, volume in 128 steps) on the platform movie playback.
#include <cstdint>

// An entry of the game's movie table. The wrapper reads only the file name; the scenes pass
// the width and height to Update.
struct MovieTableEntry {
  int32_t number;
  const char* fileName;  // a ".sfd" name
  int16_t value0;
  uint16_t width;
  uint16_t height;
  int16_t value1;
  int32_t value2;
  int32_t value3;
};

class CCriSofdec {
 public:
  static constexpr int32_t kVolumeSteps = 128;

  // Video mode 0, 1 or 2; resets the player.
  void Init(int mode);
  void Reset();
  // Closes an open movie, then opens and starts loading entry `index` of `table`. False only
  // for a missing table or a negative index.
  bool Open(const MovieTableEntry* table, int index, int unused0 = 0, int unused1 = 0);
  void Close();
  // Flag value 2: the player's playing flag stays clear (the platform movie runs regardless).
  void Start(uint32_t flags, int unused = 0);
  void Stop();
  // Volume index 0..maximum (at most 127).
  void SetVolume(int32_t index);
  void SetMaxVolume(int32_t maximum);
  void SetFrameCount(int32_t value);
  // True unless the platform movie is playing.
  bool IsEnd() const;
  uint8_t IsUpdated() const;
  int32_t GetState() const;
  // Placement on the console screen, kept for the asking; the platform movie fills the screen
  // by its own rule.
  void Update(int x, int y, int width, int height);
  // The per-frame service of the system core.
  void Tick();

  bool IsOpen() const { return open_ != 0; }
  uint8_t IsPlaying() const { return playing_; }
  int32_t GetVolume() const { return volume_; }
  int32_t GetMaxVolume() const { return maxVolume_; }
  int32_t GetIndex() const { return index_; }
  uint32_t GetFramesSinceStart() const { return framesSinceStart_; }
  // The last placement: x, y, width, height.
  const int32_t* GetPlacement() const { return placement_; }

 private:
  uint8_t open_ = 0;
  uint8_t playing_ = 0;
  uint8_t updated_ = 0;
  const MovieTableEntry* entry_ = nullptr;
  int32_t index_ = 0;
  int32_t frameCount_ = 0;  // kept for the console interface; nothing reads it
  int32_t maxVolume_ = kVolumeSteps - 1;
  int32_t volume_ = 0;
  uint32_t framesSinceStart_ = 0;
  int32_t state_ = 0;  // copy of MovieGetState
  int32_t placement_[4] = {};
};

// The one movie player of the game.
extern CCriSofdec gCriSofdec;

// The attenuation of each volume index, in tenths of a decibel.
extern const int16_t kCriSofdecVolumeTable[CCriSofdec::kVolumeSteps];
