/*
 * Runs the program's frame through three states: boot, run and shutdown. The boot checks its
 * files, reads the font, sound tables and loading picture, and uploads the system sounds,
 * spreading the work over frames so that waiting for a read never blocks. A running frame updates
 * and draws the scenes, puts the overlays on top and has EndFrame flush the collected draw lists
 * in a fixed order. The states share mStep and mLoadStep, so both are zeroed when one state hands
 * over to the next. The yes/no prompt, volume and sound settings and a few global queries also
 * live here.
 */
#include "game/core/CAppli.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "game/core/GameSound.h"
#include "game/core/MenuText.h"
#include "gs/GsLayer.h"
#include "gs/GsSurface.h"
#include "high/screen/CDrawPrim.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CPadVibe.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/screen/LetterBox.h"
#include "high/model/MdlOt.h"
#include "high/effect/ParticleOt.h"
#include "low/CPad.h"
#include "low/CriAdx.h"
#include "low/CriSofdec.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/Kernel.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "low/KernelStep.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinFileTable.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinSettings.h"
#include "win32/WinSound.h"
#include "win32/WinWindow.h"

// Constant initialisation means the object is ready before dynamic initialisers in other sources
// run.
constinit CAppli gAppli;

namespace {

constexpr const char* kSource = "game/CAppli";

// Volume levels 0..8: music in percent, sound effects and movies in 128 steps.
constexpr int kMusicVolume[9] = {0, 13, 26, 39, 52, 65, 78, 91, 100};
// Each level adds 16, except that the top one stops at 127 rather than 128.
constexpr int kEffectVolume[9] = {0, 16, 32, 48, 64, 80, 96, 112, 127};

// The boot's files and the buffers they are read into.
constexpr int kMapFile = 168;
constexpr int kTableFile = 169;
constexpr int kHeaderFile = 170;
constexpr SFileDesc kSystemBankFile = {1, 171};
// The loading picture of every language.
constexpr int kLoadingPictureFile = 2831;
// CheckData tests this list before the first read, so a file added to the boot belongs here too.
constexpr int kBootFiles[] = {kMapFile, kTableFile, kHeaderFile, kSystemBankFile.fileNo, kLoadingPictureFile};
// In archive order.
constexpr const char* kPackNames[PACK_COUNT] = {"GData.pak", "SData.pak", "MData1.pak", "MData2.pak"};

// The system bank's effect setting: no reverb.
constexpr MseEffectMode kDefaultEffect = {0, 0, 0};

// Frame-end modes and the buckets of the draw sequence.
enum : int { FRAME_NORMAL = 1, FRAME_MENU_ONLY = 2, FRAME_FROZEN = 3 };
constexpr int kCaptureBucket = 28;

// Priorities of the overlays.
constexpr uint32_t kBrightnessDepth = 0xFFFFF3;
constexpr uint32_t kControllerShadeDepth = 0xFFFFF4;
constexpr int kControllerTextDepth = 0xFFFFF5;
constexpr int kYesNoDepth = 0xFFFFF2;
constexpr int kYesNoGap = 50;
constexpr int kYesNoSize = 16;

// The controller message by language index; the languages without a text of their own show
// the second English one.
constexpr const char* kControllerMessages[LANGUAGE_COUNT] = {
    // "The analog controller is not connected. Please connect it to controller port 1." (Shift-JIS)
    "\x83\x41\x83\x69\x83\x8D\x83\x4F\x83\x52\x83\x93\x83\x67\x83\x8D\x81\x5B\x83\x89\x82\xAA\x90\xDA\x91\xB1"
    "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42<BR>\x83\x52\x83\x93\x83\x67\x83\x8D\x81\x5B"
    "\x83\x89\x92\x5B\x8E\x71\x82\x50\x82\xC9\x83\x41\x83\x69\x83\x8D\x83\x4F\x83\x52\x83\x93\x83\x67\x83\x8D"
    "\x81\x5B\x83\x89\x82\xF0<BR>\x90\xDA\x91\xB1\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
    "Analog controller is not connected.<BR>Please reinsert analog controller<BR>into controller port 1.",
    "La manette analogique n'est pas connect\u00e9e.<BR>Veuillez rebrancher la manette analogique<BR>"
    "sur le port de manette 1.",
    "Der Analog-Controller ist nicht angeschlossen.<BR>Bitte den Analog-Controller wieder<BR>"
    "an Controller-Anschluss 1 anschlie\u00dfen.",
    "Il controller analogico non \u00e8 collegato.<BR>Ricollegare il controller analogico<BR>"
    "alla porta controller 1.",
    "El mando anal\u00f3gico no est\u00e1 conectado.<BR>Vuelve a conectar el mando anal\u00f3gico<BR>"
    "al puerto de mando 1.",
    "\uC544\uB0A0\uB85C\uADF8 \uCEE8\uD2B8\uB864\uB7EC\uAC00 \uC5F0\uACB0\uB418\uC5B4 \uC788\uC9C0 "
    "\uC54A\uC2B5\uB2C8\uB2E4.<BR>\uC544\uB0A0\uB85C\uADF8 \uCEE8\uD2B8\uB864\uB7EC\uB97C "
    "\uCEE8\uD2B8\uB864\uB7EC \uD3EC\uD2B8 1\uC5D0<BR>\uB2E4\uC2DC \uC5F0\uACB0\uD574 \uC8FC\uC2ED\uC2DC\uC624.",
    "The analog controller is not connected.Connect a controller in controller port 1.",
    "The analog controller is not connected.Connect a controller in controller port 1.",
    "The analog controller is not connected.Connect a controller in controller port 1.",
    "The analog controller is not connected.Connect a controller in controller port 1.",
};

// An index outside the table falls back to 1, so the result can index the message table directly.
int LanguageIndex() {
  const int language = gConfigData.languageIndex;
  return language >= 0 && language < LANGUAGE_COUNT ? language : 1;
}

// Clamped to 0 to 8, the range of the two volume tables.
int VolumeLevel() {
  const int level = gConfigData.volumeLevel;
  return level < 0 ? 0 : (level > 8 ? 8 : level);
}

}  // namespace

