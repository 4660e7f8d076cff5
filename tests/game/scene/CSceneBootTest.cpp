#include "game/scene/CSceneBoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameTables.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/CMcAppli.h"
#include "low/CriAdx.h"
#include "low/CriSofdec.h"
#include "low/KernelCConfigData.h"
#include "low/Mcs.h"
#include "mw/MSE/MseGrm.h"
#include "formats/SaveImageWriter.h"
#include "formats/MessageWriter.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/StepRecorder.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinMemCard.h"
#include "win32/WinSettings.h"

namespace {

// The boot message files by language index.
constexpr int kMessageFiles[11] = {227, 228, 229, 230, 231, 232, 233, 13004, 13005, 13006, 13007};

class SceneBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();
    WinAfsReset();
    WinSetDisplaySettings(640, 480, true);  // as the save writer's images hold them
    const std::string text = formats::WriteMessageFile({{20000, {"Checking"}}});
    std::vector<std::pair<int, std::vector<uint8_t>>> files;
    for (int file : kMessageFiles) files.emplace_back(file, std::vector<uint8_t>(text.begin(), text.end()));
    test::WriteGamePack(install_, {}, files);
    gAppli.mStartUpBusy = 1;
  }
  void TearDown() override {
    gMcAppli.ReleaseHeap();
    McsReset();
    WinMemCardReset();
    gCriSofdec.Close();
    gMessageMgr.Exit();
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    gLoadCtrl.Init();
    WinAfsReset();
    GameTablesReset();
    WinSettingsResetForTest();
    gConfigData = CConfigData{};
    gAppli.mStartUpBusy = 0;
  }
  // The card library and the file system start as at program start, over what the test wrote.
  void Boot() {
    testing::internal::CaptureStdout();
    McsInit();
    AfsInit();
    testing::internal::GetCapturedStdout();
    gLoadCtrl.Init();
  }
  // The application's frame around the scene.
  int Frame(CSceneBoot& scene) {
    McsUpdate();
    AfsUpdate();
    gLoadCtrl.Update();
    const int result = scene.Update();
    test::EndAppliFrame();
    return result;
  }

  test::ScreenEnv env_;
  rigs::TempInstall install_;
};

TEST_F(SceneBootTest, TheCardCheckRestoresTheSettingsWhichAreAppliedBeforeTheLogoPlaysAtItsPlace) {
  // The save image's settings (bytes 28 on of its header): volume level 3, sound type 2.
  std::vector<uint8_t> header(formats::SaveImageWriter::kHeaderSize, 0);
  uint8_t config[CONFIG_DATA_BYTES];
  CConfigData saved;
  saved.volumeLevel = 3;
  saved.soundType = 2;
  saved.WriteBytes(config);
  std::copy(config, config + 40, header.begin() + 28);
  formats::SaveImageWriter writer;
  writer.SetHeader(header);
  install_.WriteFile("save0.sav", writer.Build());
  Boot();

  StepRecorder steps;
  CSceneBoot scene;
  std::vector<int> results;
  bool busyBeforeTheEnd = true;
  for (int frame = 0; frame < 600; ++frame) {
    const int result = Frame(scene);
    const bool ended = std::count(results.begin(), results.end(), 1) > 0;
    if (result == 0 && !ended) busyBeforeTheEnd = busyBeforeTheEnd && gAppli.mStartUpBusy == 1;
    results.push_back(result);
  }
  EXPECT_EQ(std::count(results.begin(), results.end(), 1), 1) << "returns 1 once";
  EXPECT_EQ(std::count(results.begin(), results.end(), 0), 599);
  EXPECT_TRUE(busyBeforeTheEnd) << "the controller message stays away until the last step";
  EXPECT_EQ(gAppli.mStartUpBusy, 0);

  const std::vector<std::string>& s = steps.steps;
  const auto lastCheck = std::find(s.rbegin(), s.rend(), "CMcAppli::RunCheck");
  const auto volume = std::find(s.begin(), s.end(), "CAppli::ApplyVolume");
  const auto soundType = std::find(s.begin(), s.end(), "CAppli::ApplySoundType");
  const auto logo = std::find(s.begin(), s.end(), "OpenGameMovie(2)");
  ASSERT_NE(lastCheck, s.rend());
  ASSERT_NE(volume, s.end());
  ASSERT_NE(soundType, s.end());
  ASSERT_NE(logo, s.end());
  EXPECT_LT(lastCheck.base() - 1, volume) << "the settings are applied once the check is done";
  EXPECT_LT(volume, soundType);
  EXPECT_LT(soundType, logo);
  // Level 3: music 39 %, effects and movies 48; sound type 2: the engine's output mode 2.
  EXPECT_EQ(gConfigData.volumeLevel, 3);
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 39);
  EXPECT_EQ(gCriSofdec.GetMaxVolume(), 48);
  EXPECT_EQ(gMseGrm.GetOutputMode(), 2);
  // The 512 x 448 logo in the middle of the 512 x 512 screen.
  const int32_t* placed = gCriSofdec.GetPlacement();
  EXPECT_EQ(std::vector<int32_t>(placed, placed + 4), (std::vector<int32_t>{0, 32, 512, 448}));
  EXPECT_FALSE(gCriSofdec.IsOpen()) << "closed once it has ended";
}

TEST_F(SceneBootTest, EachLanguageReadsItsOwnBootMessageFile) {
  Boot();
  for (int language = 0; language < 11; ++language) {
    SCOPED_TRACE(language);
    gConfigData.languageIndex = static_cast<int8_t>(language);
    CSceneBoot scene;
    for (int frame = 0; frame < 20 && scene.GetMessageRecord() == nullptr; ++frame) Frame(scene);
    const SLoadOne* record = scene.GetMessageRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->desc, nullptr);
    EXPECT_EQ(record->desc->fileNo, kMessageFiles[language]);
    gLoadCtrl.ReleaseAll();
  }
}

}  // namespace
