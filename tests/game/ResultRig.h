#pragma once
// The surroundings of the result scene's and the unlock announcements' tests: the screen
// environment, a game pack in a temporary installation whose every file is a small package with
// message texts as items 2 and 4, the file numbers the scene and the announcements load named in
// the game tables, a running mission record and its event object, a scripted pad, and a frame
// that runs the load queue, the load control, the caller's step and the fade.
#include <cstdint>
#include <string>
#include <vector>

#include "ResultFakes.h"
#include "game/CAppli.h"
#include "game/CEventMission.h"
#include "game/CGameW.h"
#include "game/CLoadCtrl.h"
#include "game/CSystemData.h"
#include "game/GameTables.h"
#include "high/CFadeControl.h"
#include "high/CLoad.h"
#include "high/CMessageMgr.h"
#include "low/GraphPacket.h"
#include "low/KernelCConfigData.h"
#include "support/ScriptedPad.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/MessageWriter.h"
#include "tests/support/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"

namespace test {

// All twenty missions of a difficulty class at one result (0xff not cleared) in the system data.
inline void StoreResults(int modeNo, uint8_t result) {
  for (int mission = 1; mission <= 20; ++mission) gSystemData.SetU8(1720 + 21 * modeNo + mission, result);
}

class ResultRig {
 public:
  // Physical files of the pack (the game's numbers name the first ones through the tables).
  static constexpr int kFileCount = 3840;
  static constexpr int kHudFile = 3835;

  explicit ResultRig(const std::string& extraTables = "") {
    gConfigData.languageIndex = 0;
    std::string tables = "[file-ids]\n";
    // The palace result, the other characters' result and the save background; the unlock files.
    for (int number : {251, 272, 3822}) tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    for (int number = 3800; number <= 3831; ++number) {
      tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    }
    install_.WriteText("data2/gametables.txt", tables + extraTables);
    GameTablesReset();
    const std::vector<uint8_t> text = Text(WriteMessageFile({{20007, {"reward"}}}));
    const std::vector<uint8_t> package = LayoutPackage({Bytes(16, 1), Bytes(16, 2), text, Bytes(16, 3), text});
    PackWriter pack;
    for (int i = 0; i < kFileCount; ++i) {
      if (i == kHudFile) pack.AddEntry(LayoutPackage(HudChunks()));
      else pack.AddEntry(package);
    }
    WinAfsReset();
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    gLoadCtrl.Init();
    gMessageMgr.Init();
    hudDesc_ = SFileDesc{0, kHudFile};
    gLoadCtrl.LoadStay(3, &hudDesc_);
    Frames(4);
    fake::Result() = fake::ResultScreens{};
    gameW_.mpEventMission = &event_;
    for (uint8_t& result : gameW_.mMissionResult) result = 0xff;
    gAppli.mpGameW = &gameW_;
  }
  ~ResultRig() {
    fake::Result() = fake::ResultScreens{};
    ScreenEnv::EndAllWorks();
    gAppli.mpGameW = nullptr;
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    gMessageMgr.Exit();
    gLoad.Init();
    gLoadCtrl.Init();
    WinAfsReset();
    gSystemData = CSystemData();
    gFadeControl.Reset();
    GameTablesReset();
  }

  static std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

  // One frame: the pad, the load queue and the load control, the step, the fade.
  template <class Step>
  void Frame(Step&& step) {
    pad_.Frame();
    GraphResetOtLists();
    AfsUpdate();
    gLoadCtrl.Update();
    step();
    gFadeControl.Update();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame([] {});
  }
  // Decide on every other frame, as a player reading each page would.
  void HoldDecideEveryOtherFrame(int frame) { pad_.Button(2, frame % 2 == 0); }

  CGameW& GameW() { return gameW_; }
  CEventMission& Event() { return event_; }

 private:
  ScreenEnv env_;
  TempInstall install_;
  ScriptedPad pad_;
  SFileDesc hudDesc_{};
  CEventMission event_;
  CGameW gameW_;
};

}  // namespace test