// ---- Initialisation and the state machine ----

void CAppli::Init() {
  KernelStep("CAppli::Init");
  // The pooled classes (drawing objects, stage sets) check their own sizes against their pools.
  gSystemData.SetFrameRate(60);
  const int language = WinGetLanguage();
  // The language is stored before the boot loads the font, which is chosen through LanguageIndex.
  gConfigData.languageCode = static_cast<int8_t>(language);
  gConfigData.languageIndex = static_cast<int8_t>(language);
  GraphSetScreenOffset(-gConfigData.screenOffsetX, -gConfigData.screenOffsetY);
  // The volume and the sound type come from the saved configuration and are pushed to the sound
  // code here; later changes need these calls again.
  ApplyVolume();
  GraphCreatePackets();
  gVram.Init();
  gVram.SetReserveBlocks(8);
  ApplySoundType();
  mView.Init(0);
  CView::SetCurrent(&mView);
  mRoot.SetFactory(this);
  gWorkMove.Init();
}

void CAppli::Update() {
  // The frame counter and the play time advance in every state, so boot and shutdown frames count
  // as well.
  KernelStep("CAppli::Update");
  KernelUpdateMiddleware();
  CView::SetCurrent(&mView);
  switch (mState) {
    case APPLI_STATE_BOOT: UpdateBoot(); break;
    case APPLI_STATE_RUN: UpdateRun(); break;
    case APPLI_STATE_SHUTDOWN: UpdateShutdown(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
  ++mFrameCounter;
  // One frame short of 100 hours at 60 frames per second.
  const int64_t limit = static_cast<int64_t>(gSystemData.GetFrameRate()) * 360000 - 1;
  const uint32_t played = static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_PLAY_FRAMES));
  // At 60 frames per second the limit is 60 * 360000 - 1 = 21599999, where the count stops. Read
  // as unsigned, a negative stored value becomes a huge one and is left alone.
  if (played < limit) gSystemData.SetI32(SYSTEM_DATA_PLAY_FRAMES, static_cast<int32_t>(played + 1));
}

// ---- Boot ----

