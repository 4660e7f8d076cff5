// The first rooms: walking, running, the door, the pick-up, the enemy, dying and the road's reports.
#include "tests/e2e/SampleGameTest.h"

namespace sample_e2e {
namespace {

// The reports the road makes, each once, one a line: the engine's failed checks ("check <source>:
// <line> <condition>"), then the debug log's lines but for the game's trace of its scenes and
// start (scene and room-state names, "boot done", the settings file it reads).
std::set<std::string> RoadReports(const AssertRecorder& asserts) {
  std::set<std::string> reports;
  for (const AssertReport& report : asserts.reports) {
    reports.insert("check " + report.file + ":" + std::to_string(report.line) + " " + report.expr);
  }
  const std::string& log = WinDebugLogText();
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    const bool trace = line.rfind("SCENE_", 0) == 0 || line.rfind("GAME_MAIN_", 0) == 0 || line == "boot done" ||
                       (line.size() > 4 && line.compare(line.size() - 4, 4, ".ini") == 0);
    if (!line.empty() && !trace) reports.insert(line);
  }
  return reports;
}

// What the sample does not give the road yet, each with its reason. A report not listed is a
// fault of the sample or the engine; a listed one that no longer comes is to be struck off.
const std::set<std::string> kRoadReportsLeft = {
    // The mission-start scene shows the three tutorial pages of mission 1 (files 817, 7004,
    // 7005): the sample has none, each page ends at once.
    "check game/CUIDTutorial:384 false",
    // The first red orb asks for its notice (logical 500), which the sample lacks: the notice is
    // skipped. Given, it would stop the room at its start for the road's walk.
    "check game/CItemGet:256 false",
    // Tables the sample leaves out: the log names each once.
    "data2/gametables.txt [title-sequence] is not complete: the title's hidden sequence never completes",
    "data2/gametables.txt has no [common-script]: the common rooms have no events and the secret missions cannot start",
    "data2/gametables.txt gives no [player-status] blocks: the characters take every hit as dealt",
    "data2/gametables.txt gives no [player-react] rows: the characters lock on to nothing, guard nothing and are "
    "knocked down where they stand",
    "room 100 has no [room-effects] record in data2/gametables.txt: the default sound setting is used",
    // The opening plays the sample's one opening movie; the movies that follow it in the
    // opening's list are not in the sample.
    "movie 18 has no file in data2/gametables.txt [movies]; it is skipped",
    "data2/gametables.txt has no map tables: the map shows no rooms",
    "gametables: no [enemy-hitmarks] section; enemies make no table hit marks",
    "weapon holds: data2/weapon_holds.txt gives no records of gun; its holds without a built-in record are not shown",
};

std::string Lines(const std::set<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(SampleGameTest, ANewGameLeadsIntoTheRoomWhereThePlayerWalksRunsTakesTheDoorAndPauses) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  ChooseNewGame(game);

  // The mission-start card comes first: its card, name and prompt are set and drawn; the prompt
  // offers "START" and "SHOP" in the sample's letters.
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 1200), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(rigs::GameRun::MissionStartCard()->mPromptDrawn, 1);
  EXPECT_EQ(rigs::GameRun::MissionStartCard()->mTwoChoices, 1);
  for (int i = 0; i < 40; ++i) game.Frame();  // the card fades in
  // The chosen word pulses (a grey of 96 to 255 of 0x80), the other stays dim (0x40): the card
  // opens on the shop; Left chooses the start. The dim word's letters keep the columns where their
  // strokes meet at about half their grey (near 36 on the black card): the ink reads from 24.
  constexpr int kPromptInk = 24;
  const auto expectChosen = [&game](bool start) {
    ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_PROMPT_START_BOX, kPromptInk));
    const Shot shot(game);
    ExpectMenuWord(shot, sample::SAMPLE_PROMPT_START_BOX, "START", start, kPulseLeast, kPromptInk);
    ExpectMenuWord(shot, sample::SAMPLE_PROMPT_SHOP_BOX, "SHOP", !start, kPulseLeast, kPromptInk);
  };
  ASSERT_EQ(rigs::GameRun::MissionStartCard()->mChoice, 2);
  expectChosen(false);
  // Under the prompt, the keys that choose and decide (the card has no way back).
  // Its small letters stand apart; the filter may part one letter's strokes.
  EXPECT_NEAR(Shot(game).Read(sample::SAMPLE_CARD_KEYS_BOX, 150).letters, Letters(sample::SAMPLE_CARD_KEYS_WORDS), 1)
      << "white letters on the card's panel";
  Press(game, 0, kHatLeft);
  ASSERT_EQ(rigs::GameRun::MissionStartCard()->mChoice, 1);
  expectChosen(true);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();

  // Standing on the floor: each frame presses the player 10 into it and the floor holds it.
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(player->mAction, eActNeutral);
  EXPECT_NEAR(player->mPos.x, sample::SAMPLE_START_X, 0.01f) << "at the room's start position";
  EXPECT_NEAR(player->mPos.z, sample::SAMPLE_START_Z, 0.01f);
  EXPECT_NEAR(player->mPos.y, kFloor - kPressDown, 0.01f);

  // A stick short of full tilt walks: 3.5 a frame once the run start is over. The big orb on the
  // way, drawn to the player, holds the room for its pick-up: only the frames at play count.
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR before = player->mPos;
  for (int played = 0; played < 30;) {
    ASSERT_TRUE(game.Frame());
    played += rigs::GameRun::Room()->GetState() == GAME_MAIN_MAIN ? 1 : 0;
  }
  EXPECT_NEAR(PlanarDistance(before, player->mPos) / 30.0f, kWalkSpeed, 0.05f);
  EXPECT_NEAR(player->mPos.y, kFloor - kPressDown, 0.01f) << "still on the floor";

  // Walking on reaches the door across the room: the next room, its loads done, the player at the
  // door's start position.
  const int frames = game.RunUntil(
      [] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900);
  ASSERT_GE(frames, 0) << WinDebugLogText();
  game.pad().Release();
  player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(player->mPos.x, sample::SAMPLE_SECOND_START_X, 0.01f);
  EXPECT_NEAR(player->mPos.z, sample::SAMPLE_SECOND_START_Z, 0.01f);

  // Full tilt held for the run-up time runs: 8.5 a frame.
  for (int i = 0; i < 10; ++i) game.Frame();
  game.pad().LeftStick(0, -127);
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR running = player->mPos;
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_NEAR(PlanarDistance(running, player->mPos) / 10.0f, kRunSpeed, 0.05f);

  game.pad().Release();

  // The keyboard moves the player as well: W is up, at full tilt.
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR standing = player->mPos;
  game.pad().Keys({'W'});
  for (int i = 0; i < 20; ++i) game.Frame();
  game.pad().Keys({});
  EXPECT_GT(PlanarDistance(standing, player->mPos), 20.0f * kWalkSpeed * 0.5f);

  // Running on into the room's wall (1000 from the middle): the body, a sphere of radius 60, keeps
  // the figure out of it; at most one frame's run past the point where the sphere meets the wall.
  game.pad().LeftStick(0, -kFullTilt);
  for (int i = 0; i < 300; ++i) game.Frame();
  game.pad().Release();
  const float reach = std::max(std::fabs(player->mPos.x), std::fabs(player->mPos.z));
  EXPECT_LE(reach, 1000.0f - 60.0f + kRunSpeed) << player->mPos.x << ", " << player->mPos.z;
  EXPECT_GE(reach, 900.0f) << "it ran up to a wall";

  // START (Escape on the keyboard) opens the pause menu.
  for (int i = 0; i < 30; ++i) game.Frame();
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  EXPECT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_PAUSE; }, 60), 0);
}

