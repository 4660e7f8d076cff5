/*
 * Tests a track alone: how it hands out clips, when its Update starts and ends them, and how it
 * releases them. The player is only a clock here; tests set mDemo.mTime and update one track,
 * mostly through StepAt. Clips come from a shared clip heap, which has to exist before NewClip is
 * called, and their fields are set before PrepareClips and the first Update. Work-rate clips serve
 * as probes, since gWorkRate.mRate[1] shows whether one is running.
 */
#include "high/demo/CTrack.h"

#include <gtest/gtest.h>

#include "high/demo/CDemo.h"
#include "high/demo/CProgramClip.h"
#include "high/work/CWorkRate.h"
#include "high/demo/CWorkRateClip.h"
#include "high/work/HighStatics.h"
#include "low/KernelPoison.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"

namespace {

// Tracks of a player whose clock the test sets, on a fresh clip heap.
class CTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: statics, then the game heaps, then the clip heap that is made on top of
    // them.
    HighInitStatics();
    ASSERT_TRUE(rigs::StartGameHeaps());
    ASSERT_TRUE(CTrack::InitClipHeap());
    mDemo.mState = DEMO_STATE_PLAY;
  }
  void TearDown() override {
    // The player gives its tracks back before the memory under them is reset.
    mDemo.Release();
    rigs::ResetGameMemory();
  }

  CTrack& Track(int type) {
    // Takes the player's next track, so each call in a test gives another one.
    CTrack& track = mDemo.mTrack[mDemo.mTrackNum++];
    EXPECT_TRUE(track.Init(type, &mDemo));
    return track;
  }
  // A work-rate clip of a direct change: active while rate 1 is halved.
  CWorkRateClip* RateClip(CTrack& track, float start, float length) {
    // The cast holds only for a track of type TRACK_TYPE_WORKRATE, as the track decides which
    // class NewClip makes.
    auto* clip = static_cast<CWorkRateClip*>(track.NewClip());
    clip->mStartFrame = start;
    clip->mLife = length;
    clip->mDistValue = 0.5f;
    return clip;
  }
  void StepAt(CTrack& track, float now) {
    mDemo.mTime = now;
    track.Update();
  }

  CDemo mDemo;
};

TEST_F(CTrackTest, TheTypeTableGivesEachTypeItsClipCount) {
  const int maxClips[TRACK_TYPE_NUM] = {10, 120, 10, 100, 50, 150, 50, 200, 200, 100, 20, 1, 50, 65, 1, 50};
  const char* names[TRACK_TYPE_NUM] = {"WorkRate", "Camera", "Model",   "Motion",  "Facial", "Hide",
                                       "Shape",    "Effect", "Light",   "PadVibe", "Fade",   "Quake",
                                       "Program",  "Message", "Sound",  "ScrEfc"};
  for (int type = 0; type < TRACK_TYPE_NUM; ++type) {
    EXPECT_EQ(TrackTypeTbl[type].maxClips, maxClips[type]) << names[type];
    EXPECT_STREQ(TrackTypeTbl[type].name, names[type]);
    CTrack& track = Track(type);
    EXPECT_EQ(track.GetClipMax(), maxClips[type]) << names[type];
    // These three types have a clip count in the table, but NewClip gives null for them.
    const bool takesClips = type != TRACK_TYPE_FACIAL && type != TRACK_TYPE_SHAPE && type != TRACK_TYPE_QUAKE;
    CClip* clip = track.NewClip();
    EXPECT_EQ(clip != nullptr, takesClips) << names[type];
    if (clip != nullptr) {
      EXPECT_EQ(clip->mState, CLIP_STATE_WAIT) << names[type];
      EXPECT_EQ(clip->mpParent, &track) << names[type];
      EXPECT_EQ(clip->mSkipFrame, -1.0f) << names[type];
      EXPECT_EQ(clip->mCutFrame, -1.0f) << names[type];
      EXPECT_EQ(clip->mScale, 1.0f) << names[type];
      EXPECT_STREQ(clip->GetTypeName(), type == TRACK_TYPE_MODEL ? "MODELCLIP" : "CLIP") << names[type];
    }
  }
}

