#pragma once
// A loaded-file record holding a package in game memory as the loader leaves it, and a cutscene
// player with what it runs on: the engine's statics, the draw environment, fresh game heaps, a
// light manager as the current one, both music-stream channels with handles, and the package of
// the package writer in a loaded-file record. Works left in the work lists are killed at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "high/demo/CDemo.h"
#include "high/demo/CDemoModelWork.h"
#include "high/model/CLightMgr.h"
#include "high/demo/CModelClip.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/CriAdx.h"
#include "formats/DemoPackageWriter.h"
#include "gs/GsDevice.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "formats/ModelWriter.h"

namespace test {

// A loaded-file record whose data is a copy of the bytes in game memory (heap 0).
class LoadedRecord {
 public:
  explicit LoadedRecord(const formats::PackageBytes& bytes) {
    void* memory = MemAlloc(&record.memory, static_cast<unsigned>(bytes.size()), 0);
    EXPECT_NE(memory, nullptr);
    if (memory == nullptr) return;
    std::memset(memory, 0, static_cast<size_t>(record.memory.GetSize()));
    std::memcpy(memory, bytes.data(), bytes.size());
    record.data = memory;
    record.state = LD_STATE_LOADED;
  }
  ~LoadedRecord() { record.memory.Release(); }
  LoadedRecord(const LoadedRecord&) = delete;
  LoadedRecord& operator=(const LoadedRecord&) = delete;

  uint8_t* Data() const { return static_cast<uint8_t*>(record.data); }

  SLoadOne record;
};

class DemoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    // The draw environment and the package manager first: they start on fresh game memory.
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    gScrEfcMgr.Init();
    gAppli.mpLightMgr = &mLights;
    gAppli.mPartState = 0;
    AdxtResetHandles();
    gCriAdx.Init();
  }
  void TearDown() override {
    // A drawn frame queues the scene models for the next scene begin: end the frame, as the device
    // would, before the models and their memory go, or a later test's first frame draws from them.
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    mDemo.Release();
    KillWorks();
    gAppli.mpLightMgr = nullptr;
    mRecord.reset();
    mStage.reset();
    AdxtResetHandles();
    gScrEfcMgr.Init();
    rigs::ResetGameMemory();
  }

  // Removes every work (the lists destroy killed works two passes later).
  static void KillWorks() {
    gWorkMove.KillAll();
    for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
  }

  bool Init(const formats::DemoPackageSpec& spec, const formats::Named* stage = nullptr) {
    mRecord = std::make_unique<LoadedRecord>(formats::WriteDemoPackage(spec));
    if (stage != nullptr) mStage = std::make_unique<LoadedRecord>(formats::WriteStagePackage(*stage));
    return mDemo.Init(&mRecord->record, mStage ? &mStage->record : nullptr);
  }
  bool InitMovie(formats::DemoPackageSpec spec) {
    spec.movie = true;
    mRecord = std::make_unique<LoadedRecord>(formats::WriteDemoPackage(spec));
    return mDemo.InitMovie(&mRecord->record);
  }

  // A track of the playing player built by hand, on the clip heap (set up when there is none).
  CTrack& AddTrack(int type, int number = -1) {
    if (!CTrack::HasClipHeap()) {
      EXPECT_TRUE(CTrack::InitClipHeap());
    }
    mDemo.mState = DEMO_STATE_PLAY;
    CTrack& track = mDemo.mTrack[mDemo.mTrackNum++];
    EXPECT_TRUE(track.Init(type, &mDemo));
    track.mNumber = static_cast<int16_t>(number);
    return track;
  }
  template <class Clip>
  Clip* AddClip(CTrack& track) {
    return static_cast<Clip*>(track.NewClip());
  }

  // A model file "mdl" built from the description, a texture package "tex" and a shadow model "shw".
  static formats::Named ModelResources(const formats::MdlSpec& spec = formats::ChainSpec(3)) {
    return {{"mdl", formats::WriteModel(spec).bytes}, {"tex", formats::SolidTexturePackage(1, 0x80808080u)}, {"shw", formats::WriteShadow({}).bytes}};
  }
  // The model work of clip i of the Model track numbered n, or null.
  CDemoModelWork* ModelWork(int n, int i = 0) {
    CTrack* track = mDemo.FindTrack(TRACK_TYPE_MODEL, n);
    CClip* clip = track != nullptr ? track->GetClip(i) : nullptr;
    return clip != nullptr ? static_cast<CModelClip*>(clip)->mpModelWork : nullptr;
  }

  // One frame as the demo scene runs it: the player, the work lists, the start-frame mark cleared.
  bool Frame() {
    const bool end = mDemo.Update();
    gWorkMove.Move();
    mDemo.mIsStartFrame = 0;
    return end;
  }
  // The same with the draw pass of the work lists in the view.
  bool DrawFrame(CView* view) {
    const bool end = Frame();
    CView::SetCurrent(view);
    CWorkTrans::DrawPass();
    CView::SetCurrent(nullptr);
    return end;
  }

  CLightMgr mLights;
  CDemo mDemo;
  std::unique_ptr<LoadedRecord> mRecord;
  std::unique_ptr<LoadedRecord> mStage;
};

}  // namespace test