// The first room's red orbs and its gem are drawn in their red, whatever was drawn before them.
TEST_F(SampleGameTest, TheFirstRoomsOrbsAndGemAreDrawnRed) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 30; ++i) game.Frame();
  const auto redPixels = [&game] {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
    int count = 0;
    for (int row = kHudRows; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const uint32_t p = pixels[static_cast<size_t>(row) * width + column];
        count += Red8(p) > 120 && Green8(p) < 40 && Blue8(p) < 40 ? 1 : 0;
      }
    }
    return count;
  };
  // The three orbs lie in sight, each some ten pixels across at their distance.
  const int lying = redPixels();
  EXPECT_GT(lying, 3 * 40) << "the orbs show red";
  // Walking through the orbs takes them: their red leaves the picture.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return gAppli.mpGameW->mRedOrb == FirstRoomOrbs(); }, 600), 0);
  game.pad().Release();
  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_LT(redPixels(), lying / 3);
  // Nearing the gem to the left brings its red into sight.
  const CItem* gem = RoomItem(sample::SAMPLE_PICKUP_KIND);
  ASSERT_NE(gem, nullptr);
  const FVECTOR place = gem->mEntry.position;
  SteerTo(game, rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN], [place] { return place; }, 300.0f, 400);
  for (int i = 0; i < 20; ++i) game.Frame();
  EXPECT_GT(redPixels(), 40) << "the gem shows red";
}