bool CAppli::CheckData() {
  int missingFiles[std::size(kBootFiles)];
  int missingCount = 0;
  for (int file : kBootFiles) {
    // A size of 0 counts as missing, like a negative one. The array has room for the whole list,
    // so it cannot overflow.
    if (gLoad.GetFileBytes(0, file) <= 0) missingFiles[missingCount++] = file;
  }
  if (missingCount == 0) return true;
  std::string what;
  // The archives are looked at only after a file was found missing, to explain why. An absent
  // archive does not stop the boot by itself.
  for (int archive = 0; archive < PACK_COUNT; ++archive) {
    const std::string pack = std::string("data/") + kPackNames[archive];
    std::string path;
    if (!WinFindInstallFile(pack, &path)) {
      what += " " + pack + ",";
    } else if (const char* problem = WinPackProblem(archive)) {
      what += " " + pack + " cannot be read (" + problem + "),";
    }
  }
  std::string listPath;
  if (!WinFindInstallFile(FILE_TABLE_LIST_NAME, &listPath)) what += std::string(" ") + FILE_TABLE_LIST_NAME + ",";
  what += " file number";
  what += missingCount > 1 ? "s" : "";
  for (int i = 0; i < missingCount; ++i) {
    // Files 168 and 170 missing, for example, end the text with "file numbers 168, 170".
    what += (i == 0 ? " " : ", ") + std::to_string(missingFiles[i]);
  }
  // This moves the boot to its waiting step; the false result keeps UpdateBoot from overwriting
  // that step.
  EnterMissingData(what.c_str());
  return false;
}

// The text is joined directly after a colon, so it should begin with a space. The step set here
// has no way out in UpdateBoot.
void CAppli::EnterMissingData(const char* what) {
  std::string folder = WinInstallFolder();
  if (folder.empty()) folder = "the current folder";
  const std::string line = "the game data is missing in " + folder + ":" + what + "; the game waits (quit to end it)";
  WinShowProblem(line.c_str());
  mStep = APPLI_BOOT_MISSING_DATA;
}

// Only queues the read, so true does not mean that the data have arrived. The buffer must stay
// valid until gLoad is no longer busy. The size is checked first, because the whole file goes into
// the buffer.
bool CAppli::ReadBootFile(int fileNo, void* buffer, uint32_t bufferSize) {
  const int bytes = gLoad.GetFileBytes(0, fileNo);
  if (buffer == nullptr || bytes <= 0 || static_cast<uint32_t>(bytes) > bufferSize) {
    char line[128];
    std::snprintf(line, sizeof line, "boot: file %d (%d bytes) does not fit its %u-byte buffer; it is not read",
                  fileNo, bytes, bufferSize);
    WinDebugLog(line);
    return false;
  }
  const int16_t number = static_cast<int16_t>(fileNo);
  return gLoad.EntryReadFile(&number, buffer, LOAD_QUEUE_MAIN);
}

bool CAppli::LoadSystemData() {
  // Each call does one step and returns false until step 40. A step that queues a read is followed
  // by one that waits for the queue, so later steps find the data in place.
  switch (mLoadStep) {
    case 0:
      gFont.Init();
      mLoadStep = 10;
      return false;
    case 10:
      // Tried again on each frame until the font reports that it is loaded.
      if (gFont.LoadFont(LanguageIndex(), FONT_CAPACITY_MAX, 16380)) mLoadStep = 20;
      return false;
    case 20:
      // Dropped: a map not read stays invalid, which the next step reports.
      (void)ReadBootFile(kMapFile, gMseGrm.GetMapData(), MseGrm::MAP_SIZE);
      mLoadStep = 21;
      return false;
    case 21:
      if (gLoad.IsBusy()) return false;
      // The file was read straight into the map's own buffer, so the same pointer is passed back
      // to be taken as the map. A failure is only logged and the boot goes on.
      if (gMseGrm.SetMapData(gMseGrm.GetMapData()) != 0) WinDebugLog("boot: the sound-memory map is not valid");
      mLoadStep = 25;
      return false;
    case 25:
      // Dropped: a file not read is reported by the reader; the system bank then stays silent.
      (void)ReadBootFile(kTableFile, gMseGrm.GetTsbData(SND_BANK_SYSTEM), gMseGrm.GetTsbDataSize(SND_BANK_SYSTEM));
      (void)ReadBootFile(kHeaderFile, gMseGrm.GetPhdData(SND_BANK_SYSTEM), gMseGrm.GetPhdDataSize(SND_BANK_SYSTEM));
      mLoadStep = 26;
      return false;
    case 26:
      // Covers both files queued in the step before.
      if (gLoad.IsBusy()) return false;
      mLoadStep = 30;
      return false;
    case 30: {
      auto* picture = static_cast<uint8_t*>(StaticMemAlloc(APPLI_LOADING_PICTURE_BYTES));
      // The picture is optional: without memory or a readable file the boot goes on without it.
      // The buffer is registered before the read has finished, and step 31 waits for it.
      if (picture != nullptr && ReadBootFile(kLoadingPictureFile, picture, APPLI_LOADING_PICTURE_BYTES)) {
        mNowLoading.SetPicture(picture, APPLI_LOADING_PICTURE_BYTES);
      }
      mLoadStep = 31;
      return false;
    }
    case 31:
      if (gLoad.IsBusy()) return false;
      mLoadStep = 40;
      return false;
    case 40:
      return true;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      // An unknown step counts as finished, so the boot cannot hang here.
      mLoadStep = 40;
      return false;
  }
}

