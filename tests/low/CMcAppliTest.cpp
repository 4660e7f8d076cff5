/*
 * Runs the save, load and check jobs of gMcAppli against a temporary installation, with a scripted
 * player and clock. In the usual frame loop the player looks at the message on the screen and sets
 * gInput, then the Mcs library, the load queue and the job take their turn, and the message is
 * recorded. A job is started, run until its result is not 0, and released. Outcomes are judged by
 * the recorded messages, the bytes of save0.sav, and gSystemData and gConfigData. These globals
 * outlive a test, so the fixture resets shared state around it.
 */
#include "low/CMcAppli.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/player/CPlayerWeapon.h"
#include "high/work/CLoad.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "low/Mcs.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FileSizeLimit.h"
#include "formats/SaveImageWriter.h"
#include "rigs/GameHeaps.h"
#include "rigs/HeapUse.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinMemCard.h"
#include "win32/WinSettings.h"

namespace {

McAppliInput gInput = {};
McAppliInput TakeInput() {
  // Reading takes the presses away, so one press counts for one read only. A button that is to
  // stay down must be set again.
  const McAppliInput input = gInput;
  gInput = {};
  return input;
}

int gClockCalls = 0;
std::vector<int> gClockFrames;
int gFrame = 0;
int FailingClock(uint8_t*) {
  ++gClockCalls;
  gClockFrames.push_back(gFrame);
  return 0;
}
int FixedClock(uint8_t* record) {  // 2009-12-31 23:59:58 UTC
  // Two decimal digits per byte, so 0x58 is 58. Bytes 1 to 3 are second, minute and hour, bytes 5
  // to 7 day, month and the year within the century.
  const uint8_t bcd[8] = {0, 0x58, 0x59, 0x23, 0, 0x31, 0x12, 0x09};
  std::memcpy(record, bcd, 8);
  return 1;
}

// What the player does on each screen: decide, or a move and then decide. Like a person,
// never on two frames in a row, so that a press always meets the screen it was meant for.
int gLastPress = -10;
void PressFor(int message) {
  // A press in frame 10 rules out frame 11 and allows frame 12, when the job has had a frame to
  // change its message.
  if (gFrame - gLastPress < 2) {
    return;
  }
  gLastPress = gFrame;
  switch (message) {
    case 20048: case 20061: case 20051: case 20063: case 20047: case 20020: case 20033: case 20034:
      gInput.decide = true;
      break;
    case 20049: case 20050: case 20062:
      gInput.left = true;  // yes, then decide on the next frame
      // With the cursor already on 0 the same press also decides. Otherwise this press only moves
      // it, and a later one, at least two frames on, decides.
      gInput.decide = gMcAppli.GetYesNoCursor() == 0;
      break;
    default:
      // Nothing was pressed, so the mark is put back and the next question can be answered at
      // once.
      gLastPress = -10;
      break;
  }
}

class CMcAppliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rigs::StartGameHeaps());
    WinAfsReset();
    // The table gives the files their numbers, 234 to 237. Each file is filled with a byte of its
    // own, so that a save image shows which file landed where.
    install_.WriteText("data2/filetable.txt", "234 icon.sys\n235 icon00.ico\n236 icon01.ico\n237 icon02.ico\n");
    install_.WriteFile("data2/icon00.ico", std::vector<uint8_t>(109016, 0xA1));
    install_.WriteFile("data2/icon01.ico", std::vector<uint8_t>(128088, 0xA2));
    install_.WriteFile("data2/icon02.ico", std::vector<uint8_t>(109016, 0xA3));
    install_.WriteFile("data2/icon.sys", std::vector<uint8_t>(964, 0xA4));
    gInput = {};
    gClockCalls = 0;
    gClockFrames.clear();
    gFrame = 0;
    gLastPress = -10;
    CMcAppli::SetInputReader(TakeInput);
    CMcAppli::SetClockReader(FixedClock);
    gSystemData.Clear();
    gSystemData.SetU8(SYSTEM_DATA_FRAME_RATE, 60);
    WinSetDisplaySettings(640, 480, true);  // as the images of the save writer hold them
    Boot();
  }
  void TearDown() override {
    // A failed assertion leaves the test early, possibly with a job still running. This ends such
    // a job before the libraries are reset.
    gMcAppli.ReleaseHeap();
    CMcAppli::SetInputReader(nullptr);
    CMcAppli::SetClockReader(nullptr);
    McsReset();
    WinMemCardReset();
    gLoad.Init();
    WinAfsReset();
    WinSettingsResetForTest();
    // Loading a save replaced the settings: back to the start values for the tests that follow.
    gConfigData = CConfigData{};
  }

  // Starts both libraries and keeps what they print out of the test output. Calling it again plays
  // a restart of the game, as tests do after replacing save0.sav.
  void Boot() {
    testing::internal::CaptureStdout();
    McsInit();
    AfsInit();
    testing::internal::GetCapturedStdout();
  }

  // Runs frames (library, load queue, then the application) until the run is done.
  int Run(const std::function<int()>& run, const std::function<void(int)>& player, int maxFrames = 2000) {
    messages_.clear();
    for (gFrame = 0; gFrame < maxFrames; ++gFrame) {
      // The player acts on the message left by the frame before, then the libraries move on and
      // the job runs last. The message is recorded before the result is checked, so the closing -1
      // is part of the list. A job that does not end within maxFrames frames gives a test failure
      // and the result 0.
      player(gMcAppli.GetMessage());
      McsUpdate();
      AfsUpdate();
      const int result = run();
      messages_.push_back(gMcAppli.GetMessage());
      if (result != 0) {
        return result;
      }
    }
    ADD_FAILURE() << "the run did not end: " << ::testing::PrintToString(Shown()) << " status " << std::hex << McsGetStatus();
    return 0;
  }

  int Save(int mode) {
    gMcAppli.Start(mode);
    const int result = Run([] { return gMcAppli.RunSave(); }, PressFor);
    gMcAppli.ReleaseHeap();
    return result;
  }
  // A load ends with 2 when the data was taken over and with 1 when the job was left without
  // loading.
  int Load() {
    gMcAppli.Start(-1);
    const int result = Run([] { return gMcAppli.RunLoad(); }, PressFor);
    gMcAppli.ReleaseHeap();
    return result;
  }
  int Check() {
    gMcAppli.Start(-1);
    const int result = Run([] { return gMcAppli.RunCheck(); }, [](int) {});
    gMcAppli.ReleaseHeap();
    return result;
  }

  // The messages in order from the first one shown, each once per change.
  std::vector<int> Shown() const {
    // The frames -1, -1, 20000, 20000, 20010, -1 give 20000, 20010, -1: leading -1 entries are
    // skipped, while a later one counts as a change.
    std::vector<int> shown;
    for (int m : messages_) {
      if (shown.empty() ? m != -1 : shown.back() != m) shown.push_back(m);
    }
    return shown;
  }
  int FramesShowing(int message) const {
    int frames = 0;
    for (int m : messages_) frames += m == message ? 1 : 0;
    return frames;
  }

  rigs::TempInstall install_;
  std::vector<int> messages_;
};

