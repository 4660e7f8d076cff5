/*
 * Plays one cutscene, either in real time or as a movie, and chooses the scene that follows.
 * Init() takes the number from the mission's events and asks for the files; Update() then waits
 * for the loaders and the font, takes references on the files, plays, clears up, loads the next
 * scene's font and leaves. StartRealTime() and UpdateRealTime() serve one kind, StartMovie() and
 * UpdateMovie() the other, and both count their own stages in mSubStep. The two mission-select
 * flags, read through IsChosen() and IsSecondFlag(), change which buttons skip, whether events run
 * and where Leave() goes. Term() gives back what is still held, at whatever step the scene ends.
 */
#include "game/scene/CSceneDemo.h"

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneResult.h"
#include "game/stage/CStageSet.h"
#include "game/core/CSystemData.h"
#include "game/effect/EffectSystem.h"
#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "game/core/MovieTable.h"
#include "game/effect/StgEfc.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CFont.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CPad.h"
#include "low/CriAdx.h"
#include "low/GraphCVram.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "win32/WinKeyboard.h"
#include "win32/WinPad.h"
#include "win32/WinSettings.h"

namespace {

constexpr const char* kSource = "game/CSceneDemo";

constexpr uint32_t kOpaqueBlack = 0x80000000u;
constexpr int kFontCapacity = 450;
constexpr int kFontTexturePage = 16380;
constexpr int kScreenBreakList = 63;
constexpr int kScreenBreakType = 0;
// Mission 20's cutscene 59 plays cutscene 60's events until the credits have been seen.
constexpr int kCreditsMission = 20;
constexpr int kCreditsDemo = 59;
constexpr int kCreditsEvents = 60;
// The two cutscenes character type 3 plays.
constexpr int kCharacter3Demos[] = {220, 329};
// Cutscenes whose end lets the next room fade in from white.
constexpr int kWhiteFadeDemos[] = {17, 52};
// The cutscene after which the loading animation shows at once.
constexpr int kLoadingAfterDemo = 3;

enum : int32_t {
  STEP_LOAD = 0,
  STEP_FONT = 1,
  STEP_PLAY = 2,
  STEP_MOVE = 3,
  STEP_CLEAN = 4,
  STEP_READY = 5,
  STEP_LEAVE = 6,
  STEP_DONE = 7,
};

struct MusicEntry {
  int16_t cutscene;
  int16_t track;
};
constexpr MusicEntry kDemoMusic[] = {
    {3, 3},   {11, 3},  {6, 9},   {12, 10}, {17, 58}, {22, 11}, {28, 12}, {32, 13},
    {33, 13}, {37, 59}, {44, 63}, {47, 14}, {52, 61}, {53, 62}, {56, 60}, {58, 33},
};

bool IsChosen() { return gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A) != 0; }
bool IsSecondFlag() { return gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B) != 0; }
bool IsBothChosen() { return IsChosen() && IsSecondFlag(); }
int MissionNo() { return gSystemData.GetI32(SYSTEM_DATA_MISSION_NO); }

// True when at least one button of the mask is newly pressed on pad 0, or the keyboard reports the
// same mask.
bool Pressed(uint16_t mask) { return (CPad::GetTrg(0) & mask) != 0 || WinKeyIsPressed(mask); }

// START with a chosen chain of cutscenes watched one by one ends the chain.
void ClearChosenCount() {
  // With the count at 0, Leave() goes to the mission select instead of following the next scene.
  // With the second flag set Leave() does not read the count, so it stays as it is.
  if (!IsSecondFlag()) gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 0);
}