void CAppli::UploadSystemBank() {
  // The header goes first, since the sample size below is worked out from it.
  gMseGrm.SetPhdData(SND_BANK_SYSTEM, gMseGrm.GetPhdData(SND_BANK_SYSTEM));
  gMseGrm.SetTsbData(SND_BANK_SYSTEM, gMseGrm.GetTsbData(SND_BANK_SYSTEM));
  const void* samples = mpSystemBank->data;
  const int size = gMseGrm.GetBdDataSize(gMseGrm.GetPhdData(SND_BANK_SYSTEM));
  const int area = gMseGrm.MemMapGetBankSize(SND_BANK_SYSTEM);
  // The result is kept because the code goes on after a failed check; the test below then refuses
  // the upload.
  const bool fits = KernelAssert(size <= area, "pStaticSeBd->GetDataSize() <= MseGrm.MemMapGetBankSize(SND_BANK_SYSTEM)",
                                 kSource, __LINE__);
  // Samples larger than the bank's area, or than the file that holds them, are not sent.
  if (samples == nullptr || size < 0 || static_cast<uint32_t>(size) > mpSystemBank->GetDataSize() || !fits) {
    WinDebugLog("boot: the system sound bank does not fit bank 0; the system sounds stay silent");
    return;
  }
  gMseGrm.TransBd(SND_BANK_SYSTEM, samples, size, 0);
  // The samples go to the sound engine and to the Windows sound layer. Both get a pointer into the
  // loaded file, which UpdateBoot keeps until the transfer status is clear.
  WinUploadSeBank(SND_BANK_SYSTEM, samples, gMseGrm.GetPhdData(SND_BANK_SYSTEM), false);
}

