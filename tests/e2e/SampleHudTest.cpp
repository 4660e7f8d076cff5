// The head-up display, the item notice and the pause menu.
#include "tests/e2e/SampleGameTest.h"

#include "game/ui/front/CUIDOption.h"
#include "sample/SampleOptions.h"

namespace sample_e2e {
namespace {

// The letter drawn in a box of layout units about (x, y), read pixel by pixel ('#' lit, '.' not),
// its 5 x 7 letter pixels filling `share` of the box's width and height (the rest its margins);
// and the same picture from the sample's letter table.
struct Glyph {
  std::string drawn;
  std::string expected;
};

Glyph ReadGlyph(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x, float y, float letterWidth,
                float letterHeight, char letter) {
  const uint8_t* rows = sample::SampleLetterRows(static_cast<uint8_t>(letter));
  Glyph glyph;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5; ++c) {
      const float px = x - letterWidth / 2.0f + (static_cast<float>(c) + 0.5f) * letterWidth / 5.0f;
      const float py = y + letterHeight / 2.0f - (static_cast<float>(r) + 0.5f) * letterHeight / 7.0f;
      glyph.drawn += Brightness(pixels[static_cast<size_t>(screen.Row(py)) * screen.width + screen.Column(px)]) > 100 ? '#' : '.';
      glyph.expected += rows != nullptr && (rows[r] >> (4 - c) & 1) != 0 ? '#' : '.';
    }
    glyph.drawn += '\n';
    glyph.expected += '\n';
  }
  return glyph;
}

// A digit of the HUD's digit quads (its 5 x 7 letter pixels fill 20 x 28 of the 24 x 40 cell).
Glyph ReadHudDigit(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x, float y, char letter) {
  return ReadGlyph(pixels, screen, x, y, sample::SAMPLE_HUD_DIGIT_WIDTH * 20.0f / 24.0f, sample::SAMPLE_HUD_DIGIT_HEIGHT * 28.0f / 40.0f,
                   letter);
}

// The brightest pixel in a box of layout units.
int BrightestIn(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x0, float y0, float x1, float y1) {
  int brightest = 0;
  for (int row = screen.Row(y1); row <= screen.Row(y0); ++row) {
    for (int column = screen.Column(x0); column <= screen.Column(x1); ++column) {
      brightest = std::max(brightest, Brightness(pixels[static_cast<size_t>(row) * screen.width + column]));
    }
  }
  return brightest;
}

// Whether a frame shows the head-up display: its vitality bar is in it. The display's layouts reach
// the read-back frame every second frame.
bool ShowsHud(const std::vector<uint32_t>& pixels, int width, int height) {
  const HudScreen screen{width, height};
  const int row = screen.Row(sample::SAMPLE_HUD_GAUGE_Y);
  for (int column = screen.Column(sample::SAMPLE_HUD_GAUGE_X); column < width / 2 && !pixels.empty(); ++column) {
    if (Green(pixels[static_cast<size_t>(row) * width + column])) return true;
  }
  return false;
}

// The pixels of the next frame that shows the head-up display.
std::vector<uint32_t> HudPixels(rigs::GameRun& game, int* width, int* height) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 3; ++i) {
    game.Frame();
    pixels = game.Pixels(width, height);
    if (ShowsHud(pixels, *width, *height)) return pixels;
  }
  ADD_FAILURE() << "no frame shows the vitality gauge";
  return pixels;
}

// ---- the head-up display's other pieces ----

// The cursors' magenta: red and blue well above green.
bool CursorMagenta(uint32_t p) { return Red8(p) > 150 && Blue8(p) > 150 && Green8(p) < 90; }

// ---- The pause menu ----

// The pause menu while it runs, else null.
CUIDPause* PauseMenu() { return FindScreen<CUIDPause>(); }

