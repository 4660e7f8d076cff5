/*
 * Takes the program from a black screen to the end of the logo movie, one step a frame or longer
 * where a step must wait. Update() picks the step by mStep; the card and logo steps hand the frame
 * to CardAndSettings() and Logo(), which both keep their place in mSubStep. The fonts and card
 * messages must be ready before the card check runs, and the settings are applied after it, so the
 * logo already plays with the volume and sound type the check left behind. The result 1 is given
 * on a single frame; Update() returns 0 on the frames before and after it.
 */
#include "game/scene/CSceneBoot.h"

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/MovieTable.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CFont.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkRate.h"
#include "low/CMcAppli.h"
#include "low/CriSofdec.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr const char* kSource = "game/CSceneBoot";
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kFontPage = 16380;
// The memory-card screens' messages.
constexpr int kCardMessageFirst = 20000;
constexpr int kCardMessageLast = 20100;
constexpr int kScreenSize = 512;

enum : int32_t {
  STEP_VRAM = 0,
  STEP_WAIT = 1,
  STEP_MOVIE_PLAYER = 2,
  STEP_CARD = 3,
  STEP_LOGO = 4,
  STEP_LOGO_END = 5,
  STEP_FINISH = 6,
  STEP_DONE = 7,  // the result has been given; the root chain switches scenes
};

enum : int32_t {
  CARD_FONT = 0,
  CARD_LOAD_FONT = 1,
  CARD_MESSAGE_FILE = 2,
  CARD_CHECK = 3,
  CARD_APPLY = 4,
};

// The value 1 is no sub-step: it would end in the assertion of Logo().
enum : int32_t { LOGO_START = 0, LOGO_OPEN = 2, LOGO_PLAY = 3 };

// The boot message file of each language index: single files.
constexpr SFileDesc kMessageFiles[LANGUAGE_COUNT] = {
    {1, 227}, {1, 228}, {1, 229}, {1, 230}, {1, 231}, {1, 232}, {1, 233},
    {1, 13004}, {1, 13005}, {1, 13006}, {1, 13007},
};

// The result indexes kMessageFiles, so it must stay below LANGUAGE_COUNT. A setting of -1 or
// LANGUAGE_COUNT gives 1, and with it the file {1, 228}.
int LanguageIndex() {
  const int language = gConfigData.languageIndex;
  return language >= 0 && language < LANGUAGE_COUNT ? language : 1;
}

}  // namespace

CScene* CreateSceneBoot(CHeapFrame* frame) { return NewScene<CSceneBoot>(frame); }

void CSceneBoot::CardAndSettings() {
  switch (mSubStep) {
    case CARD_FONT:
      gFont.Init();
      mSubStep = CARD_LOAD_FONT;
      break;
    case CARD_LOAD_FONT:
      // Asked again each frame until the font is in; the message file is requested only after
      // that, and only once.
      if (!gFont.LoadFont(LanguageIndex(), FONT_CAPACITY_MAX, kFontPage)) break;
      // A file that cannot be requested leaves the record null: the check runs without its texts.
      mpMessage = gLoadCtrl.LoadGeneral(&kMessageFiles[LanguageIndex()], 0, nullptr);
      mSubStep = CARD_MESSAGE_FILE;
      break;
    case CARD_MESSAGE_FILE:
      // Only a request still under way waits here. A null record or one gone back to free passes,
      // and the check then runs without the file's texts.
      if (mpMessage != nullptr && mpMessage->state != LD_STATE_FREE && mpMessage->state != LD_STATE_LOADED) break;
      gMessageMgr.Init();
      // The memory-card messages the check shows come from this file.
      if (mpMessage != nullptr && mpMessage->state == LD_STATE_LOADED && mpMessage->data != nullptr) {
        gMessageMgr.Entry(static_cast<char*>(mpMessage->data), mpMessage->GetDataSize());
      }
      // Takes off the black set in STEP_VRAM so that the check's screens can be seen; CARD_APPLY
      // puts it back.
      gFadeControl.SetColor(0, 0);
      gMcAppli.Start(0);
      mSubStep = CARD_CHECK;
      break;
    case CARD_CHECK:
      if (gMcAppli.RunCheck() != 0) mSubStep = CARD_APPLY;
      break;
    case CARD_APPLY:
      gFadeControl.SetColor(kBlack, 1);
      gMessageMgr.ReleaseRange(kCardMessageFirst, kCardMessageLast);
      gMessageMgr.Exit();
      gMcAppli.ReleaseHeap();
      // The save image may have brought other settings.
      GraphSetScreenOffset(-gConfigData.screenOffsetX, -gConfigData.screenOffsetY);
      CAppli::ApplyVolume();
      CAppli::ApplySoundType();
      NextStep(STEP_LOGO);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// The clearing matters: CardAndSettings() ends with mSubStep at 4, a value Logo() has no case for.
void CSceneBoot::NextStep(int32_t step) {
  mStep = step;
  mSubStep = 0;
  mCounter = 0;
}

void CSceneBoot::Logo() {
  switch (mSubStep) {
    case LOGO_START:
      mSubStep = LOGO_OPEN;
      break;
    case LOGO_OPEN:
      gFadeControl.FadeIn(kBlack, 1);
      // Without its file the logo cannot open; the player then reports its end at once.
      StartGameMovie(MOVIE_LOGO, 1);
      mSubStep = LOGO_PLAY;
      // The first movie update belongs to the same frame as the start.
      [[fallthrough]];
    case LOGO_PLAY: {
      const MovieTableEntry* logo = GetMovieEntry(MOVIE_LOGO);
      const int w = logo->width;
      const int h = logo->height;
      // Centres the picture in a 512 by 512 area: a movie 320 wide starts at x = (512 - 320) / 2 =
      // 96.
      gCriSofdec.Update((kScreenSize - w) / 2, (kScreenSize - h) / 2, w, h);
      if (gCriSofdec.IsEnd()) {
        gCriSofdec.Stop();
        gCriSofdec.Close();
        gFadeControl.FadeOut(kBlack, 1);
        NextStep(STEP_LOGO_END);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

int CSceneBoot::Update() {
  switch (mStep) {
    case STEP_VRAM:
      gVram.Init();
      gVram.SetReserveBlocks(100);
      gFadeControl.SetColor(kBlack, 1);
      NextStep(STEP_WAIT);
      break;
    case STEP_WAIT:
      NextStep(STEP_MOVIE_PLAYER);
      break;
    case STEP_MOVIE_PLAYER:
      gCriSofdec.Init(0);
      gWorkRate.Reset();
      NextStep(STEP_CARD);
      break;
    case STEP_CARD:
      CardAndSettings();
      break;
    case STEP_LOGO:
      Logo();
      break;
    case STEP_LOGO_END:
      NextStep(STEP_FINISH);
      break;
    case STEP_FINISH:
      // The video memory is set up afresh, with 8 blocks in reserve in place of the 100 held
      // during the boot.
      gVram.Init();
      gVram.SetReserveBlocks(8);
      // From now on the controller message may be shown.
      gAppli.mStartUpBusy = 0;
      NextStep(STEP_DONE);
      return 1;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return 0;
}