template <size_t N>
bool Contains(const int (&list)[N], int value) {
  for (int entry : list) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace

// Cutscene 6 gives track 9; one without an entry, such as 4, gives -1, which PlayTableMusic()
// takes as a request to fade the music out.
int GetDemoMusicTrack(int cutscene) {
  for (const MusicEntry& entry : kDemoMusic) {
    if (entry.cutscene == cutscene) return entry.track;
  }
  return -1;
}

CScene* CreateSceneDemo(CHeapFrame* frame) { return NewScene<CSceneDemo>(frame); }

// ---- Life ----
void CSceneDemo::Init() {
  mpGameW = gAppli.mpGameW;
  if (!KernelAssert(mpGameW != nullptr && mpGameW->mpEventMission != nullptr && mpGameW->mpGameLoader != nullptr,
                    "mpGameW != NULL", kSource, __LINE__)) {
    // Without a mission there is nothing to play: on to the room, which ends the mission.
    mpGameW = nullptr;
    mResult = SCENE_DEMO_ROOM;
    // STEP_DONE makes Update() return mResult without touching mpGameW, which is null from here
    // on.
    mStep = STEP_DONE;
    return;
  }
  mDemoNo = mpGameW->mpEventMission->GetNextNo();
  // Numbers from DEMO_MOVIE_FIRST up are movies, and the distance from it is the index in the
  // movie table.
  mMovie = mDemoNo >= DEMO_MOVIE_FIRST ? 1 : 0;
  if (mpGameW->mpBgmMgr != nullptr) mpGameW->mpBgmMgr->Command(0, 36, 1, 1);
  // The animation starts only when LoadDemo() returns true; STEP_FONT turns it off.
  if (mpGameW->mpGameLoader->LoadDemo(mDemoNo)) gAppli.GetNowLoading().SetActive(true);
  gAppli.mpLightMgr = &mLightMgr;
  gAppli.mSceneKind = SCENE_KIND_DEMO;
  // Stays on for the life of the scene; Term() turns it off again.
  SetMemAllocRetry(true);
  if (IsViewInitDemo(mDemoNo)) gAppli.GetView().Init(1);
  gFadeControl.SetColor(0, 0);
}

void CSceneDemo::Term() {
  gMessageMgr.Exit();
  if (mPlayerReady != 0) mDemo.Release();
  mPlayerReady = 0;
  ReleaseFiles();
  // The light manager is a member of this scene, so the global pointer must not outlive it. A
  // pointer that something else has set meanwhile is left alone.
  if (gAppli.mpLightMgr == &mLightMgr) gAppli.mpLightMgr = nullptr;
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  SetMemAllocRetry(false);
  if (mMovie != 0) gCriSofdec.Close();
  gAppli.GetView().Init(0);
  if (mDemoNo == kLoadingAfterDemo && !IsChosen()) gAppli.GetNowLoading().SetActive(true);
}

// ---- Files ----
int CSceneDemo::StageRoom() const {
  // A negative result means that no stage file belongs to the cutscene: it is a movie, has no
  // record, or its record names no room. The callers test for this before they use the room as a
  // key.
  if (mMovie != 0) return -1;
  const SDemoFileRecord* record = GetDemoFileRecord(mDemoNo);
  return record != nullptr ? record->room : -1;
}

// Gives the record only when the file is fully loaded and has data, so a caller needs to test for
// null alone.
SLoadOne* CSceneDemo::LoadedFile(int type, int key) const {
  SLoadOneGame* one = mpGameW->mpGameLoader->Find(type, key);
  SLoadOne* record = one != nullptr ? one->loadOne : nullptr;
  return record != nullptr && record->state == LD_STATE_LOADED && record->data != nullptr ? record : nullptr;
}

void CSceneDemo::HoldFiles() {
  CGameLoader* loader = mpGameW->mpGameLoader;
  loader->AddRef(GAME_LOAD_DEMO, mDemoNo);
  loader->AddRef(GAME_LOAD_DEMO_LANG, mDemoNo);
  if (StageRoom() >= 0) loader->AddRef(GAME_LOAD_STAGE, StageRoom());
  // Tells ReleaseFiles() that there are references to give back. If the scene ends before
  // STEP_FONT gets this far, it releases nothing.
  mFilesHeld = 1;
}

void CSceneDemo::ReleaseFiles() {
  if (mFilesHeld == 0 || mpGameW == nullptr) return;
  CGameLoader* loader = mpGameW->mpGameLoader;
  // A file that never loaded holds no reference.
  const auto release = [loader](int type, int key) {
    SLoadOneGame* one = loader->Find(type, key);
    if (one != nullptr && one->refcnt > 0) loader->Release(one);
  };
  release(GAME_LOAD_DEMO, mDemoNo);
  release(GAME_LOAD_DEMO_LANG, mDemoNo);
  if (StageRoom() >= 0) release(GAME_LOAD_STAGE, StageRoom());
  mFilesHeld = 0;
}

void CSceneDemo::RegisterMessages() {
  SLoadOne* messages = LoadedFile(GAME_LOAD_DEMO_LANG, mDemoNo);
  if (!KernelAssert(messages != nullptr, "one_mess != NULL", kSource, __LINE__)) return;
  uint32_t size = 0;
  if (void* text = messages->GetChunk(0, &size)) gMessageMgr.Entry(static_cast<char*>(text), size);
}

// ---- Shared steps ----
bool CSceneDemo::IsCharacter3Demo() const {
  // True when character type 3 passes over the cutscene, not when it plays it: cutscene 17 gives
  // true, 220 and 329 give false.
  return gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3 && !Contains(kCharacter3Demos, mDemoNo);
}

void CSceneDemo::RunStartEvents(int cutscene) {
  CEventMission* event = mpGameW->mpEventMission;
  event->SetScene(EVS_DEMO, cutscene);
  event->EnterBlock();
  event->ReadTransition();
}

void CSceneDemo::FadeOutMusic() { gCriAdx.GetStream(0).GetFader(BGM_MUSIC_FADER).FadeTo(DEMO_MUSIC_FADE, 0); }

void CSceneDemo::PlayTableMusic() {
  const int track = GetDemoMusicTrack(mDemoNo);
  if (track < 0 || mpGameW->mpBgmMgr == nullptr) {
    FadeOutMusic();
    return;
  }
  mpGameW->mpBgmMgr->Command(track, -1, 7, 1);
}

bool CSceneDemo::IsNextResult() const { return mpGameW->mpEventMission->GetNextKind() == NEXT_SCENE_RESULT; }

void CSceneDemo::StartBreak() {
  // The break starts only if its preparation succeeded; otherwise the scene goes on without it.
  if (mpGameW->PrepareBreak(kScreenBreakType)) mpGameW->StartBreak();
}

// Turns the next scene's kind into this scene's result. It must run once per cutscene, because it
// counts the chain down and may set the special result flag; Update() therefore keeps the result
// in mResult.
int CSceneDemo::Leave() {
  const int32_t kind = mpGameW->mpEventMission->GetNextKind();
  if (!IsChosen()) {
    if (kind == NEXT_SCENE_RESULT && (MissionNo() == kCreditsMission || IsCharacter3Demo())) gSpecialResultFlag = 1;
    if (KernelAssert(kind >= NEXT_SCENE_ROOM && kind <= NEXT_SCENE_RESULT, "false", kSource, __LINE__)) {
      // The sum relies on the results standing in the same order as the kinds, starting from the
      // room.
      return SCENE_DEMO_ROOM + kind;
    }
    return SCENE_DEMO_ROOM;
  }
  // A chain of chosen cutscenes: the count runs down while the scenes lead on.
  if (!IsSecondFlag()) {
    const int count = gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM);
    if (count != 0) {
      gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, static_cast<int16_t>(count - 1));
      // A count of 3 becomes 2 and the chain goes on; a count of 1 becomes 0 and falls through to
      // the mission select. A kind outside this range ends the chain too, whatever the count.
      if (count != 1 && kind >= NEXT_SCENE_ROOM && kind <= NEXT_SCENE_MISSION_START) return SCENE_DEMO_ROOM + kind;
    }
  }
  gMisSelectReturnCode = 3;
  return SCENE_DEMO_MISSION_SELECT;
}

