// Damaged sample files: reported, and the game runs on or waits without a crash.
#include "tests/e2e/SampleGameTest.h"

namespace sample_e2e {
namespace {

TEST_F(SampleGameTest, ATruncatedPackIsReportedAndTheGameWaitsWithoutCrashing) {
  // The pack keeps its header and index; every file they name lies past its end.
  const std::string pack = install_.File("data/GData.pak");
  uint8_t head[12] = {};
  {
    std::ifstream in(pack, std::ios::binary);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), sizeof(head))) << pack;
  }
  const uint32_t firstData = ReadU32LE(head + 8);
  ASSERT_GT(firstData, 8u);
  ASSERT_LT(firstData, std::filesystem::file_size(pack));
  std::filesystem::resize_file(pack, firstData);
  rigs::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  EXPECT_GE(game.RunUntil([] { return gAppli.mStep == APPLI_BOOT_MISSING_DATA; }, 600), 0) << WinDebugLogText();
  EXPECT_NE(WinDebugLogText().find("the game data is missing"), std::string::npos) << WinDebugLogText();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(GameRunScene(), -1) << "no scene starts on a damaged pack";
}

TEST_F(SampleGameTest, AFigureModelWithAJointCountPastItsEndIsRefusedAndTheRoomStillRuns) {
  // Item 1 of each of the first character's main packages: the joint count byte (+0x11) says 255.
  const std::string path = install_.File("data/GData.pak");
  std::string pack = install_.Read("data/GData.pak");
  ASSERT_FALSE(pack.empty());
  for (int file = sample::SAMPLE_CHARACTER_FILE; file < sample::SAMPLE_CHARACTER_FILE + sample::SAMPLE_CHARACTER_FILE_COUNT;
       ++file) {
    const uint32_t at = ReadU32LE(reinterpret_cast<const uint8_t*>(&pack[8 + 8 * file]));
    const uint32_t model = ReadU32LE(reinterpret_cast<const uint8_t*>(&pack[at + 8 + 4 * 1]));
    ASSERT_NE(model, 0u);
    pack[at + model + 0x11] = static_cast<char>(255);
  }
  install_.Write("data/GData.pak", pack);

  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  game.pad().Release();
  // Refused by the model check when its joint tables run past the file's end, else by the player,
  // whose form has bones for 24 joints.
  const std::string& log = WinDebugLogText();
  EXPECT_TRUE(log.find("model file refused: joint tables inside the file") != std::string::npos ||
              log.find("model file refused: more joints than a player form's bones") != std::string::npos)
      << log;
}

}  // namespace
}  // namespace sample_e2e
