#pragma once
// The surroundings of the result scene's and the unlock announcements' tests: the screen
// environment, a game pack in a temporary installation whose files are small packages with
// message texts as items 2 and 4 and, for the screens the scene shows, their layout files; the
// file numbers the scene and the announcements load named in the game tables, a running mission
// record and its event object, a scripted pad that answers the screens as a player would, a memory
// card whose dialog is answered "yes", and a frame that runs the card library, the load queue, the
// load control, the caller's step and the fade, and logs every screen made in it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/scene/MisSelectFakes.h"
#include "game/ui/popup/CUIDExtraInfo.h"
#include "game/ui/result/CUIDResult.h"
#include "game/ui/result/CUIDResultBP.h"
#include "game/ui/front/CUIDSaveBg.h"
#include "game/ui/front/CUIDTotalRanking.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkMove.h"
#include "host/GameController.h"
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
#include "rigs/ScriptedPad.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "formats/PackWriter.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "rigs/TempInstall.h"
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
  // Every result picture is this file.
  static constexpr int kPictureFile = 3834;
  // The mission result's file for character type 0 (its built-in number 221).
  static constexpr int kResultFile = 1665;

  // `broken`: physical files whose screen layouts are missing (the screen's set-up fails).
  explicit ResultRig(const std::string& extraTables = "", const std::set<int>& broken = {}) {
    gConfigData.languageIndex = 0;
    std::string tables = "[file-ids]\n";
    // The survival result, the other characters' result and the save prompt; the unlock files.
    for (int number : {251, 272, 3822}) tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    for (int number = 3800; number <= 3831; ++number) {
      tables += std::to_string(number) + " fixed 0:" + std::to_string(number) + "\n";
    }
    for (int picture : {240, 245, 246, 247, 248, 249, 270, 271, 273, 274, 275, 276, 277, 278, 279, 290, 291, 292}) {
      tables += std::to_string(picture) + " fixed 0:" + std::to_string(kPictureFile) + "\n";
    }
    tables += "4000 fixed 0:" + std::to_string(kRankingFile) + "\n";
    tables += "7008 fixed 0:" + std::to_string(kMemoryCardFile) + "\n";
    install_.WriteText("data2/gametables.txt", tables + extraTables);
    GameTablesReset();
    const std::string messages = formats::WriteMessageFile({{20007, {"reward"}}});
    const std::vector<uint8_t> text = Text(messages);
    const std::vector<uint8_t> package = formats::PackageOfItems({formats::Bytes(16, 1), formats::Bytes(16, 2), text, formats::Bytes(16, 3), text});
    // The memory card page's messages are its item 18.
    std::vector<std::vector<uint8_t>> cardChunks(19);
    cardChunks[18] = Text(formats::WriteMessageFile({{20005, {"save"}}}));
    formats::PackWriter pack;
    for (int i = 0; i < kFileCount; ++i) {
      if (broken.count(i) != 0) pack.AddEntry(package);
      else if (i == kHudFile) pack.AddEntry(formats::PackageOfItems(formats::HudChunks()));
      else if (i == kMemoryCardFile) pack.AddEntry(formats::PackageOfItems(cardChunks));
      else if (i == kResultFile || i == 272) pack.AddEntry(formats::PackageOfItems(formats::ResultScreenChunks()));
      else if (i == 251) pack.AddEntry(formats::PackageOfItems(formats::SurvivalResultChunks()));
      else if (i == 3822) pack.AddEntry(formats::PackageOfItems(formats::SingleLayoutChunks()));
      else if (i >= 3800 && i <= 3831) pack.AddEntry(formats::PackageOfItems(formats::ExtraInfoChunks(messages)));
      else if (i == kRankingFile) pack.AddEntry(formats::PackageOfItems(formats::RankingChunks()));
      else if (i == kPictureFile) pack.AddEntry(formats::PackageOfItems(formats::ResultPictureChunks()));
      else pack.AddEntry(package);
    }
    test::MountGamePack(install_, pack);
    McsInit();
    // The card's sequence as the program starts it: no message left by an earlier card page.
    gMcAppli.Start(0);
    CMcAppli::SetInputReader(&AnswerCard);
    gLoadCtrl.Init();
    gMessageMgr.Init();
    hudDesc_ = SFileDesc{0, kHudFile};
    EXPECT_TRUE(gLoadCtrl.LoadStay(3, &hudDesc_));
    Frames(4);
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    gameW_.mpEventMission = &event_;
    for (uint8_t& result : gameW_.mMissionResult) result = 0xff;
    gAppli.mpGameW = &gameW_;
  }
  ~ResultRig() {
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
    LogScreens();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame([] {});
  }
  // Decide on every other frame, as a player reading each page would.
  void HoldDecideEveryOtherFrame(int frame) { pad_.Button(2, frame % 2 == 0); }

  // A player's input for the frame: decide on every other frame, except that in a result screen's
  // menu the cursor is first moved (left, every other frame) to the next item of `items`, and at
  // the save prompt to "yes" when `saveYes`.
  void PlayerInput(int frame) {
    const bool even = frame % 2 == 0;
    bool left = false;
    bool decide = even;
    for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
      int cursor = -1;
      if (auto* result = dynamic_cast<CUIDResult*>(work); result != nullptr && result->mPhase == 7) {
        cursor = result->GetCursor();
      } else if (auto* survival = dynamic_cast<CUIDResultBP*>(work); survival != nullptr && survival->mPhase == 5) {
        cursor = survival->GetCursor();
      } else if (auto* prompt = dynamic_cast<CUIDSaveBg*>(work); prompt != nullptr && prompt->mStep[0] == 2 &&
                                                                   gAppli.mYesNoCursor != (saveYes ? 0 : 1)) {
        left = even;
        decide = false;
      }
      if (cursor < 0 || items.empty()) continue;
      if (cursor != items.front()) {
        left = even;
        decide = false;
      } else if (decide) {
        items.erase(items.begin());
      }
    }
    pad_.Button(2, decide);
    pad_.Hat(left ? 27000 : host::CONTROLLER_HAT_CENTRED);
  }

  // The mission-select pages' screens made by the step, in the log: "memoryCard <page>".
  void LogMenuScreens() {
    fake::MisSelectMenus().Scan();
    std::vector<fake::MisSelectScreen>& made = fake::MisSelectMenus().created;
    for (const fake::MisSelectScreen& screen : made) {
      log.push_back(screen.name + " " + std::to_string(screen.args.at(0)));
      files.push_back(SFileDesc{0, static_cast<int16_t>(screen.file)});
    }
    made.clear();
  }

  // The screens made since the last frame: "result", "result final" (menu lock), "palace",
  // "extra", "save bg", "ranking <caller kind>"; and the lines the extra screens were given.
  void LogScreens() {
    std::set<CWork*> now;
    for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
      now.insert(work);
      if (auto* extra = dynamic_cast<CUIDExtraInfo*>(work)) {
        int lines = 0;
        for (int32_t message : extra->mMessage) lines += message >= 0 ? 1 : 0;
        int& seen = extraLines_[work];
        if (lines > seen) messagesShown.push_back(extra->mMessage[lines - 1]);
        seen = lines;
      }
      if (seen_.count(work) != 0) continue;
      std::string name;
      const SLoadOne* file = nullptr;
      if (auto* result = dynamic_cast<CUIDResult*>(work)) {
        name = result->GetMenuLock() != 0 ? "result final" : "result";
        file = result->GetFile();
      } else if (auto* survival = dynamic_cast<CUIDResultBP*>(work)) {
        name = "palace";
        file = survival->GetFile();
      } else if (auto* extra = dynamic_cast<CUIDExtraInfo*>(work)) {
        name = "extra";
        file = extra->GetFile();
      } else if (auto* prompt = dynamic_cast<CUIDSaveBg*>(work)) {
        name = "save bg";
        file = prompt->GetFile();
      } else if (auto* ranking = dynamic_cast<CUIDTotalRanking*>(work)) {
        name = "ranking " + std::to_string(ranking->GetCallerKind());
        file = ranking->GetFile();
      } else {
        continue;
      }
      log.push_back(name);
      files.push_back(file != nullptr && file->desc != nullptr ? *file->desc : SFileDesc{0, -1});
    }
    for (auto it = extraLines_.begin(); it != extraLines_.end();) it = now.count(it->first) != 0 ? std::next(it) : extraLines_.erase(it);
    seen_ = now;
  }
  void ClearLog() {
    log.clear();
    files.clear();
    messagesShown.clear();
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

  // The menu items the player picks in turn in the result screens' menus.
  std::vector<int> items;
  bool saveYes = true;
  // What the frames made: the screens in order, the file of each, the extra screens' new lines.
  std::vector<std::string> log;
  std::vector<SFileDesc> files;
  std::vector<int32_t> messagesShown;
  CGameW& GameW() { return gameW_; }
  CEventMission& Event() { return event_; }

 private:
  ScreenEnv env_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  SFileDesc hudDesc_{};
  CEventMission event_;
  CGameW gameW_;
  std::set<CWork*> seen_;
  std::map<CWork*, int> extraLines_;
};

}  // namespace test
