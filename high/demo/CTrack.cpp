// The cutscene track.
#include "high/demo/CTrack.h"

#include <new>

#include "game/core/GameMemory.h"
#include "high/demo/CCameraClip.h"
#include "high/demo/CDemo.h"
#include "high/demo/CEffectClip.h"
#include "high/demo/CFadeClip.h"
#include "high/demo/CHideClip.h"
#include "high/demo/CLightClip.h"
#include "high/demo/CMessageClip.h"
#include "high/demo/CModelClip.h"
#include "high/demo/CMotionClip.h"
#include "high/demo/CPadVibeClip.h"
#include "high/demo/CProgramClip.h"
#include "high/demo/CScrEfcClip.h"
#include "high/demo/CSoundClip.h"
#include "high/demo/CWorkRateClip.h"
#include "low/KernelAssert.h"
#include "low/KernelCHeapMgr.h"

// The rows stand in the order of the TRACK_TYPE values, because the type itself is the index.
// NewClip allocates clipSize bytes and ConstructClip then builds the class for the same type in
// them, so a class changed in one place must change in the other too. Types with size 0 still get
// a slot array from Init, for example 50 slots for "Facial", but no clip ever fills them through
// NewClip.
const STrackType TrackTypeTbl[TRACK_TYPE_NUM] = {
    {10, sizeof(CWorkRateClip), "WorkRate"},
    {120, sizeof(CCameraClip), "Camera"},
    {10, sizeof(CModelClip), "Model"},
    {100, sizeof(CMotionClip), "Motion"},
    {50, 0, "Facial"},
    {150, sizeof(CHideClip), "Hide"},
    {50, 0, "Shape"},
    {200, sizeof(CEffectClip), "Effect"},
    {200, sizeof(CLightClip), "Light"},
    {100, sizeof(CPadVibeClip), "PadVibe"},
    {20, sizeof(CFadeClip), "Fade"},
    {1, 0, "Quake"},
    {50, sizeof(CProgramClip), "Program"},
    {65, sizeof(CMessageClip), "Message"},
    {1, sizeof(CSoundClip), "Sound"},
    {50, sizeof(CScrEfcClip), "ScrEfc"},
};

namespace {

constexpr char SOURCE[] = "high/CTrack";

// One heap shared by all tracks. A size of 0 means that it is not set up, which is what
// HasClipHeap tests.
constinit CHeapMgr sClipHeap{};
constinit CHeapFrame sClipHeapFrame{};

// Constructs the clip class of the type in memory; null for a type without clips.
CClip* ConstructClip(int type, void* memory) {
  switch (type) {
    case TRACK_TYPE_WORKRATE: return new (memory) CWorkRateClip;
    case TRACK_TYPE_CAMERA: return new (memory) CCameraClip;
    case TRACK_TYPE_MODEL: return new (memory) CModelClip;
    case TRACK_TYPE_MOTION: return new (memory) CMotionClip;
    case TRACK_TYPE_HIDE: return new (memory) CHideClip;
    case TRACK_TYPE_EFFECT: return new (memory) CEffectClip;
    case TRACK_TYPE_LIGHT: return new (memory) CLightClip;
    case TRACK_TYPE_PADVIBE: return new (memory) CPadVibeClip;
    case TRACK_TYPE_FADE: return new (memory) CFadeClip;
    case TRACK_TYPE_PROGRAM: return new (memory) CProgramClip;
    case TRACK_TYPE_MESSAGE: return new (memory) CMessageClip;
    case TRACK_TYPE_SOUND: return new (memory) CSoundClip;
    case TRACK_TYPE_SCREFC: return new (memory) CScrEfcClip;
    // The types whose row has size 0 end here. NewClip turns them away before it allocates, so it
    // can use the result without a null test.
    default: return nullptr;
  }
}

// Reads the start of the block as a CClip, so the CClip part must lie at the very beginning of
// every clip class.
CClip* ClipIn(const CHeapFrame& slot) { return static_cast<CClip*>(slot.GetAddress()); }

}  // namespace

bool CTrack::InitClipHeap() {
  // Dropping an earlier heap first keeps a second call from losing its area. Tracks still in use
  // must be released before that, since their slot arrays and clips lie in it.
  ReleaseClipHeap();
  void* area = MemAlloc(&sClipHeapFrame, CLIP_HEAP_SIZE, 1);
  if (!KernelAssert(area != nullptr, "false", SOURCE, __LINE__)) return false;
  if (!KernelAssert(sClipHeap.Init(area, CLIP_HEAP_BLOCK, CLIP_HEAP_SIZE, CLIP_HEAP_ALIGN_SHIFT), "false", SOURCE,
                    __LINE__)) {
    ReleaseClipHeap();
    return false;
  }
  GameHeapHoldReleased(&sClipHeap);
  return true;
}

