// The cutscene player.
#include "high/demo/CDemo.h"

#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "high/demo/CClip.h"
#include "high/demo/CDemoModelWork.h"
#include "high/screen/CFog.h"
#include "high/model/CLightMgr.h"
#include "high/text/CMessage.h"
#include "high/demo/CModelClip.h"
#include "high/work/CMtRandom.h"
#include "high/demo/CSoundClip.h"
#include "high/work/CTextScan.h"
#include "high/work/CWorkRate.h"
#include "high/screen/LetterBox.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Runs one scripted cutscene from set-up to release. Init and InitMovie go through Setup, which
// clears the player, takes a clip heap, reads the package and parses the script into tracks, and
// then call Start. Update moves the clock, unless it is held for the music stream, and then
// updates the tracks, whose clips and model works read the time back from the player. The work
// rates, lights, fog, letterbox and music stream are global, so Release has to run to hand the
// rates back.
constexpr char SOURCE[] = "high/CDemo";

// Rates 0, 1, 2 and 7: frame-rate compensation, cutscene speed, stream gate, always 1.
constexpr uint32_t kClockRateMask = 0x87;

constexpr uint16_t kLetterBoxLines = 32;
constexpr uint8_t kLetterBoxAlpha = 128;

// The music stream of each sound clip number: 40 but for these.
struct StreamOverride {
  int16_t index;
  int16_t stream;
};
// GetStreamNo takes the first entry whose index matches, so the order is free: 3 gives 52, while 4
// is not listed and gives 40.
constexpr StreamOverride kStreams[] = {
    {3, 52},   {5, 56},   {6, 53},   {7, 54},   {8, 55},   {9, 59},   {10, 58},  {11, 62},  {12, 60},  {13, 61},
    {15, 63},  {16, 65},  {17, 64},  {20, 66},  {22, 67},  {23, 68},  {24, 69},  {25, 71},  {26, 70},  {27, 75},
    {28, 72},  {29, 73},  {30, 74},  {31, 80},  {32, 76},  {33, 77},  {34, 78},  {35, 79},  {36, 82},  {37, 81},
    {39, 83},  {41, 85},  {42, 84},  {43, 88},  {44, 86},  {45, 87},  {46, 91},  {47, 89},  {48, 90},  {49, 93},
    {50, 92},  {51, 96},  {52, 94},  {53, 95},  {55, 99},  {56, 97},  {57, 98},  {58, 100}, {59, 101}, {60, 102},
    {114, 51}, {123, 57}, {220, 41}, {221, 42}, {222, 43}, {223, 44}, {224, 45}, {225, 46}, {226, 47}, {227, 48},
    {228, 49}, {229, 50},
};
constexpr int kDefaultStream = 40;

// VRAM reserves in units of 32 blocks: 100 but for these.
struct VramReserve {
  int16_t demo;
  int16_t units;
};
constexpr VramReserve kVramReserves[] = {
    {3, 108},  {7, 20},   {8, 40},   {131, 40}, {11, 50},  {33, 50},  {34, 50},  {144, 50}, {154, 50},
    {221, 50}, {224, 50}, {21, 110}, {26, 102}, {40, 180}, {41, 55},  {56, 55},  {57, 190}, {59, 30},
    {135, 30}, {147, 30}, {148, 30}, {149, 30}, {130, 60}, {150, 200},
};
constexpr int kDefaultVramReserve = 100;

CLightMgr* LightMgr() { return gAppli.mpLightMgr; }

SDemoPackage PackageOf(SLoadOne* record) {
  SDemoPackage package;
  if (record != nullptr && record->data != nullptr) {
    package.data = static_cast<uint8_t*>(record->data);
    package.size = record->GetDataSize();
  }
  return package;
}

}  // namespace

// ---- packages ----

uint32_t SDemoPackage::Count() const { return data != nullptr && size >= PACKAGE_HEADER_BYTES ? ReadU32LE(data + 4) : 0; }

uint8_t* SDemoPackage::Item(int index, uint32_t* itemSize) const {
  // The size is zeroed first so that a failed lookup leaves 0. A negative index is stopped before
  // the cast would turn it into a huge one.
  if (itemSize != nullptr) *itemSize = 0;
  return index >= 0 ? PackageItem(data, size, static_cast<uint32_t>(index), itemSize) : nullptr;
}

