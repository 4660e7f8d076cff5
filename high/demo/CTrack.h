#pragma once
// A cutscene track: the clips of one type on the cutscene's timeline. Every frame the player hands
// its clock to each track, and the track starts, updates and ends its clips by their frame
// windows. All tracks' slot arrays and clips live in one fixed block heap, the clip heap.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

class CClip;
class CDemo;

// Track types: the index into TrackTypeTbl.
enum : int {
  TRACK_TYPE_WORKRATE = 0,
  TRACK_TYPE_CAMERA = 1,
  TRACK_TYPE_MODEL = 2,
  TRACK_TYPE_MOTION = 3,
  TRACK_TYPE_FACIAL = 4,
  TRACK_TYPE_HIDE = 5,
  TRACK_TYPE_SHAPE = 6,
  TRACK_TYPE_EFFECT = 7,
  TRACK_TYPE_LIGHT = 8,
  TRACK_TYPE_PADVIBE = 9,
  TRACK_TYPE_FADE = 10,
  TRACK_TYPE_QUAKE = 11,
  TRACK_TYPE_PROGRAM = 12,
  TRACK_TYPE_MESSAGE = 13,
  TRACK_TYPE_SOUND = 14,
  TRACK_TYPE_SCREFC = 15,
  TRACK_TYPE_NUM = 16,
};

constexpr uint8_t STAT_NOTUSE = 0;
constexpr uint8_t STAT_USE = 1;

// One row per type: how many clips one track of the type can hold, the size of its clip class
// (0: the type takes no clips) and its name.
struct STrackType {
  int16_t maxClips;
  uint32_t clipSize;
  char name[16];
};
extern const STrackType TrackTypeTbl[TRACK_TYPE_NUM];

// The clip heap: 16-byte blocks, data aligned to 128 bytes. The area is larger than the 0x90000
// bytes of the 32-bit layout because clips carry 8-byte pointers here; the clip counts of the
// table stay.
constexpr unsigned CLIP_HEAP_SIZE = 0xD8000;
constexpr int CLIP_HEAP_BLOCK = 16;
constexpr int CLIP_HEAP_ALIGN_SHIFT = 7;

class CTrack {
 public:
  CTrack() = default;
  CTrack(const CTrack&) = delete;
  CTrack& operator=(const CTrack&) = delete;

  // Takes the clip heap's area from game heap 1 and sets the block heap up over it; false
  // (reported) when either fails.
  static bool InitClipHeap();
  static void ReleaseClipHeap();
  static bool HasClipHeap();

  // A free track becomes a used track of the type, with an empty slot array from the clip heap;
  // false (reported) when the array cannot be had.
  bool Init(int type, CDemo* demo);
  // Releases every clip and the slot array; the track is free again.
  void Release();
  // The slots the per-frame step walks: every slot in a movie cutscene, the used ones otherwise.
  void PrepareClips();
  // A new waiting clip of the track's type in the first empty slot; null when the track is full,
  // the heap has no room or the type takes no clips.
  CClip* NewClip();
  // One frame of the clips against the player's clock; true when a clip started.
  bool Update();

  // The clip in slot i unless the slot is empty or its clip free.
  CClip* GetClip(int i) const;
  int GetClipMax() const;
  int CountUsedSlots() const;
  // Clips (any state but free) active at the frame, and the n-th of them in slot order.
  int CountClipsAt(float frame) const;
  CClip* GetClipAt(float frame, int n) const;
  // The clip with the smallest start frame (the first in slot order on ties), or null.
  CClip* GetFirstClip() const;

  // The owning player (reported when the track has none).
  CDemo* GetDemo() const;

  CDemo* mpDemo = nullptr;
  uint8_t mStat = STAT_NOTUSE;
  int32_t mType = 0;
  int16_t mNumber = -1;  // -1 for types without a number
  int32_t mValidClipNum = 0;
  // The greatest start frame among the clips that started or ran so far in this frame's walk
  // over the track (0 when the walk begins).
  float mLatestStart = 0.0f;
  CHeapFrame mClipSlotFrame;
  CHeapFrame* mpClipHeapTop = nullptr;  // one frame per possible clip; a used frame holds its clip
};
