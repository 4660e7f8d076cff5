/*
 * Drives an effect clip by hand through Start and End and checks the CEffectBase work it holds in
 * mWork. SetUp builds the effect heap, empties both managers and registers one record of life 100
 * under kEffectNo; Clip then adds clips of a chosen kind and number to one shared track. The track
 * itself is never updated, so what changes comes from the direct calls.
 */
#include "high/demo/CEffectClip.h"

#include <gtest/gtest.h>

#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CPtclMgr.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/EffectTakeOver.h"

namespace {

constexpr int16_t kEffectNo = 21;

class CEffectClipTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    ASSERT_TRUE(CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false));
    // With both managers empty, the number 21 stands for an effect alone, so a lookup of another
    // number or of a particle has to miss.
    gEffectMgr.Reset();
    gPtclMgr.Reset();
    mRecord.Life(100);
    ASSERT_TRUE(gEffectMgr.Register(mRecord.bytes.data(), static_cast<uint32_t>(mRecord.bytes.size()), kEffectNo));
    mTrack = &AddTrack(TRACK_TYPE_EFFECT);
  }
  void TearDown() override {
    // The works go first, while the effect heap is still there; TermHeap comes after them.
    KillWorks();
    gEffectMgr.Reset();
    CEffectBase::TermHeap();
    DemoFixture::TearDown();
  }
  CEffectClip* Clip(uint8_t kind, int16_t no) {
    auto* clip = AddClip<CEffectClip>(*mTrack);
    clip->mKind = kind;
    clip->mNo = no;
    return clip;
  }

  formats::EffectRecord mRecord;
  CTrack* mTrack = nullptr;
};

TEST_F(CEffectClipTest, TheLengthIsTheResourcesLength) {
  EXPECT_EQ(Clip(EFFECT_CLIP_EFFECT, kEffectNo)->GetLength(), 100.0f);
  // Number 3 is not registered, and 21 is no particle: a missing resource gives -1 as the length.
  EXPECT_EQ(Clip(EFFECT_CLIP_EFFECT, 3)->GetLength(), -1.0f);
  EXPECT_EQ(Clip(EFFECT_CLIP_PARTICLE, kEffectNo)->GetLength(), -1.0f);
}

TEST_F(CEffectClipTest, TheEffectPlaysAtTheClipsSpeedUntilTheClipEnds) {
  CEffectClip* clip = Clip(EFFECT_CLIP_EFFECT, kEffectNo);
  // No attachment: the slot and bone of the attachment are not used.
  clip->mAttachTrack = 0;
  clip->mBone = 3;
  clip->mPos[0] = 1.0f;
  clip->mPos[1] = 2.0f;
  clip->mPos[2] = 3.0f;
  clip->mSca[0] = 2.0f;
  clip->mScale = 2.0f;
  ASSERT_TRUE(clip->Start());
  auto* work = static_cast<CEffectBase*>(clip->mWork.Get());
  ASSERT_NE(work, nullptr);
  // The clip's scale of 2 stretches it, so the effect runs at 1 / 2 of its rate.
  EXPECT_EQ(work->mOwnRate, 0.5f);
  EXPECT_EQ(work->mLinger, 1);
  EXPECT_EQ(work->mpParentMatrix, nullptr);
  EXPECT_EQ(work->mMatrix.m[0][0], 2.0f);
  EXPECT_EQ(work->mMatrix.m[3][0], 1.0f);
  EXPECT_EQ(work->mMatrix.m[3][2], 3.0f);
  clip->End();
  EXPECT_TRUE(clip->mWork.IsEmpty());
  // End only requests the kill, so the work can still be read here.
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEffectClipTest, AnEffectThatEndedBeforeTheClipIsLetGoAndItsMemorysNextEffectLeftAlone) {
  CEffectClip* clip = Clip(EFFECT_CLIP_EFFECT, kEffectNo);
  ASSERT_TRUE(clip->Start());
  auto* work = static_cast<CEffectBase*>(clip->mWork.Get());
  ASSERT_NE(work, nullptr);
  // The effect is ended from outside (as a purge would) and goes; the next effect takes its blocks.
  CEffectBase* stranger = test::EndAndTakeOver(work, [] { gWorkMove.Move(); });
  ASSERT_NE(stranger, nullptr);
  // The case needs the same address: a bare pointer kept by the clip would now lead to the
  // stranger.
  ASSERT_EQ(test::Address(stranger), test::Address(work));
  EXPECT_EQ(clip->mWork.Get(), nullptr);
  clip->End();
  EXPECT_EQ(stranger->GetLifeState(), WORK_STATE_CREATED);
}

TEST_F(CEffectClipTest, AStartWithoutAnEffectIsRefused) {
  AssertRecorder recorder;
  EXPECT_FALSE(Clip(4, kEffectNo)->Start());
  EXPECT_FALSE(Clip(EFFECT_CLIP_EFFECT, 3)->Start());
  EXPECT_FALSE(Clip(EFFECT_CLIP_PARTICLE, kEffectNo)->Start());
}

}  // namespace