// How far the figure's shadow on the floor lies below its feet on screen, in pixel rows: about 0
// while it stands on it (its feet hide the shadow's top), more once it has left the floor. The
// shadow: the first row, from a little above the feet down, with a dark pixel of the floor's hue
// (its brightest channel below 60, not grey like the figure's dark soles) about the figure's
// lowest pixel; -100 when no figure or shadow is seen.
constexpr int kOnTheShadow = 10;
int ShadowBelowFeet(const rigs::GameRun& game) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const auto at = [&](int column, int row) { return pixels[static_cast<size_t>(row) * width + column]; };
  int lowest = -1;
  int foot = 0;
  for (int row = kHudRows; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (row > lowest && FigurePixel(at(column, row))) {
        lowest = row;
        foot = column;
      }
    }
  }
  if (lowest < 0) return -100;
  for (int row = std::max(lowest - 20, kHudRows); row < std::min(lowest + 150, height); ++row) {
    for (int column = std::max(foot - 30, 0); column < std::min(foot + 30, width); ++column) {
      const uint32_t p = at(column, row);
      const int brightest = std::max({Red8(p), Green8(p), Blue8(p)});
      if (brightest < 60 && brightest - Brightness(p) > 12) return row - lowest;
    }
  }
  return -100;
}

// K (the pad's cross) jumps: the player takes off, rises, comes down and lands on the floor, in
// both rooms; on screen the figure leaves its shadow on the floor and comes back onto it. A held
// K rises higher than a tap, K held for kShortHop frames.
constexpr int kShortHop = 2;
TEST_F(SampleGameTest, KJumpsAndThePlayerLandsAgainInBothRooms) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  // The highest the player rose while K was held for `held` frames, until it stands again.
  const auto jump = [&game](int held) {
    SCOPED_TRACE("K held " + std::to_string(held) + " frames in room " + std::to_string(rigs::GameRun::Room()->GetRoomNo()));
    CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
    for (int i = 0; i < 30; ++i) game.Frame();
    EXPECT_EQ(player->mAction, eActNeutral);
    const int standing = ShadowBelowFeet(game);
    EXPECT_TRUE(standing > -25 && standing <= kOnTheShadow) << standing << ": standing on its shadow";
    float highest = player->mPos.y;
    int farthestShadow = 0;
    game.pad().Keys({'K'});
    int frame = 0;
    for (; frame < 120; ++frame) {
      if (frame == held) game.pad().Keys({});
      game.Frame();
      highest = std::max(highest, player->mPos.y);
      farthestShadow = std::max(farthestShadow, ShadowBelowFeet(game));
      if (frame > 5 && player->mAction == eActNeutral) break;
    }
    game.pad().Keys({});
    EXPECT_LT(frame, 120) << "stands again; action " << player->mAction << " step " << int{player->mActStep};
    EXPECT_NEAR(player->mPos.y, kFloor - kPressDown, 0.01f) << "back on the floor";
    // A held jump rises far enough to be seen apart from its shadow.
    if (held > kShortHop) {
      EXPECT_GT(farthestShadow, 2 * kOnTheShadow) << "the figure has left its shadow";
    }
    for (int i = 0; i < 10; ++i) game.Frame();
    const int landed = ShadowBelowFeet(game);
    EXPECT_TRUE(landed > -25 && landed <= kOnTheShadow) << landed << ": landed on its shadow";
    return highest;
  };
  const float tap = jump(kShortHop);
  const float held = jump(40);
  EXPECT_GT(tap, 60.0f);
  EXPECT_GT(held, tap + 40.0f);

  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0) << WinDebugLogText();
  game.pad().Release();
  EXPECT_GT(jump(40), 100.0f);
}

