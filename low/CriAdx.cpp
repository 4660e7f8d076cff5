/*
 * Drives two stream voices through three layers. The Adxt functions keep a small handle table and
 * pass each request to the voice of row number - 1; a null handle makes them do nothing or report
 * 0 or false. CCriAdxStream adds hold, pause and four faders on top of one handle, and CCriAdx
 * applies calls to both channels. Init must come first to create the handles. After that Update is
 * expected once per frame, because fades advance one step per call and the resulting volume is
 * sent from there.
 */
#include "low/CriAdx.h"

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "win32/WinStream.h"

CCriAdx gCriAdx;

namespace {

constexpr int kHandleMax = 2;

AdxtRecord gHandles[kHandleMax] = {};
uint8_t gPaused[kHandleMax + 1] = {};   // by handle number
int gStreamOf[kHandleMax + 1] = {};
int gHandleCount = 0;
uint8_t gOutputMode = 0;

int RowOf(AdxtHandle h) { return h->number - 1; }

void PlayNow(AdxtHandle h) {
  WinStreamPlay(RowOf(h), 0);
  h->state = ADXT_STATE_PLAYING;
  // A stream stopped while paused keeps its flag, since AdxtPause ignores handles that are not
  // playing. Without this line the new playback would be reported as ended.
  gPaused[h->number] = 0;
}

}  // namespace

AdxtHandle AdxtCreate(int, void*, int) {
  if (gHandleCount >= kHandleMax) {
    return nullptr;
  }
  AdxtRecord& h = gHandles[gHandleCount];
  h = AdxtRecord{};
  ++gHandleCount;
  h.number = static_cast<uint8_t>(gHandleCount);
  gPaused[h.number] = 0;
  return &h;
}

void AdxtStart(AdxtHandle h, int, int stream) {
  if (h == nullptr) {
    return;
  }
  // The voice is opened even under hold, so a later AdxtSetHold(0) only has to play it.
  WinStreamOpen(RowOf(h), stream);
  gStreamOf[h->number] = stream;
  if (h->hold) {
    h->state = ADXT_STATE_HELD;
    return;
  }
  PlayNow(h);
}

void AdxtStop(AdxtHandle h) {
  if (h == nullptr) {
    return;
  }
  WinStreamStop(RowOf(h));
  h->state = ADXT_STATE_STOPPED;
}

void AdxtSetVolume(AdxtHandle h, int volume) {
  if (h != nullptr) {
    WinStreamSetVolume(RowOf(h), volume);
  }
}

void AdxtSetHold(AdxtHandle h, int hold) {
  if (h == nullptr) {
    return;
  }
  if (hold == 1) {
    h->hold = 1;
  } else if (hold == 0) {
    // Releasing the hold starts playback only for a stream that was opened and is waiting. In
    // other states just the flag changes.
    if (h->state == ADXT_STATE_HELD) {
      PlayNow(h);
    }
    h->hold = 0;
  }
}

int AdxtGetState(AdxtHandle h) { return h == nullptr ? 0 : h->state; }

bool AdxtIsActive(AdxtHandle h) { return h != nullptr && h->state != 0; }

void AdxtPause(AdxtHandle h, bool pause) {
  if (h == nullptr || h->state != ADXT_STATE_PLAYING) {
    return;
  }
  if (pause) {
    if (gPaused[h->number] != 0) {
      return;  // already held: nothing to stop again
    }
    // The state stays ADXT_STATE_PLAYING while the voice is stopped, which is what lets the resume
    // branch get past the check at the top.
    WinStreamStop(RowOf(h));
    gPaused[h->number] = 1;
  } else {
    WinStreamPlay(RowOf(h), 0);
    gPaused[h->number] = 0;
  }
}

// A paused stream counts as ended too, so GetPlayState gives 2 for it.
bool AdxtIsEnded(AdxtHandle h) {
  if (h == nullptr) {
    return false;
  }
  return gPaused[h->number] != 0 || !WinStreamIsPlaying(RowOf(h));
}

// Plays the voice again without WinStreamOpen, so an earlier AdxtStart must have opened a stream.
void AdxtRestart(AdxtHandle h) {
  if (h == nullptr) {
    return;
  }
  if (h->hold) {
    h->state = ADXT_STATE_HELD;
    return;
  }
  PlayNow(h);
}

void AdxtSetOutputMode(int mode) {
  const uint8_t m = mode != 0 ? 1 : 0;
  if (m != gOutputMode) {
    gOutputMode = m;
  }
}

int AdxtGetOutputMode() { return gOutputMode; }

// Handles given out earlier point at the zeroed records, where number 0 makes RowOf return -1.
// Call CreateHandle again before using a channel.
void AdxtResetHandles() {
  for (AdxtRecord& h : gHandles) {
    h = AdxtRecord{};
  }
  for (int i = 0; i <= kHandleMax; ++i) {
    gPaused[i] = 0;
    gStreamOf[i] = 0;
  }
  gHandleCount = 0;
}

void CCriAdxFader::FadeTo(int frames, int target) {
  KernelAssert(frames >= 0, "Timer >= 0", __FILE__, __LINE__);
  mMode = MODE_FADE_TO;
  mTotal = frames;
  mLeft = frames;
  mFrom = mCurrent;
  mTo = target;
}

void CCriAdxFader::FadeIn(int frames, bool fromZero) {
  KernelAssert(frames >= 0, "Timer >= 0", __FILE__, __LINE__);
  mMode = MODE_FADE_IN;
  mTotal = frames;
  mLeft = frames;
  mFrom = fromZero ? 0 : mCurrent;
  mTo = 100;
}