TEST_F(CTrackTest, AFullTrackGivesNoClip) {
  CTrack& sound = Track(TRACK_TYPE_SOUND);
  // The sound track has room for a single clip, so the second request already meets the limit.
  EXPECT_NE(sound.NewClip(), nullptr);
  EXPECT_EQ(sound.NewClip(), nullptr);
  CTrack& fade = Track(TRACK_TYPE_FADE);
  for (int i = 0; i < 20; ++i) EXPECT_NE(fade.NewClip(), nullptr) << i;
  EXPECT_EQ(fade.NewClip(), nullptr);
  EXPECT_EQ(fade.CountUsedSlots(), 20);
}

TEST_F(CTrackTest, ClipWindowsStartAndEndOnTheirFrames) {
  struct Case {
    const char* name;
    float skip, cut;
    float lastWaiting, firstActive, lastActive, firstDone;
  };
  const Case cases[] = {
      // start 100, length 60, scale 1: begins one frame early, ends one frame late.
      {"default skip and cut", -1.0f, -1.0f, 98.0f, 99.0f, 160.0f, 161.0f},
      {"skip and cut 0", 0.0f, 0.0f, 99.0f, 100.0f, 159.0f, 160.0f},
  };
  for (const Case& c : cases) {
    mDemo.Release();
    // Each case gets a new clip heap after the release, so nothing is left of the clip before.
    ASSERT_TRUE(CTrack::InitClipHeap());
    CTrack& track = Track(TRACK_TYPE_WORKRATE);
    CWorkRateClip* clip = RateClip(track, 100.0f, 60.0f);
    clip->mSkipFrame = c.skip;
    clip->mCutFrame = c.cut;
    track.PrepareClips();
    StepAt(track, c.lastWaiting);
    EXPECT_EQ(clip->mState, CLIP_STATE_WAIT) << c.name;
    // A skip of -1 opens the window at 100 - 1 = 99, and a cut of -1 closes it at 160 + 1 = 161.
    // With both 0 it runs from 100 to 160. An active clip is done on the closing frame itself.
    StepAt(track, c.firstActive);
    EXPECT_EQ(clip->mState, CLIP_STATE_ACTIVE) << c.name;
    EXPECT_EQ(gWorkRate.mRate[1], 0.5f) << c.name;
    StepAt(track, c.lastActive);
    EXPECT_EQ(clip->mState, CLIP_STATE_ACTIVE) << c.name;
    StepAt(track, c.firstDone);
    EXPECT_EQ(clip->mState, CLIP_STATE_DONE) << c.name;
    // Ending the clip gives the rate back.
    EXPECT_EQ(gWorkRate.mRate[1], 1.0f) << c.name;
    // Keeps a failed case from passing its halved rate on to the next.
    gWorkRate.mRate[1] = 1.0f;
  }
}

TEST_F(CTrackTest, APassedWindowNeverStarts) {
  CTrack& track = Track(TRACK_TYPE_WORKRATE);
  CWorkRateClip* clip = RateClip(track, 10.0f, 20.0f);
  track.PrepareClips();
  // Start 10, length 20 and the default cut put the end at 31, so already the first of these
  // frames is too late. The clip stays waiting and does not become done.
  for (float now : {31.0f, 40.0f, 100.0f}) {
    StepAt(track, now);
    EXPECT_EQ(clip->mState, CLIP_STATE_WAIT) << now;
  }
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);
}

TEST_F(CTrackTest, ARefusedClipFailsAndIsDoneOncePastItsEnd) {
  CTrack& track = Track(TRACK_TYPE_PROGRAM);
  auto* clip = static_cast<CProgramClip*>(track.NewClip());
  clip->mStartFrame = 100.0f;
  clip->mNo = 7;  // no such program
  track.PrepareClips();
  AssertRecorder recorder;
  // The window opens one frame before 100, so this is where Start is tried and refused.
  StepAt(track, 99.0f);
  EXPECT_EQ(clip->mState, CLIP_STATE_FAILED);
  StepAt(track, 161.0f);  // the end itself: still failed
  EXPECT_EQ(clip->mState, CLIP_STATE_FAILED);
  // A failed clip has to be past its end, 161, to be done, while an active one is done on reaching
  // it.
  StepAt(track, 161.5f);
  EXPECT_EQ(clip->mState, CLIP_STATE_DONE);
}