// ---- The frame ----
int CSceneDemo::Update() {
  switch (mStep) {
    case STEP_LOAD: {
      CGameLoader* loader = mpGameW->mpGameLoader;
      // Both loaders must be at rest before the files are judged. After the reload below the step
      // stays the same, so the wait begins again.
      if (!loader->IsIdle() || !gLoadCtrl.IsAllIdle()) break;
      if (loader->HasUnneededFiles()) {
        // Files of the room before are still held: they go, and this cutscene's are asked for again.
        loader->ReleaseUnneeded();
        loader->LoadDemo(mDemoNo);
        gAppli.GetNowLoading().SetActive(true);
        break;
      }
      if (!IsCharacter3Demo()) gFont.Init();
      mStep = STEP_FONT;
      break;
    }
    case STEP_FONT:
      // Asked again each frame until the font is in. With the subtitles off FONT_KIND_NONE is
      // loaded instead of the language's font, and STEP_READY brings that font in for the next
      // scene.
      if (!IsCharacter3Demo() &&
          !gFont.LoadFont(WinIsSubtitlesOn() ? gConfigData.languageIndex : FONT_KIND_NONE, kFontCapacity,
                          kFontTexturePage)) {
        break;
      }
      gAppli.GetNowLoading().SetActive(false);
      gVram.SetReserveBlocks(CDemo::GetVramReserve(mDemoNo));
      gVram.Clear();
      gMessageMgr.Init();
      gMessageMgr.SetNoSkip(true);
      HoldFiles();
      // The cutscene is passed over, but its events must still run, since Leave() reads the next
      // scene from them, and its music still starts. The jump to STEP_LEAVE also misses
      // STEP_CLEAN, which is right here because the effects have not been set up yet.
      if (IsCharacter3Demo() && !IsChosen()) {
        mStep = STEP_LEAVE;
        RunStartEvents(mDemoNo);
        PlayTableMusic();
        break;
      }
      EffectSystemInit();
      StgEfcInitTexture();
      if (mMovie != 0) {
        StartMovie();
      } else {
        StartRealTime();
      }
      // With both flags set the cutscene is only shown: the mission's events are left as they are.
      if (!IsBothChosen()) {
        const bool credits = MissionNo() == kCreditsMission && mDemoNo == kCreditsDemo && mpGameW->mCreditFlag == 0;
        RunStartEvents(credits ? kCreditsEvents : mDemoNo);
        if (mMovie == 0 && mDemoNo != kLoadingAfterDemo) mpGameW->mpEventMission->StartTransition();
      }
      mStep = STEP_PLAY;
      break;
    case STEP_PLAY:
      if (mMovie != 0 ? UpdateMovie() : UpdateRealTime()) mStep = STEP_MOVE;
      break;
    case STEP_MOVE:
      // This pass and the one in STEP_CLEAN fall on separate frames, and only after both are the
      // work lists expected to be empty.
      gWorkMove.Move();
      mStep = STEP_CLEAN;
      break;
    case STEP_CLEAN:
      gWorkMove.Move();
      KernelAssertMsg(gWorkMove.IsAllEmpty(), "WorkMove.IsEmpty()", "Work move is not empty!", kSource, __LINE__);
      EffectSystemTerm();
      StgEfcReleaseTexture();
      // UpdateRealTime() sets the white fade flag when cutscene 17 or 52 runs to its end; black
      // here would spoil that fade.
      if (gGameMainWhiteFade == 0) gFadeControl.SetColor(kOpaqueBlack, 0);
      gFont.Init();
      gScrEfcMgr.ReleaseAll();
      mStep = STEP_READY;
      break;
    case STEP_READY:
      // While the font loads, only the screen break's list moves, so a break that has begun does
      // not stand still.
      gWorkMove.MoveList(kScreenBreakList);
      if (gFont.LoadFont(gConfigData.languageIndex, kFontCapacity, kFontTexturePage) && gScrEfcMgr.IsAllReady()) {
        mStep = STEP_LEAVE;
      }
      break;
    case STEP_LEAVE:
      gWorkMove.MoveList(kScreenBreakList);
      mResult = Leave();
      mStep = STEP_DONE;
      return mResult;
    case STEP_DONE:
      return mResult;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return 0;
}

// ---- Real-time cutscenes ----
void CSceneDemo::StartRealTime() {
  mSubStep = 0;
  RegisterMessages();
  SLoadOne* demo = LoadedFile(GAME_LOAD_DEMO, mDemoNo);
  KernelAssert(demo != nullptr, "one_demo != NULL", kSource, __LINE__);
  const int room = StageRoom();
  SLoadOne* stage = room >= 0 ? LoadedFile(GAME_LOAD_STAGE, room) : nullptr;
  KernelAssert(room < 0 || stage != nullptr, "one_st != NULL", kSource, __LINE__);
  // Without its packages the cutscene plays nothing; nor when the set-up fails, which gives back
  // at once what it built.
  if (demo != nullptr && (room < 0 || stage != nullptr)) {
    mPlayerReady = mDemo.Init(demo, stage) ? 1 : 0;
    if (mPlayerReady == 0) mDemo.Release();
  }
  // mPlayerReady is cleared when the player is released, while mPlayable keeps the outcome of the
  // start for the sub-steps.
  mPlayable = mPlayerReady;
  if (stage == nullptr) return;
  CEventMission* event = mpGameW->mpEventMission;
  KernelAssert(event->mNowStage == -1, "mNowStage == -1", kSource, __LINE__);
  // The stage number is set only for the length of the set-up and goes back to -1 after it, the
  // value the assertion above expects at the next start.
  event->mNowStage = static_cast<int16_t>(room);
  event->SetStageSetBase(room);
  CStageSetSetup::Setup(stage->data, stage->GetDataSize(), 1);
  event->mNowStage = -1;
}

// Sub-step 0 sets the delay, 1 plays without reading the buttons, 2 plays until the end or a skip,
// 3 starts the screen break, 5 releases the player and kills the works, and 8 reports the end. The
// works and effects are moved in each of them, whatever the player does.
bool CSceneDemo::UpdateRealTime() {
  StgEfcResetTexture();
  bool done = false;
  bool updated = false;  // the player ran its update this frame
  switch (mSubStep) {
    case 0:
      mCounter = DEMO_SKIP_DELAY;
      mSubStep = 1;
      break;
    case 1: {
      // A cutscene that plays nothing goes on at once, as if skipped.
      if (mPlayable == 0) {
        mSubStep = 2;
        break;
      }
      const bool finished = mDemo.Update();
      updated = true;
      KernelAssert(!finished, "IsDemoFinish == false", kSource, __LINE__);
      // The delay runs down only while the cutscene's sound is running, by 1 a frame, so a late
      // sound also puts off the moment from which a skip is possible.
      if (mDemo.mSoundState == DEMO_SOUND_RUNNING) mCounter -= 1.0f;
      if (mCounter <= 0.0f) mSubStep = 2;
      break;
    }
    case 2: {
      const bool start = Pressed(PAD_START);
      // START skips in either case; the circle button does so only when IsChosen() holds.
      const bool skip = mPlayable == 0 || start || (IsChosen() && Pressed(PAD_CIRCLE));
      if (start && IsChosen()) ClearChosenCount();
      // On a skip the player is not updated again, and finished stays false, which picks the skip
      // branch below.
      const bool finished = !skip && mDemo.Update();
      updated = !skip;
      if (!finished && !skip) break;
      mSubStep = 3;
      if (finished) {
        if (IsChosen()) {
          // A cutscene that ends by itself leaves its music playing, unless IsChosen() holds.
          FadeOutMusic();
        } else if (Contains(kWhiteFadeDemos, mDemoNo)) {
          gGameMainWhiteFade = 1;
        }
      } else {
        // A skip can come in the middle of a subtitle, so the message is closed here. The table's
        // track is then started directly, as the rest of the cutscene will not run.
        gMessage.Close();
        if (IsChosen()) {
          FadeOutMusic();
        } else {
          PlayTableMusic();
        }
      }
      if (IsChosen()) {
        // Passes over sub-step 3, so neither the capture nor the break is made.
        mSubStep = 4;
      } else if (IsNextResult() && MissionNo() != kCreditsMission && gAppli.mFrozen == 0) {
        // The picture is asked for one frame before sub-step 3 starts the break.
        gAppli.mCaptureRequest = 1;
        gAppli.mCaptureFront = 0;
      }
      break;
    }
    case 3:
      if (IsNextResult() && MissionNo() != kCreditsMission) StartBreak();
      mSubStep = 4;
      break;
    case 4:
      mSubStep = 5;
      break;
    case 5:
      // The player goes before the works are killed. Its flag is cleared with it, so Term() does
      // not release it a second time.
      if (mPlayerReady != 0) mDemo.Release();
      mPlayerReady = 0;
      gWorkMove.KillAll();
      mSubStep = 6;
      break;
    case 6:
    // Two frames pass here, 6 to 7 and 7 to 8, in which the passes below still run after the kill.
    case 7:
      ++mSubStep;
      break;
    case 8:
      done = true;
      break;
    default:
      KernelAssert(false, "false", kSource, 671);
      break;
  }
  gWorkMove.Move();
  EffectSystemUpdate();
  // The start mark lasts to the end of the frame of the player's first update after its start:
  // the clips read it in the update, the model works in the move pass after it.
  if (updated) mDemo.mIsStartFrame = 0;
  return done;
}

// ---- Movie cutscenes ----
// A movie's player has no model works: its start mark ends with its first update.
void CSceneDemo::UpdateMoviePlayer() {
  mDemo.Update();
  mDemo.mIsStartFrame = 0;
}

void CSceneDemo::StartMovie() {
  mSubStep = 0;
  // The file only adds the player and the messages: without it the movie still runs, with neither.
  if (SLoadOne* demo = LoadedFile(GAME_LOAD_DEMO, mDemoNo)) {
    mPlayerReady = mDemo.InitMovie(demo) ? 1 : 0;
    if (mPlayerReady == 0) mDemo.Release();
    RegisterMessages();
  }
  // A number past the movie table opens nothing: the movie has ended at once.
  mPlayable = StartGameMovie(mDemoNo - DEMO_MOVIE_FIRST) ? 1 : 0;
}

// Returns true once the movie has ended or been skipped and the frame for the break has passed.
// The buttons are not read on the first frame.
bool CSceneDemo::UpdateMovie() {
  CMessage::SetSpeedUp(1);
  const int movie = mDemoNo - DEMO_MOVIE_FIRST;
  switch (mSubStep) {
    case 0:
      PlaceGameMovie(movie);
      if (mPlayerReady != 0) UpdateMoviePlayer();
      mSubStep = 1;
      return false;
    case 1: {
      PlaceGameMovie(movie);
      if (mPlayerReady != 0) UpdateMoviePlayer();
      const bool start = Pressed(PAD_START);
      const bool ended = gCriSofdec.IsEnd();
      if (IsChosen()) {
        // Both buttons stop the movie, but only START also ends the chain; after the circle button
        // the count stands and Leave() may lead on to the next scene.
        if (!start && !Pressed(PAD_CIRCLE) && !ended) return false;
        if (start) ClearChosenCount();
        mSubStep = 3;
      } else {
        if (!start && !ended) return false;
        // Mission 20's result shows over black without the break, and clears no frozen picture:
        // as after a real-time cutscene, none is taken for it.
        if (IsNextResult() && MissionNo() != kCreditsMission && gAppli.mFrozen == 0) {
          gAppli.mCaptureRequest = 1;
          gAppli.mCaptureFront = 1;
        }
        mSubStep = 2;
      }
      // The movie is only stopped here, on a natural end as well as on a skip; Term() closes it.
      gCriSofdec.Stop();
      gMessage.Close();
      return false;
    }
    case 2:
      if (IsNextResult() && MissionNo() != kCreditsMission) StartBreak();
      mSubStep = 3;
      return false;
    case 3:
      return true;
    default:
      KernelAssert(false, "false", kSource, 811);
      return false;
  }
}
