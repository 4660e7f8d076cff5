#pragma once
// The surroundings of the result scene's and the unlock announcements' tests: the screen
// environment, a game pack in a temporary installation whose every file is a small package with
// message texts as items 2 and 4, the file numbers the scene and the announcements load named in
// the game tables, a running mission record and its event object, a scripted pad, a memory card
// whose dialog is answered "yes", and a frame that runs the card library, the load queue, the load
// control, the caller's step and the fade, and logs the mission-select pages' screens made in it.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/scene/MisSelectFakes.h"
#include "tests/game/scene/ResultFakes.h"
#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/CMcAppli.h"
#include "low/GraphPacket.h"
#include "low/KernelCConfigData.h"
#include "low/Mcs.h"
#include "tests/support/ScriptedPad.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/MessageWriter.h"
#include "tests/support/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinMemCard.h"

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
  // The mission-select pages the scene starts: the ranking's file and the memory card's.
  static constexpr int kRankingFile = 3832;
  static constexpr int kMemoryCardFile = 3833;

  explicit ResultRig(const std::string& extraTables = "") {
    gConfigData.languageIndex = 0;
    std::string tables = "[file-ids]\n";
    // The palace result, the other characters' result and the save background; the unlock files.
    for (int number : {251, 272, 3822}) tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    for (int number = 3800; number <= 3831; ++number) {
      tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    }
    tables += "4000 fixed 0:" + std::to_string(kRankingFile) + "\n";
    tables += "7008 fixed 0:" + std::to_string(kMemoryCardFile) + "\n";
    install_.WriteText("data2/gametables.txt", tables + extraTables);
    GameTablesReset();
    const std::vector<uint8_t> text = Text(WriteMessageFile({{20007, {"reward"}}}));
    const std::vector<uint8_t> package = LayoutPackage({Bytes(16, 1), Bytes(16, 2), text, Bytes(16, 3), text});
    // The memory card page's messages are its item 18.
    std::vector<std::vector<uint8_t>> cardChunks(19);
    cardChunks[18] = Text(WriteMessageFile({{20005, {"save"}}}));
    PackWriter pack;
    for (int i = 0; i < kFileCount; ++i) {
      if (i == kHudFile) pack.AddEntry(LayoutPackage(HudChunks()));
      else if (i == kMemoryCardFile) pack.AddEntry(LayoutPackage(cardChunks));
      else pack.AddEntry(package);
    }
    test::MountGamePack(install_, pack);
    McsInit();
    CMcAppli::SetInputReader(&AnswerCard);
    gLoadCtrl.Init();
    gMessageMgr.Init();
    hudDesc_ = SFileDesc{0, kHudFile};
    gLoadCtrl.LoadStay(3, &hudDesc_);
    Frames(4);
    fake::Result() = fake::ResultScreens{};
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    gameW_.mpEventMission = &event_;
    for (uint8_t& result : gameW_.mMissionResult) result = 0xff;
    gAppli.mpGameW = &gameW_;
  }
  ~ResultRig() {
    fake::Result() = fake::ResultScreens{};
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    ScreenEnv::EndAllWorks();
    gAppli.mpGameW = nullptr;
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    gMessageMgr.Exit();
    gMcAppli.ReleaseHeap();
    CMcAppli::SetInputReader(nullptr);
    McsReset();
    WinMemCardReset();
    gLoad.Init();
    gLoadCtrl.Init();
    WinAfsReset();
    gSystemData = CSystemData();
    gFadeControl.Reset();
    GameTablesReset();
  }

  static std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

  // One frame: the pad, the card library, the load queue and the load control, the step, the fade.
  template <class Step>
  void Frame(Step&& step) {
    pad_.Frame();
    McsUpdate();
    GraphResetOtLists();
    AfsUpdate();
    gLoadCtrl.Update();
    step();
    gFadeControl.Update();
    LogMenuScreens();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame([] {});
  }
  // Decide on every other frame, as a player reading each page would.
  void HoldDecideEveryOtherFrame(int frame) { pad_.Button(2, frame % 2 == 0); }

  // The mission-select pages' screens made by the step, in the result log: "ranking <parameter>",
  // "memoryCard <page>". A ranking is read at once.
  static void LogMenuScreens() {
    fake::MisSelectMenus().Scan();
    std::vector<fake::MisSelectScreen>& made = fake::MisSelectMenus().created;
    for (const fake::MisSelectScreen& screen : made) {
      fake::Result().log.push_back(screen.name + " " + std::to_string(screen.args.at(0)));
      fake::Result().files.push_back(SFileDesc{0, static_cast<int16_t>(screen.file)});
      if (screen.name == "ranking") screen.screen->mResult = 1;
    }
    made.clear();
  }

  // The card dialog: "yes" to its questions (save here, overwrite), decide on every other frame.
  static McAppliInput AnswerCard() {
    static int frame = 0;
    const int message = gMcAppli.GetMessage();
    const bool question = message == 20049 || message == 20050 || message == 20062;
    McAppliInput input{};
    input.left = question;
    input.decide = ++frame % 2 == 0 && (!question || gMcAppli.GetYesNoCursor() == 0);
    return input;
  }

  bool Saved() const { return install_.Exists("save0.sav"); }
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