// The sample holds the data its road reads: from the boot through the title, the card and both
// rooms the engine reports nothing but what is listed as left.
TEST_F(SampleGameTest, TheRoadFromTheBootThroughBothRoomsReportsOnlyWhatTheSampleLeavesOut) {
  AssertRecorder asserts;
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  // Walking ahead crosses the first room (its orbs and the enemy) to the door.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << Lines(RoadReports(asserts));
  game.pad().Release();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  std::set<std::string> unexpected;
  std::set<std::string> gone = kRoadReportsLeft;
  for (const std::string& report : RoadReports(asserts)) {
    if (gone.erase(report) == 0) unexpected.insert(report);
  }
  EXPECT_EQ(Lines(unexpected), "") << "reports the road should not make";
  // The log names a missing table once in the process: only the checks are looked for.
  std::set<std::string> goneChecks;
  for (const std::string& report : gone) {
    if (report.rfind("check ", 0) == 0) goneChecks.insert(report);
  }
  EXPECT_EQ(Lines(goneChecks), "") << "reports listed as left that no longer come";
}

TEST_F(SampleGameTest, TheScreenShowsTheTitleAndThePlayerWhoWalksOnScreenAndAttacks) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  // The title fades in.
  EXPECT_GE(game.RunUntil([&game] { return Lit(game).count > 0; }, 120), 0) << "the title draws";
  ExpectEveryPresentedFrameLit(game);

  ChooseNewGame(game);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  const RoomPicture room = ReadRoom(game);
  const LitArea standing = room.figure;
  EXPECT_GT(standing.count, 500) << "the player's figure is drawn";
  // The scenery is drawn, and the figure stands on its floor.
  EXPECT_GT(room.floor, 640 * 480 / 4) << "the floor covers much of the screen";
  EXPECT_TRUE(room.standsOnFloor) << "lowest figure row " << room.lowest;
  WriteDocsPicture(game, "sample-room");

  // Walking moves the figure's pixels across the screen.
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 40; ++i) game.Frame();
  game.pad().Release();
  const LitArea walked = ReadRoom(game).figure;
  EXPECT_GT(walked.count, 500);
  EXPECT_GT(std::hypot(walked.x - standing.x, walked.y - standing.y), 10.0f)
      << "from " << standing.x << "," << standing.y << " to " << walked.x << "," << walked.y;

  // Triangle attacks: the attack state plays the attack motion (24 frames, played once).
  for (int i = 0; i < 30; ++i) game.Frame();
  ASSERT_EQ(player->mAction, eActNeutral);
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  const int frames = game.RunUntil([player] { return player->mAction == eActAttack; }, 10);
  ASSERT_GE(frames, 0) << "action " << player->mAction;
  game.Frame();
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  EXPECT_FLOAT_EQ(motion->mEnd[0], kAttackFrames);
  EXPECT_EQ(motion->mLoop[0], 0);
  const float frame = motion->mFrame[0];
  game.Frame();
  EXPECT_GT(motion->mFrame[0], frame) << "the attack motion plays";
  // It ends and the player stands again.
  EXPECT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 120), 0) << "action " << player->mAction;
}

// The attack pressed fast through the sword's combo goes into the repeated thrust, which thrusts
// while the presses go on and finishes once they stop: the player stands again.
TEST_F(SampleGameTest, TheSwordsRepeatedThrustFinishesOnceTheAttackIsLetGo) {
  constexpr int kRepeatedThrust = 14;
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  ASSERT_GE(Drive(game, [player] { return player->GetAttackId() == kRepeatedThrust; }, 600,
                  [&game] { game.pad().Button(kAttackButton, true); }),
            0)
      << "attack " << static_cast<int>(player->GetAttackId()) << " action " << player->mAction;
  game.pad().Release();
  EXPECT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 240), 0)
      << "attack " << static_cast<int>(player->GetAttackId()) << " action " << player->mAction;
}