// Call this only after each track's Release, which still reads its slots and clips inside the
// area. Resetting the manager brings its size back to 0, so HasClipHeap answers false from then
// on.
void CTrack::ReleaseClipHeap() {
  sClipHeapFrame.Release();
  sClipHeap = CHeapMgr{};
}

bool CTrack::HasClipHeap() { return sClipHeap.size != 0; }

bool CTrack::Init(int type, CDemo* demo) {
  if (!KernelAssert(mStat == STAT_NOTUSE && type >= 0 && type < TRACK_TYPE_NUM, "false", SOURCE, __LINE__)) {
    return false;
  }
  mpDemo = demo;
  const int slots = TrackTypeTbl[type].maxClips;
  // The slot array comes out of the clip heap itself, so InitClipHeap has to succeed first. If
  // this fails, mStat is still STAT_NOTUSE and Init may be tried again.
  void* memory = mClipSlotFrame.Alloc(&sClipHeap, static_cast<unsigned>(slots * sizeof(CHeapFrame)));
  if (!KernelAssert(memory != nullptr, "false", SOURCE, __LINE__)) return false;
  mpClipHeapTop = static_cast<CHeapFrame*>(memory);
  // The block is raw memory. Constructing the frames makes their addresses null, which the other
  // methods read as an empty slot.
  for (int i = 0; i < slots; ++i) new (&mpClipHeapTop[i]) CHeapFrame;
  mType = type;
  mNumber = -1;
  mValidClipNum = 0;
  mLatestStart = 0.0f;
  mStat = STAT_USE;
  return true;
}

void CTrack::Release() {
  if (!KernelAssert(mStat != STAT_NOTUSE, "mStat != STAT_NOTUSE", SOURCE, __LINE__)) return;
  mStat = STAT_NOTUSE;
  if (mpClipHeapTop != nullptr) {
    for (int i = 0; i < TrackTypeTbl[mType].maxClips; ++i) {
      CHeapFrame& slot = mpClipHeapTop[i];
      if (slot.GetAddress() == nullptr) continue;
      CClip* clip = ClipIn(slot);
      // The order matters: the clip first gives back what it owns, such as a parameter record,
      // then it is destroyed, and only then does its block return to the heap.
      clip->Release();
      clip->~CClip();
      slot.Release();
    }
    // The frames were built by placement, so they are destroyed by hand while the array's memory
    // is still held.
    for (int i = 0; i < TrackTypeTbl[mType].maxClips; ++i) mpClipHeapTop[i].~CHeapFrame();
  }
  mClipSlotFrame.Release();
  mpClipHeapTop = nullptr;
  mValidClipNum = 0;
}

int CTrack::CountUsedSlots() const {
  if (!KernelAssert(mpClipHeapTop != nullptr, "mpClipHeapTop", SOURCE, __LINE__)) return 0;
  int used = 0;
  for (int i = 0; i < TrackTypeTbl[mType].maxClips; ++i) used += mpClipHeapTop[i].GetAddress() != nullptr;
  return used;
}

// Call this once the clips are made: Init leaves the number at 0, and Update would then step
// nothing. The used count can serve as the limit of the walk because NewClip fills the lowest
// empty slot, so three clips lie in slots 0 to 2. A movie walks every slot, which also reaches
// clips made after this call.
void CTrack::PrepareClips() {
  const CDemo* demo = GetDemo();
  mValidClipNum = demo != nullptr && demo->mMode == DEMO_MODE_MOVIE ? TrackTypeTbl[mType].maxClips : CountUsedSlots();
}

CClip* CTrack::NewClip() {
  if (!KernelAssert(mpClipHeapTop != nullptr, "mpClipHeapTop", SOURCE, __LINE__)) return nullptr;
  const STrackType& row = TrackTypeTbl[mType];
  if (row.clipSize == 0) return nullptr;
  for (int i = 0; i < row.maxClips; ++i) {
    CHeapFrame& slot = mpClipHeapTop[i];
    if (slot.GetAddress() != nullptr) continue;
    void* memory = slot.Alloc(&sClipHeap, row.clipSize);
    if (memory == nullptr) return nullptr;
    CClip* clip = ConstructClip(mType, memory);
    // Update starts only waiting clips, so a new clip needs this state to be played at all.
    clip->mState = CLIP_STATE_WAIT;
    clip->mpParent = this;
    return clip;
  }
  return nullptr;
}