TEST_F(CMcAppliTest, FirstRunCheckEndsWithoutLoadingSettings) {
  uint8_t config[CONFIG_DATA_BYTES];
  for (int i = 0; i < CONFIG_DATA_BYTES; ++i) config[i] = static_cast<uint8_t>(i);
  gConfigData.ReadBytes(config);
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Shown(), (std::vector<int>{20000, 20010, -1}));  // "no save, enough space" for both ports
  EXPECT_GE(FramesShowing(20000), MC_APPLI_HOLD_FRAMES);        // each progress message is held
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 0);
  uint8_t after[CONFIG_DATA_BYTES];
  gConfigData.WriteBytes(after);
  EXPECT_EQ(std::memcmp(after, config, sizeof config), 0);
}

TEST_F(CMcAppliTest, SaveThenLoadRoundTripsTheGameData) {
  CSystemData original;
  // As 7 is odd, the pattern repeats only after 256 bytes, so a field that lands at a neighbouring
  // place shows up. The fields set next get known values instead.
  for (int i = 0; i < SYSTEM_DATA_SIZE; ++i) original.SetU8(i, static_cast<uint8_t>(i * 7 + 3));
  original.SetU8(SYSTEM_DATA_FRAME_RATE, 60);
  // At 60 frames a second these 223380 frames are 1 hour, 2 minutes and 3 seconds, which the slot
  // header must hold as 1, 2, 3.
  original.SetI32(SYSTEM_DATA_PLAY_FRAMES, 60 * (1 * 3600 + 2 * 60 + 3));
  original.SetI32(SYSTEM_DATA_TABLE_INDEX, 3);
  original.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, 7);
  original.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  original.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  original.SetU8(SYSTEM_DATA_RESULTS + 21 * 2 + 7, 5);
  original.SetI32(SYSTEM_DATA_FLAGS, 0x0100);
  gSystemData = original;
  uint8_t config[CONFIG_DATA_BYTES];
  for (int i = 0; i < CONFIG_DATA_BYTES; ++i) config[i] = static_cast<uint8_t>(0x40 + i);
  gConfigData.ReadBytes(config);

  EXPECT_EQ(Save(-1), 1);
  const std::vector<int> shown = Shown();
  for (int message : {20031, 20043, 20048, 20049, 20044, 20051}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << message;
  }
  const std::vector<uint8_t> image = install_.ReadFile("save0.sav");
  ASSERT_EQ(image.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(image[MC_FILE_OFFSETS[1] + 1000], 0xA1);  // the icons came through the load queue
  EXPECT_EQ(image[MC_FILE_OFFSETS[2] + 128087], 0xA2);
  EXPECT_EQ(image[MC_FILE_OFFSETS[4] + 963], 0xA4);
  const uint8_t* slotHeader = &image[312];  // the cursor started on slot 0
  // Byte 0 marks the slot as used, bytes 1 to 3 hold the date from FixedClock and bytes 4 to 6 the
  // play time.
  const uint8_t expected[] = {1, 0x09, 0x12, 0x31, 1, 2, 3, 1};
  EXPECT_EQ(std::memcmp(slotHeader, expected, sizeof expected), 0);
  EXPECT_EQ(slotHeader[32], 0x23);
  EXPECT_EQ(slotHeader[33], 0x59);
  EXPECT_EQ(slotHeader[34], 0x58);
  EXPECT_EQ(ReadI32LE(slotHeader + 28), original.GetI32(260 + 4 * 3));
  EXPECT_EQ(ReadI32LE(&image[4]), original.GetI32(4));
  EXPECT_EQ(ReadI32LE(&image[8]), 0x0100);        // the flag word [16]
  // Offsets 16 to 35 of the system data stand in one piece from image byte 8 on, so offset 32 is
  // found at 8 + 16 = 24.
  EXPECT_EQ(ReadI32LE(&image[24]), original.GetI32(32));
  EXPECT_EQ(image[28 + 5], 0x45);                  // the settings block's bytes 0..39
  EXPECT_EQ(image[68], 0x40 + 40);                 // and 40, 41
  EXPECT_EQ(image[69], 0x40 + 41);
  EXPECT_EQ(image[70], 0);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 1);

  // Another game state, another language; then the start-up check and a load bring the
  // saved state back, and the language stays this installation's.
  for (int i = 0; i < SYSTEM_DATA_SIZE; ++i) gSystemData.SetU8(i, 0xEE);
  gSystemData.SetU8(SYSTEM_DATA_FRAME_RATE, 60);
  uint8_t other[CONFIG_DATA_BYTES];
  std::memset(other, 0x05, sizeof other);
  gConfigData.ReadBytes(other);
  Boot();
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Shown(), (std::vector<int>{20000, 20001, 20002, -1}));
  uint8_t restored[CONFIG_DATA_BYTES];
  gConfigData.WriteBytes(restored);
  // Bytes 2 and 3 keep the values set just before the restart; from byte 4 on the saved settings
  // are back.
  EXPECT_EQ(restored[2], 0x05);
  EXPECT_EQ(restored[3], 0x05);
  EXPECT_EQ(std::memcmp(restored + 4, config + 4, CONFIG_DATA_BYTES - 4), 0);
  EXPECT_EQ(Load(), 2);
  EXPECT_TRUE(gMcAppli.IsLoaded());

  // Offset and size of the byte ranges a load restores. They leave gaps, such as 0 to 3 and 58 to
  // 65, and end at 1845; the offsets 0, 64 and 2000 checked below lie outside and must keep the
  // 0xEE fill.
  struct Field {
    int offset;
    int size;
  } saved[] = {{4, 4},     {12, 4},    {16, 20},   {40, 12},   {52, 6},    {66, 2},     {76, 4},
               {80, 60},   {140, 2},   {142, 4},   {146, 4},   {152, 12},  {164, 1},    {168, 172},
               {340, 36},  {376, 96},  {472, 624}, {1096, 624}, {1720, 126}};
  for (const Field& field : saved) {
    for (int i = 0; i < field.size; ++i) {
      ASSERT_EQ(gSystemData.GetU8(field.offset + i), original.GetU8(field.offset + i))
          << "offset " << field.offset + i;
    }
  }
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 1);
  EXPECT_EQ(gSystemData.GetU8(0), 0xEE);  // not part of the save
  EXPECT_EQ(gSystemData.GetU8(64), 0xEE);
  EXPECT_EQ(gSystemData.GetU8(2000), 0xEE);
}

