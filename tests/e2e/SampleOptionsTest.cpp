// The option menu on the sample: OPTIONS on the title opens the option list, whose KEYBOARD entry
// opens the key assignment; each is left the way it was entered.
#include "tests/e2e/SampleGameTest.h"

#include "game/ui/front/CUIDOption.h"
#include "sample/SampleOptions.h"
#include "win32/CUIDKeybord.h"

namespace sample_e2e {
namespace {

using namespace sample;

constexpr int kKeyboardItem = 7;
constexpr int kExitItem = 10;
constexpr int kControllerItem = 8;
// Frames that type a row's help whole.
constexpr int kHelpTyped = 90;

// The screen of the kind at its menu, with the fade over: the player sees it and it reads the pad.
template <class Screen>
bool ShownAndReady() {
  const Screen* screen = FindScreen<Screen>();
  return screen != nullptr && screen->mVisible != 0 && screen->mValue == -1 && screen->mStep[0] == 1 && gFadeControl.IsEnd() != 0;
}

TEST_F(SampleGameTest, OptionsOnTheTitleOpenTheListAndItsKeyboardPageAndEachIsLeftAsEntered) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_GE(Drive(game, [] { return TitleUp() && StartMenu()->GetTitle()->mCursor == TITLE_OPTIONS; }, 20,
                  [&game] { game.pad().Hat(kHatRight); }),
            0);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(ShownAndReady<CUIDOption>, 300), 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  for (int i = 0; i < kHelpTyped; ++i) game.Frame();
  {
    const Shot shot(game);
    WriteDocsPicture(game, "sample-options");
    ExpectMenuWord(shot, SAMPLE_OPTION_HEADING_BOX, "OPTIONS", true, kMenuSelected);
    float exitBox[4];
    SampleOptionLabelBox(kExitItem, exitBox);
    const int dim = shot.Read(exitBox, kMenuInk).brightest;
    for (int item = 0; item < 11; ++item) {
      if (SAMPLE_OPTION_WORDS[item][0] == '\0') continue;
      float box[4];
      SampleOptionLabelBox(item, box);
      if (item == kControllerItem) {
        // The sample has no controller page: its entry is drawn darker than the dim ones.
        const Word word = shot.Read(box, 24);
        EXPECT_GT(word.letters, 0) << "CONTROLLER";
        EXPECT_LT(word.brightest + 20, dim) << "CONTROLLER is greyed";
        continue;
      }
      ExpectMenuWord(shot, box, SAMPLE_OPTION_WORDS[item], item == 0, kMenuSelected);
    }
  }
  // Down to KEYBOARD, past the resolution.
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDOption>()->mCursor == kKeyboardItem; }, 40,
                  [&game] { game.pad().Hat(kHatDown); }),
            0);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(ShownAndReady<CUIDKeybord>, 300), 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  for (int i = 0; i < kHelpTyped; ++i) game.Frame();
  {
    const Shot shot(game);
    WriteDocsPicture(game, "sample-keyboard");
    for (int row = 0; row < 17; ++row) {
      float box[4];
      SampleKeyboardRowBox(row, box);
      const Word word = shot.Read(box, 40);
      EXPECT_EQ(word.letters, Letters(SAMPLE_KEYBOARD_ROW_WORDS[row])) << SAMPLE_KEYBOARD_ROW_WORDS[row];
    }
  }
  // Cancel goes to DONE, decide there keeps the keys and comes back to the list.
  Press(game, kCancelButton);
  EXPECT_EQ(FindScreen<CUIDKeybord>()->mCursor, 15);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(ShownAndReady<CUIDOption>, 300), 0) << WinDebugLogText();
  // Cancel goes to EXIT, decide there comes back to the title.
  Press(game, kCancelButton);
  EXPECT_EQ(FindScreen<CUIDOption>()->mCursor, kExitItem);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(TitleUp, 600), 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
}

}  // namespace
}  // namespace sample_e2e