void CCriAdxFader::Reset() {
  mMode = MODE_NONE;
  mTotal = 0;
  mLeft = 0;
  mFrom = 0;
  mTo = 0;
  mCurrent = 100;
}

void CCriAdxFader::Step() {
  if (mLeft < 1) {
    return;
  }
  // The + 1 makes the last step land exactly on mTo. FadeTo(4, 0) from 100 gives 75, 50, 25, 0.
  // The division is sound because mLeft >= 1 implies mTotal >= 1.
  const float value = static_cast<float>(mTo - mFrom) * static_cast<float>(mTotal - mLeft + 1) / static_cast<float>(mTotal) +
                      static_cast<float>(mFrom);
  int current = static_cast<int>(value);
  current = current < 0 ? 0 : (current > 100 ? 100 : current);
  mCurrent = current;
  --mLeft;
}

CCriAdxStream::CCriAdxStream() : mWork{} {}

bool CCriAdxStream::CreateHandle() {
  mHandle = AdxtCreate(0, mWork, WORK_SIZE);
  return mHandle != nullptr;
}

void CCriAdxStream::Play(int stream, int flags) {
  KernelStepArg("CCriAdxStream::Play", stream);
  mStreamNo = stream;
  // Stopping comes before SetHold: with the old stream still in the held state, SetHold(0) would
  // start it.
  Stop();
  SetHold((flags >> 1) & 1);
  SetPauseMode(0);
  if (flags & 4) {
    AdxtRestart(mHandle);
  } else {
    AdxtStart(mHandle, 0, stream);
  }
}

void CCriAdxStream::Stop() { AdxtStop(mHandle); }

void CCriAdxStream::SetHold(int hold) { AdxtSetHold(mHandle, hold); }

void CCriAdxStream::SetPauseMode(int mode) {
  KernelAssert((mode >= 0) && (mode <= 1), "(Mode >= 0) && (Mode <= 1)", __FILE__, __LINE__);
  AdxtPause(mHandle, mode != 0);
}

// A channel whose voice has run out still counts as busy, because the state returns to 0 only
// through AdxtStop.
bool CCriAdxStream::IsBusy() const { return mHandle == nullptr || AdxtIsActive(mHandle); }

void CCriAdxStream::Reset() {
  for (int& word : mStatus) {
    word = 0;
  }
  mStatus[4] = NO_VOLUME_SENT;
  Stop();
  SetPauseMode(0);
  // Starts at 1, so fader 0 keeps its level and any running fade across a reset.
  for (int i = 1; i < FADER_COUNT; ++i) {
    mFaders[i].Reset();
  }
  mStreamNo = 0;
}

int CCriAdxStream::GetPlayState() const {
  if (AdxtGetState(mHandle) != ADXT_STATE_PLAYING) {
    return 0;
  }
  return AdxtIsEnded(mHandle) ? 2 : 1;
}

void CCriAdxStream::SetVolume(int volume) {
  if (volume == mStatus[4]) {
    return;
  }
  mStatus[4] = volume;
  // Maps 127 to 0 and 0 to -999, linearly in between: 64 gives -495 after truncation.
  AdxtSetVolume(mHandle, static_cast<int>(static_cast<float>(127 - volume) / 127.0f * -999.0f));
}

void CCriAdxStream::Update() {
  for (CCriAdxFader& fader : mFaders) {
    fader.Step();
  }
  // A fade-out to 0 on fader 2 ends in a pause.
  if (mFaders[2].GetMode() == CCriAdxFader::MODE_FADE_TO && mFaders[2].GetCurrent() < 1) {
    // The mode stays MODE_FADE_TO after the fade ends, so this repeats every frame and undoes a
    // resume until fader 2 is reset, faded in or raised.
    SetPauseMode(1);
  }
  float level = 1.0f;
  for (const CCriAdxFader& fader : mFaders) {
    level *= static_cast<float>(fader.GetCurrent()) * 0.01f;
  }
  // With faders at 100, 50, 100 and 100 the level is 0.5, and 63.5 is cut to 63.
  SetVolume(static_cast<int>(level * 127.0f));
  if (mHandle != nullptr) {
    mStatus[1] = AdxtGetState(mHandle);
    mStatus[2] = AdxtIsActive(mHandle) ? 1 : 0;
    mStatus[3] = AdxtIsEnded(mHandle) ? 1 : 0;
  }
}

// Handles are never given back one by one, so a second Init needs AdxtResetHandles first;
// otherwise AdxtCreate returns null and that replaces the channel's handle.
void CCriAdx::Init() {
  KernelStep("CCriAdx::Init");
  for (CCriAdxStream& stream : mStream) {
    if (!stream.CreateHandle()) {
      KernelAssertMsg(false, "false", "can't create ADXT \n", __FILE__, __LINE__);
    }
  }
}

void CCriAdx::Update() {
  KernelStep("CCriAdx::Update");
  for (CCriAdxStream& stream : mStream) {
    stream.Update();
  }
}

void CCriAdx::ResetAll() {
  for (CCriAdxStream& stream : mStream) {
    stream.Reset();
  }
}

void CCriAdx::StopAll() {
  for (CCriAdxStream& stream : mStream) {
    stream.Stop();
  }
}

void CCriAdx::PauseAll(int mode) {
  for (CCriAdxStream& stream : mStream) {
    stream.SetPauseMode(mode);
  }
}

void CCriAdx::SetOutputMode(int mode) {
  KernelAssert((mode >= 0) && (mode <= 1), "(Mode >= 0) && (Mode <= 1)", __FILE__, __LINE__);
  mOutputMode = mode;
  AdxtSetOutputMode(mode);
}