TEST_F(SampleGameTest, WalkingThroughTheRedOrbsRaisesTheOrbCountByTheirWorthOnTheHud) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  ASSERT_NE(gAppli.mpGameW, nullptr);
  ASSERT_NE(rigs::GameRun::Room()->GetHud(), nullptr) << WinDebugLogText();
  // Counted from here (a new game starts without orbs).
  const int32_t before = gAppli.mpGameW->mRedOrb;

  // The vitality gauge in the top left corner, once the room has faded in: the green bar from the
  // gauge's left end, a row of ten segments (10,000) long at full length.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const HudScreen screen{width, height};
  const int gaugeRow = screen.Row(sample::SAMPLE_HUD_GAUGE_Y);
  const auto gaugeShown = [&] {
    pixels = game.Pixels(&width, &height);
    for (int column = 0; column < width / 2; ++column) {
      if (Green(pixels[static_cast<size_t>(gaugeRow) * width + column])) return true;
    }
    return false;
  };
  const int fadeIn = game.RunUntil(gaugeShown, 120);
  ASSERT_GE(fadeIn, 0) << "the gauge is drawn";
  for (int i = 0; i < 30; ++i) game.Frame();  // the fade's last steps
  pixels = game.Pixels(&width, &height);
  float vitality = 0.0f;
  rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN]->GetActor()->GetHp(&vitality);
  ASSERT_GT(vitality, 0.0f);
  int barStart = -1;
  int barEnd = -1;
  for (int column = 0; column < width / 2; ++column) {
    if (!Green(pixels[static_cast<size_t>(gaugeRow) * width + column])) continue;
    if (barStart < 0) barStart = column;
    barEnd = column;
  }
  const float row = 10.0f * sample::SAMPLE_HUD_SEGMENT;
  EXPECT_NEAR(barStart, screen.Column(sample::SAMPLE_HUD_GAUGE_X), 2) << "after " << fadeIn << " frames";
  EXPECT_NEAR(barEnd, screen.Column(sample::SAMPLE_HUD_GAUGE_X + row * std::min(vitality, 10000.0f) / 10000.0f), 2)
      << "vitality " << vitality;

  // The orbs lie on the way from the start to the door: walk until all are taken.
  game.pad().LeftStick(0, -kWalkTilt);
  const int32_t count = before + FirstRoomOrbs();
  const int frames = game.RunUntil([count] { return gAppli.mpGameW->mRedOrb >= count; }, 200);
  game.pad().Release();
  EXPECT_GE(frames, 0) << "orbs " << gAppli.mpGameW->mRedOrb << "\n" << WinDebugLogText();
  game.Frame();

  // The count in the top right corner: each digit's letter, read pixel by pixel from the last
  // leftwards; no digit before the first.
  pixels = HudPixels(game, &width, &height);
  const std::string digits = std::to_string(count);
  for (size_t place = 0; place < digits.size(); ++place) {
    const float x = sample::SAMPLE_HUD_ORB_X - sample::SAMPLE_HUD_DIGIT_WIDTH * static_cast<float>(place);
    const Glyph digit = ReadHudDigit(pixels, screen, x, sample::SAMPLE_HUD_ORB_Y, digits[digits.size() - 1 - place]);
    EXPECT_EQ(digit.drawn, digit.expected) << "the count " << count << ", place " << place;
  }
  const float letterHeight = sample::SAMPLE_HUD_DIGIT_HEIGHT * 28.0f / 40.0f;
  const float beyond = sample::SAMPLE_HUD_ORB_X - sample::SAMPLE_HUD_DIGIT_WIDTH * static_cast<float>(digits.size());
  const Word more = ReadWord(pixels, width,
                             {screen.Row(sample::SAMPLE_HUD_ORB_Y + letterHeight / 2.0f), screen.Row(sample::SAMPLE_HUD_ORB_Y - letterHeight / 2.0f)},
                             screen.Column(beyond - 0.5f * sample::SAMPLE_HUD_DIGIT_WIDTH),
                             screen.Column(beyond + 0.5f * sample::SAMPLE_HUD_DIGIT_WIDTH), 0);
  EXPECT_EQ(more.brightest, 0) << "no digit before the first";

  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_EQ(gAppli.mpGameW->mRedOrb, count);
}