TEST_F(CTrackTest, AMovieCutsceneRunsItsTrackClockAtTwiceThePlayersTime) {
  mDemo.mMode = DEMO_MODE_MOVIE;
  CTrack& track = Track(TRACK_TYPE_WORKRATE);
  CWorkRateClip* clip = RateClip(track, 60.0f, 100.0f);
  // Without the default early frame the clip begins at exactly 60 on the track's clock.
  clip->mSkipFrame = 0.0f;
  track.PrepareClips();
  EXPECT_EQ(track.mValidClipNum, 10);  // every slot of the type
  mDemo.mOffset = 20.0f;
  StepAt(track, 9.5f);
  EXPECT_EQ(clip->mState, CLIP_STATE_WAIT);
  // The offset is added before doubling: (10 + 20) x 2 = 60 starts the clip, while (9.5 + 20) x 2
  // = 59 did not.
  StepAt(track, 10.0f);
  EXPECT_EQ(clip->mState, CLIP_STATE_ACTIVE);
}

TEST_F(CTrackTest, TheLatestStartOfTheWalkIsTheGreatestRunningStart) {
  CTrack& track = Track(TRACK_TYPE_WORKRATE);
  RateClip(track, 50.0f, 100.0f);
  // Created after the clip that starts at 50, so a walk that kept the last running start would
  // give 20.
  RateClip(track, 20.0f, 100.0f);
  RateClip(track, 90.0f, 100.0f);  // not begun at 60
  track.PrepareClips();
  mDemo.mTime = 60.0f;
  EXPECT_TRUE(track.Update());
  EXPECT_EQ(track.mLatestStart, 50.0f);
  EXPECT_FALSE(track.Update());  // nothing started; the two still run
  EXPECT_EQ(track.mLatestStart, 50.0f);
}

TEST_F(CTrackTest, ClipQueriesByFrameAndStart) {
  CTrack& track = Track(TRACK_TYPE_WORKRATE);
  CWorkRateClip* late = RateClip(track, 100.0f, 50.0f);
  CWorkRateClip* early = RateClip(track, 40.0f, 80.0f);
  late->mScale = 2.0f;
  // The earliest start counts, not the order in which the clips were created.
  EXPECT_EQ(track.GetFirstClip(), early);
  struct Case {
    float frame;
    int count;
    CClip* first;
    CClip* second;
  };
  const Case cases[] = {
      {39.9f, 0, nullptr, nullptr},
      {40.0f, 1, early, nullptr},
      {110.0f, 2, late, early},
      {120.0f, 1, late, nullptr},  // early ends at exactly 40 + 80
      {199.9f, 1, late, nullptr},
      {200.0f, 0, nullptr, nullptr},  // 100 + 50 x 2
  };
  // The queries use the bare start and length: early is not found at 39.9, although the default
  // skip lets Update start it from 39. The end is exclusive.
  for (const Case& c : cases) {
    EXPECT_EQ(track.CountClipsAt(c.frame), c.count) << c.frame;
    EXPECT_EQ(track.GetClipAt(c.frame, 0), c.first) << c.frame;
    EXPECT_EQ(track.GetClipAt(c.frame, 1), c.second) << c.frame;
  }
}

// The clip heap holds released clips back a while: a new track's clips take other blocks, and a
// late read through a kept clip fails.
TEST_F(CTrackTest, ReleasedClipsAreHeldBackFromTheNextTrack) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds hold released blocks back";
  CTrack& track = Track(TRACK_TYPE_MESSAGE);
  CClip* released = track.NewClip();
  ASSERT_NE(released, nullptr);
  track.Release();
  ASSERT_TRUE(track.Init(TRACK_TYPE_MESSAGE, &mDemo));
  // A heap that reused the block at once could hand out the same address again, and the old
  // pointer would reach a live clip.
  EXPECT_NE(track.NewClip(), released);
  EXPECT_TRUE(KernelIsPoisoned(released, 1));
}

TEST_F(CTrackTest, ReleaseFreesTheClipsForANewTrack) {
  CTrack& track = Track(TRACK_TYPE_MESSAGE);
  // 65 is the whole count of a message track, so the release has to empty every slot.
  for (int i = 0; i < 65; ++i) ASSERT_NE(track.NewClip(), nullptr);
  track.Release();
  EXPECT_EQ(track.mStat, STAT_NOTUSE);
  ASSERT_TRUE(track.Init(TRACK_TYPE_MESSAGE, &mDemo));
  EXPECT_EQ(track.CountUsedSlots(), 0);
  EXPECT_EQ(track.GetFirstClip(), nullptr);
  AssertRecorder recorder;
  track.Release();
  // The track is already unused after the release above, so this second one is met with an assert.
  track.Release();
  EXPECT_TRUE(recorder.From("high/CTrack"));
}

}  // namespace
