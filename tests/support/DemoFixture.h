#pragma once
// A cutscene player with what it runs on: fresh game heaps and engine statics, a light manager as
// the current one, both music-stream channels with handles, and the package written by the
// package writer in a loaded-file record. Model works left in the work lists are killed at the end.
#include <gtest/gtest.h>

#include <memory>

#include "game/CAppli.h"
#include "high/CDemo.h"
#include "high/CLightMgr.h"
#include "high/CWorkMove.h"
#include "high/HighStatics.h"
#include "low/CriAdx.h"
#include "support/DemoPackageWriter.h"
#include "support/GameHeaps.h"

namespace test {

class DemoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    ASSERT_TRUE(StartGameHeaps());
    gAppli.mpLightMgr = &mLights;
    gAppli.mPartState = 0;
    AdxtResetHandles();
    gCriAdx.Init();
  }
  void TearDown() override {
    mDemo.Release();
    KillWorks();
    gAppli.mpLightMgr = nullptr;
    mRecord.reset();
    mStage.reset();
    AdxtResetHandles();
    ResetGameMemory();
  }

  // Removes every work (the lists destroy killed works two passes later).
  static void KillWorks() {
    gWorkMove.KillAll();
    for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
  }

  bool Init(const DemoPackageSpec& spec, const Named* stage = nullptr) {
    mRecord = std::make_unique<LoadedRecord>(WriteDemoPackage(spec));
    if (stage != nullptr) mStage = std::make_unique<LoadedRecord>(WriteStagePackage(*stage));
    return mDemo.Init(&mRecord->record, mStage ? &mStage->record : nullptr);
  }
  bool InitMovie(DemoPackageSpec spec) {
    spec.movie = true;
    mRecord = std::make_unique<LoadedRecord>(WriteDemoPackage(spec));
    return mDemo.InitMovie(&mRecord->record);
  }

  // One frame as the demo scene runs it: the player, the work lists, the start-frame mark cleared.
  bool Frame() {
    const bool end = mDemo.Update();
    gWorkMove.Move();
    mDemo.mIsStartFrame = 0;
    return end;
  }

  CLightMgr mLights;
  CDemo mDemo;
  std::unique_ptr<LoadedRecord> mRecord;
  std::unique_ptr<LoadedRecord> mStage;
};

}  // namespace test
