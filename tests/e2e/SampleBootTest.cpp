// The boot, the logo movie, the title, its sounds and the program's end.
#include "tests/e2e/SampleGameTest.h"

#include "sample/SampleCard.h"

namespace sample_e2e {
namespace {

// The sounds keyed on, as (bank, entry), written down at the sound driver's voice seam; each then
// goes on to the engine's own voice handling.
std::vector<std::pair<int, int>> gKeyedOn;

void RecordKeyOn(MseVoiceRequest* request, const uint8_t* entry) {
  for (int n = 0; n < 512; ++n) {
    if (MseDrvGetEntry(request->bank, n) == entry) gKeyedOn.emplace_back(request->bank, n);
  }
  MseVoiceJitter(request, entry);
}

struct KeyOnRecorder {
  KeyOnRecorder() {
    gKeyedOn.clear();
    MseDrvSetVoiceCallback(RecordKeyOn);
  }
  ~KeyOnRecorder() {
    MseDrvSetVoiceCallback(MseVoiceJitter);
    gKeyedOn.clear();
  }
  bool Played(int bank, int entry) const {
    return std::find(gKeyedOn.begin(), gKeyedOn.end(), std::make_pair(bank, entry)) != gKeyedOn.end();
  }
};

// The stream row `row` has `stream` open and was started on it (a stream played once may have
// ended since: the game's frames run slower than the sound under the sanitizer); `looped`: and
// it still plays.
::testing::AssertionResult StreamStarted(int row, int stream, bool looped) {
  if (WinStreamGetCurrent(row) != stream) return ::testing::AssertionFailure() << "row " << row << " holds stream " << WinStreamGetCurrent(row);
  const WinVoiceRecord* record = WinVoiceGetRecord(row);
  if (record->opened == 0.0f || record->playing == 0) {
    return ::testing::AssertionFailure() << "stream " << stream << " opened " << record->opened << ", started " << record->playing;
  }
  if (looped && !WinStreamIsPlaying(row)) return ::testing::AssertionFailure() << "stream " << stream << " does not play";
  return ::testing::AssertionSuccess();
}

TEST_F(SampleGameTest, BootsThroughTheLogoMovieAndTheOpeningToTheTitleMenu) {
  rigs::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  // Each boot frame: how much of the logo shows, and the brightest of its letters.
  struct LogoFrame {
    int inked = 0;
    int red = 0;
  };
  std::vector<LogoFrame> logo;
  int widest = 0;
  std::vector<uint32_t> widestPixels;
  int width = 0;
  int height = 0;
  // The opening's frames that show its pale blue letters (blue over green over red).
  int opening = 0;
  const auto openingInk = [](uint32_t p) { return Blue8(p) > 60 && Blue8(p) > Green8(p) && Green8(p) > Red8(p) + 20; };
  const int frames = game.RunUntil(
      [&] {
        if (GameRunScene() == SCENE_OPENING) {
          const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
          opening += std::count_if(pixels.begin(), pixels.end(), openingInk) > 1000 ? 1 : 0;
        }
        if (GameRunScene() != SCENE_BOOT || game.ended()) return TitleUp();
        const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
        LogoFrame frame;
        for (uint32_t p : pixels) {
          if (!LogoInk(p)) continue;
          ++frame.inked;
          frame.red = std::max(frame.red, Red8(p));
        }
        if (frame.inked > 0) logo.push_back(frame);
        if (frame.inked > widest) {
          widest = frame.inked;
          widestPixels = pixels;
        }
        return false;
      },
      kBootFrames);
  ASSERT_GE(frames, 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("the game data is missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("movie 2 has no file"), std::string::npos) << "the logo has its movie\n" << log;
  EXPECT_LT(log.find("SCENE_BOOT"), log.find("SCENE_STARTMENU")) << log;
  // The opening follows the logo (the title plays it again when left alone): two seconds of the
  // sample's name, most of its frames showing the letters.
  EXPECT_EQ(log.find("movie 8 has no file"), std::string::npos) << "the opening has its movie\n" << log;
  EXPECT_GE(opening, 80) << "frames of the opening's letters";

  // The two-second logo plays in the boot, before the title: most of its 120 frames show letters.
  ASSERT_GE(logo.size(), 80u);
  EXPECT_LE(logo.size(), 130u);
  // It fades in and out: dim at both ends, near the letters' full colour (0xE0 red) between.
  const auto peak = std::max_element(logo.begin(), logo.end(), [](const LogoFrame& a, const LogoFrame& b) { return a.red < b.red; });
  EXPECT_NEAR(peak->red, 0xE0, 24);
  EXPECT_LT(logo.front().red, peak->red / 2);
  EXPECT_LT(logo.back().red, peak->red / 2);
  EXPECT_GT(peak - logo.begin(), 10);
  EXPECT_GT(logo.end() - peak, 10);

  // The name's six letters stand side by side in one band of rows, five times as wide as high in
  // the movie, whose 512 x 448 picture fills the window.
  ASSERT_FALSE(widestPixels.empty());
  int top = height;
  int bottom = -1;
  int left = width;
  int right = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!LogoInk(widestPixels[static_cast<size_t>(row) * width + column])) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  ASSERT_GT(bottom, top);
  const float aspect = static_cast<float>(right - left + 1) / static_cast<float>(bottom - top + 1);
  const float stretch = (static_cast<float>(width) / sample::SAMPLE_LOGO_WIDTH) / (static_cast<float>(height) / sample::SAMPLE_LOGO_HEIGHT);
  EXPECT_NEAR(aspect, 35.0f / 7.0f * stretch, 0.3f) << width << " x " << height;
  std::vector<uint32_t> inkOnly(widestPixels.size());
  std::transform(widestPixels.begin(), widestPixels.end(), inkOnly.begin(), [](uint32_t p) { return LogoInk(p) ? 0xFFFFFFFFu : 0u; });
  const Word logoName = ReadWord(inkOnly, width, {top, bottom}, left, right + 1, 128);
  EXPECT_EQ(logoName.letters, 6) << sample::SAMPLE_LOGO_TEXT;
  EXPECT_LT(logoName.fill, 0.8f) << "letters, not blocks";

  // The title fades in: the program's name in large letters, the keys' line, and the main menu's
  // entries, each in its own box; three entries, four in language index 0 (which adds "quit").
  const auto drawn = [&game] { return RunToDrawnFrame(game, sample::SAMPLE_TITLE_NAME_BOX, kMenuInk); };
  for (int i = 0; i < 20; ++i) game.Frame();
  ASSERT_TRUE(drawn());
  const Shot title(game);
  const Word name = title.Read(sample::SAMPLE_TITLE_NAME_BOX, kMenuInk);
  EXPECT_EQ(name.letters, Letters("GRAVEMOURN 3"));
  EXPECT_LT(name.fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_EQ(title.Read(sample::SAMPLE_TITLE_GUIDE_BOX, kMenuInk).letters, Letters(sample::SAMPLE_TITLE_GUIDE_WORDS));
  const int entries = WinGetLanguage() == 0 ? 4 : 3;
  // The entry under the cursor bright (0xA0 of 0x80), the others dim (0x40 of 0x80).
  const auto expectCursorOn = [&](int cursor) {
    const Shot shot(game);
    for (int entry = 0; entry < 4; ++entry) {
      if (entry < entries) {
        ExpectMenuWord(shot, sample::SAMPLE_TITLE_MENU_BOXES[entry], sample::SAMPLE_TITLE_MENU_WORDS[entry], entry == cursor, kMenuSelected);
      } else {
        EXPECT_EQ(shot.Read(sample::SAMPLE_TITLE_MENU_BOXES[entry], kMenuInk).letters, 0) << "entry " << entry << " is not offered";
      }
    }
  };
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  expectCursorOn(TITLE_NEW_GAME);
  // Right moves the bright word along with the cursor, and wraps from the last entry to the first.
  for (int step = 1; step <= entries; ++step) {
    Press(game, 0, kHatRight);
    ASSERT_EQ(StartMenu()->GetTitle()->mCursor, step % entries);
    ASSERT_TRUE(drawn());
    expectCursorOn(step % entries);
  }
}

// The frame loop's steps cost next to nothing while the logo plays and no picture is due; a
// starved decoder thread must not let them run through the logo's time (and the boot's budget of
// frames) without its pictures.
TEST_F(SampleGameTest, ALogoDecoderStarvedOfTimeStillPlaysTheLogoInItsOwnFrames) {
  test::SlowMovieDecoder slow(40);
  rigs::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  int playing = 0;
  EXPECT_GE(game.RunUntil(
                [&] {
                  if (MovieGetState() == 2 && GameRunScene() == SCENE_BOOT) ++playing;
                  return TitleUp();
                },
                kBootFrames),
            0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  // Two seconds of logo at 60 frames a second, and the few frames the clock stands while the
  // loop works off the movie's start (its device resets sleep).
  EXPECT_GE(playing, 120);
  EXPECT_LE(playing, 120 + static_cast<int>(WIN_LATE_TOLERANCE_OTHERWISE) + 2) << "frames the logo played";
}

TEST_F(SampleGameTest, ClosingTheWindowOnTheTitleAsksInReadableTextAndEndsTheFrameLoop) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  EXPECT_EQ(WinDebugLogText().find("CFont"), std::string::npos) << "the font loads: " << WinDebugLogText();
  host::PostWindowMessage(WinGetMainWindow(), host::MSG_CLOSE, 0, 0);
  game.Frame();
  ASSERT_TRUE(WinIsQuitRequested());
  ASSERT_GE(game.RunUntil([&] { return Lit(game).count > 0; }, 10), 0) << "the prompt is drawn";

  // Only the prompt is drawn: the question "Quit Game ?" above "Yes" and "No" at drawing-area x
  // 210 and 276, 22 wide a pair of letters; the chosen word white (0x80 of 0x80), the other grey
  // (0x41), the shadows dark (0x12).
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const std::vector<std::pair<int, int>> bands = LitBands(pixels, width, height);
  ASSERT_EQ(bands.size(), 2u) << "the question and the answers";
  const auto column = [width](float x) { return static_cast<int>(x * static_cast<float>(width) / 512.0f); };
  const int slack = width / 100;
  constexpr float kLetter = 11.0f;
  constexpr int kWhite = 230;
  constexpr int kGrey = 150;  // 0x41 / 0x80 of full
  constexpr int kInk = 100;   // above any shadow, below half a white letter pixel
  const auto yes = [&] { return ReadWord(pixels, width, bands[1], column(210.0f) - slack, column(210.0f + 3 * kLetter) + slack, kInk); };
  const auto no = [&] { return ReadWord(pixels, width, bands[1], column(276.0f) - slack, column(276.0f + 2 * kLetter) + slack, kInk); };
  const Word question = ReadWord(pixels, width, bands[0], 0, width, 0);
  EXPECT_GT(question.brightest, 0);
  EXPECT_LT(question.brightest, kGrey) << "the question is grey";
  // The prompt opens on "no".
  EXPECT_GT(no().brightest, kWhite);
  EXPECT_EQ(no().letters, 2);
  EXPECT_LT(no().fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_LT(yes().brightest, kGrey);

  // Over to "yes", then decide.
  Press(game, 0, kHatRight);
  ASSERT_EQ(WinGetQuitSelection(), 1);
  pixels = game.Pixels(&width, &height);
  EXPECT_GT(yes().brightest, kWhite);
  EXPECT_EQ(yes().letters, 3);
  EXPECT_LT(yes().fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_LT(no().brightest, kGrey);
  ASSERT_FALSE(rigs::HeapUse::Now().Empty()) << "the title holds its files";
  game.pad().Button(kDecideButton, true);
  EXPECT_GE(game.RunUntil([&] { return game.ended(); }, 600), 0) << "the quit message ends the loop";
  // The program's end gives back every block the game took from its heaps.
  EXPECT_TRUE(rigs::HeapUse::Now().Empty()) << rigs::HeapUse::Now().Text();
}

// Quitting while the card's load page waits for an answer: the card's job stops and the program's
// end gives back every block the game took from its heaps, the job's work memory too.
TEST_F(SampleGameTest, QuittingOnTheCardsLoadPageStopsItsJobAndGivesEveryHeapBlockBack) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_GE(Drive(game, [] { return StartMenu() == nullptr || StartMenu()->GetTitle()->mCursor == TITLE_LOAD; }, 20,
                  [&game] { game.pad().Hat(kHatRight); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  // The job runs once the library reports a status to the page; the page shows its title in the
  // sample's letters.
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr && McsGetStatus() != 0; }, 300, [] {}), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  ASSERT_GE(game.RunUntil([&game] { return Shot(game).Read(sample::SAMPLE_CARD_TITLE_BOX, kMenuInk).letters > 0; }, 60), 0);
  EXPECT_EQ(Shot(game).Read(sample::SAMPLE_CARD_TITLE_BOX, kMenuInk).letters, Letters(sample::SAMPLE_CARD_LOAD_TITLE));
  host::PostWindowMessage(WinGetMainWindow(), host::MSG_CLOSE, 0, 0);
  game.Frame();
  ASSERT_TRUE(WinIsQuitRequested());
  Press(game, 0, kHatRight);
  ASSERT_EQ(WinGetQuitSelection(), 1);
  ASSERT_NE(McsGetStatus(), 0u) << "the job still runs under the prompt";
  game.pad().Button(kDecideButton, true);
  ASSERT_GE(game.RunUntil([&] { return game.ended(); }, 600), 0) << "the quit message ends the loop";
  EXPECT_TRUE(rigs::HeapUse::Now().Empty()) << rigs::HeapUse::Now().Text();
  EXPECT_EQ(McsGetStatus(), 0u) << "the job is cancelled";
}

TEST_F(SampleGameTest, TheRoadsSoundsPlayTheMenuBankTheMusicAndTheSpeech) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  // The title's music.
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_TITLE_STREAM, true));
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("LoadBank"), std::string::npos) << log;
  // The system bank's eight tones and the menu bank's three calls are in the sound store.
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_SYSTEM), 8);
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_ENEMY), 3);

  KeyOnRecorder sounds;
  // A move along the menu sounds the cursor (system entry 2), and its tone plays.
  Press(game, 0, kHatRight);
  EXPECT_EQ(StartMenu()->GetTitle()->mCursor, 1);
  EXPECT_TRUE(sounds.Played(SND_BANK_SYSTEM, 2));
  // Back to "new game" and decide: the decide sound (entry 4) and one of the title's calls
  // (menu bank entry 0, 2 or 4).
  game.pad().Hat(kHatLeft);
  game.Frame();
  game.pad().Release();
  for (int i = 0; i < 6; ++i) game.Frame();
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  gKeyedOn.clear();
  ChooseNewGame(game);
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_TRUE(sounds.Played(SND_BANK_SYSTEM, 4));
  EXPECT_TRUE(sounds.Played(SND_BANK_ENEMY, 0) || sounds.Played(SND_BANK_ENEMY, 2) || sounds.Played(SND_BANK_ENEMY, 4))
      << gKeyedOn.size() << " sounds";

  // The mission start's music under its card; in the room, the room's music on the first channel
  // and the line of speech its event starts on the second.
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 1200), 0) << WinDebugLogText();
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_MISSION_START_STREAM, false));
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();
  // The room's event starts both in one of the room's first frames (a stream number stays on its
  // row from an earlier run: the voices' records tell the start).
  ASSERT_GE(game.RunUntil(
                [] {
                  return WinStreamGetCurrent(0) == sample::SAMPLE_ROOM_MUSIC_STREAM &&
                         WinStreamGetCurrent(1) == sample::SAMPLE_ROOM_SPEECH_STREAM && WinVoiceGetRecord(1)->playing != 0;
                },
                60),
            0)
      << "rows hold streams " << WinStreamGetCurrent(0) << " and " << WinStreamGetCurrent(1);
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_ROOM_MUSIC_STREAM, true));
  EXPECT_TRUE(StreamStarted(1, sample::SAMPLE_ROOM_SPEECH_STREAM, false));
  // The speech plays once (two and a half seconds); the music goes on.
  ASSERT_GE(game.RunUntil([] { return !WinStreamIsPlaying(1); }, 600), 0);
  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_ROOM_MUSIC_STREAM, true));
}

}  // namespace
}  // namespace sample_e2e