TEST_F(SampleGameTest, TheHudDrawsTheStyleIconTransformationGaugeTimerCounterLockOnCursorAndRankWhereTheLayoutPutsThem) {
  AssertRecorder asserts;
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CSceneGameMain* room = rigs::GameRun::Room();
  CPlayer* player = room->GetMediator().mpPlayer[PL_MAIN];
  CUIDCockpit00* hud = room->GetHud();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(hud, nullptr);
  ASSERT_GE(game.RunUntil([] { return RoomEnemy() != nullptr; }, 60), 0);
  CEm000* enemy = RoomEnemy();
  for (int i = 0; i < 60; ++i) game.Frame();  // the room's fade-in

  // The player's style shows its icon (styles 0-5 show icons 1, 2, 0, 3, 4, 5), which the sample
  // draws as the digit icon + 1; icons 0-3 with one level pip lit (level 0) of three.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = HudPixels(game, &width, &height);
  const HudScreen screen{width, height};
  constexpr int kStyleIcon[6] = {1, 2, 0, 3, 4, 5};
  ASSERT_GE(player->mStyle, 0);
  ASSERT_LT(player->mStyle, 4) << "the icons with level pips";
  ASSERT_EQ(player->mStyleLevel, 0);
  const float iconLetter = sample::SAMPLE_HUD_STYLE_SIZE * 25.0f / 64.0f;
  const Glyph icon = ReadGlyph(pixels, screen, sample::SAMPLE_HUD_STYLE_X, sample::SAMPLE_HUD_STYLE_Y, iconLetter, iconLetter * 7.0f / 5.0f,
                               static_cast<char>('1' + kStyleIcon[player->mStyle]));
  EXPECT_EQ(icon.drawn, icon.expected) << "the style icon";
  const auto pipLit = [&](int n) {
    const float x = sample::SAMPLE_HUD_PIP_X + sample::SAMPLE_HUD_PIP_PITCH * static_cast<float>(n);
    return BrightestIn(pixels, screen, x - 1.0f, sample::SAMPLE_HUD_PIP_Y - 1.0f, x + 1.0f, sample::SAMPLE_HUD_PIP_Y + 1.0f) > 150;
  };
  EXPECT_TRUE(pipLit(0));
  EXPECT_FALSE(pipLit(1));
  EXPECT_FALSE(pipLit(2));

  // The transformation gauge at 2500 of 4000 (the player's gauge as picked-up orbs would raise
  // it; the sample's first character starts without one): four orb rings, two full discs, the
  // third half (drawn at half the alpha), none in the fourth; the decoration shows from three
  // orbs on.
  player->mDtGaugeMax = 4000.0f;
  player->mDtGauge = 2500.0f;
  for (int i = 0; i < 40; ++i) game.Frame();  // past the new orb's flash
  pixels = HudPixels(game, &width, &height);
  const auto orbX = [](int orb) { return sample::SAMPLE_HUD_DF_X + sample::SAMPLE_HUD_DF_PITCH * static_cast<float>(orb); };
  const float y = sample::SAMPLE_HUD_DF_Y;
  const float ringAt = (sample::SAMPLE_HUD_DF_SIZE / 2.0f + sample::SAMPLE_HUD_DF_FILL / 2.0f) / 2.0f;
  for (int orb = 0; orb < 5; ++orb) {
    const int ring = BrightestIn(pixels, screen, orbX(orb) + ringAt - 0.5f, y - 0.5f, orbX(orb) + ringAt + 0.5f, y + 0.5f);
    EXPECT_EQ(ring > 150, orb < 4) << "orb " << orb << "'s ring: " << ring;
  }
  const auto disc = [&](int orb) { return BrightestIn(pixels, screen, orbX(orb) - 1.0f, y - 1.0f, orbX(orb) + 1.0f, y + 1.0f); };
  EXPECT_GT(disc(0), 200);
  EXPECT_GT(disc(1), 200);
  EXPECT_GT(disc(2), disc(3) + 40) << "the half disc";
  EXPECT_LT(disc(2), disc(0) - 40) << "the half disc";
  EXPECT_GT(BrightestIn(pixels, screen, sample::SAMPLE_HUD_DF_RULE_X - 0.5f, y - 2.0f, sample::SAMPLE_HUD_DF_RULE_X + 0.5f, y + 2.0f), 150)
      << "the decoration";

  // The event timer and counter as the event commands set them: a count-down of 600 frames
  // shows 00:10:00; an orb counter with target 5 shows 0/5.
  hud->SetTimer(CUIDCockpit00::TIMER_DOWN, 600, CUIDCockpit00::TIMER_RED, 0);
  hud->mTimerShown = 1;
  hud->SetCounter(CUIDCockpit00::COUNTER_ORBS, 0, 5);
  pixels = HudPixels(game, &width, &height);
  const char clock[] = "001000";  // from the first digit
  for (int part = 0; part < 6; ++part) {
    const Glyph digit = ReadHudDigit(pixels, screen, sample::SampleHudTimerX(part), sample::SAMPLE_HUD_TIMER_Y, clock[5 - part]);
    EXPECT_EQ(digit.drawn, digit.expected) << "timer digit " << part;
  }
  for (int part = 6; part < 8; ++part) {
    const Glyph colon = ReadHudDigit(pixels, screen, sample::SampleHudTimerX(part), sample::SAMPLE_HUD_TIMER_Y, ':');
    EXPECT_EQ(colon.drawn, colon.expected) << "timer colon " << part;
  }
  const struct {
    int part;
    char letter;  // a space: nothing drawn
  } counter[] = {{3, '0'}, {4, ' '}, {5, ' '}, {6, '/'}, {0, '5'}, {1, ' '}, {2, ' '}};
  for (const auto& c : counter) {
    const Glyph digit = ReadHudDigit(pixels, screen, sample::SampleHudCounterX(c.part), sample::SAMPLE_HUD_COUNTER_Y, c.letter);
    EXPECT_EQ(digit.drawn, digit.expected) << "counter part " << c.part;
  }
  hud->mTimerShown = 0;
  hud->EndCounter();

  // The lock-on cursor: run up to the enemy and hold the lock-on button: the magenta brackets, 40
  // units square, centre on the enemy's lock-on point as the view projects it (units about 2048,
  // y stretched by -1.7142857 to the display's); the three pips of full vitality below them.
  SteerTo(game, player, [&] { return enemy->mPos; }, kStrikeReach * 2.0f, 150);
  game.pad().Button(kLockOnButton, true);
  struct Box {
    int left, right, top, bottom;
  };
  const auto redBox = [&] {
    Box box{width, -1, height, -1};
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        if (!CursorMagenta(pixels[static_cast<size_t>(row) * width + column])) continue;
        box = {std::min(box.left, column), std::max(box.right, column), std::min(box.top, row), std::max(box.bottom, row)};
      }
    }
    return box;
  };
  // The cursor is placed in a frame's move, before the camera follows the player, at the point
  // the enemy registered at the end of the frame before: where the view before the frame puts it.
  Box cursor{0, -1, 0, -1};
  FVECTOR point{};
  IVECTOR projected{};
  for (int i = 0; i < 40 && cursor.right < 0; ++i) {
    point = enemy->mLockOn.mPos;
    gAppli.WorldToScreen(&projected, &point);
    game.Frame();
    pixels = game.Pixels(&width, &height);
    if (ShowsHud(pixels, width, height)) cursor = redBox();
  }
  ASSERT_GE(cursor.right, 0) << "no cursor; lock-on held " << player->IsLockOnHeld();
  const float cursorX = static_cast<float>(projected.x - 2048);
  const float cursorY = static_cast<float>(projected.y - 2048) * -1.7142857f;
  EXPECT_NEAR((cursor.left + cursor.right + 1) / 2.0f, screen.Column(cursorX), 2.0f);
  EXPECT_NEAR((cursor.top + cursor.bottom + 1) / 2.0f, screen.Row(cursorY), 2.0f);
  // Its scale by the distance from the eye: 1.0 within 300, 0.5 beyond 1000, linear between.
  const CCamera* camera = gAppli.GetView().GetCamera();
  ASSERT_NE(camera, nullptr);
  const float distance = Vu0Distance(&camera->mEye, &point);
  const float scale = distance < 300.0f ? 1.0f : (distance > 1000.0f ? 0.5f : 1.0f - 0.5f * (distance - 300.0f) / 700.0f);
  const float size = sample::SAMPLE_HUD_CURSOR_SIZE * scale * static_cast<float>(width) / 512.0f;
  EXPECT_NEAR(cursor.right - cursor.left + 1, size, 2.0f) << "at " << distance;
  EXPECT_NEAR(cursor.bottom - cursor.top + 1, size, 2.0f) << "at " << distance;
  const float middleX = (static_cast<float>(cursor.left + cursor.right + 1) / 2.0f - width / 2.0f) * 512.0f / width;
  const float middleY = (height / 2.0f - static_cast<float>(cursor.top + cursor.bottom + 1) / 2.0f) * 512.0f / width;
  for (int pip = 0; pip < 3; ++pip) {
    const float x = middleX + sample::SAMPLE_HUD_CURSOR_PIP_PITCH * scale * static_cast<float>(pip - 1);
    const float py = middleY + sample::SAMPLE_HUD_CURSOR_PIP_Y * scale;
    EXPECT_GT(BrightestIn(pixels, screen, x - 0.5f, py - 0.5f, x + 0.5f, py + 0.5f), 150) << "pip " << pip;
  }
  game.pad().Release();

  // The style rank, raised by the player's own blows on the room's enemy: a mission starts at
  // rank 0 with 300 points, where they do not drain; each landed blow pays the points its attack
  // row carries, the first at once; past 700 the rank rises to 1. Its emblem, the framed digit 1,
  // plays; from frame 20 of it the points bar shows just under it.
  CStylishCount* count = player->GetStylishCount();
  ASSERT_EQ(count->mRank, 0);
  ASSERT_FLOAT_EQ(count->mPoints, 300.0f);
  int landed = 0;
  for (int swing = 0; swing < 12 && count->mRank == 0 && RoomEnemy() == enemy && enemy->mDamageResult.hp > 0.0f; ++swing) {
    ASSERT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 60), 0) << "action " << player->mAction;
    ASSERT_EQ(RoomEnemy(), enemy) << "the enemy is gone after " << landed << " blows";
    if (SwingAt(game, player) < 0) continue;
    if (++landed == 1) {
      EXPECT_FLOAT_EQ(count->mPoints, 300.0f + sample::SAMPLE_BLOW_STYLE_POINTS) << "the first blow's points";
    }
  }
  ASSERT_EQ(count->mRank, 1) << landed << " blows landed, " << count->mPoints << " points";
  for (int i = 0; i < 25; ++i) game.Frame();
  pixels = HudPixels(game, &width, &height);
  const Glyph rank = ReadGlyph(pixels, screen, sample::SAMPLE_HUD_RANK_X, sample::SAMPLE_HUD_RANK_Y,
                               sample::SAMPLE_HUD_RANK_WIDTH * 20.0f / 32.0f, sample::SAMPLE_HUD_RANK_HEIGHT * 28.0f / 48.0f, '1');
  EXPECT_EQ(rank.drawn, rank.expected) << "the rank emblem";
  const float below = sample::SAMPLE_HUD_RANK_Y - sample::SAMPLE_HUD_RANK_HEIGHT / 2.0f;
  int bar = 0;
  for (int row = screen.Row(below); row <= screen.Row(below - 12.0f); ++row) {
    for (int column = screen.Column(sample::SAMPLE_HUD_RANK_X - 26.0f); column <= screen.Column(sample::SAMPLE_HUD_RANK_X + 26.0f); ++column) {
      const uint32_t p = pixels[static_cast<size_t>(row) * width + column];
      bar += Red8(p) > 150 && Blue8(p) < Red8(p) - 100 ? 1 : 0;  // red to yellow
    }
  }
  EXPECT_GT(bar, 0) << "the points bar under the emblem";

  // The pieces the road never shows (the aura and the charge overlay while the gauge transforms
  // or charges, the multi-lock cursors of a multi-lock weapon) are there as their screens read
  // them: ten parts each; the overlay's burst joints 1-7, a joint a multi-lock slot.
  const struct {
    const char* name;
    CUIDLayout* layout;
    int parts;
    int joints;
  } unseen[] = {
      {"aura", &hud->GetLayout(CUIDCockpit00::LAYOUT_AURA), 10, 1},
      {"charge overlay", &hud->GetLayout(CUIDCockpit00::LAYOUT_CHARGE), 10, 8},
      {"multi-lock cursors", FindScreen<CUIDLockOnCursor>() != nullptr ? &FindScreen<CUIDLockOnCursor>()->GetMultiLayout() : nullptr, 10, 11},
  };
  for (const auto& piece : unseen) {
    ASSERT_NE(piece.layout, nullptr) << piece.name;
    ASSERT_TRUE(piece.layout->IsSet()) << piece.name;
    EXPECT_EQ(piece.layout->GetModel()->GetPartNum(), piece.parts) << piece.name;
    EXPECT_EQ(piece.layout->GetModel()->GetJointNum(), piece.joints) << piece.name;
  }

  // None of the screens took its way out or asserted on the sample's file.
  for (const char* source : {"game/CUIDCockpit00", "game/CUIDLockOnCursor", "game/CUIDStylishCombo"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
  EXPECT_EQ(WinDebugLogText().find("head-up display"), std::string::npos) << WinDebugLogText();
}

TEST_F(SampleGameTest, ThePickUpsNoticeAndThePauseMenuShowTheirLayoutsAndGiveBackPlay) {
  AssertRecorder asserts;
  rigs::GameRun game(Folder());
  game.AnswerNotices(false);
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  const CItem* pickup = RoomItem(sample::SAMPLE_PICKUP_KIND);
  ASSERT_NE(pickup, nullptr);
  const FVECTOR place = pickup->mEntry.position;
  // The first red orb (one drifts to the player as the room fades in) asks for a notice the sample
  // has no file for: the notice is skipped with its report, and play goes on.
  for (int i = 0; i < 60; ++i) game.Frame();
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 300), 0) << WinDebugLogText();
  asserts.Clear();
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const HudScreen screen{width, height};
  const auto at = [&](float x, float y) { return pixels[static_cast<size_t>(screen.Row(y)) * width + screen.Column(x)]; };
  // The room draws every second frame, and a notice's panels were seen to settle a frame or two
  // later than its text now and then: the screen is read from the first of the next few frames that
  // shows `drawn`.
  const auto look = [&](auto drawn) {
    for (int i = 0; i < 8; ++i) {
      pixels = game.Pixels(&width, &height);
      if (drawn()) return true;
      game.Frame();
    }
    return false;
  };

  // Running onto the pick-up takes it and opens its notice: the common frame, a white rim about a
  // dark blue panel, and over it the red gem; its text shows.
  ASSERT_EQ(RoomItem(sample::SAMPLE_PICKUP_KIND), pickup) << "still there";
  SteerTo(game, rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN], [place] { return place; }, 10.0f, 400);
  const auto noticeShown = [] {
    const CUIDItemGet* notice = FindScreen<CUIDItemGet>();
    return rigs::GameRun::Room()->GetState() == GAME_MAIN_ITEMGET && notice != nullptr && notice->IsMessageShown();
  };
  ASSERT_GE(game.RunUntil(noticeShown, 300), 0) << WinDebugLogText();
  ASSERT_NE(FindScreen<CUIDComnBg>(), nullptr);
  EXPECT_TRUE(FindScreen<CUIDComnBg>()->IsOpened());
  const sample::SampleBox& panel = sample::SAMPLE_NOTICE_PANEL;
  const sample::SampleBox& gem = sample::SAMPLE_NOTICE_GEM;
  const auto blue = [](uint32_t p) { return Blue8(p) > Red8(p) + 60 && Blue8(p) > Green8(p) + 60; };
  const auto red = [](uint32_t p) { return Red8(p) > Green8(p) + 60 && Red8(p) > Blue8(p) + 60; };
  ASSERT_TRUE(look([&] { return blue(at(0.0f, panel.bottom + 20.0f)); })) << "the frame's panel";
  EXPECT_TRUE(blue(at(panel.left + 10.0f, 0.0f)));
  EXPECT_TRUE(blue(at(panel.right - 10.0f, panel.top - 10.0f)));
  EXPECT_GE(Brightness(at(panel.left - 2.0f, 0.0f)), 200) << "the rim";
  EXPECT_GE(Brightness(at(0.0f, panel.top + 2.0f)), 200);
  EXPECT_TRUE(red(at((gem.left + gem.right) / 2.0f, (gem.bottom + gem.top) / 2.0f))) << "the gem";
  EXPECT_TRUE(blue(at(gem.left - 6.0f, (gem.bottom + gem.top) / 2.0f))) << "beside the gem";
  EXPECT_NE(gMessageMgr.Find(11000 + sample::SAMPLE_PICKUP_KIND), nullptr) << "the pick-up's text";
  {
    const sample::SampleBox& k = sample::SAMPLE_NOTICE_KEYS_BOX;
    const Word keys = ReadWord(pixels, width, {screen.Row(k.top), screen.Row(k.bottom)}, screen.Column(k.left), screen.Column(k.right), 150);
    EXPECT_EQ(keys.letters, Letters(sample::SAMPLE_NOTICE_KEYS_WORDS)) << "the key that goes on, on the panel's bottom";
  }

  // Decide (from the frame after the text shows, when the notice reads the pad) closes the notice
  // and its frame; play goes on.
  game.Frame();
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 120), 0) << WinDebugLogText();
  game.Frame();
  EXPECT_EQ(FindScreen<CUIDItemGet>(), nullptr);
  EXPECT_EQ(FindScreen<CUIDComnBg>(), nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  ASSERT_TRUE(InRoom(sample::SAMPLE_FIRST_ROOM)()) << "play goes on";

  // START (Escape) pauses: the menu is made from the resident pause file.
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_PAUSE && PauseMenu() != nullptr; }, 60), 0);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_STATUS);

  // Each entry in its box, in the sample's letters on the menu's panel: the entry under the cursor
  // lit (a pulse of at least 0xA0, drawn full white), the others grey (0x40, half white). The
  // panel's middle is lit on a drawn frame.
  const auto panelShown = [&] { return (at(0.0f, 0.0f) & 0xFFFFFFu) != 0; };
  constexpr int kInk = 60;  // above the panel (about 32), below the grey of an entry (about 128)
  const auto read = [&](const sample::SampleBox& box) {
    return ReadWord(pixels, width, {screen.Row(box.top), screen.Row(box.bottom)}, screen.Column(box.left), screen.Column(box.right), kInk);
  };
  const auto entry = [&](int cursor) { return read(sample::SamplePauseEntryBox(cursor)); };
  ASSERT_GE(game.RunUntil([&] { return look(panelShown) && entry(UID_PAUSE_STATUS).brightest >= 230; }, 120), 0) << "the menu opens";
  const Word heading = read(sample::SamplePauseHeadingBox());
  EXPECT_EQ(heading.letters, 5) << "PAUSE";
  EXPECT_EQ(read(sample::SamplePauseKeysBox()).letters, Letters(sample::SAMPLE_PAUSE_KEYS_WORDS)) << "the keys' line";
  for (int cursor = 0; cursor < sample::SAMPLE_PAUSE_ENTRIES; ++cursor) {
    const Word word = entry(cursor);
    const std::string words = sample::SAMPLE_PAUSE_WORDS[cursor];
    EXPECT_EQ(word.letters, Letters(words)) << words;
    EXPECT_LT(word.fill, 0.6f) << words;
    if (cursor == UID_PAUSE_STATUS) continue;
    EXPECT_GT(word.brightest, 90) << words << " is drawn grey";
    EXPECT_LT(word.brightest, 170) << words << " is not lit";
  }
  // The questions' answers stay hidden in the list.
  EXPECT_EQ(read(sample::SamplePauseYesBox()).letters, 0);
  EXPECT_EQ(read(sample::SamplePauseNoBox()).letters, 0);

  // Down lights the next entry; up from the first wraps to the last.
  Press(game, 0, kHatDown);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_SAVE);
  ASSERT_TRUE(look(panelShown));
  EXPECT_GE(entry(UID_PAUSE_SAVE).brightest, 230);
  EXPECT_LT(entry(UID_PAUSE_STATUS).brightest, 170);
  Press(game, 0, kHatUp);
  Press(game, 0, kHatUp);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_RESUME);
  ASSERT_TRUE(look(panelShown));
  EXPECT_GE(entry(UID_PAUSE_RESUME).brightest, 230);
  EXPECT_LT(entry(UID_PAUSE_SAVE).brightest, 170);

  // "QUIT MISSION" asks first: the entry stays, the question shows below it with "YES" and "NO",
  // "NO" lit; the other entries are hidden. Deciding "NO" gives the list back.
  for (int i = 0; i < 3; ++i) Press(game, 0, kHatUp);
  ASSERT_EQ(PauseMenu()->mCursor, UID_PAUSE_QUIT);
  Press(game, kDecideButton);
  EXPECT_EQ(PauseMenu()->mConfirmCursor, 1);
  ASSERT_TRUE(look(panelShown));
  EXPECT_EQ(entry(UID_PAUSE_QUIT).letters, Letters(sample::SAMPLE_PAUSE_WORDS[UID_PAUSE_QUIT]));
  EXPECT_EQ(read(sample::SamplePauseQuitQuestionBox()).letters, Letters(sample::SAMPLE_PAUSE_QUIT_QUESTION));
  EXPECT_EQ(entry(UID_PAUSE_STATUS).letters, 0) << "hidden";
  EXPECT_EQ(entry(UID_PAUSE_RESUME).letters, 0) << "hidden";
  const Word yes = read(sample::SamplePauseYesBox());
  const Word no = read(sample::SamplePauseNoBox());
  EXPECT_EQ(yes.letters, 3);
  EXPECT_EQ(no.letters, 2);
  EXPECT_LT(yes.brightest, 170);
  EXPECT_GE(no.brightest, 230);
  // Nothing marks an answer but its own letters: the strip under each word, down to the panel's
  // edge, shows the bare panel, whichever answer is lit.
  const auto under = [](const sample::SampleBox& box) {
    return sample::SampleBox{box.left - 4.0f, box.bottom - 6.0f, box.right + 4.0f, box.bottom + 3.0f};
  };
  const auto expectBareUnderAnswers = [&](const char* lit) {
    EXPECT_EQ(read(under(sample::SamplePauseYesBox())).letters, 0) << "a line under YES with " << lit << " lit";
    EXPECT_EQ(read(under(sample::SamplePauseNoBox())).letters, 0) << "a line under NO with " << lit << " lit";
  };
  expectBareUnderAnswers("NO");
  Press(game, 0, kHatLeft);
  ASSERT_EQ(PauseMenu()->mConfirmCursor, 0);
  ASSERT_TRUE(look(panelShown));
  EXPECT_GE(read(sample::SamplePauseYesBox()).brightest, 230) << "YES lit";
  EXPECT_LT(read(sample::SamplePauseNoBox()).brightest, 170);
  expectBareUnderAnswers("YES");
  Press(game, 0, kHatRight);
  ASSERT_EQ(PauseMenu()->mConfirmCursor, 1);
  Press(game, kDecideButton);
  ASSERT_TRUE(look(panelShown));
  EXPECT_EQ(entry(UID_PAUSE_STATUS).letters, Letters(sample::SAMPLE_PAUSE_WORDS[UID_PAUSE_STATUS])) << "the list again";
  EXPECT_EQ(read(sample::SamplePauseNoBox()).letters, 0);
  EXPECT_EQ(PauseMenu()->mResult, UID_PAUSE_NONE);

  // OPTIONS opens the option list over the room (the subtitles locked in a mission); cancel goes
  // to its EXIT, and decide there gives the pause menu back on OPTIONS.
  Press(game, 0, kHatDown);
  Press(game, 0, kHatDown);
  ASSERT_EQ(PauseMenu()->mCursor, UID_PAUSE_OPTIONS);
  Press(game, kDecideButton);
  const auto optionsShown = [] {
    const CUIDOption* list = FindScreen<CUIDOption>();
    return rigs::GameRun::Room()->GetState() == GAME_MAIN_OPTIONS && list != nullptr && list->mValue == -1 &&
           list->mInMission == 1 && gFadeControl.IsEnd() != 0;
  };
  ASSERT_GE(game.RunUntil(optionsShown, 300), 0) << WinDebugLogText();
  game.Frame();
  {
    float box[4];
    sample::SampleOptionLabelBox(10, box);
    EXPECT_EQ(Shot(game).Read(box, kInk).letters, Letters("EXIT")) << "the option list is drawn";
  }
  Press(game, 1);  // cancel
  EXPECT_EQ(FindScreen<CUIDOption>()->mCursor, 10);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_PAUSE && PauseMenu() != nullptr; }, 300), 0)
      << WinDebugLogText();
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_OPTIONS) << "back where it was left";
  ASSERT_GE(game.RunUntil([&] { return look(panelShown) && entry(UID_PAUSE_OPTIONS).brightest >= 230; }, 120), 0)
      << "the menu opens again";

  // START closes the menu on "RESUME" from any entry, and play goes on in the room.
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 120), 0) << WinDebugLogText();
  game.Frame();
  EXPECT_EQ(PauseMenu(), nullptr);
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  const FVECTOR before = player->mPos;
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 20; ++i) game.Frame();
  game.pad().Release();
  EXPECT_GT(PlanarDistance(before, player->mPos), 10.0f) << "the player walks again";

  for (const char* source : {"game/CUIDPause", "game/CItemGet", "game/CUIDComnBg", "game/CUIDItemGet"}) {
    EXPECT_FALSE(asserts.From(source)) << source << "\n" << WinDebugLogText();
  }
  EXPECT_EQ(WinDebugLogText().find("could not be read"), std::string::npos) << WinDebugLogText();
}

}  // namespace
}  // namespace sample_e2e
