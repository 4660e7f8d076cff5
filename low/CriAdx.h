#pragma once
// Stream audio: the two stream handles and the game's wrapper with two channels, each with
// four volume faders multiplied into the channel volume every frame.
#include <cstdint>

// A stream handle: byte 0 handle number (1 or 2; voice row = number - 1), byte 1 state,
// byte 2 hold flag; the rest is zero.
struct AdxtRecord {
  uint8_t number;
  uint8_t state;
  uint8_t hold;
  uint8_t reserved[13];
};
using AdxtHandle = AdxtRecord*;

inline constexpr int ADXT_STATE_STOPPED = 0;
inline constexpr int ADXT_STATE_PLAYING = 3;
inline constexpr int ADXT_STATE_HELD = 4;   // opened, waiting for AdxtSetHold (0)

AdxtHandle AdxtCreate(int unused, void* work, int workSize);
void AdxtStart(AdxtHandle handle, int unused, int stream);
void AdxtStop(AdxtHandle handle);
void AdxtSetVolume(AdxtHandle handle, int volume);
void AdxtSetHold(AdxtHandle handle, int hold);
int AdxtGetState(AdxtHandle handle);
bool AdxtIsActive(AdxtHandle handle);
void AdxtPause(AdxtHandle handle, bool pause);
bool AdxtIsEnded(AdxtHandle handle);
void AdxtRestart(AdxtHandle handle);
void AdxtSetOutputMode(int mode);
int AdxtGetOutputMode();
// Forgets both handles, as at start-up (for tests that build the wrapper again).
void AdxtResetHandles();

class CCriAdxFader {
 public:
  enum { MODE_NONE = 0, MODE_FADE_IN = 1, MODE_FADE_TO = 2 };

  void FadeTo(int frames, int target);
  void FadeIn(int frames, bool fromZero);
  void Reset();
  void Step();
  void SetCurrent(int value) { mCurrent = value; }
  int GetCurrent() const { return mCurrent; }
  int GetMode() const { return mMode; }
  // No fade is running.
  bool IsDone() const { return mLeft < 1; }

 private:
  int mMode = MODE_NONE;
  int mTotal = 0;
  int mLeft = 0;
  int mFrom = 0;
  int mTo = 0;
  int mCurrent = 100;   // percent
};

class CCriAdxStream {
 public:
  static constexpr int WORK_SIZE = 197092;
  static constexpr int FADER_COUNT = 4;

  CCriAdxStream();

  bool CreateHandle();
  void Play(int stream, int flags);   // flags bit 1: hold; bit 2: restart the opened stream
  void Stop();
  void SetHold(int hold);
  void SetPauseMode(int mode);
  bool IsBusy() const;
  void Reset();
  int GetPlayState() const;   // 0 not playing, 1 playing, 2 ended
  void SetVolume(int volume);   // 0..127
  void Update();

  CCriAdxFader& GetFader(int index) { return mFaders[index]; }
  AdxtHandle GetHandle() const { return mHandle; }
  int GetStreamNo() const { return mStreamNo; }
  // Status words: last service result, handle state, busy, ended, last volume sent, spare.
  int GetStatus(int index) const { return mStatus[index]; }

 private:
  uint8_t mWork[WORK_SIZE];   // handed to the handle layer, which does not use it
  AdxtHandle mHandle = nullptr;
  int mStreamNo = 0;
  // No volume sent yet: the first one always goes to the voice, which starts at full volume.
  static constexpr int NO_VOLUME_SENT = -1;
  int mStatus[6] = {0, 0, 0, 0, NO_VOLUME_SENT, 0};
  CCriAdxFader mFaders[FADER_COUNT];
};

class CCriAdx {
 public:
  static constexpr int STREAM_COUNT = 2;

  void Init();
  void Update();
  void ResetAll();
  void StopAll();
  void PauseAll(int mode);
  void SetOutputMode(int mode);
  int GetOutputMode() const { return mOutputMode; }

  CCriAdxStream& GetStream(int index) { return mStream[index]; }

 private:
  int mOutputMode = 0;
  CCriAdxStream mStream[STREAM_COUNT];
};

extern CCriAdx gCriAdx;