TEST_F(CMcAppliTest, AJobGivenUpWhileItWaitsStopsAndGivesItsMemoryBackAndTheNextJobRuns) {
  ASSERT_TRUE(rigs::HeapUse::Now().Empty());
  gMcAppli.Start(-1);
  // A load nobody answers: it waits with a question or a message on the screen.
  for (gFrame = 0; gFrame < 120; ++gFrame) {
    // No input is set, so the job gets as far as its first wait and stays there.
    McsUpdate();
    AfsUpdate();
    ASSERT_EQ(gMcAppli.RunLoad(), 0) << gFrame;
  }
  ASSERT_NE(McsGetStatus(), 0u);
  ASSERT_FALSE(rigs::HeapUse::Now().Empty()) << "the job's work memory";

  // The library works in the job's memory, so giving that memory back must also stop the library.
  // It has to be idle at once, without another update.
  gMcAppli.ReleaseHeap();
  EXPECT_TRUE(rigs::HeapUse::Now().Empty()) << rigs::HeapUse::Now().Text();
  EXPECT_EQ(McsGetStatus(), 0u) << "the library no longer runs the job";
  EXPECT_EQ(gMcAppli.RunLoad(), 1) << "the given-up job reports done";
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), 0u);

  // The next job starts and ends as ever.
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Shown(), (std::vector<int>{20000, 20010, -1}));
  EXPECT_TRUE(rigs::HeapUse::Now().Empty());
}