// The room's view keeps one bearing wherever the player goes: across the whole second room, right
// on the stick walks towards +x, up towards -z, left towards -x and down towards +z, from wall to
// wall (the legs go round the room clear of the door in its corner).
TEST_F(SampleGameTest, TheStickKeepsItsDirectionsFromWallToWallOfTheSecondRoom) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  game.pad().LeftStick(0, -kFullTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << WinDebugLogText();
  game.pad().Release();
  const CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 20; ++i) game.Frame();
  struct Leg {
    const char* name;
    int stickX, stickY;
    float x, z;  // the way on the floor
  };
  constexpr Leg kLegs[] = {{"left", -kFullTilt, 0, -1.0f, 0.0f},
                           {"up", 0, -kFullTilt, 0.0f, -1.0f},
                           {"right", kFullTilt, 0, 1.0f, 0.0f},
                           {"down", 0, kFullTilt, 0.0f, 1.0f}};
  for (const Leg& leg : kLegs) {
    game.pad().LeftStick(leg.stickX, leg.stickY);
    for (int i = 0; i < 40; ++i) game.Frame();  // the turn (about, at the first leg) and the run-up
    int off = 0;
    for (int i = 0; i < 240; ++i) {
      const FVECTOR from = player->mPos;
      ASSERT_TRUE(game.Frame());
      const float dx = player->mPos.x - from.x;
      const float dz = player->mPos.z - from.z;
      const float moved = std::hypot(dx, dz);
      // On the open floor (the wall ahead, 1000 from the middle, further than 150).
      const bool open = player->mPos.x * leg.x + player->mPos.z * leg.z < 850.0f;
      if (open && moved > 1.0f && (dx * leg.x + dz * leg.z) < 0.95f * moved) ++off;
    }
    game.pad().Release();
    EXPECT_EQ(off, 0) << leg.name << ": frames that went another way";
    EXPECT_GE(player->mPos.x * leg.x + player->mPos.z * leg.z, 900.0f) << leg.name << ": at " << player->mPos.x << ", " << player->mPos.z;
    ASSERT_TRUE(InRoom(sample::SAMPLE_SECOND_ROOM)()) << leg.name;
    for (int i = 0; i < 20; ++i) game.Frame();
  }
}

TEST_F(SampleGameTest, ThePickUpIsPlacedThroughItsKeyInTheGameTables) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  EXPECT_EQ(WinDebugLogText().find("no [pickup-keys]"), std::string::npos) << WinDebugLogText();
  // The room's item set placed it where the set says, bound to the key table's row 0.
  const CItem* pickup = RoomItem(sample::SAMPLE_PICKUP_KIND);
  ASSERT_NE(pickup, nullptr) << WinDebugLogText();
  EXPECT_FLOAT_EQ(pickup->mEntry.position.x, -400.0f);
  EXPECT_FLOAT_EQ(pickup->mEntry.position.z, 400.0f);
  constexpr int32_t kKeyRow = 1 << 16 | 0;  // a pick-up's id: category 1, key-table row 0
  EXPECT_EQ(pickup->mFlagId, kKeyRow);
}

// The red orbs lying in the room (not yet collected): the items of kinds 0 to 4.
std::vector<const CItemOrb*> RoomOrbs() {
  std::vector<const CItemOrb*> orbs;
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) {
    const auto* orb = dynamic_cast<const CItemOrb*>(work);
    if (orb != nullptr && !work->IsGone() && orb->mEntry.kind < static_cast<int>(std::size(kRedOrbWorth))) orbs.push_back(orb);
  }
  return orbs;
}

TEST_F(SampleGameTest, NoOrbIsCollectedAtTheFirstRoomsStartTheOrbsLieInSightBeyondThePull) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  const CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  // Orbs come to the player from 300 away in an ordinary room, and are taken at 50.
  constexpr float kPull = 300.0f;
  const FVECTOR start = player->mPos;
  const auto expectAllLying = [&](const char* when) {
    EXPECT_EQ(gAppli.mpGameW->mRedOrb, 0) << when << ": a new game has no orbs, and none was taken";
    const std::vector<const CItemOrb*> orbs = RoomOrbs();
    std::multiset<int> kinds;
    for (const CItemOrb* orb : orbs) {
      kinds.insert(orb->mEntry.kind);
      EXPECT_EQ(orb->mAttracted, 0) << when << ": orb of kind " << orb->mEntry.kind << " drawn to the player";
      EXPECT_GT(PlanarDistance(orb->mPos, player->mPos), kPull) << when << ": orb of kind " << orb->mEntry.kind;
    }
    EXPECT_EQ(kinds, std::multiset<int>(std::begin(sample::SAMPLE_ORB_KINDS), std::end(sample::SAMPLE_ORB_KINDS))) << when;
  };
  expectAllLying("at the start");
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(PlanarDistance(player->mPos, start), 0.0f) << "the player stood still";
  expectAllLying("after standing still");
  // They lie on the way to the door: walking there, the first is drawn in only once the player has
  // come within the pull's reach of it, and taken after that.
  float nearest = 1e9f;
  for (const CItemOrb* orb : RoomOrbs()) nearest = std::min(nearest, PlanarDistance(orb->mPos, start));
  game.pad().LeftStick(0, -kWalkTilt);
  const int frames = game.RunUntil([] { return gAppli.mpGameW->mRedOrb > 0; }, 300);
  game.pad().Release();
  ASSERT_GE(frames, 0) << WinDebugLogText();
  EXPECT_GT(PlanarDistance(player->mPos, start), nearest - kPull) << "walked before the first was taken";
}

