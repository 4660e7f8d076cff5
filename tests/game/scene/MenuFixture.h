#pragma once
// An installation for the menu tests: loose data files named by the file table, the logical
// numbers of the menus' pages mapped to them, a memory card with its icon files, and frames that
// run the card library, the load queue, the load control, the fade and the works. The card dialog
// is answered like a person would (decide, or "yes" then decide).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/scene/MisSelectFakes.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "host/GameController.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/CMcAppli.h"
#include "low/KernelCConfigData.h"
#include "low/Mcs.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "tests/support/PlayerVolume.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinFileTable.h"
#include "win32/WinMemCard.h"
#include "win32/WinSettings.h"

namespace test {

// A package whose item `item` is a message text (the items before it absent).
inline std::vector<uint8_t> MessagePackage(int item, int message) {
  std::vector<std::vector<uint8_t>> chunks(item + 1);
  const std::string text = formats::WriteMessageFile({{message, {"m"}}});
  chunks[item].assign(text.begin(), text.end());
  return formats::PackageOfItems(chunks);
}

class MenuFixture : public ::testing::Test {
 protected:
  // Every test starts from the default settings (the language its files are written for); a test
  // that wants another sets it in its set-up.
  MenuFixture() { gConfigData = CConfigData{}; }

  struct File {
    int logical;   // the game's number
    int data;      // the file's data number
    std::vector<uint8_t> bytes;
  };

  // Writes the files and maps their logical numbers, then starts the card, the queue and the
  // load control.
  void Install(const std::vector<File>& files, const std::string& extraTables = "") {
    std::string table = "234 icon.sys\n235 icon00.ico\n236 icon01.ico\n237 icon02.ico\n";
    std::string ids = "[file-ids]\n";
    for (const File& file : files) {
      const std::string name = "f" + std::to_string(file.data) + ".pac";
      table += std::to_string(file.data) + " " + name + "\n";
      install_.WriteFile("data2/" + name, file.bytes);
      if (file.logical >= 0) ids += std::to_string(file.logical) + " fixed 0:" + std::to_string(file.data) + "\n";
    }
    install_.WriteText("data2/filetable.txt", table);
    install_.WriteText("data2/gametables.txt", ids + extraTables);
    install_.WriteFile("data2/icon00.ico", std::vector<uint8_t>(109016, 0xA1));
    install_.WriteFile("data2/icon01.ico", std::vector<uint8_t>(128088, 0xA2));
    install_.WriteFile("data2/icon02.ico", std::vector<uint8_t>(109016, 0xA3));
    install_.WriteFile("data2/icon.sys", std::vector<uint8_t>(964, 0xA4));
    GameTablesReset();
    // A second installation in one test is read afresh: its file table lists the files it adds.
    WinFileTableReset();
    WinAfsReset();
    CMcAppli::SetInputReader(&MenuFixture::Answer);
    gSystemData = CSystemData();
    gSystemData.SetU8(SYSTEM_DATA_FRAME_RATE, 60);
    WinSetDisplaySettings(640, 480, true);
    testing::internal::CaptureStdout();
    McsInit();
    AfsInit();
    testing::internal::GetCapturedStdout();
    gLoadCtrl.Init();
    ASSERT_TRUE(gMessageMgr.Init());
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    gFadeControl.Reset();
  }

  void TearDown() override {
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    ScreenEnv::EndAllWorks();
    gMcAppli.ReleaseHeap();
    CMcAppli::SetInputReader(nullptr);
    CancelAtPort() = false;
    gMessageMgr.Exit();
    gLoad.Init();
    gLoadCtrl.Init();
    McsReset();
    WinMemCardReset();
    WinAfsReset();
    WinSettingsResetForTest();
    gConfigData = CConfigData{};
    gSystemData = CSystemData();
    GameTablesReset();
    // A music-volume fade a screen started (the style explanation's) ends with the test.
    StopVolumeFades();
  }

  // One frame around the step: the card library, the load queue, the step, the load control, the
  // fade, then the works (all lists) unless the step moves them itself; then the new screens are
  // noted.
  template <class StepFn>
  void Frame(StepFn step, bool moveWorks = true) {
    McsUpdate();
    AfsUpdate();
    step();
    gLoadCtrl.Update();
    gFadeControl.Update();
    if (moveWorks) env_.Frame();
    fake::MisSelectMenus().Scan();
    ++frame_;
  }

  static bool& CancelAtPort() {
    static bool cancel = false;
    return cancel;
  }

  // The card dialog's answers: decide on notices, "yes" and decide on questions, never on two
  // frames in a row.
  static McAppliInput Answer() {
    McAppliInput input = {};
    static int last = -10;
    static int frame = 0;
    ++frame;
    // The port question (asked before its message shows): cancelled when the test says so.
    if (CancelAtPort() && McsGetStatus() == MCS_STATUS_CHOOSE_PORT) {
      input.cancel = true;
      return input;
    }
    if (frame - last < 2) return input;
    last = frame;
    switch (gMcAppli.GetMessage()) {
      case 20048: case 20061: case 20051: case 20063: case 20047: case 20020: case 20033: case 20034:
      case 20060:
        input.decide = true;
        break;
      case 20049: case 20050: case 20062:
        input.left = true;
        input.decide = gMcAppli.GetYesNoCursor() == 0;
        break;
      default:
        last = -10;
        break;
    }
    return input;
  }

  ScreenEnv env_;
  rigs::TempInstall install_;
  int frame_ = 0;
};

// The menu fixture of one front-end screen driven by the scripted pad: the screen's file loaded
// before the test opens the screen, the pad read before each frame's screens move.
class PadScreenFixture : public MenuFixture {
 protected:
  // Loads the screen's file by its game number and runs frames until it is in.
  void LoadScreenFile(int logical) {
    file_ = gLoadCtrl.LoadFileById(logical, 0, LANGUAGE_CURRENT);
    for (int i = 0; i < 20 && file_->state != LD_STATE_LOADED; ++i) Tick();
    ASSERT_EQ(file_->state, LD_STATE_LOADED);
  }
  void Tick() {
    pad_.Frame();
    Frame([] {});
  }
  // A frame with the button (none below 0) and the hat held, then one with everything released.
  void Press(int button, uint32_t hat = host::CONTROLLER_HAT_CENTRED) {
    if (button >= 0) pad_.Button(button, true);
    pad_.Hat(hat);
    Tick();
    pad_.Release();
    Tick();
  }

  rigs::ScriptedPad pad_;
  SLoadOne* file_ = nullptr;
};

}  // namespace test