TEST_F(CMcAppliTest, IconFilesThatFillTheirBuffersExactlyAreRead) {
  // The read copies the file's own bytes; a file of whole sectors fits a buffer of its size.
  install_.WriteFile("data2/icon00.ico", std::vector<uint8_t>(110592, 0xB1));
  // Files of 110592 and 2048 bytes are 54 sectors and one sector of 2048 bytes, just what the
  // usual 109016 and 964 bytes round up to.
  install_.WriteFile("data2/icon.sys", std::vector<uint8_t>(2048, 0xB4));
  EXPECT_EQ(Save(-1), 1);
  const std::vector<uint8_t> image = install_.ReadFile("save0.sav");
  ASSERT_EQ(image.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(image[MC_FILE_OFFSETS[1] + 109015], 0xB1);
  EXPECT_EQ(image[MC_FILE_OFFSETS[4] + 963], 0xB4);
  EXPECT_EQ(image[MC_FILE_OFFSETS[2] + 128087], 0xA2);
}

TEST_F(CMcAppliTest, ThreeClockFailuresKeepTheDefaultDate) {
  CMcAppli::SetClockReader(FailingClock);
  EXPECT_EQ(Save(-1), 1);
  // A failed call is followed by another 62 frames later. After the third the save goes on with
  // the default date: year 00, January 1, midnight.
  EXPECT_EQ(gClockCalls, 3);
  ASSERT_EQ(gClockFrames.size(), 3u);
  EXPECT_EQ(gClockFrames[1] - gClockFrames[0], 62);
  EXPECT_EQ(gClockFrames[2] - gClockFrames[1], 62);
  const uint8_t defaults[6] = {0x00, 0x01, 0x01, 0, 0, 0};
  EXPECT_EQ(std::memcmp(gMcAppli.GetSaveDate(), defaults, 6), 0);
  const std::vector<uint8_t> image = install_.ReadFile("save0.sav");
  ASSERT_EQ(image.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(image[313], 0x00);
  EXPECT_EQ(image[314], 0x01);
  EXPECT_EQ(image[315], 0x01);
  EXPECT_EQ(image[312 + 32], 0);
}

TEST_F(CMcAppliTest, AResultSaveCountsTheNextStoryMissionOutsideThePalace) {
  // One buffer serves all the cases, as each job is ended before the next one starts on it.
  std::vector<uint8_t> work(McsGetWorkSize(0) > 0 ? McsGetWorkSize(0) : 2836);
  // A result's save stores the mission that comes next, 19 as 20, with 20 as the ceiling. In
  // palace mode, and for a menu save, the number is stored as it is.
  struct Case {
    const char* name;
    int mode;
    int mission;
    uint8_t palace;
    int stored;
  } cases[] = {
      {"result save", MC_SAVE_MODE_RESULT, 19, 0, 20},
      {"already at the end", MC_SAVE_MODE_RESULT, 20, 0, 20},
      {"palace mode", MC_SAVE_MODE_RESULT, 5, 1, 5},
      {"menu save", -1, 19, 0, 19},
  };
  for (const Case& c : cases) {
    gMcAppli.Start(c.mode);
    ASSERT_EQ(McsStartSave(0, work.data()), 1);
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace);
    gMcAppli.BuildSaveData(4);
    EXPECT_EQ(ReadI32LE(McsGetSlotHeader(0, 4) + 8), c.stored) << c.name;
    // Answering -2 lets the next update end the job, so that the library is idle for the next
    // case.
    McsAnswerPort(-2);
    McsUpdate();
    ASSERT_EQ(McsGetStatus(), 0u);
  }
}

// A save in a room takes the player's state into the mission's stored equipment record and from
// there into the slot; a result's save takes the record as it stands.
TEST_F(CMcAppliTest, ASaveInARoomStoresThePlayersStateInTheEquipmentRecord) {
  std::vector<uint8_t> work(McsGetWorkSize(0) > 0 ? McsGetWorkSize(0) : 2836);
  CGameW world;
  SetDefaultEquip(world.mEquip);
  uint8_t before[GAME_EQUIP_BYTES];
  std::memcpy(before, world.mEquip, sizeof before);
  rigs::FakePlayer player;
  SPlayerStatus live{};
  // The live state starts from the record and then differs in three values, so the checks can tell
  // which of the two was stored.
  MakeEquipSet(&live, world.mEquip);
  live.hpMax = 7000.0f;
  live.styleLevel = 2;
  live.styleExp = 1500.0f;
  player.ReadStatus(live);
  CGameMediator room;
  room.mpGameW = &world;
  room.mpPlayer[PL_MAIN] = &player;
  // These globals point at locals of this test, so they must be cleared again before the locals go
  // out of scope.
  gAppli.mpGameW = &world;
  gAppli.mpGameContext = &room;
  struct Case {
    const char* name;
    int mode;
    float hpMax;
    int32_t styleLevel;
  } cases[] = {{"a result's save", MC_SAVE_MODE_RESULT, 6000.0f, 0}, {"a save in a room", MC_SAVE_MODE_MISSION, 7000.0f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A save in a room writes into the record, so each case starts from the untouched bytes.
    std::memcpy(world.mEquip, before, sizeof before);
    gMcAppli.Start(c.mode);
    ASSERT_EQ(McsStartSave(0, work.data()), 1);
    gMcAppli.BuildSaveData(4);
    const uint8_t* stored = McsGetSlotData(0) + 92;
    EXPECT_EQ(ReadF32LE(stored + EQUIP_OFS_HP_MAX), c.hpMax);
    EXPECT_EQ(ReadI32LE(stored + EQUIP_OFS_STYLE_LEVEL + 4 * live.style), c.styleLevel);
    EXPECT_EQ(ReadF32LE(world.mEquip + EQUIP_OFS_HP_MAX), c.hpMax) << "the mission's record";
    McsAnswerPort(-2);
    McsUpdate();
    ASSERT_EQ(McsGetStatus(), 0u);
  }
  gAppli.mpGameW = nullptr;
  gAppli.mpGameContext = nullptr;
}

TEST_F(CMcAppliTest, TheCursorStartsOnTheNewestSaveAndBrokenSlotsStay) {
  gMcAppli.Start(-1);
  EXPECT_EQ(gMcAppli.FindNewestSlot(), -1);  // no save at all
  struct SlotTime {
    int slot;
    uint8_t year, month, day, hour, minute, second, playHours;
  };
  // The newest save is found by date and time first, then by play time, and on a full tie the
  // higher slot number wins. In the last case slot 8 has the later year, 0x20 against 0x10, but it
  // is broken, so slot 1 is chosen.
  struct Case {
    const char* name;
    std::vector<SlotTime> slots;
    std::vector<int> broken;
    int newest;
  } cases[] = {
      {"newer date, shorter play", {{1, 0x10, 1, 1, 0, 0, 0, 50}, {6, 0x10, 1, 2, 0, 0, 0, 1}}, {}, 6},
      {"same time, longer play", {{2, 0x10, 5, 5, 0x12, 0, 0, 9}, {3, 0x10, 5, 5, 0x12, 0, 0, 8}}, {}, 2},
      {"full tie: the later slot", {{2, 0x10, 5, 5, 1, 1, 1, 3}, {7, 0x10, 5, 5, 1, 1, 1, 3}}, {}, 7},
      {"a broken slot is not a save", {{1, 0x10, 1, 1, 0, 0, 0, 1}, {8, 0x20, 1, 1, 0, 0, 0, 1}}, {8}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::SaveImageWriter writer;
    for (const SlotTime& t : c.slots) {
      std::vector<uint8_t> header(56, 0);
      header[0] = 1;
      header[1] = t.year;
      header[2] = t.month;
      header[3] = t.day;
      header[4] = t.playHours;
      header[32] = t.hour;
      header[33] = t.minute;
      header[34] = t.second;
      writer.SetSlot(t.slot, header, {});
    }
    for (int slot : c.broken) writer.DamageSlotHeader(slot);
    install_.WriteFile("save0.sav", writer.Build());
    Boot();
    gInput = {};
    gMcAppli.Start(-1);
    // Stops once the slot question is up, before the job runs again, so the cursor is still where
    // the job put it. A job that ends without asking stops the loop with 2.
    Run([] { return gMcAppli.GetMessage() == 20061 ? 1 : gMcAppli.RunLoad() == 0 ? 0 : 2; }, [](int) {});
    EXPECT_EQ(gMcAppli.GetSlotCursor(), c.newest);
    EXPECT_EQ(gMcAppli.FindNewestSlot(), c.newest);
    for (int slot : c.broken) {
      // One step to the right per run, limited to the number of slots, so a cursor that does not
      // arrive fails the check below instead of looping forever.
      for (int move = 0; move < MC_APPLI_SLOTS && gMcAppli.GetSlotCursor() != slot; ++move) {
        gInput.right = true;
        gMcAppli.RunLoad();
      }
      EXPECT_TRUE(gMcAppli.IsCursorSlotBroken());
      gInput.decide = true;  // refused: the slot question stays
      gMcAppli.RunLoad();
      McsUpdate();
      gMcAppli.RunLoad();
      EXPECT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
      EXPECT_EQ(gMcAppli.GetMessage(), 20061);
    }
    // Cancel: back to the port question, and cancel that too.
    int result = 0;
    // The press is set anew in each frame because a read clears it.
    for (int frame = 0; frame < 50 && result == 0; ++frame) {
      gInput.cancel = true;
      result = gMcAppli.RunLoad();
      McsUpdate();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(McsGetStatus(), 0u);
    gMcAppli.ReleaseHeap();
  }
}

// Both ports show the one card: a job that comes back to the port question (after a message, a
// "no" or a cancel) ends there, whichever button took the message away, or nothing would end it.
TEST_F(CMcAppliTest, ALoadWithoutASaveEndsAfterItsMessageWhicheverButtonTakesItAway) {
  struct Case {
    const char* name;
    bool decide;
  } cases[] = {{"decide", true}, {"cancel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMcAppli.Start(-1);
    const int result = Run([] { return gMcAppli.RunLoad(); },
                           [&c](int message) {
                             if (message != 20060 || gFrame - gLastPress < 2) return;
                             gLastPress = gFrame;
                             (c.decide ? gInput.decide : gInput.cancel) = true;
                           });
    gMcAppli.ReleaseHeap();
    EXPECT_EQ(result, 1) << "done without loading";
    EXPECT_EQ(Shown(), (std::vector<int>{20030, 20031, 20060, 20030, -1}));
    EXPECT_EQ(McsGetStatus(), 0u);
    EXPECT_FALSE(gMcAppli.IsLoaded());
  }
}

TEST_F(CMcAppliTest, AFailedSaveShowsTheErrorThenItsDetail) {
  install_.WriteFile("save0.sav", formats::SaveImageWriter().Build());
  Boot();
  // File sizes are limited while this object lives, so it is set up only after the starting file
  // has been written.
  const test::FileSizeLimit fullDisk;
  gMcAppli.Start(-1);
  bool leaving = false;
  const int result = Run([] { return gMcAppli.RunSave(); },
                         [&leaving](int message) {
                           // Until the detail message appears the player tries to save as usual;
                           // from then on it cancels in each frame until the job ends.
                           if (message == 20020) leaving = true;
                           if (leaving) {
                             gInput.cancel = true;
                           } else {
                             PressFor(message);
                           }
                         });
  EXPECT_EQ(result, 1);
  const std::vector<int> shown = Shown();
  const auto error = std::find(shown.begin(), shown.end(), 20047);
  ASSERT_NE(error, shown.end());
  ASSERT_NE(error + 1, shown.end());
  EXPECT_EQ(*(error + 1), 20020);  // detail 1 is shown before going on
  // The failed save must leave the earlier file as it was, byte for byte.
  EXPECT_EQ(install_.ReadFile("save0.sav"), formats::SaveImageWriter().Build());
}

}  // namespace