bool CTrack::Update() {
  const CDemo* demo = GetDemo();
  if (demo == nullptr || !KernelAssert(mValidClipNum >= 0, "mValidClipNum >= 0", SOURCE, __LINE__)) return false;
  float now = demo->mOffset + demo->mTime;
  // A movie's clock counts half as fast as the clip frames: a clock of 45 is compared as frame 90.
  if (demo->mMode == DEMO_MODE_MOVIE) now *= 2.0f;
  mLatestStart = 0.0f;
  bool started = false;
  for (int i = 0; i < mValidClipNum; ++i) {
    CClip* clip = GetClip(i);
    if (clip == nullptr) continue;
    switch (clip->mState) {
      case CLIP_STATE_WAIT: {
        // The window includes its begin and excludes its end: a clip from 30 to 60 can start at 30
        // but no longer at 60.
        if (clip->GetBeginFrame() > now) break;
        // A clip whose window has already passed is never started.
        if (clip->GetEndFrame() <= now) break;
        // The clip keeps waiting, so it can still start in a later frame if its window is open
        // then.
        if (mType == TRACK_TYPE_EFFECT && demo->mState == DEMO_STATE_IDLE) break;
        if (clip->Start()) {
          clip->mState = CLIP_STATE_ACTIVE;
          started = true;
          if (clip->mStartFrame > mLatestStart) mLatestStart = clip->mStartFrame;
        } else {
          // A refused clip is not tried again and gets neither Update nor End.
          clip->mState = CLIP_STATE_FAILED;
        }
        break;
      }
      case CLIP_STATE_ACTIVE:
        // In the frame where the window closes the clip gets End instead of Update, and it no
        // longer counts for mLatestStart.
        if (clip->GetEndFrame() <= now) {
          clip->End();
          clip->mState = CLIP_STATE_DONE;
        } else {
          clip->Update();
          if (clip->mStartFrame > mLatestStart) mLatestStart = clip->mStartFrame;
        }
        break;
      case CLIP_STATE_FAILED:
        if (clip->GetEndFrame() < now) clip->mState = CLIP_STATE_DONE;
        break;
      case CLIP_STATE_FREE:
      case CLIP_STATE_DONE:
        break;
      default:
        KernelAssert(false, "false", SOURCE, __LINE__);
        break;
    }
  }
  return started;
}

CClip* CTrack::GetClip(int i) const {
  if (!KernelAssert(mpClipHeapTop != nullptr, "mpClipHeapTop", SOURCE, __LINE__)) return nullptr;
  // The limit is the type's capacity and not mValidClipNum, so the searches below also work before
  // PrepareClips.
  if (i < 0 || i >= TrackTypeTbl[mType].maxClips) return nullptr;
  CClip* clip = ClipIn(mpClipHeapTop[i]);
  if (clip == nullptr || clip->mState == CLIP_STATE_FREE) return nullptr;
  return clip;
}

int CTrack::GetClipMax() const { return TrackTypeTbl[mType].maxClips; }

int CTrack::CountClipsAt(float frame) const {
  int count = 0;
  for (int i = 0; i < GetClipMax(); ++i) {
    CClip* clip = GetClip(i);
    if (clip != nullptr && clip->IsActiveAt(frame)) ++count;
  }
  return count;
}

CClip* CTrack::GetClipAt(float frame, int n) const {
  for (int i = 0; i < GetClipMax(); ++i) {
    CClip* clip = GetClip(i);
    if (clip == nullptr || !clip->IsActiveAt(frame)) continue;
    // Counts n down over the matches. With active clips in slots 0, 2 and 5 and n = 1, slot 0
    // lowers n to 0 and slot 2 is returned. A negative n finds nothing.
    if (n-- == 0) return clip;
  }
  return nullptr;
}

CClip* CTrack::GetFirstClip() const {
  CClip* first = nullptr;
  for (int i = 0; i < GetClipMax(); ++i) {
    CClip* clip = GetClip(i);
    if (clip != nullptr && (first == nullptr || clip->mStartFrame < first->mStartFrame)) first = clip;
  }
  return first;
}

CDemo* CTrack::GetDemo() const {
  // The report does not stop a null result, so callers test for it.
  KernelAssert(mpDemo != nullptr, "mpDemo", SOURCE, __LINE__);
  return mpDemo;
}
