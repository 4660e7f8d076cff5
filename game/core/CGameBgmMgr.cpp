/*
 * Plays background music on two stream channels, each following a numbered command. Command
 * records the wanted track and command, and Immediate does what can be done at once; work that
 * must wait for a fade, or that follows fighting, is left in the channel's state for Update to
 * finish. Update therefore has to run regularly, or a track change stops after its fade-out. The
 * live state sits in mNow, and mSaved holds one copy of it, so that shop music and jingles can
 * interrupt and Restore can bring the earlier music back.
 */
#include "game/core/CGameBgmMgr.h"

#include "game/core/CAppli.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* kSource = "game/CGameBgmMgr";

// Indexed by track number; the value is the stream to play. The two numberings differ (track 29 is
// stream 32), so tracks and streams must not be mixed.
constexpr int kTrackStreams[BGM_TRACK_COUNT] = {
    0,   2,   4,   5,   6,   7,   8,   9,   10,  11,  13,  15,  17,  19,  21,  23,  24,  26,  147, 128, 12,  14,
    16,  18,  20,  22,  25,  148, 3,   32,  103, 124, 123, 134, 27,  130, 135, 136, 137, 138, 139, 140, 141, 142,
    143, 144, 145, 131, 33,  34,  35,  36,  37,  38,  126, 127, 125, 149, 150, 151, 152, 29,  30,  39,  104, 105,
    107, 108, 109, 110, 111, 113, 115, 116, 117, 118, 119, 121, 122, 132, 133, 106, 112, 114, 120, 146, 31,
};

// Character type 3 hears its own versions of these tracks.
struct Substitution {
  int from;
  int to;
};
// No replacement track is itself replaced (5..8 and 81..84 are not in the left column). Restore
// depends on that: it sends already replaced tracks through Command a second time, and they must
// come out unchanged.
constexpr Substitution kCharacter3Tracks[] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {65, 81}, {70, 82}, {71, 83}, {76, 84}};

// The fader of the event jingles (the manager's own fades use BGM_MUSIC_FADER).
constexpr int kEventFader = 1;

constexpr int kSlowFade = 180;
constexpr int kSwitchFade = 45;

// Play states of a stream channel.
enum : int { PLAY_STOPPED = 0, PLAY_PLAYING = 1, PLAY_HELD = 2 };

int Substitute(int track) {
  if (gSystemData.GetU8(SYSTEM_DATA_CHARACTER) != 3) return track;
  for (const Substitution& s : kCharacter3Tracks) {
    if (s.from == track) return s.to;
  }
  return track;
}

CCriAdxStream& Stream(int channel) { return gCriAdx.GetStream(channel); }
CCriAdxFader& Fader(int channel) { return Stream(channel).GetFader(BGM_MUSIC_FADER); }
void FadeIn(int channel, int frames, bool fromZero) { Fader(channel).FadeIn(frames, fromZero); }
// Lowers the level only; the stream is not stopped, so its play state can still be playing after
// the fade.
void FadeOut(int channel, int frames) { Fader(channel).FadeTo(frames, 0); }
void Unpause(int channel) { Stream(channel).SetPauseMode(0); }
int PlayState(int channel) { return Stream(channel).GetPlayState(); }

}  // namespace

int BgmTrackStream(int track) { return track >= 0 && track < BGM_TRACK_COUNT ? kTrackStreams[track] : -1; }

void CGameBgmMgr::Init() {
  gCriAdx.ResetAll();
  mNow = Channels{};
  for (int c = 0; c < BGM_CHANNEL_COUNT; ++c) {
    // -1 stands for no track, since 0 is a valid one.
    mNow.current[c] = -1;
    mNow.requested[c] = -1;
  }
  // Gives Restore defined values even if nothing was saved yet.
  mSaved = mNow;
}

void CGameBgmMgr::Term() { gCriAdx.StopAll(); }

void CGameBgmMgr::Play(int channel) {
  // `current` changes only here, at the moment a stream is really started. Until then it differs
  // from `requested`, which is how the other methods see that a switch is pending.
  mNow.current[channel] = mNow.requested[channel];
  const int stream = BgmTrackStream(mNow.current[channel]);
  if (stream < 0) {
    // No such track: the channel plays nothing.
    mNow.current[channel] = -1;
    Stream(channel).Stop();
    return;
  }
  Stream(channel).Play(stream, 0);
}