TEST_F(SampleGameTest, TheEnemyIsInSightAtTheStartAndItsBlowsTakeTheVitalityUntilTheContinueDialogOpens) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  // Once the room has faded in, the enemy's orange figure stands across the room in the view.
  ASSERT_GE(game.RunUntil([&game] { return EnemyPixels(game) > 200; }, 60), 0) << "the enemy is not in sight";
  const float vitality = player->mDamageResult.hp;
  ASSERT_GT(vitality, 0.0f);

  // The player walks up to it and stands still: the enemy wakes, walks up and brings its club down
  // on the player. Each blow that lands takes the damage of one of the simple enemy's attacks (700,
  // 800 or 500), the last what is left, until the player falls.
  SteerTo(game, player, [] { return FVECTOR{sample::SAMPLE_ENEMY_X, 0.0f, sample::SAMPLE_ENEMY_Z, 1.0f}; }, 300.0f, 200);
  std::vector<float> blows;
  float last = vitality;
  const int frames = game.RunUntil(
      [&] {
        if (player->mDamageResult.hp < last) {
          blows.push_back(last - player->mDamageResult.hp);
          last = player->mDamageResult.hp;
        }
        return player->mAction == eActDeath;
      },
      4000);
  ASSERT_GE(frames, 0) << "vitality " << player->mDamageResult.hp << " of " << vitality << " after " << blows.size() << " blows";
  EXPECT_FLOAT_EQ(player->mDamageResult.hp, 0.0f);
  ASSERT_GE(blows.size(), 2u);
  for (size_t i = 0; i + 1 < blows.size(); ++i) {
    EXPECT_TRUE(blows[i] == 700.0f || blows[i] == 800.0f || blows[i] == 500.0f) << "blow " << i << ": " << blows[i];
  }

  // The fall plays the damage motion (20 frames, once) until the body lies on the floor.
  ASSERT_GE(game.RunUntil([player] { return player->mActStep == 1; }, 10), 0) << "step " << int{player->mActStep};
  game.Frame();
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  EXPECT_FLOAT_EQ(motion->mEnd[0], 20.0f);
  EXPECT_EQ(motion->mLoop[0], 0);
  const float frame = motion->mFrame[0];
  game.Frame();
  EXPECT_GT(motion->mFrame[0], frame) << "the death motion plays";

  // Once fallen, the room turns to its death state and the continue dialog opens and waits.
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_DEAD; }, 120), 0)
      << "action " << player->mAction << " step " << int{player->mActStep};
  EXPECT_GE(game.RunUntil([] { return rigs::GameRun::ContinueDialog() != nullptr; }, 300), 0) << WinDebugLogText();
  EXPECT_EQ(WinDebugLogText().find("CUIDGoldOrb"), std::string::npos) << WinDebugLogText();
  EXPECT_EQ(player->mAction, eActDeath) << "the player stays down while the dialog asks";
}

// The first room's player once the room's set has spawned its enemy from the package its load
// group's file holds; null, with the failure recorded, where either does not come.
CPlayer* PlayerWithTheRoomsEnemy(rigs::GameRun& game) {
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  if (player == nullptr) {
    ADD_FAILURE() << "the room has no player";
    return nullptr;
  }
  if (game.RunUntil([] { return RoomEnemy() != nullptr; }, 60) < 0) {
    ADD_FAILURE() << "the room's enemy does not come\n" << WinDebugLogText();
    return nullptr;
  }
  return player;
}

