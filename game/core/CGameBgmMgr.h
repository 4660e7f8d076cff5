#pragma once
// The music manager of a mission: commands for the two stream channels (channel 0 the room
// music and jingles, channel 1 a second layer) - play, stop, pause, fades, switches with a
// cross-fade and four battle modes that follow the room's fights by themselves - and the
// per-frame step that carries them out.
#include <cstdint>

constexpr int BGM_CHANNEL_COUNT = 2;
constexpr int BGM_TRACK_COUNT = 87;
// The stream fader the manager's own fades use.
constexpr int BGM_MUSIC_FADER = 2;

enum : int32_t {
  BGM_STATE_STOPPED = 0,
  BGM_STATE_PAUSED = 1,
  BGM_STATE_FADE_OUT = 2,   // then acting on the command
  BGM_STATE_PLAYING = 3,
  BGM_STATE_FADE_IN = 4,    // then playing
  BGM_STATE_BATTLE_SLOW = 5,
  BGM_STATE_BATTLE_QUICK = 6,
  BGM_STATE_CALM_SLOW = 8,
  BGM_STATE_CALM_QUICK = 9,
};

// The stream number of a track 0..86; -1 for any other track.
int BgmTrackStream(int track);

class CGameBgmMgr {
 public:
  struct Channels {
    int32_t command[BGM_CHANNEL_COUNT];
    int32_t state[BGM_CHANNEL_COUNT];
    int32_t subState[BGM_CHANNEL_COUNT];
    int32_t current[BGM_CHANNEL_COUNT];    // -1 none
    int32_t requested[BGM_CHANNEL_COUNT];  // -1 none
  };

  void Init();
  void Term();
  // For each channel whose command is not 0: the track (character type 3 hears its own
  // versions of a few) and the command; then the command's immediate action. True.
  bool Command(int track0, int track1, int command0, int command1);
  void PlayShopMusic();
  void PlayJingle(int track);
  void PlayItemJingle(int track);
  bool IsJinglePlaying();
  void Restore();
  void PlayContinueBgm();
  // Fades, switches and the battle modes; nothing outside a room.
  void Update();

  const Channels& GetChannels() const { return mNow; }

 private:
  void Immediate(int channel);
  void UpdateChannel(int channel, bool battle);
  void UpdateBattle(int channel, bool battle, bool quick);
  void UpdateCalm(int channel, bool battle, bool quick);
  void StartCalm(int channel, bool quick);
  void Play(int channel);
  void Save();

  Channels mNow{};
  Channels mSaved{};
};