bool CGameBgmMgr::Command(int track0, int track1, int command0, int command1) {
  const int tracks[BGM_CHANNEL_COUNT] = {track0, track1};
  const int commands[BGM_CHANNEL_COUNT] = {command0, command1};
  for (int c = 0; c < BGM_CHANNEL_COUNT; ++c) {
    // Command 0 leaves the channel wholly alone, including its requested track, so one channel can
    // be steered without disturbing the other.
    if (commands[c] == 0) continue;
    // Stored before Immediate runs, because that compares it with the current track.
    mNow.requested[c] = Substitute(tracks[c]);
    mNow.command[c] = commands[c];
    Immediate(c);
  }
  return true;
}

// Commands 1 to 6 act on whatever the channel holds, 7 and 8 restart it, 9 to 11 switch tracks
// according to the play state, and 12 to 16 tie the music to battle.
void CGameBgmMgr::Immediate(int c) {
  int32_t& state = mNow.state[c];
  const bool sameTrack = mNow.current[c] == mNow.requested[c];
  // Read once before the switch, so the branches judge the channel as it was before this command.
  const int playState = PlayState(c);
  switch (mNow.command[c]) {
    case 1: state = BGM_STATE_STOPPED; Stream(c).Stop(); break;
    case 2: state = BGM_STATE_PAUSED; Stream(c).SetPauseMode(1); break;
    case 3: state = BGM_STATE_FADE_OUT; FadeOut(c, kSlowFade); break;
    case 4: state = BGM_STATE_FADE_OUT; FadeOut(c, 5); break;
    // Fades to level 50 and not to 0, so the music stays on at a reduced level. Like commands 3
    // and 4 it has no follow-up: the channel rests in the fade-out state until the next command.
    case 5: state = BGM_STATE_FADE_OUT; Fader(c).FadeTo(kSlowFade, 50); break;
    case 6: state = BGM_STATE_FADE_IN; FadeIn(c, kSlowFade, false); break;
    case 7:
    case 8:
      // Always restarts.
      state = BGM_STATE_PLAYING;
      Play(c);
      FadeIn(c, mNow.command[c] == 7 ? 1 : kSlowFade, false);
      Unpause(c);
      break;
    case 9:
      if (playState == PLAY_STOPPED) {
        state = BGM_STATE_PLAYING;
        Play(c);
        Unpause(c);
        FadeIn(c, 1, false);
      } else if (playState == PLAY_PLAYING) {
        if (sameTrack) {
          state = BGM_STATE_PLAYING;
          Unpause(c);
        } else {
          // Another track is still playing, so it is faded first. The new one starts in
          // UpdateChannel, which looks at the stored command once the fader is done. Commands 10
          // to 16 use the same detour.
          state = BGM_STATE_FADE_OUT;
          FadeOut(c, kSwitchFade);
        }
      } else if (playState == PLAY_HELD) {
        state = BGM_STATE_PLAYING;
        // A held stream of the same track goes on from where it was held; a different one is
        // started anew.
        if (!sameTrack) Play(c);
        Unpause(c);
        FadeIn(c, 1, false);
      } else {
        KernelAssert(false, "false", kSource, 217);
      }
      break;
    case 10:
    case 11:
      if (playState == PLAY_PLAYING) {
        if (sameTrack) {
          state = BGM_STATE_FADE_IN;
          FadeIn(c, kSlowFade, false);
          Unpause(c);
        } else {
          state = BGM_STATE_FADE_OUT;
          FadeOut(c, kSwitchFade);
        }
      } else if (playState == PLAY_STOPPED || playState == PLAY_HELD) {
        state = BGM_STATE_FADE_IN;
        // Command 10 keeps a held stream of the same track where it is.
        if (playState == PLAY_STOPPED || mNow.command[c] == 11 || !sameTrack) Play(c);
        FadeIn(c, kSlowFade, true);
        Unpause(c);
      } else {
        KernelAssert(false, "false", kSource, mNow.command[c] == 10 ? 256 : 285);
      }
      break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      // Only a different track that is playing needs fading first, over 5 frames for command 14
      // and 45 for the rest. Otherwise the battle or calm state starts at sub-state 0, and the
      // next Update decides whether there is music.
      if (playState == PLAY_PLAYING && !sameTrack) {
        state = BGM_STATE_FADE_OUT;
        FadeOut(c, mNow.command[c] == 14 ? 5 : kSwitchFade);
      } else {
        constexpr int32_t kModes[5] = {BGM_STATE_BATTLE_SLOW, BGM_STATE_BATTLE_QUICK, BGM_STATE_BATTLE_QUICK,
                                       BGM_STATE_CALM_SLOW, BGM_STATE_CALM_QUICK};
        // The table begins at command 12: 14 gives index 2, the quick battle state. Commands 13
        // and 14 thus differ only in how fast the old track goes.
        state = kModes[mNow.command[c] - 12];
        mNow.subState[c] = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// There is one level of saving. A second Save before Restore overwrites the first, so
// interruptions cannot be nested.
void CGameBgmMgr::Save() { mSaved = mNow; }

void CGameBgmMgr::PlayShopMusic() {
  Save();
  // Channel 1 fades out under command 3 and is handed its own requested track, so that entry stays
  // as it was.
  Command(29, mNow.requested[1], 11, 3);
}

void CGameBgmMgr::PlayJingle(int track) {
  Save();
  Command(track, mNow.requested[1], 7, 3);
}

void CGameBgmMgr::PlayItemJingle(int track) {
  PlayJingle(track);
  // PlayJingle has already raised the music fader; the event fader is a separate one on the same
  // stream and is opened here on both channels.
  for (int c = 0; c < BGM_CHANNEL_COUNT; ++c) Stream(c).GetFader(kEventFader).FadeIn(1, false);
}

// Tests channel 0 for activity of any kind, so it means a jingle only between PlayJingle and
// Restore.
bool CGameBgmMgr::IsJinglePlaying() { return Stream(0).IsBusy(); }

void CGameBgmMgr::Restore() {
  // Channel 0 takes up the saved music by the command that started it (7 to 16 all play or keep
  // playing a track); when none played there, the jingle only fades out quickly.
  const int32_t saved = mSaved.command[0];
  const int command0 = saved >= 7 && saved <= 16 ? saved : 4;
  // Channel 1 simply gets its saved command again. If that was 0, the channel is left as the
  // interruption left it.
  Command(mSaved.requested[0], mSaved.requested[1], command0, mSaved.command[1]);
}

void CGameBgmMgr::PlayContinueBgm() {
  Save();
  // Channel 1 is stopped by command 1, so track 36 is only noted as its requested track and does
  // not start.
  Command(34, 36, 7, 1);
}

void CGameBgmMgr::Update() {
  KernelStep("CGameBgmMgr::Update");
  const CGameMediator* context = GetGameContext();
  // Without a game context nothing advances, so pending switches wait until there is one.
  if (context == nullptr) return;
  CEnemySetCtrl* enemies = context->mpEnemySetCtrl;
  // Worked out once, so both channels act on the same answer. No enemy controller counts as no
  // battle.
  const bool battle = enemies != nullptr && enemies->IsBattleActive(3);
  for (int c = 0; c < BGM_CHANNEL_COUNT; ++c) UpdateChannel(c, battle);
}

// Finishes what Immediate began. A fade-out is followed by what the stored command asks for, a
// fade-in by plain playing, and the four battle and calm states run their own sub-states. Stopped,
// paused and playing channels need no work.
void CGameBgmMgr::UpdateChannel(int c, bool battle) {
  int32_t& state = mNow.state[c];
  switch (state) {
    case BGM_STATE_FADE_OUT:
      if (!Fader(c).IsDone()) return;
      switch (mNow.command[c]) {
        case 9:
          state = BGM_STATE_PLAYING;
          if (mNow.requested[c] != mNow.current[c]) {
            Play(c);
            FadeIn(c, 1, false);
          }
          break;
        case 10:
          state = BGM_STATE_FADE_IN;
          if (mNow.requested[c] == mNow.current[c]) {
            FadeIn(c, kSlowFade, false);
          } else {
            Play(c);
            FadeIn(c, kSlowFade, true);
          }
          Unpause(c);
          break;
        case 11:
          state = BGM_STATE_FADE_IN;
          Play(c);
          FadeIn(c, kSlowFade, true);
          Unpause(c);
          break;
        // The old track is now silent, so the battle or calm cycle starts from its first
        // sub-state, where the pending track is taken up when its turn comes.
        case 12: state = BGM_STATE_BATTLE_SLOW; mNow.subState[c] = 0; break;
        case 13:
        case 14: state = BGM_STATE_BATTLE_QUICK; mNow.subState[c] = 0; break;
        case 15: state = BGM_STATE_CALM_SLOW; mNow.subState[c] = 0; break;
        case 16: state = BGM_STATE_CALM_QUICK; mNow.subState[c] = 0; break;
        // Commands 3 to 5 end here: the fade was all they asked for.
        default: break;
      }
      return;
    case BGM_STATE_FADE_IN:
      if (Fader(c).IsDone()) state = BGM_STATE_PLAYING;
      return;
    case BGM_STATE_BATTLE_SLOW: UpdateBattle(c, battle, false); return;
    case BGM_STATE_BATTLE_QUICK: UpdateBattle(c, battle, true); return;
    case BGM_STATE_CALM_SLOW: UpdateCalm(c, battle, false); return;
    case BGM_STATE_CALM_QUICK: UpdateCalm(c, battle, true); return;
    default: return;
  }
}

// Music plays during battle only. Sub-state 0 waits for a fight, 1 fades in, 2 plays and 3 fades
// out. `quick` matters only when a track is started, with a fade of 1 frame instead of 180; a
// track still running always returns slowly.
void CGameBgmMgr::UpdateBattle(int c, bool battle, bool quick) {
  int32_t& sub = mNow.subState[c];
  const int playState = PlayState(c);
  switch (sub) {
    case 0:
      if (battle) {
        sub = 1;
        // The right track is still running, merely faded, so it is raised again without a restart.
        if (playState == PLAY_PLAYING && mNow.requested[c] == mNow.current[c]) {
          FadeIn(c, kSlowFade, false);
        } else if (playState == PLAY_STOPPED || playState == PLAY_HELD || playState == PLAY_PLAYING) {
          Play(c);
          FadeIn(c, quick ? 1 : kSlowFade, true);
        } else {
          KernelAssert(false, "false", kSource, quick ? 755 : 671);
        }
      } else if (playState == PLAY_PLAYING) {
        FadeOut(c, kSlowFade);
        sub = 3;
      }
      return;
    case 1:
      if (!battle) {
        FadeOut(c, kSlowFade);
        sub = 3;
      } else if (Fader(c).IsDone()) {
        sub = 2;
      }
      return;
    case 2:
      if (!battle) {
        FadeOut(c, kSlowFade);
        sub = 3;
      }
      return;
    case 3:
      // A fight that resumes before the fade ends turns the volume back up and returns to 1. Once
      // the fade is done, 0 takes over and checks the track again.
      if (Fader(c).IsDone()) {
        sub = 0;
      } else if (battle) {
        FadeIn(c, kSlowFade, false);
        Unpause(c);
        sub = 1;
      }
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CGameBgmMgr::StartCalm(int c, bool quick) {
  const int playState = PlayState(c);
  const int frames = quick ? 1 : kSlowFade;
  // Set before the play state is examined, so on the next update UpdateCalm watches the fade-in
  // and does not start the music again.
  mNow.subState[c] = 1;
  if (playState == PLAY_STOPPED) {
    Play(c);
    FadeIn(c, frames, true);
  } else if ((playState == PLAY_PLAYING || playState == PLAY_HELD) && mNow.requested[c] == mNow.current[c]) {
    // The same track continues where it is, rising from its present level; a stopped channel or a
    // different track is started and faded up from zero.
    FadeIn(c, frames, false);
  } else if (playState == PLAY_PLAYING || playState == PLAY_HELD) {
    Play(c);
    FadeIn(c, frames, true);
  } else {
    KernelAssert(false, "false", kSource, 938);
  }
  // Needed for a held stream, which could otherwise be faded in while still paused.
  Unpause(c);
}

// The reverse of UpdateBattle: music plays while there is no fight and fades out when one starts,
// using the same four sub-states.
void CGameBgmMgr::UpdateCalm(int c, bool battle, bool quick) {
  int32_t& sub = mNow.subState[c];
  switch (sub) {
    case 0:
      if (!battle) {
        StartCalm(c, quick);
      } else if (PlayState(c) != PLAY_STOPPED) {
        FadeOut(c, kSlowFade);
        sub = 3;
      }
      return;
    case 1:
      if (battle) {
        FadeOut(c, kSlowFade);
        sub = 3;
      } else if (Fader(c).IsDone()) {
        sub = 2;
      }
      return;
    case 2:
      if (battle) {
        FadeOut(c, kSlowFade);
        sub = 3;
      }
      return;
    case 3:
      // Does not wait for the fade-out to finish. If the fight ends halfway through, StartCalm
      // brings the same track back up at once; if it lasts longer, the channel stays here, silent.
      if (!battle) StartCalm(c, quick);
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}