SDemoPackage SDemoPackage::Nested(int index) const {
  SDemoPackage nested;
  nested.data = Item(index, &nested.size);
  return nested;
}

const char* SDemoPackage::Text(int index) const {
  uint32_t length = 0;
  uint8_t* item = Item(index, &length);
  // The search for the NUL stays inside the item, so a text that would run on into the next item
  // is refused.
  if (item == nullptr || std::memchr(item, '\0', length) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(item);
}

namespace {

// The entry `first` + n of the package for the n-th word of the names; none when it is missing.
SDemoData FindNamed(const char* names, const SDemoPackage& entries, int first, const char* name) {
  SDemoData found;
  if (names == nullptr) return found;
  CTextScan scan;
  scan.SetText(names);
  const int line = scan.FindLine(name);
  // The word's position picks the entry. For the stage package, where item 0 holds the names,
  // first is 1 and word 2 is item 3. A negative line leaves the result empty.
  if (line >= 0) found.data = entries.Item(line + first, &found.size);
  return found;
}

}  // namespace

SDemoData SDemoResource::Find(const char* name) const { return FindNamed(names, entries, 0, name); }

SDemoData SDemoResource::FindInStage(const char* name) const {
  return hasStage ? FindNamed(stage.Text(0), stage, 1, name) : SDemoData{};
}

// ---- the player ----

CDemo::~CDemo() {
  // Release changes global state such as the letterbox and the work rates, so a player without a
  // used track is destroyed without calling it.
  for (const CTrack& track : mTrack) {
    if (track.mStat != STAT_NOTUSE) {
      Release();
      return;
    }
  }
}

void CDemo::ResetPlayer(uint8_t mode) {
  mMode = mode;
  mState = DEMO_STATE_IDLE;
  mSoundState = DEMO_SOUND_FIRST;
  mTime = 0.0f;
  mOffset = 0.0f;
  mpScript = nullptr;
  mTrackNum = 0;
  mpSoundClip = nullptr;
  mIsStartFrame = 0;
  gWorkRate.mRate[2] = 1.0f;
  ReleaseTracks();
}

void CDemo::CheckItemCount() const {
  const uint32_t expected = mMode == DEMO_MODE_MOVIE ? DEMO_MOVIE_PACKAGE_ITEMS : DEMO_PACKAGE_ITEMS;
  // A wrong count is reported but does not stop the set-up.
  KernelAssert(mPackage.Count() == expected, "false", SOURCE, __LINE__);
}

bool CDemo::Setup(SLoadOne* demoRecord, SLoadOne* stageRecord, uint8_t mode) {
  gWorkRate.mRate[0] = 1.0f;
  if (mode == DEMO_MODE_REALTIME) KernelAssert(LightMgr() != nullptr, "GET_GLOBAL(CLightMgr)", SOURCE, __LINE__);
  if (!KernelAssert(demoRecord != nullptr, "pDemoLoadOne", SOURCE, __LINE__)) return false;
  // Tracks of an earlier set-up go before their heap does.
  ResetPlayer(mode);
  if (!CTrack::InitClipHeap()) {
    KernelAssert(false, "false", SOURCE, __LINE__);
    return false;
  }
  if (mode == DEMO_MODE_REALTIME) mScrEfcGenerator.Init();
  mpDemoLoadOne = demoRecord;
  mpStageLoadOne = stageRecord;
  mPackage = PackageOf(demoRecord);
  mStagePackage = PackageOf(stageRecord);
  mHasStagePackage = mStagePackage.data != nullptr;
  CheckItemCount();
  // The script is read where it lies, so the record's data must stay loaded until Release clears
  // this pointer.
  mpScript = mPackage.Text(DEMO_ITEM_SCRIPT);
  if (!ParseScript()) {
    KernelAssert(false, "false", SOURCE, __LINE__);
    return false;
  }
  if (mTrackNum == 0) {
    Release();
    return false;
  }
  for (CTrack& track : mTrack) {
    if (track.mStat != STAT_NOTUSE) track.PrepareClips();
  }
  return true;
}

bool CDemo::Init(SLoadOne* demoRecord, SLoadOne* stageRecord) {
  if (!Setup(demoRecord, stageRecord, DEMO_MODE_REALTIME)) return false;
  gFog.SetDefault();
  gLetterBox.enabled = 1;
  gLetterBox.topHeight = kLetterBoxLines;
  gLetterBox.bottomHeight = kLetterBoxLines;
  gLetterBox.alpha = kLetterBoxAlpha;
  // The reset comes before Start, which plays the music on stream 0; done afterwards it would hit
  // the stream the clock waits for. mpSoundClip is not set until Start, hence the search.
  if (FindSoundClip() != nullptr) gCriAdx.ResetAll();
  Start();
  return true;
}

bool CDemo::InitMovie(SLoadOne* demoRecord) {
  if (!Setup(demoRecord, nullptr, DEMO_MODE_MOVIE)) return false;
  Start();
  return true;
}

CClip* CDemo::FindSoundClip() {
  CTrack* track = FindTrack(TRACK_TYPE_SOUND, -1);
  return track != nullptr ? track->GetFirstClip() : nullptr;
}

int CDemo::GetStreamNo(int n) {
  for (const StreamOverride& entry : kStreams) {
    if (entry.index == n) return entry.stream;
  }
  return kDefaultStream;
}

void CDemo::Start() {
  // A second call while the cutscene plays would reseed the random numbers and play the stream
  // again. ResetPlayer sets the state back to idle, so a new set-up can start.
  if (mState == DEMO_STATE_PLAY) return;
  mState = DEMO_STATE_PLAY;
  mSoundState = DEMO_SOUND_RUNNING;
  gWorkRate.mRate[2] = 1.0f;
  gMtRandom.SetSeed(DEMO_RANDOM_SEED);
  mpSoundClip = FindSoundClip();
  if (mpSoundClip != nullptr) {
    const int number = static_cast<CSoundClip*>(mpSoundClip)->mNo;
    // A number outside the stream table plays as if there were no sound clip: the clock must not
    // wait for a stream that never starts.
    if (KernelAssert(number >= 0 && number < REALTIME_DEMO_NUM, "false", SOURCE, __LINE__)) {
      // The hold takes both settings: the sound state keeps Update from adding to mTime, and rate
      // 2 at 0 reaches the code that has this rate in its own mask.
      mSoundState = DEMO_SOUND_FIRST;
      gWorkRate.mRate[2] = 0.0f;
      gCriAdx.GetStream(0).Play(GetStreamNo(number), 2);
    }
  }
  mIsStartFrame = 1;
}

bool CDemo::Update() {
  // These rates go back to 1 before the tracks run, so a clip that changes one has to set it again
  // in each frame.
  for (int i = 3; i <= 7; ++i) gWorkRate.mRate[i] = 1.0f;
  // A speed of 0 or less is raised before the clock uses it, since clips end by that clock and
  // could not end if it stood still.
  if (gWorkRate.mRate[1] <= 0.0f) gWorkRate.mRate[1] = 0.1f;

  // Light clips and programs add their lights and colours again during this frame.
  if (CLightMgr* lights = LightMgr()) {
    lights->mpSpecial = nullptr;
    lights->mDynamicLights.RemoveAll();
    lights->mAmbient[0] = FVECTOR{128.0f, 128.0f, 128.0f, 0.0f};
    lights->mAmbient[1] = FVECTOR{32.0f, 32.0f, 32.0f, 0.0f};
  }

  if (mState == DEMO_STATE_PLAY) {
    switch (mSoundState) {
      case DEMO_SOUND_FIRST:
        // With music the clock starts late. The first update only moves to the waiting state, a
        // later one finds the stream busy, lifts its hold and opens the gate, and the update after
        // that is the first to advance mTime.
        mSoundState = DEMO_SOUND_WAIT;
        break;
      case DEMO_SOUND_WAIT: {
        CCriAdxStream& stream = gCriAdx.GetStream(0);
        if (stream.IsBusy()) {
          stream.SetHold(0);
          mSoundState = DEMO_SOUND_RUNNING;
          gWorkRate.mRate[2] = 1.0f;
        } else {
          gWorkRate.mRate[2] = 0.0f;
        }
        break;
      }
      default: {
        const float time = mTime + gWorkRate.GetRate(kClockRateMask);
        mTime = time > 0.0f ? time : 0.0f;
        break;
      }
    }
  }

  // Release sets mTrackNum to 0, so an update after it touches no track.
  for (int i = 0; i < mTrackNum; ++i) {
    if (mTrack[i].mStat != STAT_NOTUSE) mTrack[i].Update();
  }

  if (mMode == DEMO_MODE_MOVIE) return false;
  // With the gate open 1 is added, so a cutscene of length 300 ends when the clock reads 299.
  // Without a Camera track the length is 0 and the first update already reports the end.
  return mOffset + mTime + gWorkRate.mRate[2] >= GetLength();
}

void CDemo::ReleaseTracks() {
  // Model works outlive the clip heap: they forget their clips.
  for (CTrack& track : mTrack) {
    if (track.mStat == STAT_NOTUSE || track.mType != TRACK_TYPE_MODEL) continue;
    for (int i = 0; i < track.GetClipMax(); ++i) {
      CClip* clip = track.GetClip(i);
      if (clip == nullptr) continue;
      // The type test above makes this cast valid. Detach must come before the tracks release
      // their clips, or the model work would keep a pointer into freed heap memory.
      if (CDemoModelWork* work = static_cast<CModelClip*>(clip)->mpModelWork) work->Detach();
    }
  }
  // The light clips' light nodes live in the clip heap.
  if (CLightMgr* lights = LightMgr()) {
    lights->mpSpecial = nullptr;
    lights->mDynamicLights.RemoveAll();
  }
  for (CTrack& track : mTrack) {
    if (track.mStat != STAT_NOTUSE) track.Release();
  }
}

void CDemo::Release() {
  gLetterBox.enabled = 0;
  gMessage.Close();
  ReleaseTracks();
  // The heap goes after the tracks, because releasing a track destroys clips that live in it.
  CTrack::ReleaseClipHeap();
  mScrEfcGenerator.ReleaseAll();
  // The cutscene speed and the stream gate are the cutscene's while it plays: a cutscene skipped
  // inside a work-rate clip, or while it waits for its music, hands them back as an ended one does.
  gWorkRate.mRate[1] = 1.0f;
  gWorkRate.mRate[2] = 1.0f;
  mState = DEMO_STATE_IDLE;
  mTrackNum = 0;
  mpSoundClip = nullptr;
  mpScript = nullptr;
}

float CDemo::GetLength() {
  CTrack* track = FindTrack(TRACK_TYPE_CAMERA, -1);
  if (track == nullptr) return 0.0f;
  float length = 0.0f;
  for (int i = 0; i < track->GetClipMax(); ++i) {
    CClip* clip = track->GetClip(i);
    if (clip == nullptr) continue;
    // With start 100, length 50, scale 2 and the default cut of -1 the end is 100 + 100 + 2 = 202,
    // the same as GetEndFrame gives.
    const float end = clip->mStartFrame + clip->GetLength() * clip->mScale - clip->mCutFrame * clip->mScale;
    if (end > length) length = end;
  }
  return length;
}

CTrack* CDemo::FindTrack(int type, int number) {
  for (CTrack& track : mTrack) {
    if (track.mStat == STAT_NOTUSE || track.mType != type) continue;
    if (number == -1 || track.mNumber == number) return &track;
  }
  return nullptr;
}

CTrack* CDemo::GetTrack(int slot) {
  if (slot < 0 || slot >= DEMO_TRACK_MAXNUM || mTrack[slot].mStat == STAT_NOTUSE) return nullptr;
  return &mTrack[slot];
}

CBone* CDemo::GetModelBone(int slot, int n) {
  CTrack* track = GetTrack(slot);
  if (track == nullptr || track->mType != TRACK_TYPE_MODEL) return nullptr;
  for (int i = 0; i < track->GetClipMax(); ++i) {
    CClip* clip = track->GetClip(i);
    if (clip == nullptr) continue;
    CDemoModelWork* work = static_cast<CModelClip*>(clip)->mpModelWork;
    if (work == nullptr) continue;
    // The first clip with a model work decides: a bone number that model lacks ends the search
    // with null, and later clips are not tried.
    if (!KernelAssert(n >= 0 && n < work->GetBoneNum(), "n < GetBoneNum()", SOURCE, __LINE__)) return nullptr;
    return work->GetBone(n);
  }
  return nullptr;
}

int CDemo::GetVramReserve(int demoNo) {
  for (const VramReserve& entry : kVramReserves) {
    if (entry.demo == demoNo) return entry.units;
  }
  return kDefaultVramReserve;
}