void CAppli::UpdateBoot() {
  switch (mStep) {
    case APPLI_BOOT_CHECK:
      gVram.Init();
      gVram.SetReserveBlocks(8);
      gScrEfcMgr.Init();
      gFadeControl.Reset();
      mLoadStep = 0;
      // On failure CheckData has already chosen the waiting step, so nothing is set here.
      if (CheckData()) mStep = APPLI_BOOT_SYSTEM_DATA;
      return;
    case APPLI_BOOT_SYSTEM_DATA:
      if (LoadSystemData()) mStep = APPLI_BOOT_HEAPS;
      return;
    case APPLI_BOOT_HEAPS:
      // The loader has to be initialised before it is asked for the bank just below.
      gLoadCtrl.Init();
      GameHeapInit();
      mpSystemBank = gLoadCtrl.LoadGeneral(&kSystemBankFile, LOAD_QUEUE_MAIN, nullptr);
      if (mpSystemBank == nullptr) {
        EnterMissingData(" the system sound bank (file number 171) cannot be loaded");
        return;
      }
      mStep = APPLI_BOOT_BANK;
      // Falling through from here on lets steps that are already complete pass within one frame; a
      // step that must wait returns.
      [[fallthrough]];
    case APPLI_BOOT_BANK:
      gLoadCtrl.Update();
      // Other states mean the load is still under way. A free entry holds no data, so the upload
      // is skipped and the boot continues without system sounds.
      if (mpSystemBank->state != LD_STATE_FREE && mpSystemBank->state != LD_STATE_LOADED) return;
      if (mpSystemBank->state == LD_STATE_LOADED) UploadSystemBank();
      mStep = APPLI_BOOT_TRANSFER;
      [[fallthrough]];
    case APPLI_BOOT_TRANSFER:
      // The bank's memory is the source of the transfer, so it may be released only after this
      // reports 0.
      if (gMseGrm.CheckVtransStatus(0) != 0) return;
      gLoadCtrl.ReleaseLoadOne(mpSystemBank);
      mpSystemBank = nullptr;
      gMseGrm.SetEffectMode(&kDefaultEffect);
      gMseGrm.MemMapSet(0);
      mStep = APPLI_BOOT_DONE;
      [[fallthrough]];
    case APPLI_BOOT_DONE:
      // Asks for the first scene; the root acts on it once the run state updates it.
      mRoot.SetRequest(SCENE_BOOT);
      mStartUpBusy = 1;
      mState = APPLI_STATE_RUN;
      mStep = 0;
      mLoadStep = 0;
      mCountdown = 0;
      DebugLog("boot done");
      return;
    case APPLI_BOOT_MISSING_DATA:
      return;  // waits for the player to quit
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// ---- Running frame ----

void CAppli::UpdateRun() {
  // The order matters. The listener and the controller state are set before the scenes update, the
  // loader runs between updating and drawing them, and the overlays are queued before EndFrame
  // flushes the lists.
  GraphPassBaseEnv(0);
  // While the picture is frozen the screen effects are dropped at the start of each frame.
  if (mFrozen != 0) gScrEfcMgr.ReleaseAll();
  if (const CCamera* camera = CView::GetCurrent() != nullptr ? CView::GetCurrent()->GetCamera() : nullptr) {
    // The direction runs from the eye to the target and is not normalised here, so its length is
    // the distance between them.
    FVECTOR forward{camera->mTarget.x - camera->mEye.x, camera->mTarget.y - camera->mEye.y,
                    camera->mTarget.z - camera->mEye.z, 0.0f};
    FVECTOR up = camera->mUp;
    gMseGrm.SetListener(camera->mEye, forward, up);
  }
  if (CView::GetCurrent() != nullptr) gMseGrm.SetListenerMatrix(*CView::GetCurrent()->GetWorldView());
  WatchController();
  const int result = mRoot.Update();
  gLoadCtrl.Update();
  mRoot.Draw();
  CWorkTrans::DrawPass();
  // Returns to the application's own view for the effects and overlays, whichever view the scenes
  // left current.
  CView::SetCurrent(&mView);
  gScrEfcMgr.Render();
  DrawBrightness(gConfigData.brightness);
  gFadeControl.Update();
  mNowLoading.Update();
  LetterBoxDraw();
  gMessage.Update();
  // Comes after the other text of the frame, because it lifts the font suppression for its own
  // words.
  DrawControllerMessage();
  EndFrame();
  // The result is acted on only after EndFrame, so the last frame is completed before the scenes
  // are released.
  if (result == SCENE_RESULT_END) {
    mRoot.Release();
    mState = APPLI_STATE_SHUTDOWN;
    mStep = 0;
    mLoadStep = 0;
  }
}

void CAppli::DrawBrightness(int brightness) {
  KernelStep("CAppli::DrawBrightness");
  int v = std::abs(brightness);
  if (v > APPLI_BRIGHTNESS_MAX) v = APPLI_BRIGHTNESS_MAX - 1;
  const int16_t size[2] = {64, 256};
  SDrawPrimParam p{};
  p.size = size;
  // The same value goes into all three colour bytes, which keeps the overlay neutral: v = 5 gives
  // 0x80050505.
  p.rgba = 0x80000000u | static_cast<uint32_t>(v) << 16 | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v);
  p.otType = 5;
  p.otLevel = 10;
  // Added for a positive brightness, subtracted for a negative one.
  p.alphaMode = brightness >= 0 ? 2 : 3;
  // Eight tiles of 64 by 256 start at x = 0 to 448 and together cover 512 by 256.
  for (int i = 0; i < 8; ++i) {
    const int32_t at[4] = {i * 64, 0, static_cast<int32_t>(kBrightnessDepth), 0};
    p.xyz = at;
    gDrawPrim.DrawTile(&p);
  }
}

void CAppli::WatchController() {
  KernelStep("CAppli::WatchController");
  // The count climbs while the port is ready and sinks while it is not. The message depends on its
  // level and not on a single reading, so a short dropout does not raise it.
  if (CPad::IsPortReady(0)) {
    if (mConnectedCount < APPLI_CONNECTED_MAX) ++mConnectedCount;
  } else if (mConnectedCount > 0) {
    --mConnectedCount;
  }
  bool show = false;
  // The grace period ends when the timer drops below 0, so a value of 2 covers three frames (2, 1
  // and 0). No message is shown during it, whatever the count says.
  if (mGraceTimer >= 0) {
    --mGraceTimer;
    mPadHold = 1;
  } else if (mConnectedCount < APPLI_CONNECTED_SHOWN_BELOW) {
    mPadHold = 0;
    const bool ordinaryScene = mSceneKind == SCENE_KIND_NORMAL || mSceneKind >= SCENE_KIND_RESULT_END;
    // The message is held back during start-up, in special scenes, while loading suppresses it,
    // before the message data are there and while a movie plays.
    show = mStartUpBusy == 0 && ordinaryScene && mLoadingSuppression == 0 && gMessageMgr.HasMessages() &&
           gCriSofdec.IsEnd();
    if (!show) mWindowDeactivated = 0;
  } else {
    mPadHold = 1;
    // With a controller present, the flag is cleared only once the window is active again.
    if (WinIsWindowActive()) mWindowDeactivated = 0;
  }
  mPadMessageShown = show ? 1 : 0;
  // While the message covers the screen no other glyph is drawn.
  gFont.SetDrawSuppress(show);
}

void CAppli::DrawControllerMessage() {
  KernelStep("CAppli::DrawControllerMessage");
  if (mPadMessageShown == 0) return;
  const uint32_t shade[2][4] = {{0x70000000u, 0x70000000u, 0x70000000u, 0x70000000u},
                                {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u}};
  CDrawPrim::DrawGradientRect(0, 0, kControllerShadeDepth, 640, 240, shade[0], 5);
  CDrawPrim::DrawGradientRect(0, 155, kControllerShadeDepth, 640, 50, shade[1], 5);
  // The application's own text is the one drawn through the suppression.
  gFont.SetDrawSuppress(false);
  // The suppression is lifted just for this text and its update, then set again so that text drawn
  // later in the frame stays hidden.
  mMessage.DrawText(kControllerMessages[LanguageIndex()], 30, 160, 0x80FFFFFFu, 18, kControllerTextDepth, true);
  mMessage.Update();
  gFont.SetDrawSuppress(true);
}

void CAppli::EndFrame() {
  // Frozen takes precedence over menu-only when both are set.
  int mode = FRAME_NORMAL;
  if (mFrozen != 0) {
    mode = FRAME_FROZEN;
    // The frozen picture serves as the background, so only the front models and lists 4 and 5 are
    // drawn, without the scene's own lists.
    GraphPassTexaOpaque(21);
    MdlOtFlushFront(21);
    GraphPassTexaDefault(21);
    GraphFlushOtList(4);
    GraphFlushOtList(5);
  } else if (mMenuOnly != 0) {
    mode = FRAME_MENU_ONLY;
    // Clearing the depth first keeps older depth values from hiding the front models.
    GraphClearDepth(21);
    MdlOtFlushFront(21);
    GraphFlushOtList(4);
    GraphFlushOtList(5);
  } else {
    // The sequence of these calls is the drawing order, and their bucket numbers never fall from 1
    // to 25. A new pass has to take a number that fits its place. The depth is cleared before the
    // front models, so the scene cannot cover them.
    MdlOtFlushFar(1);
    MdlOtFlushStg(2);
    GraphPassBeginOpaque(4);
    GraphFlushOtList(0);
    GraphPassEndOpaque(4);
    MdlOtFlushObj(7);
    MdlOtFlushStx(8);
    MdlOtFlushPostStx(9);
    MdlOtFlushSemi(11);
    GraphFlushOtList(1);
    GraphPassRestoreFrame(14);
    ParticleOtFlush();
    GraphPassRestoreDepth(15);
    GraphFlushOtList(2);
    GraphPassRestoreDepth(15);
    GraphPassRestoreFrame(15);
    MdlOtFlushMode64(16);
    MdlOtFlushTrans(17);
    GraphPassRestoreDepth(19);
    GraphFlushOtList(3);
    GraphPassRestoreDepth(19);
    MdlOtFlushMode128(20);
    GraphClearDepth(21);
    MdlOtFlushFront(21);
    GraphResetDrawEnv(22);
    GraphFlushOtList(4);
    GraphPassRestoreDepth(25);
    GraphFlushOtList(5);
    GraphPassRestoreDepth(25);
    // Handled only in a normal frame; a request made in another mode waits for one. This frame is
    // still drawn normally, and from the next one mFrozen selects the first branch. Clearing the
    // request makes it a single capture.
    if (mCaptureRequest != 0) {
      // The next frames show this one, taken from the last presented picture.
      GraphPassTexFlush(kCaptureBucket);
      if (mCaptureFront != 0) {
        GraphPassFreeze(kCaptureBucket);
        Gs_MarkMovieFrame();
      } else {
        GraphPassFreezeScaled(kCaptureBucket);
      }
      Gs_RequestMovieCopy();
      mFrozen = 1;
      mCaptureRequest = 0;
    }
  }
  Gs_AddFrameCallbacks();
  Gs_SetFrameMode(mode);
}

// ---- Shutdown ----

void CAppli::UpdateShutdown() {
  // One stage at a time, so frames go on being produced while the program winds down.
  switch (mStep) {
    case 0:
      // The fall-through takes one off at once, so a count of 2 ends on the following frame.
      mCountdown = 2;
      CPadVibe::Request(0, 0, 0, 0, 0);
      CPadVibe::Request(1, 0, 0, 0, 0);
      mStep = 1;
      [[fallthrough]];
    case 1:
      if (--mCountdown >= 1) return;
      mStep = 2;
      return;
    case 2:
      // The frame buffers of this platform are the device's own; there is nothing to release.
      mStep = 3;
      return;
    case 3:
      GraphSetupFrameBuffers(1);
      mStep = 4;
      return;
    case 4:
      return;  // idles until the program ends
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// ---- The yes/no prompt ----

int CAppli::StartYesNo(int x, int y, int msgNo) {
  // Measures the message and both words without drawing them, then centres the row of words under
  // the message. Message 0 skips this and uses x and y as given. The return value is the final
  // row, for the caller's layout.
  if (msgNo != 0) {
    const int language = LanguageIndex();
    const uint32_t message = mMessage.DrawMessageNoUpload(msgNo, 0);
    const uint32_t yes = mMessage.DrawTextNoUpload(QuitPromptYes(language), kYesNoSize);
    const uint32_t no = mMessage.DrawTextNoUpload(QuitPromptNo(language), kYesNoSize);
    // A measured size holds the width in the upper 16 bits and the height in the lower 16.
    const int messageWidth = static_cast<int>(message >> 16);
    const int messageHeight = static_cast<int>(message & 0xFFFF);
    const int wordsWidth = static_cast<int>(yes >> 16) + static_cast<int>(no >> 16) + kYesNoGap;
    // With a message 300 wide and words of 40 and 30, the row is 40 + 30 + 50 = 120 wide, so x
    // moves by 150 - 60 = 90.
    x += messageWidth / 2 - wordsWidth / 2;
    // Rows are the display's lines; the font measures on its 448-line frame, which field mode
    // halves.
    y += gGraphEnv.interlace != 0 ? messageHeight / 2 : messageHeight;
  }
  mYesNoX = x;
  mYesNoY = y;
  mYesNoActive = 1;
  // Starts on "no", so pressing decide at once does not confirm.
  mYesNoCursor = 1;
  return y;
}

int CAppli::MoveYesNo() {
  // Called once per frame while the prompt is open. It returns YESNO_NONE until a choice is made,
  // and also when no prompt is active, so the caller must act on the one frame that brings the
  // answer.
  if (mYesNoActive == 0) return YESNO_NONE;
  if ((CPad::GetTrgWithStick(0) & (0x2000 | 0x8000)) != 0) {
    PlayMenuSe(0);
    // With two choices either direction just flips the cursor, and pressing both together flips it
    // once.
    mYesNoCursor ^= 1;
  }
  int result = YESNO_NONE;
  const uint16_t pressed = CPad::GetTrg(0);
  if ((pressed & gPadDecideMask) != 0) result = mYesNoCursor == 0 ? YESNO_YES : YESNO_NO;
  // Tested after decide, so cancel wins when both are pressed in one frame.
  if ((pressed & gPadCancelMask) != 0) result = YESNO_CANCEL;
  const int language = LanguageIndex();
  gMessage.DrawText(QuitPromptYes(language), mYesNoX, mYesNoY, mYesNoCursor == 0 ? 0xFFFFFFu : 0x404040u,
                    kYesNoSize, kYesNoDepth, true);
  gMessage.DrawText(QuitPromptNo(language), mYesNoX + kYesNoGap, mYesNoY, mYesNoCursor == 1 ? 0xFFFFFFu : 0x404040u,
                    kYesNoSize, kYesNoDepth, true);
  // Closed after the drawing, so the words are still visible in the frame of the answer.
  if (result != YESNO_NONE) mYesNoActive = 0;
  return result;
}

// ---- Views and settings ----

void CAppli::WorldToScreen(IVECTOR* out, const FVECTOR* in) const {
  Vu0RotTransPers(out, mView.GetWorldScreen(), in, 0);
  // The projected values carry four fraction bits, so shifting by 4 divides by 16: 5120 becomes
  // 320. The fraction is dropped.
  out->x >>= 4;
  out->y >>= 4;
  out->z >>= 4;
}

void CAppli::ApplySoundType() {
  KernelStep("CAppli::ApplySoundType");
  // These starting values serve type 0 and also an unknown type, which is reported but still gets
  // a valid pair.
  int streamMode = 1;
  int engineMode = 0;
  switch (gConfigData.soundType) {
    case 0: break;
    case 1: streamMode = 0; engineMode = 1; break;
    case 2:
    case 3: streamMode = 0; engineMode = 2; break;
    default: KernelAssertMsg(false, "false", "SoundType Err", kSource, __LINE__); break;
  }
  gCriAdx.SetOutputMode(streamMode);
  gMseGrm.SetOutputMode(engineMode);
}

void CAppli::ApplyVolume() {
  KernelStep("CAppli::ApplyVolume");
  const int level = VolumeLevel();
  for (int channel = 0; channel < CCriAdx::STREAM_COUNT; ++channel) {
    // Music takes the percent table on every stream, while movies and effects share the 128-step
    // table, so one level drives two scales.
    gCriAdx.GetStream(channel).GetFader(0).SetCurrent(kMusicVolume[level]);
  }
  gCriSofdec.SetMaxVolume(kEffectVolume[level]);
  gMseGrm.SetMasterVolume(kEffectVolume[level]);
}

// ---- Queries ----

CGameMediator* GetGameContext() { return gAppli.mpGameContext; }

int GetMissionNo() { return gSystemData.GetI32(SYSTEM_DATA_MISSION_NO); }

int GetRoomNo() { return gSystemData.GetI32(SYSTEM_DATA_ROOM_NO); }

int GetMusicVolume() { return kMusicVolume[VolumeLevel()]; }

int GetMisSelectResult() {
  // Both flags must be set before the stored room counts; -1 means there is no selection.
  if (gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A) != 0 && gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B) != 0) {
    return gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM);
  }
  return -1;
}

bool IsDemoPlaying() { return gAppli.mSceneKind == SCENE_KIND_DEMO; }

bool IsNormalScene() { return gAppli.mSceneKind == SCENE_KIND_NORMAL; }

void DebugLog(const char* text) { WinDebugLog(text); }

CGameW* GameGetMissionData() { return gAppli.mpGameW; }

CPlayer* GameGetPlayer() {
  const CGameMediator* context = GetGameContext();
  // Null outside a game, when no context is set, so callers have to check.
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}