TEST_F(SampleGameTest, TheRoomsEnemyStandsOnTheFloorApproachesThePlayerAndTakesItsAttack) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = PlayerWithTheRoomsEnemy(game);
  ASSERT_NE(player, nullptr);
  CEm000* enemy = RoomEnemy();
  EXPECT_EQ(enemy->mEnemyCreateData.EnemyID, sample::SAMPLE_ENEMY_ID);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_NE(enemy->mDrawBody.IsModelSet(), 0);
  EXPECT_FLOAT_EQ(enemy->mEnemyCreateData.Pos.x, sample::SAMPLE_ENEMY_X) << "placed where the room's set puts it";
  EXPECT_FLOAT_EQ(enemy->mEnemyCreateData.Pos.z, sample::SAMPLE_ENEMY_Z);
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_NEAR(enemy->mPos.y, kFloor, 1.0f) << "standing on the room's floor";

  // It stands where it was placed while the player keeps away; once the player has come within
  // 400 of it (its entrance waits for that), it closes in on the player.
  for (int i = 0; i < 60; ++i) game.Frame();
  EXPECT_FLOAT_EQ(PlanarDistance(enemy->mPos, enemy->mEnemyCreateData.Pos), 0.0f) << "it waits";
  SteerTo(game, player, [&] { return enemy->mPos; }, 380.0f, 150);
  const float apart = PlanarDistance(enemy->mPos, player->mPos);
  EXPECT_GE(game.RunUntil([&] { return PlanarDistance(enemy->mPos, player->mPos) < apart - 150.0f; }, 300), 0)
      << "still " << PlanarDistance(enemy->mPos, player->mPos) << " apart of " << apart;

  // The player runs up to it, turns squarely to it, and swings: the swing's strike takes vitality
  // off the enemy.
  ASSERT_GT(enemy->mDamageResult.hp, 0.0f);
  int hit = -1;
  // (A swing started while the enemy's club comes down is cut short by the blow.)
  for (int swing = 0; swing < 8 && hit < 0; ++swing) hit = SwingAt(game, player);
  EXPECT_GE(hit, 0) << WinDebugLogText();
}

// The style counter's average goes with the player from room to room and is graded at the
// mission's end: a clear with landed blows grades the style above the lowest grade.
TEST_F(SampleGameTest, AClearWithLandedBlowsGradesTheStyleAboveTheLowest) {
  constexpr int kStyleRow = 2;
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = PlayerWithTheRoomsEnemy(game);
  ASSERT_NE(player, nullptr);
  int landed = 0;
  for (int swing = 0; swing < 12 && landed < 3 && RoomEnemy() != nullptr; ++swing) {
    ASSERT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 60), 0) << "action " << player->mAction;
    landed += SwingAt(game, player) >= 0 ? 1 : 0;
  }
  ASSERT_GE(landed, 1);
  const float sum = player->GetStylishCount()->mSum;
  const float weight = player->GetStylishCount()->mWeight;
  ASSERT_GT(weight, 0.0f) << "the blows' damage weighs the average";

  // Up across the room to its door: the next room's player goes on from the same average.
  game.pad().LeftStick(0, -kFullTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << WinDebugLogText();
  game.pad().Release();
  player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  EXPECT_FLOAT_EQ(player->GetStylishCount()->mSum, sum);
  EXPECT_FLOAT_EQ(player->GetStylishCount()->mWeight, weight);

  // The far door ends the mission; the result grades the average.
  const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
  SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
  const auto graded = [] {
    const CUIDResult* screen = FindScreen<CUIDResult>();
    return screen != nullptr && (screen->mPhase > 0 || screen->GetCountPhase() > 0) ? screen : nullptr;
  };
  ASSERT_GE(Drive(game, [&] { return graded() != nullptr; }, 1500, [&game] { AnswerPage(game); }), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(graded()->GetRecord(kStyleRow).value, static_cast<int32_t>(sum / weight * 100.0f));
  EXPECT_GT(graded()->GetRecord(kStyleRow).rank, 0) << "style value " << graded()->GetRecord(kStyleRow).value;
}

}  // namespace
}  // namespace sample_e2e
